// Calls on a camera whose frames do not come while its preview runs: the
// preview's frame reads time out (frames stalled, or a triggered mode without
// a trigger) or fail (the camera unplugged). No lock a call needs is held
// while the preview waits for the camera, so each call from another thread
// returns within two capture time-outs plus a second: the flat-field save,
// dark-frame making (which pauses the preview for its capture), getters and
// setters. And a pause of a preview whose reads outlast a short time-out
// holds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "OpenedCamera.h"
#include "capability/DeviceCapability.h"
#include "platform/WideText.h"

namespace {

using Clock = std::chrono::steady_clock;

// One window for capture, preview and flat field: selecting the capture
// window costs no extra frame.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kTimeOutMs = 300;
// The longest a call may wait behind the failing preview.
constexpr int64_t kWaitBoundMs = 2 * kTimeOutMs + 1000;
constexpr auto kRunTime = std::chrono::seconds(3);

enum class Fault { FramesStalled, TriggerWithoutFrames, Unplugged };

struct WaitCase {
    Fault fault;
    bool bParallel;
    const char* pszName;
};

std::string CaseName(const ::testing::TestParamInfo<WaitCase>& info) {
    return info.param.pszName;
}

void PrintTo(const WaitCase& param, std::ostream* pOut) {
    *pOut << param.pszName;
}

struct Caller {
    const char* pszName;
    std::function<int()> call;
};

class CameraWaitTest : public OpenedCameraTest, public ::testing::WithParamInterface<WaitCase> {
  protected:
    // The camera in real time with the trigger modes, one small window, and
    // the short capture time-out (recovery off while the camera is there:
    // a dark frame's own capture then fails after one time-out).
    void OpenCamera(bool bRecover) {
        MlSimProfile profile = CameraProfile(kType2592WithFpga);
        profile.timing = MLSIM_TIMING_REALTIME;
        CDevice& device = Open(profile);
        device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
        ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
        ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
        ASSERT_EQ(ZDQ_SetFlatFieldCorrectionFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0, 1),
                  RET_SUCCESS);
        ASSERT_EQ(ZDQ_CaptureSetTimeOutEx(0, kTimeOutMs, bRecover), RET_SUCCESS);
    }
};

TEST_P(CameraWaitTest, CallsFromOtherThreadsReturnWithinTwoTimeOutsAndASecond) {
    const WaitCase param = GetParam();
    OpenCamera(param.fault == Fault::Unplugged);
    if (param.fault == Fault::TriggerWithoutFrames) {
        ASSERT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS);
    }
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, param.bParallel), RET_SUCCESS);
    switch (param.fault) {
        case Fault::FramesStalled:
            ASSERT_EQ(mlsim_fault_add(0, MLSIM_FAULT_READ_TIMEOUT, MLSIM_MATCH_ANY, 0, -1, 0), 1);
            break;
        case Fault::Unplugged:
            ASSERT_EQ(mlsim_unplug(0), 1);
            break;
        case Fault::TriggerWithoutFrames:
            break;
    }

    const std::wstring file = plat::WideFromUtf8(ScratchPath("camera-wait.ffc"));
    std::atomic<int> nPauseFailures{0};
    const std::vector<Caller> callers = {
        {"SaveFlatFieldCorrection", [&] { return ZDQ_SaveFlatFieldCorrection(0, file.c_str()); }},
        {"MakeDarkFrame",
         [&] {
             const int nRet = ZDQ_MakeDarkFrame(0, 1);
             if (nRet == RET_FAIL) {
                 ++nPauseFailures;  // its capture could not pause the preview
             }
             return nRet;
         }},
        {"getters",
         [] {
             bool bOn = false;
             int nA = 0, nB = 0, nC = 0, nD = 0, nE = 0, nF = 0;
             ZDQ_PreviewGetFlatFieldCorrection(0, &bOn);
             ZDQ_GetParam(0, ZDQ_GAMMA, &nA);
             return ZDQ_CaptureGetFieldOfView(0, &nA, &nB, &nC, &nD, &nE, &nF);
         }},
        // Each setter on a thread of its own: the bound is a call's.
        {"SetFlatFieldCorrectionFieldOfView",
         [] { return ZDQ_SetFlatFieldCorrectionFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0, 1); }},
        {"SetParam", [] { return ZDQ_SetParam(0, ZDQ_GAMMA, 100); }},
        {"CaptureSetFieldOfView",
         [] { return ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0); }},
    };
    std::vector<Clock::duration> longest(callers.size(), Clock::duration::zero());
    std::vector<int> nCalls(callers.size(), 0);
    const Clock::time_point end = Clock::now() + kRunTime;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < callers.size(); ++i) {
        threads.emplace_back([&, i] {
            while (Clock::now() < end) {
                const Clock::time_point start = Clock::now();
                callers[i].call();
                longest[i] = std::max(longest[i], Clock::now() - start);
                ++nCalls[i];
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::string figures;
    int64_t nLongestMs = 0;
    for (size_t i = 0; i < callers.size(); ++i) {
        const int64_t nMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(longest[i]).count();
        figures += std::string(callers[i].pszName) + ": " + std::to_string(nCalls[i]) +
                   " calls, longest " + std::to_string(nMs) + " ms; ";
        nLongestMs = std::max(nLongestMs, nMs);
    }
    std::printf("%s: %s\n", param.pszName, figures.c_str());
    EXPECT_LE(nLongestMs, kWaitBoundMs) << figures;
    EXPECT_EQ(nPauseFailures, 0) << figures;
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, param.bParallel), RET_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CameraWaitTest,
    ::testing::Values(WaitCase{Fault::FramesStalled, false, "FramesStalledSerial"},
                      WaitCase{Fault::FramesStalled, true, "FramesStalledParallel"},
                      WaitCase{Fault::TriggerWithoutFrames, false, "TriggerWithoutFramesSerial"},
                      WaitCase{Fault::TriggerWithoutFrames, true, "TriggerWithoutFramesParallel"},
                      WaitCase{Fault::Unplugged, false, "UnpluggedSerial"},
                      WaitCase{Fault::Unplugged, true, "UnpluggedParallel"}),
    CaseName);

// Frames take longer than the 30 ms time-out: every read of the preview times
// out and recovers the camera. A pause still holds, each time.
class ShortTimeOutPauseTest : public OpenedCameraTest,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(ShortTimeOutPauseTest, APauseHoldsWhileReadsOutlastTheTimeOut) {
    const bool bParallel = GetParam();
    MlSimProfile profile = CameraProfile(kType2592WithFpga);
    profile.timing = MLSIM_TIMING_REALTIME;
    Open(profile);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, 30), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, bParallel), RET_SUCCESS);
    for (int nRound = 0; nRound < 3; ++nRound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(ZDQ_PreviewPause(0, true), RET_SUCCESS) << "round " << nRound;
        int nStatus = 0;
        ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS);
        EXPECT_EQ(nStatus, 2);
        ASSERT_EQ(ZDQ_PreviewPause(0, false), RET_SUCCESS);
    }
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, bParallel), RET_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShortTimeOutPauseTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Parallel" : "Serial");
                         });

}  // namespace
