// One camera's state changes taking turns: bits of one FPGA register set by
// two threads at once both hold, the setters that size frames wait for a
// capture that holds the control order, the paused frame is copied while
// another thread starts and stops the preview, and a closed camera answers
// RET_DEVICECLOSED.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "OpenedCamera.h"
#include "ZDQApi.h"
#include "device/Device.h"

namespace {

uint16_t SimRegister(uint16_t wRegister) {
    uint16_t wValue = 0;
    mlsim_fpga_read(0, wRegister, &wValue);
    return wValue;
}

// The 16-bit switch set nRounds times, on and off in turn, while another
// thread changes other bits of the same register: the switches that read
// back otherwise than set (-1 when a switch fails).
int Lost16BitSwitches(int nRounds) {
    int nLost = 0;
    for (int k = 0; k < nRounds; ++k) {
        const bool bOn = k % 2 == 0;
        if (ZDQ_SetData16Bits(0, bOn) != RET_SUCCESS) {
            return -1;
        }
        // A write of the other thread that read the register before the
        // switch lands after it: give it the time to.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool b16 = !bOn;
        ZDQ_GetData16Bits(0, &b16);
        nLost += b16 != bOn ? 1 : 0;
    }
    return nLost;
}

class StateTurnTest : public OpenedCameraTest {
  protected:
    // The 2592 x 1944 camera with 16-bit data and the FPGA's table switches.
    CDevice& OpenTableCamera() {
        CDevice& device = Open(kType2592WithFpga);
        DeviceCapability& cap = device.Capability();
        cap.Set(SensorCap::bmResolution, 12);
        for (const CapField* pField :
             {&FpgaCap::bm16BitsTransfer, &FpgaCap::bmLutEnable, &FpgaCap::bmGammaLutEnable,
              &FpgaCap::bmWorkingModeEx, &FpgaCap::bmSensitivityMode,
              &FpgaCap::bmBadPixelCorrection}) {
            cap.Set(*pField, 1);
        }
        return device;
    }
};

// The 16-bit switch on one thread and the other working-mode switches on
// another: each thread's bits are what it last set, in the copy and in the
// camera's register.
TEST_F(StateTurnTest, WorkingModeBitsOfTwoThreadsAreNeverLost) {
    OpenTableCamera();
    constexpr int kRounds = 300;
    std::atomic<int> nLostLut{0};
    std::atomic<bool> bDone{false};
    std::thread switches([&] {
        for (int k = 0; !bDone; ++k) {
            const bool bOn = k % 2 == 0;
            ZDQ_LutSetEnable(0, bOn);
            ZDQ_GammaLutSetEnable(0, bOn);
            ZDQ_SensitivitySetMode(0, k % 8);
            ZDQ_BadPixelCorrectionSet(0, bOn, k % 2);
            bool bLut = !bOn;
            ZDQ_LutGetEnable(0, &bLut);
            nLostLut += bLut != bOn ? 1 : 0;
        }
    });
    const int nLost16 = Lost16BitSwitches(kRounds);
    bDone = true;
    switches.join();
    EXPECT_EQ(nLost16, 0) << "16-bit switches lost of " << kRounds;
    EXPECT_EQ(nLostLut, 0);
    bool b16 = true;
    ZDQ_GetData16Bits(0, &b16);
    EXPECT_FALSE(b16);
    EXPECT_EQ(SimRegister(0) & WORKINGMODE_16BIT_DATA, 0) << "the camera has what the copy says";
}

// The strobe switches of a camera whose strobe bits sit in the FPGA's
// working-mode register (type 46), set on one thread while the 16-bit
// switch goes on another: no switch of either thread is lost.
TEST_F(StateTurnTest, StrobeBitsAndThe16BitSwitchOfTwoThreadsAreNeverLost) {
    CDevice& device = Open(46);
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    constexpr int kRounds = 200;
    std::atomic<int> nLostStrobe{0};
    std::atomic<bool> bDone{false};
    std::thread strobe([&] {
        for (int k = 0; !bDone; ++k) {
            const bool bOn = k % 2 == 0;
            if (ZDQ_FlashEnableSet(0, bOn) != RET_SUCCESS ||
                ZDQ_FlashInvertSet(0, bOn) != RET_SUCCESS) {
                ++nLostStrobe;
                return;
            }
            unsigned char byEnable = !bOn, byInvert = !bOn;
            ZDQ_FlashEnableGet(0, &byEnable);
            ZDQ_FlashInvertGet(0, &byInvert);
            nLostStrobe += (byEnable != 0) != bOn || (byInvert != 0) != bOn ? 1 : 0;
        }
    });
    const int nLost16 = Lost16BitSwitches(kRounds);
    bDone = true;
    strobe.join();
    EXPECT_EQ(nLost16, 0) << "16-bit switches lost of " << kRounds;
    EXPECT_EQ(nLostStrobe, 0);
}

// The setters that change the size of a frame handed out, or the flat
// field a dark or flat-field frame is being made for, wait while a capture
// or a frame making holds the control order.
TEST_F(StateTurnTest, StateSettersWaitForTheControlOrder) {
    CDevice& device = Open(kTypeColour1280);
    struct Case {
        const char* pszName;
        std::function<int()> set;
    };
    const Case kCases[] = {
        {"ZDQ_BayerSetMode", [] { return ZDQ_BayerSetMode(0, 8); }},
        {"ZDQ_PreviewSetMode", [] { return ZDQ_PreviewSetMode(0, 0); }},
        {"ZDQ_CaptureSetFieldOfView",
         [] { return ZDQ_CaptureSetFieldOfView(0, 0, 0, 640, 480, 0, 0); }},
        {"ZDQ_SetFlatFieldCorrectionFieldOfView",
         [] { return ZDQ_SetFlatFieldCorrectionFieldOfView(0, 0, 0, 320, 240, 0, 0, 1); }},
        {"ZDQ_CaptureSetFlatFieldCorrection",
         [] { return ZDQ_CaptureSetFlatFieldCorrection(0, true); }},
    };
    ASSERT_EQ(ZDQ_PreviewSetMode(0, 1), RET_SUCCESS);
    for (const Case& c : kCases) {
        std::atomic<bool> bReturned{false};
        std::thread setter;
        {
            TurnLockGuard control(device.ControlLock());
            setter = std::thread([&] {
                c.set();
                bReturned = true;
            });
            // Holding the order long enough for a setter that ignores it to
            // have returned.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(bReturned) << c.pszName << " changed state during a capture's turn";
        }
        setter.join();
        EXPECT_TRUE(bReturned);
    }
}

// The parameter block and the calibration record programmed into the
// camera's memory while another thread sets both windows: each copies whole
// windows (the thread sanitizer build sees a copy beside a store), so the
// calibration record holds the width and height of one window set.
TEST_F(StateTurnTest, MemoryBlocksCopyWholeWindowsWhileWindowsChange) {
    MlSimProfile profile = CameraProfile(41);  // colour 2592 x 1944 with a memory
    profile.fpga_version = 0x0100;
    CDevice& device = Open(profile);
    struct Size {
        int nWidth, nHeight;
    };
    constexpr Size kSizes[2] = {{640, 480}, {320, 200}};
    ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    std::atomic<bool> bDone{false};
    std::atomic<int> nSets{0};
    std::thread setter([&] {
        for (int i = 0; !bDone; ++i) {
            const Size& size = kSizes[i % 2];
            EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, size.nWidth, size.nHeight, 0, 0),
                      RET_SUCCESS);
            EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, size.nWidth, size.nHeight, 0, 0),
                      RET_SUCCESS);
            ++nSets;
        }
    });
    const std::vector<float> model(14, 0.5f);
    int nRounds = 0, nTorn = 0;
    // At least 20 rounds, and on until the setter has set 40 windows.
    for (; nRounds < 20 || (nSets < 40 && nRounds < 100000); ++nRounds) {
        EXPECT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);
        ASSERT_EQ(ZDQ_CalibrationProgram(0, model.data()), RET_SUCCESS);
        std::vector<uint8_t> back(14 * 4);
        uint32_t nWidth = 0, nHeight = 0, nCount = 0;
        ASSERT_EQ(device.CalibrationReadout(back.data(), &nWidth, &nHeight, &nCount), RET_SUCCESS);
        const bool bWhole = (nWidth == 640 && nHeight == 480) || (nWidth == 320 && nHeight == 200);
        nTorn += bWhole ? 0 : 1;
    }
    bDone = true;
    setter.join();
    EXPECT_GE(nSets, 40) << "in " << nRounds << " rounds";
    EXPECT_EQ(nTorn, 0);
}

// A clipboard capture and a Bayer or output mode change at once: the block
// the capture sized is the one it fills (the sanitizer build sees any
// overrun).
TEST_F(StateTurnTest, ClipboardCaptureAndModeChangesAtOnce) {
    Open(kTypeColour1280);
    ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetMode(0, 1), RET_SUCCESS);
    std::atomic<bool> bDone{false};
    std::thread modes([&] {
        for (int k = 0; !bDone; ++k) {
            ZDQ_BayerSetMode(0, k % 2 == 0 ? 8 : 0);  // 32 and 24 bits
            ZDQ_PreviewSetMode(0, k % 3 == 0 ? 0 : 1);
        }
    });
    int nCaptured = 0;
    for (int k = 0; k < 40; ++k) {
        nCaptured += ZDQ_CaptureRgbDataToClipboard(0) == RET_SUCCESS ? 1 : 0;
    }
    bDone = true;
    modes.join();
    EXPECT_GT(nCaptured, 0);
}

// The paused frame copied out while another thread starts, pauses and stops
// the preview (the thread sanitizer build sees a copy that races a start).
TEST_F(StateTurnTest, PausedFrameCopiedWhileThePreviewStartsAndStops) {
    Open(kTypeMono1280);
    int nWidth = 0;
    int nHeight = 0;
    ASSERT_EQ(ZDQ_PreviewGetSize(0, &nWidth, &nHeight), RET_SUCCESS);
    std::vector<uint8_t> frame(static_cast<size_t>(nWidth) * nHeight * 4);
    std::atomic<bool> bDone{false};
    std::atomic<int> nCopied{0};
    std::thread copier([&] {
        while (!bDone) {
            nCopied += ZDQ_PreviewGetPausedData(0, frame.data()) == RET_SUCCESS ? 1 : 0;
        }
    });
    for (int k = 0; k < 20; ++k) {
        const bool bParallel = k % 2 == 1;
        ASSERT_EQ(ZDQ_PreviewStartEx(0, true, bParallel), RET_SUCCESS);
        WaitFor([] { return FramesSent() > 0; });
        ZDQ_PreviewPause(0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(ZDQ_PreviewStartEx(0, false, bParallel), RET_SUCCESS);
    }
    bDone = true;
    copier.join();
    EXPECT_GT(nCopied, 0);
}

// After ZDQ_Close every call that needs the camera answers RET_DEVICECLOSED
// and starts nothing; ZDQ_Open makes it work again.
TEST_F(StateTurnTest, AClosedCameraAnswersDeviceClosed) {
    CDevice& device = Open(kTypeColour1280);
    int nWidth = 0;
    int nHeight = 0;
    ASSERT_EQ(ZDQ_CaptureGetSize(0, &nWidth, &nHeight), RET_SUCCESS);
    std::vector<uint8_t> buffer(static_cast<size_t>(nWidth) * nHeight * 4);
    uint8_t* p = buffer.data();
    int nBytes = 0;
    struct Case {
        const char* pszName;
        std::function<int()> call;
    };
    const Case kCases[] = {
        {"ZDQ_PreviewStart", [] { return ZDQ_PreviewStart(0, true); }},
        {"ZDQ_PreviewStartEx serial", [] { return ZDQ_PreviewStartEx(0, true, false); }},
        {"ZDQ_PreviewStartEx parallel", [] { return ZDQ_PreviewStartEx(0, true, true); }},
        {"ZDQ_CaptureRawData", [p] { return ZDQ_CaptureRawData(0, p); }},
        {"ZDQ_CaptureRgbData", [p] { return ZDQ_CaptureRgbData(0, p); }},
        {"ZDQ_CaptureRgbDataEx",
         [p] { return ZDQ_CaptureRgbDataEx(0, p, nullptr, nullptr, nullptr); }},
        {"ZDQ_CaptureRawDataAfterEmptyFrameBuffer",
         [p] { return ZDQ_CaptureRawDataAfterEmptyFrameBuffer(0, p); }},
        {"ZDQ_CaptureRgbDataAfterEmptyFrameBuffer",
         [p] { return ZDQ_CaptureRgbDataAfterEmptyFrameBuffer(0, p); }},
        {"ZDQ_StreamReadRawData", [p] { return ZDQ_StreamReadRawData(0, p); }},
        {"ZDQ_StreamReadRawDataEx",
         [p, &nBytes] { return ZDQ_StreamReadRawDataEx(0, p, &nBytes); }},
        {"ZDQ_CaptureRgbDataToClipboard", [] { return ZDQ_CaptureRgbDataToClipboard(0); }},
        {"ZDQ_MakeDarkFrame", [] { return ZDQ_MakeDarkFrame(0, 1); }},
        {"ZDQ_MakeFlatFieldFrame", [] { return ZDQ_MakeFlatFieldFrame(0, 1); }},
        {"ZDQ_ExposureTimeSet", [] { return ZDQ_ExposureTimeSet(0, 12.5f); }},
        {"ZDQ_DeviceGetInformation",
         [] { return ZDQ_DeviceGetInformation(0, nullptr, nullptr, nullptr); }},
    };
    ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
    for (const Case& c : kCases) {
        EXPECT_EQ(c.call(), RET_DEVICECLOSED) << c.pszName;
    }
    int nStatus = -1;
    ASSERT_EQ(ZDQ_PreviewGetStatus(0, &nStatus), RET_SUCCESS);
    EXPECT_EQ(nStatus, 0) << "no preview started on the closed camera";
    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
    EXPECT_EQ(ZDQ_CaptureRawData(0, p), RET_SUCCESS);
    EXPECT_EQ(device.Transport().IsOpen(), true);
}

}  // namespace
