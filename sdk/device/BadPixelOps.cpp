// Bad-pixel correction: the FPGA's (register 0 bit 2 on, bit 3 its mode)
// where the camera has it, else the software step of the raw chain with its
// near and far thresholds.
#include "ZDQApi.h"
#include "device/Device.h"

namespace {
constexpr uint16_t kBadPixelOn = 0x0004;
constexpr uint16_t kBadPixelMode = 0x0008;
}  // namespace

// The switch and mode are stored first in every case, so the software step and
// BadPixelCorrectionGet see them even without FPGA support. Mode 0 also puts both thresholds back
// to their defaults.
int CDevice::BadPixelCorrectionSet(bool bOn, int nMode) {
    m_bBadPixelCorrection = bOn;
    m_nBadPixelMode = nMode;
    if (nMode == 0) {
        m_ucBadPixelThresholdNear = BadPixelThresholds::kNear;
        m_ucBadPixelThresholdFar = BadPixelThresholds::kFar;
    }
    if (!m_Capability.Has(FpgaCap::bmBadPixelCorrection)) {
        return RET_SUCCESS;
    }
    // bOn=true, nMode=1 sets 0x000C and clears nothing; bOn=true, nMode=0 sets 0x0004 and clears
    // 0x0008. Only bit 0 of nMode counts.
    const uint16_t wBits =
        static_cast<uint16_t>((bOn ? kBadPixelOn : 0) | ((nMode & 1) != 0 ? kBadPixelMode : 0));
    const int nRet = m_Fpga.Fpga_SetRelateRegBits(
        FPGAREG_WORKING_MODE, wBits, static_cast<uint16_t>((kBadPixelOn | kBadPixelMode) & ~wBits));
    // A register write the camera does not support is still reported as success.
    return nRet == RET_SUCCESS || nRet == RET_NOTSUPPORT ? RET_SUCCESS : nRet;
}

int CDevice::BadPixelCorrectionGet(bool* pbOn, int* pMode) const {
    if (m_Capability.Has(FpgaCap::bmBadPixelCorrection)) {
        const uint16_t wMode = m_Fpga.WorkingMode();
        if (pbOn != nullptr) {
            *pbOn = (wMode & kBadPixelOn) != 0;
        }
        if (pMode != nullptr) {
            *pMode = (wMode & kBadPixelMode) != 0 ? 1 : 0;
        }
        return RET_SUCCESS;
    }
    if (pbOn != nullptr) {
        *pbOn = m_bBadPixelCorrection;
    }
    if (pMode != nullptr) {
        *pMode = m_nBadPixelMode;
    }
    // The stored values are still written out, so callers can read them despite RET_NOTSUPPORT.
    return RET_NOTSUPPORT;
}

int CDevice::BadPixelCorrectionSetThreshold(int nNear, int nFar) {
    if (m_Capability.Has(FpgaCap::bmBadPixelCorrection)) {
        return RET_NOTSUPPORT;
    }
    // The values are cut to 8 bits: 300 becomes 44.
    m_ucBadPixelThresholdNear = static_cast<uint8_t>(nNear);
    m_ucBadPixelThresholdFar = static_cast<uint8_t>(nFar);
    return RET_SUCCESS;
}

int CDevice::BadPixelCorrectionGetThreshold(uint8_t* pNear, uint8_t* pFar) const {
    if (pNear != nullptr) {
        *pNear = m_ucBadPixelThresholdNear;
    }
    if (pFar != nullptr) {
        *pFar = m_ucBadPixelThresholdFar;
    }
    return RET_SUCCESS;
}

void CDevice::CorrectBadPixelsInSoftware(uint8_t* pFrame, int nWidth, int nHeight) {
    // This is skipped when the FPGA corrects the pixels or correction is off, so a frame is never
    // corrected twice.
    if (m_Capability.Has(FpgaCap::bmBadPixelCorrection) || !m_bBadPixelCorrection) {
        return;
    }
    BadPixelThresholds thresholds;
    thresholds.ucNear = m_ucBadPixelThresholdNear;
    thresholds.ucFar = m_ucBadPixelThresholdFar;
    CorrectBadPixels(pFrame, nWidth, nHeight, thresholds, &m_FrameWorkers);
}
