// The parameter block in the camera's memory: gathered from every feature of
// the device and programmed, erased, and read back and applied (when the
// camera opens, and on request).
#include "ZDQApi.h"
#include "acquisition/Demosaic.h"
#include "acquisition/ParamBlock.h"
#include "capability/DeviceType.h"
#include "device/Device.h"

namespace {

// For device types 102 and 103, the whole 16-bit firmware version is compared against this.
constexpr uint16_t kFirmware2020 = 0x1414;
// For device types 96 and 97, only the firmware's high byte is compared against this.
constexpr int kFirmwareMajor20 = 20;
// The line-scan registers stored are FPGAREG_CAP_XXX and the three after it.
constexpr int kLineScanRegisterCount = 4;
// Bit 15 of the first line-scan register is masked out before that register is written back.
constexpr uint16_t kSoftwareStartPulse = 0x8000;

// Sensors whose global-reset shutter and pre-exposure the block keeps: those of
// the global-reset units.
bool HasPreExposure(int nType) {
    const SensorUnit unit = SensorUnitOf(nType);
    return unit == SensorUnit::IMX183 || unit == SensorUnit::IMX226;
}

// The global-reset shutter is stored only where the firmware runs it.
bool KeepsGlobalReset(int nType, uint16_t wFirmware) {
    switch (nType) {
        case 96:
        case 97:
            // Firmware 0x1500 has a high byte of 21, which is at least 20, so the shutter is kept.
            return (wFirmware >> 8) >= kFirmwareMajor20;
        case 102:
        case 103:
            // 0x1413 is below 0x1414, so on that firmware types 102 and 103 do not keep the
            // shutter.
            return wFirmware >= kFirmware2020;
        case 122:
        case 123:
            return true;
        default:
            return false;
    }
}

StoredWindow WindowOf(const FieldOfView& fov) {
    // Only one binning value is stored, AmCol, and ApplyParams uses it for both axes.
    return StoredWindow{fov.nColStart, fov.nRowStart, fov.nColSize, fov.nRowSize, fov.AmCol};
}

}  // namespace

StoredParams CDevice::GatherParams() {
    StoredParams p;
    // Copies under the records' lock: a window set of another thread
    // stores whole windows only.
    p.preview = WindowOf(Fov(kPreviewFov));
    p.capture = WindowOf(Fov(kCaptureFov));
    SensorGetExposureLines(&p.nExposureLines);
    SensorGetRedGain(&p.nGain[0]);
    SensorGetGreenGain(&p.nGain[1]);
    SensorGetBlueGain(&p.nGain[2]);

    p.byFlags =
        static_cast<uint8_t>((m_bFlip ? PARAMFLAG_FLIP : 0) | (m_bMirror ? PARAMFLAG_MIRROR : 0) |
                             (m_CalibrationMap.Preview() ? PARAMFLAG_PREVIEW_CALIBRATION : 0) |
                             (m_CalibrationMap.Capture() ? PARAMFLAG_CAPTURE_CALIBRATION : 0) |
                             (m_AutoExposure.Started() ? PARAMFLAG_AE_RUNNING : 0));
    p.byWhiteBalanceMode = static_cast<uint8_t>(m_WhiteBalance.Mode());
    p.nWhiteBalanceThreshold = m_WhiteBalance.AutoThreshold();
    p.byWhiteBalancePreset = static_cast<uint8_t>(m_WhiteBalance.Preset());
    m_WhiteBalance.Gains(p.fWhiteBalanceGains);
    p.byMatrixMode = static_cast<uint8_t>(m_ColourMatrix.Mode());
    p.byMatrixPreset = static_cast<uint8_t>(m_ColourMatrix.Preset());
    m_ColourMatrix.Matrix(p.fMatrix);

    // The sensor's own AE window where the sensor reports one (the AR0130
    // and MT9M031 units), else the region the SDK's AE measures.
    const FrameRegion region = m_AutoExposure.ReportedRegion();
    p.nAeRegion[0] = region.x;
    p.nAeRegion[1] = region.y;
    p.nAeRegion[2] = region.width;
    p.nAeRegion[3] = region.height;
    p.fAeTimeMin = m_AutoExposure.ExposureTimeMin();
    p.fAeTimeMax = m_AutoExposure.ExposureTimeMax();
    p.nAeMaxCount = m_AutoExposure.MaxCount();
    p.nAeTarget = m_AutoExposure.Target();

    // One snapshot of the shadow serves the trigger bits, the trigger delay and the strobe delay,
    // so all three come from the same moment.
    const FpgaRelateRegValue shadow = m_Fpga.ShadowCopy();
    bool bGlobalReset = false;
    // The shutter is stored as on only when the firmware keeps it, a trigger bit is set in the
    // shadow, and the getter succeeds and reports it on.
    if (KeepsGlobalReset(m_nDeviceType, m_wFirmwareVersion) &&
        (shadow.WorkingMode & (WORKINGMODE_TRIGGER_B0 | WORKINGMODE_TRIGGER_B12)) != 0 &&
        GlobalResetShutterGet(&bGlobalReset) == RET_SUCCESS && bGlobalReset) {
        p.bGlobalReset = 1;
    }
    int nPreExposureLines = 0;
    if (HasPreExposure(m_nDeviceType)) {
        SensorPreExposureLinesGet(&nPreExposureLines);
    }
    // Sensors without pre-exposure store 0 here.
    p.wPreExposureLines = static_cast<uint16_t>(nPreExposureLines);

    GetFixedFrameRate(&p.fFixedFrameRate);
    p.wTriggerDelay = shadow.wTriggerDelay;
    p.wStrobeDelay = shadow.wStrobeDelay;
    ParamModeBits bits;
    TriggerModeGet(&bits.nTriggerMode);
    bits.nTriggerMethod =
        (shadow.WorkingMode & WORKINGMODE_TRIGGER_METHOD) >> kWorkingModeTriggerMethodShift;
    if (SensorUnitOf(m_nDeviceType) == SensorUnit::Sensor2592Family) {
        int nFlashMode = 0;
        SensorFlashGetMode(&nFlashMode);
        // In the 2592 family, only flash modes 1 and 2 are stored; any other mode is stored as 0.
        bits.nFlashMode = nFlashMode == 1 || nFlashMode == 2 ? nFlashMode : 0;
    }
    SensorFlashEnableGet(&bits.bFlashEnable);
    SensorFlashInvertGet(&bits.bFlashInvert);
    bits.bData16Bits = Data16BitsOn();
    SensitivityGetMode(&bits.nSensitivity);
    BadPixelCorrectionGet(&bits.bBadPixelCorrection, &bits.nBadPixelLevel);
    // The trigger, flash, 16-bit, sensitivity and bad-pixel settings are packed into one 16-bit
    // word. The sensitivity is also stored alone in bySensitivity.
    p.wModeBits = bits.Pack();

    p.nCaptureTimeOut = static_cast<int32_t>(CaptureTimeOut());
    p.bRecover = Recover() ? 1 : 0;
    p.byBayerMode = static_cast<uint8_t>(m_nBayerMode);
    p.byFilterMode = static_cast<uint8_t>(m_nFilterMode);
    p.nContrast = m_ProcessTables.Contrast();
    p.nBrightness = m_ProcessTables.Brightness();
    p.nGamma = m_ProcessTables.Gamma();
    p.nSaturation = m_ProcessSaturation.Value();
    p.bySensitivity = static_cast<uint8_t>(bits.nSensitivity);
    m_Gpio.GetDirection(&p.byGpioDirection);

    // Read live; a register the FPGA does not offer is stored as 0.
    if (m_Fpga.Fpga_RdReg(FPGAREG_IO_STATUS, &p.wIoStatus) != RET_SUCCESS) {
        p.wIoStatus = 0;
    }
    for (int i = 0; i < kLineScanRegisterCount; ++i) {
        // Each register that cannot be read is stored as 0, and the others are still read.
        if (m_Fpga.Fpga_RdReg(FPGAREG_CAP_XXX + i, &p.wCap[i]) != RET_SUCCESS) {
            p.wCap[i] = 0;
        }
    }
    return p;
}

int CDevice::ParamProgram() {
    // The whole block is gathered and written at offset 0, so every stored field is replaced.
    const ParamBlockBytes bytes = PackParamBlock(GatherParams());
    return m_Memory.Write(MemoryItem::ParamBlock, 0, bytes.data(), kParamBlockBytes);
}

int CDevice::ParamErase() {
    // Erasing writes a block of zero bytes over the stored one.
    const ParamBlockBytes zeros{};
    return m_Memory.Write(MemoryItem::ParamBlock, 0, zeros.data(), kParamBlockBytes);
}

void CDevice::LogParamApplyFailure(const wchar_t* pszStep, int nRet) const {
    if (nRet != RET_SUCCESS) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL,
                 L"ZDQAPI::**LoadParamFromCamera. ( %ls failed! Ret = %d )", pszStep, nRet);
    }
}

int CDevice::LoadParamFromCamera() {
    // One turn for the whole load: the check of the preview's buffers holds
    // for the settings applied after it.
    return ControlledChange([this] {
        ParamBlockBytes bytes{};
        const int nRead = m_Memory.Read(MemoryItem::ParamBlock, 0, bytes.data(), kParamBlockBytes);
        // On a failed read, or a block that does not unpack, nothing is applied.
        if (nRead != RET_SUCCESS) {
            return nRead;
        }
        StoredParams params;
        if (!UnpackParamBlock(bytes, params)) {
            return RET_FATALERROR;
        }
        // The preview's buffers are checked before any setting changes, so a refusal here leaves
        // the device untouched.
        const int nFits = CheckLoadedPreview(params);
        if (nFits != RET_SUCCESS) {
            return nFits;
        }
        return ApplyParams(params);
    });
}

// The check follows the order in which ApplyParams changes things: first the window, then the data
// depth.
int CDevice::CheckLoadedPreview(const StoredParams& p) {
    if (m_Preview.nStatus == PreviewState::kStopped) {
        return RET_SUCCESS;
    }
    // A preview that runs (or is paused) goes on to new buffers at two
    // steps, each made beside the buffers it runs on: the block's preview
    // window, when it changes the frames of a running preview (at the data
    // depth before), then the block's 16-bit data, when it differs (on the
    // block's window).
    const FieldOfView current = Fov(kPreviewFov);
    const bool bSixteenBefore = Data16BitsOn();
    bool bSixteenAfter = bSixteenBefore;
    // The 16-bit setting comes from the block only if the block has version 4 fields and the FPGA
    // can send 16-bit data.
    if (ParamBlockHas(p, 4) && m_Capability.Has(FpgaCap::bm16BitsTransfer)) {
        // Blocks of version 1.6 and older keep their mode bits in another layout, which is
        // converted first. ApplyParams converts them the same way.
        const uint16_t wModeBits = p.byMajor == 1 && p.byMinor <= 6
                                       ? ParamModeBits::FromOlderLayout(p.wModeBits)
                                       : p.wModeBits;
        bSixteenAfter = ParamModeBits::Unpack(wModeBits).bData16Bits;
    }
    FieldOfView loaded = current;
    int nCol = p.preview.nColStart, nRow = p.preview.nRowStart;
    int nColSize = p.preview.nColSize, nRowSize = p.preview.nRowSize;
    uint16_t usFrames = current.usMultiFrameNum;
    // SensorCheckFov may adjust the values it is given. If it refuses them, the window stays as it
    // is, and no buffers are checked for the window step.
    if (SensorCheckFov(nCol, nRow, nColSize, nRowSize, p.preview.nAm, p.preview.nAm, &usFrames) ==
        RET_SUCCESS) {
        loaded = MakeFieldOfView(nCol, nRow, nColSize, nRowSize, p.preview.nAm, p.preview.nAm,
                                 usFrames, bSixteenBefore);
    }
    const int nSlots = m_Preview.nBufferCount;
    const uint64_t nLoadedBytes = PreviewBuffersBytes(nSlots, loaded);
    uint64_t nHeld = m_Preview.buffers.memory.Bytes();
    FieldOfView window = current;
    // Only a running preview switches windows here; a paused one is checked only at the depth
    // step.
    if (m_Preview.nStatus == PreviewState::kRunning &&
        (m_nActiveFov != kPreviewFov || SensorFovChanged(loaded, current))) {
        // The new buffers are made while the old ones are still held, so their sum must fit. After
        // that, only the new window's bytes stay held.
        const int nRet = CheckPreviewBuffers(nHeld + nLoadedBytes);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        nHeld = nLoadedBytes;
        window = loaded;
    }
    if (bSixteenAfter != bSixteenBefore) {
        FieldOfView switched = window;
        // For example, 1,000,000 pixels need 2,000,000 bytes once 16-bit data is turned on, or
        // 1,000,000 once it is turned off.
        switched.ulTotalBytes = switched.ulTotalPixels * (bSixteenAfter ? 2u : 1u);
        return CheckPreviewBuffers(nHeld + PreviewBuffersBytes(nSlots, switched));
    }
    return RET_SUCCESS;
}

int CDevice::ApplyParams(const StoredParams& p) {
    // A setting refused because the preview's buffers would not fit leaves
    // that setting as it was; the load tells it. A setting after which a
    // preview that ran is stopped (it could not start again) is told too:
    // the load does not give 1 then.
    int nResult = RET_SUCCESS;
    const bool bPreviewBefore = m_Preview.nStatus != PreviewState::kStopped;
    // RET_MALLOCFAIL always becomes the result, even over an earlier failure. Otherwise only the
    // first step after which a preview that ran has stopped sets the result: its own error, or
    // RET_FAIL if that step succeeded. Any other failure is only logged.
    auto apply = [&](const wchar_t* pszStep, int nRet) {
        LogParamApplyFailure(pszStep, nRet);
        if (nRet == RET_MALLOCFAIL) {
            nResult = RET_MALLOCFAIL;
        } else if (bPreviewBefore && m_Preview.nStatus == PreviewState::kStopped &&
                   nResult == RET_SUCCESS) {
            nResult = nRet != RET_SUCCESS ? nRet : RET_FAIL;
        }
    };

    apply(L"SensorSetExposureLines", SensorSetExposureLines(p.nExposureLines));
    apply(L"SensorSetRedGain", SensorSetRedGain(p.nGain[0]));
    apply(L"SensorSetGreenGain", SensorSetGreenGain(p.nGain[1]));
    apply(L"SensorSetBlueGain", SensorSetBlueGain(p.nGain[2]));
    apply(L"PreviewSetFieldOfView",
          PreviewSetFieldOfView(p.preview.nColStart, p.preview.nRowStart, p.preview.nColSize,
                                p.preview.nRowSize, p.preview.nAm, p.preview.nAm,
                                m_Fov[kPreviewFov].usMultiFrameNum));
    apply(L"CaptureSetFieldOfView",
          CaptureSetFieldOfView(p.capture.nColStart, p.capture.nRowStart, p.capture.nColSize,
                                p.capture.nRowSize, p.capture.nAm, p.capture.nAm,
                                m_Fov[kCaptureFov].usMultiFrameNum));
    apply(L"SensorSetFlip", SensorSetFlip((p.byFlags & PARAMFLAG_FLIP) != 0));
    apply(L"SensorSetMirror", SensorSetMirror((p.byFlags & PARAMFLAG_MIRROR) != 0));
    // The calibration flags are set with no result to check.
    m_CalibrationMap.SetPreview((p.byFlags & PARAMFLAG_PREVIEW_CALIBRATION) != 0);
    m_CalibrationMap.SetCapture((p.byFlags & PARAMFLAG_CAPTURE_CALIBRATION) != 0);
    if (!IsMono()) {
        // A monochrome camera has no white balance and no colour matrix.
        apply(L"WhiteBalanceSet", m_WhiteBalance.SetMode(p.byWhiteBalanceMode));
        m_WhiteBalance.SetAutoThreshold(p.nWhiteBalanceThreshold);
        apply(L"WhiteBalancePresettingSet", m_WhiteBalance.SetPreset(p.byWhiteBalancePreset));
        // Stored gains are applied only in white balance modes 4 and 8. The matrix below is
        // applied only in matrix modes 2 and 4.
        if (p.byWhiteBalanceMode == 4 || p.byWhiteBalanceMode == 8) {
            apply(L"WhiteBalanceMatrixSet", m_WhiteBalance.SetGains(p.fWhiteBalanceGains));
        }
        apply(L"ColorCorrectionSet", m_ColourMatrix.SetMode(p.byMatrixMode));
        apply(L"ColorCorrectionPresettingSet", m_ColourMatrix.SetPreset(p.byMatrixPreset));
        if (p.byMatrixMode == 2 || p.byMatrixMode == 4) {
            apply(L"ColorCorrectionMatrixSet", m_ColourMatrix.SetMatrix(p.fMatrix));
        }
    }
    m_AutoExposure.SetRegion(
        FrameRegion{p.nAeRegion[0], p.nAeRegion[1], p.nAeRegion[2], p.nAeRegion[3]});
    m_AutoExposure.SetExposureTimeRange(p.fAeTimeMin, p.fAeTimeMax);
    m_AutoExposure.SetMaxCount(p.nAeMaxCount);
    apply(L"AESetTarget", m_AutoExposure.SetTarget(p.nAeTarget));
    // Auto-exposure starts or stops only after its region, time range, count and target are set.
    m_AutoExposure.StartEx((p.byFlags & PARAMFLAG_AE_RUNNING) != 0);
    // Each later group of fields is applied only when the block's version carries it; an older
    // block ends the load at that point.
    if (!ParamBlockHas(p, 4)) {
        return nResult;
    }

    const uint16_t wModeBits = p.byMajor == 1 && p.byMinor <= 6
                                   ? ParamModeBits::FromOlderLayout(p.wModeBits)
                                   : p.wModeBits;
    const ParamModeBits bits = ParamModeBits::Unpack(wModeBits);
    apply(L"TriggerModeSet", TriggerModeSet(bits.nTriggerMode));
    apply(L"TriggerMethodSet", TriggerMethodSet(bits.nTriggerMethod));
    apply(L"SetFixedFrameRate", SetFixedFrameRate(p.fFixedFrameRate));
    // The trigger delay is restored only while the transport is open.
    if (m_Transport.IsOpen()) {
        apply(L"TriggerDelaySet", TriggerDelaySet(p.wTriggerDelay));
    }
    apply(L"GlobalResetShutterSet", GlobalResetShutterSet(p.bGlobalReset != 0));
    apply(L"PreExposureLinesSet", SensorPreExposureLinesSet(p.wPreExposureLines));
    apply(L"SetParam(ZDQ_STROBEDELAY)", SetParam(ZDQ_STROBEDELAY, p.wStrobeDelay));
    apply(L"FlashSetMode", SensorFlashSetMode(bits.nFlashMode));
    apply(L"FlashEnableSet", SensorFlashEnableSet(bits.bFlashEnable));
    apply(L"FlashInvertSet", SensorFlashInvertSet(bits.bFlashInvert));
    apply(L"SetData16Bits", SetData16Bits(bits.bData16Bits));
    // A block of version 8 or later sets the sensitivity again from bySensitivity, and that later
    // value is the one that stays.
    apply(L"SensitivitySetMode", SensitivitySetMode(bits.nSensitivity));
    apply(L"BadPixelCorrectionSet",
          BadPixelCorrectionSet(bits.bBadPixelCorrection, bits.nBadPixelLevel));
    if (!ParamBlockHas(p, 5)) {
        return nResult;
    }

    // The time-out and the recover flag return no result.
    SetCaptureTimeOut(static_cast<uint32_t>(p.nCaptureTimeOut));
    SetRecover(p.bRecover != 0);
    if (!ParamBlockHas(p, 6)) {
        return nResult;
    }

    // A Bayer mode out of range, or one equal to the current mode, is skipped without a log entry.
    if (p.byBayerMode <= kMaxBayerMode && p.byBayerMode != m_nBayerMode) {
        apply(L"BayerSetMode", BayerSetMode(p.byBayerMode));
    }
    if (p.byFilterMode <= kMaxDemosaicAlgorithm) {
        apply(L"FilterSetMode", FilterSetMode(p.byFilterMode));
    }
    apply(L"SetParam(ZDQ_CONTRAST)", SetParam(ZDQ_CONTRAST, p.nContrast));
    apply(L"SetParam(ZDQ_BRIGHTNESS)", SetParam(ZDQ_BRIGHTNESS, p.nBrightness));
    apply(L"SetParam(ZDQ_GAMMA)", SetParam(ZDQ_GAMMA, p.nGamma));
    apply(L"SetParam(ZDQ_SATURATION)", SetParam(ZDQ_SATURATION, p.nSaturation));
    if (!ParamBlockHas(p, 8)) {
        return nResult;
    }

    apply(L"SensitivitySetMode", SensitivitySetMode(p.bySensitivity));
    if (!ParamBlockHas(p, 9)) {
        return nResult;
    }

    apply(L"GpioSetDirection", m_Gpio.SetDirection(p.byGpioDirection));
    apply(L"Fpga_WrRelateReg(FPGAREG_IO_STATUS)",
          m_Fpga.Fpga_WrRelateReg(FPGAREG_IO_STATUS, p.wIoStatus));
    if (!ParamBlockHas(p, 10)) {
        return nResult;
    }

    // Without line-scan registers, this is logged as RET_NOTSUPPORT, but the load's result is not
    // changed.
    if (!m_Capability.Has(FpgaCap::bm3DRegisters)) {
        LogParamApplyFailure(L"FPGAREG_CAP_XXX", RET_NOTSUPPORT);
        return nResult;
    }
    for (int i = 0; i < kLineScanRegisterCount; ++i) {
        // A stored start pulse would fire a capture: it is never written back.
        const uint16_t wValue =
            i == 0 ? static_cast<uint16_t>(p.wCap[0] & ~kSoftwareStartPulse) : p.wCap[i];
        // The full mask writes each whole register value.
        apply(L"FPGAREG_CAP_XXX", ModeChangeWrite(FPGAREG_CAP_XXX + i, 0xFFFF, wValue, true));
    }
    return nResult;
}
