// The driver link against the simulated cameras: claiming, vendor-request
// transport, frame-read outcomes, pending operations, recovery.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "SimCamera.h"
#include "platform/ErrorText.h"
#include "usb/DriverNames.h"

namespace {

constexpr int kMonoType = 5;  // MT9M001 with an FPGA

// A second process that holds a claim until it is stopped.
class ClaimHolderProcess {
  public:
    // Starts the helper program at CLAIM_HOLDER_PATH with the arguments "hold" and the claim name.
    // Its stdin is fed from toChild, and its stdout is read back through fromChild. Held() is true
    // only when the first five bytes the child writes are exactly "held\n". If either pipe fails,
    // the constructor returns early with m_pid and m_stdin at -1, so the destructor does nothing
    // and Held() stays false.
    explicit ClaimHolderProcess(const std::string& name) {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            return;
        }
        // If fork fails, m_pid is -1 and the parent branch still runs. With the only write end of
        // fromChild closed below, the read gets end of file and Held() stays false.
        m_pid = fork();
        if (m_pid == 0) {
            // In the child, the pipe ends become stdin and stdout, and the ends only the parent
            // uses are closed. _exit(127) runs only if execl fails. Using _exit keeps the child
            // from running the test process's exit handlers.
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(CLAIM_HOLDER_PATH, CLAIM_HOLDER_PATH, "hold", name.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes its copy of fromChild[1] so that the read below sees end of file if
        // the child dies without writing, instead of blocking forever.
        close(toChild[0]);
        close(fromChild[1]);
        m_stdin = toChild[1];
        char text[8] = {};
        // text holds 8 zero bytes, so the 5-byte read can never overrun it. The read end is closed
        // right after, because the child is listened to only once.
        m_bHeld = read(fromChild[0], text, 5) == 5 && std::strncmp(text, "held\n", 5) == 0;
        close(fromChild[0]);
    }
    // Closing the write end first lets the child see end of input before waitpid blocks on it.
    // Waiting first would hang while the child still reads its stdin.
    ~ClaimHolderProcess() {
        if (m_stdin >= 0) {
            close(m_stdin);
        }
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    bool Held() const { return m_bHeld; }

  private:
    pid_t m_pid = -1;
    // Write end of the child's stdin pipe, or -1 when no pipe was made.
    int m_stdin = -1;
    bool m_bHeld = false;
};

// Asks the simulator for the frame description of a slot and returns how many bytes one frame read
// moves. info starts zeroed, so a call that fills nothing yields 0; the frame-read test asserts a
// nonzero size.
uint32_t TransferBytes(int nSlot) {
    MlSimFrameInfo info{};
    mlsim_frame_info(nSlot, &info);
    return info.transfer_bytes;
}

}  // namespace

// The expected layout is checked byte by byte. Bytes 0-1 hold value 0x1234 low byte first, 4-5
// hold length 0x0102, and 8-9 hold index 0xABCD, each followed by two zero bytes. Byte 12 is the
// request 0xC2, byte 13 the request type 0xC0, and byte 14 is 0x80 because the type's top
// (device-to-host) bit is set.
TEST(VendorRequestRecord, FieldsAtTheirOffsets) {
    uint8_t record[MLUSB_VENDOR_REQUEST_SIZE];
    const SetupPacket packet{0xC0, 0xC2, 0x1234, 0xABCD, 0x0102};
    uint8_t data[4] = {};
    BuildVendorRequest(packet, data, record);
    const uint8_t head[15] = {0x34, 0x12, 0, 0, 0x02, 0x01, 0,   0,
                              0xCD, 0xAB, 0, 0, 0xC2, 0xC0, 0x80};
    EXPECT_EQ(std::memcmp(record, head, sizeof(head)), 0);
    uint64_t nAddress = 0;
    // Bytes 15-22 are assembled lowest first into the 64-bit data address. Bytes 23-30 must all be
    // zero.
    for (int i = 0; i < 8; ++i) {
        nAddress |= static_cast<uint64_t>(record[15 + i]) << (8 * i);
        EXPECT_EQ(record[23 + i], 0);
    }
    EXPECT_EQ(nAddress, reinterpret_cast<uintptr_t>(data));
    // A host-to-device type (0x40) built into the same record must clear byte 14. The byte is
    // therefore rewritten on each build, not left over from the previous one.
    BuildVendorRequest(SetupPacket{0x40, 0xDD, 0, 0, 1}, data, record);
    EXPECT_EQ(record[14], 0);
}

using TransportTest = SimTest;

// Each Open takes the first plugged camera not yet claimed (slots 0 and 4 here) and creates that
// camera's named claim. A third transport finds none free. Reopening an open transport succeeds
// without moving it. Close drops claim 0, which lets the third transport take camera 0.
TEST_F(TransportTest, TwoTransportsTakeTwoCamerasAndClaimThem) {
    Plug(0, CameraProfile(kMonoType, 1));
    Plug(4, CameraProfile(kMonoType, 2));
    CameraLayers first;
    CameraLayers second;
    CameraLayers third;
    ASSERT_EQ(first.transport.Open(), RET_SUCCESS);
    ASSERT_EQ(second.transport.Open(), RET_SUCCESS);
    EXPECT_EQ(first.transport.DriverNumber(), 0);
    EXPECT_EQ(second.transport.DriverNumber(), 4);
    EXPECT_TRUE(plat::NamedClaim::Exists(CameraClaimName(0)));
    EXPECT_TRUE(plat::NamedClaim::Exists(CameraClaimName(4)));
    EXPECT_EQ(third.transport.Open(), RET_FAIL);
    EXPECT_EQ(first.transport.Open(), RET_SUCCESS);  // already open
    EXPECT_EQ(first.transport.Close(), RET_SUCCESS);
    EXPECT_FALSE(plat::NamedClaim::Exists(CameraClaimName(0)));
    EXPECT_EQ(third.transport.Open(), RET_SUCCESS);
    EXPECT_EQ(third.transport.DriverNumber(), 0);
}

// The claim on camera 0 is held by a separate process, so Open must skip it and take camera 1.
// Held() is asserted first so that a helper that failed to start cannot make the test pass by
// accident.
TEST_F(TransportTest, CameraClaimedByAnotherProcessIsSkipped) {
    Plug(0, CameraProfile(kMonoType, 1));
    Plug(1, CameraProfile(kMonoType, 2));
    ClaimHolderProcess holder(CameraClaimName(0));
    ASSERT_TRUE(holder.Held());
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    EXPECT_EQ(camera.transport.DriverNumber(), 1);
}

// Every call on a transport that was never opened answers RET_DEVICECLOSED, and NewDriver is
// false. With nothing plugged, Open itself fails.
TEST_F(TransportTest, ClosedHandleAnswersDeviceClosed) {
    CameraLayers camera;
    uint8_t data[8] = {};
    uint8_t descriptor[18];
    EXPECT_EQ(camera.transport.VendorCmd(SetupPacket{0xC0, 0xC8, 0, 0, 1}, data), RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.VendorCmdLocked(SetupPacket{0x40, 0xDD, 0, 0, 1}, data),
              RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.ReadFrame(FrameReadMethod::ReadFile, data, 8, nullptr),
              RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.CancelIo(), RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.UsbdCmd_ResetPipe(), RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.GetDeviceDescriptor(descriptor), RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.GetDriveVersion(nullptr), RET_DEVICECLOSED);
    EXPECT_FALSE(camera.transport.NewDriver());
    EXPECT_EQ(camera.transport.Open(), RET_FAIL);  // no camera at all
}

// The cases sit on both sides of 0x08000000: that value counts as the new driver, while 0x07FFFFFF
// and 0x01020304 do not. Each pass unplugs everything first, so the fresh camera is alone on slot
// 0. NewDriver is read only after GetDriveVersion, the call the test name holds responsible for
// the flag.
TEST_F(TransportTest, DriverVersionSetsTheNewDriverFlag) {
    const struct {
        uint32_t nVersion;
        bool bNew;
    } kCases[] = {{0x07FFFFFF, false}, {0x08000000, true}, {0x01020304, false}};
    for (const auto& c : kCases) {
        mlsim_unplug_all();
        MlSimProfile profile = CameraProfile(kMonoType);
        profile.driver_version = c.nVersion;
        Plug(0, profile);
        CameraLayers camera;
        ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
        uint32_t nVersion = 0;
        EXPECT_EQ(camera.transport.GetDriveVersion(&nVersion), RET_SUCCESS);
        EXPECT_EQ(nVersion, c.nVersion);
        EXPECT_EQ(camera.transport.NewDriver(), c.bNew) << std::hex << c.nVersion;
        uint8_t descriptor[18] = {};
        EXPECT_EQ(camera.transport.GetDeviceDescriptor(descriptor), RET_SUCCESS);
        EXPECT_EQ(descriptor[1], 1);  // device descriptor type
    }
}

// The fault matches the reset-pipe control code. The two calls that follow show only the first
// matching call fails, leaving MLUSB_ERROR_GEN_FAILURE as the last error.
TEST_F(TransportTest, ControlFaultsFailTheResets) {
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    mlsim_fault_add(0, MLSIM_FAULT_CONTROL, MLUSB_IOCTL_RESET_PIPE, 0, 1, 0);
    EXPECT_EQ(camera.transport.UsbdCmd_ResetPipe(), RET_FAIL);
    EXPECT_EQ(plat::GetLastError(), MLUSB_ERROR_GEN_FAILURE);
    EXPECT_EQ(camera.transport.UsbdCmd_ResetPipe(), RET_SUCCESS);
    // The journal is cleared so that it holds only what UsbdCmd_Reset sends: clear-feature,
    // reset-pipe and reset-device, in that order.
    mlsim_journal_clear(0);
    EXPECT_EQ(camera.transport.UsbdCmd_Reset(), RET_SUCCESS);
    std::vector<uint32_t> codes;
    for (const MlSimJournalEntry& entry : Journal(0)) {
        codes.push_back(entry.code);
    }
    EXPECT_EQ(codes, (std::vector<uint32_t>{MLUSB_IOCTL_CLEAR_FEATURE, MLUSB_IOCTL_RESET_PIPE,
                                            MLUSB_IOCTL_RESET_DEVICE}));
}

// A pending fault on request 0xC2 keeps the reply from ever coming. VendorCmd must give up with
// RET_FAIL in under two seconds. The reply buffer is on the heap and freed at once, so a
// memory-checking build reports any later write into it. The same request then succeeds, and the
// camera overwrites the first reply byte from 0xFF to 0.
TEST_F(TransportTest, PendingVendorRequestFailsAndReleasesItsBuffer) {
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    mlsim_fault_add(0, MLSIM_FAULT_PENDING, 0xC2, 0, 1, 0);
    auto pReply = std::make_unique<uint8_t[]>(3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera.transport.VendorCmd(SetupPacket{0xC0, 0xC2, 1, 0, 3}, pReply.get()), RET_FAIL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    pReply.reset();  // the driver must be done with it: the sanitizer build checks
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(camera.transport.VendorCmd(SetupPacket{0xC0, 0xC2, 1, 0, 3}, reply), RET_SUCCESS);
    EXPECT_EQ(reply[0], 0);
}

TEST_F(TransportTest, TransferFaultStoresTheDriverError) {
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    mlsim_fault_add(0, MLSIM_FAULT_TRANSFER, 0xC2, 0, 1, 0);
    uint8_t reply[3];
    // The last error is zeroed first, so the check proves VendorCmd stored MLUSB_ERROR_GEN_FAILURE
    // itself rather than leaving an earlier value.
    plat::SetLastError(0);
    EXPECT_EQ(camera.transport.VendorCmd(SetupPacket{0xC0, 0xC2, 1, 0, 3}, reply), RET_FAIL);
    EXPECT_EQ(plat::GetLastError(), MLUSB_ERROR_GEN_FAILURE);
}

// ---- Frame reads ----------------------------------------------------------

struct FrameReadCase {
    const char* pszName;
    int nFault;  // 0: none
    // Last argument of the fault. For MLSIM_FAULT_READ_SHORT, a value of 1 shortens the frame by
    // one byte (see the test below).
    uint32_t nParam;
    int nExpected;
    // Substring searched in the log the camera writes.
    const char* pszLogLine;  // null: no line expected
};

class FrameReadTest : public SimTest, public ::testing::WithParamInterface<FrameReadCase> {};

// Each case logs to its own file. The 100 ms capture time-out is the one the time-out case's log
// line names. The same outcome is expected from both read methods.
TEST_P(FrameReadTest, OutcomeAndLogLine) {
    const FrameReadCase& c = GetParam();
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera(std::string("frame_") + c.pszName + ".log");
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    camera.transport.SetCaptureTimeOut(100);
    const uint32_t nBytes = TransferBytes(0);
    ASSERT_GT(nBytes, 0u);
    if (c.nFault != 0) {
        mlsim_fault_add(0, c.nFault, MLSIM_MATCH_ANY, 0, 1, c.nParam);
    }
    for (FrameReadMethod method : {FrameReadMethod::ReadFile, FrameReadMethod::StreamIoctl}) {
        // Clearing before re-adding leaves exactly one fault armed for each method's read. The
        // first read uses up the one-shot fault.
        if (c.nFault != 0) {
            mlsim_fault_clear(0);
            mlsim_fault_add(0, c.nFault, MLSIM_MATCH_ANY, 0, 1, c.nParam);
        }
        auto pBuffer = std::make_unique<uint8_t[]>(nBytes);
        // All ones, so a successful read that never writes the real size cannot match nBytes.
        uint32_t nReal = 0xFFFFFFFF;
        EXPECT_EQ(camera.transport.ReadFrame(method, pBuffer.get(), nBytes, &nReal), c.nExpected)
            << c.pszName;
        if (c.nExpected == RET_SUCCESS) {
            EXPECT_EQ(nReal, nBytes);
            // Bytes 0 and 1 are x = 0 and 1 on row 0, giving n and n+1. The uint8_t cast keeps the
            // wrap: for n = 255 the bytes are 255 and 0, and (0 - 255) as a byte is 1.
            EXPECT_EQ(uint8_t(pBuffer[1] - pBuffer[0]), 1);  // pattern: (x + 3y + n) & 0xFF
        }
        // Freeing the buffer right after every read, failed ones included, lets a memory-checking
        // build catch the driver writing into it later.
        pBuffer.reset();  // the driver is done with it on every outcome
    }
    if (c.pszLogLine != nullptr) {
        EXPECT_NE(camera.LogText().find(c.pszLogLine), std::string::npos) << camera.LogText();
    }
}

// The name generator appends pszName to each test name, so every case needs a distinct name made
// of identifier characters.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FrameReadTest,
    ::testing::Values(FrameReadCase{"exact", 0, 0, RET_SUCCESS, nullptr},
                      FrameReadCase{"short", MLSIM_FAULT_READ_SHORT, 1, RET_INVALIDFRAME,
                                    "ZDQAPI::--Bus_CatchOneFrame Error! ( Invalid Frame Need "},
                      FrameReadCase{"zero", MLSIM_FAULT_READ_ZERO, 0, RET_ZEROFRAME,
                                    "ZDQAPI::--Bus_CatchOneFrame Error! ( RET_ZEROFRAME )"},
                      FrameReadCase{"timeout", MLSIM_FAULT_READ_TIMEOUT, 0, RET_TIMEOUT,
                                    "ZDQAPI::**Bus_CatchOneFrame Error! ( Wait TimeOut 100ms )"},
                      FrameReadCase{"aborted", MLSIM_FAULT_READ_ABORTED, 0, RET_IOERROR,
                                    "System IO Error, code = 0x000003E3"},
                      FrameReadCase{"ioerror", MLSIM_FAULT_READ_IO_ERROR, 0, RET_FAIL,
                                    "System IO Error, code = 0x0000001F"}),
    [](const ::testing::TestParamInfo<FrameReadCase>& info) { return info.param.pszName; });

TEST_F(TransportTest, ShortFrameByOneByteAndTimeOutAfterItsTime) {
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    const uint32_t nBytes = TransferBytes(0);
    std::vector<uint8_t> buffer(nBytes);
    // A short fault with parameter 1 makes the read return one byte less. The real size reported
    // is then nBytes - 1, and the outcome is RET_INVALIDFRAME.
    mlsim_fault_add(0, MLSIM_FAULT_READ_SHORT, MLSIM_MATCH_ANY, 0, 1, 1);
    uint32_t nReal = 0;
    EXPECT_EQ(camera.transport.ReadFrame(FrameReadMethod::ReadFile, buffer.data(), nBytes, &nReal),
              RET_INVALIDFRAME);
    EXPECT_EQ(nReal, nBytes - 1);
    // With a 1 ms time-out and a read that never completes, ReadFrame must come back well inside a
    // second.
    camera.transport.SetCaptureTimeOut(1);
    mlsim_fault_add(0, MLSIM_FAULT_READ_TIMEOUT, MLSIM_MATCH_ANY, 0, 1, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera.transport.ReadFrame(FrameReadMethod::ReadFile, buffer.data(), nBytes, nullptr),
              RET_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The cancelled read claimed nothing: the next one reads a whole frame
    // (with a time-out that a frame produced under load still meets).
    camera.transport.SetCaptureTimeOut(5000);
    EXPECT_EQ(camera.transport.ReadFrame(FrameReadMethod::ReadFile, buffer.data(), nBytes, nullptr),
              RET_SUCCESS);
}

// A read that times out while another thread closes the link (the recovery
// of another call) returns only once the driver is done with the buffer: the
// caller frees or reuses it at once. The other thread closes the link as soon
// as the read has reached the camera, while the large frame is being written;
// the buffer is marked when the read has returned and looked at again once
// the close is done.
TEST_F(TransportTest, ATimedOutReadLeavesTheBufferAloneAlsoWhenAnotherThreadClosesTheLink) {
    // Serial 7 and firmware 0x0203 are given to both the profile and SetIdentity. FindLostDevice
    // therefore accepts this same camera each time the closer has dropped the link.
    constexpr int kLargeFrameType = 102;
    Plug(0, CameraProfile(kLargeFrameType, 7, 0x0203));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    camera.transport.SetIdentity(DeviceIdentity{kLargeFrameType, 7, 0x0203});
    const uint32_t nBytes = TransferBytes(0);
    camera.transport.SetCaptureTimeOut(3);
    constexpr uint8_t kMark = 0xA5;
    std::vector<uint8_t> buffer(nBytes);
    int nTimedOut = 0;
    int nWrittenAfterwards = 0;
    for (int n = 0; n < 50; ++n) {
        // The previous pass's closer may have left the link released, so each pass reopens it
        // through recovery before reading.
        ASSERT_TRUE(camera.transport.IsOpen() || camera.transport.FindLostDevice() == RET_SUCCESS);
        // Clearing the journal makes a count of zero mean the read has not reached the camera yet.
        // The closer waits for the first entry, but never longer than 5 s.
        mlsim_journal_clear(0);
        std::thread closer([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (mlsim_journal_count(0) == 0 && std::chrono::steady_clock::now() < end) {
                std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            camera.transport.ReleaseLostDevice();
        });
        const int nRet =
            camera.transport.ReadFrame(FrameReadMethod::ReadFile, buffer.data(), nBytes, nullptr);
        nTimedOut += nRet == RET_TIMEOUT ? 1 : 0;
        // The mark is laid down after the read returns but before the join, while the closer may
        // still be releasing the link. Any later write by the driver therefore shows up as a
        // changed byte.
        std::memset(buffer.data(), kMark, nBytes);
        closer.join();
        nWrittenAfterwards +=
            std::any_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b != kMark; }) ? 1 : 0;
    }
    // nTimedOut only enters the failure message. The check counts passes in which the buffer
    // changed after the read returned, whatever the read's result.
    EXPECT_EQ(nWrittenAfterwards, 0) << "of " << nTimedOut << " timed-out reads";
}

TEST_F(TransportTest, UnpluggedCameraFailsTheRead) {
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    mlsim_unplug(0);
    // After the unplug, the read of 1024 bytes must fail with RET_FAIL and leave the last error at
    // MLUSB_ERROR_DEVICE_NOT_CONNECTED.
    std::vector<uint8_t> buffer(TransferBytes(0) + 16);
    EXPECT_EQ(camera.transport.ReadFrame(FrameReadMethod::ReadFile, buffer.data(), 1024, nullptr),
              RET_FAIL);
    EXPECT_EQ(plat::GetLastError(), MLUSB_ERROR_DEVICE_NOT_CONNECTED);
}

// ---- Recovery ---------------------------------------------------------------

TEST_F(TransportTest, RecoveryFindsTheSameCameraOnAnotherDriverNumber) {
    Plug(0, CameraProfile(kMonoType, 7, 0x0203));
    CameraLayers camera("recover_same.log");
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    camera.transport.SetIdentity(DeviceIdentity{kMonoType, 7, 0x0203});
    int nRestores = 0;
    // The register restore is replaced by a counter that reports success, so the test sees Recover
    // call it exactly once.
    camera.bus.restoreRegisters = [&] {
        ++nRestores;
        return RET_RECOVERY_SUCCESS;
    };
    // The same camera comes back on driver number 5. Recover must find it there and take claim 5.
    // Recover is also expected to take at least 500 ms.
    ASSERT_EQ(mlsim_unplug(0), 1);
    ASSERT_EQ(mlsim_replug(0, 5), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera.bus.Recover(), RET_RECOVERY_SUCCESS);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(camera.transport.DriverNumber(), 5);
    EXPECT_EQ(nRestores, 1);
    EXPECT_TRUE(plat::NamedClaim::Exists(CameraClaimName(5)));
    const std::string log = camera.LogText();
    EXPECT_NE(log.find("ZDQAPI::++Recover."), std::string::npos);
    EXPECT_NE(log.find("ZDQAPI::**Find Lost Device Success. ( DeviceType = 0x5, Serials = 7, "
                       "FirmwareVersion = 0x203"),
              std::string::npos);
    EXPECT_NE(log.find("ZDQAPI::--Recover. ( Return = -10 )"), std::string::npos);
    // A vendor request through the recovered link works, proving the transport now talks to the
    // camera on number 5.
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(camera.transport.VendorCmd(SetupPacket{0xC0, 0xC2, 1, 0, 3}, reply), RET_SUCCESS);
}

// After its owner closes the link, both release and find refuse, Recover reports failure with
// "Close Fail", and no claim is retaken. Once the owner opens it again, the same pair of calls
// succeeds and holds the claim of whatever number it found.
TEST_F(TransportTest, ALinkItsOwnerClosedIsNotRecovered) {
    Plug(0, CameraProfile(kMonoType, 7, 0x0203));
    CameraLayers camera("recover_closed.log");
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    camera.transport.SetIdentity(DeviceIdentity{kMonoType, 7, 0x0203});
    ASSERT_EQ(camera.transport.Close(), RET_SUCCESS);
    EXPECT_EQ(camera.transport.ReleaseLostDevice(), RET_DEVICECLOSED);
    EXPECT_EQ(camera.transport.FindLostDevice(), RET_FAIL);
    EXPECT_EQ(camera.bus.Recover(), RET_RECOVERY_FAIL);
    EXPECT_FALSE(camera.transport.IsOpen());
    EXPECT_FALSE(plat::NamedClaim::Exists(CameraClaimName(0)));
    EXPECT_NE(camera.LogText().find("ZDQAPI::**Recover Error! ( Close Fail )"), std::string::npos);
    // Opened again by its owner, it is recovered as before.
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    EXPECT_EQ(camera.transport.ReleaseLostDevice(), RET_SUCCESS);
    EXPECT_EQ(camera.transport.FindLostDevice(), RET_SUCCESS);
    EXPECT_TRUE(plat::NamedClaim::Exists(CameraClaimName(camera.transport.DriverNumber())));
}

TEST_F(TransportTest, RecoveryRefusesADifferentCamera) {
    Plug(0, CameraProfile(kMonoType, 7));
    CameraLayers camera("recover_other.log");
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    // The identity records firmware 0x0100, while camera 2 answers with serial 8. Recovery must
    // reject it, log the mismatch, and leave camera 2 unclaimed and the link closed.
    camera.transport.SetIdentity(DeviceIdentity{kMonoType, 7, 0x0100});
    ASSERT_EQ(mlsim_unplug(0), 1);
    Plug(2, CameraProfile(kMonoType, 8));
    EXPECT_EQ(camera.bus.Recover(), RET_RECOVERY_FAIL);
    EXPECT_FALSE(camera.transport.IsOpen());
    EXPECT_FALSE(plat::NamedClaim::Exists(CameraClaimName(2)));
    const std::string log = camera.LogText();
    EXPECT_NE(log.find("ZDQAPI::**Dismatch Lost Device! ( DeviceType = 0x5, Serials = 8"),
              std::string::npos);
    EXPECT_NE(log.find("ZDQAPI::**Recover Error! ( Open Fail )"), std::string::npos);
}

// The stream capability is set before Open, and GetDriveVersion is called with a null output only
// for its effect on the new-driver flag. After the camera moves to slot 1, Recover must send the
// stream start (0xEC) only when the driver is 0x08000000 or newer. StreamStarted stays true in
// both cases.
TEST_F(TransportTest, RecoveryRestartsTheStreamOnlyWithTheNewDriver) {
    for (uint32_t nDriver : {0x08000000u, 0x07FFFFFFu}) {
        mlsim_unplug_all();
        MlSimProfile profile = CameraProfile(kMonoType, 3);
        profile.driver_version = nDriver;
        Plug(0, profile);
        CameraLayers camera;
        camera.capability.Set(FpgaCap::bmStreamMode, 1);
        ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
        ASSERT_EQ(camera.transport.GetDriveVersion(nullptr), RET_SUCCESS);
        camera.transport.SetIdentity(DeviceIdentity{kMonoType, 3, 0x0100});
        camera.transport.SetStreamStarted(true);
        mlsim_journal_clear(0);
        ASSERT_EQ(mlsim_unplug(0), 1);
        ASSERT_EQ(mlsim_replug(0, 1), 1);
        EXPECT_EQ(camera.bus.Recover(), RET_RECOVERY_SUCCESS);
        bool bStart = false;
        bool bStop = false;
        // Both slots are scanned because requests sent before the replug are journaled on slot 0
        // and those after it on slot 1.
        for (int nSlot : {0, 1}) {
            for (const MlSimJournalEntry& entry : VendorJournal(nSlot)) {
                bStart |= entry.request == 0xEC;
                bStop |= entry.request == 0xED;
            }
        }
        const bool bNew = nDriver > 0x07FFFFFF;
        EXPECT_EQ(bStart, bNew) << std::hex << nDriver;
        EXPECT_FALSE(bStop);  // sent to the unplugged camera, which never sees it
        EXPECT_TRUE(camera.transport.StreamStarted());
        MlSimFrameInfo info{};
        mlsim_frame_info(1, &info);
        EXPECT_EQ(info.streaming, bNew ? 1 : 0);
    }
}
