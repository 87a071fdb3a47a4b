// The frame buffers of the previews of this process (every camera's ring and
// shown frames), counted against the memory the process can still take
// (AvailableMemoryBytes: what the system has left, lowered by the room the
// process's own limits leave). A preview claims its buffers here before it
// makes them: a claim fits when all the previews' buffers, the new ones
// included, take no more than three quarters of the memory they could have
// (what the process can still take and what the buffers already made hold),
// the rest staying for the process and the system. Buffers claimed but still
// being made are counted as taken and as not yet held, so two previews that
// start at the same time cannot both be given the memory that is there for
// one. A preview that changes its buffers holds two claims for a while: the
// buffers it runs on and the ones it will run on.
#pragma once

#include <cstdint>

class CPreviewMemory {
  public:
    CPreviewMemory() = default;
    CPreviewMemory(const CPreviewMemory&) = delete;
    CPreviewMemory& operator=(const CPreviewMemory&) = delete;
    ~CPreviewMemory() { Release(); }

    // Whether buffers of nBytes would fit in place of this claim's own
    // (a check ahead of a change that makes other buffers). Claims nothing:
    // the claim that follows may still be refused when another preview
    // claims first.
    bool Fits(uint64_t nBytes) const;
    // The bytes of this claim.
    uint64_t Bytes() const;
    // For a preview without buffers: claims nBytes for the buffers it makes
    // next, when they fit; false, claiming nothing, when they do not.
    bool Claim(uint64_t nBytes);
    // The claimed buffers are made (their memory is no longer the system's).
    void MarkMade();
    // The buffers are freed (or were never made).
    void Release();
    // Trades claims with other, along with the buffers they count.
    void Swap(CPreviewMemory& other);

  private:
    // Guarded by the lock of all previews' claims.
    uint64_t m_nBytes = 0;
    bool m_bMade = false;
};

// For tests: the buffers of a claim of nBytes or more fail to be made, as if
// memory were lacking after the claim was let through (0: never).
void SetPreviewBufferFailureForTests(uint64_t nBytes);
// Whether making the buffers of a claim of nBytes is to fail so.
bool PreviewBuffersFailForTests(uint64_t nBytes);
