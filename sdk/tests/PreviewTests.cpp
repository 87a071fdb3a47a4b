// The preview on opened simulated cameras: frames reach a window of the
// window-system stand-in and the preview callbacks, with both engines; pause,
// capture during a preview, stop and restart, window changes, frame rates,
// the ring size and a ring too large for the memory available (set by the
// test, or left by an address-space limit), changes of a running preview's
// frames whose buffers cannot be made or whose preview cannot start again,
// and the buffer of a raw frame narrower than its padded rows.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "OpenedCamera.h"
#include "acquisition/PreviewMemory.h"
#include "capability/DeviceCapability.h"
#include "common/SystemMemory.h"
#include "platform/NamedClaim.h"
#include "platform/Time.h"
#include "usb/DriverNames.h"
#include "window/PlatWindow.h"

namespace {

// What a window and a preview callback received.
struct Received {
    std::mutex mutex;
    std::atomic<int> nWindowFrames{0};
    int nWindowWidth = 0, nWindowHeight = 0, nWindowX = 0, nWindowBits = 0;
    std::atomic<int> nCallbackFrames{0};
    int nWidth = 0, nHeight = 0, nBitCount = 0;
    std::vector<uint8_t> lastFrame;
    void* pContext = nullptr;
};

void WindowSink(void* pUser, const PlatBitmapInfo* pInfo, const void* /*pBits*/, int x, int /*y*/,
                int nWidth, int nHeight) {
    Received& r = *static_cast<Received*>(pUser);
    std::lock_guard<std::mutex> lock(r.mutex);
    r.nWindowWidth = nWidth;
    r.nWindowHeight = nHeight;
    r.nWindowX = x;
    r.nWindowBits = pInfo->bmiHeader.biBitCount;
    ++r.nWindowFrames;
}

void OnFrame(unsigned char* pData, int nWidth, int nHeight, int nBitCount, void* pContext) {
    Received& r = *static_cast<Received*>(pContext);
    std::lock_guard<std::mutex> lock(r.mutex);
    r.nWidth = nWidth;
    r.nHeight = nHeight;
    r.nBitCount = nBitCount;
    r.lastFrame.assign(pData, pData + static_cast<size_t>(nWidth) * nHeight * nBitCount / 8);
    r.pContext = pContext;
    ++r.nCallbackFrames;
}

class PreviewTest : public OpenedCameraTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        OpenedCameraTest::SetUp();
        m_window = platwin_register(WindowSink, &m_received);
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override {
        ZDQ_UnInit();
        platwin_unregister(m_window);
        OpenedCameraTest::TearDown();
    }

    // Opens the station's camera with a 640 x 480 preview drawn into a
    // 320 x 240 rectangle of the window and a callback.
    CDevice& OpenWithPreviewWindow(int nType = kTypeMono1280) {
        CDevice& device = Open(nType);
        EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 100, 100, 640, 480, 0, 0), RET_SUCCESS);
        EXPECT_EQ(ZDQ_PreviewSetMode(0, 0), RET_SUCCESS);
        EXPECT_EQ(ZDQ_PreviewSetPos(0, m_window, 10, 20, 320, 240), RET_SUCCESS);
        EXPECT_EQ(ZDQ_PreviewSetCallback(0, OnFrame, &m_received), RET_SUCCESS);
        return device;
    }

    int Start() { return ZDQ_PreviewStartEx(0, true, GetParam()); }
    int Stop() { return ZDQ_PreviewStartEx(0, false, GetParam()); }
    bool FramesArrive(int nMore = 3) {
        const int nWindow = m_received.nWindowFrames, nCallback = m_received.nCallbackFrames;
        return WaitFor([&] {
            return m_received.nWindowFrames >= nWindow + nMore &&
                   m_received.nCallbackFrames >= nCallback + nMore;
        });
    }

    PlatWindow m_window = 0;
    Received m_received;
};

TEST_P(PreviewTest, FramesReachTheWindowAndTheCallback) {
    CDevice& device = OpenWithPreviewWindow();
    ASSERT_EQ(Start(), RET_SUCCESS);
    int nStatus = -1;
    bool bParallel = !GetParam();
    ASSERT_EQ(ZDQ_PreviewGetStatusEx(0, &nStatus, &bParallel), RET_SUCCESS);
    EXPECT_EQ(nStatus, 1);
    EXPECT_EQ(bParallel, GetParam());
    EXPECT_EQ(Start(), RET_FAIL) << "a running preview does not start twice";
    ASSERT_TRUE(FramesArrive());
    EXPECT_EQ(device.ActiveFov(), kPreviewFov);
    {
        std::lock_guard<std::mutex> lock(m_received.mutex);
        EXPECT_EQ(m_received.nWindowWidth, 320);
        EXPECT_EQ(m_received.nWindowHeight, 240);
        EXPECT_EQ(m_received.nWindowX, 10);
        EXPECT_EQ(m_received.nWindowBits, 8);
        EXPECT_EQ(m_received.nWidth, 640);
        EXPECT_EQ(m_received.nHeight, 480);
        EXPECT_EQ(m_received.nBitCount, 8);
        EXPECT_EQ(m_received.pContext, &m_received);
        // A frame of the pattern: each row steps by one, rows by three.
        const std::vector<uint8_t>& f = m_received.lastFrame;
        ASSERT_EQ(f.size(), 640u * 480);
        EXPECT_EQ(static_cast<uint8_t>(f[1] - f[0]), 1);
        EXPECT_EQ(static_cast<uint8_t>(f[0] - f[640]), 3) << "the sensor flips";
    }
    // A frame counts as shown once its drawing is over, just after the
    // window and the callback saw it.
    int nCaught = 0, nShown = 0;
    EXPECT_TRUE(WaitFor([&] {
        return ZDQ_GetPreviewFrameCount(0, &nCaught, &nShown) == RET_SUCCESS && nCaught >= 3 &&
               nShown >= 3;
    })) << "caught "
        << nCaught << ", shown " << nShown;

    ASSERT_EQ(Stop(), RET_SUCCESS);
    EXPECT_EQ(device.ActiveFov(), kCaptureFov);
    const int nAfterStop = m_received.nCallbackFrames;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_received.nCallbackFrames, nAfterStop) << "no callback after a stop returns";
    ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS);
    EXPECT_EQ(nStatus, 0);
    EXPECT_EQ(Stop(), RET_SUCCESS) << "stopping a stopped preview";
    // The callback set before the stop comes back with the next start.
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

TEST_P(PreviewTest, PauseKeepsTheLastFrame) {
    CDevice& device = OpenWithPreviewWindow();
    EXPECT_EQ(ZDQ_PreviewPause(0, true), RET_ILLEGALOPERATION) << "nothing runs";
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    std::vector<uint8_t> paused(640 * 480);
    EXPECT_EQ(ZDQ_PreviewGetPausedData(0, paused.data()), RET_FAIL) << "running";
    EXPECT_EQ(ZDQ_PreviewPause(0, false), RET_ILLEGALOPERATION) << "not paused";
    ASSERT_EQ(ZDQ_PreviewPause(0, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewPause(0, true), RET_SUCCESS);
    int nStatus = 0;
    ZDQ_PreviewGetStatus(0, &nStatus);
    EXPECT_EQ(nStatus, 2);
    // A paused preview keeps its window: a preview window set is refused, a
    // capture window set is only stored.
    EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_PreviewSetFieldOfViewEx(0, 0, 0, 320, 240, 0, 0, 1), RET_NOTSUPPORT);
    EXPECT_EQ(device.Fov(kPreviewFov).nWidth, 640);
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    EXPECT_EQ(device.Fov(kCaptureFov).nWidth, 320);
    EXPECT_EQ(device.ActiveFov(), kPreviewFov);
    float fRate = 1.0f;
    EXPECT_EQ(ZDQ_PreviewGetFrameRate(0, &fRate), RET_NOTSUPPORT);
    EXPECT_EQ(fRate, 0.0f);
    int nCaught = 0;
    ZDQ_GetPreviewFrameCount(0, &nCaught, nullptr);
    const uint64_t nSent = FramesSent();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(FramesSent(), nSent) << "a paused preview catches nothing";
    // The paused frame is drawn again while paused (the serial engine about
    // once a second).
    const int nShown = m_received.nCallbackFrames;
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames > nShown; }));
    int nWidth = 0, nHeight = 0, nBits = 0;
    ASSERT_EQ(ZDQ_PreviewGetPausedDataEx(0, paused.data(), &nWidth, &nHeight, &nBits), RET_SUCCESS);
    EXPECT_EQ(nWidth, 640);
    EXPECT_EQ(nHeight, 480);
    EXPECT_EQ(nBits, 8);
    {
        std::lock_guard<std::mutex> lock(m_received.mutex);
        EXPECT_TRUE(paused == m_received.lastFrame) << "the paused frame is the last one shown";
    }
    EXPECT_EQ(ZDQ_PreviewGetPausedData(0, nullptr), RET_PARAMERROR);
    ASSERT_EQ(ZDQ_PreviewPause(0, false), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

TEST_P(PreviewTest, CaptureDuringThePreview) {
    CDevice& device = OpenWithPreviewWindow();
    ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 1280, 1024, 0, 0), RET_SUCCESS);
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    std::vector<uint8_t> frame(1280 * 1024);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
        // A whole frame of the capture window: the pattern's steps.
        EXPECT_EQ(static_cast<uint8_t>(frame[1] - frame[0]), 1);
        EXPECT_EQ(static_cast<uint8_t>(frame[0] - frame[1280]), 3);
        EXPECT_EQ(static_cast<uint8_t>(frame[1280 * 1023 + 600] - frame[1280 * 1023 + 599]), 1);
        EXPECT_EQ(device.ActiveFov(), kPreviewFov) << "the preview window is back";
        int nStatus = 0;
        ZDQ_PreviewGetStatus(0, &nStatus);
        EXPECT_EQ(nStatus, 1) << "the preview runs on";
        ASSERT_TRUE(FramesArrive(2));
    }
    ASSERT_EQ(Stop(), RET_SUCCESS);
    // After the stop the capture window is active: no pause is needed.
    ASSERT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
}

TEST_P(PreviewTest, WindowChangesWhileRunning) {
    OpenWithPreviewWindow();
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    // A new preview window restarts the preview with frames of its size.
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    int nStatus = 0;
    ZDQ_PreviewGetStatus(0, &nStatus);
    EXPECT_EQ(nStatus, 1);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(m_received.mutex);
        return m_received.nWidth == 320 && m_received.nHeight == 240;
    }));
    // An empty rectangle draws nothing; callbacks go on.
    ASSERT_EQ(ZDQ_PreviewSetPos(0, m_window, 0, 0, 0, 240), RET_SUCCESS);
    // A frame already being drawn when the rectangle changed may still reach the window:
    // two more callbacks mean it has passed.
    const int nBefore = m_received.nCallbackFrames;
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames >= nBefore + 2; }));
    const int nWindow = m_received.nWindowFrames;
    const int nCallback = m_received.nCallbackFrames;
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames >= nCallback + 3; }));
    EXPECT_EQ(m_received.nWindowFrames, nWindow);
    // A window closed while the preview draws into it draws nothing more.
    ASSERT_EQ(ZDQ_PreviewSetPos(0, m_window, 0, 0, 100, 100), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive(1));
    ASSERT_EQ(platwin_unregister(m_window), 1);
    const int nClosed = m_received.nWindowFrames;
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames >= nCallback + 10; }));
    EXPECT_EQ(m_received.nWindowFrames, nClosed);
    ASSERT_EQ(Stop(), RET_SUCCESS);
    m_window = 0;
}

// Setting the window the preview already has does not wait for the frame
// being read: the catching thread holds the raw-post lock for a whole
// exposure, and a page shown again sets the window it has.
TEST_P(PreviewTest, SettingTheWindowItHasDoesNotWaitOutTheExposure) {
    MlSimProfile profile = CameraProfile(kTypeMono2592);
    profile.timing = MLSIM_TIMING_REALTIME;
    Open(profile);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetPos(0, m_window, 0, 0, 320, 240), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetCallback(0, OnFrame, &m_received), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE, 1500), RET_SUCCESS);
    int nExposure = 0;
    ASSERT_EQ(ZDQ_GetParam(0, ZDQ_EXPOSURE, &nExposure), RET_SUCCESS);
    ASSERT_GE(nExposure, 1000);
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive(1));
    // The read of the next frame has begun.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 500);
    ASSERT_TRUE(FramesArrive(1));
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

TEST_P(PreviewTest, TheExCallbackDrawsOnTheShownFrame) {
    OpenWithPreviewWindow();
    ASSERT_EQ(ZDQ_PreviewSetCallbackEx(
                  0,
                  [](ZDQMemoryDC* pDC, unsigned char*, int, int, int, void*) {
                      std::memset(pDC->pBits, 0xEE, static_cast<size_t>(pDC->nStride));
                  },
                  nullptr),
              RET_SUCCESS);
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    ASSERT_EQ(ZDQ_PreviewPause(0, true), RET_SUCCESS);
    const int nShown = m_received.nCallbackFrames;
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames > nShown; }));
    std::vector<uint8_t> paused(640 * 480);
    ASSERT_EQ(ZDQ_PreviewGetPausedData(0, paused.data()), RET_SUCCESS);
    EXPECT_EQ(paused[0], 0xEE);
    EXPECT_EQ(paused[639], 0xEE);
    // The pattern moves from frame to frame, so any one byte of it may be
    // 0xEE: the second row is told apart by its steps of one.
    EXPECT_EQ(static_cast<uint8_t>(paused[641] - paused[640]), 1)
        << "only the first row was drawn on";
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

TEST_P(PreviewTest, SixteenBitFramesArePackedForThePreview) {
    // A 12-bit converter; packing a sample shifts it right by 4.
    MlSimProfile profile = CameraProfile(kType2592WithFpga);
    profile.adc_bits = 12;
    CDevice& device = Open(profile);
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    device.Capability().Set(SensorCap::bmResolution, 12);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetCallback(0, OnFrame, &m_received), RET_SUCCESS);
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive(0) && WaitFor([&] { return m_received.nCallbackFrames > 0; }));
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS) << "the preview restarts around it";
    int nStatus = 0;
    ZDQ_PreviewGetStatus(0, &nStatus);
    EXPECT_EQ(nStatus, 1);
    const int nBefore = m_received.nCallbackFrames;
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames >= nBefore + 3; }));
    {
        std::lock_guard<std::mutex> lock(m_received.mutex);
        const std::vector<uint8_t>& f = m_received.lastFrame;
        ASSERT_EQ(f.size(), 640u * 480);
        EXPECT_EQ(static_cast<uint8_t>(f[1] - f[0]), 1) << "samples shifted back to bytes";
        EXPECT_EQ(static_cast<uint8_t>(f[0] - f[640]), 3);
    }
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

// The frames a preview callback got: how many, and how many of them were
// handed out in a buffer that holds fewer bytes than their bitmap (rows of
// nWidth pixels padded to 4 bytes) needs.
struct FrameBuffers {
    std::atomic<int> nFrames{0};
    std::atomic<int> nShort{0};
};

void CheckFrameBuffer(unsigned char* pData, int nWidth, int nHeight, int nBitCount,
                      void* pContext) {
    FrameBuffers& r = *static_cast<FrameBuffers*>(pContext);
    const size_t nRowBytes = (static_cast<size_t>(nWidth) * nBitCount + 31) / 32 * 4;
    // The frame is the start of a buffer of its own.
    if (malloc_usable_size(pData) < nRowBytes * static_cast<size_t>(nHeight)) {
        ++r.nShort;
    }
    ++r.nFrames;
}

// A raw frame is drawn as a bitmap of 8-bit pixels in rows padded to 4
// bytes. A frame narrower than its padded rows (1 pixel wide here) is
// darkened where the exposure region is shown, scaled into the window and
// handed to the callback from a buffer that holds every padded row.
TEST_P(PreviewTest, ANarrowRawFrameIsDrawnFromABufferThatHoldsItsPaddedRows) {
    Open(kTypeMono1280);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 1, 240, 0, 0), RET_SUCCESS);
    int nColSize = 0, nRowSize = 0;
    ZDQ_PreviewGetFieldOfView(0, nullptr, nullptr, &nColSize, &nRowSize, nullptr, nullptr);
    ASSERT_EQ(nColSize, 1);
    ASSERT_EQ(nRowSize, 240);
    ASSERT_EQ(ZDQ_PreviewSetPos(0, m_window, 0, 0, 16, 240), RET_SUCCESS);
    ASSERT_EQ(ZDQ_AESetRegion(0, 0, 0, 1, 240), RET_SUCCESS);
    ASSERT_EQ(ZDQ_AEShowRegion(0, true), RET_SUCCESS);
    FrameBuffers frames;
    ASSERT_EQ(ZDQ_PreviewSetCallback(0, CheckFrameBuffer, &frames), RET_SUCCESS);
    ASSERT_EQ(Start(), RET_SUCCESS);
    EXPECT_TRUE(WaitFor([&] { return frames.nFrames >= 5 && m_received.nWindowFrames >= 5; }));
    ASSERT_EQ(Stop(), RET_SUCCESS);
    EXPECT_EQ(frames.nShort, 0) << "of " << frames.nFrames << " frames";
    std::lock_guard<std::mutex> lock(m_received.mutex);
    EXPECT_EQ(m_received.nWindowBits, 8);
}

// Calls from the preview's own callback that would start, stop or pause the
// preview, or stop or pause it around their work: each is refused and
// changes nothing.
struct Reentry {
    std::atomic<int> nFrames{0};
    std::atomic<bool> bDone{false};
    std::vector<int> results;
};

void CallBackIntoThePreview(unsigned char* /*pData*/, int /*nWidth*/, int /*nHeight*/,
                            int /*nBitCount*/, void* pContext) {
    Reentry& r = *static_cast<Reentry*>(pContext);
    if (r.nFrames++ != 0) {
        return;
    }
    std::vector<uint8_t> frame(1280 * 1024);
    r.results = {
        ZDQ_PreviewStart(0, false),         ZDQ_PreviewStartEx(0, false, true),
        ZDQ_PreviewStartEx(0, true, false), ZDQ_PreviewPause(0, true),
        ZDQ_PreviewPause(0, false),         ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0),
        ZDQ_SetData16Bits(0, true),         ZDQ_TriggerModeSet(0, 0),
        ZDQ_CaptureRawData(0, frame.data())};
    r.bDone = true;
}

TEST_P(PreviewTest, CallsFromItsOwnCallbackThatStopOrPauseThePreviewAreRefused) {
    CDevice& device = OpenWithPreviewWindow();
    Reentry reentry;
    ASSERT_EQ(ZDQ_PreviewSetCallback(0, CallBackIntoThePreview, &reentry), RET_SUCCESS);
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return reentry.bDone.load(); }));
    for (size_t i = 0; i < reentry.results.size(); ++i) {
        EXPECT_EQ(reentry.results[i], RET_STREAMNOTSTOP) << "call " << i;
    }
    EXPECT_EQ(device.PreviewStatus(), PreviewState::kRunning);
    EXPECT_EQ(device.PreviewParallel(), GetParam());
    EXPECT_EQ(device.Fov(kPreviewFov).nWidth, 640);
    const int nFrames = reentry.nFrames;
    ASSERT_TRUE(WaitFor([&] { return reentry.nFrames >= nFrames + 3; })) << "the preview runs on";
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

// A paused preview that the 16-bit switch stops around it comes back paused,
// showing a frame of the new stream.
TEST_P(PreviewTest, APausedPreviewStaysPausedAcrossTheSixteenBitSwitch) {
    MlSimProfile profile = CameraProfile(kType2592WithFpga);
    profile.adc_bits = 12;
    CDevice& device = Open(profile);
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    device.Capability().Set(SensorCap::bmResolution, 12);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetCallback(0, OnFrame, &m_received), RET_SUCCESS);
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return m_received.nCallbackFrames > 0; }));
    ASSERT_EQ(ZDQ_PreviewPause(0, true), RET_SUCCESS);
    for (const bool bOn : {true, false}) {
        ASSERT_EQ(ZDQ_SetData16Bits(0, bOn), RET_SUCCESS);
        int nStatus = 0;
        ZDQ_PreviewGetStatus(0, &nStatus);
        EXPECT_EQ(nStatus, PreviewState::kPaused) << "16-bit " << bOn;
        const uint64_t nSent = FramesSent();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(FramesSent(), nSent) << "nothing is caught while paused";
        std::vector<uint8_t> paused(640 * 480);
        ASSERT_EQ(ZDQ_PreviewGetPausedData(0, paused.data()), RET_SUCCESS);
        EXPECT_EQ(static_cast<uint8_t>(paused[1] - paused[0]), 1) << "a frame of the new stream";
    }
    ASSERT_EQ(ZDQ_PreviewPause(0, false), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive(0) && WaitFor([&] { return m_received.nCallbackFrames > 3; }));
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

// A window write that fails on a running preview is what the caller learns;
// the preview runs on with the window it had.
TEST_P(PreviewTest, AFailedWindowWriteOnARunningPreviewIsReported) {
    CDevice& device = OpenWithPreviewWindow();
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    constexpr uint8_t kWrSensor = 0xC3;
    ASSERT_EQ(mlsim_fault_add(0, MLSIM_FAULT_STATUS, kWrSensor, 0, -1, 1), 1);
    EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_FAIL);
    ASSERT_EQ(mlsim_fault_clear(0), 1);
    EXPECT_EQ(device.Fov(kPreviewFov).nWidth, 640) << "the record keeps its window";
    EXPECT_EQ(device.PreviewStatus(), PreviewState::kRunning);
    ASSERT_TRUE(FramesArrive());
    ASSERT_EQ(Stop(), RET_SUCCESS);
}

// A stop names the other engine: the engine that runs is stopped all the
// same, its threads ended before their buffers go, and no frame is caught or
// drawn after the stop returns.
TEST_P(PreviewTest, AStopWithTheOtherEnginesFlagStopsTheRunningEngine) {
    OpenWithPreviewWindow();
    ASSERT_EQ(Start(), RET_SUCCESS);
    ASSERT_TRUE(FramesArrive());
    ASSERT_EQ(ZDQ_PreviewStartEx(0, false, !GetParam()), RET_SUCCESS);
    int nStatus = -1;
    ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS);
    EXPECT_EQ(nStatus, 0);
    int nCaught = 0, nShown = 0;
    ASSERT_EQ(ZDQ_GetPreviewFrameCount(0, &nCaught, &nShown), RET_SUCCESS);
    const int nWindowFrames = m_received.nWindowFrames;
    const int nCallbackFrames = m_received.nCallbackFrames;
    plat::SleepMs(300);
    int nCaughtLater = 0, nShownLater = 0;
    ASSERT_EQ(ZDQ_GetPreviewFrameCount(0, &nCaughtLater, &nShownLater), RET_SUCCESS);
    EXPECT_EQ(nCaughtLater, nCaught) << "no thread catches after the stop";
    EXPECT_EQ(nShownLater, nShown);
    EXPECT_EQ(m_received.nWindowFrames, nWindowFrames);
    EXPECT_EQ(m_received.nCallbackFrames, nCallbackFrames);
    // Either engine starts again on the stopped device.
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, !GetParam()), RET_SUCCESS);
    EXPECT_TRUE(FramesArrive());
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, GetParam()), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS);
    EXPECT_EQ(nStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PreviewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Parallel") : std::string("Serial");
                         });

class PreviewSettingsTest : public OpenedCameraTest {};

TEST_F(PreviewSettingsTest, FrameRatesAreMeasuredEveryTwoSeconds) {
    Open(kTypeMono1280);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    float fRate = 5.0f;
    EXPECT_EQ(ZDQ_PreviewGetFrameRate(0, &fRate), RET_NOTSUPPORT);
    EXPECT_EQ(fRate, 0.0f);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    float fCapture = 0.0f, fShow = 0.0f;
    ASSERT_TRUE(WaitFor([&] {
        return ZDQ_PreviewGetFrameRateEx(0, &fCapture, &fShow) == RET_SUCCESS && fCapture > 0.0f;
    }));
    EXPECT_GT(fShow, 0.0f);
    EXPECT_LE(fShow, fCapture * 1.05f + 1.0f) << "the show thread never shows more than caught";
    ASSERT_EQ(ZDQ_PreviewStart(0, false), RET_SUCCESS) << "stops the engine that runs";
    EXPECT_EQ(ZDQ_PreviewGetFrameRateEx(0, &fCapture, &fShow), RET_NOTSUPPORT);
    EXPECT_EQ(fCapture, 0.0f);
    int nCaught = 0;
    ZDQ_GetPreviewFrameCount(0, &nCaught, nullptr);
    EXPECT_GT(nCaught, 0) << "the totals stay after a stop";
}

TEST_F(PreviewSettingsTest, BufferCountOutputModeAndPlacement) {
    Open(kTypeMono1280);
    int nCount = 0;
    ASSERT_EQ(ZDQ_GetBufferCount(0, &nCount), RET_SUCCESS);
    EXPECT_EQ(nCount, 5);
    const struct { int nSet, nGot; } kCounts[] = {{8, 8}, {0, 5}, {5000, 4096}, {-3, 5}, {1, 1}};
    for (const auto& c : kCounts) {
        ASSERT_EQ(ZDQ_SetBufferCount(0, c.nSet), RET_SUCCESS);
        ZDQ_GetBufferCount(0, &nCount);
        EXPECT_EQ(nCount, c.nGot) << c.nSet;
    }
    // A ring of one slot still previews.
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    ASSERT_TRUE(WaitFor([] {
        int nShown = 0;
        ZDQ_GetPreviewFrameCount(0, nullptr, &nShown);
        return nShown >= 3;
    }));
    ASSERT_EQ(ZDQ_SetBufferCount(0, 3), RET_SUCCESS) << "restarts the running preview";
    int nStatus = 0;
    ZDQ_PreviewGetStatus(0, &nStatus);
    EXPECT_EQ(nStatus, 1);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, false, true), RET_SUCCESS);

    int nMode = -1;
    ASSERT_EQ(ZDQ_PreviewGetDefaultMode(0, &nMode), RET_SUCCESS);
    EXPECT_EQ(nMode, 0);
    EXPECT_EQ(ZDQ_PreviewGetMode(0, nullptr), RET_PARAMERROR);
    EXPECT_EQ(ZDQ_PreviewSetMode(0, 3), RET_PARAMERROR);
    ASSERT_EQ(ZDQ_PreviewSetPos(0, 77, 1, 2, 3, 4), RET_SUCCESS);
    int v[4] = {};
    ASSERT_EQ(ZDQ_PreviewGetPos(0, &v[0], &v[1], &v[2], &v[3]), RET_SUCCESS);
    EXPECT_EQ(v[0] + v[1] * 10 + v[2] * 100 + v[3] * 1000, 4321);
    EXPECT_EQ(ZDQ_PreviewStart(9, true), RET_DEVICENOTINIT);
}

// The peak resident memory of this process so far.
long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A ring that does not fit in the memory available (4096 slots of 16-bit
// 2592 x 1944 frames, 41 GB) is refused before any of it is allocated: the
// process's peak resident memory does not grow by the frames a start
// allocates first. A small ring on the same window then starts.
TEST_F(PreviewSettingsTest, ARingBeyondTheMemoryAvailableIsRefusedBeforeItIsAllocated) {
    MlSimProfile profile = CameraProfile(kType2592WithFpga);
    profile.adc_bits = 12;
    CDevice& device = Open(profile);
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    device.Capability().Set(SensorCap::bmResolution, 12);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 2592, 1944, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS);
    constexpr uint64_t kSlotBytes = uint64_t{2592} * 1944 * 2;
    if (AvailableMemoryBytes() / 4 * 3 >= 4096 * kSlotBytes) {
        GTEST_SKIP() << "this machine has room for the whole ring";
    }
    ASSERT_EQ(ZDQ_SetBufferCount(0, 4096), RET_SUCCESS);
    const long nPeakBeforeKiB = PeakResidentKiB();
    EXPECT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_MALLOCFAIL);
    // Six slots' worth would be the ring's first frames or the shown ones.
    EXPECT_LT(PeakResidentKiB() - nPeakBeforeKiB, static_cast<long>(6 * kSlotBytes / 1024));
    EXPECT_EQ(device.PreviewStatus(), PreviewState::kStopped);
    ASSERT_EQ(ZDQ_SetBufferCount(0, 4), RET_SUCCESS);
    EXPECT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    EXPECT_EQ(ZDQ_PreviewStartEx(0, false, true), RET_SUCCESS);
}

// Two cameras whose previews' buffers fit or not as the test sets the memory
// available, in buffers of one 640 x 480 8-bit preview frame: a parallel
// preview with its default ring of 5 takes 10 (5 slots and 5 for the shown
// frames), 20 with 16-bit data.
class TwoPreviewsMemoryTest : public OpenedCameraTest {
  protected:
    static constexpr uint64_t kFrame = 640 * 480;
    // A model that keeps a parameter block and restarts its preview around
    // a ring size change.
    static constexpr int kTypeWithParamMemory = 52;

    void SetUp() override {
        OpenedCameraTest::SetUp();
        MlSimProfile profile = CameraProfile(kTypeWithParamMemory);
        profile.adc_bits = 12;
        Plug(0, profile);
        Plug(1, profile);
        ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
        for (int i = 0; i < 2; ++i) {
            CDevice* pDevice = FrameGetDevice(i);
            ASSERT_NE(pDevice, nullptr);
            pDevice->Capability().Set(FpgaCap::bm16BitsTransfer, 1);
            pDevice->Capability().Set(SensorCap::bmResolution, 12);
            ASSERT_EQ(ZDQ_PreviewSetFieldOfView(i, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
        }
    }
    void TearDown() override {
        SetAvailableMemoryBytesForTests(0);
        OpenedCameraTest::TearDown();
    }

    static void SetAvailableFrames(uint64_t nFrames) {
        SetAvailableMemoryBytesForTests(nFrames * kFrame);
    }

    // Camera i's preview runs and catches frames.
    static void ExpectCatching(int i) {
        EXPECT_EQ(FrameGetDevice(i)->PreviewStatus(), PreviewState::kRunning);
        int nBefore = 0;
        ZDQ_GetPreviewFrameCount(i, &nBefore, nullptr);
        EXPECT_TRUE(WaitFor([&] {
            int nCaught = 0;
            ZDQ_GetPreviewFrameCount(i, &nCaught, nullptr);
            return nCaught > nBefore + 2;
        }));
    }

    static bool Data16Bits(int i) {
        bool bOn = false;
        EXPECT_EQ(ZDQ_GetData16Bits(i, &bOn), RET_SUCCESS);
        return bOn;
    }
    static int BufferCount(int i) {
        int nCount = 0;
        EXPECT_EQ(ZDQ_GetBufferCount(i, &nCount), RET_SUCCESS);
        return nCount;
    }
};

// A preview's start counts the buffers the other camera's preview holds.
TEST_F(TwoPreviewsMemoryTest, AStartCountsTheBuffersOfTheOtherCamerasPreview) {
    // Three quarters of 16 frames: room for one preview of 10, not for two.
    SetAvailableFrames(16);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    EXPECT_EQ(ZDQ_PreviewStartEx(1, true, true), RET_MALLOCFAIL);
    EXPECT_EQ(FrameGetDevice(1)->PreviewStatus(), PreviewState::kStopped);
    EXPECT_EQ(ZDQ_PreviewStartEx(1, true, false), RET_SUCCESS) << "the serial engine's 6 fit";
    ASSERT_EQ(ZDQ_PreviewStartEx(1, false, false), RET_SUCCESS);
    // What a stop frees is counted no more.
    ASSERT_EQ(ZDQ_PreviewStartEx(0, false, true), RET_SUCCESS);
    EXPECT_EQ(ZDQ_PreviewStartEx(1, true, true), RET_SUCCESS);
    ExpectCatching(1);
}

// The 16-bit switch and the ring size on camera 0 while both previews run:
// buffers that do not fit beside camera 1's and camera 0's own (which it
// keeps until it runs on the new ones) refuse the call before the preview
// stops, also where they would fit in place of camera 0's own; buffers that
// fit are made.
TEST_F(TwoPreviewsMemoryTest, ARestartThatDoesNotFitLeavesTheCameraAsItWas) {
    SetAvailableFrames(18);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(1, true, true), RET_SUCCESS);

    const struct {
        const char* pszCall;
        uint64_t nAvailableFrames;
        int (*call)();
        int nResult;
    } kCases[] = {
        // 20 beside 10 in three quarters of 18 + the 20 made: refused at once.
        {"16-bit on", 18, [] { return ZDQ_SetData16Bits(0, true); }, RET_MALLOCFAIL},
        {"ring of 15", 18, [] { return ZDQ_SetBufferCount(0, 15); }, RET_MALLOCFAIL},
        // Fits in place of the preview's own, not beside it.
        {"16-bit on, fitting in place only", 24, [] { return ZDQ_SetData16Bits(0, true); },
         RET_MALLOCFAIL},
        {"ring of 8, fitting in place only", 18, [] { return ZDQ_SetBufferCount(0, 8); },
         RET_MALLOCFAIL},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszCall);
        SetAvailableFrames(c.nAvailableFrames);
        EXPECT_EQ(c.call(), c.nResult);
        EXPECT_FALSE(Data16Bits(0));
        EXPECT_EQ(BufferCount(0), 5);
        ExpectCatching(0);
    }
    ExpectCatching(1);

    SetAvailableFrames(64);
    EXPECT_EQ(ZDQ_SetBufferCount(0, 8), RET_SUCCESS);
    EXPECT_EQ(BufferCount(0), 8);
    ExpectCatching(0);
    EXPECT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS);
    EXPECT_TRUE(Data16Bits(0));
    ExpectCatching(0);
    ExpectCatching(1);
}

// A stored block with 16-bit data loaded while both previews run: with the
// 16-bit buffers not fitting beside camera 1's, nothing of it is applied (its
// capture time-out neither) and the preview runs on; with room, all of it.
TEST_F(TwoPreviewsMemoryTest, AParameterLoadWhosePreviewDoesNotFitAppliesNothing) {
    SetAvailableFrames(64);
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, 7000), RET_SUCCESS);
    ASSERT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetData16Bits(0, false), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, 6000), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(1, true, true), RET_SUCCESS);
    unsigned int nTimeOutMs = 0;

    SetAvailableFrames(18);
    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), RET_MALLOCFAIL);
    EXPECT_FALSE(Data16Bits(0));
    ASSERT_EQ(ZDQ_CaptureGetTimeOut(0, &nTimeOutMs), RET_SUCCESS);
    EXPECT_EQ(nTimeOutMs, 6000u);
    ExpectCatching(0);

    SetAvailableFrames(64);
    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), RET_SUCCESS);
    EXPECT_TRUE(Data16Bits(0));
    ASSERT_EQ(ZDQ_CaptureGetTimeOut(0, &nTimeOutMs), RET_SUCCESS);
    EXPECT_EQ(nTimeOutMs, 7000u);
    ExpectCatching(0);
    ExpectCatching(1);
}

// Camera 0's preview paced by its exposure, so that a preview that starts
// again is told by its caught frames, which count from 0 at a start.
class PacedPreviewsMemoryTest : public TwoPreviewsMemoryTest {
  protected:
    void SetUp() override {
        TwoPreviewsMemoryTest::SetUp();
        ASSERT_EQ(mlsim_set_timing(0, MLSIM_TIMING_REALTIME), 1);
        ASSERT_EQ(ZDQ_ExposureTimeSet(0, 20.0f), RET_SUCCESS);
    }
    void TearDown() override {
        SetPreviewBufferFailureForTests(0);
        TwoPreviewsMemoryTest::TearDown();
    }

    static int Caught(int i) {
        int nCaught = 0;
        ZDQ_GetPreviewFrameCount(i, &nCaught, nullptr);
        return nCaught;
    }
    // Camera 0's preview has caught nFrames since it started.
    static void WaitForCaught(int nFrames) {
        ASSERT_TRUE(WaitFor([&] { return Caught(0) >= nFrames; }));
    }
};

// A change whose buffers the ledger lets through but that cannot be made
// (the test makes every making of 20 frames or more fail): the call gives
// RET_MALLOCFAIL with the preview running on the buffers it ran on, never
// stopped (its caught frames go on counting), the setting as it was; the
// other camera's preview runs on. Once the buffers can be made, the same
// calls give 1 with the preview running on buffers for the new frames.
TEST_F(PacedPreviewsMemoryTest, AChangeWhoseBuffersCannotBeMadeLeavesThePreviewOnItsOwn) {
    SetAvailableFrames(64);
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetData16Bits(0, false), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(1, true, true), RET_SUCCESS);
    CDevice& device = *FrameGetDevice(0);

    const struct {
        const char* pszCall;
        int (*call)();
        // Each frame buffer's bytes after the call gave 1.
        size_t nFrameBytes;
    } kCalls[] = {
        {"16-bit on", [] { return ZDQ_SetData16Bits(0, true); }, 2 * kFrame},
        {"ring of 16", [] { return ZDQ_SetBufferCount(0, 16); }, kFrame},
        {"a larger window", [] { return ZDQ_PreviewSetFieldOfView(0, 0, 0, 1024, 768, 0, 0); },
         1024 * 768},
        {"the stored block (16-bit on)", [] { return ZDQ_LoadParamFromCamera(0); }, 2 * kFrame},
    };
    for (const auto& c : kCalls) {
        SCOPED_TRACE(c.pszCall);
        SetPreviewBufferFailureForTests(20 * kFrame);
        const int nCaught = Caught(0);
        WaitForCaught(nCaught + 5);
        const int nBefore = Caught(0);
        EXPECT_EQ(c.call(), RET_MALLOCFAIL);
        EXPECT_GE(Caught(0), nBefore) << "the preview did not start again";
        EXPECT_EQ(device.Preview().buffers.nFrameBytes, kFrame);
        EXPECT_FALSE(Data16Bits(0));
        EXPECT_EQ(BufferCount(0), 5);
        EXPECT_EQ(device.Fov(kPreviewFov).nWidth, 640);
        ExpectCatching(0);

        SetPreviewBufferFailureForTests(0);
        EXPECT_EQ(c.call(), RET_SUCCESS);
        EXPECT_EQ(device.PreviewStatus(), PreviewState::kRunning);
        EXPECT_EQ(device.Preview().buffers.nFrameBytes, c.nFrameBytes);
        ExpectCatching(0);
        // Back to 8-bit frames of 640 x 480 in a ring of 5.
        ASSERT_EQ(ZDQ_SetData16Bits(0, false), RET_SUCCESS);
        ASSERT_EQ(ZDQ_SetBufferCount(0, 5), RET_SUCCESS);
        ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    }
    ExpectCatching(1);
}

// The sanitizers map their own address space, larger than any limit the
// test could set: the limit is tried in the plain build; the ledger's
// counting of it is covered by the tests of the memory figure
// (SystemMemoryTests) and of the rings with the figure set (above).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitTried = false;
#else
constexpr bool kAddressSpaceLimitTried = true;
#endif

// The address space this process maps (VmSize), in bytes.
uint64_t MappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        uint64_t nKiB = 0;
        if (key == "VmSize:" && status >> nKiB) {
            return nKiB * 1024;
        }
    }
    return 0;
}

// Two cameras' parallel previews of 1024 x 768 frames in rings of 256 (R,
// 261 frames' buffers each); then an address-space limit that leaves
// 0.85 R beyond what the process maps. Their buffers are counted against
// it: a ring of 5 on camera 0 fits beside both and is made; 16-bit data
// (2 R) and a stored block with it do not fit beside both rings and are
// refused before camera 0's preview stops (its caught frames go on
// counting), the depth as it was. 0 when all went so.
int TwoPreviewsUnderAnAddressSpaceLimit() {
    constexpr int kWidth = 1024, kHeight = 768, kRing = 256;
    MlSimProfile profile = CameraProfile(52);
    profile.adc_bits = 12;
    if (mlsim_plug(0, &profile) != 1 || mlsim_plug(1, &profile) != 1 || ZDQ_Init() != 1 ||
        mlsim_set_timing(0, MLSIM_TIMING_REALTIME) != 1 || ZDQ_ExposureTimeSet(0, 20.0f) != 1) {
        return 3;
    }
    for (int i = 0; i < 2; ++i) {
        CDevice* pDevice = FrameGetDevice(i);
        if (pDevice == nullptr) {
            return 3;
        }
        pDevice->Capability().Set(FpgaCap::bm16BitsTransfer, 1);
        pDevice->Capability().Set(SensorCap::bmResolution, 12);
        if (ZDQ_PreviewSetFieldOfView(i, 0, 0, kWidth, kHeight, 0, 0) != 1 ||
            (i == 0 && (ZDQ_SetData16Bits(0, true) != 1 || ZDQ_ParamProgram(0) != 1 ||
                        ZDQ_SetData16Bits(0, false) != 1)) ||
            ZDQ_SetBufferCount(i, kRing) != 1 || ZDQ_PreviewStartEx(i, true, true) != 1) {
            return 3;
        }
    }
    auto caught = [](int i) {
        int nCaught = 0;
        ZDQ_GetPreviewFrameCount(i, &nCaught, nullptr);
        return nCaught;
    };
    auto catching = [&](int i) {
        const int nBefore = caught(i);
        return FrameGetDevice(i)->PreviewStatus() == PreviewState::kRunning &&
               WaitFor([&] { return caught(i) > nBefore + 2; });
    };
    if (!catching(0) || !catching(1)) {
        return 3;
    }
    constexpr uint64_t kRingBytes = uint64_t{kRing + 5} * kWidth * kHeight;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) {
        return 3;
    }
    const rlimit tight{MappedBytes() + kRingBytes / 100 * 85, limit.rlim_max};
    if (setrlimit(RLIMIT_AS, &tight) != 0) {
        return 3;
    }
    int nFailed = 0;
    auto check = [&](bool bHolds, const char* pszWhat, int nRet) {
        if (!bHolds) {
            std::fprintf(stderr, "%s (returned %d)\n", pszWhat, nRet);
            ++nFailed;
        }
    };
    const struct {
        const char* pszCall;
        int (*call)();
    } kRefused[] = {
        {"16-bit on", [] { return ZDQ_SetData16Bits(0, true); }},
        {"the stored block with 16-bit data", [] { return ZDQ_LoadParamFromCamera(0); }},
    };
    for (const auto& c : kRefused) {
        const int nBefore = caught(0);
        const int nRet = c.call();
        bool bOn = true;
        ZDQ_GetData16Bits(0, &bOn);
        check(nRet == RET_MALLOCFAIL, c.pszCall, nRet);
        check(caught(0) >= nBefore, "the preview started again", nRet);
        check(!bOn && catching(0), "the camera is not as it was", nRet);
    }
    const int nSmall = ZDQ_SetBufferCount(0, 5);
    check(nSmall == RET_SUCCESS && catching(0), "a ring of 5 is not made", nSmall);
    check(catching(1), "camera 1's preview stopped", 0);
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        return 3;
    }
    ZDQ_UnInit();
    mlsim_unplug_all();
    return nFailed == 0 ? 0 : 2;
}

TEST(PreviewAddressSpaceTest, RingsBeyondAnAddressSpaceLimitAreRefusedBeforeThePreviewStops) {
    if (!kAddressSpaceLimitTried) {
        GTEST_SKIP() << "the sanitizers' own mappings are larger than the limit this test sets";
    }
    // A process of its own, started afresh (the limit must not hold for the
    // test runner, and a fork would inherit the state of earlier tests).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(TwoPreviewsUnderAnAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
}

// A parallel preview of camera 0 (8-bit data, a stored block with 16-bit
// data) that can then create no more threads (the process runs as an
// unprivileged user with a process limit of none): the 16-bit switch and the
// load of the block cannot start the preview again, on the new buffers or on
// the ones it had. Neither gives 1, and the depth is as it was. 0 when so.
int ChangesWithoutThreads() {
    constexpr uid_t kNobody = 65534;
    MlSimProfile profile = CameraProfile(52);
    profile.adc_bits = 12;
    if (mlsim_plug(0, &profile) != 1 || ZDQ_Init() != RET_SUCCESS) {
        return 3;
    }
    CDevice& device = *FrameGetDevice(0);
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    device.Capability().Set(SensorCap::bmResolution, 12);
    if (ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0) != 1 ||
        ZDQ_SetData16Bits(0, true) != 1 || ZDQ_ParamProgram(0) != 1 ||
        ZDQ_SetData16Bits(0, false) != 1) {
        return 3;
    }
    // The soft limit only: it is lifted again afterwards (the sanitizers'
    // checks at exit make threads of their own).
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0) {
        return 3;
    }
    const rlimit none{0, limit.rlim_max};
    int nFailed = 0;
    for (const bool bLoad : {false, true}) {
        if (ZDQ_PreviewStartEx(0, true, true) != 1 || !WaitFor([] {
                int nCaught = 0;
                ZDQ_GetPreviewFrameCount(0, &nCaught, nullptr);
                return nCaught > 2;
            })) {
            return 3;
        }
        if (setrlimit(RLIMIT_NPROC, &none) != 0 ||
            (!bLoad && (setresgid(kNobody, kNobody, kNobody) != 0 ||
                        setresuid(kNobody, kNobody, kNobody) != 0))) {
            std::fprintf(stderr, "the process limit cannot be set\n");
            return 3;
        }
        const int nRet = bLoad ? ZDQ_LoadParamFromCamera(0) : ZDQ_SetData16Bits(0, true);
        bool bOn = true;
        ZDQ_GetData16Bits(0, &bOn);
        if (nRet == RET_SUCCESS || bOn) {
            std::fprintf(stderr, "%s: %d with 16-bit data %d and the preview in state %d\n",
                         bLoad ? "the load" : "the switch", nRet, bOn ? 1 : 0,
                         device.PreviewStatus());
            ++nFailed;
        }
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) {
            return 3;
        }
        ZDQ_PreviewStartEx(0, false, true);
    }
    ZDQ_UnInit();
    return nFailed == 0 ? 0 : 2;
}

TEST(PreviewThreadLimitTest, AChangeWhosePreviewCannotStartAgainDoesNotGiveSuccess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ChangesWithoutThreads()), ::testing::ExitedWithCode(0), "");
}

// Closing the driver link while a preview runs: the preview thread's
// recovery and the close never take the handle or the claim at the same time,
// and the closed link is not recovered behind the caller's back.
TEST_F(PreviewSettingsTest, AClosedDriverLinkIsNotRecoveredByARunningPreview) {
    CDevice& device = Open(kTypeMono1280);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    for (bool bParallel : {false, true}) {
        SCOPED_TRACE(bParallel ? "parallel" : "serial");
        ASSERT_EQ(ZDQ_PreviewStartEx(0, true, bParallel), RET_SUCCESS);
        ASSERT_TRUE(WaitFor([] {
            int nCaught = 0;
            ZDQ_GetPreviewFrameCount(0, &nCaught, nullptr);
            return nCaught >= 3;
        }));
        const int nDriver = device.Transport().DriverNumber();
        ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
        // Longer than one recovery of the preview thread.
        plat::SleepMs(2 * CBusControl::kRecoverPauseMs);
        EXPECT_FALSE(device.Transport().IsOpen());
        EXPECT_FALSE(plat::NamedClaim::Exists(CameraClaimName(nDriver)));
        unsigned short wValue = 0;
        EXPECT_EQ(ZDQ_RdSensorReg(0, 1, &wValue), RET_DEVICECLOSED);
        EXPECT_EQ(ZDQ_PreviewStartEx(0, false, bParallel), RET_SUCCESS);
        ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
        EXPECT_TRUE(plat::NamedClaim::Exists(CameraClaimName(device.Transport().DriverNumber())));
    }
}

TEST_F(PreviewSettingsTest, ClosingTheDeviceStopsARunningPreview) {
    Open(kTypeMono1280);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    for (bool bParallel : {false, true}) {
        ASSERT_EQ(ZDQ_PreviewStartEx(0, true, bParallel), RET_SUCCESS);
        ASSERT_EQ(ZDQ_PreviewPause(0, true), RET_SUCCESS);
        ASSERT_EQ(ZDQ_DeviceClose(0), RET_SUCCESS);
        int nStatus = 0;
        ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS) << "a new device opens";
        EXPECT_EQ(nStatus, 0);
    }
}

}  // namespace
