/*
 * Drives the segmented line sensors (device types 98 to 101) through vendor register commands. It
 * keeps a shadow of each segment's byte registers and of three 16-bit global registers. Init reads
 * the chip into that shadow; after that, Sensor_WrReg sends only values that differ from it,
 * updates it once the chip accepted the value, and strobes the segment's control register so the
 * chip loads the change. Exposure, gain and black level are shadow reads and filtered writes, and
 * the window is fixed to one full line per frame. CalibrateSegment runs a black-level search: it
 * puts a segment into calibration, steps its level while reading frames, and then takes the
 * segment out again.
 */
#include "sensors/LineSensor.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "common/Saturate.h"

namespace {

// The FPGA's working-mode register and its trigger bits (b0, b1, b12).
constexpr int kFpgaWorkingMode = 0;
constexpr uint16_t kTriggerModeBits = 0x1003;
// Register 0x72: bit 0 external trigger, bit 8 calibration running.
constexpr uint16_t kFlagTrigger = 0x0001;
constexpr uint16_t kFlagCalibration = 0x0100;
// Control register bits: bit 0 load strobe, bit 4 cleared while calibrating.
constexpr uint16_t kControlStrobe = 0x01;
constexpr uint16_t kControlNormal = 0x10;
// Bit 2 of the mode and calibration registers.
constexpr uint16_t kBit2 = 0x04;
// Addressing modes 0-4 and the skip bit each needs.
constexpr int kModeDivisor[5] = {1, 2, 3, 4, 8};
// One transfer of stacked frames stays within 16 MiB.
constexpr int64_t kMaxTransferBytes = 16777216;
// Preset of the registers s x 16 + 2 .. + 10 for a calibration, with
// register 0x01 written first.
constexpr uint16_t kPresetControl = 249;
constexpr uint16_t kPresetValues[9] = {18, 29, 200, 23, 1, 4, 16, 127, 0};

// nMode indexes the table, so it must be 0 .. 4; CheckFov folds other modes to 0 first. Mode 0
// needs no capability, and modes 1 to 4 need the matching skip bit.
bool ModeAllowed(const DeviceCapability& capability, int nMode) {
    static const CapField* const kSkipBits[5] = {nullptr, &SensorCap::bmSkip2, &SensorCap::bmSkip3,
                                                 &SensorCap::bmSkip4, &SensorCap::bmSkip8};
    return nMode == 0 || capability.Has(*kSkipBits[nMode]);
}

}  // namespace

// Device types 98 to 101 are the line sensors; any other type gets 0 segments, which
// IsLineSensorType reads as not a line sensor.
int LineSensorSegments(int32_t nDeviceType) {
    switch (nDeviceType) {
        case 98:
        case 101:
            return 2;
        case 99:
            return 1;
        case 100:
            return 4;
        default:
            return 0;
    }
}

// Types 98 and 100 deliver two lines per frame, every other type one.
int LineSensorLinesPerFrame(int32_t nDeviceType) {
    return nDeviceType == 98 || nDeviceType == 100 ? 2 : 1;
}

// Line width in pixels per type, 0 for a type that is no line sensor.
int LineSensorLineWidth(int32_t nDeviceType) {
    switch (nDeviceType) {
        case 98:
        case 99:
            return 2048;
        case 100:
        case 101:
            return 4096;
        default:
            return 0;
    }
}

bool IsLineSensorType(int32_t nDeviceType) {
    return LineSensorSegments(nDeviceType) > 0;
}

// Types 100 and 101 run as DR4K, which changes gain addressing, the calibration mean and the log
// names; segment count, lines per frame and width come from the type tables.
CLineSensorUnit::CLineSensorUnit(CVendorRequests& vendor, const DeviceCapability& capability,
                                 CLog* const& rpLog, SensorState& state, ISensorHost& host,
                                 int32_t nDeviceType)
    : m_Vendor(vendor),
      m_Capability(capability),
      m_rpLog(rpLog),
      m_State(state),
      m_Host(host),
      m_bDR4K(nDeviceType == 100 || nDeviceType == 101),
      m_nSegments(LineSensorSegments(nDeviceType)),
      m_nLinesPerFrame(LineSensorLinesPerFrame(nDeviceType)),
      m_nLineWidth(LineSensorLineWidth(nDeviceType)) {}

int CLineSensorUnit::Init() {
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, m_bDR4K ? L"ZDQAPI::++DR4K_Init" : L"ZDQAPI::++DR2K_Init");
    RoiLimits& roi = m_State.roi;
    roi = RoiLimits{};
    // Minimum equals maximum for both sizes, so CheckFov can only return one whole line width and
    // the frame's line count.
    roi.nMinWidth = roi.nMaxWidth = m_nLineWidth;
    roi.nMinHeight = roi.nMaxHeight = m_nLinesPerFrame;
    // A failed read returns before the exposure time is derived, leaving the shadow partly filled.
    const int nRet = Sensor_RdRelatedRegValue();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // The cached exposure time mirrors the exposure register: lines times the clock period T.
    m_State.fExposureTime = ExposureLinesToTime(Shadow(kExposure));
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, m_bDR4K ? L"ZDQAPI::--DR4K_Init" : L"ZDQAPI::--DR2K_Init");
    return RET_SUCCESS;
}

int CLineSensorUnit::Sensor_RdRelatedRegValue() {
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             m_bDR4K ? L"ZDQAPI::++DR4K_Sensor_RdRelatedRegValue"
                     : L"ZDQAPI::++DR2K_Sensor_RdRelatedRegValue");
    // Both shadows are zeroed first, so a failed read leaves zeros in every slot not yet read.
    m_wSegment = {};
    m_wGlobal = {};
    for (int s = 0; s < m_nSegments; ++s) {
        for (int r = 0; r < kSegmentRegisters; ++r) {
            uint16_t wValue = 0;
            const int nRet = m_Vendor.VendorCmd_RdSensor(SegmentAddress(s, kControl + r), &wValue);
            if (nRet != RET_SUCCESS) {
                return nRet;
            }
            // Segment registers are 8 bits wide; keeping only the low byte lets later comparisons
            // against masked writes match.
            m_wSegment[s][r] = wValue & 0xFF;
        }
    }
    // The three globals, exposure through flags, keep all 16 bits.
    for (int g = 0; g < 3; ++g) {
        const int nRet = m_Vendor.VendorCmd_RdSensor(kExposure + g, &m_wGlobal[g]);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             m_bDR4K ? L"ZDQAPI::--DR4K_Sensor_RdRelatedRegValue"
                     : L"ZDQAPI::--DR2K_Sensor_RdRelatedRegValue");
    return RET_SUCCESS;
}

// Shares the lookup with the const overload.
uint16_t* CLineSensorUnit::Slot(uint8_t byAddress) {
    return const_cast<uint16_t*>(static_cast<const CLineSensorUnit*>(this)->Slot(byAddress));
}

const uint16_t* CLineSensorUnit::Slot(uint8_t byAddress) const {
    // Global addresses map to m_wGlobal in order, exposure at index 0 and flags at index 2.
    if (byAddress >= kExposure && byAddress <= kFlags) {
        return &m_wGlobal[byAddress - kExposure];
    }
    // Other addresses split into a segment from SegmentOf and a register number from the low four
    // bits; only kControl through kControl + kSegmentRegisters - 1 have slots.
    const int nSegment = SegmentOf(byAddress);
    const int nRegister = byAddress & 0x0F;
    // The shadow has four segments; 0x7x beyond the globals is no register.
    if (nSegment >= kMaxSegments || nRegister < kControl ||
        nRegister > kControl + kSegmentRegisters - 1) {
        return nullptr;
    }
    return &m_wSegment[nSegment][nRegister - kControl];
}

// Reads 0 for an address without a slot, so callers need no null check.
uint16_t CLineSensorUnit::Shadow(uint8_t byAddress) const {
    const uint16_t* pSlot = Slot(byAddress);
    return pSlot != nullptr ? *pSlot : 0;
}

// Sends the shadowed control value with the load strobe (bit 0) set, while the shadow keeps it
// without the strobe. An out-of-range segment is a successful no-op.
int CLineSensorUnit::SelectSeg(int nSegment) {
    if (nSegment < 0 || nSegment >= m_nSegments) {
        return RET_SUCCESS;
    }
    const uint8_t byControl = SegmentAddress(nSegment, kControl);
    return m_Vendor.VendorCmd_WrSensor(byControl,
                                       static_cast<uint16_t>(Shadow(byControl) | kControlStrobe));
}

// Unknown addresses give RET_NOTSUPPORT, a value equal to the shadow sends nothing, and the shadow
// changes only after the chip accepted the value.
int CLineSensorUnit::Sensor_WrReg(uint8_t byAddress, uint16_t wValue) {
    uint16_t* pSlot = Slot(byAddress);
    if (pSlot == nullptr) {
        return RET_NOTSUPPORT;
    }
    const bool bGlobal = byAddress >= kExposure;
    // Segment registers take only the low byte, e.g. 0x1234 becomes 0x34 before the comparison.
    if (!bGlobal) {
        wValue &= 0xFF;
    }
    if (*pSlot == wValue) {
        return RET_SUCCESS;
    }
    const int nRet = m_Vendor.VendorCmd_WrSensor(byAddress, wValue);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    *pSlot = wValue;
    // Keeps the cached exposure time, which GetExposureTime returns, in step with the register.
    if (byAddress == kExposure) {
        m_State.fExposureTime = ExposureLinesToTime(wValue);
    }
    // A segment change is loaded by strobing that segment's control register.
    return bGlobal ? RET_SUCCESS : SelectSeg(SegmentOf(byAddress));
}

// Sends the value even when the shadow already holds it, by storing the complement so the equality
// test fails. For segment registers, the complement of a byte has its high byte set and can never
// equal the masked value. A failure leaves the complement in place and the old value is put back;
// success has already overwritten it.
int CLineSensorUnit::ForceWrite(uint8_t byAddress, uint16_t wValue) {
    uint16_t* pSlot = Slot(byAddress);
    if (pSlot == nullptr) {
        return RET_NOTSUPPORT;
    }
    const uint16_t wOld = *pSlot;
    const uint16_t wUnequal = static_cast<uint16_t>(~wValue);
    *pSlot = wUnequal;  // never equal: the write is sent
    const int nRet = Sensor_WrReg(byAddress, wValue);
    if (*pSlot == wUnequal) {
        *pSlot = wOld;  // the write did not reach the chip
    }
    return nRet;
}

// Pushes the whole shadow back to the chip, using WrSensorX so nothing is skipped as unchanged,
// and strobes the segment after each register; stops at the first failure.
int CLineSensorUnit::Sensor_WrRelatedRegValue() {
    for (int s = 0; s < m_nSegments; ++s) {
        for (int r = 0; r < kSegmentRegisters; ++r) {
            int nRet =
                m_Vendor.VendorCmd_WrSensorX(SegmentAddress(s, kControl + r), m_wSegment[s][r]);
            if (nRet == RET_SUCCESS) {
                nRet = SelectSeg(s);
            }
            if (nRet != RET_SUCCESS) {
                return nRet;
            }
        }
    }
    // The calibration flag is cleared in the shadow before the globals go out, so a restore never
    // leaves the sensor flagged as calibrating.
    m_wGlobal[kFlags - kExposure] &= static_cast<uint16_t>(~kFlagCalibration);
    for (int g = 0; g < 3; ++g) {
        const int nRet = m_Vendor.VendorCmd_WrSensor(kExposure + g, m_wGlobal[g]);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

// Clamps to kMinExposureLines .. kMaxExposureLines. The period is exposure plus
// kLinePeriodOverhead, truncated to 16 bits, and at least kMinLinePeriod.
int CLineSensorUnit::SetExposureClocks(uint16_t wLines) {
    if (wLines < kMinExposureLines) {
        wLines = kMinExposureLines;
    }
    if (wLines > kMaxExposureLines) {
        wLines = kMaxExposureLines;
    }
    const uint16_t wPeriod = static_cast<uint16_t>(
        std::max<int>(static_cast<uint16_t>(wLines + kLinePeriodOverhead), kMinLinePeriod));
    // The line period never falls below the exposure while both change:
    // a shorter exposure first, a longer period first.
    if (Shadow(kExposure) >= wLines) {
        // Example: shadow 500, request 200: the exposure drops to 200 first, then the period
        // follows. A failed exposure write leaves the period untouched.
        const int nRet = Sensor_WrReg(kExposure, wLines);
        return nRet != RET_SUCCESS ? nRet : Sensor_WrReg(kLinePeriod, wPeriod);
    }
    // A request above the shadow, e.g. 500 to 800, grows the period first so the exposure never
    // outruns it.
    const int nRet = Sensor_WrReg(kLinePeriod, wPeriod);
    return nRet != RET_SUCCESS ? nRet : Sensor_WrReg(kExposure, wLines);
}

// Negative counts become 0 here and then kMinExposureLines in SetExposureClocks.
int CLineSensorUnit::SetExposureLines(int nLines) {
    return SetExposureClocks(static_cast<uint16_t>(std::clamp(nLines, 0, kMaxExposureLines)));
}

// The time is converted to lines, clamped to the exposure range and written through
// SetExposureLines; the time and that write are handed to WriteRequestedExposure.
int CLineSensorUnit::SetExposureTime(float fMs) {
    return WriteRequestedExposure(m_State, fMs, [&] {
        return SetExposureLines(static_cast<int>(
            std::clamp<int64_t>(ExposureTimeToLines(fMs), kMinExposureLines, kMaxExposureLines)));
    });
}

// Read from the shadow, with no bus access.
int CLineSensorUnit::GetExposureLines(int* pLines) const {
    SetOut(pLines, Shadow(kExposure));
    return RET_SUCCESS;
}

int CLineSensorUnit::GetExposureLinesRange(int* pMin, int* pMax) const {
    SetOut(pMin, kMinExposureLines);
    SetOut(pMax, kMaxExposureLines);
    return RET_SUCCESS;
}

// One exposure unit lasts T ms, e.g. 300 lines at T = 0.01 give 3 ms.
float CLineSensorUnit::ExposureLinesToTime(int64_t nLines) const {
    return static_cast<float>(static_cast<double>(nLines) * m_Capability.T);
}

// Rounds half up: at T = 0.01, 1.234 ms gives floor(123.4 + 0.5) = 123 lines. Zero, negative or
// NaN times and a non-positive T give kMinExposureLines, and huge quotients saturate.
int64_t CLineSensorUnit::ExposureTimeToLines(float fMs) const {
    if (!(fMs > 0.0f) || !(m_Capability.T > 0.0)) {
        return kMinExposureLines;
    }
    return SaturatedCast<int64_t>(std::floor(double{fMs} / m_Capability.T + 0.5));
}

int CLineSensorUnit::GetExposureTimeRange(float* pMin, float* pMax) const {
    SetOut(pMin, ExposureLinesToTime(kMinExposureLines));
    SetOut(pMax, ExposureLinesToTime(kMaxExposureLines));
    return RET_SUCCESS;
}

// The cached time, kept current by Init and by every write of the exposure register.
int CLineSensorUnit::GetExposureTime(float* pMs) const {
    SetOut(pMs, m_State.fExposureTime);
    return RET_SUCCESS;
}

int CLineSensorUnit::GetGainRange(int* pMin, int* pMax) const {
    SetOut(pMin, 0);
    SetOut(pMax, 255);
    return RET_SUCCESS;
}

// The register holds the gain inverted, so gain 200 is written as 55. A value outside 0 .. 255 (a
// negative one wraps in the 16-bit cast) writes 0, which reads back as gain 255.
int CLineSensorUnit::SetSegmentGain(int nSegment, int nGain) {
    if (nSegment < 0 || nSegment >= m_nSegments) {
        return RET_NOTSUPPORT;
    }
    const uint16_t wGain = static_cast<uint16_t>(nGain);
    return Sensor_WrReg(SegmentAddress(nSegment, kGain),
                        static_cast<uint16_t>(wGain < 256 ? 255 - wGain : 0));
}

int CLineSensorUnit::GetSegmentGain(int nSegment, int* pGain) const {
    if (nSegment < 0 || nSegment >= m_nSegments) {
        return RET_NOTSUPPORT;
    }
    // Undoes the inversion: register 55 reads as gain 200.
    SetOut(pGain, 255 - (Shadow(SegmentAddress(nSegment, kGain)) & 0xFF));
    return RET_SUCCESS;
}

// DR4K sets the one segment given by the colour's numeric value; an out-of-range segment gives
// RET_NOTSUPPORT. DR2K sets every segment and stops at the first failure.
int CLineSensorUnit::SetGain(GainColour colour, int nGain) {
    if (m_bDR4K) {
        return SetSegmentGain(static_cast<int>(colour), nGain);
    }
    for (int s = 0; s < m_nSegments; ++s) {
        const int nRet = SetSegmentGain(s, nGain);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int CLineSensorUnit::GetGain(GainColour colour, int* pGain) const {
    // DR2K reports segment 0; a DR4K colour beyond the segments reads as gain 0 with success.
    const int nSegment = m_bDR4K ? static_cast<int>(colour) : 0;
    if (nSegment >= m_nSegments) {
        SetOut(pGain, 0);
        return RET_SUCCESS;
    }
    return GetSegmentGain(nSegment, pGain);
}

int CLineSensorUnit::SetSegmentBlackLevel(int nSegment, uint16_t wLevel) {
    if (nSegment < 0 || nSegment >= m_nSegments) {
        return RET_NOTSUPPORT;
    }
    // Levels above 255 are written as 255.
    return Sensor_WrReg(SegmentAddress(nSegment, kBlackLevel), std::min<uint16_t>(wLevel, 255));
}

int CLineSensorUnit::GetSegmentBlackLevel(int nSegment, int* pLevel) const {
    if (nSegment < 0 || nSegment >= m_nSegments) {
        return RET_NOTSUPPORT;
    }
    SetOut(pLevel, Shadow(SegmentAddress(nSegment, kBlackLevel)) & 0xFF);
    return RET_SUCCESS;
}

int CLineSensorUnit::GetBlackLevelRange(int* pMin, int* pMax) const {
    SetOut(pMin, 0);
    SetOut(pMax, 255);
    return RET_SUCCESS;
}

// Segment 0 stands for all segments, since SetBlackLevel writes the same value to each.
int CLineSensorUnit::GetBlackLevel(int* pLevel) const {
    return GetSegmentBlackLevel(0, pLevel);
}

int CLineSensorUnit::SetBlackLevel(int nLevel) {
    // Clamped to 0 .. 255 before the per-segment writes; a failing segment stops the loop and
    // leaves earlier segments changed.
    const uint16_t wLevel = static_cast<uint16_t>(std::clamp(nLevel, 0, 255));
    for (int s = 0; s < m_nSegments; ++s) {
        const int nRet = SetSegmentBlackLevel(s, wLevel);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int CLineSensorUnit::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum,
                                  bool b16BitData) const {
    // Always the whole line at the origin in mode 0.
    fov = MakeFieldOfView(0, 0, m_nLineWidth, m_nLinesPerFrame, 0, 0, usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}

int CLineSensorUnit::CheckFov(int& nColStart, int& nRowStart, int& nWidth, int& nHeight, int nAmCol,
                              int /*nAmRow*/, uint16_t* pMultiFrames, bool b16BitData) const {
    // The row mode follows the column mode; a mode above 4 is full read-out.
    if (nAmCol < 0 || nAmCol > 4) {
        nAmCol = 0;
    }
    // Modes 1 to 4 need the camera's matching skip capability.
    if (!ModeAllowed(m_Capability, nAmCol)) {
        return RET_NOTSUPPORT;
    }
    const RoiLimits& roi = m_State.roi;
    // The size is clamped to its limits first and then the start, so start + size stays within the
    // maximum. With min equal to max, this forces start 0 and the full size.
    const auto fit = [](int& nStart, int& nSize, int nMin, int nMax) {
        nSize = std::clamp(nSize, nMin, nMax);
        nStart = std::clamp(nStart, 0, nMax - nSize);
    };
    fit(nColStart, nWidth, roi.nMinWidth, roi.nMaxWidth);
    fit(nRowStart, nHeight, roi.nMinHeight, roi.nMaxHeight);
    // Limits the stacked frames so one transfer stays within 16 MiB. A 4096 x 2 window in mode 0
    // with 16-bit data is 16384 bytes a frame, so at most 1024 frames. A frame that rounds to 0
    // bytes allows up to 65535 frames, and a count of 0 becomes 1.
    if (pMultiFrames != nullptr) {
        const int nDivisor = kModeDivisor[nAmCol];
        const int64_t nFrameBytes =
            int64_t{nWidth / nDivisor} * (nHeight / nDivisor) * (b16BitData ? 2 : 1);
        const int64_t nFit = nFrameBytes > 0 ? kMaxTransferBytes / nFrameBytes : 65535;
        if (nFit < *pMultiFrames) {
            *pMultiFrames = static_cast<uint16_t>(std::min<int64_t>(nFit, 65535));
        }
        if (*pMultiFrames == 0) {
            *pMultiFrames = 1;
        }
    }
    return RET_SUCCESS;
}

// The window is fixed, so nothing is written and pbChanged reports no change.
int CLineSensorUnit::SetFov(int /*nColStart*/, int /*nRowStart*/, int /*nWidth*/, int /*nHeight*/,
                            int /*nAmCol*/, int /*nAmRow*/, uint8_t* pbChanged) {
    SetOut(pbChanged, 0);
    return RET_SUCCESS;
}

// Mirrors the FPGA's trigger mode into flag bit 0: any working-mode trigger bit sets it, none
// clears it. The write is skipped when the flag already matches.
int CLineSensorUnit::ResyncAfterFpgaCtrl() {
    const bool bTriggered = (m_Host.FpgaShadow(kFpgaWorkingMode) & kTriggerModeBits) != 0;
    const uint16_t wFlags = Shadow(kFlags);
    return Sensor_WrReg(
        kFlags, static_cast<uint16_t>(bTriggered ? wFlags | kFlagTrigger : wFlags & ~kFlagTrigger));
}

// Sends the raw value with WrSensorX, bypassing the shadow without updating it, then strobes the
// segment.
int CLineSensorUnit::PresetWrite(int nSegment, uint8_t byAddress, uint16_t wValue) {
    const int nRet = m_Vendor.VendorCmd_WrSensorX(byAddress, wValue);
    return nRet != RET_SUCCESS ? nRet : SelectSeg(nSegment);
}

int CLineSensorUnit::AutoBlackLevelSegPrepare(int nSegment) {
    // Register 0x01 is segment 0's control register whatever the segment.
    int nRet = PresetWrite(nSegment, kControl, kPresetControl);
    // Then the nine presets go to the segment's registers from kMode on, stopping at the first
    // failure.
    for (int r = 0; r < 9 && nRet == RET_SUCCESS; ++r) {
        nRet = PresetWrite(nSegment, SegmentAddress(nSegment, static_cast<uint8_t>(kMode + r)),
                           kPresetValues[r]);
    }
    return nRet;
}

int CLineSensorUnit::CalibrationMean(const uint8_t* pFrame, uint32_t nBytes, int nSegment) const {
    // DR2K: the bytes of the first line from the segment's position on;
    // DR4K: every second byte of the first line from it.
    const uint32_t nEnd = std::min<uint32_t>(static_cast<uint32_t>(m_nLineWidth), nBytes);
    const uint32_t nStep = m_bDR4K ? 2 : 1;
    uint64_t nSum = 0;
    for (uint32_t i = static_cast<uint32_t>(nSegment); i < nEnd; i += nStep) {
        nSum += pFrame[i];
    }
    // Divides by the fixed count 2048, which for DR4K is exactly the samples of a 4096-wide line.
    return static_cast<int>(nSum / 2048);
}

const wchar_t* CLineSensorUnit::CalibrationName() const {
    return m_bDR4K ? L"DR4K_AutoBlackLevelSeg" : L"DR2K_AutoBlackLevelSeg";
}

// Saves the segment's control, mode and calibration shadows, presets the segment and enters
// calibration. It then searches the black level upwards from kSearchStart and finally restores the
// registers.
int CLineSensorUnit::CalibrateSegment(int nSegment, ILineSensorFrames& frames, uint8_t* pBuffer,
                                      uint32_t nFrameBytes) {
    const uint8_t byControl = SegmentAddress(nSegment, kControl);
    const uint8_t byMode = SegmentAddress(nSegment, kMode);
    const uint8_t byCalibration = SegmentAddress(nSegment, kCalibration);
    const uint8_t byLevel = SegmentAddress(nSegment, kBlackLevel);
    const uint16_t d = Shadow(byControl);
    const uint16_t e = Shadow(byMode);
    const uint16_t f = Shadow(byCalibration);
    // The first failure of the run is its result; the search and the final
    // writes still run so the sensor leaves calibration.
    int nFirstFailure = RET_SUCCESS;
    const auto note = [&nFirstFailure](int nRet) {
        if (nRet != RET_SUCCESS && nFirstFailure == RET_SUCCESS) {
            nFirstFailure = nRet;
        }
        return nRet;
    };
    // A preset failure is recorded, but entering calibration is still tried.
    note(AutoBlackLevelSegPrepare(nSegment));
    // Writes in order, stopping at the first failure.
    const auto writeInOrder = [&](std::initializer_list<std::pair<uint8_t, uint16_t>> writes) {
        for (const auto& write : writes) {
            if (note(Sensor_WrReg(write.first, write.second)) != RET_SUCCESS) {
                return false;
            }
        }
        return true;
    };
    // Entering clears control bit 4 and mode bit 2, sets calibration bit 2, then sets the
    // calibration flag. A failure here returns at once without the exit writes.
    const bool bEntered =
        writeInOrder({{byControl, static_cast<uint16_t>(d & ~kControlNormal)},
                      {byMode, static_cast<uint16_t>(e & ~kBit2)},
                      {byCalibration, static_cast<uint16_t>(f | kBit2)},
                      {kFlags, static_cast<uint16_t>(Shadow(kFlags) | kFlagCalibration)}});
    if (!bEntered) {
        return nFirstFailure;
    }

    // The preset wrote the level register past the shadow, so the search
    // sends every level it tries, also one equal to the shadow.
    int nLevel = kSearchStart;
    int nTaken = kLevelNotFound;
    bool bFound = false;
    // Example: start S, means above the threshold at S and S + 1, at or below at S + 2: the taken
    // level is S + 1, the one before the first frame dark enough.
    while (!bFound && nLevel < kSearchEnd) {
        if (note(ForceWrite(byLevel, static_cast<uint16_t>(nLevel))) != RET_SUCCESS) {
            return nFirstFailure;
        }
        // The first frame after a change still shows the old level.
        for (int nRead = 0; nRead < 2; ++nRead) {
            if (note(frames.ReadCalibrationFrame(pBuffer, nFrameBytes)) != RET_SUCCESS) {
                return nFirstFailure;
            }
        }
        if (CalibrationMean(pBuffer, nFrameBytes, nSegment) > kCalibrationThreshold) {
            ++nLevel;
        } else {
            nTaken = nLevel - 1;
            bFound = true;
        }
    }
    // Without a match, nTaken keeps kLevelNotFound and that value is still written.
    if (!bFound) {
        LogPrint(m_rpLog, LOGLEVEL_NORMAL,
                 m_bDR4K ? L"ZDQAPI::DR4K_AutoBlackLevel Not Find Seg0 BlackLevel."
                         : L"ZDQAPI::DR2K_AutoBlackLevel Not Find BlackLevel.");
    }
    // Forced, so the chip gets the taken level whatever the shadow holds after the search.
    note(ForceWrite(byLevel, static_cast<uint16_t>(nTaken)));
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             m_bDR4K ? L"ZDQAPI::DR4K_AutoBlackLevel Find Seg0 BlackLevel = %d."
                     : L"ZDQAPI::DR2K_AutoBlackLevel Find BlackLevel = %d.",
             nTaken);

    // The exit sequence runs in order: a set-then-clear pulse of mode bit 2, control bit 4
    // restored, calibration bit 2, the calibration flag cleared, then the level raised by 2 modulo
    // 256 (254 becomes 0). Writes matching the shadow are skipped, and the sequence stops at its
    // first failure.
    writeInOrder({{byMode, static_cast<uint16_t>(e | kBit2)},
                  {byMode, static_cast<uint16_t>(e & ~kBit2)},
                  {byControl, static_cast<uint16_t>(d | kControlNormal)},
                  {byCalibration, static_cast<uint16_t>(f | kBit2)},
                  {kFlags, static_cast<uint16_t>(Shadow(kFlags) & ~kFlagCalibration)},
                  {byLevel, static_cast<uint16_t>((Shadow(byLevel) + 2) & 0xFF)}});
    return nFirstFailure;
}
