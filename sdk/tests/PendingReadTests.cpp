// Control requests while a frame read is pending: the camera answers them,
// so register writes, the sensor's settings and locked vendor requests of
// other threads return while a capture or the preview waits for a frame
// that does not come (the external trigger mode without a trigger). A
// capture that waits without bound (the infinite capture time-out) ends
// with RET_DEVICECLOSED when the camera is closed.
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
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, false), RET_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return device.Preview().bCatching.load(); }));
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

}  // namespace
