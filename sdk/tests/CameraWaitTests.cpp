// Calls on a camera whose frames do not come while its preview runs: the
// preview's frame reads time out (frames stalled, or a triggered mode without
// a trigger) or fail (the camera unplugged). No lock a call needs is held
// while the preview waits for the camera, so each call from another thread
// returns within two capture time-outs plus a second: the flat-field save,
// dark-frame making (which pauses the preview for its capture), getters and
// setters. And a pause of a preview whose reads outlast a short time-out
// holds; one whose frame is slow to come under a long time-out ends the
// read. Captures and stream reads of several threads while no frame comes
// wait for the bus and their own recovery only, and calls of the control
// order do not wait for them; a preview they paused stays paused until the
// last has read; a window or format changed while one reads leaves its
// buffer alone.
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

class RealtimeCameraTest : public OpenedCameraTest {
  protected:
    // The camera in real time with the trigger modes, one small window for
    // capture and preview, and the capture time-out.
    void OpenRealtimeCamera(int nTimeOutMs, bool bRecover) {
        MlSimProfile profile = CameraProfile(kType2592WithFpga);
        profile.timing = MLSIM_TIMING_REALTIME;
        CDevice& device = Open(profile);
        device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
        ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
        ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0), RET_SUCCESS);
        ASSERT_EQ(ZDQ_CaptureSetTimeOutEx(0, nTimeOutMs, bRecover), RET_SUCCESS);
    }
};

class CameraWaitTest : public RealtimeCameraTest, public ::testing::WithParamInterface<WaitCase> {
  protected:
    // The short capture time-out (recovery off while the camera is there: a
    // dark frame's own capture then fails after one time-out) and the
    // flat-field window the same as the others.
    void OpenCamera(bool bRecover) {
        ASSERT_NO_FATAL_FAILURE(OpenRealtimeCamera(kTimeOutMs, bRecover));
        ASSERT_EQ(ZDQ_SetFlatFieldCorrectionFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0, 1),
                  RET_SUCCESS);
    }
};

// Calls timed each on its own thread for runTime: the calls each made and
// its longest, as one line of figures.
struct CallFigures {
    std::vector<int> nCalls;
    std::vector<int64_t> nLongestMs;
    std::string text;
};

CallFigures RunCallers(const std::vector<Caller>& callers, Clock::duration runTime = kRunTime) {
    std::vector<Clock::duration> longest(callers.size(), Clock::duration::zero());
    CallFigures figures{
        std::vector<int>(callers.size(), 0), std::vector<int64_t>(callers.size(), 0), {}};
    const Clock::time_point end = Clock::now() + runTime;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < callers.size(); ++i) {
        threads.emplace_back([&, i] {
            while (Clock::now() < end) {
                const Clock::time_point start = Clock::now();
                callers[i].call();
                longest[i] = std::max(longest[i], Clock::now() - start);
                ++figures.nCalls[i];
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t i = 0; i < callers.size(); ++i) {
        figures.nLongestMs[i] =
            std::chrono::duration_cast<std::chrono::milliseconds>(longest[i]).count();
        figures.text += std::string(callers[i].pszName) + ": " + std::to_string(figures.nCalls[i]) +
                        " calls, longest " + std::to_string(figures.nLongestMs[i]) + " ms; ";
    }
    return figures;
}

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
    const CallFigures figures = RunCallers(callers);
    const int64_t nLongestMs =
        *std::max_element(figures.nLongestMs.begin(), figures.nLongestMs.end());
    std::printf("%s: %s\n", param.pszName, figures.text.c_str());
    EXPECT_LE(nLongestMs, kWaitBoundMs) << figures.text;
    EXPECT_EQ(nPauseFailures, 0) << figures.text;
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

// Captures and stream reads while no frame comes (the external trigger mode
// without a trigger): each read times out and recovers the camera.
class CaptureWithoutFramesTest : public RealtimeCameraTest {
  protected:
    void OpenTriggeredCamera(int nTimeOutMs, bool bRecover) {
        ASSERT_NO_FATAL_FAILURE(OpenRealtimeCamera(nTimeOutMs, bRecover));
        ASSERT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS);
    }
};

// A pause, or a capture's pause, while the preview waits for a frame that
// does not come under a long time-out: the preview's read is ended rather
// than waited out (the capture then waits for its own frame only), and the
// preview catches the frames that come afterwards.
enum class PauseBy { Pause, Capture };

struct EndedReadCase {
    const char* pszName;
    PauseBy by;
    bool bParallel;
};

void PrintTo(const EndedReadCase& param, std::ostream* pOut) {
    *pOut << param.pszName;
}

class EndedPreviewReadTest : public CaptureWithoutFramesTest,
                             public ::testing::WithParamInterface<EndedReadCase> {};

TEST_P(EndedPreviewReadTest, ThePreviewsReadIsNotWaitedOut) {
    const EndedReadCase param = GetParam();
    constexpr int kLongTimeOutMs = 4000;
    OpenTriggeredCamera(kLongTimeOutMs, false);
    const CDevice& device = *FrameGetDevice(0);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, param.bParallel), RET_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the preview reads
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight);
    const bool bPause = param.by == PauseBy::Pause;
    const Clock::time_point start = Clock::now();
    const int nRet = bPause ? ZDQ_PreviewPause(0, true) : ZDQ_CaptureRawData(0, buffer.data());
    const int64_t nTookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Waiting out the preview's read costs a whole time-out more.
    EXPECT_LT(nTookMs, (bPause ? 0 : kLongTimeOutMs) + kLongTimeOutMs / 2);
    EXPECT_EQ(nRet == RET_SUCCESS, bPause) << nRet;  // no trigger: no frame captured
    int nStatus = 0;
    ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS);
    EXPECT_EQ(nStatus, bPause ? 2 : 1);
    if (bPause) {
        ASSERT_EQ(ZDQ_PreviewPause(0, false), RET_SUCCESS);
    }
    const int nCaught = device.Preview().nCaughtTotal;
    ASSERT_EQ(mlsim_trigger(0), 1);
    EXPECT_TRUE(WaitFor([&] { return device.Preview().nCaughtTotal > nCaught; }, kLongTimeOutMs));
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, param.bParallel), RET_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Calls, EndedPreviewReadTest,
                         ::testing::Values(EndedReadCase{"PauseSerial", PauseBy::Pause, false},
                                           EndedReadCase{"PauseParallel", PauseBy::Pause, true},
                                           EndedReadCase{"CaptureSerial", PauseBy::Capture, false},
                                           EndedReadCase{"CaptureParallel", PauseBy::Capture,
                                                         true}),
                         [](const ::testing::TestParamInfo<EndedReadCase>& info) {
                             return std::string(info.param.pszName);
                         });

// Three readers at once beside two setters of the control order. The
// readers take turns only for the bus: one waits for the reads of the other
// two with the recovery each of them calls for (a read never meets another
// read's recovery), then its own read and its own recovery. Setters that
// leave the frames alone wait for no read; setters that change them wait
// for the reads in progress (two capture time-outs and a second at most)
// without holding up the calls behind them.
constexpr size_t kReaders = 3;
constexpr int64_t kSlackMs = 400;
constexpr int64_t kReadersMs =
    int64_t{kReaders} * (kTimeOutMs + int64_t{CBusControl::kRecoverPauseMs});

struct QueueCase {
    const char* pszName;
    Caller setters[2];
    int64_t nReaderBoundMs;
    int64_t nSetterBoundMs;
};

class CaptureQueueTest : public CaptureWithoutFramesTest,
                         public ::testing::WithParamInterface<QueueCase> {};

TEST_P(CaptureQueueTest, EachCallWaitsForTheReadsAheadOfItOnly) {
    const QueueCase& param = GetParam();
    OpenTriggeredCamera(kTimeOutMs, true);
    const size_t nBytes = static_cast<size_t>(kWidth) * kHeight;
    std::vector<std::vector<uint8_t>> buffers(kReaders, std::vector<uint8_t>(nBytes));
    const std::vector<Caller> callers = {
        {"CaptureRawData", [&] { return ZDQ_CaptureRawData(0, buffers[0].data()); }},
        {"CaptureRgbData", [&] { return ZDQ_CaptureRgbData(0, buffers[1].data()); }},
        {"StreamReadRawDataEx",
         [&] {
             int nRead = 0;
             return ZDQ_StreamReadRawDataEx(0, buffers[2].data(), &nRead);
         }},
        param.setters[0],
        param.setters[1],
    };
    // Long enough for every caller's first call to end within the run.
    const CallFigures figures =
        RunCallers(callers, std::chrono::milliseconds(param.nReaderBoundMs + kSlackMs));
    std::printf("%s: %s\n", param.pszName, figures.text.c_str());
    for (size_t i = 0; i < callers.size(); ++i) {
        EXPECT_GT(figures.nCalls[i], 1) << figures.text;
        EXPECT_LE(figures.nLongestMs[i], i < kReaders ? param.nReaderBoundMs : param.nSetterBoundMs)
            << callers[i].pszName << "; " << figures.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Setters, CaptureQueueTest,
    ::testing::Values(
        QueueCase{"FramesKept",
                  {{"BayerSetMode", [] { return ZDQ_BayerSetMode(0, 0); }},
                   {"SetFlatFieldCorrectionFieldOfView",
                    [] {
                        return ZDQ_SetFlatFieldCorrectionFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0,
                                                                     1);
                    }}},
                  kReadersMs + kSlackMs,
                  kTimeOutMs + kSlackMs},
        // A reader may first let a setter go, which waits for the reads
        // in progress.
        QueueCase{"FramesChanged",
                  {{"CaptureSetFieldOfView",
                    [] { return ZDQ_CaptureSetFieldOfView(0, 0, 0, kWidth, kHeight, 0, 0); }},
                   {"SetData16Bits", [] { return ZDQ_SetData16Bits(0, false); }}},
                  kWaitBoundMs + kReadersMs + kSlackMs,
                  kWaitBoundMs + kSlackMs}),
    [](const ::testing::TestParamInfo<QueueCase>& info) {
        return std::string(info.param.pszName);
    });

// Two captures read at once under a running preview: it stays paused until
// the second has read. A resume asked meanwhile lets it run on only then; a
// pause asked meanwhile keeps it paused.
enum class Meanwhile { Nothing, Resume, Pause };

struct OverlapCase {
    Meanwhile meanwhile;
    int nStatusAfter;
    const char* pszName;
};

class OverlappingCapturesTest : public CaptureWithoutFramesTest,
                                public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingCapturesTest, ThePreviewStaysPausedUntilTheLastHasRead) {
    const OverlapCase param = GetParam();
    OpenTriggeredCamera(kTimeOutMs, false);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, false), RET_SUCCESS);
    const size_t nBytes = static_cast<size_t>(kWidth) * kHeight;
    std::vector<std::vector<uint8_t>> buffers(2, std::vector<uint8_t>(nBytes));
    std::atomic<int> nDone{0};
    std::atomic<int> nStatusAtFirst{-1};
    std::vector<std::thread> threads;
    for (std::vector<uint8_t>& buffer : buffers) {
        threads.emplace_back([&] {
            EXPECT_NE(ZDQ_CaptureRawData(0, buffer.data()), RET_SUCCESS);  // no frame comes
            if (nDone.fetch_add(1) == 0) {
                int nStatus = 0;
                ZDQ_PreviewGetStatus(0, &nStatus);
                nStatusAtFirst = nStatus;
            }
        });
    }
    int nStatus = 0;
    EXPECT_TRUE(
        WaitFor([&] { return ZDQ_PreviewGetStatus(0, &nStatus) == RET_SUCCESS && nStatus == 2; }));
    if (param.meanwhile != Meanwhile::Nothing) {
        EXPECT_EQ(ZDQ_PreviewPause(0, param.meanwhile == Meanwhile::Pause), RET_SUCCESS);
        ZDQ_PreviewGetStatus(0, &nStatus);
        EXPECT_EQ(nStatus, 2);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(nStatusAtFirst, 2);
    ZDQ_PreviewGetStatus(0, &nStatus);
    EXPECT_EQ(nStatus, param.nStatusAfter);
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, false), RET_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Requests, OverlappingCapturesTest,
                         ::testing::Values(OverlapCase{Meanwhile::Nothing, 1, "Nothing"},
                                           OverlapCase{Meanwhile::Resume, 1, "Resume"},
                                           OverlapCase{Meanwhile::Pause, 2, "Pause"}),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) {
                             return std::string(info.param.pszName);
                         });

// A call of the control order while a capture waits for its frame: one
// that changes only the format (a Bayer mode of another bit count) runs at
// once, and the frame still comes in the format the capture was set up with
// (the caller's buffer is sized exactly for it); one that changes the frames
// (a smaller window) waits until the capture has read.
struct ChangeCase {
    const char* pszName;
    int (*change)();
    bool bWaitsForTheRead;
};

class ChangeWhileReadingTest : public CaptureWithoutFramesTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeWhileReadingTest, TheCaptureGetsTheFrameItWasSetUpFor) {
    const ChangeCase param = GetParam();
    constexpr int kLongTimeOutMs = 10000;
    constexpr auto kSettle = std::chrono::milliseconds(300);
    OpenTriggeredCamera(kLongTimeOutMs, false);
    ASSERT_EQ(ZDQ_PreviewSetMode(0, 1), RET_SUCCESS);
    ASSERT_EQ(ZDQ_BayerSetMode(0, 0), RET_SUCCESS);
    int nWidth = 0, nHeight = 0, nBitCount = 0;
    ASSERT_EQ(ZDQ_CaptureGetSizeEx(0, &nWidth, &nHeight, &nBitCount), RET_SUCCESS);
    ASSERT_EQ(nBitCount, 24);
    std::vector<uint8_t> buffer(static_cast<size_t>(nWidth) * nHeight * 3);
    std::atomic<int> nCaptured{0};
    std::atomic<bool> bCaptureEnded{false};
    mlsim_journal_clear(0);
    std::thread capture([&] {
        nCaptured = ZDQ_CaptureRgbData(0, buffer.data());
        bCaptureEnded = true;
    });
    EXPECT_TRUE(WaitFor([] {
        const std::vector<MlSimJournalEntry> journal = Journal(0);
        return std::any_of(journal.begin(), journal.end(), [](const MlSimJournalEntry& entry) {
            return entry.kind == MLSIM_JOURNAL_READ;
        });
    })) << "the capture reads";
    std::atomic<int> nChanged{0};
    std::thread change([&] { nChanged = param.change(); });
    if (param.bWaitsForTheRead) {
        std::this_thread::sleep_for(kSettle);
        EXPECT_EQ(nChanged, 0) << "changed while the capture read";
    } else {
        EXPECT_TRUE(WaitFor([&] { return nChanged != 0 || bCaptureEnded; }));
        EXPECT_FALSE(bCaptureEnded) << "the change waited for the capture";
    }
    EXPECT_EQ(mlsim_trigger(0), 1);
    capture.join();
    change.join();
    EXPECT_EQ(nCaptured, RET_SUCCESS);
    EXPECT_EQ(nChanged, RET_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeWhileReadingTest,
                         ::testing::Values(ChangeCase{"BayerModeOf32Bits",
                                                      [] { return ZDQ_BayerSetMode(0, 8); }, false},
                                           ChangeCase{"SmallerWindow",
                                                      [] {
                                                          return ZDQ_CaptureSetFieldOfView(
                                                              0, 0, 0, kWidth / 2, kHeight / 2, 0,
                                                              0);
                                                      },
                                                      true}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             return std::string(info.param.pszName);
                         });

}  // namespace
