// Trigger mode and trigger method: bits of the FPGA's working-mode register.
// Changing them changes the frame stream, so the preview and the stream stop
// around the write.
#include "ZDQApi.h"
#include "capability/DeviceType.h"
#include "device/Device.h"
#include "platform/Time.h"

namespace {
// Working-mode bits b0, b1 and b12 of each trigger mode.
constexpr uint16_t kModeBits[5] = {0, WORKINGMODE_TRIGGER_B0, WORKINGMODE_TRIGGER_B12,
                                   WORKINGMODE_TRIGGER_B0 | WORKINGMODE_TRIGGER_B12,
                                   WORKINGMODE_TRIGGER_MODE};
constexpr uint32_t kAfterModeChangeMs = 10;

}  // namespace

// Mode 0 (free run) needs no capability; the first lambda tells ControlledChange whether there is
// nothing to change, and the second refuses an unoffered mode or writes the trigger bits.
int CDevice::TriggerModeSet(int nMode) {
    static const CapField* const kNeeds[5] = {
        nullptr, &FpgaCap::bmTriggerModeExternal, &FpgaCap::bmTriggerModeSoftware,
        &FpgaCap::bmTriggerModeFixedFrameRate, &FpgaCap::bmTriggerModeHighLowFixFramerate};
    // The range test runs first, so kNeeds is indexed only for 0 .. 4; mode 5, for example, gives
    // bOffered false and then RET_NOTSUPPORT.
    const bool bOffered =
        nMode >= 0 && nMode <= 4 && (kNeeds[nMode] == nullptr || m_Capability.Has(*kNeeds[nMode]));
    // A mode refused or set already changes nothing.
    const auto unchanged = [&] {
        // kModeBits is indexed only when bOffered holds, which keeps nMode within 0 .. 4.
        return !bOffered || (m_Fpga.WorkingMode() & WORKINGMODE_TRIGGER_MODE) == kModeBits[nMode];
    };
    return ControlledChange(unchanged, [&] {
        if (!bOffered) {
            return RET_NOTSUPPORT;
        }
        return ModeChangeWrite(FPGAREG_WORKING_MODE, WORKINGMODE_TRIGGER_MODE, kModeBits[nMode],
                               true);
    });
}

int CDevice::TriggerModeGet(int* pMode) const {
    if (pMode == nullptr) {
        return RET_PARAMERROR;
    }
    const uint16_t wBits = m_Fpga.WorkingMode() & WORKINGMODE_TRIGGER_MODE;
    // Without the high/low mode, b0 counts 1 and b12 counts 2: b12 alone reads as mode 2, both
    // bits as 3.
    if (!m_Capability.Has(FpgaCap::bmTriggerModeHighLowFixFramerate)) {
        *pMode = ((wBits & WORKINGMODE_TRIGGER_B0) != 0 ? 1 : 0) +
                 ((wBits & WORKINGMODE_TRIGGER_B12) != 0 ? 2 : 0);
        return RET_SUCCESS;
    }
    *pMode = 3;
    // Bits that match no entry of kModeBits leave the mode reported as 3.
    for (int i = 0; i < 5; ++i) {
        if (kModeBits[i] == wBits) {
            *pMode = i;
        }
    }
    return RET_SUCCESS;
}

int CDevice::TriggerMethodSet(int nMethod) {
    static const CapField* const kNeeds[4] = {
        &FpgaCap::bmTriggerMethodNegedge, &FpgaCap::bmTriggerMethodPosedge,
        &FpgaCap::bmTriggerMethodHig, &FpgaCap::bmTriggerMethodLow};
    // A method outside 0 .. 3 counts as offered and uses its low two bits: method 6 writes the
    // bits of method 2.
    const bool bOffered = nMethod < 0 || nMethod > 3 || m_Capability.Has(*kNeeds[nMethod]);
    const uint16_t wBits = static_cast<uint16_t>((nMethod & 3) << kWorkingModeTriggerMethodShift);
    // A method refused or set already changes nothing.
    const auto unchanged = [&] {
        return !bOffered || (m_Fpga.WorkingMode() & WORKINGMODE_TRIGGER_METHOD) == wBits;
    };
    return ControlledChange(unchanged, [&] {
        if (!bOffered) {
            return RET_NOTSUPPORT;
        }
        return ModeChangeWrite(FPGAREG_WORKING_MODE, WORKINGMODE_TRIGGER_METHOD, wBits, true);
    });
}

// The write takes effect only with the preview and the stream stopped around it, and each is then
// restarted if it ran before.
int CDevice::ModeChangeWrite(int nRegister, uint16_t wMask, uint16_t wBits, bool bSkipWhenEqual) {
    return ControlledChange([&] {
        // Bits outside the mask are dropped, and the mask's other bits are cleared: for a mask of
        // 0x1003 and bits of 0x0001, 0x0001 is set and 0x1002 cleared.
        wBits &= wMask;
        const uint16_t wShadow = m_Fpga.Shadow(nRegister);
        if (bSkipWhenEqual && (wShadow & wMask) == wBits) {
            return RET_SUCCESS;
        }
        const bool bRestoreType = LosesRegistersWhenStreamStops(m_nDeviceType);
        const bool bParallel = m_Preview.bParallel;
        // Device types that lose their registers when the stream stops are not restarted; they are
        // restored and reset below instead.
        const bool bRestart = m_Preview.nStatus == PreviewState::kRunning && !bRestoreType;
        if (bRestart) {
            StopPreview(bParallel, false);
        }
        const bool bStreaming = SupportsStreamMode() && m_Transport.StreamStarted();
        if (bStreaming) {
            m_Transport.SetStreamStarted(false);
            m_Vendor.VendorCmd_StopAcq();
        }
        const int nRet =
            m_Fpga.Fpga_SetRelateRegBits(nRegister, wBits, static_cast<uint16_t>(wMask & ~wBits));
        // The stream flag comes back only when the camera accepts the restart.
        if (bStreaming && m_Vendor.VendorCmd_StartAcq() == RET_SUCCESS) {
            m_Transport.SetStreamStarted(true);
        }
        if (bRestoreType) {
            // A restore-type camera whose preview is stopped gets its sensor registers back and a
            // bus reset.
            if (m_Preview.nStatus == PreviewState::kStopped) {
                SensorRestoreRegs();
                m_Bus.ResetDeviceAndHost();
                plat::SleepMs(kAfterModeChangeMs);
            }
        } else if (bRestart) {
            StartPreview(bParallel);
            plat::SleepMs(kAfterModeChangeMs);
        }
        // The result is that of the register write alone, whatever the restarts gave.
        return nRet;
    });
}
