// One simulated camera driven from two threads at once: each row of the table
// runs a pair of callers for a few seconds, in a child process of its own so
// that a hang or a crash fails the row (and not the program). Every call of
// a caller must give one of the results it may give (a capture that comes
// back short fails the row), and after the run a capture on the main thread
// gives 1. Two cameras driven from three threads each while a fourth thread
// of each unplugs and plugs it back. The calls on a closed device. A storm of
// every export of ZDQApi.h (ExportTable.cpp) on two cameras with unplug and
// on one camera in real time, each call's wait recorded and bounded. And a
// preview start in a child process that can make no threads. The parent
// process never touches the simulator, so each child has all of its threads.
// ZDQ_STORM_SECONDS=<n> runs each storm for n seconds (a long run by hand;
// the storm of every export then prints its figures by group).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ExportTable.h"
#include "LutFileFixture.h"
#include "OpenedCamera.h"
#include "capability/DeviceCapability.h"
#include "platform/WideText.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a row runs: ZDQ_STORM_SECONDS when set (a long run made by hand),
// else the short time of the normal suite.
Clock::duration RunTime(std::chrono::seconds normal) {
    const char* pszSeconds = std::getenv("ZDQ_STORM_SECONDS");
    const int nSeconds = pszSeconds != nullptr ? std::atoi(pszSeconds) : 0;
    return nSeconds > 0 ? std::chrono::seconds(nSeconds) : normal;
}
const Clock::duration kRunTime = RunTime(std::chrono::seconds(3));
// The two cameras are unplugged and plugged back for longer: a call must
// meet a camera that is away at the wrong moment.
const Clock::duration kReplugRunTime = RunTime(std::chrono::seconds(5));
// A child that has not ended this long after its run hangs.
constexpr auto kHangBound = std::chrono::seconds(90);

// The capture window alternates between these; a capture buffer holds the
// larger one at 16 bits a pixel.
constexpr int kCaptureWidth[2] = {640, 320};
constexpr int kCaptureHeight[2] = {480, 240};
constexpr int kPreviewWidth[2] = {320, 160};
constexpr int kPreviewHeight[2] = {240, 120};
constexpr size_t kCaptureBytes = 640u * 480u * 2u;
// The dark and flat frames are made of a window smaller than both capture
// windows, so a frame of another window overruns their buffers.
constexpr int kFlatFieldWidth = 160;
constexpr int kFlatFieldHeight = 120;

enum class Caller {
    SerialPreview,     // starts and stops the serial preview
    ParallelPreview,   // starts and stops the parallel preview
    PreviewWindow,     // sets the preview window, two sizes in turn
    CaptureWindow,     // sets the capture window, two sizes in turn
    Data16Bits,        // switches 16-bit data on and off
    GammaExposure,     // sets gamma and exposure
    TriggerMode,       // free run and the fixed frame rate mode, with its rate
    PauseResume,       // pauses and resumes the running preview
    Capture,           // captures raw frames
    FrameMaking,       // makes dark and flat-field frames in turn
    LutLoad,           // downloads a LUT file
    Recording,         // starts and stops a preview recording
    BayerMode,         // sets two Bayer modes in turn
    Getters,           // reads the capture window, the capture size, 16-bit and ring size
    BufferCount,       // sets the ring size of the parallel preview
    EmptyBuffer,       // empties the camera's frame buffer
    TimeOut,           // sets the capture time-out and recovery
    Clipboard,         // captures a colour frame to the clipboard
    BayerDepth,        // sets a 24-bit and a 32-bit Bayer mode in turn
    OutputMode,        // sets colour and raw output in turn
    RegisterSwitches,  // LUT, gamma LUT, sensitivity and bad-pixel switches
    Data16Capture,     // switches 16-bit data on or off, then captures
    PausedData,        // pauses the preview and reads its paused frame
};

const char* Name(Caller caller) {
    switch (caller) {
        case Caller::SerialPreview:
            return "serial preview start/stop";
        case Caller::ParallelPreview:
            return "parallel preview start/stop";
        case Caller::PreviewWindow:
            return "preview window";
        case Caller::CaptureWindow:
            return "capture window";
        case Caller::Data16Bits:
            return "16-bit switch";
        case Caller::GammaExposure:
            return "gamma/exposure";
        case Caller::TriggerMode:
            return "trigger mode";
        case Caller::PauseResume:
            return "pause/resume";
        case Caller::FrameMaking:
            return "dark/flat frame making";
        case Caller::LutLoad:
            return "LUT download";
        case Caller::Recording:
            return "recording start/stop";
        case Caller::BayerMode:
            return "Bayer mode";
        case Caller::Getters:
            return "window, size and setting getters";
        case Caller::BufferCount:
            return "ring size";
        case Caller::EmptyBuffer:
            return "empty frame buffer";
        case Caller::TimeOut:
            return "capture time-out";
        case Caller::Clipboard:
            return "capture to the clipboard";
        case Caller::BayerDepth:
            return "24/32-bit Bayer mode";
        case Caller::OutputMode:
            return "output mode";
        case Caller::RegisterSwitches:
            return "LUT, gamma LUT, sensitivity and bad-pixel switches";
        case Caller::Data16Capture:
            return "16-bit switch and capture";
        case Caller::PausedData:
            return "pause and paused frame";
        case Caller::Capture:
        default:
            return "capture";
    }
}

// The LUT file the LUT callers download, written by the child for its
// camera's ADC resolution before the callers start.
std::wstring g_lutFile;

void WriteLutFileFor(const DeviceCapability& capability) {
    LutFileLayout layout;
    layout.byPower = static_cast<uint8_t>(capability.Get(SensorCap::bmResolution));
    layout.nLength = 1u << layout.byPower;
    layout.nDataEntries = layout.nLength;
    g_lutFile = WriteLutFile("storm.lut", layout);
}

const std::wstring& RecordingFile() {
    static const std::wstring file = plat::WideFromUtf8(ScratchPath("storm.avi"));
    return file;
}

// Call n of a caller; its result.
int Step(Caller caller, int n, std::vector<uint8_t>& buffer) {
    const int k = n % 2;
    switch (caller) {
        case Caller::SerialPreview:
            return ZDQ_PreviewStartEx(0, k == 0, false);
        case Caller::ParallelPreview:
            return ZDQ_PreviewStartEx(0, k == 0, true);
        case Caller::PreviewWindow:
            return ZDQ_PreviewSetFieldOfView(0, 0, 0, kPreviewWidth[k], kPreviewHeight[k], 0, 0);
        case Caller::CaptureWindow:
            return ZDQ_CaptureSetFieldOfView(0, 0, 0, kCaptureWidth[k], kCaptureHeight[k], 0, 0);
        case Caller::Data16Bits:
            return ZDQ_SetData16Bits(0, k == 0);
        case Caller::GammaExposure:
            return k == 0 ? ZDQ_SetParam(0, ZDQ_GAMMA, 50 + n % 100)
                          : ZDQ_SetParam(0, ZDQ_EXPOSURE, 1 + n % 20);
        case Caller::TriggerMode: {
            const int nRet = ZDQ_SetFixedFrameRateEx(0, 200.0f + static_cast<float>(n % 50));
            return nRet != RET_SUCCESS ? nRet : ZDQ_TriggerModeSet(0, k == 0 ? 3 : 0);
        }
        case Caller::PauseResume:
            return ZDQ_PreviewPause(0, k == 0);
        case Caller::FrameMaking:
            return k == 0 ? ZDQ_MakeDarkFrame(0, 2) : ZDQ_MakeFlatFieldFrame(0, 2);
        case Caller::LutLoad:
            return ZDQ_LutFileDownload(0, g_lutFile.c_str());
        case Caller::Recording:
            return ZDQ_RecordStartEx(0, k == 0, 25.0f, RecordingFile().c_str(), false);
        case Caller::BayerMode:
            return ZDQ_BayerSetMode(0, k);
        case Caller::Getters: {
            int nA = 0, nB = 0, nC = 0, nD = 0, nE = 0, nF = 0;
            bool bOn = false;
            switch (n % 4) {
                case 0:
                    return ZDQ_CaptureGetFieldOfView(0, &nA, &nB, &nC, &nD, &nE, &nF);
                case 1:
                    return ZDQ_CaptureGetSizeExEx(0, &nA, &nB, &nC, &nD);
                case 2:
                    return ZDQ_GetData16Bits(0, &bOn);
                default:
                    return ZDQ_GetBufferCount(0, &nA);
            }
        }
        case Caller::BufferCount:
            return ZDQ_SetBufferCount(0, 3 + k);
        case Caller::EmptyBuffer:
            return ZDQ_EmptyFrameBuffer(0);
        case Caller::TimeOut:
            return ZDQ_CaptureSetTimeOutEx(0, 5000 + 1000 * k, true);
        case Caller::Clipboard:
            return ZDQ_CaptureRgbDataToClipboard(0);
        case Caller::BayerDepth:
            return ZDQ_BayerSetMode(0, k == 0 ? 2 : 10);
        case Caller::OutputMode:
            return ZDQ_PreviewSetMode(0, k == 0 ? 1 : 0);
        case Caller::RegisterSwitches:
            switch (n % 4) {
                case 0:
                    return ZDQ_LutSetEnable(0, n % 8 == 0);
                case 1:
                    return ZDQ_GammaLutSetEnable(0, n % 8 == 1);
                case 2:
                    return ZDQ_SensitivitySetMode(0, n % 3);
                default:
                    return ZDQ_BadPixelCorrectionSet(0, n % 8 == 3, 1);
            }
        case Caller::Data16Capture: {
            // A switch that another thread's register write lost makes the
            // capture fail.
            const int nRet = ZDQ_SetData16Bits(0, k == 0);
            return nRet != RET_SUCCESS ? nRet : ZDQ_CaptureRawData(0, buffer.data());
        }
        case Caller::PausedData:
            // Many reads of each pause: a read must meet a stop and start.
            return n % 8 == 0 ? ZDQ_PreviewPause(0, true)
                              : ZDQ_PreviewGetPausedData(0, buffer.data());
        case Caller::Capture:
        default:
            return ZDQ_CaptureRawData(0, buffer.data());
    }
}

// The results a call of the caller may give besides 1: frame making refuses
// a flat-field window whose frame the 16-bit switch has changed since it was
// set; a recording starts only while the preview runs, and a window set
// stops and restarts the preview around it; the frame buffer is not emptied
// in a triggered mode.
bool Accepted(Caller caller, int nRet) {
    switch (caller) {
        case Caller::FrameMaking:
            return nRet == RET_SUCCESS || nRet == RET_FAIL;
        case Caller::Recording:
            return nRet == RET_SUCCESS || nRet == RET_ILLEGALOPERATION;
        case Caller::Clipboard:
            // Not with 16-bit data.
            return nRet == RET_SUCCESS || nRet == RET_NOTSUPPORT;
        case Caller::EmptyBuffer:
            // Not in the triggered modes.
            return nRet == RET_SUCCESS || nRet == RET_NOTSUPPORT;
        case Caller::RegisterSwitches:
            // Not every switch on every camera.
            return nRet == RET_SUCCESS || nRet == RET_NOTSUPPORT;
        case Caller::PausedData:
            // A pause of a stopped preview, a paused frame of a preview
            // that is not paused.
            return nRet == RET_SUCCESS || nRet == RET_ILLEGALOPERATION || nRet == RET_FAIL;
        default:
            return nRet == RET_SUCCESS;
    }
}

bool StartsAndStopsThePreview(Caller caller) {
    return caller == Caller::SerialPreview || caller == Caller::ParallelPreview;
}

void CountFrame(unsigned char* /*pData*/, int /*nWidth*/, int /*nHeight*/, int /*nBitCount*/,
                void* pContext) {
    ++*static_cast<std::atomic<int>*>(pContext);
}

// The child's side of a row: 0 when every call succeeded and the final
// capture gave 1; the failure is written to stderr.
int RunRow(Caller first, Caller second, int nType) {
    MlSimProfile profile = CameraProfile(nType);
    profile.timing = MLSIM_TIMING_INSTANT;
    if (mlsim_plug(0, &profile) != 1 || ZDQ_Init() != RET_SUCCESS) {
        std::fprintf(stderr, "the camera does not open\n");
        return 3;
    }
    CDevice* pDevice = FrameGetDevice(0);
    if (pDevice == nullptr) {
        std::fprintf(stderr, "no device\n");
        return 3;
    }
    for (const CapField* pField :
         {&FpgaCap::bm16BitsTransfer, &FpgaCap::bmTriggerModeFixedFrameRate,
          &FpgaCap::bmSetTriggerFixFrameRate, &FpgaCap::bmLutDownload,
          &FpgaCap::bmEmptyFrameBuffer}) {
        pDevice->Capability().Set(*pField, 1);
    }
    WriteLutFileFor(pDevice->Capability());
    std::atomic<int> nFrames{0};
    if (ZDQ_CaptureSetFieldOfView(0, 0, 0, kCaptureWidth[0], kCaptureHeight[0], 0, 0) != 1 ||
        ZDQ_PreviewSetFieldOfView(0, 0, 0, kPreviewWidth[0], kPreviewHeight[0], 0, 0) != 1 ||
        ZDQ_SetFlatFieldCorrectionFieldOfView(0, 0, 0, kFlatFieldWidth, kFlatFieldHeight, 0, 0,
                                              1) != 1 ||
        ZDQ_PreviewSetCallback(0, CountFrame, &nFrames) != 1) {
        std::fprintf(stderr, "the windows cannot be set\n");
        return 3;
    }
    if (!StartsAndStopsThePreview(first) && !StartsAndStopsThePreview(second) &&
        ZDQ_PreviewStart(0, true) != RET_SUCCESS) {
        std::fprintf(stderr, "the preview does not start\n");
        return 3;
    }

    std::atomic<bool> bFailed{false};
    const Clock::time_point end = Clock::now() + kRunTime;
    const auto run = [&](Caller caller) {
        std::vector<uint8_t> buffer(kCaptureBytes);
        for (int n = 0; Clock::now() < end && !bFailed; ++n) {
            const int nRet = Step(caller, n, buffer);
            if (!Accepted(caller, nRet)) {
                std::fprintf(stderr, "%s, call %d: %d\n", Name(caller), n, nRet);
                bFailed = true;
            }
        }
    };
    std::thread a(run, first);
    std::thread b(run, second);
    a.join();
    b.join();
    if (bFailed) {
        return 2;
    }
    ZDQ_RecordStartEx(0, false, 0.0f, nullptr, false);
    std::vector<uint8_t> buffer(kCaptureBytes);
    const int nRet = ZDQ_CaptureRawData(0, buffer.data());
    if (nRet != RET_SUCCESS) {
        std::fprintf(stderr, "the capture after the run: %d\n", nRet);
        return 2;
    }
    ZDQ_UnInit();
    mlsim_unplug_all();
    return 0;
}

struct Row {
    Caller first, second;
    int nType = kType2592WithFpga;
};

// Runs a child's side in a child process: its exit status, or a failure for
// a child that ends by a signal or hangs.
void RunInChild(const std::function<int()>& body, const std::string& what) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::exit(body());
    }
    // The longer of the two run times, for every child.
    const Clock::time_point bound = Clock::now() + kReplugRunTime + kHangBound;
    int nStatus = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &nStatus, WNOHANG)) == 0 && Clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &nStatus, 0);
        FAIL() << what << ": hangs";
    }
    ASSERT_EQ(ended, pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << what << ": ends by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << what;
}

class ThreadStormTest : public ::testing::TestWithParam<Row> {};

TEST_P(ThreadStormTest, BothCallersSucceedWithoutHangOrCrash) {
    const Row row = GetParam();
    RunInChild([row] { return RunRow(row.first, row.second, row.nType); },
               std::string(Name(row.first)) + " x " + Name(row.second));
}

const Row kRows[] = {
    {Caller::SerialPreview, Caller::PreviewWindow},
    {Caller::SerialPreview, Caller::CaptureWindow},
    {Caller::SerialPreview, Caller::Data16Bits},
    {Caller::ParallelPreview, Caller::Data16Bits},
    {Caller::ParallelPreview, Caller::PreviewWindow},
    {Caller::SerialPreview, Caller::GammaExposure},
    {Caller::SerialPreview, Caller::TriggerMode},
    {Caller::SerialPreview, Caller::Capture},
    {Caller::ParallelPreview, Caller::Capture},
    {Caller::PreviewWindow, Caller::Data16Bits},
    {Caller::Capture, Caller::Data16Bits},
    {Caller::Capture, Caller::PreviewWindow},
    {Caller::Capture, Caller::CaptureWindow},
    {Caller::Capture, Caller::TriggerMode},
    {Caller::Capture, Caller::GammaExposure},
    {Caller::PauseResume, Caller::Data16Bits},
    {Caller::PauseResume, Caller::Capture},
    {Caller::Capture, Caller::Capture},
    {Caller::FrameMaking, Caller::CaptureWindow},
    {Caller::FrameMaking, Caller::Data16Bits},
    {Caller::LutLoad, Caller::LutLoad},
    {Caller::Recording, Caller::PreviewWindow},
    {Caller::Recording, Caller::BayerMode},
    {Caller::Getters, Caller::CaptureWindow},
    {Caller::Getters, Caller::Data16Bits},
    {Caller::Getters, Caller::BufferCount},
    {Caller::EmptyBuffer, Caller::TriggerMode},
    {Caller::TimeOut, Caller::Capture},
    {Caller::Clipboard, Caller::CaptureWindow},
    {Caller::Clipboard, Caller::Data16Bits},
    // The block of a clipboard capture is sized for the output depth that
    // the capture converts to.
    {Caller::Clipboard, Caller::BayerDepth, kTypeColour1280},
    {Caller::Clipboard, Caller::OutputMode, kTypeColour1280},
    // Every writer of the FPGA's working-mode register keeps the others'
    // bits.
    {Caller::Data16Capture, Caller::RegisterSwitches},
    // The paused frame is copied while a start, or the restart of a paused
    // preview around a switch, allocates the buffers.
    {Caller::PausedData, Caller::SerialPreview},
    {Caller::PausedData, Caller::ParallelPreview},
    {Caller::PausedData, Caller::Data16Bits},
    {Caller::PausedData, Caller::TriggerMode},
};

INSTANTIATE_TEST_SUITE_P(Pairs, ThreadStormTest, ::testing::ValuesIn(kRows));

// Two cameras, each driven by three threads (preview starts, stops and
// pauses; both windows and the 16-bit switch; raw and RGB captures) while a
// fourth unplugs it and plugs it back in its slot every 40 to 120 ms. Calls
// fail while a camera is away; what counts is that none corrupts memory or
// hangs, and that once both are back each device captures again.
constexpr int kReplugCameras = 2;
constexpr int kReplugTypes[kReplugCameras] = {90, kTypeColour1280};

int DriveDuringReplug(int nIndex, int nRole, int n, std::vector<uint8_t>& buffer) {
    const int k = n % 4;
    switch (nRole) {
        case 0:
            return k == 0   ? ZDQ_PreviewStartEx(nIndex, true, n % 8 == 0)
                   : k == 1 ? ZDQ_PreviewPause(nIndex, true)
                   : k == 2 ? ZDQ_PreviewPause(nIndex, false)
                            : ZDQ_PreviewStartEx(nIndex, false, false);
        case 1:
            return k == 0   ? ZDQ_PreviewSetFieldOfView(nIndex, 0, 0, kPreviewWidth[n / 4 % 2],
                                                        kPreviewHeight[n / 4 % 2], 0, 0)
                   : k == 1 ? ZDQ_CaptureSetFieldOfView(nIndex, 0, 0, kCaptureWidth[n / 4 % 2],
                                                        kCaptureHeight[n / 4 % 2], 0, 0)
                            : ZDQ_SetData16Bits(nIndex, k == 2);
        default:
            return k % 2 == 0 ? ZDQ_CaptureRgbData(nIndex, buffer.data())
                              : ZDQ_CaptureRawData(nIndex, buffer.data());
    }
}

int RunTwoCamerasWithReplug() {
    for (int i = 0; i < kReplugCameras; ++i) {
        MlSimProfile profile = CameraProfile(kReplugTypes[i], i + 1);
        profile.timing = MLSIM_TIMING_INSTANT;
        if (mlsim_plug(i, &profile) != 1) {
            return 3;
        }
    }
    if (ZDQ_Init() != RET_SUCCESS) {
        std::fprintf(stderr, "the cameras do not open\n");
        return 3;
    }
    std::atomic<int> nFrames{0};
    // A capture buffer holds the larger capture window (with the frames a
    // transfer of the camera stacks) in RGB at 32 bits a pixel and 16 bits a
    // sample.
    size_t nCaptureBytes = 0;
    for (int i = 0; i < kReplugCameras; ++i) {
        CDevice* pDevice = FrameGetDevice(i);
        if (pDevice == nullptr) {
            std::fprintf(stderr, "no device %d\n", i);
            return 3;
        }
        pDevice->Capability().Set(FpgaCap::bm16BitsTransfer, 1);
        if (ZDQ_CaptureSetFieldOfView(i, 0, 0, kCaptureWidth[0], kCaptureHeight[0], 0, 0) != 1 ||
            ZDQ_PreviewSetFieldOfView(i, 0, 0, kPreviewWidth[0], kPreviewHeight[0], 0, 0) != 1 ||
            ZDQ_PreviewSetCallback(i, CountFrame, &nFrames) != 1) {
            std::fprintf(stderr, "the windows of device %d cannot be set\n", i);
            return 3;
        }
        const FieldOfView fov = pDevice->Fov(kCaptureFov);
        nCaptureBytes = std::max<size_t>(nCaptureBytes, size_t{fov.ulTotalPixels} * 4u * 2u);
    }
    const Clock::time_point end = Clock::now() + kReplugRunTime;
    std::vector<std::thread> threads;
    for (int i = 0; i < kReplugCameras; ++i) {
        for (int nRole = 0; nRole < 3; ++nRole) {
            threads.emplace_back([i, nRole, end, nCaptureBytes] {
                std::vector<uint8_t> buffer(nCaptureBytes);
                for (int n = 0; Clock::now() < end; ++n) {
                    DriveDuringReplug(i, nRole, n, buffer);
                }
            });
        }
        threads.emplace_back([i, end] {
            for (int n = 0; Clock::now() < end; ++n) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40 + 20 * (n % 5)));
                if (mlsim_unplug(i) != 1) {
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (mlsim_replug(i, i) != 1) {
                    return;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kReplugCameras; ++i) {
        if (mlsim_is_plugged(i) != 1) {
            std::fprintf(stderr, "camera %d is not plugged back\n", i);
            return 2;
        }
        ZDQ_PreviewStartEx(i, false, false);
        // The first capture after the last replug may be the one that
        // recovers the camera.
        std::vector<uint8_t> buffer(nCaptureBytes);
        int nRet = ZDQ_CaptureRawData(i, buffer.data());
        if (nRet != RET_SUCCESS) {
            nRet = ZDQ_CaptureRawData(i, buffer.data());
        }
        if (nRet != RET_SUCCESS) {
            std::fprintf(stderr, "device %d, the capture after the run: %d\n", i, nRet);
            return 2;
        }
    }
    ZDQ_UnInit();
    mlsim_unplug_all();
    return 0;
}

TEST(ReplugStormTest, TwoCamerasUnpluggedAndPluggedBackDuringCallsCaptureAgainAfterwards) {
    RunInChild(RunTwoCamerasWithReplug, "two cameras with unplug and replug");
}

// The preview starts of a child process that may create no more threads
// (it runs as an unprivileged user with a process limit of none): 0 when
// each engine's start fails and leaves the window, the callbacks and the
// buffers as they were.
int StartsWithoutThreads(CDevice& device) {
    constexpr uid_t kNobody = 65534;
    // The soft limit only: it is lifted again afterwards (the sanitizers'
    // checks at exit make threads of their own).
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0) {
        return 3;
    }
    const rlimit none{0, limit.rlim_max};
    if (setrlimit(RLIMIT_NPROC, &none) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
        std::fprintf(stderr, "the process limit cannot be set\n");
        return 3;
    }
    for (const bool bParallel : {false, true}) {
        const int nRet = ZDQ_PreviewStartEx(0, true, bParallel);
        const PreviewState& preview = device.Preview();
        if (nRet != RET_FAIL || device.PreviewStatus() != PreviewState::kStopped ||
            device.ActiveFov() != kCaptureFov || preview.pfCallback != nullptr ||
            preview.pfCallbackSaved != CountFrame || !preview.buffers.rawBuffer.empty() ||
            !preview.buffers.rgbBuffer.empty() || !preview.buffers.shownRaw.empty() ||
            !preview.buffers.slots.empty() || preview.buffers.memory.Bytes() != 0) {
            std::fprintf(stderr, "engine %d: start %d, the preview is not as it was\n",
                         bParallel ? 1 : 0, nRet);
            return 2;
        }
    }
    return setrlimit(RLIMIT_NPROC, &limit) == 0 ? 0 : 3;
}

int OpenAndStartWithoutThreads() {
    MlSimProfile profile = CameraProfile(kTypeMono1280);
    if (mlsim_plug(0, &profile) != 1 || ZDQ_Init() != RET_SUCCESS) {
        return 3;
    }
    CDevice* pDevice = FrameGetDevice(0);
    std::atomic<int> nFrames{0};
    int nRet = 3;
    if (pDevice != nullptr && ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0) == 1 &&
        ZDQ_PreviewSetCallback(0, CountFrame, &nFrames) == 1) {
        nRet = StartsWithoutThreads(*pDevice);
    }
    ZDQ_UnInit();
    return nRet;
}

TEST(PreviewThreadTest, AStartWhoseThreadCannotBeCreatedLeavesThePreviewAsItWas) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::exit(OpenAndStartWithoutThreads());
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

// After ZDQ_Close the calls that need the camera give RET_DEVICECLOSED and
// start nothing, also with a preview that ran when the device was closed;
// after ZDQ_Open the camera captures again. 0 when all did.
int CallsOnAClosedDevice() {
    MlSimProfile profile = CameraProfile(kTypeColour1280);
    profile.timing = MLSIM_TIMING_INSTANT;
    if (mlsim_plug(0, &profile) != 1 || ZDQ_Init() != RET_SUCCESS ||
        ZDQ_CaptureSetFieldOfView(0, 0, 0, 320, 240, 0, 0) != RET_SUCCESS) {
        return 3;
    }
    std::vector<uint8_t> buffer(320u * 240u * 4u * 2u);
    int nWidth = 0, nHeight = 0, nBits = 0;
    const struct {
        const char* pszName;
        std::function<int()> call;
    } kCalls[] = {
        {"ZDQ_PreviewStart", [] { return ZDQ_PreviewStart(0, true); }},
        {"ZDQ_PreviewStartEx serial", [] { return ZDQ_PreviewStartEx(0, true, false); }},
        {"ZDQ_PreviewStartEx parallel", [] { return ZDQ_PreviewStartEx(0, true, true); }},
        {"ZDQ_CaptureRawData", [&] { return ZDQ_CaptureRawData(0, buffer.data()); }},
        {"ZDQ_CaptureRgbData", [&] { return ZDQ_CaptureRgbData(0, buffer.data()); }},
        {"ZDQ_CaptureRgbDataEx",
         [&] { return ZDQ_CaptureRgbDataEx(0, buffer.data(), &nWidth, &nHeight, &nBits); }},
        {"ZDQ_CaptureRawDataAfterEmptyFrameBuffer",
         [&] { return ZDQ_CaptureRawDataAfterEmptyFrameBuffer(0, buffer.data()); }},
        {"ZDQ_CaptureRgbDataToClipboard", [] { return ZDQ_CaptureRgbDataToClipboard(0); }},
        {"ZDQ_MakeDarkFrame", [] { return ZDQ_MakeDarkFrame(0, 1); }},
    };
    int nResult = 0;
    for (const bool bPreviewRan : {false, true}) {
        if (bPreviewRan && ZDQ_PreviewStart(0, true) != RET_SUCCESS) {
            return 3;
        }
        if (ZDQ_Close(0) != RET_SUCCESS) {
            return 3;
        }
        // A start on a running preview is left out: it starts nothing.
        for (size_t i = bPreviewRan ? 3 : 0; i < std::size(kCalls); ++i) {
            const auto& call = kCalls[i];
            const int nRet = call.call();
            if (nRet != RET_DEVICECLOSED) {
                std::fprintf(stderr, "%s after ZDQ_Close%s: %d\n", call.pszName,
                             bPreviewRan ? " of a running preview" : "", nRet);
                nResult = 2;
            }
        }
        int nStatus = -1;
        ZDQ_PreviewGetStatus(0, &nStatus);
        if (nStatus != (bPreviewRan ? 1 : 0)) {
            std::fprintf(stderr, "preview status %d after the refused starts\n", nStatus);
            nResult = 2;
        }
        ZDQ_PreviewStart(0, false);
        if (ZDQ_Open(0) != RET_SUCCESS) {
            std::fprintf(stderr, "ZDQ_Open fails\n");
            return 2;
        }
        const int nRet = ZDQ_CaptureRawData(0, buffer.data());
        if (nRet != RET_SUCCESS) {
            std::fprintf(stderr, "the capture after ZDQ_Open: %d\n", nRet);
            nResult = 2;
        }
    }
    ZDQ_UnInit();
    mlsim_unplug_all();
    return nResult;
}

TEST(ClosedDeviceTest, CallsThatNeedTheCameraGiveDeviceClosedUntilItIsOpenedAgain) {
    RunInChild(CallsOnAClosedDevice, "calls on a closed device");
}

// ---- The storm of every export ----
//
// Threads per camera call exports drawn from the table of every export
// with drawn arguments; Close and Open, resets, register writes, trigger
// modes and the 30 ms capture time-out are among them. Any result is
// accepted: what counts is that no call corrupts memory, none hangs and
// none waits longer than kLongestWait, and that the cameras capture again
// afterwards. The calls that must come from one thread while no other call
// runs (initialisation, closing a device index, the log switch) are made
// between rounds.

// The longest any call may take, a capture of the longest exposure and
// time-out the storm sets included (the cameras start each round with that
// time-out: with the one of an opened camera, 5 s, reads that take turns in
// trigger mode wait two of them, and a call that waits for a reading
// capture two time-outs and a second). The sanitizers run the SDK several times
// slower (and the library's threads compete with their bookkeeping, more so
// beside a parallel build): there the bound is five times as long; they are
// run for what they find in memory and between threads, and a hang is a
// hang in every build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif
constexpr auto kLongestWait = std::chrono::seconds(10 * kSlowdown);
// A call that has not come back after this hangs (within the bound of a
// child's run).
constexpr auto kCallHang = std::chrono::seconds(80);
// The longest capture time-out the table's calls set.
constexpr int kStormTimeOutMs = 1000;
constexpr auto kRound = std::chrono::milliseconds(2500);
constexpr int kStormThreads = 3;

const char* const kBetweenRounds[] = {"ZDQ_LogSet",      "ZDQ_DeviceClose", "ZDQ3D_Inital",
                                      "ZDQ3D_UnInitial", "ZDQ_UnInit",      "ZDQ_Init"};

bool IsBetweenRounds(const char* pszName) {
    return std::any_of(std::begin(kBetweenRounds), std::end(kBetweenRounds),
                       [pszName](const char* p) { return std::strcmp(p, pszName) == 0; });
}

const ExportEntry* FindExport(const char* pszName) {
    for (size_t i = 0; i < kExportCount; ++i) {
        if (std::strcmp(kExportTable[i].pszName, pszName) == 0) {
            return &kExportTable[i];
        }
    }
    return nullptr;
}

// Per export: calls, calls that gave a failure code, the longest call.
struct ExportStats {
    uint64_t nCalls = 0;
    uint64_t nFailed = 0;
    Clock::duration longest{};
};

struct StormMode {
    const char* pszName;
    int nCameras;
    bool bReplug;
    int nTiming;
};

// The call each storm thread is in and since when, for the watchdog.
struct InFlight {
    std::atomic<int> nExport{-1};
    std::atomic<int64_t> nSince{0};
};

int64_t Now() {
    return Clock::now().time_since_epoch().count();
}

// The cameras of the storm, opened and given small windows (the first call
// with each index, on this thread).
int OpenStormCameras(const StormMode& mode, size_t& nFrameBytes) {
    if (ZDQ_Init() != RET_SUCCESS) {
        return 3;
    }
    for (int i = 0; i < mode.nCameras; ++i) {
        CDevice* pDevice = FrameGetDevice(i);
        if (pDevice == nullptr) {
            std::fprintf(stderr, "no device %d\n", i);
            return 3;
        }
        pDevice->Capability().Set(FpgaCap::bm16BitsTransfer, 1);
        int nWidth = 0, nHeight = 0;
        ZDQ_CaptureGetDefaultFieldOfView(i, nullptr, nullptr, &nWidth, &nHeight, nullptr, nullptr);
        // The whole sensor at 32 bits a pixel, 16 bits a sample, two frames a
        // transfer, and the largest test frame of the file helpers.
        nFrameBytes = std::max<size_t>(
            nFrameBytes,
            size_t{static_cast<unsigned>(nWidth * nHeight)} * 4u * 2u * 2u + (1u << 20));
        ZDQ_CaptureSetFieldOfView(i, 0, 0, 320, 240, 0, 0);
        ZDQ_PreviewSetFieldOfView(i, 0, 0, 160, 120, 0, 0);
        ZDQ_CaptureSetTimeOut(i, kStormTimeOutMs);
    }
    return 0;
}

void PlugStormCameras(const StormMode& mode) {
    for (int i = 0; i < mode.nCameras; ++i) {
        MlSimProfile profile = CameraProfile(kReplugTypes[i], i + 1);
        profile.timing = mode.nTiming;
        mlsim_plug(i, &profile);
    }
}

int RunExportStorm(const StormMode& mode) {
    PlugStormCameras(mode);
    size_t nFrameBytes = 0;
    if (OpenStormCameras(mode, nFrameBytes) != 0) {
        std::fprintf(stderr, "the cameras do not open\n");
        return 3;
    }
    {
        CDevice* pDevice = FrameGetDevice(0);
        WriteLutFileFor(pDevice->Capability());
    }
    const int nThreads = mode.nCameras * kStormThreads;
    std::vector<CallScratch> scratch(static_cast<size_t>(nThreads));
    for (int t = 0; t < nThreads; ++t) {
        CallScratch& s = scratch[static_cast<size_t>(t)];
        s.small.assign(size_t{1} << 17, 0);
        s.frame.assign(nFrameBytes / sizeof(uint64_t), 0);
        s.readFile = g_lutFile;
        s.dataFile = plat::WideFromUtf8(ScratchPath("storm-" + std::to_string(t) + ".bin"));
        s.folder = plat::WideFromUtf8(ScratchPath("storm-log"));
    }
    std::vector<std::vector<ExportStats>> stats(static_cast<size_t>(nThreads),
                                                std::vector<ExportStats>(kExportCount));
    std::vector<InFlight> inFlight(static_cast<size_t>(nThreads));
    std::atomic<bool> bDone{false};
    // The calls of every thread, with how long each has run, are told when
    // one has not come back after kLongestWait (the figures at the end fail
    // the run); one that has not come back after kCallHang hangs and ends
    // the child.
    std::thread watchdog([&] {
        const auto ticks = [](Clock::duration d) { return d.count(); };
        const auto ms = [](int64_t nTicks) {
            return static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(nTicks))
                    .count());
        };
        const auto overdue = [&](Clock::duration bound) {
            return std::any_of(inFlight.begin(), inFlight.end(), [&](const InFlight& call) {
                return call.nExport >= 0 && Now() - call.nSince > ticks(bound);
            });
        };
        const auto tell = [&] {
            for (size_t t = 0; t < inFlight.size(); ++t) {
                const int nExport = inFlight[t].nExport;
                if (nExport >= 0) {
                    std::fprintf(stderr, "thread %zu (device %zu): %s has run %lld ms\n", t,
                                 t % static_cast<size_t>(mode.nCameras),
                                 kExportTable[nExport].pszName, ms(Now() - inFlight[t].nSince));
                }
            }
            std::fflush(stderr);
        };
        bool bTold = false;
        while (!bDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (overdue(kCallHang)) {
                tell();
                std::fprintf(stderr, "a call hangs\n");
                std::_Exit(4);
            }
            if (!bTold && overdue(kLongestWait)) {
                tell();
                bTold = true;
            }
        }
    });
    std::mt19937 mainRng(12345);
    CallScratch mainScratch;
    mainScratch.small.assign(size_t{1} << 17, 0);
    mainScratch.folder = plat::WideFromUtf8(ScratchPath("storm-log"));
    const Clock::time_point end = Clock::now() + kReplugRunTime;
    int nRound = 0;
    uint64_t nBetween = 0;
    while (Clock::now() < end) {
        const Clock::time_point roundEnd = std::min(end, Clock::now() + kRound);
        std::vector<std::thread> threads;
        for (int t = 0; t < nThreads; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 rng(static_cast<unsigned>(1000 * nRound + t));
                CallScratch& s = scratch[static_cast<size_t>(t)];
                std::vector<ExportStats>& mine = stats[static_cast<size_t>(t)];
                InFlight& call = inFlight[static_cast<size_t>(t)];
                std::uniform_int_distribution<size_t> pick(0, kExportCount - 1);
                while (Clock::now() < roundEnd) {
                    const size_t i = pick(rng);
                    if (IsBetweenRounds(kExportTable[i].pszName)) {
                        continue;
                    }
                    Call c(t % mode.nCameras, rng, s);
                    const Clock::time_point start = Clock::now();
                    call.nSince = start.time_since_epoch().count();
                    call.nExport = static_cast<int>(i);
                    const int nRet = kExportTable[i].call(c);
                    call.nExport = -1;
                    const Clock::duration took = Clock::now() - start;
                    ExportStats& st = mine[i];
                    ++st.nCalls;
                    st.nFailed += nRet < 0 ? 1 : 0;
                    st.longest = std::max(st.longest, took);
                }
            });
        }
        if (mode.bReplug) {
            for (int i = 0; i < mode.nCameras; ++i) {
                threads.emplace_back([i, roundEnd] {
                    for (int n = 0; Clock::now() < roundEnd; ++n) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 20 * (n % 5)));
                        if (mlsim_unplug(i) != 1) {
                            return;
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        if (mlsim_replug(i, i) != 1) {
                            return;
                        }
                    }
                });
            }
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        // Between rounds, alone: the log switch, a device index closed,
        // the 3D family's start and end, the SDK's end and a new start; the
        // cameras are plugged out and in meanwhile (a call may have held a
        // camera's controller in reset).
        for (const char* pszName : kBetweenRounds) {
            Call c(nRound % mode.nCameras, mainRng, mainScratch);
            FindExport(pszName)->call(c);
            ++nBetween;
        }
        ZDQ_UnInit();
        for (int i = 0; i < mode.nCameras; ++i) {
            mlsim_unplug(i);
            mlsim_replug(i, i);
        }
        if (OpenStormCameras(mode, nFrameBytes) != 0) {
            std::fprintf(stderr, "round %d: the cameras do not open again\n", nRound);
            bDone = true;
            watchdog.join();
            return 2;
        }
        ++nRound;
    }
    bDone = true;
    watchdog.join();

    // What the calls did to the SDK stays in it; what they stored in the
    // cameras goes with fresh ones.
    ZDQ_UnInit();
    mlsim_unplug_all();
    PlugStormCameras(mode);
    int nResult = 0;
    if (ZDQ_Init() != RET_SUCCESS) {
        std::fprintf(stderr, "the cameras do not open after the storm\n");
        nResult = 2;
    }
    for (int i = 0; i < mode.nCameras && nResult == 0; ++i) {
        std::vector<uint8_t> buffer(nFrameBytes);
        const int nRet = ZDQ_CaptureRawData(i, buffer.data());
        if (nRet != RET_SUCCESS) {
            std::fprintf(stderr, "device %d, the capture after the storm: %d\n", i, nRet);
            nResult = 2;
        }
    }
    ZDQ_UnInit();
    mlsim_unplug_all();

    // The figures: per group of ZDQApi.h the longest call and its export,
    // the calls and the failure results; the longest call of all against
    // its bound.
    std::vector<ExportStats> total(kExportCount);
    for (const std::vector<ExportStats>& mine : stats) {
        for (size_t i = 0; i < kExportCount; ++i) {
            total[i].nCalls += mine[i].nCalls;
            total[i].nFailed += mine[i].nFailed;
            total[i].longest = std::max(total[i].longest, mine[i].longest);
        }
    }
    const bool bReport = std::getenv("ZDQ_STORM_SECONDS") != nullptr;
    uint64_t nCalls = 0, nFailed = 0;
    size_t nLongest = 0;
    std::vector<const char*> groups;
    for (size_t i = 0; i < kExportCount; ++i) {
        nCalls += total[i].nCalls;
        nFailed += total[i].nFailed;
        nLongest = total[i].longest > total[nLongest].longest ? i : nLongest;
        if (std::find_if(groups.begin(), groups.end(), [&](const char* g) {
                return std::strcmp(g, kExportTable[i].pszGroup) == 0;
            }) == groups.end()) {
            groups.push_back(kExportTable[i].pszGroup);
        }
    }
    const auto ms = [](Clock::duration d) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    if (bReport) {
        for (const char* pszGroup : groups) {
            uint64_t nGroupCalls = 0, nGroupFailed = 0;
            size_t nGroupLongest = kExportCount;
            for (size_t i = 0; i < kExportCount; ++i) {
                if (std::strcmp(kExportTable[i].pszGroup, pszGroup) != 0) {
                    continue;
                }
                nGroupCalls += total[i].nCalls;
                nGroupFailed += total[i].nFailed;
                if (nGroupLongest == kExportCount ||
                    total[i].longest > total[nGroupLongest].longest) {
                    nGroupLongest = i;
                }
            }
            std::printf("%-60s longest %6lld ms (%s), calls %llu, failure results %llu\n", pszGroup,
                        ms(total[nGroupLongest].longest), kExportTable[nGroupLongest].pszName,
                        static_cast<unsigned long long>(nGroupCalls),
                        static_cast<unsigned long long>(nGroupFailed));
        }
    }
    std::printf(
        "%s: %d rounds, %llu calls (%llu gave failure results), %llu between rounds; "
        "longest call %lld ms (%s)\n",
        mode.pszName, nRound, static_cast<unsigned long long>(nCalls),
        static_cast<unsigned long long>(nFailed), static_cast<unsigned long long>(nBetween),
        ms(total[nLongest].longest), kExportTable[nLongest].pszName);
    std::fflush(stdout);
    if (total[nLongest].longest > kLongestWait) {
        std::fprintf(stderr, "%s waited %lld ms\n", kExportTable[nLongest].pszName,
                     ms(total[nLongest].longest));
        return 2;
    }
    return nResult;
}

class ExportStormTest : public ::testing::TestWithParam<StormMode> {};

TEST_P(ExportStormTest, EveryExportFromSeveralThreadsNoCallWaitsLongerThanItsBound) {
    const StormMode mode = GetParam();
    RunInChild([mode] { return RunExportStorm(mode); }, mode.pszName);
}

const StormMode kStormModes[] = {
    // Two cameras unplugged and plugged back while every export is called.
    {"two cameras with unplug", 2, true, MLSIM_TIMING_INSTANT},
    // One camera whose frames take their real time, with the short
    // capture time-outs among the calls.
    {"one camera in real time", 1, false, MLSIM_TIMING_REALTIME},
};

INSTANTIATE_TEST_SUITE_P(Modes, ExportStormTest, ::testing::ValuesIn(kStormModes));

// The exports of ZDQApi.h and the dynamic symbols of the built library are
// the table's names, each once: an export missing from the table, or one
// the library lost, fails here.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportTableTest, HoldsEveryExportOfTheHeaderAndTheLibrary) {
    std::vector<std::string> table;
    for (size_t i = 0; i < kExportCount; ++i) {
        table.emplace_back(kExportTable[i].pszName);
    }
    table = Sorted(table);
    EXPECT_EQ(std::adjacent_find(table.begin(), table.end()), table.end()) << "a name twice";

    std::vector<std::string> header;
    FILE* pHeader = std::fopen(ZDQ_HEADER_FILE, "r");
    ASSERT_NE(pHeader, nullptr) << ZDQ_HEADER_FILE;
    char szLine[512];
    while (std::fgets(szLine, sizeof szLine, pHeader) != nullptr) {
        char szName[128];
        if (std::sscanf(szLine, "ZDQ_API int %127[A-Za-z0-9_](", szName) == 1) {
            header.emplace_back(szName);
        }
    }
    std::fclose(pHeader);
    EXPECT_EQ(Sorted(header), table) << "the exports of ZDQApi.h";

    std::vector<std::string> library;
    const std::string command = std::string("nm -D -C --defined-only ") + ZDQ_LIBRARY_FILE;
    FILE* pSymbols = popen(command.c_str(), "r");
    ASSERT_NE(pSymbols, nullptr);
    while (std::fgets(szLine, sizeof szLine, pSymbols) != nullptr) {
        char szName[128];
        if (std::sscanf(szLine, "%*s %*s %127[A-Za-z0-9_]", szName) == 1 &&
            std::strncmp(szName, "ZDQ", 3) == 0) {
            library.emplace_back(szName);
        }
    }
    ASSERT_EQ(pclose(pSymbols), 0) << command;
    EXPECT_EQ(Sorted(library), table) << "the dynamic symbols of " << ZDQ_LIBRARY_FILE;
}

}  // namespace
