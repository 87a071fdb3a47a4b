// The line sensors (DR2K, DR4K) as the device serves them: per-segment gain
// and black level, and the black-level calibration. The unit runs the
// sensor's side of a calibration; the device sets the camera up for it
// (FPGA working mode and frame count, free run), reads the frames with no
// other read between them, and restores the FPGA on every path.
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
    plat::CriticalSectionLock reads(m_Transport.ReadLock());
    std::unique_lock<plat::CriticalSection> sensor(m_SensorLock);
    if (pUnit->IsDR4K()) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++DR4K_AutoBlackLevelSeg SegIndex = %d",
                 nSegment);
    } else {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++DR2K_AutoBlackLevelSeg. ( SegIndex = %d )",
                 nSegment);
    }
    // The first failure of the run is its result; the FPGA is restored
    // whatever happened.
    int nResult = RET_SUCCESS;
    const auto note = [&nResult](int nRet) {
        if (nRet != RET_SUCCESS && nResult == RET_SUCCESS) {
            nResult = nRet;
        }
        return nRet;
    };

    // Calibration frames are plain 8-bit samples in free run: no LUT,
    // sensitivity mode 4, no 16-bit transfer, no trigger. Only the bits
    // changed here are put back afterwards: the other bits of the register
    // stay as other threads set them meanwhile.
    const uint16_t wSavedMode = m_Fpga.WorkingMode();
    uint16_t wChanged = 0;
    if (m_Capability.Has(FpgaCap::bmLutEnable)) {
        wChanged |= WORKINGMODE_LUT_ON;
        note(m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, 0, WORKINGMODE_LUT_ON));
    }
    if (m_Capability.Has(FpgaCap::bmSensitivityMode)) {
        wChanged |= 0x00E0;
        note(m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, 0x0080, 0x0060));
    }
    if (m_Capability.Has(FpgaCap::bm16BitsTransfer) &&
        (m_Fpga.WorkingMode() & WORKINGMODE_16BIT_DATA) != 0) {
        wChanged |= WORKINGMODE_16BIT_DATA;
        note(m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, 0, WORKINGMODE_16BIT_DATA));
    }
    const uint16_t wSavedFrames = m_Fpga.Shadow(FPGAREG_MULTIFRAMES_NUM);
    note(m_Fpga.Fpga_WrRelateReg(FPGAREG_MULTIFRAMES_NUM, kCalibrationFrames));

    const uint32_t nBytes = uint32_t{m_Fpga.Shadow(FPGAREG_MULTIFRAMES_NUM)} *
                            static_cast<uint32_t>(pUnit->LinesPerFrame()) *
                            static_cast<uint32_t>(pUnit->LineWidth()) * (Data16BitsOn() ? 2u : 1u);
    std::unique_ptr<uint8_t[]> pBuffer(nBytes != 0 ? new (std::nothrow) uint8_t[nBytes] : nullptr);
    if (!pBuffer) {
        note(RET_MALLOCFAIL);
    } else {
        // Free run for the search; the working mode is restored below. (The
        // trigger bits are cleared in place, not through a trigger-mode
        // change, which would restart a preview from its own thread.)
        if ((m_Fpga.WorkingMode() & WORKINGMODE_TRIGGER_MODE) != 0) {
            wChanged |= WORKINGMODE_TRIGGER_MODE;
            note(m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, 0, WORKINGMODE_TRIGGER_MODE));
        }
        CalibrationFrames frames(*this, sensor);
        frames.ReadCalibrationFrame(pBuffer.get(), nBytes);  // settles the stream
        note(pUnit->CalibrateSegment(nSegment, frames, pBuffer.get(), nBytes));
    }

    note(m_Fpga.Fpga_WrRelateReg(FPGAREG_MULTIFRAMES_NUM, wSavedFrames));
    note(m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, wSavedMode & wChanged,
                                      static_cast<uint16_t>(~wSavedMode & wChanged)));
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
    plat::CriticalSectionLock reads(m_Transport.ReadLock());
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
