/*
 * Tests of the simulated camera library drive its exported calls (InitDevice, GetRawData,
 * DecodeRaw2Image, the setters and getters) and steer the simulator through the camsim_ control
 * calls: configuration by reset string, scripted failures, stalled reads, the blot-light override,
 * counters and the call journal. Each test runs through the fixture: start() resets with a
 * configuration and starts the library, grab() reads and decodes one frame, and sample() picks a
 * pixel out of the decoded image by way of its header. TearDown resets with a null configuration,
 * which leaves the library unstarted for the next test. Cases that compare exact levels set
 * noise=0.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CamCore.h"
#include "CamCore_control.h"

namespace {

// Little-endian: the low byte comes first, so the bytes 0x34, 0x12 give 0x1234.
unsigned get16(const uint8_t* at) {
    return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8);
}

std::string journal() {
    // A null buffer of size 0 only asks for the length of the journal text, without its
    // terminator.
    const int length = camsim_journal(nullptr, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The extra byte holds the terminating NUL the call writes; the journal test shows an 8-byte
    // buffer yields only seven characters, so a buffer of exactly length bytes would lose the last
    // one.
    camsim_journal(&text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

class CamCoreTest : public ::testing::Test {
  protected:
    // ASSERT failures here return from start() only, not from the calling test, which then goes on
    // with whatever was set. raw is sized to RecvMemSize and filled with 0xAB, and image is three
    // times that and filled with 0xCD, so tests can tell written bytes from untouched ones.
    void start(const std::string& config) {
        camsim_reset(config.c_str());
        ASSERT_EQ(InitDevice("/station/"), 0);
        ASSERT_EQ(DeviceCount(), 1);
        name = DeviceName(0);
        ASSERT_FALSE(name.empty());
        rawSize = RecvMemSize(name.c_str());
        raw.assign(static_cast<size_t>(rawSize), 0xAB);
        image.assign(3 * static_cast<size_t>(rawSize), 0xCD);
    }
    // The null configuration brings back the defaults with the library unstarted, as the first
    // test relies on when it expects DeviceCount() to be 0.
    void TearDown() override { camsim_reset(nullptr); }

    // One frame, read and decoded.
    void grab() {
        ASSERT_EQ(GetRawData(raw.data(), rawSize, name.c_str()), 0);
        ASSERT_EQ(DecodeRaw2Image(raw.data(), image.data(), name.c_str()), 0);
    }
    // The decoded header keeps the width at byte 4, the depth at byte 8 and the pixel data offset
    // at byte 12; 8-bit pixels take one byte, others two little-endian bytes. Example: width 64,
    // offset 16, column 3, row 5 gives index 323, read at bytes 662 and 663 at 16 bits.
    unsigned sample(int column, int row) const {
        const unsigned width = get16(&image[4]);
        const unsigned offset = get16(&image[12]);
        const size_t index = static_cast<size_t>(row) * width + column;
        return image[8] == 8 ? image[offset + index] : get16(&image[offset + 2 * index]);
    }

    std::string name;
    int rawSize = 0;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> image;
};

// Before start, calls answer CAMCORE_E_NOT_STARTED and leave their output alone; after start, any
// name but the camera's, including an empty string and null, answers CAMCORE_E_UNKNOWN_DEVICE
// without writing.
TEST_F(CamCoreTest, CallsBeforeStartAndWithAnotherNameFailAndWriteNothing) {
    camsim_reset(nullptr);
    EXPECT_EQ(DeviceCount(), 0);
    EXPECT_STREQ(DeviceName(0), "");
    EXPECT_EQ(ExitDevice(), CAMCORE_E_NOT_STARTED);
    float celsius = 99.0f;
    EXPECT_EQ(GetTemperature(&celsius, "CoolCCD-16M #1"), CAMCORE_E_NOT_STARTED);
    EXPECT_EQ(celsius, 99.0f);

    start("noise=0");
    std::vector<uint8_t> untouched(raw);
    int minimum = -1, maximum = -1, fallback = -1;
    // The cast lets the braced list deduce const char* for all three entries.
    for (const char* other : {"", "CoolCCD", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(ResumeDevice(other), CAMCORE_E_UNKNOWN_DEVICE);
        EXPECT_EQ(GetTemperature(&celsius, other), CAMCORE_E_UNKNOWN_DEVICE);
        EXPECT_EQ(GetAnaloggainRange(&minimum, &maximum, &fallback, other),
                  CAMCORE_E_UNKNOWN_DEVICE);
        EXPECT_EQ(GetRawData(raw.data(), rawSize, other), CAMCORE_E_UNKNOWN_DEVICE);
    }
    EXPECT_EQ(celsius, 99.0f);
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(raw, untouched);
    // A started but not resumed device reports state 0; after a resume it reports 1, and after
    // ExitDevice the call itself answers CAMCORE_E_NOT_STARTED.
    EXPECT_EQ(DeviceState(name.c_str()), 0);
    EXPECT_EQ(ExitDevice(), 0);
    EXPECT_EQ(DeviceState(name.c_str()), CAMCORE_E_NOT_STARTED);
}

// The raw buffer is a 16-byte header plus width × height × bits / 8, and resolution indexes 1 and
// 2 halve and quarter each side. Example: index 1 at 8 bits gives 256 × 192 and 16 + 49152 = 49168
// bytes.
TEST_F(CamCoreTest, HeaderAndSizesFollowBinningAndDepth) {
    start("width=512;height=384;noise=0");
    EXPECT_EQ(rawSize, 16 + 512 * 384 * 2);
    EXPECT_EQ(DataHeadLen(name.c_str()), 16);
    struct Case {
        int resolution, bits, width, height;
    };
    const Case cases[] = {{0, 16, 512, 384}, {1, 16, 256, 192}, {2, 16, 128, 96},
                          {0, 8, 512, 384},  {1, 8, 256, 192},  {2, 8, 128, 96}};
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    for (const Case& c : cases) {
        // The trace label packs both values: 108 means resolution 1 at 8 bits.
        SCOPED_TRACE(c.resolution * 100 + c.bits);
        ASSERT_EQ(SetResolution(c.resolution, name.c_str()), 0);
        ASSERT_EQ(SetRawDepth(c.bits, name.c_str()), 0);
        ASSERT_EQ(SetExposure(1.0f, name.c_str()), 0);
        int width = 0, height = 0;
        const int bytes = GetRawSize(&width, &height, name.c_str());
        EXPECT_EQ(bytes, 16 + c.width * c.height * c.bits / 8);
        // Refilled for each case, because an earlier, larger frame would already have written past
        // the end of a smaller one and hide an overrun.
        image.assign(image.size(), 0xCD);
        grab();
        EXPECT_EQ(get16(&image[4]), static_cast<unsigned>(c.width));
        EXPECT_EQ(get16(&image[6]), static_cast<unsigned>(c.height));
        EXPECT_EQ(image[8], c.bits);
        EXPECT_EQ(image[9], 1);
        EXPECT_EQ(get16(&image[10]), static_cast<unsigned>(CAMCORE_FRAME_MAGIC));
        EXPECT_EQ(get16(&image[12]), 16u);
        // The decode writes the frame and nothing beyond it.
        EXPECT_EQ(image[static_cast<size_t>(bytes)], 0xCD);
        EXPECT_NE(image[static_cast<size_t>(bytes) - 1], 0xCD);
    }
    // Rejected values leave the last accepted ones, resolution 2 and depth 8 from the final case.
    EXPECT_EQ(SetResolution(3, name.c_str()), CAMCORE_E_ARGUMENT);
    EXPECT_EQ(SetRawDepth(12, name.c_str()), CAMCORE_E_ARGUMENT);
    EXPECT_EQ(GetResolution(name.c_str()), 2);
    EXPECT_EQ(GetRawDepth(name.c_str()), 8);
}

// The cases fit a level of ten times the black level plus signal × seconds × gain / 200 × binned
// pixels, clipped at full scale, with 8-bit output shifted right by 8. Example: 1000 ms at gain
// 400 gives 100 + 300 × 2 = 700.
TEST_F(CamCoreTest, LevelFollowsExposureGainAndBinningAndSaturates) {
    start("width=64;height=32;scene=whole-bright;noise=0;signal=300;time_scale=0");
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    struct Case {
        float exposureMs;
        int gain, resolution, bits, blackLevel;
        unsigned expected;
    };
    const Case cases[] = {
        {100.0f, 200, 0, 16, 10, 130},        // 100 + 300 x 0.1
        {1000.0f, 400, 0, 16, 10, 700},       // gain doubles the signal
        {1000.0f, 200, 2, 16, 10, 4900},      // 4 x 4 binning: 16 pixels
        {1000.0f, 200, 1, 16, 0, 1200},       // no black level
        {600000.0f, 1000, 0, 16, 10, 65535},  // saturated
        {20000.0f, 200, 0, 8, 10, 23},        // (100 + 6000) >> 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_EQ(SetExposure(c.exposureMs, name.c_str()), 0);
        ASSERT_EQ(SetAnaloggain(c.gain, name.c_str()), 0);
        ASSERT_EQ(SetResolution(c.resolution, name.c_str()), 0);
        ASSERT_EQ(SetRawDepth(c.bits, name.c_str()), 0);
        ASSERT_EQ(SetBlacklevel(c.blackLevel, name.c_str()), 0);
        grab();
        // The whole-bright scene is uniform, so two pixels far apart must read the same level.
        EXPECT_EQ(sample(0, 0), c.expected);
        EXPECT_EQ(sample(3, 5), c.expected);
    }
    // Settings outlast each grab: the last case's 20000 ms is still set.
    EXPECT_FLOAT_EQ(GetExposure(name.c_str()), 20000.0f);
    int minimum = 0, maximum = 0, fallback = 0;
    ASSERT_EQ(GetAnaloggainRange(&minimum, &maximum, &fallback, name.c_str()), 0);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 1000);
    EXPECT_EQ(fallback, 200);
    // An out-of-range gain or a zero exposure is refused and the gain stays at the last case's
    // 200.
    EXPECT_EQ(SetAnaloggain(1001, name.c_str()), CAMCORE_E_ARGUMENT);
    EXPECT_EQ(SetExposure(0.0f, name.c_str()), CAMCORE_E_ARGUMENT);
    EXPECT_EQ(GetAnaloggain(name.c_str()), 200);
}

TEST_F(CamCoreTest, BandsStandOutOfTheBackgroundAndNoiseIsSeeded) {
    // Lane 3 of 8 holds the brightest band in the middle row: 65 counts a
    // second at its centre, on a background glow of 0.02 of that on the
    // membrane.
    start("width=256;height=128;scene=bands;noise=16;seed=7;time_scale=0");
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    ASSERT_EQ(SetExposure(10000.0f, name.c_str()), 0);
    grab();
    unsigned brightest = 0;
    int brightestColumn = 0;
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 256; ++column) {
            if (sample(column, row) > brightest) {
                brightest = sample(column, row);
                brightestColumn = column;
            }
        }
    }
    // Near the spot's centre: the nearest pixel centre lies a fifth of the
    // band's half height off it.
    EXPECT_GT(brightest, 100.0 + 0.75 * 650.0);
    // The upper bound allows one noise amplitude above the spot's peak.
    EXPECT_LE(brightest, 100.0 + 650.0 + 16.0);
    // Lane 3 of the membrane, which fills the middle 80 % of the picture.
    EXPECT_EQ((brightestColumn - 256 / 10) / (256 * 8 / 10 / 8), 3);
    // The glow is 0.02 of 650, about 13 counts over the black level.
    EXPECT_NEAR(sample(40, 20), 100.0 + 13.0, 16.0);  // the membrane's glow
    EXPECT_NEAR(sample(2, 2), 100.0, 16.0);           // off the membrane
    const std::vector<uint8_t> first(image);

    // The same configuration and seed after a reset must reproduce the noisy picture byte for
    // byte; the device name from the first start is reused.
    camsim_reset("width=256;height=128;scene=bands;noise=16;seed=7;time_scale=0");
    ASSERT_EQ(InitDevice("/station/"), 0);
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    ASSERT_EQ(SetExposure(10000.0f, name.c_str()), 0);
    grab();
    EXPECT_EQ(image, first);
}

TEST_F(CamCoreTest, TheBlotLightBrightensTheMembrane) {
    // The world file goes to the scratch directory when VARNU_TEST_SCRATCH is set, otherwise to
    // the current directory.
    const std::string world =
        std::string(std::getenv("VARNU_TEST_SCRATCH") ? std::getenv("VARNU_TEST_SCRATCH") : ".") +
        "/world.txt";
    start("width=64;height=32;scene=dark;noise=0;time_scale=0;world_file=" + world);
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    struct Case {
        const char* worldText;
        int override;
        bool bright;
    };
    // An override of -1 follows the file's blot line, 1 forces the light on and 0 forces it off,
    // whatever the file says.
    const Case cases[] = {{"power=1\nblot=1\nfilter=460\n", -1, true},
                          {"power=1\nblot=0\n", -1, false},
                          {"blot=0\n", 1, true},
                          {"blot=1\n", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worldText);
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the grab.
        std::ofstream(world, std::ios::trunc) << c.worldText;
        camsim_set_blot_light(c.override);
        grab();
        // 100 + 160000 x 0.1 on the membrane, the black level outside it.
        EXPECT_EQ(sample(32, 16), c.bright ? 16100u : 100u);
        EXPECT_EQ(sample(1, 1), 100u);
    }
    // With the file gone and the override back at -1, the membrane reads dark again.
    std::remove(world.c_str());
    camsim_set_blot_light(-1);
    grab();
    EXPECT_EQ(sample(32, 16), 100u);
}

// The blot as a chemiluminescence imager sees it with the default
// configuration: at the station's first-start preview (200 ms, gain 200,
// full resolution) the lit membrane is mid-grey with the bands darker on
// it, and without the light the bands are far too faint; they need seconds
// to minutes at the capture gain.
TEST_F(CamCoreTest, TheBlotAtPreviewAndCaptureSettings) {
    start("time_scale=0");
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    const int width = 512;
    const int height = 384;
    // The brightest band's centre (lane 3 of the membrane, which fills the
    // middle 80 %; middle row) and the bare membrane between lanes 3 and 4.
    const int bandColumn = width / 10 + width * 8 / 10 * 7 / 16;
    const int bareColumn = width / 2;
    const int middleRow = height / 2;
    struct Case {
        int bits;
        bool light;
        float exposureMs;
        int gain;
        double membraneLow, membraneHigh;  // shares of full scale
        double bandsLow, bandsHigh;        // the brightest band
    };
    const Case cases[] = {
        {16, true, 200.0f, 200, 0.30, 0.70, 0.0, 0.70},
        {8, true, 200.0f, 200, 0.30, 0.70, 0.0, 0.70},
        {16, false, 200.0f, 200, 0.0, 0.05, 0.0, 0.05},
        {8, false, 200.0f, 200, 0.0, 0.05, 0.0, 0.05},
        {16, false, 1000.0f, 585, 0.0, 0.05, 0.0, 0.05},
        {16, false, 60000.0f, 585, 0.0, 0.05, 0.1, 0.5},
        {16, false, 600000.0f, 585, 0.0, 0.1, 0.99, 1.0},  // saturated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.light ? " lit " : " dark ") +
                     std::to_string(c.exposureMs) + " ms gain " + std::to_string(c.gain));
        camsim_set_blot_light(c.light ? 1 : 0);
        ASSERT_EQ(SetRawDepth(c.bits, name.c_str()), 0);
        ASSERT_EQ(SetExposure(c.exposureMs, name.c_str()), 0);
        ASSERT_EQ(SetAnaloggain(c.gain, name.c_str()), 0);
        grab();
        // Full scale depends on the depth, so both depths can share the same limits as shares.
        const double full = c.bits == 8 ? 255.0 : 65535.0;
        const double membrane = sample(bareColumn, middleRow) / full;
        const double band = sample(bandColumn, middleRow) / full;
        EXPECT_GE(membrane, c.membraneLow);
        EXPECT_LE(membrane, c.membraneHigh);
        EXPECT_GE(band, c.bandsLow);
        EXPECT_LE(band, c.bandsHigh);
        // With the light on, the band must sit more than 0.15 of full scale below the bare
        // membrane.
        if (c.light) {
            // The band stands out of the membrane.
            EXPECT_LT(band, membrane - 0.15);
        }
    }
    camsim_set_blot_light(-1);
}

TEST_F(CamCoreTest, FrameNumbersSitInTheFirstFourBytes) {
    start("width=32;height=16;time_scale=0");
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    std::vector<uint8_t> second(raw.size());
    ASSERT_EQ(GetRawData(raw.data(), rawSize, name.c_str()), 0);
    ASSERT_EQ(GetRawData(second.data(), rawSize, name.c_str()), 0);
    // Frame numbers start at 1 after a reset and are stored as a 32-bit little-endian value across
    // the first four bytes.
    EXPECT_EQ(get16(&raw[0]) | (get16(&raw[2]) << 16), 1u);
    EXPECT_EQ(get16(&second[0]) | (get16(&second[2]) << 16), 2u);
    ASSERT_EQ(DecodeRaw2Image(second.data(), image.data(), name.c_str()), 0);
    // Every read counts as grabbed, only decodes count as decoded, and the last decoded number is
    // the second frame's.
    EXPECT_EQ(camsim_frames_grabbed(), 2);
    EXPECT_EQ(camsim_frames_decoded(), 1);
    EXPECT_EQ(camsim_last_decoded_frame(), 2u);
    EXPECT_EQ(CalcFlatfield(second.data(), 1, name.c_str()), 0);

    // A buffer that is not a frame of this camera is refused.
    std::vector<uint8_t> foreign(raw.size(), 0);
    // A zeroed buffer is not taken as this camera's frame; the refusals do not raise the decoded
    // count.
    EXPECT_EQ(DecodeRaw2Image(foreign.data(), image.data(), name.c_str()), CAMCORE_E_ARGUMENT);
    EXPECT_EQ(CalcFlatfield(foreign.data(), 1, name.c_str()), CAMCORE_E_ARGUMENT);
    // A buffer one byte short of RecvMemSize is refused with CAMCORE_E_BUFFER.
    EXPECT_EQ(GetRawData(raw.data(), rawSize - 1, name.c_str()), CAMCORE_E_BUFFER);
    EXPECT_EQ(camsim_frames_decoded(), 1);
}

TEST_F(CamCoreTest, ScriptedFailuresAnswerTheirCodeAndChangeNothing) {
    start("width=32;height=16;time_scale=0");
    struct Case {
        const char* function;
        // The lambdas capture nothing, so they convert to plain function pointers.
        int (*call)(const std::string&);
    };
    const Case cases[] = {
        {"ResumeDevice", [](const std::string& n) { return ResumeDevice(n.c_str()); }},
        {"SetResolution", [](const std::string& n) { return SetResolution(1, n.c_str()); }},
        {"SetExposure", [](const std::string& n) { return SetExposure(77.0f, n.c_str()); }},
        {"SetAnaloggain", [](const std::string& n) { return SetAnaloggain(9, n.c_str()); }},
        {"SetBlacklevel", [](const std::string& n) { return SetBlacklevel(3, n.c_str()); }},
        {"SetPixelclock", [](const std::string& n) { return SetPixelclock(3, n.c_str()); }},
        {"SetRawDepth", [](const std::string& n) { return SetRawDepth(8, n.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // A count of 2 makes exactly the next two calls answer the code; the third call would go
        // through.
        camsim_fail(c.function, 2, CAMCORE_E_DEVICE);
        EXPECT_EQ(c.call(name), CAMCORE_E_DEVICE);
        EXPECT_EQ(c.call(name), CAMCORE_E_DEVICE);
    }
    // Every value is still the default: state 0 because the scripted ResumeDevice never ran,
    // resolution 0, 100 ms, gain 200, black level 10, pixel clock 0 and 16 bits.
    EXPECT_EQ(DeviceState(name.c_str()), 0);
    EXPECT_EQ(GetResolution(name.c_str()), 0);
    EXPECT_FLOAT_EQ(GetExposure(name.c_str()), 100.0f);
    EXPECT_EQ(GetAnaloggain(name.c_str()), 200);
    EXPECT_EQ(GetBlacklevel(name.c_str()), 10);
    EXPECT_EQ(GetPixelclock(name.c_str()), 0);
    EXPECT_EQ(GetRawDepth(name.c_str()), 16);
    // Once the failures are used up, each call succeeds and changes its setting.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(name), 0) << c.function;
    }

    camsim_fail("GetRawData", 3, CAMCORE_E_DEVICE);
    std::vector<uint8_t> untouched(raw);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetRawData(raw.data(), rawSize, name.c_str()), CAMCORE_E_DEVICE);
    }
    EXPECT_EQ(raw, untouched);
    EXPECT_EQ(GetRawData(raw.data(), rawSize, name.c_str()), 0);
    // A count of -1 fails every call until the entry is replaced; a count of 0 clears it.
    camsim_fail("DecodeRaw2Image", -1, CAMCORE_E_DEVICE);
    EXPECT_EQ(DecodeRaw2Image(raw.data(), image.data(), name.c_str()), CAMCORE_E_DEVICE);
    EXPECT_EQ(DecodeRaw2Image(raw.data(), image.data(), name.c_str()), CAMCORE_E_DEVICE);
    camsim_fail("DecodeRaw2Image", 0, 0);
    EXPECT_EQ(DecodeRaw2Image(raw.data(), image.data(), name.c_str()), 0);

    // The scripted code becomes DeviceCount's answer, so code 0 reports no camera once.
    camsim_fail("DeviceCount", 1, 0);
    EXPECT_EQ(DeviceCount(), 0);
    EXPECT_EQ(DeviceCount(), 1);

    camsim_fail("ExitDevice", 1, CAMCORE_E_DEVICE);
    EXPECT_EQ(ExitDevice(), CAMCORE_E_DEVICE);
    // A failed ExitDevice changes nothing: the library stays started and the device running from
    // the earlier resume.
    EXPECT_EQ(DeviceState(name.c_str()), 1);  // still started, still running
    EXPECT_EQ(ExitDevice(), 0);
    camsim_fail("InitDevice", 1, CAMCORE_E_DEVICE);
    EXPECT_EQ(InitDevice("/station/"), CAMCORE_E_DEVICE);
    // A failed InitDevice leaves the library unstarted, so no camera is counted.
    EXPECT_EQ(DeviceCount(), 0);
    EXPECT_EQ(InitDevice("/station/"), 0);
}

TEST_F(CamCoreTest, NoCameraConnected) {
    // With no camera, start() cannot be used since it asserts a count of 1.
    camsim_reset("devices=0");
    ASSERT_EQ(InitDevice("/station/"), 0);
    EXPECT_EQ(DeviceCount(), 0);
    EXPECT_STREQ(DeviceName(0), "");
    EXPECT_EQ(ResumeDevice(""), CAMCORE_E_UNKNOWN_DEVICE);
}

TEST_F(CamCoreTest, ReadsFailWhileSuspendedAndAStalledReadEndsOnSuspend) {
    start("width=32;height=16;time_scale=0");
    // Reads before a resume answer CAMCORE_E_NOT_RUNNING.
    EXPECT_EQ(GetRawData(raw.data(), rawSize, name.c_str()), CAMCORE_E_NOT_RUNNING);
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    EXPECT_EQ(DeviceState(name.c_str()), 1);

    camsim_stall_reads(1);
    int result = 1;
    EXPECT_EQ(camsim_reads_stalled(), 0);
    std::thread reader([&] { result = GetRawData(raw.data(), rawSize, name.c_str()); });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The reader thread may need time to enter the stall; the 20 s bound keeps a hung read from
    // hanging the test.
    while (camsim_reads_stalled() == 0 && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(camsim_reads_stalled(), 1);
    EXPECT_EQ(camsim_frames_grabbed(), 0);
    // A suspend ends the stalled read with CAMCORE_E_NOT_RUNNING and no frame counted.
    ASSERT_EQ(SuspendDevice(name.c_str()), 0);
    reader.join();
    EXPECT_EQ(result, CAMCORE_E_NOT_RUNNING);
    EXPECT_EQ(camsim_reads_stalled(), 0);

    // Lifting the stall delivers the frame.
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    std::thread second([&] { result = GetRawData(raw.data(), rawSize, name.c_str()); });
    // The stall is still on after the resume; whether or not the reader has reached it after 20
    // ms, lifting it lets the read finish with 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    camsim_stall_reads(0);
    second.join();
    EXPECT_EQ(result, 0);
}

TEST_F(CamCoreTest, AResetDropsTheFrameBeingExposedAndKeepsTheSettings) {
    // time_scale=1 makes the 5000 ms exposure take real time, leaving room for resets to land
    // during it.
    start("width=32;height=16;time_scale=1;max_wait_ms=5000");
    ASSERT_EQ(ResumeDevice(name.c_str()), 0);
    ASSERT_EQ(SetExposure(5000.0f, name.c_str()), 0);
    int result = 1;
    // Atomic because the main thread polls it while the reader thread sets it.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        result = GetRawData(raw.data(), rawSize, name.c_str());
        done = true;
    });
    // The reader may start its read only after a reset on a busy machine: reset until the
    // read has ended, well before its exposure would.
    const auto start = std::chrono::steady_clock::now();
    // The 4000 ms bound ends the resets before the 5000 ms exposure could complete on its own.
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(4000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ResetDevice(name.c_str()), 0);
    }
    reader.join();
    // A reset drops the frame being exposed with CAMCORE_E_DEVICE, yet the device keeps running
    // and keeps its exposure.
    EXPECT_EQ(result, CAMCORE_E_DEVICE);
    EXPECT_EQ(DeviceState(name.c_str()), 1);
    EXPECT_FLOAT_EQ(GetExposure(name.c_str()), 5000.0f);
}

TEST_F(CamCoreTest, TheSensorCoolsTowardsItsSetPoint) {
    struct Case {
        const char* config;
        float expected;
    };
    // A 1 ms cooling time reaches the set point almost at once; a huge one leaves the sensor at
    // ambient.
    const Case cases[] = {{"ambient=25;setpoint=-10;cool_ms=1", -10.0f},
                          {"ambient=25;setpoint=-10;cool_ms=1000000000", 25.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // Each pass resets and starts again, so the cooling clock restarts from ambient.
        start(c.config);
        // The sensor cools in real time: a busy machine may take a while
        // to get there.
        float celsius = 0.0f;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ASSERT_EQ(GetTemperature(&celsius, name.c_str()), 0);
        } while (std::abs(celsius - c.expected) > 0.01f && std::chrono::steady_clock::now() < end);
        EXPECT_NEAR(celsius, c.expected, 0.01);
        // A null output is refused with CAMCORE_E_ARGUMENT.
        EXPECT_EQ(GetTemperature(nullptr, name.c_str()), CAMCORE_E_ARGUMENT);
    }
}

TEST_F(CamCoreTest, TheJournalListsEveryCallWithItsResult) {
    start("width=32;height=16;time_scale=0");
    camsim_clear_journal();
    SetExposure(5000.0f, name.c_str());
    SetAnaloggain(0, name.c_str());
    SuspendDevice(name.c_str());
    ExitDevice();
    // Each call is one line of name, arguments and result; a failed call, such as a gain of 0
    // below the minimum of 1, is listed with its negative code.
    EXPECT_EQ(journal(),
              "SetExposure 5000 -> 0\nSetAnaloggain 0 -> -3\nSuspendDevice -> 0\n"
              "ExitDevice -> 0\n");
    char small[8];
    // A short buffer still gets the full length back, and holds the first seven characters and the
    // terminator.
    EXPECT_EQ(camsim_journal(small, sizeof small), static_cast<int>(journal().size()));
    EXPECT_STREQ(small, "SetExpo");
}

}  // namespace
