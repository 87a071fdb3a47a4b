// The segmented line sensors on simulated cameras: the black-level
// calibration at open and after a failed frame read, the register writes of
// exposure, gain and black level, the line-sensor exports, and the segment
// split of the raw chain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OpenedCamera.h"
#include "ZDQApi.h"
#include "api/ExportFrame.h"
#include "common/Library.h"
#include "platform/WideText.h"

namespace {

constexpr int kDR2KTwoSegments = 98;
constexpr int kDR2KOneSegment = 99;
constexpr int kDR4KTwoSegments = 101;

uint16_t ChipRegister(uint16_t wAddress) {
    uint16_t wValue = 0;
    EXPECT_EQ(mlsim_sensor_read(0, wAddress, &wValue), 1);
    return wValue;
}

uint16_t FpgaRegister(uint16_t wRegister) {
    uint16_t wValue = 0;
    EXPECT_EQ(mlsim_fpga_read(0, wRegister, &wValue), 1);
    return wValue;
}

// The values written to a sensor register, in order, from the journal.
std::vector<uint16_t> SensorWrites(uint16_t wAddress) {
    std::vector<uint16_t> values;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        if (entry.request == 0xC3 && entry.value == wAddress) {
            values.push_back(entry.index);
        }
    }
    return values;
}

// Sensor registers written, in order (0x70 and 0x71 only).
std::vector<uint16_t> TimingWriteOrder() {
    std::vector<uint16_t> order;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        if (entry.request == 0xC3 && (entry.value == 0x70 || entry.value == 0x71)) {
            order.push_back(entry.value);
        }
    }
    return order;
}

class LineSensorTest : public OpenedCameraTest {
  protected:
    // Plugs a line-sensor camera with a dark model and opens it (the open
    // calibrates every segment).
    CDevice& OpenLine(int nType, int nBase, int nSlope, bool bBright) {
        Plug(0, CameraProfile(nType));
        EXPECT_EQ(mlsim_line_sensor_set_dark(0, nBase, nSlope, bBright ? 1 : 0), 1);
        EXPECT_EQ(ZDQ_Init(), RET_SUCCESS);
        CDevice* pDevice = FrameGetDevice(0);
        EXPECT_NE(pDevice, nullptr);
        return *pDevice;
    }

    static int Level(int nSegment) {
        int nLevel = -1;
        EXPECT_EQ(ZDQ_AWAIBA_GetBlackLevel(0, nSegment, &nLevel), RET_SUCCESS);
        return nLevel;
    }

    static std::vector<uint8_t> Capture(CDevice& device) {
        std::vector<uint8_t> frame(device.Fov(kCaptureFov).ulTotalBytes);
        EXPECT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
        return frame;
    }
};

struct CalibrationCase {
    const char* name;
    int nType;
    int nBase, nSlope;
    bool bBright;
    int nLevel;  // every segment's level after the open
};

class LineSensorCalibrationTest : public LineSensorTest,
                                  public ::testing::WithParamInterface<CalibrationCase> {};

// The dark level is base - slope x level; the search takes the level before
// the first one whose mean is 65 or less, and writes it + 2.
TEST_P(LineSensorCalibrationTest, OpenCalibratesEverySegment) {
    const CalibrationCase& c = GetParam();
    CDevice& device = OpenLine(c.nType, c.nBase, c.nSlope, c.bBright);
    int nSegments = 0;
    ASSERT_EQ(ZDQ_AWAIBA_GetSegmentNum(0, &nSegments), RET_SUCCESS);
    for (int s = 0; s < nSegments; ++s) {
        EXPECT_EQ(Level(s), c.nLevel) << "segment " << s;
        EXPECT_EQ(ChipRegister(static_cast<uint16_t>(s * 16 + 4)), c.nLevel) << "segment " << s;
    }
    // The calibration flag is cleared and the FPGA left as it was.
    EXPECT_EQ(ChipRegister(0x72) & 0x0100, 0);
    EXPECT_EQ(FpgaRegister(8), device.Fpga().ShadowCopy().wMultiFrameNum);
    EXPECT_NE(FpgaRegister(8), 8);
    EXPECT_EQ(FpgaRegister(0), device.Fpga().ShadowCopy().WorkingMode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineSensorCalibrationTest,
    ::testing::Values(
        // 425 - 3 x 120 = 65 first reaches the threshold: 119 + 2.
        CalibrationCase{"DR2K_OneSegment", kDR2KOneSegment, 425, 3, false, 121},
        // Already dark at level 100: 99 + 2.
        CalibrationCase{"DR2K_DarkAtOnce", kDR2KOneSegment, 300, 3, false, 101},
        // Never dark: 158 + 2.
        CalibrationCase{"DR2K_AlwaysBright", kDR2KOneSegment, 425, 3, true, 160},
        // DR4K measures each segment's own pixels.
        CalibrationCase{"DR4K_TwoSegments", kDR4KTwoSegments, 425, 3, false, 121}),
    [](const ::testing::TestParamInfo<CalibrationCase>& info) { return info.param.name; });

TEST_F(LineSensorTest, SearchThatNeverEndsLogsNotFound) {
    const std::string folder = ScratchPath("line-sensor-not-found");
    std::filesystem::remove_all(folder);
    g_bLogEnable = 1;
    SetLogFolder(plat::WideFromUtf8(folder).c_str());
    OpenLine(kDR2KOneSegment, 425, 3, true);
    ZDQ_UnInit();  // closes the device log
    g_bLogEnable = 0;
    SetLogFolder(L"");
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        text += content.str();
    }
    const size_t nNotFound = text.find("ZDQAPI::DR2K_AutoBlackLevel Not Find BlackLevel.");
    ASSERT_NE(nNotFound, std::string::npos);
    EXPECT_NE(text.find("ZDQAPI::DR2K_AutoBlackLevel Find BlackLevel = 158.", nNotFound),
              std::string::npos);
    EXPECT_NE(text.find("ZDQAPI::++DR2K_AutoBlackLevelSeg. ( SegIndex = 0 )"), std::string::npos);
    EXPECT_NE(text.find("ZDQAPI::--DR2K_AutoBlackLevelSeg"), std::string::npos);
}

TEST_F(LineSensorTest, FailureInCalibrationIsReportedAndRestoresTheFpga) {
    const struct {
        const char* what;
        int32_t nKind, nMatch;
        uint32_t nSkip;
    } faults[] = {
        // The first read settles the stream; the search's second read fails.
        {"frame read", MLSIM_FAULT_READ_IO_ERROR, MLSIM_MATCH_ANY, 2},
        // A sensor write of the preset is refused by the camera.
        {"register write", MLSIM_FAULT_STATUS, 0xC3, 3},
    };
    for (const auto& c : faults) {
        CDevice& device = OpenLine(kDR2KOneSegment, 425, 3, false);
        const uint16_t wMode = FpgaRegister(0);
        const uint16_t wFrames = FpgaRegister(8);
        mlsim_fault_add(0, c.nKind, c.nMatch, c.nSkip, 1, 1);
        EXPECT_NE(ZDQ_AWAIBA_AutoBlackLevel(0, 0), RET_SUCCESS) << c.what;
        EXPECT_EQ(FpgaRegister(0), wMode) << c.what;
        EXPECT_EQ(FpgaRegister(8), wFrames) << c.what;
        EXPECT_EQ(device.Fpga().ShadowCopy().wMultiFrameNum, wFrames);
        // The bus lock was released: another thread gets through.
        std::atomic<int> nOther{0};
        std::thread other([&] { nOther = ZDQ_AWAIBA_SetBlackLevel(0, 0, 50); });
        other.join();
        EXPECT_EQ(nOther.load(), RET_SUCCESS) << c.what;
        EXPECT_EQ(ChipRegister(4), 50) << c.what;
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

// A switch of another working-mode bit made while a calibration runs stays:
// the calibration puts back only the bits it changed.
TEST_F(LineSensorTest, CalibrationKeepsTheBitsAnotherThreadSetsMeanwhile) {
    CDevice& device = OpenLine(kDR2KOneSegment, 425, 3, false);
    device.Capability().Set(FpgaCap::bmBadPixelCorrection, 1);
    std::atomic<bool> bDone{false};
    std::thread calibration([&] {
        while (!bDone) {
            ZDQ_AWAIBA_AutoBlackLevel(0, 0);
            // The switches wait for a calibration's sensor lock: room for
            // them between two.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int nLost = 0;
    for (int k = 0; k < 100; ++k) {
        const bool bOn = k % 2 == 0;
        ASSERT_EQ(ZDQ_BadPixelCorrectionSet(0, bOn, 0), RET_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        bool bGot = !bOn;
        int nMode = -1;
        ZDQ_BadPixelCorrectionGet(0, &bGot, &nMode);
        nLost += bGot != bOn ? 1 : 0;
    }
    bDone = true;
    calibration.join();
    EXPECT_EQ(nLost, 0) << "bad-pixel switches lost of 100";
    EXPECT_EQ(FpgaRegister(0), device.Fpga().ShadowCopy().WorkingMode);
}

// --- Calls made while a calibration waits for its frame -----------------------

uint32_t FrameReadsJournalled() {
    uint32_t nReads = 0;
    for (const MlSimJournalEntry& entry : Journal(0)) {
        nReads += entry.kind == MLSIM_JOURNAL_READ ? 1 : 0;
    }
    return nReads;
}

// The camera sends its frames only on a start signal (its line-scan start
// mode, set below the SDK): a calibration's frame wait lasts until the test
// ends it.
class HeldFramesTest : public LineSensorTest {
  protected:
    // Dark levels 425 - 3 x level: a calibration settles on 121.
    CDevice& OpenHeld() {
        CDevice& device = OpenLine(kDR2KOneSegment, kDarkBase, 3, false);
        device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
        device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
        // Far beyond the waits of the test: a frame read ends with its frame.
        EXPECT_EQ(ZDQ_CaptureSetTimeOut(0, 60000), RET_SUCCESS);
        EXPECT_EQ(mlsim_fpga_write(0, kStartEndMode, kStartedByASignal), 1);
        return device;
    }
    // Calibrates segment 0 on another thread; returns when it awaits a frame.
    static std::future<int> CalibrationAwaitingAFrame() {
        const uint32_t nReads = FrameReadsJournalled();
        std::future<int> calibration =
            std::async(std::launch::async, [] { return ZDQ_AWAIBA_AutoBlackLevel(0, 0); });
        EXPECT_TRUE(WaitFor([&] { return FrameReadsJournalled() > nReads; }));
        return calibration;
    }
    // Start signals until the calls have ended; then frames come freely.
    static void SignalUntilEnded(std::initializer_list<std::future<int>*> calls) {
        for (std::future<int>* pCall : calls) {
            while (pCall->wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
                mlsim_start_signal(0);
            }
        }
        EXPECT_EQ(mlsim_fpga_write(0, kStartEndMode, 0), 1);
    }
    // The camera sends what the SDK's records say: its FPGA as the shadows,
    // transfers of the capture record's frames, and the chip's trigger flag
    // as the trigger mode.
    static void ExpectCameraAsTheRecords(CDevice& device) {
        EXPECT_EQ(FpgaRegister(0), device.Fpga().Shadow(FPGAREG_WORKING_MODE));
        EXPECT_EQ(FpgaRegister(8), device.Fov(kCaptureFov).usMultiFrameNum);
        EXPECT_EQ(FpgaRegister(8), device.Fpga().Shadow(FPGAREG_MULTIFRAMES_NUM));
        int nMode = -1;
        ASSERT_EQ(ZDQ_TriggerModeGet(0, &nMode), RET_SUCCESS);
        EXPECT_EQ(ChipRegister(0x72) & 1, nMode != 0 ? 1 : 0);
    }
    // Captures of whole frames: every line of the transfer at the dark level.
    static void ExpectWholeFrames(CDevice& device) {
        const FieldOfView fov = device.Fov(kCaptureFov);
        for (int k = 0; k < 3; ++k) {
            std::vector<uint8_t> frame(fov.ulTotalBytes);
            ASSERT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS) << "capture " << k;
            const uint8_t byDark = static_cast<uint8_t>(kDarkBase - 3 * Level(0));
            for (int f = 0; f < fov.usMultiFrameNum; ++f) {
                EXPECT_EQ(frame[static_cast<size_t>(f) * fov.nWidth], byDark) << "frame " << f;
            }
        }
    }

    static constexpr int kDarkBase = 425;
    static constexpr uint16_t kStartEndMode = 65;
    static constexpr uint16_t kStartedByASignal = 0x02;
};

// Changes made while a calibration waits for a frame return at once and
// hold after it: the camera, the records and the getters agree on what the
// last call set, and captures get whole frames of it.
TEST_F(HeldFramesTest, ChangesMadeDuringACalibrationHoldAfterIt) {
    const struct {
        const char* pszName;
        std::function<void()> before;
        std::function<int()> change;
        std::function<void(CDevice&)> expect;
    } kChanges[] = {
        {"capture window of 4 frames", [] {},
         [] { return ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 2048, 1, 0, 0, 4); },
         [](CDevice& device) {
             EXPECT_EQ(device.Fov(kCaptureFov).usMultiFrameNum, 4);
             EXPECT_EQ(FpgaRegister(8), 4);
         }},
        {"trigger mode 1 to 0", [] { ASSERT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS); },
         [] { return ZDQ_TriggerModeSet(0, 0); },
         [](CDevice&) {
             int nMode = -1;
             ASSERT_EQ(ZDQ_TriggerModeGet(0, &nMode), RET_SUCCESS);
             EXPECT_EQ(nMode, 0);
             EXPECT_EQ(FpgaRegister(0) & WORKINGMODE_TRIGGER_MODE, 0);
         }},
        {"16-bit data off", [] { ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS); },
         [] { return ZDQ_SetData16Bits(0, false); },
         [](CDevice& device) {
             bool bOn = true;
             ASSERT_EQ(ZDQ_GetData16Bits(0, &bOn), RET_SUCCESS);
             EXPECT_FALSE(bOn);
             EXPECT_EQ(FpgaRegister(0) & WORKINGMODE_16BIT_DATA, 0);
             EXPECT_EQ(device.Fov(kCaptureFov).ulTotalBytes, 2048u);
         }},
    };
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.pszName);
        CDevice& device = OpenHeld();
        c.before();
        std::future<int> calibration = CalibrationAwaitingAFrame();
        std::future<int> change = std::async(std::launch::async, c.change);
        EXPECT_TRUE(WaitFor([&] {
            return change.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        })) << "the change waited for the calibration";
        SignalUntilEnded({&calibration, &change});
        EXPECT_EQ(change.get(), RET_SUCCESS);
        EXPECT_EQ(calibration.get(), RET_SUCCESS);
        c.expect(device);
        ExpectCameraAsTheRecords(device);
        ExpectWholeFrames(device);
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

// A capture set up while a calibration waits for a frame programs its
// window (4 frames a transfer where the preview's record, programmed
// before, has 2); its read follows the calibration and gets a whole
// transfer of its window.
TEST_F(HeldFramesTest, ACaptureSetUpDuringACalibrationReadsItsWindow) {
    CDevice& device = OpenHeld();
    ASSERT_EQ(ZDQ_PreviewSetFieldOfViewEx(0, 0, 0, 2048, 1, 0, 0, 2), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 2048, 1, 0, 0, 4), RET_SUCCESS);
    ASSERT_EQ(device.SelectFieldOfView(kPreviewFov), RET_SUCCESS);
    ASSERT_EQ(FpgaRegister(8), 2);
    std::future<int> calibration = CalibrationAwaitingAFrame();
    std::vector<uint8_t> frame(device.Fov(kCaptureFov).ulTotalBytes);
    std::future<int> capture =
        std::async(std::launch::async, [&] { return ZDQ_CaptureRawData(0, frame.data()); });
    EXPECT_TRUE(WaitFor([&] { return device.ActiveFov() == kCaptureFov; }))
        << "the capture's set-up waited for the calibration";
    SignalUntilEnded({&calibration, &capture});
    EXPECT_EQ(calibration.get(), RET_SUCCESS);
    EXPECT_EQ(capture.get(), RET_SUCCESS);
    const uint8_t byDark = static_cast<uint8_t>(kDarkBase - 3 * Level(0));
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(frame[static_cast<size_t>(f) * 2048], byDark) << "frame " << f;
    }
    ExpectCameraAsTheRecords(device);
    ExpectWholeFrames(device);
}

// Leave-alone: a calibration that no call meets has the camera in its own
// settings while it waits (8 frames a transfer, 8-bit samples, free run)
// and restores the camera's afterwards.
TEST_F(HeldFramesTest, ACalibrationAloneRestoresWhatItSaved) {
    CDevice& device = OpenHeld();
    ASSERT_EQ(ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 2048, 1, 0, 0, 4), RET_SUCCESS);
    ASSERT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS);
    const uint16_t wMode = FpgaRegister(0);
    ASSERT_EQ(wMode & (WORKINGMODE_TRIGGER_MODE | WORKINGMODE_16BIT_DATA),
              WORKINGMODE_TRIGGER_B0 | WORKINGMODE_16BIT_DATA);
    std::future<int> calibration = CalibrationAwaitingAFrame();
    EXPECT_EQ(FpgaRegister(8), 8);
    EXPECT_EQ(FpgaRegister(0) & (WORKINGMODE_TRIGGER_MODE | WORKINGMODE_16BIT_DATA), 0);
    EXPECT_EQ(ChipRegister(0x72) & 1, 0);
    SignalUntilEnded({&calibration});
    EXPECT_EQ(calibration.get(), RET_SUCCESS);
    EXPECT_EQ(FpgaRegister(8), 4);
    EXPECT_EQ(FpgaRegister(0), wMode);
    EXPECT_EQ(ChipRegister(0x72) & 1, 1);
    EXPECT_EQ(device.Fov(kCaptureFov).ulTotalBytes, 2u * 4 * 2048);
    ExpectCameraAsTheRecords(device);
}

TEST_F(LineSensorTest, ExposureKeepsTheLinePeriodAboveTheExposure) {
    CDevice& device = OpenLine(kDR2KOneSegment, 425, 3, false);
    ASSERT_EQ(device.SensorSetExposureLines(2000), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x70), 2000);
    EXPECT_EQ(ChipRegister(0x71), 2090);

    mlsim_journal_clear(0);
    ASSERT_EQ(device.SensorSetExposureLines(500), RET_SUCCESS);  // shrinks: 0x70 first
    EXPECT_EQ(TimingWriteOrder(), (std::vector<uint16_t>{0x70, 0x71}));
    EXPECT_EQ(ChipRegister(0x71), 1058);

    mlsim_journal_clear(0);
    ASSERT_EQ(device.SensorSetExposureLines(3000), RET_SUCCESS);  // grows: 0x71 first
    EXPECT_EQ(TimingWriteOrder(), (std::vector<uint16_t>{0x71, 0x70}));
    EXPECT_EQ(ChipRegister(0x71), 3090);

    ASSERT_EQ(device.SensorSetExposureLines(100), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x70), 171);
    EXPECT_EQ(ChipRegister(0x71), 1058);
    float fMs = 0;
    ASSERT_EQ(device.SensorGetExposureTime(&fMs), RET_SUCCESS);
    EXPECT_FLOAT_EQ(fMs, 171 / (80.0f * 1000.0f));
}

TEST_F(LineSensorTest, TriggerModeSetsTheSensorsTriggerFlag) {
    CDevice& device = OpenLine(kDR2KOneSegment, 425, 3, false);
    device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
    ASSERT_EQ(ZDQ_TriggerModeSet(0, 1), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x72) & 1, 1);
    // A calibration runs in free run and leaves the trigger as it was.
    ASSERT_EQ(ZDQ_AWAIBA_AutoBlackLevel(0, 0), RET_SUCCESS);
    EXPECT_EQ(FpgaRegister(0) & 0x1003, 0x0001);
    EXPECT_EQ(ChipRegister(0x72) & 1, 1);
    ASSERT_EQ(ZDQ_TriggerModeSet(0, 0), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x72) & 1, 0);
}

TEST_F(LineSensorTest, SegmentGainAndBlackLevelWithTheLoadStrobe) {
    OpenLine(kDR2KTwoSegments, 425, 3, false);
    mlsim_journal_clear(0);
    ASSERT_EQ(ZDQ_AWAIBA_SetGain(0, 1, 10), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x13), 245);
    // The segment's control register follows with the strobe bit.
    const std::vector<uint16_t> strobes = SensorWrites(0x11);
    ASSERT_EQ(strobes.size(), 1u);
    EXPECT_EQ(strobes[0] & 1, 1);
    int nGain = -1;
    ASSERT_EQ(ZDQ_AWAIBA_GetGain(0, 1, &nGain), RET_SUCCESS);
    EXPECT_EQ(nGain, 10);

    ASSERT_EQ(ZDQ_AWAIBA_SetGain(0, 0, 300), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x03), 0);
    ASSERT_EQ(ZDQ_AWAIBA_GetGain(0, 0, &nGain), RET_SUCCESS);
    EXPECT_EQ(nGain, 255);
    mlsim_journal_clear(0);
    ASSERT_EQ(ZDQ_AWAIBA_SetGain(0, 0, 300), RET_SUCCESS);  // unchanged: nothing sent
    EXPECT_TRUE(SensorWrites(0x03).empty());

    ASSERT_EQ(ZDQ_AWAIBA_SetBlackLevel(0, 1, -1), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x14), 255);
    EXPECT_EQ(Level(1), 255);

    const struct { int nSegment; } outside[] = {{2}, {-1}};
    for (const auto& c : outside) {
        EXPECT_EQ(ZDQ_AWAIBA_SetBlackLevel(0, c.nSegment, 10), RET_NOTSUPPORT);
        EXPECT_EQ(ZDQ_AWAIBA_SetGain(0, c.nSegment, 10), RET_NOTSUPPORT);
        int nOut = 7;
        EXPECT_EQ(ZDQ_AWAIBA_GetGain(0, c.nSegment, &nOut), RET_NOTSUPPORT);
        EXPECT_EQ(nOut, 0);
        EXPECT_EQ(ZDQ_AWAIBA_AutoBlackLevel(0, c.nSegment), RET_NOTSUPPORT);
    }
    EXPECT_EQ(ZDQ_AWAIBA_GetGain(0, 0, nullptr), RET_PARAMERROR);

    // The black level parameter sets every segment and reads segment 0.
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_BLACKLEVEL, 90), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(0x04), 90);
    EXPECT_EQ(ChipRegister(0x14), 90);
    int nMin = -1, nMax = -1;
    ASSERT_EQ(ZDQ_AWAIBA_GetBlackLevelRange(0, 0, &nMin, &nMax), RET_SUCCESS);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 255);
}

TEST_F(LineSensorTest, WindowIsTheWholeLineAndFramesStack) {
    CDevice& device = OpenLine(kDR4KTwoSegments, 425, 3, false);
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 0, 0, 4096, 1, 0, 0), RET_SUCCESS);
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 100, 3, 1000, 7, 0, 0), RET_FAIL) << "would be adjusted";
    ASSERT_EQ(ZDQ_CaptureSetFieldOfViewEx(0, 100, 3, 1000, 7, 0, 0, 8), RET_SUCCESS);
    const FieldOfView& fov = device.Fov(kCaptureFov);
    EXPECT_EQ(std::vector<int>({fov.nColStart, fov.nRowStart, fov.nWidth, fov.nHeight}),
              std::vector<int>({0, 0, 4096, 8}));
    const std::vector<uint8_t> frame = Capture(device);
    ASSERT_EQ(frame.size(), 8u * 4096u);
    const int nDark = 425 - 3 * Level(0);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(frame[static_cast<size_t>(f) * 4096], nDark) << "frame " << f;
    }
}

TEST_F(LineSensorTest, ExportsOnACameraWithoutALineSensor) {
    Open(kTypeMono1280);
    unsigned char byUsed = 7;
    EXPECT_EQ(ZDQ_AWAIBA_IsUsed(0, &byUsed), RET_SUCCESS);
    EXPECT_EQ(byUsed, 0);
    int nSegments = 7;
    EXPECT_EQ(ZDQ_AWAIBA_GetSegmentNum(0, &nSegments), RET_SUCCESS);
    EXPECT_EQ(nSegments, 0);
    int nMin = 7, nMax = 7;
    EXPECT_EQ(ZDQ_AWAIBA_GetGainRange(0, 0, &nMin, &nMax), RET_NOTSUPPORT);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 0);
    EXPECT_EQ(ZDQ_AWAIBA_SetGain(0, 0, 10), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_AWAIBA_SetBlackLevel(0, 0, 10), RET_NOTSUPPORT);
    int nLevel = 7;
    EXPECT_EQ(ZDQ_AWAIBA_GetBlackLevel(0, 0, &nLevel), RET_NOTSUPPORT);
    EXPECT_EQ(nLevel, 0);
    EXPECT_EQ(ZDQ_AWAIBA_AutoBlackLevel(0, 0), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_AWAIBA_IsUsed(0, nullptr), RET_PARAMERROR);
    EXPECT_EQ(ZDQ_AWAIBA_IsUsed(1, &byUsed), RET_DEVICENOTINIT);
}

TEST_F(LineSensorTest, SplitSegmentsPutsEachSegmentInItsHalf) {
    CDevice& device = OpenLine(kDR4KTwoSegments, 425, 3, false);
    unsigned char byUsed = 0;
    ASSERT_EQ(ZDQ_AWAIBA_IsUsed(0, &byUsed), RET_SUCCESS);
    EXPECT_EQ(byUsed, 1);
    // Dark levels 425 - 3 x 120 = 65 and 425 - 3 x 100 = 125.
    ASSERT_EQ(ZDQ_AWAIBA_SetBlackLevel(0, 0, 120), RET_SUCCESS);
    ASSERT_EQ(ZDQ_AWAIBA_SetBlackLevel(0, 1, 100), RET_SUCCESS);
    const int nWidth = device.Fov(kCaptureFov).nWidth;
    ASSERT_EQ(nWidth, 4096);

    std::vector<uint8_t> frame = Capture(device);
    EXPECT_EQ(frame[0], 65);
    EXPECT_EQ(frame[1], 125);

    ASSERT_EQ(ZDQ_AWAIBA_SetSplitSegment(0, 1), RET_SUCCESS);
    unsigned char bySplit = 0;
    ASSERT_EQ(ZDQ_AWAIBA_GetSplitSegment(0, &bySplit), RET_SUCCESS);
    EXPECT_EQ(bySplit, 1);
    frame = Capture(device);
    const std::vector<uint8_t> firstHalf(frame.begin(), frame.begin() + nWidth / 2);
    const std::vector<uint8_t> secondHalf(frame.begin() + nWidth / 2, frame.begin() + nWidth);
    EXPECT_EQ(firstHalf, std::vector<uint8_t>(nWidth / 2, 65));
    EXPECT_EQ(secondHalf, std::vector<uint8_t>(nWidth / 2, 125));
}

TEST_F(LineSensorTest, FailedFrameReadMakesTheNextCatchRecalibrate) {
    CDevice& device = OpenLine(kDR2KOneSegment, 425, 3, false);
    ASSERT_EQ(Level(0), 121);
    // The scene changes: without a failed read nothing recalibrates.
    ASSERT_EQ(mlsim_line_sensor_set_dark(0, 300, 3, 0), 1);
    Capture(device);
    EXPECT_EQ(Level(0), 121);

    mlsim_fault_add(0, MLSIM_FAULT_READ_IO_ERROR, MLSIM_MATCH_ANY, 0, 1, 0);
    std::vector<uint8_t> frame(device.Fov(kCaptureFov).ulTotalBytes);
    EXPECT_NE(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
    EXPECT_EQ(Level(0), 121);  // the failed catch itself does not calibrate

    Capture(device);
    EXPECT_EQ(Level(0), 101);
    // Calibrated once: the next catch leaves the levels alone.
    ASSERT_EQ(mlsim_line_sensor_set_dark(0, 425, 3, 0), 1);
    Capture(device);
    EXPECT_EQ(Level(0), 101);
}

}  // namespace
