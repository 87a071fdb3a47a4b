/*
 * Implements one camera's USB link over the driver's C interface. Opening picks a driver device
 * number whose named claim is free and claims it; once an identity is set, it accepts only a
 * camera that answers with that identity, so recovery after an unplug can find the same camera on
 * a new number. Open, Close, ReleaseLostDevice and FindLostDevice change the handle and the claim
 * only under m_HandleMutex. Requests and reads load the atomic handle without that lock and report
 * RET_DEVICECLOSED when it is null. The owner-close counter lets a recovery that began before a
 * Close and Open see that the camera is no longer its own.
 */
#include "usb/UsbTransport.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "capability/DeviceType.h"
#include "platform/ErrorText.h"
#include "usb/DriverNames.h"

namespace {

constexpr uint8_t kRequestTypeIn = 0xC0;
constexpr uint8_t kRequestDeviceInformation = 0xC9;
constexpr uint16_t kDeviceInformationLength = 5;

// Writes v least significant byte first; e.g. 0x00000140 becomes 40 01 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Stores the driver's error number where LogLastError() finds it.
void KeepDriverError() {
    plat::SetLastError(mlusb_get_last_error());
}

// Completion of one vendor request. The driver may signal it from a thread of
// its own, even after the request was reported complete, so the record it
// signals is shared: the driver's reference is released by the callback.
struct RequestCompletion {
    // Auto-reset and set once by SignalRequest; the waiting thread keeps its own shared_ptr, so
    // the record outlives both the wait and a late signal.
    plat::Event done{plat::Event::Mode::AutoReset};
};

// pContext is the heap shared_ptr made in SendVendorRequest; deleting it after Set drops the
// driver's reference, so the record is freed by whichever of caller and callback lets go last.
void SignalRequest(void* pContext) {
    auto* pRef = static_cast<std::shared_ptr<RequestCompletion>*>(pContext);
    (*pRef)->done.Set();
    delete pRef;
}

// Frame reads use m_ReadEvent, which lives as long as the transport, so nothing is freed here.
void SignalReadEvent(void* pContext) {
    static_cast<plat::Event*>(pContext)->Set();
}

}  // namespace

// Packs the setup packet into the driver's record: value, length and index as 32-bit little-endian
// words at bytes 0, 4 and 8, request and request type at 12 and 13, the direction bit at 14, and
// the data address at 15 to 22. The rest stays zero from the memset.
void BuildVendorRequest(const SetupPacket& packet, const void* pData,
                        uint8_t record[MLUSB_VENDOR_REQUEST_SIZE]) {
    std::memset(record, 0, MLUSB_VENDOR_REQUEST_SIZE);
    PutLe32(record + 0, packet.wValue);
    PutLe32(record + 4, packet.wLength);
    PutLe32(record + 8, packet.wIndex);
    record[12] = packet.bRequest;
    record[13] = packet.bmRequestType;
    // Keeps only the top bit of bmRequestType: 0xC0 gives 0x80 (device to host), 0x40 gives 0
    // (host to device).
    record[14] = packet.bmRequestType & 0x80;
    // The address always takes 8 little-endian bytes; on a 32-bit build the upper four are zero.
    const uint64_t nAddress = reinterpret_cast<uintptr_t>(pData);
    for (int i = 0; i < 8; ++i) {
        record[15 + i] = static_cast<uint8_t>(nAddress >> (8 * i));
    }
}

// Keeps a reference to the owner's log pointer, not its value, so a later switch of that pointer
// reaches every log line.
CUsbTransport::CUsbTransport(CLog* const& rpLog) : m_rpLog(rpLog) {}

CUsbTransport::~CUsbTransport() {
    Close();
}

// Opens first and then checks the claim; when the claim exists the handle is closed again, so a
// device in another object's or process's use is not kept open. An open failure leaves the
// driver's error for LogLastError.
MlUsbHandle CUsbTransport::OpenUnclaimed(int nDriverNumber) {
    MlUsbHandle hDevice = mlusb_open(DriverDevicePath(nDriverNumber).c_str());
    if (hDevice == nullptr) {
        KeepDriverError();
        return nullptr;
    }
    if (plat::NamedClaim::Exists(CameraClaimName(nDriverNumber))) {
        mlusb_close(hDevice);  // taken by another device object or process
        return nullptr;
    }
    return hDevice;
}

bool CUsbTransport::TakeDevice(MlUsbHandle hDevice, int nDriverNumber) {
    // On failure the handle is closed here, so callers must not close it again.
    if (!m_Claim.Create(CameraClaimName(nDriverNumber))) {
        mlusb_close(hDevice);  // a camera that cannot be claimed is not taken
        return false;
    }
    // The read state is set up by each read (ReadFrame).
    m_nDriverNumber = nDriverNumber;
    // A fresh handle clears the gone-mark, so CameraGone() stays false until a request on this
    // handle reports not-connected.
    m_hGone = nullptr;
    // Stored last, after the driver number; both are sequentially consistent atomics, so a thread
    // that sees the handle also sees the number.
    m_hDevice = hDevice;
    return true;
}

int CUsbTransport::Open() {
    std::lock_guard<std::mutex> lock(m_HandleMutex);
    // An open transport is left as it is; only the owner's close mark is cleared, so recovery may
    // again release and refind it.
    if (IsOpen()) {
        m_bClosedByOwner = false;
        return RET_SUCCESS;
    }
    if (m_bIdentityKnown) {
        // Another camera in this camera's place would be driven with this
        // camera's settings and read as this camera's frames.
        if (TakeOwnCamera() != RET_SUCCESS) {
            return RET_FAIL;
        }
        m_bClosedByOwner = false;
        return RET_SUCCESS;
    }
    // No identity yet: the first number that opens unclaimed and can be claimed wins; e.g. with 0
    // claimed by another process and 1 free, driver number 1 is taken.
    for (int i = 0; i < MLUSB_MAX_DEVICES; ++i) {
        MlUsbHandle hDevice = OpenUnclaimed(i);
        if (hDevice != nullptr && TakeDevice(hDevice, i)) {
            m_bClosedByOwner = false;
            return RET_SUCCESS;
        }
    }
    return RET_FAIL;
}

int CUsbTransport::Close() {
    std::lock_guard<std::mutex> lock(m_HandleMutex);
    // The count rises before the release, so a recovery holding the old count fails its check in
    // ReleaseLostDevice or FindLostDevice.
    m_bClosedByOwner = true;
    ++m_nOwnerCloses;
    ReleaseLocked();
    return RET_SUCCESS;
}

int CUsbTransport::ReleaseLostDevice(uint32_t nOwnerCloses) {
    std::lock_guard<std::mutex> lock(m_HandleMutex);
    // A recovery that read count 3 while the owner closed and reopened (count 4) is refused, so it
    // cannot release the owner's newly opened camera.
    if (m_bClosedByOwner || m_nOwnerCloses != nOwnerCloses) {
        return RET_DEVICECLOSED;
    }
    ReleaseLocked();
    return RET_SUCCESS;
}

void CUsbTransport::ReleaseLocked() {
    // exchange publishes null to lock-free readers before the close, and a second release finds
    // null and skips mlusb_close.
    MlUsbHandle hDevice = m_hDevice.exchange(nullptr);
    if (hDevice != nullptr) {
        // Closing completes every pending operation of the handle; a read it
        // ends returns once its completion has come.
        mlusb_close(hDevice);
    }
    // The claim is dropped only after the handle is closed, so another object can take this number
    // only then.
    m_Claim.Close();
    m_nDriverNumber = -1;
}

int CUsbTransport::QueryIdentity(MlUsbHandle hDevice, DeviceIdentity& identity) {
    uint8_t reply[kDeviceInformationLength];
    // Filled with 0xFF, so a reply that writes no bytes leaves status 0xFF and fails the status
    // check.
    std::memset(reply, 0xFF, sizeof(reply));
    const SetupPacket packet{kRequestTypeIn, kRequestDeviceInformation, 0, 0,
                             kDeviceInformationLength};
    // The reply buffer goes to the driver as the ioctl's output buffer.
    const int nRet = SendVendorRequest(hDevice, packet, reply, false);
    if (nRet != RET_SUCCESS) {
        LogPrint(g_pLog, LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_GetDeviceInformation Fail! ( VendorCmd Error )");
        return nRet;
    }
    // Byte 0 is the camera's status; any nonzero value fails the request.
    if (reply[0] != 0) {
        LogPrint(g_pLog, LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_GetDeviceInformation Fail! ( VendorCmd Status Error )");
        return RET_FAIL;
    }
    identity.nDeviceType = reply[1];
    identity.nSerial = reply[2];
    // Bytes 3 and 4 form a little-endian word; e.g. 0x10, 0x02 give 0x0210.
    identity.wFirmwareVersion = static_cast<uint16_t>(reply[3] | (reply[4] << 8));
    LogPrint(g_pLog, LOGLEVEL_NORMAL,
             L"ZDQAPI::--VendorCmd_GetDeviceInformation Success. ( %d, 0x%04x, 0x%04x )",
             identity.nDeviceType, identity.nSerial, identity.wFirmwareVersion);
    return RET_SUCCESS;
}

bool CUsbTransport::IsBootLoaderDescriptor(const uint8_t descriptor[18]) {
    constexpr uint16_t kBootLoaderVendorId = 0x04B4;
    constexpr uint16_t kBootLoaderProductId = 0x8613;
    // Vendor and product IDs sit little-endian at offsets 8 to 11 of the standard device
    // descriptor.
    const uint16_t wVendor = static_cast<uint16_t>(descriptor[8] | descriptor[9] << 8);
    const uint16_t wProduct = static_cast<uint16_t>(descriptor[10] | descriptor[11] << 8);
    return wVendor == kBootLoaderVendorId && wProduct == kBootLoaderProductId;
}

bool CUsbTransport::IsOwnCamera(MlUsbHandle hDevice) {
    // A camera without firmware is recognised by the descriptor's IDs alone, so any such device
    // matches.
    if (m_Identity.nDeviceType == kDeviceTypeBootLoader) {
        uint8_t descriptor[18] = {};
        uint32_t nReturned = 0;
        return mlusb_ioctl(hDevice, MLUSB_IOCTL_GET_DESCRIPTOR, nullptr, 0, descriptor, 18,
                           &nReturned, nullptr) != 0 &&
               IsBootLoaderDescriptor(descriptor);
    }
    DeviceIdentity found;
    if (QueryIdentity(hDevice, found) != RET_SUCCESS) {
        return false;
    }
    // All three fields must match; the same type and firmware with another serial is another
    // camera.
    if (found == m_Identity) {
        return true;
    }
    LogPrint(m_rpLog, LOGLEVEL_ERROR,
             L"ZDQAPI::**Dismatch Lost Device! ( DeviceType = 0x%x, Serials = %d, "
             L"FirmwareVersion = 0x%x",
             found.nDeviceType, found.nSerial, found.wFirmwareVersion);
    return false;
}

int CUsbTransport::TakeOwnCamera() {
    // Handles of other cameras are closed here; a matching camera whose claim cannot be created is
    // closed by TakeDevice, and the scan goes on.
    for (int i = 0; i < MLUSB_MAX_DEVICES; ++i) {
        MlUsbHandle hDevice = OpenUnclaimed(i);
        if (hDevice == nullptr) {
            continue;
        }
        if (!IsOwnCamera(hDevice)) {
            mlusb_close(hDevice);
        } else if (TakeDevice(hDevice, i)) {
            return RET_SUCCESS;
        }
    }
    return RET_FAIL;
}

int CUsbTransport::FindLostDevice(uint32_t nOwnerCloses) {
    std::lock_guard<std::mutex> lock(m_HandleMutex);
    // Same stale-count check as ReleaseLostDevice, answered RET_FAIL instead.
    if (m_bClosedByOwner || m_nOwnerCloses != nOwnerCloses) {
        return RET_FAIL;
    }
    // A camera already open is kept as it is, with no scan and no log line.
    if (IsOpen()) {
        return RET_SUCCESS;
    }
    if (TakeOwnCamera() != RET_SUCCESS) {
        return RET_FAIL;
    }
    LogPrint(m_rpLog, LOGLEVEL_ERROR,
             L"ZDQAPI::**Find Lost Device Success. ( DeviceType = 0x%x, Serials = %d, "
             L"FirmwareVersion = 0x%x",
             m_Identity.nDeviceType, m_Identity.nSerial, m_Identity.wFirmwareVersion);
    return RET_SUCCESS;
}

int CUsbTransport::GetDeviceDescriptor(uint8_t descriptor[18]) {
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::++UsbdCmd_GetDeviceDesriptor.");
    // Loaded once, so the check and the ioctl use the same handle value.
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        LogPrint(m_rpLog, LOGLEVEL_ERROR,
                 L"ZDQAPI::--UsbdCmd_GetDeviceDesriptor Error! ( Invalid Handle )");
        return RET_DEVICECLOSED;
    }
    uint32_t nReturned = 0;
    if (!mlusb_ioctl(hDevice, MLUSB_IOCTL_GET_DESCRIPTOR, nullptr, 0, descriptor, 18, &nReturned,
                     nullptr)) {
        KeepDriverError();
        DebugPrint(false, LOGLEVEL_ERROR, L"ZDQAPI::--UsbdCmd_GetDeviceDesriptor Error!");
        return RET_FAIL;
    }
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::--UsbdCmd_GetDeviceDesriptor (Success).");
    return RET_SUCCESS;
}

int CUsbTransport::GetDriveVersion(uint32_t* pVersion) {
    // Cleared first, so every failure path leaves the flag false.
    m_bNewDriver = false;
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        LogPrint(m_rpLog, LOGLEVEL_ERROR,
                 L"ZDQAPI::--UsbdCmd_GetDriveVersion Error! ( Invalid Handle )");
        return RET_DEVICECLOSED;
    }
    uint8_t bytes[4] = {};
    uint32_t nReturned = 0;
    if (!mlusb_ioctl(hDevice, MLUSB_IOCTL_GET_DRIVER_VERSION, nullptr, 0, bytes, 4, &nReturned,
                     nullptr)) {
        KeepDriverError();
        LogPrint(m_rpLog, LOGLEVEL_ERROR, L"ZDQAPI::--UsbdCmd_GetDriveVersion Error!");
        return RET_FAIL;
    }
    // Little-endian; e.g. bytes 00 00 00 08 give 0x08000000, above kNewDriverVersionAbove
    // (0x07FFFFFF), so the new-driver flag is set.
    const uint32_t nVersion = static_cast<uint32_t>(bytes[0]) | (bytes[1] << 8) | (bytes[2] << 16) |
                              (static_cast<uint32_t>(bytes[3]) << 24);
    LogPrint(m_rpLog, LOGLEVEL_NORMAL,
             L"ZDQAPI::--UsbdCmd_GetDriveVersion nDriveVersion=0x%08X (Success).", nVersion);
    m_bNewDriver = nVersion > kNewDriverVersionAbove;
    if (pVersion != nullptr) {
        *pVersion = nVersion;
    }
    return RET_SUCCESS;
}

int CUsbTransport::SendVendorRequest(MlUsbHandle hDevice, const SetupPacket& packet, void* pData,
                                     bool bDataInRecord) {
    uint8_t record[MLUSB_VENDOR_REQUEST_SIZE];
    BuildVendorRequest(packet, pData, record);
    // The record has two owners: this frame and the heap shared_ptr passed as context, which
    // SignalRequest releases.
    auto pCompletion = std::make_shared<RequestCompletion>();
    MlUsbOverlapped overlapped{};
    overlapped.on_complete = SignalRequest;
    overlapped.context = new std::shared_ptr<RequestCompletion>(pCompletion);
    // With bDataInRecord the data travels only by the address in the record, and the ioctl gets no
    // output buffer.
    void* pOut = bDataInRecord ? nullptr : pData;
    const uint32_t nOutLength = bDataInRecord ? 0 : packet.wLength;
    uint32_t nReturned = 0;
    if (mlusb_ioctl(hDevice, MLUSB_IOCTL_VENDOR_REQUEST, record, MLUSB_VENDOR_REQUEST_SIZE, pOut,
                    nOutLength, &nReturned, &overlapped)) {
        // Completed at once; its completion follows (a request whose
        // completion never comes is not trusted).
        return pCompletion->done.Wait(kVendorRequestWaitMs) ? RET_SUCCESS : RET_FAIL;
    }
    const uint32_t nError = mlusb_get_last_error();
    // Stores the error, and marks the handle gone on not-connected, before either failure path.
    KeepRequestError(hDevice, nError);
    if (nError != MLUSB_ERROR_IO_PENDING) {
        // Not accepted: the driver never calls the completion.
        delete static_cast<std::shared_ptr<RequestCompletion>*>(overlapped.context);
        return RET_FAIL;
    }
    // A control transfer must complete at once; one left pending fails. It
    // still owns the buffer and the completion record in this frame, so it
    // is cancelled, and the cancellation returns only once it has completed.
    // A cancel fails when another thread has closed the handle since the
    // request began: that close completes the request (after the handle's
    // other operations), and its completion is awaited here.
    if (!mlusb_cancel_io(hDevice)) {
        pCompletion->done.Wait(plat::kInfinite);
    }
    // A request left pending is always RET_FAIL, whether it was cancelled or finished during the
    // cancel.
    return RET_FAIL;
}

// Takes neither the handle lock nor the bus lock, like VendorCmd.
int CUsbTransport::QueryIdentity(DeviceIdentity& identity) {
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        return RET_DEVICECLOSED;
    }
    return QueryIdentity(hDevice, identity);
}

int CUsbTransport::VendorCmd(const SetupPacket& packet, void* pData) {
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        return RET_DEVICECLOSED;
    }
    return SendVendorRequest(hDevice, packet, pData, false);
}

int CUsbTransport::VendorCmdLocked(const SetupPacket& packet, void* pData) {
    // The bus lock is taken before the handle is loaded, so locked requests are serialised whether
    // or not the handle is open.
    plat::CriticalSectionLock lock(m_BusLock);
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        return RET_DEVICECLOSED;
    }
    return SendVendorRequest(hDevice, packet, pData, true);
}

int CUsbTransport::FrameReadError(uint32_t nError) {
    plat::SetLastError(nError);
    LogPrint(m_rpLog, LOGLEVEL_ERROR, L"System IO Error, code = 0x%08X", nError);
    LogLastError(m_rpLog, LOGLEVEL_ERROR);
    // Only an aborted read maps to RET_IOERROR; every other driver error is RET_FAIL.
    return nError == MLUSB_ERROR_OPERATION_ABORTED ? RET_IOERROR : RET_FAIL;
}

int CUsbTransport::ReadFrame(FrameReadMethod method, void* pBuffer, uint32_t nBytes,
                             uint32_t* pReal) {
    // Held for the whole read, including any wait after a cancel, so m_ReadEvent and
    // m_ReadOverlapped serve one read at a time.
    TurnLockGuard lock(m_ReadLock);
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        return RET_DEVICECLOSED;
    }
    // The read keeps the time-out it began with, and tells it to the calls
    // that wait for it until it returns.
    const uint32_t nTimeOutMs = m_nCaptureTimeOut;
    // Its destructor sets the published time-out back to 0 on every return path, errors and
    // time-outs included.
    struct PendingTimeOut {
        std::atomic<uint32_t>& nMs;
        ~PendingTimeOut() { nMs = 0; }
    } pending{m_nPendingReadTimeOut};
    pending.nMs = nTimeOutMs;
    // The event is manual-reset, so it must be cleared before the read; a leftover signal would
    // end the wait at once.
    m_ReadEvent.Reset();
    // A fresh overlapped record for each read, so no state of the previous read carries over.
    m_ReadOverlapped = MlUsbOverlapped{};
    m_ReadOverlapped.on_complete = SignalReadEvent;
    m_ReadOverlapped.context = &m_ReadEvent;
    uint32_t nRead = 0;
    const int bDone = method == FrameReadMethod::ReadFile
                          ? mlusb_read(hDevice, pBuffer, nBytes, &nRead, &m_ReadOverlapped)
                          : mlusb_ioctl(hDevice, MLUSB_IOCTL_STREAM_READ, nullptr, 0, pBuffer,
                                        nBytes, &nRead, &m_ReadOverlapped);
    if (bDone) {
        // Completed at once; its completion is awaited so that it cannot
        // signal the next read.
        m_ReadEvent.Wait(nTimeOutMs);
    } else {
        const uint32_t nError = mlusb_get_last_error();
        if (nError != MLUSB_ERROR_IO_PENDING) {
            return FrameReadError(nError);
        }
        // False means the time-out ran out with no completion.
        if (!m_ReadEvent.Wait(nTimeOutMs)) {
            LogPrint(m_rpLog, LOGLEVEL_ERROR,
                     L"ZDQAPI::**Bus_CatchOneFrame Error! ( Wait TimeOut %dms )",
                     static_cast<int>(nTimeOutMs));
            // The read must not outlive the call: the caller frees or reuses
            // the buffer. Cancelling returns once the read has completed. A
            // cancel fails when another thread has closed the handle since
            // the read began (the owner's close): that close completes the
            // read, once the driver is done writing the frame, and its
            // completion is awaited here.
            if (!mlusb_cancel_io(hDevice)) {
                KeepDriverError();
                m_ReadEvent.Wait(plat::kInfinite);
            }
            return RET_TIMEOUT;
        }
        // The completion has already been signalled, so this only collects the byte count and the
        // error.
        if (!mlusb_get_overlapped_result(hDevice, &m_ReadOverlapped, &nRead, 1)) {
            return FrameReadError(mlusb_get_last_error());
        }
    }
    if (pReal != nullptr) {
        *pReal = nRead;
    }
    // Only the exact size succeeds; e.g. asking 614400 bytes and getting 307200 is
    // RET_INVALIDFRAME, and getting 0 is RET_ZEROFRAME.
    if (nRead == nBytes) {
        LogPrint(m_rpLog, LOGLEVEL_FRAME,
                 L"ZDQAPI::--Bus_CatchOneFrame Success! ( Need = %04d, Read = %04d )", nBytes,
                 nRead);
        return RET_SUCCESS;
    }
    if (nRead != 0) {
        LogPrint(m_rpLog, LOGLEVEL_ERROR,
                 L"ZDQAPI::--Bus_CatchOneFrame Error! ( Invalid Frame Need %d, Real: %d )", nBytes,
                 nRead);
        return RET_INVALIDFRAME;
    }
    LogPrint(m_rpLog, LOGLEVEL_ERROR, L"ZDQAPI::--Bus_CatchOneFrame Error! ( RET_ZEROFRAME )");
    return RET_ZEROFRAME;
}

int CUsbTransport::CancelIo() {
    MlUsbHandle hDevice = m_hDevice.load();
    if (hDevice == nullptr) {
        return RET_DEVICECLOSED;
    }
    // A failed cancel is only logged; the result is still 1.
    if (!mlusb_cancel_io(hDevice)) {
        KeepDriverError();
        LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::++CancelIo Fail!");
        LogLastError(m_rpLog, LOGLEVEL_NORMAL);
    }
    return RET_SUCCESS;
}

void CUsbTransport::KeepRequestError(MlUsbHandle hDevice, uint32_t nError) {
    plat::SetLastError(nError);
    if (nError == MLUSB_ERROR_DEVICE_NOT_CONNECTED) {
        // Recorded per handle, so a handle opened later reads as not gone.
        m_hGone = hDevice;
    }
}

int CUsbTransport::PlainControl(uint32_t nCode, const wchar_t* pszEnter, const wchar_t* pszLeave) {
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, pszEnter);
    MlUsbHandle hDevice = m_hDevice.load();
    // Only the clear-feature code logs its own handle and failure lines; the other codes have only
    // the enter and leave strings.
    const bool bClearFeature = nCode == MLUSB_IOCTL_CLEAR_FEATURE;
    if (hDevice == nullptr) {
        if (bClearFeature) {
            LogPrint(m_rpLog, LOGLEVEL_NORMAL,
                     L"ZDQAPI::--UsbdCmd_ClearFeature Error! ( Invalid Handle )");
        }
        return RET_DEVICECLOSED;
    }
    uint32_t nReturned = 0;
    // Made without an overlapped record, unlike vendor requests and frame reads.
    if (!mlusb_ioctl(hDevice, nCode, nullptr, 0, nullptr, 0, &nReturned, nullptr)) {
        KeepRequestError(hDevice, mlusb_get_last_error());
        if (bClearFeature) {
            DebugPrint(false, LOGLEVEL_ERROR, L"ZDQAPI::--UsbdCmd_ClearFeature Error!");
        }
        return RET_FAIL;
    }
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, pszLeave);
    return RET_SUCCESS;
}

int CUsbTransport::UsbdCmd_ClearFeature() {
    return PlainControl(MLUSB_IOCTL_CLEAR_FEATURE, L"ZDQAPI::++UsbdCmd_ClearFeature.",
                        L"ZDQAPI::--UsbdCmd_ClearFeature (Success).");
}

int CUsbTransport::UsbdCmd_ResetPipe() {
    return PlainControl(MLUSB_IOCTL_RESET_PIPE, L"ZDQAPI::++UsbdCmd_ResetPipe.",
                        L"ZDQAPI::--UsbdCmd_ResetPipe (Success).");
}

int CUsbTransport::UsbdCmd_ResetDevice() {
    return PlainControl(MLUSB_IOCTL_RESET_DEVICE, L"ZDQAPI::++UsbdCmd_ResetDevice.",
                        L"ZDQAPI::--UsbdCmd_ResetDevice (Success).");
}

// Each step runs even when the one before it failed; e.g. a closed handle gives RET_DEVICECLOSED
// three times, and the result is still 1.
int CUsbTransport::UsbdCmd_Reset() {
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::++UsbdCmd_Reset.");
    UsbdCmd_ClearFeature();
    UsbdCmd_ResetPipe();
    UsbdCmd_ResetDevice();
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::--UsbdCmd_Reset (Success).");
    return RET_SUCCESS;
}
