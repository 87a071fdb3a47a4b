// CCD cameras through the AD9923A front end: start-up values, gains and
// their parameters, the exposure split into frames and a shutter position
// (inverted where the camera counts it from the other end), the fixed
// window and the strobe, against the simulated front end.
#include <cmath>

#include "OpenedCamera.h"
#include "capability/CapabilityPresets.h"
#include "sensors/CcdAD9923A.h"

namespace {

// Vendor request code of a front-end register write in the simulator's journal; FrontEndWrites
// counts entries with it and the restore test decodes them.
constexpr uint8_t kWrFrontEnd = 0x27;

// Reads a register of the simulated front end of camera 0; a failed read fails the current test
// through EXPECT_EQ and returns 0.
uint32_t FrontEnd(uint16_t wRegister) {
    uint32_t nValue = 0;
    EXPECT_EQ(mlsim_ad9923a_read(0, wRegister, &nValue), 1);
    return nValue;
}

// Counts front-end writes in camera 0's journal since it was last cleared, so a test clears the
// journal just before the calls it counts.
size_t FrontEndWrites() {
    size_t n = 0;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        n += entry.request == kWrFrontEnd ? 1 : 0;
    }
    return n;
}

// Host whose FPGA calls all succeed without effect and whose shadow reads 0, so the unit tests see
// only front-end traffic; its version words 0x0100 match the capability version PlugAndInit sets.
struct FpgaHost : ISensorHost {
    int FpgaWrite(int, uint16_t, uint8_t*) override { return RET_SUCCESS; }
    int FpgaSetBits(int, uint16_t, uint16_t) override { return RET_SUCCESS; }
    uint16_t FpgaShadow(int) const override { return 0; }
    int EmptyCameraFrameBuffer() override { return RET_SUCCESS; }
    uint16_t FirmwareVersionWord() const override { return 0x0100; }
    uint16_t FpgaVersionWord() const override { return 0x0100; }
    void SettleSensor(uint32_t) override {}
};

class CcdUnitTest : public SimTest {
  protected:
    // The simulated camera is plugged and its capabilities set before the transport opens, and the
    // unit is built only then, so Init runs against an open camera. A second call replaces the
    // earlier unit, which is why the exposure loop closes the transport and unplugs first.
    CCcdAD9923A& PlugAndInit(int nType) {
        Plug(0, CameraProfile(nType));
        SetModelCapability(layers.capability, nType, CapVersion::FromWord(0x0100));
        EXPECT_EQ(layers.transport.Open(), RET_SUCCESS);
        unit = std::make_unique<CCcdAD9923A>(layers.vendor, layers.capability, state, host, nType);
        EXPECT_EQ(unit->Init(), RET_SUCCESS);
        return *unit;
    }

    CameraLayers layers;
    SensorState state;
    FpgaHost host;
    std::unique_ptr<CCcdAD9923A> unit;
};

// On type 50, registers 5, 6 and 4 start at 180, 0 and 1, and both exposure registers 99 and 100
// start at 0x1000; red gain reads back register 5's 180.
TEST_F(CcdUnitTest, InitWritesTheStartUpValuesAndKeepsThem) {
    CCcdAD9923A& ccd = PlugAndInit(50);
    EXPECT_EQ(FrontEnd(5), 180u);
    EXPECT_EQ(FrontEnd(6), 0u);
    EXPECT_EQ(FrontEnd(4), 1u);
    EXPECT_EQ(FrontEnd(99), 0x1000u);
    EXPECT_EQ(FrontEnd(100), 0x1000u);
    int nGain = 0;
    ASSERT_EQ(ccd.GetGain(CSensorUnit::GainColour::Red, &nGain), RET_SUCCESS);
    EXPECT_EQ(nGain, 180);
    // Equal minimum and maximum width mean the window cannot shrink below the sensor's 1360
    // columns.
    EXPECT_EQ(state.roi.nMaxWidth, 1360);
    EXPECT_EQ(state.roi.nMinWidth, 1360);
}

TEST_F(CcdUnitTest, VgaGainClampsKeepsItsUpperBitsAndIsSentOnce) {
    CCcdAD9923A& ccd = PlugAndInit(46);
    // Bits above the 10-bit gain (0xC00 here) are preset so the loop can show SetFrontEnd keeps
    // them: 0 clamps to 1 giving 0xC01, 5000 clamps to 1023 giving 0xC00 | 0x3FF = 0xFFF, and 300
    // = 0x12C gives 0xD2C.
    ASSERT_EQ(ccd.WrReg(5, 0xC00 | 10), RET_SUCCESS);
    for (const auto& [nGain, nSent] : {std::pair{0, 0xC01u}, {5000, 0xFFFu}, {300, 0xD2Cu}}) {
        ASSERT_EQ(ccd.SetFrontEnd(CSensorUnit::FrontEnd::VgaGain, nGain), RET_SUCCESS);
        EXPECT_EQ(FrontEnd(5), nSent) << nGain;
    }
    mlsim_journal_clear(0);
    // Setting the same gain twice sends only one front-end write.
    ASSERT_EQ(ccd.SetFrontEnd(CSensorUnit::FrontEnd::VgaGain, 77), RET_SUCCESS);
    ASSERT_EQ(ccd.SetFrontEnd(CSensorUnit::FrontEnd::VgaGain, 77), RET_SUCCESS);
    EXPECT_EQ(FrontEndWrites(), 1u);
    // WrReg refuses register 7.
    EXPECT_EQ(ccd.WrReg(7, 1), RET_NOTSUPPORT);
}

TEST_F(CcdUnitTest, InvertedShutterPositionIsSentAsALineNumberAndKeptAsTheField) {
    CCcdAD9923A& ccd = PlugAndInit(48);
    // Type 48 counts the shutter from the other end, so the shadow keeps the field 100 << 12 as
    // written while the front end receives the line number 1393.
    ASSERT_TRUE(layers.capability.Has(FirmwareCap::bmSubCkNumInvert));
    ASSERT_EQ(ccd.WrReg(100, 100u << 12), RET_SUCCESS);
    EXPECT_EQ(FrontEnd(100), 1393u);
    EXPECT_EQ(ccd.Shadow(100), 100u << 12);
}

TEST_F(CcdUnitTest, ExposureSplitsIntoFramesAndAShutterField) {
    const struct {
        int nType, nLines;
        uint32_t nFrames, nField;
    } kCases[] = {
        {50, 5000, 4, 340},       // 5 x 1068 - 340
        {46, 0, 0, 1068},         // no exposure
        {50, 1068, 1, 1068},      // whole frames
        {50, 0x42C000, 4095, 1},  // the top: N x 4096 - 1 lines
        {90, -7, 0, 2136},        // a negative count is none
    };
    for (const auto& c : kCases) {
        CCcdAD9923A& ccd = PlugAndInit(c.nType);
        ASSERT_EQ(ccd.SetExposureLines(c.nLines), RET_SUCCESS);
        // Register 99 holds the whole frames and bits 12 to 23 of register 100 the shutter field;
        // 5000 lines on type 50 is 4 frames of 1068 plus 728 lines, so the field is 1068 - 728 =
        // 340.
        EXPECT_EQ(ccd.Shadow(99), c.nFrames) << c.nLines;
        EXPECT_EQ((ccd.Shadow(100) >> 12) & 0xFFF, c.nField) << c.nLines;
        int nLines = 0;
        ASSERT_EQ(ccd.GetExposureLines(&nLines), RET_SUCCESS);
        // N holds only for the types in kCases: 2136 lines a frame for type 90, 1068 for types 46
        // and 50.
        const uint32_t N = c.nType == 90 ? 2136 : 1068;
        // Lines read back as (frames + 1) x N - field; at the top case that is 4096 x 1068 - 1,
        // one below the 0x42C000 asked, and a field of N with no frames reads back as 0.
        EXPECT_EQ(nLines, static_cast<int>((c.nFrames + 1) * N - c.nField));
        // Closing and unplugging lets the next PlugAndInit plug a fresh camera 0 of another type.
        layers.transport.Close();
        mlsim_unplug_all();
    }
}

// Goes through the exported ZDQ calls on an opened camera instead of the unit alone.
class CcdTest : public OpenedCameraTest {};

TEST_F(CcdTest, ParametersOfTheFrontEnd) {
    Open(49);
    // Type 49's red, green and blue gains share the VGA-gain, clamp-level and CDS-gain ranges, and
    // the writes below show each pair shares a register: clamp level 2000 clamps to 1023 in
    // register 6 and reads back as green, and blue 9 clamps to 3 in register 4 and reads back as
    // CDS gain.
    const struct {
        ZDQ_PARAM param;
        int nMin, nMax;
    } kRanges[] = {{ZDQ_RED, 1, 1023},     {ZDQ_GREEN, 0, 1023},      {ZDQ_BLUE, 0, 3},
                   {ZDQ_VGAGAIN, 1, 1023}, {ZDQ_CLAMPLEVEL, 0, 1023}, {ZDQ_CDSGAIN, 0, 3}};
    for (const auto& r : kRanges) {
        int nMin = -1, nMax = -1;
        ASSERT_EQ(ZDQ_GetParamRange(0, r.param, &nMin, &nMax), RET_SUCCESS) << r.param;
        EXPECT_EQ(nMin, r.nMin);
        EXPECT_EQ(nMax, r.nMax);
    }
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_CLAMPLEVEL, 2000), RET_SUCCESS);
    EXPECT_EQ(FrontEnd(6), 1023u);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_BLUE, 9), RET_SUCCESS);
    EXPECT_EQ(FrontEnd(4), 3u);
    int nValue = 0;
    ASSERT_EQ(ZDQ_GetParam(0, ZDQ_CDSGAIN, &nValue), RET_SUCCESS);
    EXPECT_EQ(nValue, 3);
    ASSERT_EQ(ZDQ_GetParam(0, ZDQ_GREEN, &nValue), RET_SUCCESS);
    EXPECT_EQ(nValue, 1023);
}

TEST_F(CcdTest, FrontEndParametersAreNotSupportedElsewhere) {
    // A camera without this front end refuses the three front-end parameters, while its blue gain
    // keeps the sensor's own range.
    Open(kTypeMono1280);
    int nMin = 0, nMax = 0, nValue = 0;
    EXPECT_EQ(ZDQ_SetParam(0, ZDQ_VGAGAIN, 5), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_GetParam(0, ZDQ_CLAMPLEVEL, &nValue), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_GetParamRange(0, ZDQ_CDSGAIN, &nMin, &nMax), RET_NOTSUPPORT);
    ASSERT_EQ(ZDQ_GetParamRange(0, ZDQ_BLUE, &nMin, &nMax), RET_SUCCESS);
    EXPECT_EQ(nMax, 47) << "the sensor's gain range";
}

TEST_F(CcdTest, WindowsClampToTheFixedWindowAndFramesCarryTheExposure) {
    // Each type asks for a 640 x 480 window at (100, 100); the call succeeds but the size, and the
    // frame the simulator sends, stay the model's fixed window, and the frame's exposure must
    // match the read-back time within one part in ten thousand.
    for (int nType : {46, 48, 51, 91}) {
        Open(nType);
        CCcdAD9923A::Model model{};
        ASSERT_TRUE(CCcdAD9923A::ModelOf(nType, model));
        ASSERT_EQ(ZDQ_CaptureSetFieldOfView(0, 100, 100, 640, 480, 0, 0), RET_SUCCESS);
        int nWidth = 0, nHeight = 0;
        ASSERT_EQ(ZDQ_CaptureGetSize(0, &nWidth, &nHeight), RET_SUCCESS);
        EXPECT_EQ(nWidth, model.nWidth);
        EXPECT_EQ(nHeight, model.nHeight);
        ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE, 250), RET_SUCCESS);
        std::vector<uint8_t> frame(static_cast<size_t>(nWidth) * nHeight);
        ASSERT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
        MlSimFrameInfo info{};
        ASSERT_EQ(mlsim_frame_info(0, &info), 1);
        EXPECT_EQ(info.width, model.nWidth);
        EXPECT_EQ(info.height, model.nHeight);
        float fMs = 0;
        ASSERT_EQ(ZDQ_ExposureTimeGet(0, &fMs), RET_SUCCESS);
        EXPECT_NEAR(info.exposure_ms, fMs, fMs * 1e-4) << nType;
        EXPECT_NEAR(fMs, 250.0f, 0.1f);
        // Uninit and unplug before the next type opens.
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

TEST_F(CcdTest, StrobeThroughTheWorkingModeOnTypes46And47Only) {
    // On type 47, strobe enable and invert together set bits 13 and 14 (0x6000) of FPGA register
    // 0; type 50 refuses the strobe.
    Open(47);
    ASSERT_EQ(ZDQ_FlashEnableSet(0, 1), RET_SUCCESS);
    ASSERT_EQ(ZDQ_FlashInvertSet(0, 1), RET_SUCCESS);
    uint16_t wMode = 0;
    ASSERT_EQ(mlsim_fpga_read(0, 0, &wMode), 1);
    EXPECT_EQ(wMode & 0x6000, 0x6000);
    ZDQ_UnInit();
    mlsim_unplug_all();
    Open(50);
    EXPECT_EQ(ZDQ_FlashEnableSet(0, 1), RET_NOTSUPPORT);
}

}  // namespace

namespace {

// After an exposure and a gain are set, RestoreRegisters writes registers 5, 6, 4, 100 and 99 in
// that order, with register 100 as the line number sent rather than the field held in its shadow.
TEST_F(CcdUnitTest, RestoreWritesTheShadowsInItsOrderWithTheShutterAsSent) {
    CCcdAD9923A& ccd = PlugAndInit(47);
    ASSERT_EQ(ccd.SetExposureLines(5000), RET_SUCCESS);
    ASSERT_EQ(ccd.SetFrontEnd(CSensorUnit::FrontEnd::VgaGain, 321), RET_SUCCESS);
    mlsim_journal_clear(0);
    ASSERT_EQ(ccd.RestoreRegisters(), RET_SUCCESS);
    std::vector<std::pair<uint16_t, uint32_t>> writes;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        if (entry.request == kWrFrontEnd) {
            // Each entry's data holds the register in bytes 0 and 1 and the value in bytes 2 to 5,
            // both low byte first.
            writes.emplace_back(static_cast<uint16_t>(entry.data[0] | entry.data[1] << 8),
                                static_cast<uint32_t>(entry.data[2] | entry.data[3] << 8 |
                                                      entry.data[4] << 16 | entry.data[5] << 24));
        }
    }
    // 5000 = 4 x 1068 + 728: the shutter line 728 counted from the start.
    const std::vector<std::pair<uint16_t, uint32_t>> expected = {
        {5, 321}, {6, 0}, {4, 1}, {100, 728}, {99, 4}};
    EXPECT_EQ(writes, expected);
}

}  // namespace
