// Control requests while a frame read is pending: the camera answers them,
// so register writes, the sensor's settings and locked vendor requests of
// other threads return while a capture or the preview waits for a frame
// that does not come (the external trigger mode without a trigger). A
// capture that waits without bound (the infinite capture time-out) ends
// with RET_DEVICECLOSED when the camera is closed. A change of the frames
// beside a pending read waits for it as long as that read may last, and a
// read that outlasts the wait hands out no frame of the new layout. No call
// of the control order or sensor setter waits for a frame another call
// awaits (a capture's dropped frame, a line sensor's calibration). Reads
// that a close ends, or that begin after it, recover nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "OpenedCamera.h"
#include "capability/DeviceCapability.h"
#include "device/Device.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The pending read's time-out: a write that waited for the read would take
// about this long.
constexpr int kReadTimeOutMs = 8000;
// The longest a write may take beside the pending read: far below the
// read's time-out, far above what a write takes on a busy machine.
constexpr int64_t kWriteBoundMs = kReadTimeOutMs / 4;
constexpr uint32_t kInfiniteTimeOut = 0xFFFFFFFFu;
constexpr int kRounds = 5;

uint32_t FrameReadsJournalled() {
    uint32_t nReads = 0;
    for (const MlSimJournalEntry& entry : Journal(0)) {
        nReads += entry.kind == MLSIM_JOURNAL_READ ? 1 : 0;
    }
    return nReads;
}

struct Write {
    const char* pszName;
    std::function<int()> call;
};

// Writes of every kind: sensor settings (the sensor's registers), an FPGA
// register, a locked vendor request (the EEPROM byte of the 32-bit address
// form).
const std::vector<Write>& Writes() {
    static const std::vector<Write> writes = {
        {"ExposureTimeSet", [] { return ZDQ_ExposureTimeSet(0, 12.5f); }},
        {"SetParam(gain)", [] { return ZDQ_SetParam(0, ZDQ_RED, 20); }},
        {"WrFpgaReg", [] { return ZDQ_WrFpgaReg(0, 3, 0x0010); }},
        {"WrEEPROMEx", [] { return ZDQ_WrEEPROMEx(0, 0x100, 0x5A); }},
    };
    return writes;
}

class PendingReadTest : public OpenedCameraTest {
  protected:
    // The real-time camera in the external trigger mode: a read waits for a
    // trigger, up to the capture time-out, without recovery.
    CDevice& OpenTriggeredCamera(uint32_t nTimeOutMs, int nType = kType2592WithFpga) {
        MlSimProfile profile = CameraProfile(nType);
        profile.timing = MLSIM_TIMING_REALTIME;
        CDevice& device = Open(profile);
        device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
        EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
        EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
        EXPECT_EQ(ZDQ_CaptureSetTimeOutEx(0, static_cast<int>(nTimeOutMs), false), RET_SUCCESS);
        EXPECT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS);
        return device;
    }

    // Runs every write kRounds times on this thread: the longest call in ms
    // and its name; each write's result is checked.
    struct Longest {
        int64_t nMs = 0;
        std::string name;
    };
    static Longest RunWrites() {
        Clock::duration longest = Clock::duration::zero();
        std::string name;
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            for (const Write& write : Writes()) {
                const Clock::time_point start = Clock::now();
                EXPECT_EQ(write.call(), RET_SUCCESS) << write.pszName;
                if (Clock::now() - start > longest) {
                    longest = Clock::now() - start;
                    name = write.pszName;
                }
            }
        }
        return {std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), name};
    }
};

// A capture waits for its frame: every write of another thread returns
// while it still waits, and the capture then gets the triggered frame. On
// a 2592 x 1944 camera and on an IMX174 camera, whose exposure writes take
// the bus lock.
class CaptureReadTest : public PendingReadTest, public ::testing::WithParamInterface<int> {};

TEST_P(CaptureReadTest, WritesDuringACapturesReadDoNotWaitForIt) {
    OpenTriggeredCamera(kReadTimeOutMs, GetParam());
    const uint32_t nReadsBefore = FrameReadsJournalled();
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight);
    std::atomic<bool> bCaptured{false};
    std::future<int> capture = std::async(std::launch::async, [&] {
        const int nRet = ZDQ_CaptureRawData(0, buffer.data());
        bCaptured = true;
        return nRet;
    });
    ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
    const Longest longest = RunWrites();
    const bool bCapturedMeanwhile = bCaptured;
    std::printf("longest write beside a pending capture read: %lld ms (%s)\n",
                static_cast<long long>(longest.nMs), longest.name.c_str());
    EXPECT_FALSE(bCapturedMeanwhile) << "the writes waited for the read's time-out";
    EXPECT_LT(longest.nMs, kWriteBoundMs) << longest.name;
    ASSERT_EQ(mlsim_trigger(0), 1);
    EXPECT_EQ(capture.get(), RET_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CaptureReadTest, ::testing::Values(kType2592WithFpga, 92),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 92 ? std::string("IMX174")
                                                     : std::string("Mono2592");
                         });

// The same while the preview's catching thread waits for its frame.
TEST_F(PendingReadTest, WritesDuringThePreviewsReadDoNotWaitForIt) {
    const CDevice& device = OpenTriggeredCamera(kReadTimeOutMs);
    const uint32_t nReadsBeforeStart = FrameReadsJournalled();
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, false), RET_SUCCESS);
    // The catching thread is marked as catching just before its read begins.
    ASSERT_TRUE(WaitFor([&] {
        return device.Preview().bCatching.load() && FrameReadsJournalled() > nReadsBeforeStart;
    }));
    const uint32_t nReadsBefore = FrameReadsJournalled();
    const Longest longest = RunWrites();
    std::printf("longest write beside a pending preview read: %lld ms (%s)\n",
                static_cast<long long>(longest.nMs), longest.name.c_str());
    EXPECT_EQ(FrameReadsJournalled(), nReadsBefore) << "the preview's read ended meanwhile";
    EXPECT_LT(longest.nMs, kWriteBoundMs) << longest.name;
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, false), RET_SUCCESS);
}

// A capture under the infinite time-out: writes beside it return, a preview
// start waits for it, and the close ends both with RET_DEVICECLOSED (the
// camera is not recovered); the camera works again after ZDQ_Open.
TEST_F(PendingReadTest, ACaptureWithoutTimeOutEndsOnClose) {
    OpenTriggeredCamera(kInfiniteTimeOut);
    const uint32_t nReadsBefore = FrameReadsJournalled();
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight);
    std::future<int> capture =
        std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffer.data()); });
    ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
    EXPECT_EQ(ZDQ_ExposureTimeSet(0, 20.0f), RET_SUCCESS);
    std::future<int> previewStart =
        std::async(std::launch::async, [] { return ZDQ_PreviewStartEx(0, true, false); });
    EXPECT_EQ(capture.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(ZDQ_Close(0), RET_SUCCESS);
    const bool bEnded = capture.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(bEnded) << "the capture still waits after ZDQ_Close";
    if (!bEnded) {
        mlsim_unplug(0);  // ends the read, so the test can end
    }
    EXPECT_EQ(capture.get(), RET_DEVICECLOSED);
    EXPECT_EQ(previewStart.get(), RET_DEVICECLOSED);
    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, kReadTimeOutMs), RET_SUCCESS);
    ASSERT_EQ(mlsim_trigger(0), 1);
    EXPECT_EQ(ZDQ_CaptureRawData(0, buffer.data()), RET_SUCCESS);
}

// --- Changes of the frames beside a pending read ------------------------------

// A capture buffer of the 8-bit window with room for a frame twice as large,
// so a capture that reads another layout cannot write past it.
std::vector<uint8_t> RoomyCaptureBuffer() {
    return std::vector<uint8_t>(4 * static_cast<size_t>(kWidth) * kHeight);
}

// Whether buffer begins with the 8-bit pattern frame n of the window (the
// monochrome camera opens flipped, which its chip does).
bool HoldsPatternFrame(const std::vector<uint8_t>& buffer, uint64_t n) {
    const std::vector<uint8_t> pattern = PatternFrame(n, kWidth, kHeight, true, false);
    return std::equal(pattern.begin(), pattern.end(), buffer.begin());
}

// Whether buffer holds one of the pattern frames 0 to nSent.
bool HoldsPatternFrameUpTo(const std::vector<uint8_t>& buffer, uint64_t nSent) {
    for (uint64_t n = 0; n <= nSent; ++n) {
        if (HoldsPatternFrame(buffer, n)) {
            return true;
        }
    }
    return false;
}

// Raw captures of camera 0 queued behind one another, each into a roomy
// buffer of its own; started once the first of them reads and the others
// have had time to set up behind it.
struct QueuedCaptures {
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<std::future<int>> results;
};

QueuedCaptures QueueCaptures(int nCaptures) {
    QueuedCaptures queued{
        std::vector<std::vector<uint8_t>>(static_cast<size_t>(nCaptures), RoomyCaptureBuffer()),
        {}};
    const uint32_t nReadsBefore = FrameReadsJournalled();
    for (std::vector<uint8_t>& buffer : queued.buffers) {
        uint8_t* pBuffer = buffer.data();
        queued.results.push_back(
            std::async(std::launch::async, [pBuffer] { return ZDQ_CaptureRawData(0, pBuffer); }));
    }
    EXPECT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return queued;
}

struct FrameChange {
    const char* pszName;
    std::function<int()> call;
};

// Calls that change the frames the camera sends: the sample depth, the
// capture window (larger, so the capture's read would fill its buffer from
// the new frame), the preview's start (its window and its reads).
const std::vector<FrameChange>& FrameChanges() {
    static const std::vector<FrameChange> changes = {
        {"SetData16Bits", [] { return ZDQ_SetData16Bits(0, true); }},
        {"CaptureSetFieldOfView",
         [] { return ZDQ_CaptureSetFieldOfView(0, 0, 0, 2 * kWidth, 2 * kHeight, 0, 0); }},
        {"PreviewStart", [] { return ZDQ_PreviewStartEx(0, true, false); }},
    };
    return changes;
}

// A capture waits for its frame with an 8 s time-out; another thread lowers
// the time-out to 1 s and changes the frames. The change waits for the read
// as it began (not two of the lowered time-outs and a second, 3 s), so the
// triggered frame is the capture's own: the 8-bit pattern of its window.
TEST_F(PendingReadTest, AChangeOfTheFramesWaitsForTheReadAsItsTimeOutBegan) {
    // Longer than the wait of two lowered time-outs and a second, on a busy
    // machine; far below the pending read's own time-out.
    constexpr auto kBeyondLoweredWait = std::chrono::milliseconds(6000);
    for (const FrameChange& change : FrameChanges()) {
        SCOPED_TRACE(change.pszName);
        CDevice& device = OpenTriggeredCamera(kReadTimeOutMs);
        device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
        std::vector<uint8_t> buffer = RoomyCaptureBuffer();
        const uint32_t nReadsBefore = FrameReadsJournalled();
        std::future<int> capture =
            std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffer.data()); });
        ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
        ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, 1000), RET_SUCCESS);
        std::future<int> changed = std::async(std::launch::async, change.call);
        const bool bChangedFirst =
            changed.wait_for(kBeyondLoweredWait) == std::future_status::ready;
        const uint64_t n = FramesSent();
        ASSERT_EQ(mlsim_trigger(0), 1);
        EXPECT_FALSE(bChangedFirst) << "the change went ahead of the pending read";
        EXPECT_EQ(capture.get(), RET_SUCCESS);
        EXPECT_TRUE(HoldsPatternFrame(buffer, n)) << "the capture got another layout's frame";
        EXPECT_EQ(changed.get(), RET_SUCCESS);
        ZDQ_PreviewStartEx(0, false, false);
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

// The wait of a change is bounded: captures queued behind one another
// outlast it (two read time-outs and a second), each taking a frame of a
// trigger every second, and a larger capture window is set while one of
// them still reads. A capture that ends before the set hands out the 8-bit
// frame of its window; the frames the others receive afterwards are of the
// new window and are not handed out.
TEST_F(PendingReadTest, ACaptureStillReadingWhenAChangeGoesAheadHandsOutNoFrame) {
    constexpr int kCaptures = 10;
    constexpr int kTimeOutMs = 3000;
    constexpr auto kTriggerPeriod = std::chrono::milliseconds(1000);
    OpenTriggeredCamera(kTimeOutMs);
    // The other captures set up (no window to program) while the first reads.
    QueuedCaptures captures = QueueCaptures(kCaptures);
    std::atomic<bool> bChanged{false};
    std::thread triggers([&] {
        while (!bChanged) {
            std::this_thread::sleep_for(kTriggerPeriod);
            mlsim_trigger(0);
        }
        // A frame for each capture still reading.
        for (int i = 0; i < kCaptures; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            mlsim_trigger(0);
        }
    });
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 2 * kWidth, 2 * kHeight, 0, 0), RET_SUCCESS);
    bChanged = true;
    triggers.join();
    int nBadFrames = 0;
    for (int i = 0; i < kCaptures; ++i) {
        const int nRet = captures.results[static_cast<size_t>(i)].get();
        if (nRet == RET_SUCCESS) {
            EXPECT_TRUE(
                HoldsPatternFrameUpTo(captures.buffers[static_cast<size_t>(i)], FramesSent()))
                << "capture " << i << " got a frame of the new window";
        } else {
            // A read that a busy machine lets time out is told as such.
            EXPECT_TRUE(nRet == RET_BADFRAME || nRet == RET_TIMEOUT)
                << "capture " << i << ": " << nRet;
            nBadFrames += nRet == RET_BADFRAME ? 1 : 0;
        }
    }
    EXPECT_GT(nBadFrames, 0) << "no capture was still reading when the window was set";
}

// Calls of the change list beside captures that read longer than a change
// waits for them (two read time-outs and a second): captures queued behind
// one another, each taking the frame of a trigger sent every 100 ms. A call
// that finds nothing to change (the mode or method set already, a stop
// without a preview, the 16-bit switch or the ring size as asked) costs no
// capture its frame: every capture gives the 8-bit frame of its window. A
// call that changes the frames (a larger capture window) still goes ahead of
// the captures still reading when its wait runs out, and they hand out no
// frame.
TEST_F(PendingReadTest, OnlyACallThatChangesTheFramesCostsTheReadingCapturesTheirFrames) {
    constexpr int kCaptures = 40;
    constexpr int kTimeOutMs = 1000;
    constexpr auto kTriggerPeriod = std::chrono::milliseconds(100);
    const struct {
        const char* pszName;
        std::function<int()> call;
        bool bChanges;
    } kCalls[] = {
        {"TriggerModeSet to the mode set", [] { return ZDQ_TriggerModeSet(0, 1); }, false},
        {"TriggerMethodSet to the method set", [] { return ZDQ_TriggerMethodSet(0, 0); }, false},
        {"serial preview stop without a preview",
         [] { return ZDQ_PreviewStartEx(0, false, false); }, false},
        {"parallel preview stop without a preview",
         [] { return ZDQ_PreviewStartEx(0, false, true); }, false},
        {"SetData16Bits(0) with 16-bit data off", [] { return ZDQ_SetData16Bits(0, false); },
         false},
        {"SetBufferCount to the ring size set", [] { return ZDQ_SetBufferCount(0, 0); }, false},
        {"a larger capture window",
         [] { return ZDQ_CaptureSetFieldOfView(0, 0, 0, 2 * kWidth, 2 * kHeight, 0, 0); }, true},
    };
    for (const auto& c : kCalls) {
        SCOPED_TRACE(c.pszName);
        CDevice& device = OpenTriggeredCamera(kTimeOutMs);
        device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
        device.Capability().Set(FpgaCap::bmTriggerMethodNegedge, 1);
        QueuedCaptures captures = QueueCaptures(kCaptures);
        std::atomic<bool> bDone{false};
        std::thread triggers([&] {
            while (!bDone) {
                std::this_thread::sleep_for(kTriggerPeriod);
                mlsim_trigger(0);
            }
        });
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(c.call(), RET_SUCCESS);
        const auto nCallMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        int nFrames = 0;
        int nBadFrames = 0;
        for (int i = 0; i < kCaptures; ++i) {
            const int nRet = captures.results[static_cast<size_t>(i)].get();
            if (nRet != RET_SUCCESS) {
                // A read that a busy machine lets time out is told as such.
                nBadFrames += nRet == RET_BADFRAME ? 1 : 0;
                EXPECT_TRUE((c.bChanges && nRet == RET_BADFRAME) || nRet == RET_TIMEOUT)
                    << "capture " << i << ": " << nRet;
                continue;
            }
            ++nFrames;
            EXPECT_TRUE(
                HoldsPatternFrameUpTo(captures.buffers[static_cast<size_t>(i)], FramesSent()))
                << "capture " << i << " got another window's frame";
        }
        bDone = true;
        triggers.join();
        std::printf("%s: returned after %lld ms; %d frames, %d bad frames\n", c.pszName,
                    static_cast<long long>(nCallMs), nFrames, nBadFrames);
        if (c.bChanges) {
            EXPECT_GT(nBadFrames, 0) << "no capture was still reading when the change went ahead";
        }
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

// --- Locks through frame waits --------------------------------------------------

// A line sensor's black-level calibration asked for while a capture waits
// without bound: it waits for that read (its frames never interleave with
// another read, and it changes no frame of it), and the sensor's setters and
// getters of other threads return meanwhile. After the trigger the capture
// gets its frame and the calibration runs.
TEST_F(PendingReadTest, ALineSensorCalibrationWaitsForAPendingReadWithoutTheSensorLock) {
    constexpr int kDR2KTwoSegments = 98;
    Plug(0, CameraProfile(kDR2KTwoSegments));
    ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
    CDevice& device = *FrameGetDevice(0);
    device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, static_cast<int>(kInfiniteTimeOut)), RET_SUCCESS);
    ASSERT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS);
    uint16_t wFramesBefore = 0;
    ASSERT_EQ(mlsim_fpga_read(0, 8, &wFramesBefore), 1);
    std::vector<uint8_t> buffer(device.Fov(kCaptureFov).ulTotalBytes);
    const uint32_t nReadsBefore = FrameReadsJournalled();
    std::future<int> capture =
        std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffer.data()); });
    ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
    std::future<int> calibration =
        std::async(std::launch::async, [] { return ZDQ_AWAIBA_AutoBlackLevel(0, 0); });
    // The calibration reaches its wait for the read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::future<bool> settings = std::async(std::launch::async, [] {
        float fMs = 0.0f;
        int nGain = -1;
        int nLevel = -1;
        return ZDQ_ExposureTimeSet(0, 2.0f) == RET_SUCCESS &&
               ZDQ_ExposureTimeGet(0, &fMs) == RET_SUCCESS &&
               ZDQ_AWAIBA_SetGain(0, 1, 12) == RET_SUCCESS &&
               ZDQ_AWAIBA_GetGain(0, 1, &nGain) == RET_SUCCESS && nGain == 12 &&
               ZDQ_AWAIBA_GetBlackLevel(0, 1, &nLevel) == RET_SUCCESS;
    });
    const bool bReturned =
        settings.wait_for(std::chrono::milliseconds(kWriteBoundMs)) == std::future_status::ready;
    EXPECT_TRUE(bReturned) << "the sensor's settings waited for the pending read";
    EXPECT_EQ(FrameReadsJournalled(), nReadsBefore + 1)
        << "the calibration read beside the capture";
    uint16_t wFrames = 0;
    ASSERT_EQ(mlsim_fpga_read(0, 8, &wFrames), 1);
    EXPECT_EQ(wFrames, wFramesBefore) << "the calibration changed the pending read's frames";
    EXPECT_EQ(calibration.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    ASSERT_EQ(mlsim_trigger(0), 1);
    EXPECT_EQ(capture.get(), RET_SUCCESS);
    EXPECT_EQ(calibration.get(), RET_SUCCESS);
    EXPECT_TRUE(settings.get());
    ASSERT_EQ(mlsim_fpga_read(0, 8, &wFrames), 1);
    EXPECT_EQ(wFrames, wFramesBefore);
    int nMode = -1;
    ASSERT_EQ(ZDQ_TriggerModeGet(0, &nMode), RET_SUCCESS);
    EXPECT_EQ(nMode, 1);
}

// A capture whose window differs from the one programmed drops the first
// frame of its window before its own. That frame is awaited outside the
// capture's turn: with a read that never ends and no time-out, the calls of
// the control order (a Bayer mode, a preview pause) still return, and the
// close ends the capture.
TEST_F(PendingReadTest, ACapturesDroppedFrameIsAwaitedOutsideItsTurn) {
    CDevice& device = Open(kType2592WithFpga);
    ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 2 * kWidth, 2 * kHeight, 0, 0), RET_SUCCESS);
    ASSERT_EQ(device.SelectFieldOfView(kPreviewFov), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, static_cast<int>(kInfiniteTimeOut)), RET_SUCCESS);
    ASSERT_EQ(mlsim_fault_add(0, MLSIM_FAULT_READ_TIMEOUT, MLSIM_MATCH_ANY, 0, 1, 0), 1);
    const uint32_t nReadsBefore = FrameReadsJournalled();
    std::vector<uint8_t> buffer = RoomyCaptureBuffer();
    std::future<int> capture =
        std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffer.data()); });
    ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
    std::future<bool> controls = std::async(std::launch::async, [] {
        return ZDQ_BayerSetMode(0, 0) == RET_SUCCESS &&
               ZDQ_PreviewPause(0, true) == RET_ILLEGALOPERATION;
    });
    const bool bReturned =
        controls.wait_for(std::chrono::milliseconds(kWriteBoundMs)) == std::future_status::ready;
    EXPECT_TRUE(bReturned) << "the calls of the control order waited for the dropped frame";
    EXPECT_EQ(ZDQ_Close(0), RET_SUCCESS);
    EXPECT_EQ(capture.get(), RET_DEVICECLOSED);
    EXPECT_TRUE(controls.get());
}

// --- Reads after a close ----------------------------------------------------

uint32_t IdentityRequestsJournalled() {
    uint32_t nRequests = 0;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        nRequests += entry.request == 0xC9 ? 1 : 0;
    }
    return nRequests;
}

// A capture that the close ends, with the camera opened again at once, and
// the reads the preview's thread begins after the close: all give up
// without a recovery (a recovery would ask the camera who it is, and take
// the camera its owner opened again; the open asks it once). The reopened
// camera reads as before.
TEST_F(PendingReadTest, ReadsAfterACloseRecoverNothingWhenTheCameraOpensAgain) {
    constexpr int kRounds = 10;
    OpenTriggeredCamera(kInfiniteTimeOut);
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight);
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        const uint32_t nReadsBefore = FrameReadsJournalled();
        std::future<int> capture =
            std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffer.data()); });
        ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
        mlsim_journal_clear(0);
        ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
        ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
        EXPECT_EQ(capture.get(), RET_DEVICECLOSED) << "round " << nRound;
    }
    // The preview catches free-running frames; the close ends its read and
    // its thread reads on while the camera is closed and after it opens.
    ASSERT_EQ(ZDQ_TriggerModeSet(0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, 1000), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, false), RET_SUCCESS);
    CDevice& device = *FrameGetDevice(0);
    ASSERT_TRUE(WaitFor([&] { return device.Preview().nCaughtTotal.load() > 0; }));
    mlsim_journal_clear(0);
    ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
    const int nCaught = device.Preview().nCaughtTotal.load();
    EXPECT_TRUE(WaitFor([&] { return device.Preview().nCaughtTotal.load() > nCaught + 5; }))
        << "the reopened camera sends the preview no frames";
    // Long enough for a recovery begun before the open to reach the camera.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(IdentityRequestsJournalled(), 1u)
        << "one is the open's; another, a read of the closed camera recovered it";
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, false), RET_SUCCESS);
    EXPECT_EQ(ZDQ_CaptureRawData(0, buffer.data()), RET_SUCCESS);
}

// A capture whose dropped frame's read failed and recovers while the camera
// is closed and opened again: the capture belongs to the camera as it was
// open when the capture began, so its own frame read ends with
// RET_DEVICECLOSED too and reads nothing from the reopened camera. The
// next capture reads the reopened camera as before.
TEST_F(PendingReadTest, ACaptureSpanningCloseAndOpenEndsWithDeviceClosed) {
    CDevice& device = Open(kType2592WithFpga);
    ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 2 * kWidth, 2 * kHeight, 0, 0), RET_SUCCESS);
    ASSERT_EQ(device.SelectFieldOfView(kPreviewFov), RET_SUCCESS);
    ASSERT_EQ(mlsim_fault_add(0, MLSIM_FAULT_READ_IO_ERROR, MLSIM_MATCH_ANY, 0, 1, 0), 1);
    const uint32_t nReadsBefore = FrameReadsJournalled();
    std::vector<uint8_t> buffer = RoomyCaptureBuffer();
    std::future<int> capture =
        std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffer.data()); });
    // The dropped frame's read failed; its recovery waits half a second
    // before it looks at the camera.
    ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReadsBefore; }));
    ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
    const uint32_t nReadsAtOpen = FrameReadsJournalled();
    EXPECT_EQ(capture.get(), RET_DEVICECLOSED);
    EXPECT_EQ(FrameReadsJournalled(), nReadsAtOpen) << "the capture read the reopened camera";
    const uint64_t n = FramesSent();
    ASSERT_EQ(ZDQ_CaptureRawData(0, buffer.data()), RET_SUCCESS);
    EXPECT_TRUE(HoldsPatternFrame(buffer, n));
}

// --- Reads that meet another read's reset or recovery ---------------------------

uint32_t RequestsJournalled(uint8_t byRequest) {
    uint32_t nRequests = 0;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        nRequests += entry.request == byRequest ? 1 : 0;
    }
    return nRequests;
}

// Captures queued behind a read that gets no frame: that read's reset
// (recovery off) or recovery (on) ends before the next read begins, so no
// queued read is aborted by the reset or finds the handle released by the
// recovery, and none gives RET_DEVICECLOSED. Each queued capture then gets
// a triggered frame or fails in its own right. With recovery off nothing is
// recovered (no identity request, no controller restart); with recovery on
// each read that got no frame costs one recovery.
TEST_F(PendingReadTest, CapturesQueuedBehindAReadThatTimesOutGoOn) {
    constexpr int kQueued = 3;
    constexpr int kFirstTimeOutMs = 1000;
    constexpr int kQueuedTimeOutMs = 5000;
    constexpr uint8_t kIdentityRequest = 0xC9;
    constexpr uint8_t kControllerRestart = 0xD7;
    for (const bool bRecover : {false, true}) {
        SCOPED_TRACE(bRecover ? "recovery on" : "recovery off");
        OpenTriggeredCamera(kFirstTimeOutMs);
        ASSERT_EQ(ZDQ_CaptureSetRecover(0, bRecover), RET_SUCCESS);
        mlsim_journal_clear(0);
        std::vector<std::vector<uint8_t>> buffers(
            kQueued + 1, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight));
        std::future<int> first = std::async(
            std::launch::async, [&] { return ZDQ_CaptureRawData(0, buffers[0].data()); });
        ASSERT_TRUE(WaitFor([&] { return FrameReadsJournalled() > 0; }));
        // The reads behind it wait longer than it does.
        ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, kQueuedTimeOutMs), RET_SUCCESS);
        std::vector<std::future<int>> queued;
        for (int i = 1; i <= kQueued; ++i) {
            queued.push_back(std::async(std::launch::async, [&buffers, i] {
                return ZDQ_CaptureRawData(0, buffers[static_cast<size_t>(i)].data());
            }));
        }
        const int nMissed = bRecover ? RET_RECOVERY_SUCCESS : RET_TIMEOUT;
        EXPECT_EQ(first.get(), nMissed);
        std::atomic<bool> bDone{false};
        std::thread triggers([&] {
            while (!bDone) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                mlsim_trigger(0);
            }
        });
        int nMissedToo = 0;
        for (int i = 0; i < kQueued; ++i) {
            const int nRet = queued[static_cast<size_t>(i)].get();
            EXPECT_TRUE(nRet == RET_SUCCESS || nRet == nMissed)
                << "queued capture " << i << ": " << nRet;
            nMissedToo += nRet == nMissed ? 1 : 0;
        }
        bDone = true;
        triggers.join();
        EXPECT_EQ(RequestsJournalled(kIdentityRequest), bRecover ? 1u + nMissedToo : 0u)
            << "recoveries";
        if (!bRecover) {
            EXPECT_EQ(RequestsJournalled(kControllerRestart), 0u);
        }
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

// Captures in a loop while another thread closes and opens the camera: a
// capture gives its frame or RET_DEVICECLOSED, never a recovery's result.
TEST_F(PendingReadTest, CapturesBesideCloseAndOpenGiveAFrameOrDeviceClosed) {
    constexpr auto kStorm = std::chrono::milliseconds(3000);
    Open(kType2592WithFpga);
    ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
    std::atomic<bool> bStop{false};
    std::thread closer([&] {
        while (!bStop) {
            ZDQ_Close(0);
            ZDQ_Open(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight);
    int nCaptures = 0;
    int nFrames = 0;
    int nClosed = 0;
    int nOther = 0;
    const Clock::time_point end = Clock::now() + kStorm;
    while (Clock::now() < end) {
        const int nRet = ZDQ_CaptureRawData(0, buffer.data());
        ++nCaptures;
        nFrames += nRet == RET_SUCCESS ? 1 : 0;
        nClosed += nRet == RET_DEVICECLOSED ? 1 : 0;
        if (nRet != RET_SUCCESS && nRet != RET_DEVICECLOSED) {
            ++nOther;
            ADD_FAILURE() << "capture " << nCaptures << " gave " << nRet;
        }
    }
    bStop = true;
    closer.join();
    std::printf("captures %d: %d frames, %d closed, %d other\n", nCaptures, nFrames, nClosed,
                nOther);
    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
    EXPECT_EQ(ZDQ_CaptureRawData(0, buffer.data()), RET_SUCCESS);
}

}  // namespace
