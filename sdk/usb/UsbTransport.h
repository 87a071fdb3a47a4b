// CUsbTransport: one camera's link to the USB kernel driver. It owns the
// driver handle, the named claim that marks the driver device as taken, the
// overlapped state of frame reads, the read lock and the bus lock (lock A of
// the device) and the flags the capture and recovery code reads.
//
// A camera answers control requests while a frame read is pending, so the
// two never wait for each other: frame reads take turns on the read lock,
// one read at a time; the bus lock orders only control requests that must
// not interleave (locked requests, EEPROM pages, register sequences). The device object owns one
// and reaches the camera only through it.
//
// Every operation checks the handle first: RET_DEVICECLOSED while closed.
// After a failed driver call the driver's error number is stored with
// plat::SetLastError(), so LogLastError() can write its text.
//
// Buffers: a vendor request or a frame read never returns while the driver
// may still write into the caller's buffer. A request or read that does not
// complete in time is cancelled and its cancellation awaited before the call
// returns, so the caller may reuse or free its buffer at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "ZDQApi.h"
#include "common/Log.h"
#include "common/TurnLock.h"
#include "mlusbimager.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/NamedClaim.h"

// Who the camera says it is (device-information request C0/C9).
struct DeviceIdentity {
    int nDeviceType = 0;
    int nSerial = 0;
    uint16_t wFirmwareVersion = 0;

    bool operator==(const DeviceIdentity& other) const {
        return nDeviceType == other.nDeviceType && nSerial == other.nSerial &&
               wFirmwareVersion == other.wFirmwareVersion;
    }
};

// The 31-byte record of control code MLUSB_IOCTL_VENDOR_REQUEST for a setup
// packet whose data stage is at pData.
void BuildVendorRequest(const SetupPacket& packet, const void* pData,
                        uint8_t record[MLUSB_VENDOR_REQUEST_SIZE]);

// How a frame read reaches the driver: a plain read, or the streaming read
// control code.
enum class FrameReadMethod { ReadFile, StreamIoctl };

class CUsbTransport {
  public:
    static constexpr uint32_t kDefaultCaptureTimeOutMs = 5000;
    // Longest wait for a vendor request the driver did not complete at once.
    static constexpr uint32_t kVendorRequestWaitMs = 5000;
    static constexpr uint32_t kNewDriverVersionAbove = 0x07FFFFFF;

    // rpLog is the device's log pointer (null while its log is off); it is
    // read at every line, so the device may switch its log at any time.
    explicit CUsbTransport(CLog* const& rpLog);
    CUsbTransport(const CUsbTransport&) = delete;
    CUsbTransport& operator=(const CUsbTransport&) = delete;
    ~CUsbTransport();

    // Opening, closing and recovery take the handle and the claim under one
    // lock, so a close racing a recovery on another thread never closes a
    // descriptor twice.
    //
    // Before the transport knows its camera (SetIdentity), takes the first
    // driver device (0 .. 31) that opens and is not claimed; afterwards (the
    // owner's open after its close) only a free driver device whose camera
    // is of Identity(), on whichever driver number it now is. 1 (also when
    // already open); RET_FAIL, with nothing claimed, when no such device is
    // free.
    int Open();
    // The owner's close: releases the claim and the handle (a read it ends
    // fails).
    // The transport then stays closed until the owner opens it again; it is
    // never recovered. Always 1.
    int Close();
    // How often the owner has closed the transport: a read or recovery that
    // began at one count belongs to the camera as it was opened then.
    uint32_t OwnerCloses() const { return m_nOwnerCloses.load(); }
    // Recovery's close of a camera that fell off the bus: releases the
    // claim and the handle so that FindLostDevice may take the camera
    // again. RET_DEVICECLOSED when the owner has closed the transport,
    // or has closed it since the count nOwnerCloses (a camera the owner
    // opened again meanwhile is the owner's, not the recovery's).
    int ReleaseLostDevice(uint32_t nOwnerCloses);
    int ReleaseLostDevice() { return ReleaseLostDevice(OwnerCloses()); }
    // Reopens the camera of Identity() on any free driver number after it
    // fell off the bus: 1, RET_FAIL when it is not there or the owner has
    // closed the transport (since the count nOwnerCloses).
    int FindLostDevice(uint32_t nOwnerCloses);
    int FindLostDevice() { return FindLostDevice(OwnerCloses()); }

    // The 18-byte USB device descriptor: 1, RET_FAIL, RET_DEVICECLOSED.
    int GetDeviceDescriptor(uint8_t descriptor[18]);
    // Reads the driver version and sets the new-driver flag from it: 1,
    // RET_FAIL or RET_DEVICECLOSED (the flag is then 0).
    int GetDriveVersion(uint32_t* pVersion);

    // One control transfer with the data stage in pData (wLength bytes):
    // 1, RET_FAIL, RET_DEVICECLOSED. No lock.
    int VendorCmd(const SetupPacket& packet, void* pData);
    // The device-information request (C0/C9) on the open camera: its
    // identity, with the request's lines in the user-call log.
    // RET_DEVICECLOSED while no camera is open.
    int QueryIdentity(DeviceIdentity& identity);
    // The same under the bus lock, the data stage passed only through the
    // record's address (host-to-device requests with data).
    int VendorCmdLocked(const SetupPacket& packet, void* pData);

    // Reads one frame of nBytes into pBuffer under the read lock:
    // RET_SUCCESS, RET_INVALIDFRAME (short), RET_ZEROFRAME, RET_TIMEOUT
    // (nothing within the capture time-out; the read is cancelled),
    // RET_IOERROR (aborted), RET_FAIL, RET_DEVICECLOSED. *pReal (may be
    // null) receives the bytes transferred.
    int ReadFrame(FrameReadMethod method, void* pBuffer, uint32_t nBytes, uint32_t* pReal);

    // Cancels the calling thread's I/O on the handle: 1 or RET_DEVICECLOSED.
    int CancelIo();
    // Port-level resets: 1, RET_FAIL or RET_DEVICECLOSED.
    int UsbdCmd_ClearFeature();
    int UsbdCmd_ResetPipe();
    int UsbdCmd_ResetDevice();
    // The three in this order, results ignored: 1.
    int UsbdCmd_Reset();

    bool IsOpen() const { return m_hDevice.load() != nullptr; }
    // True when a request on the open handle found its camera gone from the
    // bus (unplugged, also when it came back since: the handle stays dead),
    // so the camera must be found again before it is used.
    bool CameraGone() const {
        MlUsbHandle hDevice = m_hDevice.load();
        return hDevice != nullptr && m_hGone.load() == hDevice;
    }
    // Driver number of the open camera, -1 while closed.
    int DriverNumber() const { return m_nDriverNumber; }

    const DeviceIdentity& Identity() const { return m_Identity; }
    // The camera this transport serves from now on: recovery and the
    // owner's open take only a camera of this identity. A camera without
    // firmware (kDeviceTypeBootLoader, serial 0, firmware 0) is known by its
    // descriptor, the others by the device-information request.
    void SetIdentity(const DeviceIdentity& identity) {
        m_Identity = identity;
        m_bIdentityKnown = true;
    }
    // Whether an 18-byte device descriptor is that of the USB controller
    // without firmware.
    static bool IsBootLoaderDescriptor(const uint8_t descriptor[18]);

    uint32_t CaptureTimeOut() const { return m_nCaptureTimeOut; }
    void SetCaptureTimeOut(uint32_t nMs) { m_nCaptureTimeOut = nMs; }
    // The time-out the frame read now pending took when it began (a later
    // change of the capture time-out does not shorten it); 0 while no read
    // waits.
    uint32_t PendingReadTimeOut() const { return m_nPendingReadTimeOut.load(); }
    bool StreamStarted() const { return m_bStreamStarted.load(); }
    void SetStreamStarted(bool bStarted) { m_bStreamStarted = bStarted; }
    bool NewDriver() const { return m_bNewDriver; }
    bool RecoverEnabled() const { return m_bRecover; }
    void SetRecoverEnabled(bool bRecover) { m_bRecover = bRecover; }

    // Lock A of the device: locked requests, EEPROM pages, register
    // sequences. Never held while a frame is awaited.
    plat::CriticalSection& BusLock() { return m_BusLock; }
    // Frame reads, one at a time, and the read state they share. Taken
    // before the handle lock: the device holds it through the reset or
    // recovery a failed read calls for, so that no read meets either.
    // Reads get it in the order they asked for it, so each waits only for
    // the reads ahead of it, however busy the machine.
    CTurnLock& ReadLock() { return m_ReadLock; }
    CLog* Log() const { return m_rpLog; }

  private:
    // Releases the handle, the read state and the claim (the handle lock
    // held).
    void ReleaseLocked();
    // Opens driver device i when its claim is free; the handle or null.
    MlUsbHandle OpenUnclaimed(int nDriverNumber);
    // Claims driver device i for the handle and prepares the read state (the
    // handle lock held); false (the handle closed) when the claim cannot be
    // taken.
    bool TakeDevice(MlUsbHandle hDevice, int nDriverNumber);
    // Device-information request on a handle not yet taken.
    int QueryIdentity(MlUsbHandle hDevice, DeviceIdentity& identity);
    // Takes the first free driver device whose camera is of Identity() (the
    // handle lock held); the others are logged as not this camera. 1 or
    // RET_FAIL.
    int TakeOwnCamera();
    // Whether the camera behind a handle not yet taken is of Identity().
    bool IsOwnCamera(MlUsbHandle hDevice);
    int SendVendorRequest(MlUsbHandle hDevice, const SetupPacket& packet, void* pData,
                          bool bDataInRecord);
    int PlainControl(uint32_t nCode, const wchar_t* pszEnter, const wchar_t* pszLeave);
    // Keeps the driver's error of a failed request on hDevice; marks the
    // handle's camera gone when the driver says it is not connected.
    void KeepRequestError(MlUsbHandle hDevice, uint32_t nError);
    int FrameReadError(uint32_t nError);

    CLog* const& m_rpLog;
    // Guards taking and releasing the handle and the claim; taken before the
    // bus lock.
    std::mutex m_HandleMutex;
    std::atomic<MlUsbHandle> m_hDevice{nullptr};
    // The handle whose camera a request found gone (CameraGone); a new
    // handle clears it.
    std::atomic<MlUsbHandle> m_hGone{nullptr};
    std::atomic<int> m_nDriverNumber{-1};
    bool m_bClosedByOwner = false;  // under m_HandleMutex
    // Counted under m_HandleMutex, read by any thread.
    std::atomic<uint32_t> m_nOwnerCloses{0};
    plat::NamedClaim m_Claim;
    // Frame reads: the read event, set by the driver's completion, and the
    // overlapped record, both used by one read at a time (under the read
    // lock).
    plat::Event m_ReadEvent{plat::Event::Mode::ManualReset};
    MlUsbOverlapped m_ReadOverlapped{};
    // Set by the caller's thread, read by every frame read and recovery.
    std::atomic<uint32_t> m_nCaptureTimeOut{kDefaultCaptureTimeOutMs};
    // Written by the read that holds the read lock, read by any thread.
    std::atomic<uint32_t> m_nPendingReadTimeOut{0};
    std::atomic<bool> m_bStreamStarted{false};
    bool m_bNewDriver = false;
    std::atomic<bool> m_bRecover{true};
    DeviceIdentity m_Identity;
    bool m_bIdentityKnown = false;
    plat::CriticalSection m_BusLock;
    CTurnLock m_ReadLock;
};
