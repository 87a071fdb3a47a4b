// Camera parameters by identifier: each identifier is routed to a sensor
// operation, a field of view, an FPGA register, a trigger operation or a
// software setting of the pipeline.
#include "device/Parameters.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>

#include "ZDQApi.h"
#include "capability/DeviceType.h"
#include "common/Saturate.h"
#include "device/Device.h"

namespace {

// Names that SetParam writes to its log, indexed by the parameter identifier through ParamName.
// The last five positions hold the placeholder name.
const wchar_t* const kParamNames[37] = {
    L"ZDQ_EXPOSURE",
    L"ZDQ_RED",
    L"ZDQ_GREEN",
    L"ZDQ_BLUE",
    L"ZDQ_GAMMA",
    L"ZDQ_PREVIEW_COLUMNSTART",
    L"ZDQ_PREVIEW_ROWSTART",
    L"ZDQ_CAPTURE_COLUMNSTART",
    L"ZDQ_CAPTURE_ROWSTART",
    L"ZDQ_HORIZONTALBLANK",
    L"ZDQ_VERTICALBLANK",
    L"ZDQ_FLIP",
    L"ZDQ_BIN",
    L"ZDQ_MIRROR",
    L"ZDQ_CONTRAST",
    L"ZDQ_BRIGHTNESS",
    L"ZDQ_VGAGAIN",
    L"ZDQ_CLAMPLEVEL",
    L"ZDQ_CDSGAIN",
    L"ZDQ_RED_SHIFT",
    L"ZDQ_GREEN_SHIFT",
    L"ZDQ_BLUE_SHIFT",
    L"ZDQ_COMPANDING",
    L"ZDQ_EXPOSURE_LINES",
    L"ZDQ_SATURATION",
    L"ZDQ_TRIGGERDELAY",
    L"ZDQ_STROBEDELAY",
    L"ZDQ_TRIGGER_MODE",
    L"ZDQ_TRIGGER_METHOD",
    L"ZDQ_BLACKLEVEL",
    L"ZDQ_BLACKLEVEL_THRESHOLD_AUTO",
    L"ZDQ_BLACKLEVEL_THRESHOLD_LO",
    L"Unknow",
    L"Unknow",
    L"Unknow",
    L"Unknow",
    L"Unknow",
};

// Bounds of each colour channel's shift. GetParamRange reports them and ColorShiftSet clamps to
// them, so a request of 300 is stored as 255 and one of -400 as -255.
constexpr int kMinColorShift = -255, kMaxColorShift = 255;

using FrontEnd = CSensorUnit::FrontEnd;

// The front-end gain of a parameter 16 .. 18.
FrontEnd FrontEndOf(int nParam) {
    // VGA gain and clamp level map to their own front-end, and every other identifier maps to CDS
    // gain. Callers therefore pass only the three front-end identifiers.
    return nParam == ZDQ_VGAGAIN      ? FrontEnd::VgaGain
           : nParam == ZDQ_CLAMPLEVEL ? FrontEnd::ClampLevel
                                      : FrontEnd::CdsGain;
}

// Writes both bounds without checking them; GetParamRange has already rejected null pointers
// before any call.
void SetRange(int* pMin, int* pMax, int nMin, int nMax) {
    *pMin = nMin;
    *pMax = nMax;
}
}  // namespace

// Identifiers 0 to 36 get their table entry and any other value gets the placeholder. A negative
// or too-large identifier passed to SetParam is still logged without reading outside the table.
const wchar_t* ParamName(int nParam) {
    return nParam >= 0 && nParam < 37 ? kParamNames[nParam] : L"Unknow";
}

// Both bounds are zeroed before the switch, so an unsupported parameter, or one whose query fails
// before writing, reports 0..0. The return code is whatever the sensor query or capability check
// gives, or RET_SUCCESS for fixed pipeline ranges.
int CDevice::GetParamRange(int nParam, int* pMin, int* pMax) {
    if (pMin == nullptr || pMax == nullptr) {
        return RET_PARAMERROR;
    }
    *pMin = 0;
    *pMax = 0;
    // The sensor's maximum frame size, which bounds where each field of view may start.
    const RoiLimits& roi = m_Sensor.roi;
    switch (nParam) {
        case ZDQ_EXPOSURE: {
            // The exposure range comes as floats. Each bound is saturated into int, so a bound
            // beyond int's range clamps instead of overflowing. The bounds are written whatever
            // the query returns.
            float fMin = 0.0f, fMax = 0.0f;
            const int nRet = SensorGetExposureTimeRange(&fMin, &fMax);
            SetRange(pMin, pMax, SaturatedCast<int>(fMin), SaturatedCast<int>(fMax));
            return nRet;
        }
        case ZDQ_RED:
            return SensorGetGainRange(pMin, pMax);
        case ZDQ_GREEN:
        case ZDQ_BLUE: {
            // A CCD's green and blue are its clamp level and CDS gain.
            const int nRet = SensorGetFrontEndRange(
                nParam == ZDQ_GREEN ? FrontEnd::ClampLevel : FrontEnd::CdsGain, pMin, pMax);
            // A sensor without that front-end answers RET_NOTSUPPORT and falls back to its
            // ordinary gain range. Any other result, success or failure, is returned unchanged.
            return nRet != RET_NOTSUPPORT ? nRet : SensorGetGainRange(pMin, pMax);
        }
        case ZDQ_VGAGAIN:
        case ZDQ_CLAMPLEVEL:
        case ZDQ_CDSGAIN:
            return SensorGetFrontEndRange(FrontEndOf(nParam), pMin, pMax);
        case ZDQ_COMPANDING: {
            int nOn = 0;
            // The companding state read here is thrown away. It serves only to test support, so
            // the 0..1 range is given only when the read succeeds.
            const int nRet = SensorGetCompanding(&nOn);
            if (nRet == RET_SUCCESS) {
                SetRange(pMin, pMax, 0, 1);
            }
            return nRet;
        }
        case ZDQ_GAMMA:
            SetRange(pMin, pMax, CProcessTables::kMinGamma, CProcessTables::kMaxGamma);
            return RET_SUCCESS;
        case ZDQ_PREVIEW_COLUMNSTART:
            // The start runs from 0 to the maximum width minus the window's width, which keeps the
            // window on the sensor. For example, a width of 1280 and a window of 640 columns gives
            // 0..640. The row and capture cases below work the same way with heights and the
            // capture window.
            SetRange(pMin, pMax, 0, roi.nMaxWidth - Fov(kPreviewFov).nColSize);
            return RET_SUCCESS;
        case ZDQ_PREVIEW_ROWSTART:
            SetRange(pMin, pMax, 0, roi.nMaxHeight - Fov(kPreviewFov).nRowSize);
            return RET_SUCCESS;
        case ZDQ_CAPTURE_COLUMNSTART:
            SetRange(pMin, pMax, 0, roi.nMaxWidth - Fov(kCaptureFov).nColSize);
            return RET_SUCCESS;
        case ZDQ_CAPTURE_ROWSTART:
            SetRange(pMin, pMax, 0, roi.nMaxHeight - Fov(kCaptureFov).nRowSize);
            return RET_SUCCESS;
        case ZDQ_HORIZONTALBLANK:
            return SensorGetHorizontalBlankRange(pMin, pMax);
        case ZDQ_VERTICALBLANK:
            return SensorGetVerticalBlankRange(pMin, pMax);
        case ZDQ_FLIP:
        case ZDQ_MIRROR:
            SetRange(pMin, pMax, 0, 1);
            return RET_SUCCESS;
        case ZDQ_BIN:
            return SensorGetBinRange(pMin, pMax);
        case ZDQ_CONTRAST:
            SetRange(pMin, pMax, CProcessTables::kMinContrast, CProcessTables::kMaxContrast);
            return RET_SUCCESS;
        case ZDQ_BRIGHTNESS:
            SetRange(pMin, pMax, CProcessTables::kMinBrightness, CProcessTables::kMaxBrightness);
            return RET_SUCCESS;
        case ZDQ_RED_SHIFT:
        case ZDQ_GREEN_SHIFT:
        case ZDQ_BLUE_SHIFT:
            SetRange(pMin, pMax, kMinColorShift, kMaxColorShift);
            return RET_SUCCESS;
        case ZDQ_EXPOSURE_LINES:
            return SensorGetExposureLinesRange(pMin, pMax);
        case ZDQ_SATURATION:
            // Saturation is refused on monochrome devices, leaving the bounds at 0..0.
            if (IsMono()) {
                return RET_NOTSUPPORT;
            }
            SetRange(pMin, pMax, CProcessSaturation::kMin, CProcessSaturation::kMax);
            return RET_SUCCESS;
        case ZDQ_TRIGGERDELAY:
        case ZDQ_STROBEDELAY: {
            // Each delay is offered only when its FPGA capability bit is set. Its range is that of
            // a 16-bit register, which matches the 0xFFFF mask SetParam applies.
            const CapField& bit =
                nParam == ZDQ_TRIGGERDELAY ? FpgaCap::bmSetTriggerDelay : FpgaCap::bmStrobeDelay;
            if (!m_Capability.Has(bit)) {
                return RET_NOTSUPPORT;
            }
            SetRange(pMin, pMax, 0, 65535);
            return RET_SUCCESS;
        }
        case ZDQ_TRIGGER_MODE:
            // Modes 0 to 3 are always offered, and mode 4 is added when the FPGA supports the
            // high/low fixed-frame-rate trigger.
            SetRange(pMin, pMax, 0,
                     m_Capability.Has(FpgaCap::bmTriggerModeHighLowFixFramerate) ? 4 : 3);
            return RET_SUCCESS;
        case ZDQ_TRIGGER_METHOD:
            // Either trigger capability is enough. The 0..3 range matches the two-bit field that
            // GetParam extracts from the working mode.
            if (!m_Capability.Has(FpgaCap::bmTriggerModeExternal) &&
                !m_Capability.Has(FpgaCap::bmTriggerModeHighLowFixFramerate)) {
                return RET_NOTSUPPORT;
            }
            SetRange(pMin, pMax, 0, 3);
            return RET_SUCCESS;
        case ZDQ_BLACKLEVEL:
            return SensorGetBlackLevelRange(pMin, pMax);
        case ZDQ_BLACKLEVEL_THRESHOLD_AUTO:
        case ZDQ_BLACKLEVEL_THRESHOLD_LO:
        case ZDQ_BLACKLEVEL_THRESHOLD_UPPER:
            // The three threshold identifiers share one handler, which chooses the upper bound by
            // identifier.
            return BlackLevelThresholdRange(nParam, pMin, pMax);
        default:
            return RET_NOTSUPPORT;
    }
}

// *pValue is zeroed first, so an unsupported parameter reads as 0. Values come from the sensor,
// the pipeline tables, the field-of-view records, the colour-shift array or the FPGA's shadow
// registers.
int CDevice::GetParam(int nParam, int* pValue) {
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    *pValue = 0;
    switch (nParam) {
        case ZDQ_EXPOSURE: {
            float fMs = 0.0f;
            const int nRet = SensorGetExposureTime(&fMs);
            *pValue = SaturatedCast<int>(static_cast<double>(fMs) + 0.5);
            return nRet;
        }
        case ZDQ_RED:
            return SensorGetRedGain(pValue);
        case ZDQ_GREEN:
            return SensorGetGreenGain(pValue);
        case ZDQ_BLUE:
            return SensorGetBlueGain(pValue);
        case ZDQ_VGAGAIN:
        case ZDQ_CLAMPLEVEL:
        case ZDQ_CDSGAIN:
            return SensorGetFrontEnd(FrontEndOf(nParam), pValue);
        case ZDQ_COMPANDING:
            return SensorGetCompanding(pValue);
        case ZDQ_GAMMA:
            *pValue = m_ProcessTables.Gamma();
            return RET_SUCCESS;
        case ZDQ_PREVIEW_COLUMNSTART:
            *pValue = Fov(kPreviewFov).nColStart;
            return RET_SUCCESS;
        case ZDQ_PREVIEW_ROWSTART:
            *pValue = Fov(kPreviewFov).nRowStart;
            return RET_SUCCESS;
        case ZDQ_CAPTURE_COLUMNSTART:
            *pValue = Fov(kCaptureFov).nColStart;
            return RET_SUCCESS;
        case ZDQ_CAPTURE_ROWSTART:
            *pValue = Fov(kCaptureFov).nRowStart;
            return RET_SUCCESS;
        case ZDQ_HORIZONTALBLANK:
            return SensorGetHorizontalBlank(pValue);
        case ZDQ_VERTICALBLANK:
            return SensorGetVerticalBlank(pValue);
        case ZDQ_FLIP:
        case ZDQ_MIRROR: {
            bool bOn = false;
            // The flag is reported as 0 or 1, whatever the read returned.
            const int nRet = nParam == ZDQ_FLIP ? SensorGetFlip(&bOn) : SensorGetMirror(&bOn);
            *pValue = bOn ? 1 : 0;
            return nRet;
        }
        case ZDQ_BIN:
            return SensorGetBin(pValue);
        case ZDQ_CONTRAST:
            *pValue = m_ProcessTables.Contrast();
            return RET_SUCCESS;
        case ZDQ_BRIGHTNESS:
            *pValue = m_ProcessTables.Brightness();
            return RET_SUCCESS;
        case ZDQ_RED_SHIFT:
        case ZDQ_GREEN_SHIFT:
        case ZDQ_BLUE_SHIFT:
            *pValue = m_nColorShift[nParam - ZDQ_RED_SHIFT];
            return RET_SUCCESS;
        case ZDQ_EXPOSURE_LINES:
            return SensorGetExposureLines(pValue);
        case ZDQ_SATURATION:
            *pValue = m_ProcessSaturation.Value();
            return RET_SUCCESS;
        case ZDQ_TRIGGERDELAY:
            *pValue = m_Fpga.Shadow(FPGAREG_TRIGGER_DELAY);
            return RET_SUCCESS;
        case ZDQ_STROBEDELAY:
            *pValue = m_Fpga.Shadow(FPGAREG_STROBE_DELAY);
            return RET_SUCCESS;
        case ZDQ_TRIGGER_MODE:
            return TriggerModeGet(pValue);
        case ZDQ_TRIGGER_METHOD:
            *pValue = (m_Fpga.WorkingMode() >> 9) & 3;
            return RET_SUCCESS;
        case ZDQ_BLACKLEVEL:
            return SensorGetBlackLevel(pValue);
        case ZDQ_BLACKLEVEL_THRESHOLD_AUTO:
        case ZDQ_BLACKLEVEL_THRESHOLD_LO:
        case ZDQ_BLACKLEVEL_THRESHOLD_UPPER:
            return BlackLevelThresholdGet(nParam, pValue);
        default:
            return RET_NOTSUPPORT;
    }
}

int CDevice::SetParam(int nParam, int nValue) {
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++SetParam. ( Param = %04d, Value = %04d [%ls] )",
             nParam, nValue, ParamName(nParam));
    // Both fields of view are copied before dispatch. Changing one start coordinate then passes
    // every other current setting of that window back unchanged.
    const FieldOfView preview = Fov(kPreviewFov);
    const FieldOfView capture = Fov(kCaptureFov);
    switch (nParam) {
        case ZDQ_EXPOSURE:
            // The integer is taken as a float exposure, the same unit that GetParam rounds back to
            // an integer.
            return SensorSetExposureTime(static_cast<float>(nValue));
        case ZDQ_RED:
            return SensorSetRedGain(nValue);
        case ZDQ_GREEN:
            return SensorSetGreenGain(nValue);
        case ZDQ_BLUE:
            return SensorSetBlueGain(nValue);
        case ZDQ_VGAGAIN:
        case ZDQ_CLAMPLEVEL:
        case ZDQ_CDSGAIN:
            return SensorSetFrontEnd(FrontEndOf(nParam), nValue);
        case ZDQ_COMPANDING:
            // Boolean parameters here and below treat any non-zero value as on.
            return SensorSetCompanding(nValue != 0);
        case ZDQ_GAMMA:
            return m_ProcessTables.SetGamma(nValue);
        case ZDQ_PREVIEW_COLUMNSTART:
            return PreviewSetFieldOfView(nValue, preview.nRowStart, preview.nColSize,
                                         preview.nRowSize, preview.AmCol, preview.AmRow,
                                         preview.usMultiFrameNum);
        case ZDQ_PREVIEW_ROWSTART:
            return PreviewSetFieldOfView(preview.nColStart, nValue, preview.nColSize,
                                         preview.nRowSize, preview.AmCol, preview.AmRow,
                                         preview.usMultiFrameNum);
        case ZDQ_CAPTURE_COLUMNSTART:
            return CaptureSetFieldOfView(nValue, capture.nRowStart, capture.nColSize,
                                         capture.nRowSize, capture.AmCol, capture.AmRow,
                                         capture.usMultiFrameNum);
        case ZDQ_CAPTURE_ROWSTART:
            return CaptureSetFieldOfView(capture.nColStart, nValue, capture.nColSize,
                                         capture.nRowSize, capture.AmCol, capture.AmRow,
                                         capture.usMultiFrameNum);
        case ZDQ_HORIZONTALBLANK:
            return SensorSetHorizontalBlank(nValue);
        case ZDQ_VERTICALBLANK:
            return SensorSetVerticalBlank(nValue);
        case ZDQ_FLIP:
            return SensorSetFlip(nValue != 0);
        case ZDQ_BIN:
            return SensorSetBin(nValue != 0);
        case ZDQ_MIRROR:
            return SensorSetMirror(nValue != 0);
        case ZDQ_CONTRAST:
            return m_ProcessTables.SetContrast(nValue);
        case ZDQ_BRIGHTNESS:
            return m_ProcessTables.SetBrightness(nValue);
        case ZDQ_RED_SHIFT:
        case ZDQ_GREEN_SHIFT:
        case ZDQ_BLUE_SHIFT:
            return ColorShiftSet(nParam - ZDQ_RED_SHIFT, nValue);
        case ZDQ_EXPOSURE_LINES:
            return SensorSetExposureLines(nValue);
        case ZDQ_SATURATION:
            return ProcessSaturationSet(nValue);
        case ZDQ_TRIGGERDELAY:
        case ZDQ_STROBEDELAY:
            // Delay writes need an open transport. Otherwise RET_DEVICECLOSED is returned and the
            // register is left untouched.
            if (!m_Transport.IsOpen()) {
                return RET_DEVICECLOSED;
            }
            return m_Fpga.Fpga_WrRelateReg(
                nParam == ZDQ_TRIGGERDELAY ? FPGAREG_TRIGGER_DELAY : FPGAREG_STROBE_DELAY,
                static_cast<uint16_t>(nValue & 0xFFFF));
        case ZDQ_TRIGGER_MODE:
            return TriggerModeSet(nValue);
        case ZDQ_TRIGGER_METHOD:
            return TriggerMethodSet(nValue);
        case ZDQ_BLACKLEVEL:
            return SensorSetBlackLevel(nValue);
        case ZDQ_BLACKLEVEL_THRESHOLD_AUTO:
        case ZDQ_BLACKLEVEL_THRESHOLD_LO:
        case ZDQ_BLACKLEVEL_THRESHOLD_UPPER:
            return BlackLevelThresholdSet(nParam, nValue);
        default:
            return RET_NOTSUPPORT;
    }
}

// nChannel is the 0..2 offset computed by SetParam and is not checked here. The clamped value is
// both stored for GetParam and applied to the colour-correction tables, and the call always
// succeeds.
int CDevice::ColorShiftSet(int nChannel, int nShift) {
    m_nColorShift[nChannel] = std::clamp(nShift, kMinColorShift, kMaxColorShift);
    m_ColourCorrectTables.SetShift(nChannel, m_nColorShift[nChannel]);
    return RET_SUCCESS;
}

int CDevice::ProcessSaturationSet(int nValue) {
    // The cube is allocated under the lock of the chain that reads it.
    plat::CriticalSectionLock bayer(m_BayerLock);
    return m_ProcessSaturation.Set(nValue);
}

// True when every record's byte count equals its pixel count times the bytes per pixel at the
// current depth. For example, 1000 pixels at 16 bits need 2000 bytes. The check runs under
// m_FovMutex so that records cannot change partway through.
bool CDevice::FrameRecordsFollowDepth() const {
    const uint32_t nFactor = Data16BitsOn() ? 2u : 1u;
    std::lock_guard<std::mutex> records(m_FovMutex);
    return std::all_of(std::begin(m_Fov), std::end(m_Fov), [nFactor](const FieldOfView& fov) {
        return fov.ulTotalBytes == fov.ulTotalPixels * nFactor;
    });
}

// Recomputes each record's byte count from its pixel count at the depth Data16BitsOn reports. It
// is called right after the working-mode write so the records follow that write.
void CDevice::SizeFrameRecordsToDepth() {
    const uint32_t nFactor = Data16BitsOn() ? 2u : 1u;
    std::lock_guard<std::mutex> records(m_FovMutex);
    for (FieldOfView& fov : m_Fov) {
        fov.ulTotalBytes = fov.ulTotalPixels * nFactor;
    }
}

int CDevice::SetData16Bits(bool bOn) {
    // Refused, or the camera as asked with the records agreeing with it
    // (else they are sized below, the preview restarting on them): nothing
    // changes.
    const auto unchanged = [&] {
        return !m_Capability.Has(FpgaCap::bm16BitsTransfer) ||
               (bOn == Data16BitsOn() && FrameRecordsFollowDepth());
    };
    return ControlledChange(unchanged, [&] {
        // Both checks are repeated inside the controlled body. The result then reflects the state
        // when the change runs, not when it was requested.
        if (!m_Capability.Has(FpgaCap::bm16BitsTransfer)) {
            return RET_NOTSUPPORT;
        }
        if (unchanged()) {
            return RET_SUCCESS;
        }
        if (Acquiring3D()) {
            // The 3D acquisition catches 8-bit frames into a ring sized for
            // them when it started.
            return RET_ILLEGALOPERATION;
        }
        // The working mode and the records of the frames' sizes, which
        // change under the raw-post lock: the frame catching holds it while
        // it reads them, and it comes before the bus lock. The sensor lock is
        // for the sensor's follow-up of the working-mode write, which comes
        // before the bus lock too.
        auto writeMode = [this](bool bSixteen) {
            plat::CriticalSectionLock rawPost(m_RawPostLock);
            plat::CriticalSectionLock sensor(m_SensorLock);
            plat::CriticalSectionLock bus(BusLock());
            // The set mask and the clear mask are exclusive: switching on sets the 16-bit flag,
            // and switching off clears it. The records are resized after the write whatever it
            // returned.
            const int nWritten = m_Fpga.Fpga_SetRelateRegBits(
                FPGAREG_WORKING_MODE, bSixteen ? WORKINGMODE_16BIT_DATA : 0,
                bSixteen ? 0 : WORKINGMODE_16BIT_DATA);
            SizeFrameRecordsToDepth();
            return nWritten;
        };
        // Frames change size: a running or paused preview goes on to buffers
        // sized for them (made before it stops: buffers that do not fit or
        // cannot be made refuse the switch with the preview running on), and
        // comes back as it was. A switch that fails, or a preview that cannot
        // start on the new buffers, has the switch taken back and the preview
        // running on the buffers it ran on.
        if (m_Preview.nStatus == PreviewState::kStopped) {
            // A stopped preview has no buffers to resize, so only the mode and the records change.
            return writeMode(bOn);
        }
        // A copy of the preview record with its byte count for the requested depth. For example,
        // 307200 pixels need 614400 bytes at 16 bits. ChangePreviewFrames sizes the new buffers
        // from this copy while m_Fov stays untouched until writeMode runs.
        FieldOfView switched = m_Fov[kPreviewFov];
        switched.ulTotalBytes = switched.ulTotalPixels * (bOn ? 2u : 1u);
        // The depth before the switch, kept so the undo writes back only when the switch actually
        // changed the mode.
        const bool bWasOn = Data16BitsOn();
        return ChangePreviewFrames(
            m_Preview.nBufferCount, switched, [&] { return writeMode(bOn); },
            [&] {
                // When the mode is still the old one, for example because the write itself failed,
                // the undo writes nothing.
                if (Data16BitsOn() != bWasOn) {
                    writeMode(bWasOn);
                }
            });
    });
}

// Reports the 16-bit flag of the working mode. *pbOn is cleared first, so a device without 16-bit
// transfer reads false as well as returning RET_NOTSUPPORT.
int CDevice::GetData16Bits(bool* pbOn) {
    if (pbOn == nullptr) {
        return RET_PARAMERROR;
    }
    *pbOn = false;
    if (!m_Capability.Has(FpgaCap::bm16BitsTransfer)) {
        return RET_NOTSUPPORT;
    }
    *pbOn = (m_Fpga.WorkingMode() & WORKINGMODE_16BIT_DATA) != 0;
    return RET_SUCCESS;
}

int CDevice::BlackLevelThresholdRange(int nParam, int* pMin, int* pMax) {
    // Thresholds exist only on the MT9M001 sensor unit. The ranges are 0..1 for automatic, 0..63
    // for low, and 0..127 for the remaining identifier.
    if (SensorUnitOf(m_nDeviceType) != SensorUnit::MT9M001) {
        return RET_NOTSUPPORT;
    }
    *pMin = 0;
    *pMax = nParam == ZDQ_BLACKLEVEL_THRESHOLD_AUTO ? 1
            : nParam == ZDQ_BLACKLEVEL_THRESHOLD_LO ? 63
                                                    : 127;
    return RET_SUCCESS;
}

int CDevice::BlackLevelThresholdGet(int nParam, int* pValue) {
    plat::CriticalSectionLock sensor(m_SensorLock);
    bool bAutomatic = false;
    int nLow = 0;
    int nHigh = 0;
    // All three thresholds are read under the sensor lock and one is picked. On failure *pValue
    // keeps the 0 that GetParam wrote.
    const int nRet = m_pSensorUnit->GetBlackLevelThresholds(&bAutomatic, &nLow, &nHigh);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    *pValue = nParam == ZDQ_BLACKLEVEL_THRESHOLD_AUTO ? (bAutomatic ? 1 : 0)
              : nParam == ZDQ_BLACKLEVEL_THRESHOLD_LO ? nLow
                                                      : nHigh;
    return RET_SUCCESS;
}

int CDevice::BlackLevelThresholdSet(int nParam, int nValue) {
    plat::CriticalSectionLock sensor(m_SensorLock);
    bool bAutomatic = false;
    int nLow = 0;
    int nHigh = 0;
    // This is a read-modify-write. The current thresholds are read so the two not being set are
    // passed back unchanged. The sensor lock covers both the read and the write, so another
    // thread's change cannot slip between them and be lost.
    const int nRet = m_pSensorUnit->GetBlackLevelThresholds(&bAutomatic, &nLow, &nHigh);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    switch (nParam) {
        case ZDQ_BLACKLEVEL_THRESHOLD_AUTO:
            return m_pSensorUnit->SetBlackLevelThresholds(nValue != 0, nLow, nHigh);
        case ZDQ_BLACKLEVEL_THRESHOLD_LO:
            return m_pSensorUnit->SetBlackLevelThresholds(bAutomatic, nValue, nHigh);
        // The upper threshold, and any other identifier that reaches here, replaces the high
        // value.
        default:
            return m_pSensorUnit->SetBlackLevelThresholds(bAutomatic, nLow, nValue);
    }
}
