// The flat-field file: the 42-byte window record (ten 32-bit fields and the
// 16-bit frame count, little-endian), the dark frame (ulTotalBytes bytes) and
// the gain table (ulTotalBytes 32-bit floats). A file is loaded only when its
// record is a window this camera takes as it stands and its length is
// exactly what the record declares.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "ZDQApi.h"
#include "device/Device.h"
#include "platform/WideText.h"

namespace {
// The record layout: field i of the ten is stored at bytes 4*i to 4*i+3, and the frame count at
// bytes 40 and 41.
constexpr size_t kRecordBytes = 42;
constexpr size_t kFields = 10;

// The deleter of the File handle. std::unique_ptr never calls it for a null pointer, so fclose
// only sees files that opened. Every early return in the load and save paths closes the file.
struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A null path gives an empty File, which callers treat like a failed open. The wide path is
// converted to UTF-8 for fopen.
File OpenFile(const wchar_t* pszFile, const char* pszMode) {
    if (pszFile == nullptr) {
        return nullptr;
    }
    return File(std::fopen(plat::Utf8FromWide(pszFile).c_str(), pszMode));
}

// Writes v little-endian, with byte i taking bits 8*i to 8*i+7. For example, 0x12345678 is stored
// as 78 56 34 12, whatever the host byte order is.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// The inverse of Put32: bytes 78 56 34 12 read back as 0x12345678.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The signed window fields are cast to uint32_t, so their two's-complement bit patterns are
// stored. DecodeRecord's casts back to int32_t restore negative values. The field order here must
// match the offsets DecodeRecord reads.
std::array<uint8_t, kRecordBytes> EncodeRecord(const FieldOfView& fov) {
    std::array<uint8_t, kRecordBytes> record{};
    const uint32_t fields[kFields] = {static_cast<uint32_t>(fov.nColStart),
                                      static_cast<uint32_t>(fov.nRowStart),
                                      static_cast<uint32_t>(fov.nColSize),
                                      static_cast<uint32_t>(fov.nRowSize),
                                      static_cast<uint32_t>(fov.AmCol),
                                      static_cast<uint32_t>(fov.AmRow),
                                      static_cast<uint32_t>(fov.nWidth),
                                      static_cast<uint32_t>(fov.nHeight),
                                      fov.ulTotalPixels,
                                      fov.ulTotalBytes};
    for (size_t i = 0; i < kFields; ++i) {
        Put32(&record[4 * i], fields[i]);
    }
    record[40] = static_cast<uint8_t>(fov.usMultiFrameNum);
    record[41] = static_cast<uint8_t>(fov.usMultiFrameNum >> 8);
    return record;
}

// Reads the ten fields back from the same offsets EncodeRecord used, so an encode followed by a
// decode gives a record that SameRecord finds equal.
FieldOfView DecodeRecord(const std::array<uint8_t, kRecordBytes>& record) {
    FieldOfView fov{};
    fov.nColStart = static_cast<int32_t>(Get32(&record[0]));
    fov.nRowStart = static_cast<int32_t>(Get32(&record[4]));
    fov.nColSize = static_cast<int32_t>(Get32(&record[8]));
    fov.nRowSize = static_cast<int32_t>(Get32(&record[12]));
    fov.AmCol = static_cast<int32_t>(Get32(&record[16]));
    fov.AmRow = static_cast<int32_t>(Get32(&record[20]));
    fov.nWidth = static_cast<int32_t>(Get32(&record[24]));
    fov.nHeight = static_cast<int32_t>(Get32(&record[28]));
    fov.ulTotalPixels = Get32(&record[32]);
    fov.ulTotalBytes = Get32(&record[36]);
    fov.usMultiFrameNum = static_cast<uint16_t>(record[40] | record[41] << 8);
    return fov;
}

// Compares exactly the eleven values the record stores. A file is accepted only when every one of
// them equals what the camera computes for that window.
bool SameRecord(const FieldOfView& a, const FieldOfView& b) {
    return a.nColStart == b.nColStart && a.nRowStart == b.nRowStart && a.nColSize == b.nColSize &&
           a.nRowSize == b.nRowSize && a.AmCol == b.AmCol && a.AmRow == b.AmRow &&
           a.nWidth == b.nWidth && a.nHeight == b.nHeight && a.ulTotalPixels == b.ulTotalPixels &&
           a.ulTotalBytes == b.ulTotalBytes && a.usMultiFrameNum == b.usMultiFrameNum;
}

}  // namespace

// The raw-post lock is held for the whole write, so the dark frame and gain table cannot be
// replaced partway through. Both must exist and have ulTotalBytes entries. Otherwise RET_FAIL is
// returned before any file is opened or created.
int CDevice::SaveFlatFieldCorrection(const wchar_t* pszFile) {
    plat::CriticalSectionLock rawPost(m_RawPostLock);
    const uint32_t nBytes = m_FlatFieldFov.ulTotalBytes;
    if (!m_FlatField.HasDark() || !m_FlatField.HasGain() || m_FlatField.Dark().size() != nBytes ||
        m_FlatField.Gain().size() != nBytes) {
        return RET_FAIL;
    }
    File file = OpenFile(pszFile, "wbe");
    if (!file) {
        return RET_FAIL;
    }
    const std::array<uint8_t, kRecordBytes> record = EncodeRecord(m_FlatFieldFov);
    // Each gain float is stored as its 32-bit bit pattern, little-endian. memcpy takes the bits
    // without type punning, and LoadFlatFieldCorrection reverses the step with Get32.
    std::vector<uint8_t> gain(static_cast<size_t>(nBytes) * 4);
    for (uint32_t i = 0; i < nBytes; ++i) {
        uint32_t nBits = 0;
        std::memcpy(&nBits, &m_FlatField.Gain()[i], sizeof nBits);
        Put32(&gain[4 * static_cast<size_t>(i)], nBits);
    }
    // The && chain stops at the first short write. The fflush makes buffered write errors show up
    // before the file is closed. A complete file is 42 + 5 * nBytes bytes: for nBytes = 1000, 42 +
    // 1000 + 4000 = 5042.
    const bool bWritten =
        std::fwrite(record.data(), 1, record.size(), file.get()) == record.size() &&
        std::fwrite(m_FlatField.Dark().data(), 1, nBytes, file.get()) == nBytes &&
        std::fwrite(gain.data(), 1, gain.size(), file.get()) == gain.size() &&
        std::fflush(file.get()) == 0;
    // The file is closed before any removal, so the remove call never acts on a file that is still
    // open.
    file.reset();
    if (!bWritten) {
        // A partly written file is deleted, so no truncated file is left behind under this name.
        std::remove(plat::Utf8FromWide(pszFile).c_str());
        return RET_FAIL;
    }
    return RET_SUCCESS;
}

// All reading and checking happens outside the control order. Only the install of the new window
// and tables runs inside Controlled, so a bad file changes nothing.
int CDevice::LoadFlatFieldCorrection(const wchar_t* pszFile) {
    File file = OpenFile(pszFile, "rbe");
    if (!file) {
        return RET_FAIL;
    }
    std::array<uint8_t, kRecordBytes> bytes{};
    // A file shorter than the 42-byte record fails here.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return RET_FAIL;
    }
    const FieldOfView record = DecodeRecord(bytes);
    // The record must be a window this camera takes unchanged, with the
    // sizes it implies (the 16-bit form or the 8-bit one).
    int nCol = record.nColStart, nRow = record.nRowStart;
    // Copies go to SensorCheckFov and MakeFieldOfView, and the decoded record stays as read for
    // the comparison at the next check.
    int nColSize = record.nColSize, nRowSize = record.nRowSize;
    uint16_t usFrames = record.usMultiFrameNum;
    // Non-positive sizes, a zero frame count, or a window the sensor refuses all give
    // RET_VERSIONERROR rather than RET_FAIL.
    if (record.nColSize <= 0 || record.nRowSize <= 0 || record.usMultiFrameNum == 0 ||
        SensorCheckFov(nCol, nRow, nColSize, nRowSize, record.AmCol, record.AmRow, &usFrames) !=
            RET_SUCCESS) {
        return RET_VERSIONERROR;
    }
    // Rebuilds the window from the checked values, in the 8-bit form (false) or the 16-bit form
    // (true).
    const auto make = [&](bool b16) {
        return MakeFieldOfView(nCol, nRow, nColSize, nRowSize, record.AmCol, record.AmRow, usFrames,
                               b16);
    };
    // A record that matches neither form is refused. So is a record whose width, height or totals
    // differ from what this camera derives, even if its start and size fields are the same.
    if (!SameRecord(record, make(false)) && !SameRecord(record, make(true))) {
        return RET_VERSIONERROR;
    }
    const size_t nBytes = record.ulTotalBytes;
    // The length must be exactly what the record declares. For ulTotalBytes = 1000 that is 5042
    // bytes. After the check, the read position goes back to byte 42.
    if (std::fseek(file.get(), 0, SEEK_END) != 0 ||
        std::ftell(file.get()) != static_cast<long>(kRecordBytes + 5 * nBytes) ||
        std::fseek(file.get(), static_cast<long>(kRecordBytes), SEEK_SET) != 0) {
        return RET_FAIL;
    }
    std::vector<uint8_t> dark(nBytes);
    std::vector<uint8_t> gainBytes(nBytes * 4);
    if (std::fread(dark.data(), 1, nBytes, file.get()) != nBytes ||
        std::fread(gainBytes.data(), 1, gainBytes.size(), file.get()) != gainBytes.size()) {
        return RET_FAIL;
    }
    // Rebuilds each float from its little-endian bit pattern, the reverse of the save path.
    std::vector<float> gain(nBytes);
    for (size_t i = 0; i < nBytes; ++i) {
        const uint32_t nBits = Get32(&gainBytes[4 * i]);
        std::memcpy(&gain[i], &nBits, sizeof nBits);
    }
    // In the control order: a dark or flat-field frame being made for the
    // window before is finished first, so its frames never meet this window.
    return Controlled([&] {
        // The window and both tables are replaced under a single hold of the raw-post lock, so the
        // raw chain never sees a window from one file with tables from another.
        plat::CriticalSectionLock rawPost(m_RawPostLock);
        m_FlatFieldFov = record;
        m_FlatField.SetDarkAndGain(std::move(dark), std::move(gain));
        return RET_SUCCESS;
    });
}
