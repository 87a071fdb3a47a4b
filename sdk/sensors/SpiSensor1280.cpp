/*
 * Drives a 1280 x 1024 sensor whose registers are addressed by number and kept in shadows by the
 * base unit. Exposure is counted in units of UnitTime(). When the exposure unit, the column blocks
 * or the row limits change, OnRegisterWritten recomputes FRAME_LENGTH from the window and the
 * unit, and exposure writes refresh the state's exposure time. Columns are set in blocks of 8
 * pixels, with the first and last block packed into one register, and rows as 10-bit limits.
 * Subsampling goes into CONTROL and, through the host, into the FPGA working mode.
 */
#include "sensors/SpiSensor1280.h"

#include <algorithm>
#include <cmath>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "common/Saturate.h"
#include "sensors/ColumnBlockFov.h"

namespace {

using R = CSpiSensor1280;

constexpr uint16_t kReadOrder[] = {197, 256, 257, 258, 192, 194, 199, 200, 201, 202, 203, 205};
// The restore order is the read order without its first register, 197.
constexpr uint16_t kRestoreOrder[] = {256, 257, 258, 192, 194, 199, 200, 201, 202, 203, 205};

CRegisterSensorUnit::Layout SpiLayout() {
    CRegisterSensorUnit::Layout layout;
    layout.registers.assign(std::begin(kReadOrder), std::end(kReadOrder));
    layout.readOrder = layout.registers;
    layout.restoreOrder.assign(std::begin(kRestoreOrder), std::end(kRestoreOrder));
    layout.readOnly = {R::EXTRA_LINES};
    layout.bWideAddress = true;
    return layout;
}

constexpr int kFpgaWorkingMode = 0;
constexpr uint16_t kMonoSubsampling = 0x2000;
constexpr uint16_t kColourSubsampling = 0x4000;

}  // namespace

CSpiSensor1280::CSpiSensor1280(CVendorRequests& vendor, const DeviceCapability& capability,
                               CLog* const& rpLog, SensorState& state, ISensorHost& host)
    : CRegisterSensorUnit(vendor, capability, rpLog, state, SpiLayout()), m_Host(host) {}

int CSpiSensor1280::Init() {
    // Fixed limits: no offsets, with the width from 8 and the height from 1 up to 1280 x 1024.
    m_State.roi = RoiLimits{0, 0, 8, 1, 1280, 1024};
    const int nRet = ReadRegisters();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // Called after ReadRegisters because it uses the EXPOSURE shadow.
    UpdateExposureTime();
    return RET_SUCCESS;
}

int CSpiSensor1280::OnRegisterWritten(uint16_t wAddress, uint16_t /*wValue*/) {
    switch (wAddress) {
        case EXPOSURE_UNIT: {
            // The frame length is recomputed first; the exposure time is refreshed even if that
            // write failed, and the write's result is returned.
            const int nRet = UpdateFrameLength();
            UpdateExposureTime();
            return nRet;
        }
        case COLUMNS:
        case FIRST_ROW:
        case LAST_ROW:
            return UpdateFrameLength();
        case EXPOSURE:
            UpdateExposureTime();
            return RET_SUCCESS;
        default:
            return RET_SUCCESS;
    }
}

void CSpiSensor1280::UpdateExposureTime() {
    m_State.fExposureTime = static_cast<float>(UnitTime() * Shadow(EXPOSURE));
}

int CSpiSensor1280::UpdateFrameLength() {
    const double fUnit = UnitTime();
    if (!(fUnit > 0.0)) {
        return RET_SUCCESS;  // an exposure unit of no clocks never divides
    }
    // The width is (last block - first block) x 8 + 8, e.g. COLUMNS 0x9F00 gives 1280; the rows
    // add the low byte of EXTRA_LINES to LAST_ROW - FIRST_ROW + 1. The length in exposure units is
    // rounded half up and clamped to 0 .. 65535 before the cast.
    const uint16_t wColumns = Shadow(COLUMNS);
    const double fRows =
        (Shadow(EXTRA_LINES) & 0xFF) + (Shadow(LAST_ROW) & 0x3FF) - (Shadow(FIRST_ROW) & 0x3FF) + 1;
    const double fWidth = ((wColumns >> 8) - (wColumns & 0xFF)) * 8.0 + 8.0;
    const double fLength =
        ((fWidth * 0.25 * m_Capability.T + 0.002212) * fRows + 0.43933) / fUnit + 0.5;
    return WriteRegister(FRAME_LENGTH,
                         static_cast<uint16_t>(std::clamp(std::trunc(fLength), 0.0, 65535.0)));
}

float CSpiSensor1280::ExposureLinesToTime(int64_t nLines) const {
    return static_cast<float>(UnitTime() * static_cast<double>(nLines));
}

// Rounds to the nearest unit; a unit or time that is not positive gives the minimum.
int64_t CSpiSensor1280::ExposureTimeToLines(float fMs) const {
    const double fUnit = UnitTime();
    if (!(fUnit > 0.0) || !(fMs > 0.0f)) {
        return kMinExposureLines;
    }
    return SaturatedCast<int64_t>(std::trunc(double{fMs} / fUnit + 0.5));
}

// Writes the lines directly and leaves the requested time as it was; the EXPOSURE write refreshes
// fExposureTime.
int CSpiSensor1280::SetExposureLines(int nLines) {
    return WriteRegister(
        EXPOSURE, static_cast<uint16_t>(std::clamp(nLines, kMinExposureLines, kMaxExposureLines)));
}

// The lines are clamped in int64, so a huge time cannot wrap the 16-bit value; a failed write
// restores the previous request.
int CSpiSensor1280::SetExposureTime(float fMs) {
    return WriteRequestedExposure(m_State, fMs, [&] {
        return WriteRegister(EXPOSURE,
                             static_cast<uint16_t>(std::clamp<int64_t>(
                                 ExposureTimeToLines(fMs), kMinExposureLines, kMaxExposureLines)));
    });
}

int CSpiSensor1280::GetExposureLines(int* pLines) const {
    SetOut(pLines, Shadow(EXPOSURE));
    return RET_SUCCESS;
}

int CSpiSensor1280::GetExposureLinesRange(int* pMin, int* pMax) const {
    SetOut(pMin, kMinExposureLines);
    SetOut(pMax, kMaxExposureLines);
    return RET_SUCCESS;
}

int CSpiSensor1280::GetExposureTimeRange(float* pMin, float* pMax) const {
    SetOut(pMin, ExposureLinesToTime(kMinExposureLines));
    SetOut(pMax, ExposureLinesToTime(kMaxExposureLines));
    return RET_SUCCESS;
}

int CSpiSensor1280::GetGainRange(int* pMin, int* pMax) const {
    SetOut(pMin, 1);
    SetOut(pMax, 4095);
    return RET_SUCCESS;
}

// One gain register serves every colour, clamped to 1 .. 4095.
int CSpiSensor1280::SetGain(GainColour /*colour*/, int nGain) {
    return WriteRegister(GAIN, static_cast<uint16_t>(std::clamp(nGain, 1, 4095)));
}

int CSpiSensor1280::GetGain(GainColour /*colour*/, int* pGain) const {
    SetOut(pGain, Shadow(GAIN));
    return RET_SUCCESS;
}

// A read-modify-write of CONTROL's shadow; the getters read AEC from bit 10 and binning from bit
// 8.
int CSpiSensor1280::SetControlBit(uint16_t wBit, bool bOn) {
    const uint16_t wControl = Shadow(CONTROL);
    return WriteRegister(CONTROL, static_cast<uint16_t>(bOn ? wControl | wBit : wControl & ~wBit));
}

int CSpiSensor1280::AECGetEnable(bool* pbEnable) const {
    SetOut(pbEnable, (Shadow(CONTROL) & 0x0400) != 0);
    return RET_SUCCESS;
}

int CSpiSensor1280::GetBinRange(int* pMin, int* pMax) const {
    SetOut(pMin, 0);
    SetOut(pMax, 1);
    return RET_SUCCESS;
}

int CSpiSensor1280::GetBin(int* pbOn) const {
    SetOut(pbOn, (Shadow(CONTROL) & 0x0100) != 0 ? 1 : 0);
    return RET_SUCCESS;
}

int CSpiSensor1280::CheckFov(int& nColStart, int& nRowStart, int& nWidth, int& nHeight, int nAmCol,
                             int nAmRow, uint16_t* pMultiFrames, bool b16BitOutput) const {
    return CheckColumnBlockFov(m_Capability, m_State.roi, nColStart, nRowStart, nWidth, nHeight,
                               nAmCol, nAmRow, pMultiFrames, b16BitOutput);
}

int CSpiSensor1280::SetFov(int nColStart, int nRowStart, int nWidth, int nHeight, int /*nAmCol*/,
                           int nAmRow, uint8_t* pbChanged) {
    SetOut(pbChanged, 0);
    // Example: start 16 and width 640 give first block 2 and last block 656 / 8 - 1 = 81, so
    // COLUMNS = 0x5102. Each block number is clamped to 0 .. 255, and the column mode is not used.
    const int64_t nFirstBlock = std::clamp<int64_t>(nColStart / 8, 0, 0xFF);
    const int64_t nLastBlock = std::clamp<int64_t>((int64_t{nColStart} + nWidth) / 8 - 1, 0, 0xFF);
    const struct {
        uint16_t wAddress;
        uint16_t wValue;
    } kWindow[] = {
        {COLUMNS, static_cast<uint16_t>(nLastBlock << 8 | nFirstBlock)},
        {FIRST_ROW, WindowField(nRowStart, 0x3FF)},
        {LAST_ROW, WindowField(int64_t{nRowStart} + nHeight - 1, 0x3FF)},
    };
    for (const auto& reg : kWindow) {
        const int nRet = WriteRegister(reg.wAddress, reg.wValue, pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    // Only row modes 0 and 1 touch CONTROL, setting or clearing bits 7 and 8 together; other modes
    // leave it as it is but still set FPGA subsampling below.
    if (nAmRow == 0 || nAmRow == 1) {
        const uint16_t wControl = Shadow(CONTROL) & ~0x0180;
        const int nRet = WriteRegister(
            CONTROL, static_cast<uint16_t>(nAmRow == 1 ? wControl | 0x0180 : wControl), pbChanged);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    // The FPGA takes the subsampled pattern too.
    uint16_t wMode = m_Host.FpgaShadow(kFpgaWorkingMode) & 0x1FFF;
    // Bits 13-15 are cleared above; any nonzero row mode then sets bit 13 for a mono sensor or bit
    // 14 for colour.
    if (nAmRow != 0) {
        wMode |= m_Capability.Has(SensorCap::bmMono) ? kMonoSubsampling : kColourSubsampling;
    }
    return m_Host.FpgaWrite(kFpgaWorkingMode, wMode, pbChanged);
}

int CSpiSensor1280::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum,
                                 bool b16BitData) const {
    const uint16_t wColumns = Shadow(COLUMNS);
    // Both modes come from CONTROL bit 7 alone, and the column start and width from the block
    // numbers times 8.
    const int nMode = (Shadow(CONTROL) & 0x0080) != 0 ? 1 : 0;
    fov = MakeFieldOfView((wColumns & 0xFF) * 8, Shadow(FIRST_ROW) & 0x3FF,
                          ((wColumns >> 8) - (wColumns & 0xFF)) * 8 + 8,
                          (Shadow(LAST_ROW) & 0x3FF) - (Shadow(FIRST_ROW) & 0x3FF) + 1, nMode,
                          nMode, usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}
