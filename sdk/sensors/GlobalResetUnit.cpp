/*
 * Turns a line count into the shutter registers SHR and SVR, and on global-reset firmware into
 * FPGA exposure, frame and pre-exposure registers. Reading goes the other way: the register
 * values, or the FPGA shadow in a trigger mode, give back the line count. Writes to the readout
 * mode or the global-reset register lead to SetPreExposure, which sets bit 0 of register 0x08 and
 * applies the exposure again. It then writes the mode's FPGA timing, so the flag, the pre-exposure
 * lines and the line length stay consistent. Subclasses supply F and L per readout mode.
 */
#include "sensors/GlobalResetUnit.h"

#include <algorithm>
#include <utility>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "sensors/FpgaStrobe.h"

namespace {
constexpr int kFpgaWorkingMode = 0;
constexpr int kFpgaExposureLow = 35;
constexpr int kFpgaExposureHigh = 36;
constexpr int kFpgaFrameLength = 38;
constexpr int kFpgaPreExposureStart = 50;
constexpr int kFpgaPreExposureLength = 51;
constexpr int kFpgaExposureEnd = 52;
constexpr uint16_t kMaxPreExposureLines = 0xFFF5;
constexpr uint32_t kSettleMs = 50;

// Clamps to 0 .. 0xFFFF, so 70000 gives 65535 and -3 gives 0.
uint16_t Saturated16(int64_t nValue) {
    return static_cast<uint16_t>(std::clamp<int64_t>(nValue, 0, 0xFFFF));
}
}  // namespace

CGlobalResetUnit::CGlobalResetUnit(CVendorRequests& vendor, const DeviceCapability& capability,
                                   CLog* const& rpLog, SensorState& state,
                                   plat::CriticalSection& busLock, ISensorHost& host,
                                   int32_t nDeviceType, Layout layout)
    : CByteRegisterUnit(vendor, capability, rpLog, state, busLock, nDeviceType, std::move(layout)),
      m_Host(host) {}

// Either bit of 0x1001 in the FPGA working-mode register counts as a trigger mode.
bool CGlobalResetUnit::TriggerState() const {
    return (m_Host.FpgaShadow(kFpgaWorkingMode) & 0x1001) != 0;
}

int64_t CGlobalResetUnit::MaxLines() const {
    // Without global reset, SVR adds whole frames: with F = 3740 the limit is 3740 * 65536 =
    // 245,104,640 lines.
    return HasGlobalReset() ? kMaxGlobalResetLines : int64_t{m_nFrameLength} * 65536;
}

int64_t CGlobalResetUnit::LinesOfRegisters() const {
    if (!HasGlobalReset()) {
        // For example, SVR = 0 and SHR = 3640 with F = 3740 give (0 + 1) * 3740 - 3640 = 100
        // lines.
        return (int64_t{Value(kSvr)} + 1) * m_nFrameLength - Value(kShr);
    }
    if (TriggerState()) {
        // The FPGA exposure is 32 bits, split across registers 35 (low) and 36 (high).
        return int64_t{m_Host.FpgaShadow(kFpgaExposureLow)} |
               (int64_t{m_Host.FpgaShadow(kFpgaExposureHigh)} << 16);
    }
    // A frame length the FPGA was never given is the sensor's. (Only the
    // reading counts it so: a shadow set to it would make the first real
    // write of that value look unchanged, and the FPGA would never get it.)
    const uint16_t wFrame = m_Host.FpgaShadow(kFpgaFrameLength);
    return int64_t{wFrame != 0 ? wFrame : m_nFrameLength} - Value(kShr) + 1;
}

int64_t CGlobalResetUnit::Lines() const {
    return LinesOfRegisters();
}

void CGlobalResetUnit::UpdateExposureTime() {
    // Negative line counts count as zero time.
    m_State.fExposureTime = static_cast<float>(LineTime(m_nLineLength) *
                                               static_cast<double>(std::max<int64_t>(Lines(), 0)));
}

int CGlobalResetUnit::SetExposureLines(int64_t nLines) {
    const bool bGlobalReset = HasGlobalReset();
    // SVR is 16 bits wide: the longest split exposure keeps it there.
    const int64_t nMax = bGlobalReset ? kMaxGlobalResetLines : MaxLines() - 10;
    // The outer max keeps the upper bound from falling below MinLines, so clamp always gets a
    // valid range.
    const int64_t n = std::clamp(nLines, MinLines(), std::max(nMax, MinLines()));
    // Flooring at 1 keeps the division below from dividing by zero before F is set.
    const int64_t nFrame = std::max<uint32_t>(m_nFrameLength, 1);
    int64_t nSvr = 0, nShr = 0, nFpgaFrame = nFrame, nStart = 10, nEnd = 0;
    if (!bGlobalReset) {
        // The +9 keeps SHR at 10 or more. With F = 3740, n = 3730 gives SVR 0 and SHR 10, while n
        // = 3731 gives SVR 1 and SHR 3749. Reading back (SVR + 1) * F - SHR returns n in both
        // cases.
        nSvr = (n + 9) / nFrame;
        nShr = nFrame * (nSvr + 1) - n;
    } else if (TriggerState()) {
        // The exposure starts after P + 10 lines. With P = 0 and n = 100, the end is 110 when the
        // global-reset flag is set, and otherwise a frame later at 3850 (F = 3740).
        nStart = int64_t{m_wPreExposureLines} + 10;
        nShr = nStart;
        nEnd = (Byte(kGlobalResetRegister) & 0x01) != 0 ? n + nStart : n + nStart + nFrame;
    } else {
        // The FPGA frame grows to n + 9 when the exposure does not fit. For n = 5000: frame 5009,
        // SHR 10, and the read-back 5009 - 10 + 1 = 5000.
        nFpgaFrame = std::max(n + 9, nFrame);
        nShr = nFpgaFrame - n + 1;
        nEnd = n + m_wPreExposureLines + 10;
    }
    // The time comes from the clamped n, not from the caller's value.
    const float fMs = static_cast<float>(LineTime(m_nLineLength) * static_cast<double>(n));
    return WriteRequestedExposure(m_State, fMs, [&] {
        int nRet = WriteValue(kSvr, static_cast<uint32_t>(nSvr));
        if (nRet == RET_SUCCESS) {
            nRet = WriteValue(kShr, Saturated16(nShr));
        }
        if (nRet != RET_SUCCESS || !bGlobalReset) {
            return nRet;
        }
        // The exposure is split into 16-bit halves; the pre-exposure length is always 10 lines.
        const std::pair<int, uint16_t> fpga[] = {
            {kFpgaExposureLow, static_cast<uint16_t>(n & 0xFFFF)},
            {kFpgaExposureHigh, static_cast<uint16_t>(n >> 16)},
            {kFpgaFrameLength, Saturated16(nFpgaFrame)},
            {kFpgaPreExposureStart, Saturated16(nStart)},
            {kFpgaPreExposureLength, 10},
            {kFpgaExposureEnd, Saturated16(nEnd)},
        };
        // Stops at the first failing write; registers written before it keep their new values.
        for (const auto& reg : fpga) {
            nRet = m_Host.FpgaWrite(reg.first, reg.second);
            if (nRet != RET_SUCCESS) {
                return nRet;
            }
        }
        // In a trigger mode Lines reads the FPGA shadow, so the time is recomputed only after the
        // FPGA writes.
        UpdateExposureTime();
        return RET_SUCCESS;
    });
}

int CGlobalResetUnit::SetExposureTime(float fMs) {
    return SetExposureLines(ExposureTimeToLines(fMs));
}

int CGlobalResetUnit::OnRegisterWritten(uint16_t wAddress) {
    if (wAddress == kReadoutMode) {
        SetTimingOfMode(Byte(kReadoutMode));
        // A new readout mode changes L, so the requested time is converted to lines again at the
        // new line length to keep the same exposure time.
        const int nRet = SetExposureLines(ExposureTimeToLines(m_State.fRequestedExposureTime));
        return nRet != RET_SUCCESS ? nRet : SetPreExposure();
    }
    if (wAddress == kGlobalResetRegister) {
        return SetPreExposure();
    }
    if (Covers(kShr, wAddress) || Covers(kSvr, wAddress)) {
        UpdateExposureTime();
    }
    return RET_SUCCESS;
}

int CGlobalResetUnit::SetPreExposure() {
    if (!PreExposureApplies()) {
        return RET_SUCCESS;
    }
    uint8_t bChanged = 0;
    const uint8_t byReset = Byte(kGlobalResetRegister);
    // The flag is written only in a trigger mode; otherwise bit 0 is cleared even when the flag is
    // stored as on.
    const bool bOn = TriggerState() && m_bGlobalReset;
    int nRet =
        WriteRegister(kGlobalResetRegister,
                      static_cast<uint8_t>(bOn ? byReset | 0x01 : byReset & ~0x01), &bChanged);
    if (nRet == RET_SUCCESS) {
        // Applies again the exposure the FPGA holds, so SHR and the end line follow the new flag
        // and P.
        nRet = SetExposureLines(int64_t{m_Host.FpgaShadow(kFpgaExposureLow)} |
                                (int64_t{m_Host.FpgaShadow(kFpgaExposureHigh)} << 16));
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteModeTiming(&bChanged);
    }
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // Only the register 0x08 write and the mode-timing writes report changes here; the exposure
    // writes do not.
    if (bChanged != 0) {
        m_Host.SettleSensor(kSettleMs);
    }
    return RET_SUCCESS;
}

int CGlobalResetUnit::ApplyPreExposureLines(int64_t nLines) {
    const uint16_t wPrevious = m_wPreExposureLines;
    // For example, 70000 is stored as 0xFFF5 and -5 as 0.
    m_wPreExposureLines =
        static_cast<uint16_t>(std::clamp<int64_t>(nLines, 0, kMaxPreExposureLines));
    const int nRet = SetPreExposure();
    if (nRet != RET_SUCCESS) {
        m_wPreExposureLines = wPrevious;
    }
    return nRet;
}

int CGlobalResetUnit::ApplyGlobalResetFlag(bool bOn) {
    const bool bPrevious = m_bGlobalReset;
    m_bGlobalReset = bOn;
    const int nRet = SetPreExposure();
    if (nRet != RET_SUCCESS) {
        m_bGlobalReset = bPrevious;
    }
    return nRet;
}

int CGlobalResetUnit::GetPreExposureRange(int* pMin, int* pMax) const {
    if (!HasGlobalReset()) {
        return RET_NOTSUPPORT;
    }
    SetOut(pMin, 0);
    SetOut(pMax, kMaxPreExposureLines);
    return RET_SUCCESS;
}

int CGlobalResetUnit::SetPreExposureLines(int nLines) {
    return ApplyPreExposureLines(nLines);
}

int CGlobalResetUnit::GetPreExposureLines(int* pLines) const {
    SetOut(pLines, m_wPreExposureLines);
    return RET_SUCCESS;
}

int CGlobalResetUnit::GetPreExposureTime(float* pMs) const {
    SetOut(pMs, LineTime(m_nLineLength) * m_wPreExposureLines);
    return RET_SUCCESS;
}

int CGlobalResetUnit::GetGlobalResetShutter(bool* pbOn) const {
    if (!HasGlobalReset() || !TriggerState()) {
        return RET_NOTSUPPORT;
    }
    SetOut(pbOn, m_bGlobalReset);
    return RET_SUCCESS;
}

int CGlobalResetUnit::GetExposureLines(int* pLines) const {
    // Capped to fit the int out-parameter.
    SetOut(pLines, std::min<int64_t>(LinesOfRegisters(), INT32_MAX));
    return RET_SUCCESS;
}

int CGlobalResetUnit::GetExposureLinesRange(int* pMin, int* pMax) const {
    SetOut(pMin, MinLines());
    SetOut(pMax, std::min<int64_t>(MaxLines(), INT32_MAX));
    return RET_SUCCESS;
}

float CGlobalResetUnit::ExposureLinesToTime(int64_t nLines) const {
    return static_cast<float>(LineTime(m_nLineLength) * static_cast<double>(nLines));
}

int64_t CGlobalResetUnit::ExposureTimeToLines(float fMs) const {
    return TimeToLines(fMs, m_nLineLength, MinLines());
}

int CGlobalResetUnit::GetExposureTimeRange(float* pMin, float* pMax) const {
    SetOut(pMin, ExposureLinesToTime(MinLines()));
    SetOut(pMax, ExposureLinesToTime(MaxLines()));
    return RET_SUCCESS;
}

int CGlobalResetUnit::SetFlip(bool bFlip) {
    const uint8_t byFlip = Byte(kFlipRegister);
    // Flip is bit 0 of register 0x1A; the other bits are kept.
    return WriteRegister(kFlipRegister,
                         static_cast<uint8_t>(bFlip ? byFlip | 0x01 : byFlip & ~0x01));
}

int CGlobalResetUnit::GetFlip(bool* pbFlip) const {
    SetOut(pbFlip, (Byte(kFlipRegister) & 0x01) != 0);
    return RET_SUCCESS;
}

int CGlobalResetUnit::GetGainRange(int* pMin, int* pMax) const {
    SetOut(pMin, 0);
    SetOut(pMax, kMaxGain);
    return RET_SUCCESS;
}

// There is one gain register, so the colour is ignored.
int CGlobalResetUnit::SetGain(GainColour /*colour*/, int nGain) {
    return WriteValue(kPgc, static_cast<uint32_t>(std::clamp(nGain, 0, kMaxGain)));
}

int CGlobalResetUnit::GetGain(GainColour /*colour*/, int* pGain) const {
    SetOut(pGain, Value(kPgc));
    return RET_SUCCESS;
}

int CGlobalResetUnit::SetStrobeEnable(bool bOn) {
    return FpgaStrobeEnableSet(m_Host, m_Capability, bOn);
}
int CGlobalResetUnit::GetStrobeEnable(bool* pbOn) const {
    return FpgaStrobeEnableGet(m_Host, m_Capability, pbOn);
}
int CGlobalResetUnit::SetStrobeInvert(bool bInvert) {
    return FpgaStrobeInvertSet(m_Host, m_Capability, bInvert);
}
int CGlobalResetUnit::GetStrobeInvert(bool* pbInvert) const {
    return FpgaStrobeInvertGet(m_Host, m_Capability, pbInvert);
}
