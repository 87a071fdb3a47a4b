// The line sensors (DR2K, DR4K) as the device serves them: per-segment gain
// and black level, and the black-level calibration. The unit runs the
// sensor's side of a calibration; the device holds the camera in the
// calibration's FPGA settings (working mode and frame count, free run) for
// the run, reads the frames with no other read between them, and ends the
// hold on every path.
#include <memory>
#include <mutex>
#include <new>

#include "ZDQApi.h"
#include "device/Device.h"
#include "sensors/LineSensor.h"

namespace {

// Frames stacked into one calibration transfer.
constexpr uint16_t kCalibrationFrames = 8;

// Calibration frames: the camera's frame buffer emptied, then one frame
// read from the bus; a failed read is cancelled before the buffer is used
// again. The calibration's sensor lock is given up while the frame is
// awaited, so the sensor's setters and getters of other threads go on.
class CalibrationFrames final : public ILineSensorFrames {
  public:
    CalibrationFrames(CDevice& device, std::unique_lock<plat::CriticalSection>& sensor)
        : m_Device(device), m_Sensor(sensor) {}
    int ReadCalibrationFrame(uint8_t* pBuffer, uint32_t nBytes) override {
        m_Device.EmptyFrameBuffer();
        m_Sensor.unlock();
        const int nRet = m_Device.Bus().Bus_CatchOneFrame(pBuffer, nBytes);
        if (nRet != RET_SUCCESS) {
            m_Device.Transport().CancelIo();
        }
        m_Sensor.lock();
        return nRet;
    }

  private:
    CDevice& m_Device;
    std::unique_lock<plat::CriticalSection>& m_Sensor;
};

}  // namespace

int CDevice::AwaibaSegmentCount() const {
    return LineSensorSegments(m_nDeviceType);
}

int CDevice::AwaibaSetGain(int nSegment, int nGain) {
    plat::CriticalSectionLock sensor(m_SensorLock);
    auto* pUnit = dynamic_cast<CLineSensorUnit*>(m_pSensorUnit.get());
    return pUnit != nullptr ? pUnit->SetSegmentGain(nSegment, nGain) : RET_NOTSUPPORT;
}

int CDevice::AwaibaGetGain(int nSegment, int* pGain) {
    plat::CriticalSectionLock sensor(m_SensorLock);
    auto* pUnit = dynamic_cast<CLineSensorUnit*>(m_pSensorUnit.get());
    return pUnit != nullptr ? pUnit->GetSegmentGain(nSegment, pGain) : RET_NOTSUPPORT;
}

int CDevice::AwaibaSetBlackLevel(int nSegment, uint16_t wLevel) {
    plat::CriticalSectionLock sensor(m_SensorLock);
    auto* pUnit = dynamic_cast<CLineSensorUnit*>(m_pSensorUnit.get());
    return pUnit != nullptr ? pUnit->SetSegmentBlackLevel(nSegment, wLevel) : RET_NOTSUPPORT;
}

int CDevice::AwaibaGetBlackLevel(int nSegment, int* pLevel) {
    plat::CriticalSectionLock sensor(m_SensorLock);
    auto* pUnit = dynamic_cast<CLineSensorUnit*>(m_pSensorUnit.get());
    return pUnit != nullptr ? pUnit->GetSegmentBlackLevel(nSegment, pLevel) : RET_NOTSUPPORT;
}

int CDevice::AwaibaAutoBlackLevelSeg(int nSegment) {
    // The unit is made when the camera opens and never replaced: another
    // camera or segment is refused without waiting for a read.
    auto* pUnit = dynamic_cast<CLineSensorUnit*>(m_pSensorUnit.get());
    if (pUnit == nullptr || nSegment < 0 || nSegment >= pUnit->SegmentCount()) {
        return RET_NOTSUPPORT;
    }
    // The calibration's frames follow one another: no capture or preview
    // read falls between them, and the frames it changes (frame count, 8-bit
    // samples, free run) are never those of a read still pending. So the
    // read lock is taken first, and held to the end; the sensor lock only
    // for the sensor's steps, never while a frame is awaited. Control
    // requests of other threads go on.
    TurnLockGuard reads(m_Transport.ReadLock());
    std::unique_lock<plat::CriticalSection> sensor(m_SensorLock);
    if (pUnit->IsDR4K()) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++DR4K_AutoBlackLevelSeg SegIndex = %d",
                 nSegment);
    } else {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++DR2K_AutoBlackLevelSeg. ( SegIndex = %d )",
                 nSegment);
    }
    // The first failure of the run is its result; the hold of the FPGA ends
    // whatever happened.
    int nResult = RET_SUCCESS;
    const auto note = [&nResult](int nRet) {
        if (nRet != RET_SUCCESS && nResult == RET_SUCCESS) {
            nResult = nRet;
        }
        return nRet;
    };

    // Calibration frames are plain 8-bit samples in free run, eight to a
    // transfer: no LUT, sensitivity mode 4, no 16-bit transfer, no trigger.
    // The camera is held so for the run only (the FPGA layer's hold): the
    // shadows and records keep what the calls set, also the window sets,
    // captures' set-ups and switches of other threads while a frame is
    // awaited, and the end of the hold gives the camera what they set. So
    // nothing of another call is written over. (The trigger bits are held in
    // place, not through a trigger-mode change, which would restart a
    // preview from its own thread.)
    uint16_t wHeldMask = WORKINGMODE_TRIGGER_MODE;
    uint16_t wHeldBits = 0;
    if (m_Capability.Has(FpgaCap::bmLutEnable)) {
        wHeldMask |= WORKINGMODE_LUT_ON;
    }
    if (m_Capability.Has(FpgaCap::bmSensitivityMode)) {
        wHeldMask |= WORKINGMODE_SENSITIVITY;
        wHeldBits |= 0x0080;
    }
    if (m_Capability.Has(FpgaCap::bm16BitsTransfer)) {
        wHeldMask |= WORKINGMODE_16BIT_DATA;
    }
    const bool bModeHeld = note(m_Fpga.Fpga_HoldRelateRegBits(FPGAREG_WORKING_MODE, wHeldMask,
                                                              wHeldBits)) == RET_SUCCESS;
    const bool bFramesHeld = note(m_Fpga.Fpga_HoldRelateRegBits(FPGAREG_MULTIFRAMES_NUM, 0xFFFF,
                                                                kCalibrationFrames)) == RET_SUCCESS;

    // The frames as the camera sends them now.
    const bool bSixteen = m_Capability.Has(FpgaCap::bm16BitsTransfer) &&
                          (m_Fpga.CameraValue(FPGAREG_WORKING_MODE) & WORKINGMODE_16BIT_DATA) != 0;
    const uint32_t nBytes = uint32_t{m_Fpga.CameraValue(FPGAREG_MULTIFRAMES_NUM)} *
                            static_cast<uint32_t>(pUnit->LinesPerFrame()) *
                            static_cast<uint32_t>(pUnit->LineWidth()) * (bSixteen ? 2u : 1u);
    std::unique_ptr<uint8_t[]> pBuffer(nBytes != 0 ? new (std::nothrow) uint8_t[nBytes] : nullptr);
    if (!pBuffer) {
        note(RET_MALLOCFAIL);
    } else {
        CalibrationFrames frames(*this, sensor);
        frames.ReadCalibrationFrame(pBuffer.get(), nBytes);  // settles the stream
        note(pUnit->CalibrateSegment(nSegment, frames, pBuffer.get(), nBytes));
    }

    if (bFramesHeld) {
        note(m_Fpga.Fpga_ReleaseRelateReg(FPGAREG_MULTIFRAMES_NUM));
    }
    if (bModeHeld) {
        note(m_Fpga.Fpga_ReleaseRelateReg(FPGAREG_WORKING_MODE));
    }
    LogPrint(m_pLog, LOGLEVEL_NORMAL,
             pUnit->IsDR4K() ? L"ZDQAPI::--DR4K_AutoBlackLevelSeg0"
                             : L"ZDQAPI::--DR2K_AutoBlackLevelSeg");
    return nResult;
}

int CDevice::AwaibaAutoBlackLevelAllSeg() {
    // The segments one after the other with no read between them; the
    // sensor lock is taken by each step, not held across the frame waits.
    auto* pUnit = dynamic_cast<CLineSensorUnit*>(m_pSensorUnit.get());
    if (pUnit == nullptr) {
        return RET_NOTSUPPORT;
    }
    TurnLockGuard reads(m_Transport.ReadLock());
    for (int s = 0; s < pUnit->SegmentCount(); ++s) {
        const int nRet = AwaibaAutoBlackLevelSeg(s);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    plat::CriticalSectionLock sensor(m_SensorLock);
    const int nRet = pUnit->Sensor_WrRelatedRegValue();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    m_bFrameFailed = false;
    return RET_SUCCESS;
}
