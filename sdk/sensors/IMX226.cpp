/*
 * Drives the IMX226 through a byte-register unit whose shadow is seeded from a start-up table, and
 * switches between a full 4072 x 3046 frame, a 4152 x 2160 window and a 2x2 mode of that window.
 * SetFov writes three mode bytes. The mode byte at 0x04 then selects the line and frame lengths in
 * SetTimingOfMode and the four FPGA size and timing registers in WriteModeTiming. Init seeds the
 * shadow, restores it and derives the exposure time. The global-reset shutter is offered only on
 * device type 122 or on firmware whose version word has a high byte of at least 20.
 */
#include "sensors/IMX226.h"

#include <mutex>

#include "ZDQApi.h"

namespace {

using Unit = CByteRegisterUnit;

// The three mode registers. SetFov writes them in the order 0x05, 0xB6, 0x04, and the restore
// order below also ends with 0x04.
constexpr uint16_t kMode = 0x04, kMode2 = 0x05, kMode3 = 0xB6;
constexpr uint8_t kWindowMode = 128;
constexpr uint8_t kWindowTwoByTwo = 137;
constexpr int kFullWidth = 4072, kFullHeight = 3046;
constexpr int kWindowWidth = 4152, kWindowHeight = 2160;

// Start-up values of the shadowed registers.
struct StartValue {
    uint16_t wAddress;
    uint8_t byValue;
};
// The last three entries (0x04 = 0, 0x05 = 7, 0xB6 = 71) are the same bytes SetFov writes for the
// full 4072 x 3046 frame, so a freshly initialised unit is in full-frame mode.
constexpr StartValue kStartValues[] = {
    {0x0B, 7}, {0x0C, 0}, {0x0D, 0}, {0x0E, 0}, {0x0F, 0}, {0x10, 0}, {0x09, 0},  {0x0A, 0},
    {0x11, 0}, {0x12, 0}, {0x1A, 0}, {0x45, 0}, {0x04, 0}, {0x05, 7}, {0xB6, 71},
};

Unit::Layout Imx226Layout() {
    Unit::Layout layout;
    layout.pszUnit = L"IMX226";
    for (const StartValue& value : kStartValues) {
        layout.registers.push_back({value.wAddress});
    }
    // 0x08 is shadowed but has no start value, and it is the only address in the read order.
    layout.registers.push_back({0x08});
    layout.readOrder = {0x08};
    layout.restoreOrder = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x09, 0x0A,
                           0x11, 0x12, 0x1A, 0x45, 0x08, 0x05, 0xB6, 0x04};
    // Each dump entry names a start address and a byte count, so SHR covers 0x0B-0x0C.
    layout.dump = {{L"SHR", {0x0B, 2}},    {L"SVR", {0x0D, 2}},     {L"SPL", {0x0F, 2}},
                   {L"PGC", {0x09, 2}},    {L"DGAIN", {0x11, 1}},   {L"FREQ", {0x12, 1}},
                   {L"MDVREV", {0x1A, 1}}, {L"BLKLEVEL", {0x45, 1}}};
    return layout;
}

constexpr int kFpgaWidth = 1, kFpgaHeight = 2, kFpgaLineLength = 37, kFpgaReadout = 48;

}  // namespace

CIMX226::CIMX226(CVendorRequests& vendor, const DeviceCapability& capability, CLog* const& rpLog,
                 SensorState& state, plat::CriticalSection& busLock, ISensorHost& host,
                 int32_t nDeviceType)
    : CGlobalResetUnit(vendor, capability, rpLog, state, busLock, host, nDeviceType,
                       Imx226Layout()) {}

bool CIMX226::HasGlobalReset() const {
    return m_nDeviceType == 122 || (m_Host.FirmwareVersionWord() >> 8) >= 20;
}

int CIMX226::Init() {
    // Limits must be in place before the registers are read, since the ROI is sized from them.
    m_State.roi = {0, 0, kFullWidth, kFullHeight, kFullWidth, kFullHeight};
    int nRet = ReadRegisters();
    // The start values overwrite the shadow even when the read failed, so the timing below always
    // matches mode 0 (3120 lines of 2184).
    for (const StartValue& value : kStartValues) {
        SetByte(value.wAddress, value.byValue);
    }
    SetTimingOfMode(0);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // The global-reset state is taken from the chip's register before the restore writes the
    // shadow back.
    SetGlobalResetFlag((Byte(kGlobalResetRegister) & 0x01) != 0);
    nRet = RestoreRegisters();
    LogRegisters();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    UpdateExposureTime();
    return RET_SUCCESS;
}

void CIMX226::SetTimingOfMode(uint8_t byMode) {
    // Mode 128 (window) gives a frame of 2216 lines of 2184, mode 137 (2x2) gives 2224 lines of
    // 628, and any other mode gives 3120 lines of 2184.
    m_nFrameLength = byMode == kWindowMode ? 2216 : byMode == kWindowTwoByTwo ? 2224 : 3120;
    m_nLineLength = byMode == kWindowTwoByTwo ? 628 : 2184;
}

int CIMX226::WriteModeTiming(uint8_t* pbChanged) {
    const uint8_t byMode = Byte(kMode);
    struct Timing {
        uint16_t wWidth, wHeight, wLine, wReadout;
    };
    const Timing timing = byMode == kWindowMode       ? Timing{4152, 2160, 2184, 0}
                          : byMode == kWindowTwoByTwo ? Timing{2076, 1080, 628, 3}
                                                      : Timing{4072, 3046, 2184, 0};
    const int regs[4][2] = {{kFpgaWidth, timing.wWidth},
                            {kFpgaHeight, timing.wHeight},
                            {kFpgaLineLength, timing.wLine},
                            {kFpgaReadout, timing.wReadout}};
    // The four FPGA writes go in table order and stop at the first failure; earlier writes stay
    // applied.
    for (const auto& reg : regs) {
        const int nRet = m_Host.FpgaWrite(reg[0], static_cast<uint16_t>(reg[1]), pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int CIMX226::SetPreExposureTime(float fMs) {
    // A negative time is ignored and reported as success.
    return fMs >= 0.0f ? ApplyPreExposureLines(ExposureTimeToLines(fMs)) : RET_SUCCESS;
}

int CIMX226::SetGlobalResetShutter(bool bOn) {
    if (!HasGlobalReset() || !TriggerState()) {
        return RET_NOTSUPPORT;
    }
    // The bus lock is held for the whole flag update so that no other register access interleaves
    // with it.
    plat::CriticalSectionLock bus(m_BusLock);
    return ApplyGlobalResetFlag(bOn);
}

int CIMX226::CheckFov(int& nColStart, int& nRowStart, int& nWidth, int& nHeight, int nAmCol,
                      int nAmRow, uint16_t* pMultiFrames, bool b16BitData) const {
    if (nAmCol != nAmRow) {
        return RET_PARAMERROR;
    }
    if (nColStart != 0 || nRowStart != 0) {
        return RET_NOTSUPPORT;
    }
    // Mode 1 (2x2) forces the window size, and the multi-frame limit uses half of it, 2076 x 1080.
    // Mode 0 must name the window or the full frame exactly.
    if (nAmCol == 1) {
        nWidth = kWindowWidth;
        nHeight = kWindowHeight;
    } else if (nAmCol != 0 || !((nWidth == kWindowWidth && nHeight == kWindowHeight) ||
                                (nWidth == kFullWidth && nHeight == kFullHeight))) {
        return RET_NOTSUPPORT;
    }
    const int nDivisor = nAmCol == 1 ? 2 : 1;
    LimitMultiFrames(pMultiFrames, nWidth / nDivisor, nHeight / nDivisor, b16BitData);
    return RET_SUCCESS;
}

int CIMX226::SetFov(int /*nColStart*/, int /*nRowStart*/, int nWidth, int nHeight, int nAmCol,
                    int nAmRow, uint8_t* pbChanged) {
    uint8_t byModes[3] = {};
    if (nWidth == kFullWidth && nHeight == kFullHeight && nAmCol == 0 && nAmRow == 0) {
        byModes[0] = 7, byModes[1] = 71, byModes[2] = 0;
    } else if (nWidth == kWindowWidth && nHeight == kWindowHeight && nAmCol == nAmRow &&
               nAmCol == 0) {
        byModes[0] = 71, byModes[1] = 71, byModes[2] = kWindowMode;
    } else if (nWidth == kWindowWidth && nHeight == kWindowHeight && nAmCol == nAmRow &&
               nAmCol == 1) {
        byModes[0] = 77, byModes[1] = 103, byModes[2] = kWindowTwoByTwo;
    } else {
        return RET_NOTSUPPORT;
    }
    const uint16_t wOrder[3] = {kMode2, kMode3, kMode};
    for (int i = 0; i < 3; ++i) {
        const int nRet = WriteRegister(wOrder[i], byModes[i], pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    // After a successful mode change on a unit with global reset, the host also empties its frame
    // buffer.
    return HasGlobalReset() ? m_Host.EmptyFrameBufferAfterWindow() : RET_SUCCESS;
}

int CIMX226::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum, bool b16BitData) const {
    fov = MakeFieldOfView(0, 0, kFullWidth, kFullHeight, 0, 0, usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}
