/*
 * Frame reads take one of two routes: while the transport streams, the ioctl stream read,
 * otherwise a frame acknowledge and a plain ReadFile read. Every route holds the transport's read
 * lock for the whole read, so reads take turns. Recover works in a fixed order: pause, check the
 * owner's close count, stop acquisition, release and find the device, reset, restore registers
 * through the installed hook, reset again, then restart streaming.
 */
#include "device/BusControl.h"

#include <mutex>

#include "platform/Time.h"

CBusControl::CBusControl(CUsbTransport& transport, CVendorRequests& vendor, CFpgaRegisters& fpga,
                         const DeviceCapability& capability)
    : m_Transport(transport), m_Vendor(vendor), m_Fpga(fpga), m_Capability(capability) {}

int CBusControl::Bus_CatchOneFrame(uint8_t* pBuffer, uint32_t nBytes) {
    if (m_Transport.StreamStarted()) {
        return Bus_CatchOneFrameIoctl(pBuffer, nBytes);
    }
    // Held through the acknowledge and the read, so another read's requests cannot fall between
    // the two.
    TurnLockGuard lock(m_Transport.ReadLock());
    LogPrint(m_Transport.Log(), LOGLEVEL_FRAME, L"ZDQAPI::++Bus_CatchOneFrame(0x%x, %d).",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(pBuffer)), nBytes);
    m_Vendor.VendorCmd_FrameAck();  // the cameras that need it; the others answer -3
    return m_Transport.ReadFrame(FrameReadMethod::ReadFile, pBuffer, nBytes, nullptr);
}

// Callers hold the read lock. A start-frame request is sent before each read when no stream runs,
// or when the working mode is software trigger, even while streaming.
int CBusControl::StreamRead(uint8_t* pBuffer, uint32_t nBytes, uint32_t* pReal) {
    m_Vendor.VendorCmd_FrameAck();
    const bool bSoftwareTrigger = IsSoftwareTriggerWorkingMode(m_Fpga.WorkingMode());
    if (!m_Transport.StreamStarted() || bSoftwareTrigger) {
        m_Vendor.VendorCmd_StartFrame();
    }
    return m_Transport.ReadFrame(FrameReadMethod::StreamIoctl, pBuffer, nBytes, pReal);
}

int CBusControl::Bus_CatchOneFrameIoctl(uint8_t* pBuffer, uint32_t nBytes) {
    TurnLockGuard lock(m_Transport.ReadLock());
    LogPrint(m_Transport.Log(), LOGLEVEL_FRAME, L"ZDQAPI::++Bus_CatchOneFrame(0x%x, %d).",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(pBuffer)), nBytes);
    // The lock is taken here, not in StreamRead, so the two stream entry points share one turn
    // each.
    return StreamRead(pBuffer, nBytes, nullptr);
}

int CBusControl::Bus_CatchOneFrameNoCmdEx(uint8_t* pBuffer, int* pReal, uint32_t nBytes) {
    TurnLockGuard lock(m_Transport.ReadLock());
    LogPrint(m_Transport.Log(), LOGLEVEL_FRAME, L"ZDQAPI::++Bus_CatchOneFrameNoCmdEx(0x%x, %d).",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(pBuffer)), nBytes);
    uint32_t nReal = 0;
    const int nRet = StreamRead(pBuffer, nBytes, &nReal);
    // The unsigned count is handed out as int; a count above INT_MAX would not fit.
    if (pReal != nullptr) {
        *pReal = static_cast<int>(nReal);
    }
    return nRet;
}

// The result of either request is not checked: this always reports RET_SUCCESS.
int CBusControl::ResetDeviceAndHost() {
    m_Vendor.VendorCmd_ResetDevice();
    m_Transport.UsbdCmd_Reset();
    return RET_SUCCESS;
}

int CBusControl::Recover(uint32_t nOwnerCloses) {
    CLog* pLog = m_Transport.Log();
    LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++Recover.");
    plat::SleepMs(kRecoverPauseMs);
    if (m_Transport.OwnerCloses() != nOwnerCloses) {
        // The owner closed the camera meanwhile (and may have opened it
        // again): it is not this recovery's any more.
        LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::**Recover Error! ( Closed By Owner )");
        return RET_RECOVERY_FAIL;
    }
    const bool bWasStreaming = m_Transport.StreamStarted();
    // Stream control needs both the FPGA capability and the new driver, the same test
    // CDevice::SupportsStreamMode makes.
    const bool bStreamControl = m_Capability.Has(FpgaCap::bmStreamMode) && m_Transport.NewDriver();
    if (bWasStreaming && bStreamControl) {
        // The flag is cleared before the stop request, so no read started meanwhile takes the
        // stream route.
        m_Transport.SetStreamStarted(false);
        m_Vendor.VendorCmd_StopAcq();
    }
    if (m_Transport.ReleaseLostDevice(nOwnerCloses) != RET_SUCCESS) {
        LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::**Recover Error! ( Close Fail )");
        // On failure the flag goes back to what it was before, although the stop request was
        // already sent.
        m_Transport.SetStreamStarted(bWasStreaming);
        return RET_RECOVERY_FAIL;
    }
    if (m_Transport.FindLostDevice(nOwnerCloses) != RET_SUCCESS) {
        LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::**Recover Error! ( Open Fail )");
        m_Transport.SetStreamStarted(bWasStreaming);
        return RET_RECOVERY_FAIL;
    }
    ResetDeviceAndHost();
    // With no hook installed, nothing is written and the recovery counts as successful.
    const int nRet = restoreRegisters ? restoreRegisters() : RET_RECOVERY_SUCCESS;
    ResetDeviceAndHost();
    // Streaming is restarted only if it ran before, and only if nothing has marked it started
    // again meanwhile; a failed start leaves the flag off.
    if (bWasStreaming && bStreamControl && !m_Transport.StreamStarted()) {
        if (m_Vendor.VendorCmd_StartAcq() == RET_SUCCESS) {
            m_Transport.SetStreamStarted(true);
        }
    }
    LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--Recover. ( Return = %d )", nRet);
    return nRet;
}
