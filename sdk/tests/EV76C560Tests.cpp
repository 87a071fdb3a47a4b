// The EV76C560 unit: its clock from the oscillator, PLL and clock registers,
// the line-exposure mode, gains and windows, against the simulated chip.
#include <cmath>

#include "OpenedCamera.h"
#include "capability/CapabilityPresets.h"
#include "sensors/EV76C560.h"

namespace {

// Register addresses the tests read or preset directly on the simulated chip. The exposure checks
// multiply the low 11 bits of kLineCfg and the value of kTInt.
constexpr uint16_t kLineCfg = 0x04, kClkCfg = 0x08, kPllCfg = 0x09, kTInt = 0x0E;
constexpr uint16_t kPrgOsc = 0x3A, kLineMode = 0x76;

// Reads a register straight from simulated sensor 0, bypassing the SDK. A failed read is reported
// with the address in hex and yields 0.
uint16_t ChipRegister(uint16_t wAddress) {
    uint16_t wValue = 0;
    EXPECT_EQ(mlsim_sensor_read(0, wAddress, &wValue), 1) << std::hex << wAddress;
    return wValue;
}

// Counts the vendor journal entries of device 0 whose request is 0xC3. Callers clear the journal
// first, so the count covers only the calls made after the clear.
size_t SensorWritesSince() {
    size_t n = 0;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        n += entry.request == 0xC3 ? 1 : 0;
    }
    return n;
}

// A host whose FPGA operations all succeed without effect. Its shadow reads 0, both version words
// are 0x0100 and settling returns at once, so the unit runs against the sensor alone.
struct NoFpgaHost : ISensorHost {
    int FpgaWrite(int, uint16_t, uint8_t*) override { return RET_SUCCESS; }
    int FpgaSetBits(int, uint16_t, uint16_t) override { return RET_SUCCESS; }
    uint16_t FpgaShadow(int) const override { return 0; }
    int EmptyCameraFrameBuffer() override { return RET_SUCCESS; }
    uint16_t FirmwareVersionWord() const override { return 0x0100; }
    uint16_t FpgaVersionWord() const override { return 0x0100; }
    void SettleSensor(uint32_t) override {}
};

// The clock in Hz of a register triple, from the chip's clock tree.
double ClockHz(uint16_t wClk, uint16_t wPll, uint16_t wOsc) {
    const double fOscillator = 1.0 / (0.53404e-6 / ((wOsc & 0x7F) + 36) + 3.4e-9);
    // For 0x2712 the multiplier is 0x12 + 1 = 19, the first divider 7 + 1 = 8 and the second 1 + 1
    // = 2. That gives 96 MHz × 2 × 19 / (2 × 8 × 2) = 114 MHz.
    const double fPll = 96e6 * 2 * ((wPll & 0xFF) + 1) /
                        (2.0 * (((wPll >> 8) & 0x1F) + 1) * (((wPll >> 13) & 3) + 1));
    // Bit 12 moves the source selector from bits 8-9 to bits 10-11. Selector 0 gives 0 Hz, 1 a
    // fixed 96 MHz, 2 the oscillator and 3 the PLL. For 0x1C30, bit 12 is set and (0x1C30 >> 10) &
    // 3 = 3, so the source is the PLL.
    const int nSource = (wClk & 0x1000) ? (wClk >> 10) & 3 : (wClk >> 8) & 3;
    const double fSource[4] = {0, 96e6, fOscillator, fPll};
    // A divider field of 0 counts as 1, as in 0x0100 (96 MHz undivided). 0x0320 has divider 2 and
    // halves the 114 MHz PLL to 57 MHz.
    const int nDivider = (wClk >> 4) & 0xF;
    return fSource[nSource] / (nDivider != 0 ? nDivider : 1);
}

class EV76C560UnitTest : public SimTest {
  protected:
    // The clock and PLL registers are preset on the freshly plugged chip before the transport
    // opens and before the unit is built and initialised. The unit therefore meets the case's
    // clock tree. It shares layers, state and host with the fixture.
    std::unique_ptr<CEV76C560> PlugAndInit(int nType, uint16_t wClk, uint16_t wPll) {
        Plug(0, CameraProfile(nType));
        EXPECT_EQ(mlsim_sensor_write(0, kClkCfg, wClk), 1);
        EXPECT_EQ(mlsim_sensor_write(0, kPllCfg, wPll), 1);
        SetModelCapability(layers.capability, nType, CapVersion::FromWord(0x0100));
        EXPECT_EQ(layers.transport.Open(), RET_SUCCESS);
        auto unit = std::make_unique<CEV76C560>(layers.vendor, layers.capability, layers.pLog,
                                                state, host, nType);
        EXPECT_EQ(unit->Init(), RET_SUCCESS);
        return unit;
    }

    // The members the unit is built on. state receives values the unit derives, such as the
    // fExposureTime checked below.
    CameraLayers layers;
    SensorState state;
    NoFpgaHost host;
};

TEST_F(EV76C560UnitTest, ClockPeriodFollowsTheClockRegistersOnceTheOscillatorIsWritten) {
    const struct {
        uint16_t wClk, wPll, wOsc;
    } kCases[] = {
        {0x0320, 0x2712, 0x41},  // PLL 114 MHz / 2
        {0x0210, 0x0000, 0x42},  // the oscillator at setting 66
        {0x0220, 0x0000, 0x10},  // the oscillator at setting 16, / 2
        {0x1C30, 0x0A3F, 0x41},  // bit 12: the PLL from bits 10-11, / 3
        {0x0100, 0x0000, 0x41},  // 96 MHz
    };
    for (const auto& c : kCases) {
        // Each case plugs a type-58 camera afresh. The Close and mlsim_unplug_all at the end of
        // the loop leave the simulator empty for the next case.
        const auto unit = PlugAndInit(58, c.wClk, c.wPll);
        // Until the oscillator register is written, the period is the capability's T, not one
        // derived from the clock registers.
        EXPECT_FLOAT_EQ(static_cast<float>(unit->ClockPeriod()), layers.capability.T)
            << "the capability's period until the oscillator is written";
        ASSERT_EQ(unit->WriteRegister(kPrgOsc, c.wOsc), RET_SUCCESS);
        // 1000 divided by a frequency in Hz gives the period in milliseconds. For 0x0320 with
        // 0x2712 that is 1000 / 57e6 ≈ 1.754e-5.
        const double fExpected = 1000.0 / ClockHz(c.wClk, c.wPll, c.wOsc);
        EXPECT_NEAR(unit->ClockPeriod(), fExpected, fExpected * 1e-9) << std::hex << c.wClk;
        // The exposure follows the new clock.
        const double fLine = (ChipRegister(kLineCfg) & 0x7FF) * 8 * fExpected;
        // The expected exposure is one line times the kTInt count. A line is 8 clock periods per
        // unit of the low 11 bits of kLineCfg. The tolerance is a thousandth of a line.
        EXPECT_NEAR(state.fExposureTime, fLine * ChipRegister(kTInt), fLine * 1e-3);
        layers.transport.Close();
        mlsim_unplug_all();
    }
}

TEST_F(EV76C560UnitTest, ClockSelectingNoSourceKeepsThePeriod) {
    // Clock register 0 selects source 0, which ClockHz rates at 0 Hz. The period read before the
    // oscillator write must survive that write unchanged instead of following a zero frequency.
    const auto unit = PlugAndInit(64, 0x0000, 0x2712);
    const double fBefore = unit->ClockPeriod();
    ASSERT_EQ(unit->WriteRegister(kPrgOsc, 0x41), RET_SUCCESS);
    EXPECT_EQ(unit->ClockPeriod(), fBefore);
}

class EV76C560Test : public OpenedCameraTest {};

TEST_F(EV76C560Test, LineModeExposureSetsOscillatorAndLine) {
    Plug(0, CameraProfile(64));
    // The line-mode register is set before ZDQ_Init, so the SDK finds the chip already in line
    // mode when it opens the camera.
    ASSERT_EQ(mlsim_sensor_write(0, kLineMode, 0x0800), 1);
    ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
    ASSERT_NE(FrameGetDevice(0), nullptr);
    int nMin = -1, nMax = -1;
    ASSERT_EQ(ZDQ_GetParamRange(0, ZDQ_EXPOSURE_LINES, &nMin, &nMax), RET_SUCCESS);
    // The line range tops out at 2047, the largest value the 11-bit field of kLineCfg holds.
    EXPECT_EQ(nMax, 2047);

    // 50 lines are not stored as the count 50. They become oscillator setting 77 and line register
    // 0x70.
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE_LINES, 50), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(kPrgOsc) & 0x7F, 77);
    EXPECT_EQ(ChipRegister(kLineCfg) & 0x7FF, 0x70);
    // 3000 is above the range. The line register saturates at 2047, the oscillator setting drops
    // to 64, and reading the parameter back gives the clamped 2047.
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE_LINES, 3000), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(kLineCfg) & 0x7FF, 2047);
    EXPECT_EQ(ChipRegister(kPrgOsc) & 0x7F, 64);
    int nLines = 0;
    ASSERT_EQ(ZDQ_GetParam(0, ZDQ_EXPOSURE_LINES, &nLines), RET_SUCCESS);
    EXPECT_EQ(nLines, 2047);

    // A time changes nothing in line mode.
    mlsim_journal_clear(0);
    // In line mode a time is accepted with RET_SUCCESS yet adds no 0xC3 entry to the cleared
    // journal.
    EXPECT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE, 123), RET_SUCCESS);
    EXPECT_EQ(SensorWritesSince(), 0u);

    // The frame's exposure is one line of the chip's own clock.
    int nWidth = 0, nHeight = 0;
    ASSERT_EQ(ZDQ_CaptureGetSize(0, &nWidth, &nHeight), RET_SUCCESS);
    std::vector<uint8_t> frame(static_cast<size_t>(nWidth) * nHeight);
    ASSERT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
    MlSimFrameInfo info{};
    ASSERT_EQ(mlsim_frame_info(0, &info), 1);
    float fMs = 0;
    ASSERT_EQ(ZDQ_ExposureTimeGet(0, &fMs), RET_SUCCESS);
    // The exposure the simulator attaches to the captured frame agrees with ZDQ_ExposureTimeGet
    // within one part in 10^4.
    EXPECT_NEAR(info.exposure_ms, fMs, fMs * 1e-4);
}

TEST_F(EV76C560Test, NormalModeClampsLinesAndTime) {
    Open(65);
    // Line counts clamp at both ends: 65535 becomes 65534 in kTInt and -4 becomes 0.
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE_LINES, 65535), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(kTInt), 65534);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE_LINES, -4), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(kTInt), 0);
    // A time of 2e9 saturates at the same 65534 lines instead of wrapping the 16-bit register.
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE, 2000000000), RET_SUCCESS);
    EXPECT_EQ(ChipRegister(kTInt), 65534) << "a long time clamps, never wraps";
}

TEST_F(EV76C560Test, MonochromeAndColourGains) {
    Open(59);  // monochrome
    // Register 0x11 is preset to 0x5A20 and the SDK is initialised again, so the gain write that
    // follows must keep the high byte it finds.
    ASSERT_EQ(mlsim_sensor_write(0, 0x11, 0x5A20), 1);
    ZDQ_UnInit();
    ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_BLUE, 300), RET_SUCCESS);
    // Blue 300 does not fit a byte. The low byte saturates at 0xFF while the high byte 0x5A
    // survives.
    EXPECT_EQ(ChipRegister(0x11), 0x5AFF);
    ZDQ_UnInit();
    mlsim_unplug_all();

    Open(58);  // colour
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_RED, 10), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_GREEN, 20), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_BLUE, 30), RET_SUCCESS);
    // On the colour type, register 0x37 holds blue in its high byte and red in its low byte.
    // Register 0x36 holds green in both bytes.
    EXPECT_EQ(ChipRegister(0x37), 30 << 8 | 10);
    EXPECT_EQ(ChipRegister(0x36), 20 << 8 | 20);
    int nBlue = 0;
    ASSERT_EQ(ZDQ_GetParam(0, ZDQ_BLUE, &nBlue), RET_SUCCESS);
    EXPECT_EQ(nBlue, 30);
}

TEST_F(EV76C560Test, WindowsGiveFramesOfTheirSize) {
    const struct {
        int nType, nCol, nRow, nWidth, nHeight, nMode, nFrameWidth, nFrameHeight;
    } kCases[] = {
        {64, 100, 50, 800, 600, 0, 800, 600},
        {64, 0, 0, 1600, 1200, 1, 800, 600},
        {59, 16, 8, 640, 480, 0, 640, 480},
    };
    for (const auto& c : kCases) {
        // Each case opens its type fresh. ZDQ_UnInit and mlsim_unplug_all at the end of the loop
        // tear it down for the next case.
        Open(c.nType);
        ASSERT_EQ(
            ZDQ_CaptureSetFieldOfView(0, c.nCol, c.nRow, c.nWidth, c.nHeight, c.nMode, c.nMode),
            RET_SUCCESS);
        // The start registers 0x14 and 0x12 hold the column and row start plus 6, for both sensor
        // types.
        EXPECT_EQ(ChipRegister(0x14), c.nCol + 6);
        EXPECT_EQ(ChipRegister(0x12), c.nRow + 6);
        int nWidth = 0, nHeight = 0;
        ASSERT_EQ(ZDQ_CaptureGetSize(0, &nWidth, &nHeight), RET_SUCCESS);
        // Mode 1 halves the output, so the full 1600×1200 window gives 800×600 frames. Mode 0
        // keeps the window's size.
        EXPECT_EQ(nWidth, c.nFrameWidth);
        EXPECT_EQ(nHeight, c.nFrameHeight);
        std::vector<uint8_t> frame(static_cast<size_t>(nWidth) * nHeight);
        ASSERT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
        MlSimFrameInfo info{};
        ASSERT_EQ(mlsim_frame_info(0, &info), 1);
        EXPECT_EQ(info.width, c.nFrameWidth);
        EXPECT_EQ(info.height, c.nFrameHeight);
        // Differing mode arguments (1 and 0) are refused with RET_PARAMERROR.
        EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 640, 480, 1, 0), RET_PARAMERROR);
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

}  // namespace

namespace {

TEST_F(EV76C560Test, ControlRegisterIsReadAgainAfterAWorkingModeWrite) {
    CDevice& device = Open(64);
    unsigned char byOn = 1;
    ASSERT_EQ(ZDQ_FlashEnableGet(0, &byOn), RET_SUCCESS);
    EXPECT_EQ(byOn, 0);
    // The camera switched the strobe on by itself.
    ASSERT_EQ(mlsim_sensor_write(0, 0x0B, 0x0040), 1);
    ASSERT_EQ(device.SensorResyncAfterFpgaCtrl(), RET_SUCCESS);
    ASSERT_EQ(ZDQ_FlashEnableGet(0, &byOn), RET_SUCCESS);
    EXPECT_EQ(byOn, 1);
}

}  // namespace
