/*
 * Keeps one process-wide count, under one mutex, of the bytes all previews claim and of those
 * whose buffers are made, and admits a claim only when all claims together stay within three
 * quarters of the available memory plus the made bytes. Claim drops any earlier claim first,
 * MarkMade counts a claim as made once, and Release undoes both.
 */
#include "acquisition/PreviewMemory.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <utility>

#include "common/SystemMemory.h"

namespace {

constexpr uint64_t kShareNumerator = 3;
constexpr uint64_t kShareDenominator = 4;

// The claims of all previews: the bytes claimed, and of them the bytes of
// buffers already made.
std::mutex g_ClaimsMutex;
uint64_t g_nClaimedBytes = 0;
uint64_t g_nMadeBytes = 0;

std::atomic<uint64_t> g_nTestFailingBytes{0};

// Whether nBytes fit beside nOtherBytes claimed by the other previews
// (the caller holds the claims' lock).
bool FitsBeside(uint64_t nBytes, uint64_t nOtherBytes) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const uint64_t nAvailable = AvailableMemoryBytes();
    // Made buffers have already left the available memory, so they are added back; the sum
    // saturates instead of wrapping.
    const uint64_t nRoom = nAvailable > kMax - g_nMadeBytes ? kMax : nAvailable + g_nMadeBytes;
    // Dividing first keeps the product from overflowing: a room of 1003 bytes gives 250 * 3 = 750.
    const uint64_t nShare = nRoom / kShareDenominator * kShareNumerator;
    // The first test keeps the subtraction from wrapping when the others already exceed the share.
    return nOtherBytes <= nShare && nBytes <= nShare - nOtherBytes;
}

}  // namespace

bool CPreviewMemory::Fits(uint64_t nBytes) const {
    std::lock_guard<std::mutex> lock(g_ClaimsMutex);
    // This claim's own bytes are left out, since the new buffers would replace them.
    return FitsBeside(nBytes, g_nClaimedBytes - m_nBytes);
}

uint64_t CPreviewMemory::Bytes() const {
    std::lock_guard<std::mutex> lock(g_ClaimsMutex);
    return m_nBytes;
}

bool CPreviewMemory::Claim(uint64_t nBytes) {
    // A refused Claim therefore leaves nothing claimed.
    Release();
    std::lock_guard<std::mutex> lock(g_ClaimsMutex);
    if (!FitsBeside(nBytes, g_nClaimedBytes)) {
        return false;
    }
    m_nBytes = nBytes;
    g_nClaimedBytes += nBytes;
    return true;
}

void CPreviewMemory::MarkMade() {
    std::lock_guard<std::mutex> lock(g_ClaimsMutex);
    if (!m_bMade) {
        m_bMade = true;
        g_nMadeBytes += m_nBytes;
    }
}

void CPreviewMemory::Release() {
    std::lock_guard<std::mutex> lock(g_ClaimsMutex);
    g_nClaimedBytes -= m_nBytes;
    if (m_bMade) {
        g_nMadeBytes -= m_nBytes;
    }
    m_nBytes = 0;
    m_bMade = false;
}

void CPreviewMemory::Swap(CPreviewMemory& other) {
    std::lock_guard<std::mutex> lock(g_ClaimsMutex);
    std::swap(m_nBytes, other.m_nBytes);
    std::swap(m_bMade, other.m_bMade);
}

void SetPreviewBufferFailureForTests(uint64_t nBytes) {
    g_nTestFailingBytes = nBytes;
}

bool PreviewBuffersFailForTests(uint64_t nBytes) {
    const uint64_t nFailing = g_nTestFailingBytes;
    // Zero turns the failure off.
    return nFailing != 0 && nBytes >= nFailing;
}
