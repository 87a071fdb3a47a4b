/*
 * Keeps a shadow copy of a fixed list of 16-bit sensor registers and sends every chip read and
 * write through the vendor requests, using the 8-bit or 16-bit address command as the layout says.
 * SlotOf turns an address into its index in the register list, and that index is also the index
 * into m_wShadow, so Shadow, SetShadow and WriteRegister all share one mapping. ReadRegisters
 * fills the shadow, WriteRegister skips values that already match and passes each successful write
 * to the subclass's OnRegisterWritten, and RestoreRegisters sends the shadow back to the chip.
 * CheckFovWith aligns and clamps a requested window against the limits held in the shared
 * SensorState.
 */
#include "sensors/RegisterSensorUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ZDQApi.h"
#include "common/OutParam.h"

namespace {
// One transfer of frames never exceeds this many bytes.
constexpr uint32_t kMaxTransferBytes = 16777216;
}  // namespace

// m_wShadow is sized from m_Layout, which works only because m_Layout is declared before
// m_wShadow; if those members were reordered, the shadow would be sized from a layout not yet
// constructed.
CRegisterSensorUnit::CRegisterSensorUnit(CVendorRequests& vendor,
                                         const DeviceCapability& capability, CLog* const& rpLog,
                                         SensorState& state, Layout layout)
    : m_Vendor(vendor),
      m_Capability(capability),
      m_rpLog(rpLog),
      m_State(state),
      m_Layout(std::move(layout)),
      m_wShadow(m_Layout.registers.size(), 0) {}

// Linear search of the register list: it returns the index of the first match, or -1 for an
// unlisted address.
int CRegisterSensorUnit::SlotOf(uint16_t wAddress) const {
    const auto it = std::find(m_Layout.registers.begin(), m_Layout.registers.end(), wAddress);
    return it != m_Layout.registers.end() ? static_cast<int>(it - m_Layout.registers.begin()) : -1;
}

uint16_t CRegisterSensorUnit::Shadow(uint16_t wAddress) const {
    const int nSlot = SlotOf(wAddress);
    return nSlot >= 0 ? m_wShadow[static_cast<size_t>(nSlot)] : 0;
}

// A write to an unlisted address is silently dropped, so callers can pass any address.
void CRegisterSensorUnit::SetShadow(uint16_t wAddress, uint16_t wValue) {
    const int nSlot = SlotOf(wAddress);
    if (nSlot >= 0) {
        m_wShadow[static_cast<size_t>(nSlot)] = wValue;
    }
}

int CRegisterSensorUnit::ReadChip(uint16_t wAddress, uint16_t* pValue) const {
    return m_Layout.bWideAddress ? m_Vendor.VendorCmd_RdSensorX(wAddress, pValue)
                                 : m_Vendor.VendorCmd_RdSensor(wAddress, pValue);
}

int CRegisterSensorUnit::SendRegister(uint16_t wAddress, uint16_t wValue) {
    return m_Layout.bWideAddress ? m_Vendor.VendorCmd_WrSensorX(wAddress, wValue)
                                 : m_Vendor.VendorCmd_WrSensor(wAddress, wValue);
}

// On a failed read the shadow keeps its previous value.
int CRegisterSensorUnit::RereadRegister(uint16_t wAddress) {
    uint16_t wValue = 0;
    const int nRet = ReadChip(wAddress, &wValue);
    if (nRet == RET_SUCCESS) {
        SetShadow(wAddress, wValue);
    }
    return nRet;
}

int CRegisterSensorUnit::ReadRegisters() {
    // The shadow is zeroed first, so a read that fails partway leaves the registers after it at 0,
    // not stale; registers read before the failure keep their new values.
    std::fill(m_wShadow.begin(), m_wShadow.end(), 0);
    // A read-order address that is not in the register list is still read from the chip, but
    // SetShadow drops its value.
    for (uint16_t wAddress : m_Layout.readOrder) {
        uint16_t wValue = 0;
        const int nRet = ReadChip(wAddress, &wValue);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        SetShadow(wAddress, wValue);
    }
    LogRegisters();
    return RET_SUCCESS;
}

int CRegisterSensorUnit::WriteRegister(uint16_t wAddress, uint16_t wValue, uint8_t* pbWritten) {
    const int nSlot = SlotOf(wAddress);
    const auto& readOnly = m_Layout.readOnly;
    // An address must pass both tests: it must be in the register list and must not be in the
    // read-only list.
    if (nSlot < 0 || std::find(readOnly.begin(), readOnly.end(), wAddress) != readOnly.end()) {
        return RET_NOTSUPPORT;
    }
    uint16_t& wShadow = m_wShadow[static_cast<size_t>(nSlot)];
    // Before ReadRegisters has run, every slot is 0, so writing 0 to any register is then skipped
    // as unchanged.
    if (wShadow == wValue) {
        return RET_SUCCESS;
    }
    const int nRet = SendRegister(wAddress, wValue);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // The shadow is updated before the follow-up, so OnRegisterWritten already sees the new value
    // through Shadow. If the follow-up fails, the shadow and *pbWritten still record the
    // successful write.
    wShadow = wValue;
    if (pbWritten != nullptr) {
        *pbWritten = 1;
    }
    return OnRegisterWritten(wAddress, wValue);
}

// Each shadow is sent as it stands, so a register that is only written gets its last written
// value, or 0 if it was never written.
int CRegisterSensorUnit::RestoreRegisters() {
    for (uint16_t wAddress : m_Layout.restoreOrder) {
        const int nRet = SendRegister(wAddress, Shadow(wAddress));
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int CRegisterSensorUnit::CheckFovWith(const FovRules& rules, int& nColStart, int& nRowStart,
                                      int& nWidth, int& nHeight, int nAmCol, int nAmRow,
                                      uint16_t* pMultiFrames, bool b16BitOutput) const {
    // Modes 0 to 4 are used directly as indices into kSkipBits, kWidthAlignment and kModeDivisor,
    // so anything outside that range must be rejected here.
    if (nAmCol < 0 || nAmCol > 4 || nAmRow < 0 || nAmRow > 4) {
        return RET_PARAMERROR;
    }
    // Mode 0 has no skip bit and is therefore always accepted.
    static const CapField* const kSkipBits[5] = {nullptr, &SensorCap::bmSkip2, &SensorCap::bmSkip3,
                                                 &SensorCap::bmSkip4, &SensorCap::bmSkip8};
    const auto lacks = [this](int nMode) {
        return kSkipBits[nMode] != nullptr && !m_Capability.Has(*kSkipBits[nMode]);
    };
    if (lacks(nAmCol) || (rules.bCheckRowCapability && lacks(nAmRow))) {
        return RET_NOTSUPPORT;
    }
    // Clearing bit 0 rounds down: 7 becomes 6, and -3 becomes -4, which fitStart then raises to 0.
    if (rules.bEvenStarts) {
        nColStart &= ~1;
        nRowStart &= ~1;
    }
    // In 64 bits, so that sizes and starts near the int limits are aligned,
    // rounded and clamped without wrapping.
    const RoiLimits& roi = m_State.roi;
    const int64_t nColumnAlignment = kWidthAlignment[nAmCol];
    const int64_t nRowAlignment = kModeDivisor[nAmRow];
    // Truncating division aligns downward. For example, width 1001 in column mode 1 becomes 1001 /
    // 8 * 8 = 1000 before the ROI clamp; a negative width truncates toward zero and is then raised
    // to the minimum.
    int64_t nColumns = int64_t{nWidth} / nColumnAlignment * nColumnAlignment;
    int64_t nRows = int64_t{nHeight} / nRowAlignment * nRowAlignment;
    nColumns = std::clamp<int64_t>((nColumns + 1) / 2 * 2, roi.nMinWidth, roi.nMaxWidth);
    nRows = std::clamp<int64_t>((nRows + 1) / 2 * 2, roi.nMinHeight, roi.nMaxHeight);
    // A start below 0 becomes 0; one whose window passes the maximum slides
    // back so that the window ends there.
    const auto fitStart = [](int64_t nStart, int64_t nSize, int64_t nMax) {
        // Example: start 2000 with size 1000 and maximum 2592 slides back to 1592. The size was
        // already clamped to at most nMax, so the slid start cannot be negative.
        nStart = std::max<int64_t>(nStart, 0);
        return nStart + nSize > nMax ? nMax - nSize : nStart;
    };
    nColStart = static_cast<int>(fitStart(nColStart, nColumns, roi.nMaxWidth));
    nRowStart = static_cast<int>(fitStart(nRowStart, nRows, roi.nMaxHeight));
    nWidth = static_cast<int>(nColumns);
    nHeight = static_cast<int>(nRows);
    if (pMultiFrames != nullptr) {
        // Bytes per transferred frame. For example, a full 2592 x 1944 window in mode 0 at 8 bits
        // is 5038848 bytes, so nFit is 16777216 / 5038848 = 3; at 16 bits it is 1.
        const uint32_t nFrameBytes = static_cast<uint32_t>(nWidth / kModeDivisor[nAmCol]) *
                                     static_cast<uint32_t>(nHeight / kModeDivisor[nAmRow]) *
                                     (b16BitOutput ? 2u : 1u);
        // A frame of 0 bytes places no limit, so the count is capped only at the 16-bit maximum.
        const uint32_t nFit = nFrameBytes != 0 ? kMaxTransferBytes / nFrameBytes : 65535;
        if (nFit < *pMultiFrames) {
            *pMultiFrames = static_cast<uint16_t>(std::min<uint32_t>(nFit, 65535));
        }
        // A request of 0 frames, or a frame too large for even one transfer, still ends up as 1
        // frame.
        if (*pMultiFrames == 0) {
            *pMultiFrames = 1;
        }
    }
    return RET_SUCCESS;
}

// Example: -5 becomes 0, and 70000 with wFieldMax 0xFFFF becomes 65535.
uint16_t CRegisterSensorUnit::WindowField(int64_t nValue, uint16_t wFieldMax) {
    return static_cast<uint16_t>(std::clamp<int64_t>(nValue, 0, wFieldMax));
}

// The first loop gives 25 steps and the second 16, 41 in all.
std::vector<uint16_t> LowGainSteps() {
    std::vector<uint16_t> steps;
    for (uint16_t w = 8; w <= 32; ++w) {
        steps.push_back(w);
    }
    for (uint16_t w = 81; w <= 96; ++w) {
        steps.push_back(w);
    }
    return steps;
}

// Reports the cached exposure in SensorState and does not read the chip.
int CRegisterSensorUnit::GetExposureTime(float* pMs) const {
    SetOut(pMs, m_State.fExposureTime);
    return RET_SUCCESS;
}
