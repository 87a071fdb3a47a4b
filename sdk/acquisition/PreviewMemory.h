// The frame buffers of the previews of this process (every camera's ring and
// shown frames), counted against the memory the system has left. A preview
// claims its buffers here before it makes them: a claim fits when all the
// previews' buffers, the new ones included, take no more than three quarters
// of the memory they could have (what the system has left and what the
// buffers already made hold), the rest staying for the process and the
// system. Buffers claimed but still being made are counted as taken and as
// not yet held, so two previews that start at the same time cannot both be
// given the memory that is there for one.
#pragma once

#include <cstdint>

class CPreviewMemory {
  public:
    CPreviewMemory() = default;
    CPreviewMemory(const CPreviewMemory&) = delete;
    CPreviewMemory& operator=(const CPreviewMemory&) = delete;
    ~CPreviewMemory() { Release(); }

    // Whether buffers of nBytes would fit in place of this preview's own
    // (a restart's check before it frees them). Claims nothing: the claim
    // after the free may still be refused when another preview claims first.
    bool Fits(uint64_t nBytes) const;
    // For a preview without buffers: claims nBytes for the buffers it makes
    // next, when they fit; false, claiming nothing, when they do not.
    bool Claim(uint64_t nBytes);
    // The claimed buffers are made (their memory is no longer the system's).
    void MarkMade();
    // The buffers are freed (or were never made).
    void Release();

  private:
    // Guarded by the lock of all previews' claims.
    uint64_t m_nBytes = 0;
    bool m_bMade = false;
};
