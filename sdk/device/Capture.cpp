// Still capture: one call of the caller, one frame in the caller's buffer.
// The capture pauses a running preview and switches the camera to the
// capture field of view in its turn of the control order, reads the frame
// outside it, and takes a second turn to wind down; frame catching reads a
// frame of the active field of view and runs it through the pipeline;
// CatchFrame is the bus read with its failure and recovery rules, which
// the preview uses as well.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include "ZDQApi.h"
#include "capability/DeviceType.h"
#include "device/Device.h"
#include "platform/Time.h"
#include "sensors/LineSensor.h"

namespace {
// Pause after the controller reset that follows an aborted read.
constexpr uint32_t kAbortedReadResetPauseMs = 100;
// A type whose camera answers no device-reset request while it streams.
constexpr int kTypeWithoutStreamReset = 114;

const wchar_t* EmptyFirstName(CDevice::CaptureKind kind) {
    return kind == CDevice::CaptureKind::Raw ? L"CaptureRawDataAfterEmptyFrameBuffer"
                                             : L"CaptureRgbDataAfterEmptyFrameBuffer";
}
}  // namespace

int CDevice::Capture(CaptureKind kind, uint8_t* pBuffer, bool bEmptyFirst) {
    if (pBuffer == nullptr) {
        return RET_PARAMERROR;
    }
    if (bEmptyFirst) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++%ls.", EmptyFirstName(kind));
    }
    const int nRet = CaptureInCaptureWindow(kind, pBuffer, FrameRead::Plain, nullptr, bEmptyFirst);
    if (bEmptyFirst) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--%ls.", EmptyFirstName(kind));
    }
    return nRet;
}

int CDevice::StreamCapture(CaptureKind kind, uint8_t* pBuffer, int* pBytesRead) {
    if (pBuffer == nullptr) {
        return RET_PARAMERROR;
    }
    return CaptureInCaptureWindow(
        kind, pBuffer, pBytesRead != nullptr ? FrameRead::StreamCounted : FrameRead::Stream,
        pBytesRead, false);
}

int CDevice::CaptureInCaptureWindow(CaptureKind kind, uint8_t* pBuffer, FrameRead read,
                                    int* pBytesRead, bool bEmptyFirst) {
    if (OnPreviewThread()) {
        return RET_STREAMNOTSTOP;
    }
    // The capture belongs to the camera as its owner has it open when the
    // capture begins: a close during the capture ends both of its frame
    // reads (the dropped one included) with RET_DEVICECLOSED, also when the
    // camera is opened again at once.
    CaptureFrame frame;
    frame.nOwnerCloses = m_Transport.OwnerCloses();
    // A camera that an earlier recovery could not find (it was away), or
    // that a request found gone from the bus, is found again before the
    // set-up, which programs it: outside the turn, as a failed read
    // recovers. A camera its owner closed is not looked for.
    const int nFound = FindCameraForRead(frame.nOwnerCloses);
    if (nFound != RET_SUCCESS) {
        if (nFound == RET_RECOVERY_FAIL) {
            LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::--Capture Error! (RET_RECOVERY_FAIL)");
        }
        return nFound;
    }
    int nRet;
    {
        std::unique_lock<CTurnLock> control(m_ControlLock, std::defer_lock);
        TakeTurnForCapture(control);
        nRet = m_bClosedByOwner ? RET_DEVICECLOSED : BeginCapture(bEmptyFirst, frame);
    }
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // The wind-down takes its turn also when the catch throws (memory
    // lacking), so the preview does not stay paused.
    struct WindDown {
        CDevice& device;
        ~WindDown() {
            device.Controlled([this] {
                device.EndCapture();
                return RET_SUCCESS;
            });
        }
    } windDown{*this};
    return CatchForCapture(kind, pBuffer, read, pBytesRead, frame);
}

int CDevice::BeginCapture(bool bEmptyFirst, CaptureFrame& frame) {
    // A preview that runs is paused also when the capture record is already
    // active (its own could not be programmed back after an earlier
    // capture): its thread never catches while a capture does.
    if (m_Preview.nStatus == PreviewState::kRunning) {
        const int nRet = PauseEngine();
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        m_bResumeAfterCaptures = true;
    }
    {
        std::lock_guard<std::mutex> gate(m_CaptureGateMutex);
        ++m_nCapturesReading;
    }
    // Without a preview the capture record stays active afterwards, as after
    // a stop (a restart that failed leaves the preview record active).
    const int nRet = SelectFieldOfView(kCaptureFov);
    if (nRet != RET_SUCCESS && nRet != RET_NOTSUPPORT) {
        EndCapture();
        return nRet;
    }
    if (bEmptyFirst) {
        EmptyFrameBuffer();
    }
    // The record is the one the caller's buffer was sized for; the output
    // mode, the Bayer mode and the bit count change in the control order
    // too, so the caller's size query and this capture see the same ones.
    frame.fov = m_Fov[m_nActiveFov];
    frame.nOutputMode = m_nOutputMode;
    frame.nBayerMode = m_nBayerModeEffective;
    frame.nBitCount = GetOutputBitCount();
    frame.nLayout = m_nFrameLayout.load();
    return RET_SUCCESS;
}

void CDevice::EndCapture() {
    {
        std::lock_guard<std::mutex> gate(m_CaptureGateMutex);
        if (--m_nCapturesReading > 0) {
            return;
        }
    }
    m_CaptureGateChanged.notify_all();
    const bool bResume = m_bResumeAfterCaptures;
    m_bResumeAfterCaptures = false;
    if (m_Preview.nStatus == PreviewState::kStopped) {
        return;
    }
    SelectFieldOfView(kPreviewFov);
    if (bResume && m_Preview.nStatus == PreviewState::kPaused) {
        ResumeEngine();
    }
}

namespace {
// Gives up the control turn (to the calls behind) while waiting, at most
// nBoundMs, until done; then takes the turn again. The gate is held on entry
// and on return, and never while the turn is taken.
template <typename Done>
void WaitWithoutTurn(std::unique_lock<CTurnLock>& control, std::unique_lock<std::mutex>& gate,
                     std::condition_variable& changed, uint32_t nBoundMs, Done done) {
    gate.unlock();
    control.unlock();
    gate.lock();
    changed.wait_for(gate, std::chrono::milliseconds(nBoundMs), done);
    gate.unlock();
    control.lock();
    gate.lock();
}
}  // namespace

void CDevice::TakeTurnAfterReads(std::unique_lock<CTurnLock>& control,
                                 const std::function<bool()>& unchanged) {
    const bool bNested = m_ControlLock.HeldByThisThread();
    control.lock();
    // Asked with the turn held, without the gate (it reads the device's
    // state under the locks of its own).
    const auto changesNothing = [&unchanged] { return unchanged && unchanged(); };
    if (bNested || changesNothing()) {
        return;
    }
    std::unique_lock<std::mutex> gate(m_CaptureGateMutex);
    if (m_nCapturesReading == 0) {
        return;
    }
    ++m_nChangesWaiting;
    WaitWithoutTurn(control, gate, m_CaptureGateChanged, ReadWaitBoundMs(),
                    [this] { return m_nCapturesReading == 0; });
    --m_nChangesWaiting;
    // The captures that read change in the turn only, which is held again.
    const bool bStillReading = m_nCapturesReading > 0;
    gate.unlock();
    m_CaptureGateChanged.notify_all();
    if (bStillReading && !changesNothing()) {
        // The bound ran out with captures still reading, and this call
        // changes the frames (asked again: a call that went ahead meanwhile
        // may have made its change): the frames they get may be of the
        // layout it makes, so none of them is handed out (CatchForCapture).
        ++m_nFrameLayout;
    }
}

void CDevice::TakeTurnForCapture(std::unique_lock<CTurnLock>& control) {
    const bool bNested = m_ControlLock.HeldByThisThread();
    control.lock();
    std::unique_lock<std::mutex> gate(m_CaptureGateMutex);
    if (bNested || m_nChangesWaiting == 0) {
        return;
    }
    // A change waits for the reads to end: this capture lets it go first.
    WaitWithoutTurn(control, gate, m_CaptureGateChanged, ReadWaitBoundMs(),
                    [this] { return m_nChangesWaiting == 0; });
}

int CDevice::CatchForCapture(CaptureKind kind, uint8_t* pBuffer, FrameRead read, int* pBytesRead,
                             const CaptureFrame& frame) {
    // Every size comes from the capture's own copy: a window set, a 16-bit
    // switch or a mode change of another thread while the frame is read
    // makes the frame the wrong size (a failure), never a larger one.
    // A frame that arrives after a change of the frames went ahead of this
    // read (its wait for the read ran out) may be of the new layout, even
    // when its size fits: it is not handed out.
    const auto checkLayout = [&](int nRet) {
        return nRet == RET_SUCCESS && m_nFrameLayout.load() != frame.nLayout ? RET_BADFRAME : nRet;
    };
    if (kind == CaptureKind::Raw || frame.nOutputMode == kOutputRaw) {
        return checkLayout(
            CatchRawData(pBuffer, frame.fov, false, read, pBytesRead, frame.nOwnerCloses));
    }
    std::unique_ptr<uint8_t[]> pRaw(new (std::nothrow) uint8_t[frame.fov.ulTotalBytes]);
    if (!pRaw) {
        return RET_MALLOCFAIL;
    }
    const int nRet = checkLayout(
        CatchRawData(pRaw.get(), frame.fov, false, read, pBytesRead, frame.nOwnerCloses));
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    RawToRgb(pRaw.get(), frame.fov, frame.nBayerMode, frame.nBitCount, pBuffer);
    return RET_SUCCESS;
}

int CDevice::CatchRawData(uint8_t* pBuffer, const FieldOfView& fov, bool bPreview8) {
    return CatchRawData(pBuffer, fov, bPreview8, FrameRead::Plain, nullptr,
                        m_Transport.OwnerCloses());
}

int CDevice::CatchRawData(uint8_t* pBuffer, const FieldOfView& fov, bool bPreview8, FrameRead read,
                          int* pBytesRead, uint32_t nOwnerCloses) {
    if (pBuffer == nullptr) {
        return RET_PARAMERROR;
    }
    // The frame is read, and a failed read recovered, with no lock of the
    // device held but the read lock of the read itself: the buffer belongs to
    // the caller and the record is the caller's copy, so nothing here waits
    // for the camera while another call waits for a lock. The raw-post lock
    // guards only the post chain of a frame that has arrived.
    if (m_bDropNextFrame.exchange(false) && !IsTriggeredWorkingMode(m_Fpga.WorkingMode())) {
        // The first frame of a changed sensor window may still show the old
        // one: it is read into the caller's buffer (it is of this record)
        // and dropped. Its failure is not the read's: the frame is read next.
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++DropOneFrame.");
        const int nDropped =
            CatchFrame(pBuffer, fov.ulTotalBytes, FrameRead::Plain, nullptr, nOwnerCloses);
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--DropOneFrame. ( Return = %d)", nDropped);
    }
    int nBytesRead = 0;
    const int nRet = CatchFrame(pBuffer, fov.ulTotalBytes, read, &nBytesRead, nOwnerCloses);
    if (pBytesRead != nullptr) {
        *pBytesRead = nBytesRead;
    }
    // A counted stream read hands on what arrived, also a short frame.
    const bool bPostProcess =
        nRet == RET_SUCCESS || (read == FrameRead::StreamCounted && nBytesRead > 0);
    if (bPostProcess) {
        plat::CriticalSectionLock rawPost(m_RawPostLock);
        // The record's own sample size, which sized the buffer.
        if (fov.ulTotalBytes > fov.ulTotalPixels) {
            RawPostProcess16(pBuffer, fov.nWidth, fov.nHeight, bPreview8);
        } else {
            RawPostProcess(pBuffer, fov.nWidth, fov.nHeight, fov.ulTotalBytes);
        }
    }
    return nRet;
}

bool CDevice::ClosedByOwnerSince(uint32_t nOwnerCloses) const {
    return m_bClosedByOwner || m_Transport.OwnerCloses() != nOwnerCloses;
}

bool CDevice::CameraReadyForRead() const {
    return m_Transport.IsOpen() && !m_Transport.CameraGone();
}

int CDevice::RecoverForRead(uint32_t nOwnerCloses) {
    const int nRet = m_Bus.Recover(nOwnerCloses);
    // The reads that waited for this recovery go by its outcome.
    ++m_nRecoveries;
    return ClosedByOwnerSince(nOwnerCloses) ? RET_DEVICECLOSED : nRet;
}

int CDevice::FindCameraForRead(uint32_t nOwnerCloses) {
    if (ClosedByOwnerSince(nOwnerCloses)) {
        return RET_DEVICECLOSED;
    }
    const uint32_t nRecoveries = m_nRecoveries.load();
    if (CameraReadyForRead()) {
        return RET_SUCCESS;
    }
    TurnLockGuard reads(m_Transport.ReadLock());
    return FindCameraWithReadLock(nOwnerCloses, nRecoveries);
}

int CDevice::FindCameraWithReadLock(uint32_t nOwnerCloses, uint32_t nRecoveries) {
    if (ClosedByOwnerSince(nOwnerCloses)) {
        return RET_DEVICECLOSED;
    }
    if (m_nRecoveries.load() != nRecoveries) {
        // Another read recovered the camera while this one waited: one
        // recovery serves them all, and its outcome is this read's.
        return CameraReadyForRead() ? RET_SUCCESS : RET_RECOVERY_FAIL;
    }
    if (CameraReadyForRead()) {
        return RET_SUCCESS;
    }
    const int nRet = RecoverForRead(nOwnerCloses);
    if (nRet == RET_RECOVERY_SUCCESS) {
        return RET_SUCCESS;
    }
    return nRet == RET_DEVICECLOSED ? RET_DEVICECLOSED : RET_RECOVERY_FAIL;
}

int CDevice::CatchFrame(uint8_t* pBuffer, uint32_t nBytes, FrameRead read, int* pBytesRead,
                        uint32_t nOwnerCloses) {
    // The read, and the reset or recovery its failure calls for, take one
    // turn on the read lock: no read meets another read's reset (which would
    // abort it) or recovery (which releases the handle), and the reads that
    // waited for a recovery go by its outcome. No lock but the read lock is
    // held meanwhile. A read of the camera as its owner had it open at
    // nOwnerCloses that begins after ZDQ_Close, or that a close ends (also
    // when the owner opens the camera again at once), gives RET_DEVICECLOSED
    // and recovers nothing.
    const uint32_t nRecoveries = m_nRecoveries.load();
    TurnLockGuard reads(m_Transport.ReadLock());
    const int nFound = FindCameraWithReadLock(nOwnerCloses, nRecoveries);
    if (nFound != RET_SUCCESS) {
        if (nFound == RET_RECOVERY_FAIL) {
            LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::--CatchOneFrame Error! (RET_RECOVERY_FAIL)");
        }
        return nFound;
    }
    if (pBuffer == nullptr || nBytes == 0) {
        return RET_PARAMERROR;
    }
    if (m_bFrameFailed && IsLineSensorType(m_nDeviceType)) {
        // A failed read may have left a segment's black level off.
        AwaibaAutoBlackLevelAllSeg();
    }
    int nRet;
    switch (read) {
        case FrameRead::Plain:
            nRet = m_Bus.Bus_CatchOneFrame(pBuffer, nBytes);
            break;
        case FrameRead::Stream:
            nRet = m_Bus.Bus_CatchOneFrameIoctl(pBuffer, nBytes);
            break;
        case FrameRead::StreamCounted:
        default:
            nRet = m_Bus.Bus_CatchOneFrameNoCmdEx(pBuffer, pBytesRead, nBytes);
            break;
    }
    if (nRet == RET_SUCCESS) {
        return RET_SUCCESS;
    }
    if (ClosedByOwnerSince(nOwnerCloses)) {
        // ZDQ_Close ended the read (also one that waited without bound):
        // the camera is not this read's any more, nothing is recovered.
        return RET_DEVICECLOSED;
    }
    m_Transport.CancelIo();
    switch (nRet) {
        case RET_FAIL:
            m_bFrameFailed = true;
            return RecoverForRead(nOwnerCloses);
        case RET_INVALIDFRAME:
        case RET_ZEROFRAME:
            m_Bus.ResetDeviceAndHost();
            return nRet;
        case RET_IOERROR:
            if (Recover()) {
                // The controller aborted the transfer: it is restarted, and
                // the camera is found again and given back its registers.
                m_Vendor.VendorCmd_ResetFx3();
                plat::SleepMs(kAbortedReadResetPauseMs);
                return RecoverForRead(nOwnerCloses);
            }
            break;
        default:
            if (Recover()) {
                return RecoverForRead(nOwnerCloses);
            }
            break;
    }
    // Recovery off: the plain reset, and the read's own result.
    if (read == FrameRead::Plain || !m_Transport.StreamStarted()) {
        m_Bus.ResetDeviceAndHost();
    }
    return nRet;
}

int CDevice::EmptyFrameBuffer() {
    const bool bSoftwareTrigger =
        IsSoftwareTriggerWorkingMode(m_Fpga.CameraValue(FPGAREG_WORKING_MODE));
    if (!m_Capability.Has(FpgaCap::bmEmptyFrameBuffer) || bSoftwareTrigger) {
        return RET_NOTSUPPORT;
    }
    // The sensor lock for the sensor's follow-up of the working-mode write.
    plat::CriticalSectionLock sensor(m_SensorLock);
    plat::CriticalSectionLock bus(BusLock());
    const bool bStreaming = m_Transport.StreamStarted();
    if (bStreaming) {
        m_Vendor.VendorCmd_StopAcq();
    }
    // The command bit goes with the mode as it is when the register is
    // written, not as it was read above (a trigger-mode write may fall in
    // between).
    const int nRet =
        m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, WORKINGMODE_EMPTY_FRAME_BUFFER, 0);
    if (bStreaming) {
        if (m_nDeviceType != kTypeWithoutStreamReset) {
            m_Vendor.VendorCmd_ResetDevice();
        }
        m_Transport.UsbdCmd_Reset();
        m_Vendor.VendorCmd_StartAcq();
    }
    return nRet;
}

bool CDevice::SupportsStreamMode() const {
    return m_Capability.Has(FpgaCap::bmStreamMode) && m_Transport.NewDriver();
}

int CDevice::StreamStart() {
    if (!SupportsStreamMode()) {
        return RET_NOTSUPPORT;
    }
    if (m_Transport.StreamStarted()) {
        return RET_SUCCESS;
    }
    const int nRet = m_Vendor.VendorCmd_StartAcq();
    if (nRet == RET_SUCCESS) {
        m_Transport.SetStreamStarted(true);
    }
    return nRet;
}

int CDevice::StreamStop() {
    if (!SupportsStreamMode()) {
        return RET_NOTSUPPORT;
    }
    m_Transport.SetStreamStarted(false);
    return m_Vendor.VendorCmd_StopAcq();
}
