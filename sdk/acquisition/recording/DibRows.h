// The rows of a frame as a caller hands it (rows back to back) and as an
// uncompressed AVI stores it: a device-independent bitmap whose rows are
// each padded with zeros to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct DibRows {
    uint64_t nRowBytes = 0;  // of a row as handed over
    uint64_t nStride = 0;    // of a row as stored
    uint64_t nRows = 0;

    static DibRows Of(int32_t nWidth, int32_t nHeight, int nBitCount) {
        DibRows rows;
        rows.nRowBytes = static_cast<uint64_t>(nWidth > 0 ? nWidth : 0) *
                         static_cast<uint64_t>(nBitCount > 0 ? nBitCount / 8 : 0);
        rows.nStride = (rows.nRowBytes + 3) / 4 * 4;
        rows.nRows = static_cast<uint64_t>(nHeight > 0 ? nHeight : 0);
        return rows;
    }
    uint64_t StoredBytes() const { return nStride * nRows; }
    bool Padded() const { return nStride != nRowBytes; }

    // Lays a frame out as stored, the padding 0; copyRow(pTo, pFrom, nBytes)
    // copies bytes, once for the whole frame when the rows need no padding.
    template <typename CopyRow>
    void Store(uint8_t* pTo, const uint8_t* pFrom, CopyRow&& copyRow) const {
        if (!Padded()) {
            copyRow(pTo, pFrom, static_cast<size_t>(StoredBytes()));
            return;
        }
        for (uint64_t r = 0; r < nRows; ++r) {
            uint8_t* pRow = pTo + r * nStride;
            copyRow(pRow, pFrom + r * nRowBytes, static_cast<size_t>(nRowBytes));
            std::memset(pRow + nRowBytes, 0, static_cast<size_t>(nStride - nRowBytes));
        }
    }
};
