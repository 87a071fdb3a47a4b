/*
 * Keeps a shadow byte for each register of a Layout and moves those bytes to and from the sensor
 * through the vendor read and write commands. ReadRegisters fills the shadow in the layout's read
 * order, keeping only the low byte of each word read. After that, WriteRegister's write-through
 * rule changes the shadow, and SetByte changes it without any traffic. Value, WriteValue and the
 * dump treat a quantity as consecutive addresses with the least significant byte first.
 * RestoreRegisters replays the shadow masked by each register's restore bits. The static helpers
 * do the frame-count, line-count and window arithmetic that derived units use for exposure and
 * field-of-view checks.
 */
#include "sensors/ByteRegisterUnit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "common/Saturate.h"

namespace {
// One transfer of frames never exceeds this many bytes.
constexpr int64_t kMaxTransferBytes = 16777216;
}  // namespace

// Members are initialised in declaration order, and m_Layout comes before m_byShadow, so the moved
// layout's size is valid here. The shadow starts zeroed with one slot per listed register, which
// keeps every index SlotOf returns in range.
CByteRegisterUnit::CByteRegisterUnit(CVendorRequests& vendor, const DeviceCapability& capability,
                                     CLog* const& rpLog, SensorState& state,
                                     plat::CriticalSection& busLock, int32_t nDeviceType,
                                     Layout layout)
    : m_Vendor(vendor),
      m_Capability(capability),
      m_rpLog(rpLog),
      m_State(state),
      m_BusLock(busLock),
      m_nDeviceType(nDeviceType),
      m_Layout(std::move(layout)),
      m_byShadow(m_Layout.registers.size(), 0) {}

// Linear search by address. On duplicate addresses the first entry wins, and -1 marks an unlisted
// address. The index found is also the shadow slot, because both vectors share length and order.
int CByteRegisterUnit::SlotOf(uint16_t wAddress) const {
    const auto it = std::find_if(m_Layout.registers.begin(), m_Layout.registers.end(),
                                 [wAddress](const Register& r) { return r.wAddress == wAddress; });
    return it != m_Layout.registers.end() ? static_cast<int>(it - m_Layout.registers.begin()) : -1;
}

uint8_t CByteRegisterUnit::Byte(uint16_t wAddress) const {
    const int nSlot = SlotOf(wAddress);
    return nSlot >= 0 ? m_byShadow[static_cast<size_t>(nSlot)] : 0;
}

uint8_t CByteRegisterUnit::KeptBits(uint16_t wAddress) const {
    const int nSlot = SlotOf(wAddress);
    return nSlot >= 0 ? m_Layout.registers[static_cast<size_t>(nSlot)].byKeep : 0;
}

void CByteRegisterUnit::SetByte(uint16_t wAddress, uint8_t byValue) {
    const int nSlot = SlotOf(wAddress);
    if (nSlot >= 0) {
        m_byShadow[static_cast<size_t>(nSlot)] = byValue;
    }
}

// Unlisted addresses contribute no bits. Example: wLow 0x10 with nBytes 2, shadow bytes 0x34 and
// 0x13, kept bits 0xFF and 0x01: 0x34 | (0x13 & 0x01) << 8 gives 0x0134.
uint32_t CByteRegisterUnit::Value(Quantity quantity) const {
    uint32_t nValue = 0;
    for (int i = 0; i < quantity.nBytes; ++i) {
        const uint16_t wAddress = static_cast<uint16_t>(quantity.wLow + i);
        const int nSlot = SlotOf(wAddress);
        if (nSlot >= 0) {
            const uint8_t byKeep = m_Layout.registers[static_cast<size_t>(nSlot)].byKeep;
            nValue |=
                uint32_t{static_cast<uint8_t>(m_byShadow[static_cast<size_t>(nSlot)] & byKeep)}
                << (8 * i);
        }
    }
    return nValue;
}

// Zeroing first means any register missing from the read order reads as 0. After a failing read,
// the registers later in the order stay 0 while the earlier ones already hold device values.
int CByteRegisterUnit::ReadRegisters() {
    std::fill(m_byShadow.begin(), m_byShadow.end(), uint8_t{0});
    for (uint16_t wAddress : m_Layout.readOrder) {
        uint16_t wValue = 0;
        const int nRet = m_Vendor.VendorCmd_RdSensorX(wAddress, &wValue);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        // Only the low byte of the returned word is the register; the upper byte is discarded.
        SetByte(wAddress, static_cast<uint8_t>(wValue & 0xFF));
    }
    return RET_SUCCESS;
}

// The quantity of each dump line is printed from raw shadow bytes, not masked by kept bits as
// Value does.
void CByteRegisterUnit::LogRegisters() const {
    if (m_Layout.dump.empty()) {
        return;
    }
    const std::wstring unit = m_Layout.pszUnit;
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             (L"ZDQAPI::++++ZDQLOG_OUTPUT_" + unit + L"_RELATE_REG_VALUE++++.").c_str());
    for (const DumpLine& line : m_Layout.dump) {
        std::wstring name = std::wstring(line.pszName) + L":";
        // Padding example: "GAIN:" is 5 characters, so with 18 columns it gets 13 spaces. A longer
        // name is left as it is.
        if (name.size() < static_cast<size_t>(m_Layout.nDumpNameColumns)) {
            name.append(static_cast<size_t>(m_Layout.nDumpNameColumns) - name.size(), L' ');
        }
        uint32_t nRaw = 0;
        for (int i = 0; i < line.quantity.nBytes; ++i) {
            nRaw |= uint32_t{Byte(static_cast<uint16_t>(line.quantity.wLow + i))} << (8 * i);
        }
        LogPrint(m_rpLog, LOGLEVEL_NORMAL,
                 (L"ZDQAPI::" + unit + L"REG_" + name + L"0x%04x").c_str(), nRaw);
    }
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             (L"ZDQAPI::----ZDQLOG_OUTPUT_" + unit + L"_RELATE_REG_VALUE----.").c_str());
    // With bDumpRule set, the block ends with a rule of 59 "=" characters.
    if (m_Layout.bDumpRule) {
        LogPrint(m_rpLog, LOGLEVEL_NORMAL, std::wstring(59, L'=').c_str());
    }
}

int CByteRegisterUnit::WriteRegister(uint16_t wAddress, uint8_t byValue, uint8_t* pbChanged) {
    const int nSlot = SlotOf(wAddress);
    if (nSlot < 0) {
        return OnUnlistedWrite(wAddress, byValue);
    }
    const Register& reg = m_Layout.registers[static_cast<size_t>(nSlot)];
    uint8_t& byShadow = m_byShadow[static_cast<size_t>(nSlot)];
    // Only the compared bits decide whether the write is skipped. With byCompare 0x0F, shadow 0x25
    // and value 0x35, the XOR is 0x10 and masks to 0, so nothing is sent, success is returned and
    // *pbChanged is left untouched.
    if (((byShadow ^ byValue) & reg.byCompare) == 0) {
        return RET_SUCCESS;
    }
    const int nRet = m_Vendor.VendorCmd_WrSensorX(wAddress, byValue);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // The shadow takes only the kept bits from the written value; its other bits stay as they
    // were.
    byShadow = static_cast<uint8_t>((byShadow & ~reg.byKeep) | (byValue & reg.byKeep));
    // The flag is only ever set here, never cleared, so a caller can pass one flag through several
    // writes and learn whether any of them went out.
    SetOut(pbChanged, 1);
    // This returns the follow-up's result, so a failing follow-up makes a successful bus write
    // report failure.
    return OnRegisterWritten(wAddress);
}

// Example: nValue 0x1234 with nBytes 2 at wLow 0x10 sends 0x34 to 0x10, then 0x12 to 0x11. Bytes
// written before a failure stay written.
int CByteRegisterUnit::WriteValue(Quantity quantity, uint32_t nValue, uint8_t* pbChanged) {
    for (int i = 0; i < quantity.nBytes; ++i) {
        const int nRet = WriteRegister(static_cast<uint16_t>(quantity.wLow + i),
                                       static_cast<uint8_t>((nValue >> (8 * i)) & 0xFF), pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

// Every address is sent, with no comparison against the shadow, and the shadow itself is not
// changed. An unlisted address in the restore order gets 0, because Byte gives 0 and the mask is
// 0xFF.
int CByteRegisterUnit::RestoreRegisters() {
    for (uint16_t wAddress : m_Layout.restoreOrder) {
        const int nSlot = SlotOf(wAddress);
        const uint8_t byRestore =
            nSlot >= 0 ? m_Layout.registers[static_cast<size_t>(nSlot)].byRestore : 0xFF;
        const int nRet = m_Vendor.VendorCmd_WrSensorX(
            wAddress, static_cast<uint16_t>(Byte(wAddress) & byRestore));
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int CByteRegisterUnit::GetExposureTime(float* pMs) const {
    SetOut(pMs, m_State.fExposureTime);
    return RET_SUCCESS;
}

bool CByteRegisterUnit::ModeAllowed(int nMode) const {
    static const CapField* const kSkipBits[5] = {nullptr, &SensorCap::bmSkip2, &SensorCap::bmSkip3,
                                                 &SensorCap::bmSkip4, &SensorCap::bmSkip8};
    // Modes 1 to 4 check the skip-2, -3, -4 and -8 capability bits in that order. Index 0 of the
    // table is never read, because mode 0 passes through the range test.
    return nMode < 1 || nMode > 4 || m_Capability.Has(*kSkipBits[nMode]);
}

void CByteRegisterUnit::LimitMultiFrames(uint16_t* pMultiFrames, int64_t nWidth, int64_t nHeight,
                                         bool b16BitData) {
    if (pMultiFrames == nullptr) {
        return;
    }
    // Example: a 1920 x 1080 frame of 16-bit data is 4,147,200 bytes, so 16,777,216 / 4,147,200
    // gives 4, and a request for more than 4 frames is cut to 4.
    const int64_t nFrameBytes = nWidth * nHeight * (b16BitData ? 2 : 1);
    // A zero or negative frame size divides by nothing and cuts nothing.
    const int64_t nFit = nFrameBytes > 0 ? kMaxTransferBytes / nFrameBytes : 65535;
    if (nFit < *pMultiFrames) {
        *pMultiFrames = static_cast<uint16_t>(std::min<int64_t>(nFit, 65535));
    }
    // A single frame is still allowed when even one frame exceeds the limit, which makes nFit 0.
    if (*pMultiFrames == 0) {
        *pMultiFrames = 1;
    }
}

// Example: with a line time of 0.03 ms, 10 ms gives floor(333.33 + 0.5), which is 333 lines, then
// raised to nMin if that is larger.
int64_t CByteRegisterUnit::TimeToLines(float fMs, uint32_t nClocks, int64_t nMin) const {
    const double fLine = LineTime(nClocks);
    if (fMs < 0.0f || !(fLine > 0.0)) {
        return nMin;
    }
    const int64_t nLines = SaturatedCast<int64_t>(std::floor(double{fMs} / fLine + 0.5));
    return std::max(nLines, nMin);
}

void CByteRegisterUnit::AlignUpAndClamp(int& nStart, int& nSize, int nAlign, int nMinSize,
                                        int nMaxSize) {
    // nAlign must be positive. Rounding up in 64 bits: with nAlign 4, 5 becomes 8, and -3 becomes
    // 0 because of truncation toward zero.
    const auto alignUp = [nAlign](int64_t n) { return (n + nAlign - 1) / nAlign * nAlign; };
    const int64_t nAlignedSize = std::clamp<int64_t>(alignUp(nSize), nMinSize, nMaxSize);
    int64_t nAlignedStart = std::max<int64_t>(alignUp(nStart), 0);
    // Example: nAlign 4, start 5, size 10, limits 8 and 16. The size becomes 12 and the start 8; 8
    // + 12 exceeds 16, so the start is pulled back to 4.
    if (nAlignedStart + nAlignedSize > nMaxSize) {
        nAlignedStart = nMaxSize - nAlignedSize;
    }
    nStart = static_cast<int>(nAlignedStart);
    nSize = static_cast<int>(nAlignedSize);
}
