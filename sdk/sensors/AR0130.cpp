/*
 * Implements the AR0130 sensor unit and its MT9M031 variant on a register-shadowing base. A layout
 * tells the base which registers to read, the order in which to read and restore them, and which
 * of them are read-only. Setters go through Write, and the OnRegisterWritten hook re-reads
 * FRAME_LENGTH_LINES and refreshes the exposure time cached in the shared SensorState after window
 * or exposure writes. Getters answer from the shadow (Shadow). The exception is the running
 * on-chip exposure engine, whose exposure is read live from the chip. Init must run first, since
 * it loads the shadow and sets the window offsets; CMT9M031 reuses everything else and replaces
 * only the window check, the addressing modes and their read-back.
 */
#include "sensors/AR0130.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "common/Saturate.h"

namespace {

using R = CAR0130;

// These registers are the layout's register set and also its read order. FRAME_LENGTH_LINES is in
// this list but not in kRestoreOrder; instead, OnRegisterWritten re-reads it after Y_ADDR_END or
// COARSE_INTEGRATION_TIME is written.
constexpr uint16_t kReadOrder[] = {R::X_ADDR_START,
                                   R::Y_ADDR_START,
                                   R::Y_ADDR_END,
                                   R::X_ADDR_END,
                                   R::FRAME_LENGTH_LINES,
                                   R::LINE_LENGTH_PCK,
                                   R::COARSE_INTEGRATION_TIME,
                                   R::FINE_INTEGRATION_TIME,
                                   R::DIGITAL_BINNING,
                                   R::READ_MODE,
                                   R::FLASH,
                                   R::GREEN1_GAIN,
                                   R::BLUE_GAIN,
                                   R::RED_GAIN,
                                   R::GREEN2_GAIN,
                                   R::GLOBAL_GAIN,
                                   R::Y_ODD_INC,
                                   R::VT_PIX_CLK_DIV,
                                   R::DATA_PEDESTAL,
                                   R::EMBEDDED_DATA_CTRL,
                                   R::RESET_REGISTER,
                                   R::AE_CTRL_REG,
                                   R::AE_LUMA_TARGET_REG,
                                   R::AE_MAX_EXPOSURE_REG,
                                   R::AE_MIN_EXPOSURE_REG,
                                   R::AE_ROI_X_START_OFFSET,
                                   R::AE_ROI_Y_START_OFFSET,
                                   R::AE_ROI_X_SIZE,
                                   R::AE_ROI_Y_SIZE,
                                   R::DIGITAL_TEST};
// The restore order puts the four registers the layout marks read-only first, ahead of the window,
// exposure, gain and engine registers.
constexpr uint16_t kRestoreOrder[] = {R::RESET_REGISTER,
                                      R::VT_PIX_CLK_DIV,
                                      R::DATA_PEDESTAL,
                                      R::EMBEDDED_DATA_CTRL,
                                      R::X_ADDR_START,
                                      R::Y_ADDR_START,
                                      R::Y_ADDR_END,
                                      R::X_ADDR_END,
                                      R::LINE_LENGTH_PCK,
                                      R::COARSE_INTEGRATION_TIME,
                                      R::FINE_INTEGRATION_TIME,
                                      R::DIGITAL_BINNING,
                                      R::READ_MODE,
                                      R::FLASH,
                                      R::GLOBAL_GAIN,
                                      R::RED_GAIN,
                                      R::GREEN1_GAIN,
                                      R::GREEN2_GAIN,
                                      R::BLUE_GAIN,
                                      R::Y_ODD_INC,
                                      R::AE_CTRL_REG,
                                      R::AE_LUMA_TARGET_REG,
                                      R::AE_MAX_EXPOSURE_REG,
                                      R::AE_MIN_EXPOSURE_REG,
                                      R::AE_ROI_X_START_OFFSET,
                                      R::AE_ROI_Y_START_OFFSET,
                                      R::AE_ROI_X_SIZE,
                                      R::AE_ROI_Y_SIZE,
                                      R::DIGITAL_TEST};

// Builds a fresh layout for each unit. The register list and the read order are the same list, and
// bWideAddress marks 16-bit register addresses.
CRegisterSensorUnit::Layout AR0130Layout() {
    CRegisterSensorUnit::Layout layout;
    layout.registers.assign(std::begin(kReadOrder), std::end(kReadOrder));
    layout.readOrder = layout.registers;
    layout.restoreOrder.assign(std::begin(kRestoreOrder), std::end(kRestoreOrder));
    layout.readOnly = {R::RESET_REGISTER, R::DATA_PEDESTAL, R::VT_PIX_CLK_DIV,
                       R::EMBEDDED_DATA_CTRL};
    layout.bWideAddress = true;
    return layout;
}

// A line of the register dump pairs an address with the name printed for it. kDump holds 26
// entries and leaves out the four read-only registers.
struct DumpLine {
    uint16_t wAddress;
    const wchar_t* pszName;
};
constexpr DumpLine kDump[] = {
    {R::X_ADDR_START, L"X_ADDR_START"},
    {R::Y_ADDR_START, L"Y_ADDR_START"},
    {R::Y_ADDR_END, L"Y_ADDR_END"},
    {R::X_ADDR_END, L"X_ADDR_END"},
    {R::FRAME_LENGTH_LINES, L"FRAME_LENGTH_LINES"},
    {R::LINE_LENGTH_PCK, L"LINE_LENGTH_PCK"},
    {R::COARSE_INTEGRATION_TIME, L"COARSE_INTEGRATION_TIME"},
    {R::FINE_INTEGRATION_TIME, L"FINE_INTEGRATION_TIME"},
    {R::DIGITAL_BINNING, L"DIGITAL_BINNING"},
    {R::READ_MODE, L"READ_MODE"},
    {R::FLASH, L"FLASH"},
    {R::GREEN1_GAIN, L"GREEN1_GAIN"},
    {R::BLUE_GAIN, L"BLUE_GAIN"},
    {R::RED_GAIN, L"RED_GAIN"},
    {R::GREEN2_GAIN, L"GREEN2_GAIN"},
    {R::GLOBAL_GAIN, L"GLOBAL_GAIN"},
    {R::Y_ODD_INC, L"Y_ODD_INC"},
    {R::AE_CTRL_REG, L"AE_CTRL_REG"},
    {R::AE_LUMA_TARGET_REG, L"AE_LUMA_TARGET_REG"},
    {R::AE_MAX_EXPOSURE_REG, L"AE_MAX_EXPOSURE_REG"},
    {R::AE_MIN_EXPOSURE_REG, L"AE_MIN_EXPOSURE_REG"},
    {R::DIGITAL_TEST, L"DIGITAL_TEST"},
    {R::AE_ROI_X_START_OFFSET, L"AE_ROI_X_START_OFFSET"},
    {R::AE_ROI_Y_START_OFFSET, L"AE_ROI_Y_START_OFFSET"},
    {R::AE_ROI_X_SIZE, L"AE_ROI_X_SIZE"},
    {R::AE_ROI_Y_SIZE, L"AE_ROI_Y_SIZE"},
};
// A dump line's name and colon are padded to this width.
constexpr size_t kDumpNameColumns = 25;

// Keeps a requested gain inside kMinGain..kMaxGain before it is cast to 16 bits, so 300 writes 255
// and 0 or any negative value writes 1.
uint16_t ClampedGain(int nGain) {
    return static_cast<uint16_t>(std::clamp(nGain, CAR0130::kMinGain, CAR0130::kMaxGain));
}

}  // namespace

// The public constructor passes the AR0130 unit name and window limits to the protected
// constructor that CMT9M031 also uses.
CAR0130::CAR0130(CVendorRequests& vendor, const DeviceCapability& capability, CLog* const& rpLog,
                 SensorState& state)
    : CAR0130(vendor, capability, rpLog, state, L"AR0130", RoiLimits{0, 2, 320, 2, 1280, 960}) {}

// m_Roi is only stored here; Init copies it into the shared state, where the window code reads the
// offsets.
CAR0130::CAR0130(CVendorRequests& vendor, const DeviceCapability& capability, CLog* const& rpLog,
                 SensorState& state, const wchar_t* pszUnit, RoiLimits roi)
    : CRegisterSensorUnit(vendor, capability, rpLog, state, AR0130Layout()),
      m_pszUnit(pszUnit),
      m_Roi(roi) {}

// The offsets are set before anything else so later window calls use this unit's limits. A failed
// register read returns at once with nothing written. A failed DIGITAL_TEST write is returned, but
// only after the exposure time has been refreshed from the freshly read shadows.
int CAR0130::Init() {
    m_State.roi = m_Roi;
    int nRet = ReadRegisters();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // Clears bit 7 of DIGITAL_TEST as just read and leaves every other bit as the chip had it.
    nRet = Write(DIGITAL_TEST, static_cast<uint16_t>(Shadow(DIGITAL_TEST) & ~0x0080));
    UpdateExposureTime();
    return nRet;
}

// Logs a header line, then one line per kDump entry, then a footer line. The values come from the
// shadow, not from a fresh chip read.
void CAR0130::LogRegisters() const {
    const std::wstring unit = m_pszUnit;
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             (L"ZDQAPI::++++ZDQLOG_OUTPUT_" + unit + L"_RELATE_REG_VALUE++++.").c_str());
    for (const DumpLine& line : kDump) {
        std::wstring name = std::wstring(line.pszName) + L":";
        // Pads the name and colon to 25 columns, so "FLASH:" (6 characters) gets 19 spaces. The
        // min keeps the unsigned subtraction from wrapping when a name is already 25 or more
        // characters wide.
        name.append(kDumpNameColumns - std::min(kDumpNameColumns, name.size()), L' ');
        LogPrint(m_rpLog, LOGLEVEL_NORMAL,
                 (L"ZDQAPI::" + unit + L"REG_" + name + L"0x%04x").c_str(), Shadow(line.wAddress));
    }
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             (L"ZDQAPI::----ZDQLOG_OUTPUT_" + unit + L"_RELATE_REG_VALUE----.").c_str());
}

// Forwards to the base writer; the chip-specific follow-ups arrive through OnRegisterWritten.
int CAR0130::Write(uint16_t wAddress, uint16_t wValue, uint8_t* pbWritten) {
    return WriteRegister(wAddress, wValue, pbWritten);
}

// Runs after a register write. Its return value is the result of the follow-up, and a failed
// re-read surfaces through Write.
int CAR0130::OnRegisterWritten(uint16_t wAddress, uint16_t /*wValue*/) {
    switch (wAddress) {
        case Y_ADDR_END:
            // The chip lengthens its frame to hold the new window.
            return RereadRegister(FRAME_LENGTH_LINES);
        case COARSE_INTEGRATION_TIME: {
            // ... and to hold a longer exposure.
            const int nRet = RereadRegister(FRAME_LENGTH_LINES);
            // The exposure time is recomputed only after a successful re-read. On failure the
            // cached time stays as it was and the error is returned.
            if (nRet == RET_SUCCESS) {
                UpdateExposureTime();
            }
            return nRet;
        }
        // Line length and fine time change the duration of the same line count, so the cached time
        // is recomputed from the shadows without any chip read.
        case LINE_LENGTH_PCK:
        case FINE_INTEGRATION_TIME:
            UpdateExposureTime();
            return RET_SUCCESS;
        default:
            return RET_SUCCESS;
    }
}

// Reads the engine's exposure from the chip every time, not from the shadow. A failed read yields
// 0 lines, which ExposureLinesToTime turns into FINE_INTEGRATION_TIME clocks alone.
uint16_t CAR0130::EngineLines() const {
    uint16_t wLines = 0;
    return ReadChip(AE_COARSE_INTEGRATION_TIME, &wLines) == RET_SUCCESS ? wLines : 0;
}

// While the engine runs its live value counts; otherwise the manually written
// COARSE_INTEGRATION_TIME shadow is used.
int32_t CAR0130::CurrentLines() const {
    return EngineRunning() ? EngineLines() : Shadow(COARSE_INTEGRATION_TIME);
}

void CAR0130::UpdateExposureTime() {
    m_State.fExposureTime = ExposureLinesToTime(CurrentLines());
}

// Clocks are lines × LINE_LENGTH_PCK + FINE_INTEGRATION_TIME, computed in 64 bits because 65535 ×
// 65535 overflows 32. For example, 10 lines at 1650 clocks each plus a fine time of 100 is 16600
// clocks, multiplied by the capability's time per clock.
float CAR0130::ExposureLinesToTime(int64_t nLines) const {
    const int64_t nClocks = nLines * Shadow(LINE_LENGTH_PCK) + Shadow(FINE_INTEGRATION_TIME);
    return static_cast<float>(nClocks) * m_Capability.T;
}

// The inverse of ExposureLinesToTime, rounded to the nearest line. With 16600 clocks, a fine time
// of 100 and a line length of 1650: (16600 − 100) / 1650 + 0.5 = 10.5, which truncates to 10. The
// !(fMs > 0) test also catches NaN. Times shorter than the fine time can give 0 or fewer lines,
// which WriteLines raises to the minimum.
int64_t CAR0130::ExposureTimeToLines(float fMs) const {
    const uint16_t wLine = Shadow(LINE_LENGTH_PCK);
    if (wLine == 0 || !(fMs > 0.0f)) {
        return kMinExposureLines;  // a line of no clocks never divides
    }
    const double fLines =
        (double{fMs} / m_Capability.T - Shadow(FINE_INTEGRATION_TIME)) / wLine + 0.5;
    return SaturatedCast<int64_t>(std::trunc(fLines));
}

// Clamping to 1..65535 guarantees the value fits the 16-bit register before the cast.
int CAR0130::WriteLines(int64_t nLines) {
    return Write(COARSE_INTEGRATION_TIME, static_cast<uint16_t>(std::clamp<int64_t>(
                                              nLines, kMinExposureLines, kMaxExposureLines)));
}

// A manual exposure is refused while the engine runs; with the engine stopped, the line count is
// written after clamping.
int CAR0130::SetExposureLines(int nLines) {
    if (EngineRunning()) {
        return RET_ILLEGALOPERATION;
    }
    return WriteLines(nLines);
}

// The lambda does the actual write. It converts milliseconds to lines using the LINE_LENGTH_PCK
// and FINE_INTEGRATION_TIME shadows current at the moment it runs.
int CAR0130::SetExposureTime(float fMs) {
    if (EngineRunning()) {
        return RET_ILLEGALOPERATION;
    }
    return WriteRequestedExposure(m_State, fMs,
                                  [&] { return WriteLines(ExposureTimeToLines(fMs)); });
}

// Always reports success, even when the engine's exposure could not be read and 0 is returned.
int CAR0130::GetExposureLines(int* pLines) const {
    SetOut(pLines, CurrentLines());
    return RET_SUCCESS;
}

int CAR0130::GetExposureLinesRange(int* pMin, int* pMax) const {
    SetOut(pMin, kMinExposureLines);
    SetOut(pMax, kMaxExposureLines);
    return RET_SUCCESS;
}

// The time range is derived from the line limits at the current line length and fine time, so it
// shifts whenever either register is written.
int CAR0130::GetExposureTimeRange(float* pMin, float* pMax) const {
    SetOut(pMin, ExposureLinesToTime(kMinExposureLines));
    SetOut(pMax, ExposureLinesToTime(kMaxExposureLines));
    return RET_SUCCESS;
}

// While the engine runs, the time is computed from its live lines; otherwise the time cached by
// UpdateExposureTime is returned.
int CAR0130::GetExposureTime(float* pMs) const {
    SetOut(pMs, EngineRunning() ? ExposureLinesToTime(EngineLines()) : m_State.fExposureTime);
    return RET_SUCCESS;
}

// Does nothing when bit 0 already matches the request. The engine's lines are read before the
// control write so they hold its last exposure. The control bit is written first, so the follow-up
// of the coarse write already sees the engine stopped when it caches the time. If the control
// write fails, no lines are handed over.
int CAR0130::AECSetEnable(bool bEnable) {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    const uint16_t wCtrl = Shadow(AE_CTRL_REG);
    if (((wCtrl & 1) != 0) == bEnable) {
        return RET_SUCCESS;
    }
    // The engine's last exposure becomes the manual one, so the picture
    // keeps its brightness when the engine stops; when the chip cannot tell
    // it, the manual exposure stays as it was.
    uint16_t wEngineLines = 0;
    const bool bHandOver =
        !bEnable && ReadChip(AE_COARSE_INTEGRATION_TIME, &wEngineLines) == RET_SUCCESS;
    const int nRet = Write(AE_CTRL_REG, static_cast<uint16_t>(bEnable ? wCtrl | 1 : wCtrl & ~1));
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return bHandOver ? WriteLines(wEngineLines) : RET_SUCCESS;
}

int CAR0130::AECGetEnable(bool* pbEnable) const {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    SetOut(pbEnable, (Shadow(AE_CTRL_REG) & 1) != 0);
    return RET_SUCCESS;
}

// The minimum is written before the maximum, and a failed minimum write leaves the maximum
// untouched. The two values are not checked against each other.
int CAR0130::AECSetRange(uint16_t wMin, uint16_t wMax) {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    const int nRet = Write(AE_MIN_EXPOSURE_REG, wMin);
    return nRet != RET_SUCCESS ? nRet : Write(AE_MAX_EXPOSURE_REG, wMax);
}

int CAR0130::AECGetRange(uint16_t* pMin, uint16_t* pMax) const {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    SetOut(pMin, Shadow(AE_MIN_EXPOSURE_REG));
    SetOut(pMax, Shadow(AE_MAX_EXPOSURE_REG));
    return RET_SUCCESS;
}

// Fills the output even when the chip read fails, in which case it holds 0, and returns the read
// status.
int CAR0130::AECGetCur(uint16_t* pLines) {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    uint16_t wLines = 0;
    const int nRet = ReadChip(AE_COARSE_INTEGRATION_TIME, &wLines);
    SetOut(pLines, wLines);
    return nRet;
}

// The target is clamped to 0..4095 and shifted up 4 bits, so 5000 writes 0xFFF0 and a negative
// target writes 0.
int CAR0130::AECSetTarget(int nTarget) {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    // The register holds the target in its 12 upper bits.
    return Write(AE_LUMA_TARGET_REG, static_cast<uint16_t>(std::clamp(nTarget, 0, 0xFFF) << 4));
}

// Undoes the 4-bit shift, dropping the register's low four bits.
int CAR0130::AECGetTarget(int* pTarget) const {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    SetOut(pTarget, Shadow(AE_LUMA_TARGET_REG) >> 4);
    return RET_SUCCESS;
}

int CAR0130::AECSetWindow(int x, int y, int nWidth, int nHeight) {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    // The engine's window takes even values.
    const struct {
        uint16_t wAddress;
        int nValue;
    } kWindow[] = {{AE_ROI_X_START_OFFSET, x},
                   {AE_ROI_Y_START_OFFSET, y},
                   {AE_ROI_X_SIZE, nWidth},
                   {AE_ROI_Y_SIZE, nHeight}};
    for (const auto& reg : kWindow) {
        // Masking clears bit 0 and keeps the value within 16 bits, so 641 writes 640. The loop
        // stops at the first failure, and registers written before it keep their new values.
        const int nRet = Write(reg.wAddress, static_cast<uint16_t>(reg.nValue & 0xFFFE));
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int CAR0130::AECGetWindow(int* x, int* y, int* pWidth, int* pHeight) const {
    if (!EngineAvailable()) {
        return RET_NOTSUPPORT;
    }
    // Starts and sizes are read back masked to 11 bits for X and 10 bits for Y.
    SetOut(x, Shadow(AE_ROI_X_START_OFFSET) & 0x7FF);
    SetOut(y, Shadow(AE_ROI_Y_START_OFFSET) & 0x3FF);
    SetOut(pWidth, Shadow(AE_ROI_X_SIZE) & 0x7FF);
    SetOut(pHeight, Shadow(AE_ROI_Y_SIZE) & 0x3FF);
    return RET_SUCCESS;
}

int CAR0130::GetGainRange(int* pMin, int* pMax) const {
    SetOut(pMin, kMinGain);
    SetOut(pMax, kMaxGain);
    return RET_SUCCESS;
}

// Writes the same clamped gain to the global register and all four colour registers, in that
// order. On a failure it stops, and registers already written keep the new gain.
int CAR0130::SetGlobalGain(int nGain) {
    const uint16_t wGain = ClampedGain(nGain);
    for (uint16_t wAddress : {GLOBAL_GAIN, RED_GAIN, GREEN1_GAIN, GREEN2_GAIN, BLUE_GAIN}) {
        const int nRet = Write(wAddress, wGain);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

// On a monochrome camera a green gain becomes the global gain; otherwise both green registers are
// written, GREEN1 first.
int CAR0130::SetGreenGain(int nGain) {
    if (m_Capability.Has(SensorCap::bmMono)) {
        return SetGlobalGain(nGain);
    }
    const uint16_t wGain = ClampedGain(nGain);
    const int nRet = Write(GREEN1_GAIN, wGain);
    return nRet != RET_SUCCESS ? nRet : Write(GREEN2_GAIN, wGain);
}

// Green is routed through SetGreenGain, which does its own monochrome check. On a monochrome
// camera red and blue also set every gain; otherwise a single colour register is written.
int CAR0130::SetGain(GainColour colour, int nGain) {
    if (colour == GainColour::Green) {
        return SetGreenGain(nGain);
    }
    if (m_Capability.Has(SensorCap::bmMono)) {
        return SetGlobalGain(nGain);
    }
    return Write(colour == GainColour::Red ? RED_GAIN : BLUE_GAIN, ClampedGain(nGain));
}

int CAR0130::GetGain(GainColour colour, int* pGain) const {
    const uint16_t wAddress = colour == GainColour::Red     ? RED_GAIN
                              : colour == GainColour::Green ? GREEN1_GAIN
                                                            : BLUE_GAIN;
    SetOut(pGain, Shadow(wAddress) & 0xFF);
    return RET_SUCCESS;
}

// A read-modify-write on the shadowed value, so every bit other than wBit keeps its value.
int CAR0130::SetBit(uint16_t wAddress, uint16_t wBit, bool bOn, uint8_t* pbWritten) {
    const uint16_t wValue = Shadow(wAddress);
    return Write(wAddress, static_cast<uint16_t>(bOn ? wValue | wBit : wValue & ~wBit), pbWritten);
}

int CAR0130::GetStrobeEnable(bool* pbOn) const {
    SetOut(pbOn, (Shadow(FLASH) & 0x0100) != 0);
    return RET_SUCCESS;
}

int CAR0130::GetStrobeInvert(bool* pbInvert) const {
    SetOut(pbInvert, (Shadow(FLASH) & 0x0080) != 0);
    return RET_SUCCESS;
}

int CAR0130::GetFlip(bool* pbFlip) const {
    SetOut(pbFlip, (Shadow(READ_MODE) & 0x8000) != 0);
    return RET_SUCCESS;
}

int CAR0130::GetMirror(bool* pbMirror) const {
    SetOut(pbMirror, (Shadow(READ_MODE) & 0x4000) != 0);
    return RET_SUCCESS;
}

int CAR0130::CheckFov(int& nColStart, int& nRowStart, int& nWidth, int& nHeight, int nAmCol,
                      int nAmRow, uint16_t* pMultiFrames, bool b16BitOutput) const {
    // One mode serves both directions: a window of two modes would not
    // have the size the camera sends.
    if (nAmCol != nAmRow) {
        return RET_PARAMERROR;
    }
    // Requests the row-capability check from the shared FOV check; the window arguments pass
    // through by reference.
    FovRules rules;
    rules.bCheckRowCapability = true;
    return CheckFovWith(rules, nColStart, nRowStart, nWidth, nHeight, nAmCol, nAmRow, pMultiFrames,
                        b16BitOutput);
}

// The order is X start, X end, Y start, Y end, so Y_ADDR_END is written last and the
// FRAME_LENGTH_LINES re-read it triggers comes after the whole window is in place. The sums are
// 64-bit so large inputs cannot overflow int. For example, column 0, width 1280 and offset 0 give
// start 0 and end 1279. Every write reports into the same pbChanged.
int CAR0130::WriteWindow(int nColStart, int nRowStart, int nWidth, int nHeight,
                         uint8_t* pbChanged) {
    SetOut(pbChanged, 0);
    constexpr uint16_t kFieldMax = 0xFFFF;
    const struct {
        uint16_t wAddress;
        int64_t nValue;
    } kWindow[] = {
        {X_ADDR_START, int64_t{nColStart} + m_State.roi.nColumnOffset},
        {X_ADDR_END, int64_t{nColStart} + m_State.roi.nColumnOffset + nWidth - 1},
        {Y_ADDR_START, int64_t{nRowStart} + m_State.roi.nRowOffset},
        {Y_ADDR_END, int64_t{nRowStart} + m_State.roi.nRowOffset + nHeight - 1},
    };
    for (const auto& reg : kWindow) {
        const int nRet = Write(reg.wAddress, WindowField(reg.nValue, kFieldMax), pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

// The window is written before the modes are checked, so an unsupported mode returns
// RET_NOTSUPPORT with the window already changed. Both modes set the same two binning bits,
// clearing them for 0 and setting 0x2 for 1, so when they differ the column mode, written last,
// wins.
int CAR0130::SetFov(int nColStart, int nRowStart, int nWidth, int nHeight, int nAmCol, int nAmRow,
                    uint8_t* pbChanged) {
    const int nWindow = WriteWindow(nColStart, nRowStart, nWidth, nHeight, pbChanged);
    if (nWindow != RET_SUCCESS) {
        return nWindow;
    }
    for (int nMode : {nAmRow, nAmCol}) {
        if (nMode != 0 && nMode != 1) {
            return RET_NOTSUPPORT;
        }
        const uint16_t wBinning = Shadow(DIGITAL_BINNING) & ~0x0003;
        const int nRet =
            Write(DIGITAL_BINNING, static_cast<uint16_t>(nMode == 1 ? wBinning | 0x0002 : wBinning),
                  pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

// Only the binning value 2 reads as mode 1; any other low-bit value reads as mode 0. Sizes are end
// − start + 1, so 0..1279 gives 1280, and the unit's offsets are subtracted to give the caller's
// coordinates.
int CAR0130::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum, bool b16BitData) const {
    const int nMode = (Shadow(DIGITAL_BINNING) & 0x0003) == 2 ? 1 : 0;
    fov = MakeFieldOfView(Shadow(X_ADDR_START) - m_State.roi.nColumnOffset,
                          Shadow(Y_ADDR_START) - m_State.roi.nRowOffset,
                          Shadow(X_ADDR_END) - Shadow(X_ADDR_START) + 1,
                          Shadow(Y_ADDR_END) - Shadow(Y_ADDR_START) + 1, nMode, nMode,
                          usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}

// The MT9M031 uses the AR0130 constructor with its own unit name and window limits.
CMT9M031::CMT9M031(CVendorRequests& vendor, const DeviceCapability& capability, CLog* const& rpLog,
                   SensorState& state)
    : CAR0130(vendor, capability, rpLog, state, L"MT9M031", RoiLimits{2, 4, 1, 1, 1280, 960}) {}

// Always reports 1, whatever the binning register holds.
int CMT9M031::GetBin(int* pbOn) const {
    SetOut(pbOn, 1);
    return RET_SUCCESS;
}

// The AR0130 check runs first, and it guarantees the column mode equals the row mode. Only if it
// passes are row modes 3 and 4 refused.
int CMT9M031::CheckFov(int& nColStart, int& nRowStart, int& nWidth, int& nHeight, int nAmCol,
                       int nAmRow, uint16_t* pMultiFrames, bool b16BitOutput) const {
    const int nRet = CAR0130::CheckFov(nColStart, nRowStart, nWidth, nHeight, nAmCol, nAmRow,
                                       pMultiFrames, b16BitOutput);
    if (nRet == RET_SUCCESS && (nAmRow == 3 || nAmRow == 4)) {
        return RET_NOTSUPPORT;
    }
    return nRet;
}

// Each mode writes the binning bits and the row increment in its own order. Modes 3 and 4 write
// only Y_ODD_INC, with 7 and 15 respectively, and leave the binning bits as they were. Mode 2 and
// every unlisted mode return RET_NOTSUPPORT without writing anything.
int CMT9M031::SetAddrMode(int nMode, uint8_t* pbWritten) {
    const uint16_t wNoBinning = Shadow(DIGITAL_BINNING) & ~0x0003;
    switch (nMode) {
        case 0: {
            const int nRet = Write(DIGITAL_BINNING, wNoBinning, pbWritten);
            return nRet != RET_SUCCESS ? nRet : Write(Y_ODD_INC, 1, pbWritten);
        }
        case 1: {
            // Binning reads every row: a row skip left from an earlier mode
            // would make the frame smaller than the one the SDK reads.
            const int nRet = Write(Y_ODD_INC, 1, pbWritten);
            return nRet != RET_SUCCESS
                       ? nRet
                       : Write(DIGITAL_BINNING, static_cast<uint16_t>(wNoBinning | 0x0002),
                               pbWritten);
        }
        case 3:
            return Write(Y_ODD_INC, 7, pbWritten);
        case 4:
            return Write(Y_ODD_INC, 15, pbWritten);
        default:
            return RET_NOTSUPPORT;
    }
}

// The window is written first and the row mode then chooses the addressing mode, so a refused mode
// leaves the new window in place. The column mode is ignored because CheckFov requires it to equal
// the row mode.
int CMT9M031::SetFov(int nColStart, int nRowStart, int nWidth, int nHeight, int /*nAmCol*/,
                     int nAmRow, uint8_t* pbChanged) {
    const int nWindow = WriteWindow(nColStart, nRowStart, nWidth, nHeight, pbChanged);
    if (nWindow != RET_SUCCESS) {
        return nWindow;
    }
    return SetAddrMode(nAmRow, pbChanged);
}

int CMT9M031::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum, bool b16BitData) const {
    // Binning reads every row (Y_ODD_INC 1): the binning bits tell mode 1.
    int nMode = 0;
    // Binning bits of 2 become the key 3 and land on mode 1. Otherwise Y_ODD_INC is the key: 7
    // gives mode 3, 15 gives mode 4, and any other value, including 1, gives mode 0.
    switch ((Shadow(DIGITAL_BINNING) & 0x0003) == 2 ? 3 : Shadow(Y_ODD_INC)) {
        case 3:
            nMode = 1;
            break;
        case 7:
            nMode = 3;
            break;
        case 15:
            nMode = 4;
            break;
        default:
            nMode = 0;
            break;
    }
    fov = MakeFieldOfView(Shadow(X_ADDR_START) - m_State.roi.nColumnOffset,
                          Shadow(Y_ADDR_START) - m_State.roi.nRowOffset,
                          Shadow(X_ADDR_END) - Shadow(X_ADDR_START) + 1,
                          Shadow(Y_ADDR_END) - Shadow(Y_ADDR_START) + 1, nMode, nMode,
                          usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}
