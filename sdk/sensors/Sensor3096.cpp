/*
 * Drives the 3096-wide sensor through CByteRegisterUnit and mirrors window, line-length,
 * frame-length and exposure values to an FPGA through ISensorHost. Each Quantity starts at an
 * address where the layout lists as many consecutive byte registers as its second field. The
 * layout reads the line-count registers for device type 121 and the shutter-start and extra-frame
 * registers otherwise, and CountsLines() selects the matching exposure scheme in the methods. Init
 * must run first: it sets the window limits, reads the registers, latches the gain range and
 * derives the current exposure. Register writes come back through OnRegisterWritten, which keeps
 * line length, frame length and exposure in step with the window and readout mode.
 */
#include "sensors/Sensor3096.h"

#include <algorithm>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "sensors/FpgaStrobe.h"

namespace {

using Unit = CByteRegisterUnit;

// This is read only once, at Init, to choose the gain maximum. The restore order leaves it out.
constexpr uint16_t kGainRange = 0x21B;
constexpr Unit::Quantity kGain{0x21F, 2};
constexpr Unit::Quantity kFrameLength{0x22C, 3};
constexpr Unit::Quantity kLineLength{0x22F, 2};
constexpr Unit::Quantity kShutterStart{0x234, 3};
constexpr Unit::Quantity kExtraFrames{0x241, 2};
constexpr Unit::Quantity kLineCount{0x237, 2};
constexpr Unit::Quantity kColStart{0x39C, 2};
constexpr Unit::Quantity kWidth{0x39E, 2};
constexpr Unit::Quantity kRowStart{0x3A0, 2};
constexpr Unit::Quantity kHeight{0x3A2, 2};
constexpr uint16_t kFlipMirror = 0x20F;
constexpr uint16_t kReadout = 0x20E;
constexpr uint16_t kReadout2 = 0x210;
constexpr uint16_t kReadout3 = 0x20D;

constexpr int kFpgaExposureLow = 35;
constexpr int kFpgaLineLength = 37;
constexpr int kFpgaFrameLength = 38;
constexpr int kFpgaWidth = 1;
constexpr int kFpgaHeight = 2;

// These bounds are used by the clamp in SetExposureLines and by both range getters.
constexpr int64_t kMinCountedLines = 7;
constexpr int64_t kMaxCountedLines = 65535;

Unit::Layout Sensor3096Layout(bool bCountsLines) {
    Unit::Layout layout;
    layout.pszUnit = L"Sensor3096";
    layout.registers = {
        {0x21B},
        {0x21F},
        {0x220, 0x01, 0x01},
        {0x22C},
        {0x22D},
        {0x22E, 0x01, 0x01},
        {0x22F},
        {0x230},
        {0x234},
        {0x235},
        {0x236, 0x01, 0x01},
        {0x241},
        {0x242, 0x03, 0x03},
        {0x237},
        {0x238},
        {0x39C},
        {0x39D, 0x07, 0x07},
        {0x39E},
        {0x39F, 0x0F, 0x0F},
        {0x3A0},
        {0x3A1, 0x0F, 0x0F},
        {0x3A2},
        {0x3A3, 0x1F, 0x1F},
        {kFlipMirror},
        {0x215},
        {0x216, 0x0F, 0x0F},
        {kReadout},
        {kReadout2},
        {kReadout3},
    };
    // The gain range select must stay first in this list, because the restore order below is built
    // by dropping exactly one leading entry.
    layout.readOrder = {0x21B, 0x21F, 0x220, 0x22C, 0x22D, 0x22E, 0x22F, 0x230};
    if (bCountsLines) {
        layout.readOrder.insert(layout.readOrder.end(), {0x237, 0x238});
    } else {
        layout.readOrder.insert(layout.readOrder.end(), {0x234, 0x235, 0x236, 0x241, 0x242});
    }
    layout.readOrder.insert(layout.readOrder.end(),
                            {0x39C, 0x39D, 0x39E, 0x39F, 0x3A0, 0x3A1, 0x3A2, 0x3A3, kFlipMirror,
                             0x215, 0x216, kReadout, kReadout2, kReadout3});
    // The gain range select is read once and never written back.
    layout.restoreOrder.assign(layout.readOrder.begin() + 1, layout.readOrder.end());
    return layout;
}

// There is no range check here; CheckFov passes only modes it has already confined to 0 to 4.
int ModeDivisor(int nMode) {
    static constexpr int kDivisor[5] = {1, 2, 3, 4, 8};
    return kDivisor[nMode];
}

}  // namespace

CSensor3096::CSensor3096(CVendorRequests& vendor, const DeviceCapability& capability,
                         CLog* const& rpLog, SensorState& state, plat::CriticalSection& busLock,
                         ISensorHost& host, int32_t nDeviceType)
    : CByteRegisterUnit(vendor, capability, rpLog, state, busLock, nDeviceType,
                        Sensor3096Layout(nDeviceType == 121)),
      m_Host(host) {}

int CSensor3096::Init() {
    // The limits are set before the reads, so they are in place even if a read fails and Init
    // returns early.
    m_State.roi = {0, 0, 376, 320, 3096, 2080};
    const int nRet = ReadRegisters();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // A nonzero range byte raises the gain maximum from 480 to 510 in GetGainRange and SetGain.
    m_bGain510 = Byte(kGainRange) != 0;
    UpdateCurrentExposureTime();
    return RET_SUCCESS;
}

uint32_t CSensor3096::LineLength() const {
    return Value(kLineLength);
}
uint32_t CSensor3096::FrameLength() const {
    return Value(kFrameLength);
}
bool CSensor3096::TwoByTwo() const {
    // WriteReadoutMode(1) sets exactly this pattern: (x & 0xE3) | 0x23 leaves the low six bits at
    // 0x23. Mode 0 clears them.
    return (Byte(kReadout) & 0x3F) == 0x23;
}

int64_t CSensor3096::Lines() const {
    if (CountsLines()) {
        return Value(kLineCount);
    }
    // Example: frame length 2110, extra frames 0 and shutter start 110 give 1 * 2110 - 110 = 2000
    // lines.
    return (int64_t{Value(kExtraFrames)} + 1) * FrameLength() - Value(kShutterStart);
}

void CSensor3096::UpdateCurrentExposureTime() {
    // A negative line count is treated as 0 before it is multiplied by the line time.
    m_State.fExposureTime = static_cast<float>(LineTime(LineLength()) *
                                               static_cast<double>(std::max<int64_t>(Lines(), 0)));
}

// The frame must cover both the window plus 30 rows and the exposure. For example, height 2080
// with 5000 lines gives 5000, and with 100 lines gives 2110. The FPGA copy is capped at 0xFFFF.
int CSensor3096::WriteCountedFrameLength() {
    const uint32_t nFrame =
        std::max<uint32_t>(Value(kHeight) + 30, static_cast<uint32_t>(Value(kLineCount)));
    const int nRet = WriteValue(kFrameLength, nFrame);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return m_Host.FpgaWrite(kFpgaFrameLength,
                            static_cast<uint16_t>(std::min<uint32_t>(nFrame, 0xFFFF)));
}

int CSensor3096::SetExposureLines(int64_t nLines) {
    if (CountsLines()) {
        // Example: 3 lines are raised to 7, and 100000 lines are cut to 65535.
        const int64_t n = std::clamp(nLines, kMinCountedLines, kMaxCountedLines);
        const float fMs = static_cast<float>(LineTime(LineLength()) * static_cast<double>(n));
        return WriteRequestedExposure(m_State, fMs, [&] {
            // The line count is written before WriteCountedFrameLength, because that method reads
            // the new count through Value(kLineCount).
            int nRet = WriteValue(kLineCount, static_cast<uint32_t>(n));
            if (nRet == RET_SUCCESS) {
                nRet = m_Host.FpgaWrite(kFpgaExposureLow, static_cast<uint16_t>(n));
            }
            return nRet == RET_SUCCESS ? WriteCountedFrameLength() : nRet;
        });
    }
    // A frame length of 0 (a chip not yet programmed) counts as one line.
    const int64_t nFrame = std::max<uint32_t>(FrameLength(), 1);
    // The count is confined to 1 through 1024 frames' worth of lines.
    const int64_t n = std::max<int64_t>(std::min(nLines, nFrame * 1024), 1);
    // Example with frame length 2110: n = 5000 gives rest 780, shutter 1330 and extra 2, since 3 *
    // 2110 - 1330 = 5000. n = 4220 gives rest 0, shutter 0 and extra 1.
    const int64_t nRest = n % nFrame;
    const int64_t nShutter = nRest == 0 ? 0 : nFrame - nRest;
    const int64_t nExtra = std::min<int64_t>(nRest == 0 ? n / nFrame - 1 : n / nFrame, 1023);
    const float fMs = static_cast<float>(LineTime(LineLength()) * static_cast<double>(n));
    return WriteRequestedExposure(m_State, fMs, [&] {
        const int nRet = WriteValue(kExtraFrames, static_cast<uint32_t>(nExtra));
        return nRet == RET_SUCCESS ? WriteValue(kShutterStart, static_cast<uint32_t>(nShutter))
                                   : nRet;
    });
}

int CSensor3096::SetExposureTime(float fMs) {
    return SetExposureLines(ExposureTimeToLines(fMs));
}

// The requested time is converted again with the current line length, so the exposure time holds
// after the line or frame length changes.
int CSensor3096::ReapplyExposureTime() {
    return SetExposureLines(ExposureTimeToLines(m_State.fRequestedExposureTime));
}

int CSensor3096::UpdateLineLength() {
    // Example: width 3096 outside 2x2 mode gives 3096 / 4 + 401 = 1175.
    return WriteValue(kLineLength, TwoByTwo() ? 556 : Value(kWidth) / 4 + 401);
}

int CSensor3096::UpdateFrameLength() {
    // Example: height 2080 gives 2110, or 2580 in 2x2 mode.
    return WriteValue(kFrameLength, Value(kHeight) + (TwoByTwo() ? 500 : 30));
}

int CSensor3096::OnRegisterWritten(uint16_t wAddress) {
    // Writes to any of the exposure values only refresh the cached exposure time.
    if (Covers(kShutterStart, wAddress) || Covers(kExtraFrames, wAddress) ||
        Covers(kLineCount, wAddress)) {
        UpdateCurrentExposureTime();
    } else if (CountsLines()) {
        // The window and the frame of 121 follow SetFov's own steps.
        if (Covers(kLineLength, wAddress)) {
            UpdateCurrentExposureTime();
        }
    } else if (Covers(kFrameLength, wAddress) || Covers(kLineLength, wAddress)) {
        // A change to frame or line length re-derives the shutter start and extra frames from the
        // requested time.
        return ReapplyExposureTime();
    } else if (Covers(kWidth, wAddress)) {
        return UpdateLineLength();
    } else if (Covers(kHeight, wAddress)) {
        return UpdateFrameLength();
    } else if (wAddress == kReadout) {
        // The line length is written first; the frame length is written only if that write
        // succeeds.
        const int nRet = UpdateLineLength();
        return nRet != RET_SUCCESS ? nRet : UpdateFrameLength();
    }
    return RET_SUCCESS;
}

// A byte for an address outside the layout goes straight to the chip with the 16-bit address
// command.
int CSensor3096::OnUnlistedWrite(uint16_t wAddress, uint8_t byValue) {
    return m_Vendor.VendorCmd_WrSensorX(wAddress, byValue);
}

int CSensor3096::GetExposureLines(int* pLines) const {
    // Counts above INT32_MAX are reported as INT32_MAX.
    SetOut(pLines, std::min<int64_t>(Lines(), INT32_MAX));
    return RET_SUCCESS;
}

int CSensor3096::GetExposureLinesRange(int* pMin, int* pMax) const {
    if (CountsLines()) {
        SetOut(pMin, kMinCountedLines);
        SetOut(pMax, kMaxCountedLines);
    } else {
        SetOut(pMin, 1);
        // frame length << 10 is frame length * 1024, the same cap that SetExposureLines applies.
        SetOut(pMax, int64_t{FrameLength()} << 10);
    }
    return RET_SUCCESS;
}

float CSensor3096::ExposureLinesToTime(int64_t nLines) const {
    return static_cast<float>(LineTime(LineLength()) * static_cast<double>(nLines));
}

int64_t CSensor3096::ExposureTimeToLines(float fMs) const {
    const int64_t nLines = TimeToLines(fMs, LineLength(), 1);
    // In counted mode, anything under 7 lines becomes 1, which SetExposureLines then raises to 7.
    return CountsLines() && nLines < kMinCountedLines ? 1 : nLines;
}

int CSensor3096::GetExposureTimeRange(float* pMin, float* pMax) const {
    if (CountsLines()) {
        SetOut(pMin, ExposureLinesToTime(kMinCountedLines));
        SetOut(pMax, ExposureLinesToTime(kMaxCountedLines));
    } else {
        SetOut(pMin, ExposureLinesToTime(1));
        SetOut(pMax, ExposureLinesToTime(int64_t{FrameLength()} * 1024));
    }
    return RET_SUCCESS;
}

int CSensor3096::SetReadoutBit(uint8_t byBit, bool bOn) {
    const uint8_t byMode = Byte(kFlipMirror);
    // If the bit is already in the requested state, no write is made.
    if (((byMode & byBit) != 0) == bOn) {
        return RET_SUCCESS;
    }
    return WriteRegister(kFlipMirror, static_cast<uint8_t>(bOn ? byMode | byBit : byMode & ~byBit));
}

int CSensor3096::SetFlip(bool bFlip) {
    // Flip is refused in counted mode; mirror is not.
    return CountsLines() ? RET_NOTSUPPORT : SetReadoutBit(0x01, bFlip);
}

int CSensor3096::GetFlip(bool* pbFlip) const {
    SetOut(pbFlip, (Byte(kFlipMirror) & 0x01) != 0);
    return RET_SUCCESS;
}

int CSensor3096::SetMirror(bool bMirror) {
    return SetReadoutBit(0x02, bMirror);
}

int CSensor3096::GetMirror(bool* pbMirror) const {
    SetOut(pbMirror, (Byte(kFlipMirror) & 0x02) != 0);
    return RET_SUCCESS;
}

int CSensor3096::GetGainRange(int* pMin, int* pMax) const {
    SetOut(pMin, 0);
    SetOut(pMax, m_bGain510 ? 510 : 480);
    return RET_SUCCESS;
}

int CSensor3096::SetGain(GainColour /*colour*/, int nGain) {
    // One gain value serves every colour. For example, 600 becomes 480, or 510 with the wider
    // range.
    return WriteValue(kGain, static_cast<uint32_t>(std::clamp(nGain, 0, m_bGain510 ? 510 : 480)));
}

int CSensor3096::GetGain(GainColour /*colour*/, int* pGain) const {
    SetOut(pGain, Value(kGain));
    return RET_SUCCESS;
}

int CSensor3096::SetStrobeEnable(bool bOn) {
    return FpgaStrobeEnableSet(m_Host, m_Capability, bOn);
}
int CSensor3096::GetStrobeEnable(bool* pbOn) const {
    return FpgaStrobeEnableGet(m_Host, m_Capability, pbOn);
}
int CSensor3096::SetStrobeInvert(bool bInvert) {
    return FpgaStrobeInvertSet(m_Host, m_Capability, bInvert);
}
int CSensor3096::GetStrobeInvert(bool* pbInvert) const {
    return FpgaStrobeInvertGet(m_Host, m_Capability, pbInvert);
}

int CSensor3096::CheckFov(int& nColStart, int& nRowStart, int& nWidth, int& nHeight, int nAmCol,
                          int nAmRow, uint16_t* pMultiFrames, bool b16BitData) const {
    // Both axes must use the same mode, because the readout mode applies to the whole frame.
    if (nAmCol != nAmRow || nAmCol < 0 || nAmCol > 4) {
        return RET_PARAMERROR;
    }
    if (!ModeAllowed(nAmCol)) {
        return RET_NOTSUPPORT;
    }
    // Starts round down (the window grows toward the origin), sizes up.
    nColStart = nColStart < 0 ? 0 : nColStart / 4 * 4;
    nRowStart = nRowStart < 0 ? 0 : nRowStart / 2 * 2;
    const RoiLimits& roi = m_State.roi;
    AlignUpAndClamp(nColStart, nWidth, 4, roi.nMinWidth, roi.nMaxWidth);
    AlignUpAndClamp(nRowStart, nHeight, 2, roi.nMinHeight, roi.nMaxHeight);
    // The transfer limit uses the pixel counts after the mode divides them.
    LimitMultiFrames(pMultiFrames, nWidth / ModeDivisor(nAmCol), nHeight / ModeDivisor(nAmRow),
                     b16BitData);
    return RET_SUCCESS;
}

// Mode 1 sets the 2x2 pattern that TwoByTwo tests, and mode 0 clears it. kReadout, the register
// that TwoByTwo and OnRegisterWritten key on, is written last. A failed write stops the writes
// that follow it.
int CSensor3096::WriteReadoutMode(int nRowMode, uint8_t* pbChanged) {
    const uint8_t byMode = Byte(kReadout);
    const uint8_t byMode3 = Byte(kReadout3);
    uint8_t byNew = 0, byNew3 = 0, byNew2 = 0;
    if (nRowMode == 1) {
        byNew = static_cast<uint8_t>((byMode & 0xE3) | 0x23);
        byNew3 = static_cast<uint8_t>(byMode3 & ~0x03);
        byNew2 = 1;
    } else if (nRowMode == 0) {
        byNew = static_cast<uint8_t>(byMode & 0xC0);
        byNew3 = static_cast<uint8_t>((byMode3 & ~0x02) | 0x01);
        byNew2 = 0;
    } else {
        return RET_NOTSUPPORT;
    }
    int nRet = WriteRegister(kReadout2, byNew2, pbChanged);
    if (nRet == RET_SUCCESS) {
        nRet = WriteRegister(kReadout3, byNew3, pbChanged);
    }
    return nRet == RET_SUCCESS ? WriteRegister(kReadout, byNew, pbChanged) : nRet;
}

int CSensor3096::SetFov(int nColStart, int nRowStart, int nWidth, int nHeight, int /*nAmCol*/,
                        int nAmRow, uint8_t* pbChanged) {
    // *pbChanged is reset so it reports only this call. The start writes do not pass pbChanged, so
    // a change to the starts alone leaves it at 0.
    SetOut(pbChanged, 0);
    // Each value is clamped to its field before the cast. For example, column start 3000 becomes
    // 0x7FF.
    const auto field = [](int nValue, uint32_t nMax) {
        return static_cast<uint32_t>(std::clamp<int64_t>(nValue, 0, nMax));
    };
    int nRet = WriteValue(kColStart, field(nColStart, 0x7FF));
    if (nRet == RET_SUCCESS) {
        nRet = WriteValue(kRowStart, field(nRowStart, 0xFFF));
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteValue(kWidth, field(nWidth, 0xFFF), pbChanged);
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteValue(kHeight, field(nHeight, 0x1FFF), pbChanged);
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteReadoutMode(nAmRow, pbChanged);
    }
    // Outside counted mode the window is complete at this point; counted mode goes on to program
    // the FPGA and re-derive the line, exposure and frame lengths.
    if (nRet != RET_SUCCESS || !CountsLines()) {
        return nRet;
    }
    const uint32_t nWindowWidth = Value(kWidth);
    for (const auto& reg : {std::pair<int, uint32_t>{kFpgaWidth, nWindowWidth},
                            std::pair<int, uint32_t>{kFpgaHeight, Value(kHeight)}}) {
        nRet = m_Host.FpgaWrite(reg.first, static_cast<uint16_t>(reg.second));
        // An FPGA that returns RET_NOTSUPPORT for a window register is tolerated.
        if (nRet != RET_SUCCESS && nRet != RET_NOTSUPPORT) {
            return nRet;
        }
    }
    // Example: width 3096 gives 2 * 774 + 32 = 1580; any width under 1344 uses 704.
    const uint32_t nLine = nWindowWidth < 1344 ? 704 : 2 * (nWindowWidth / 4) + 32;
    nRet = WriteValue(kLineLength, nLine);
    if (nRet == RET_SUCCESS) {
        nRet = m_Host.FpgaWrite(kFpgaLineLength, static_cast<uint16_t>(nLine));
    }
    if (nRet == RET_SUCCESS) {
        // The exposure is converted again because the line length has just changed.
        nRet = SetExposureLines(ExposureTimeToLines(m_State.fRequestedExposureTime));
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteCountedFrameLength();
    }
    // The frame buffer is emptied only after every step has succeeded.
    return nRet == RET_SUCCESS ? m_Host.EmptyFrameBufferAfterWindow() : nRet;
}

int CSensor3096::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum, bool b16BitData) const {
    // Both modes are taken from the readout register, because CheckFov requires the column and row
    // modes to be equal.
    const int nMode = TwoByTwo() ? 1 : 0;
    fov = MakeFieldOfView(static_cast<int>(Value(kColStart)), static_cast<int>(Value(kRowStart)),
                          static_cast<int>(Value(kWidth)), static_cast<int>(Value(kHeight)), nMode,
                          nMode, usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}
