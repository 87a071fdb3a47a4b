// The 3D laser-profile family: the profile arithmetic, the PCD file, the
// library loader, and on a simulated laser-profile camera the 3D
// initialisation, the ROI, the acquisition threads with their callbacks,
// lost trigger signals and obliterated points.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OpenedCamera.h"
#include "ZDQApi.h"
#include "acquisition/Laser3DLibrary.h"
#include "acquisition/Laser3DProfile.h"
#include "acquisition/PointCloudFile.h"
#include "api/ExportFrame.h"
#include "laser3d_control.h"
#include "platform/ModuleDirectory.h"
#include "platform/WideText.h"

namespace {

// Checks the 3D laser-profile layer at three levels. First come the plain helpers: lost-signal
// counting, height-to-grey mapping, profile drawing, frame-header stamps and the rate meter. Then
// come the PCD writer and the library loader. Last, a simulated laser-profile camera is plugged
// through OpenedCameraTest, put into 3D mode by Open3D, and driven through the ZDQ3D exports,
// checking both return codes and the state left in the device, its FPGA shadow and the simulated
// 3D library. Acquisition tests register the Recorder callbacks, which fill the Recorder under its
// mutex on the processing thread, and the test thread reads the results under that mutex once the
// stop has returned.
constexpr int kLaserType = 53;  // monochrome 2592 x 1944, memory kind 1
// The sensor column where the 3D area begins: after initialisation the capture window starts here,
// so ROI column c reads array column kAreaColumn + c, which is what ExpectedZ is given.
constexpr int kAreaColumn = 256;
// Height step per simulated row used by ExpectedZ: a line at row r stands for Z = r * 0.05.
constexpr float kZPerRow = 0.05f;
// Waits for the threads' results, far beyond what they need.
constexpr auto kPatience = std::chrono::seconds(20);

// ---- Arithmetic ----------------------------------------------------------

TEST(Laser3DArithmeticTest, LostSignals) {
    // Each case is the new watermark, the previous one, the divider and the expected loss. Worked:
    // {10, 2, 2} is a jump of 8 over a divider of 2, four signals' worth, one of them the frame's
    // own, so 3 are lost; {4, 2, 2} is exactly one step, so 0 are lost. A zero divider gives 0.
    const struct {
        uint32_t nMark, nPrevious;
        int nDivider, nLost;
    } cases[] = {
        {5, 2, 1, 2},  // a jump of 3 is the frame's own signal and 2 lost
        {3, 2, 1, 0}, {10, 2, 2, 3}, {4, 2, 2, 0},
        {2, 2, 1, 0}, {1, 5, 1, 0},  // a counter that went back loses nothing
        {9, 2, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LostSignals(c.nMark, c.nPrevious, c.nDivider), c.nLost)
            << c.nMark << " after " << c.nPrevious << " / " << c.nDivider;
    }
}

TEST(Laser3DArithmeticTest, HeightToGrey) {
    // The expected grey scales Z linearly from fMin..fMax onto 0..255 and rounds: 2.5 of 0..5 is
    // 127.5, giving 128; 1 of 0..5 is 51; -1 of -2..2 is a quarter, 63.75, giving 64. Values
    // outside the range clamp to 0 or 255, and NaN gives 0.
    const struct {
        float fZ, fMin, fMax;
        int nGrey;
    } cases[] = {{2.5f, 0, 5, 128}, {0, 0, 5, 0},   {5, 0, 5, 255}, {7, 0, 5, 255},
                 {-1000, 0, 5, 0},  {NAN, 0, 5, 0}, {1, 0, 5, 51},  {-1, -2, 2, 64}};
    for (const auto& c : cases) {
        EXPECT_EQ(HeightToGrey(c.fZ, c.fMin, c.fMax), c.nGrey) << c.fZ;
    }
}

TEST(Laser3DArithmeticTest, ProfileImageJoinsValidNeighboursAndBreaksAtInvalid) {
    // The invalid height in column 2 splits the profile into two runs of valid points.
    const float z[5] = {0.0f, 5.0f, kInvalidHeight, 2.5f, 2.5f};
    // Pre-filled with 7 so that the check inside lit() proves the draw clears every pixel it does
    // not light to 0, rather than leaving it untouched.
    std::vector<uint8_t> image(5 * kProfileImageRows, 7);
    DrawProfileImage(image.data(), z, 5, 0.0f, 5.0f);
    // Returns the rows of column c that are 255 in the row-major image, 5 bytes per row, and fails
    // on any pixel that is neither 255 nor 0.
    const auto lit = [&](int c) {
        std::vector<int> rows;
        for (int r = 0; r < kProfileImageRows; ++r) {
            if (image[static_cast<size_t>(r) * 5 + c] == 255) {
                rows.push_back(r);
            } else {
                EXPECT_EQ(image[static_cast<size_t>(r) * 5 + c], 0);
            }
        }
        return rows;
    };
    // The lit rows follow HeightToGrey's values: Z 0 is row 0 and Z 5 is row 255, so column 1
    // lights all 256 rows from its left neighbour's row 0 up to its own. Column 3's left neighbour
    // is invalid, so it lights only its own row 128, and column 4 joins row 128 to row 128.
    EXPECT_EQ(lit(0), std::vector<int>{0});
    EXPECT_EQ(lit(1).size(), 256u) << "joined from row 0 up to 255";
    EXPECT_TRUE(lit(2).empty());
    EXPECT_EQ(lit(3), std::vector<int>{128}) << "not joined across the gap";
    EXPECT_EQ(lit(4), std::vector<int>{128});
}

TEST(Laser3DArithmeticTest, FrameStampAndRates) {
    // The header is read little-endian. Bytes 6-7 are the low half of the watermark and bytes
    // 16-17 its high half, so 0x34, 0x12, 0x78, 0x56 give 0x56781234. Bytes 8 and 12 start the low
    // and high 32-bit words of the timestamp, giving 0x0000000200000001.
    uint8_t head[24] = {};
    head[6] = 0x34, head[7] = 0x12, head[16] = 0x78, head[17] = 0x56;
    head[8] = 0x01, head[12] = 0x02;
    const FrameStamp stamp = ReadFrameStamp(head);
    EXPECT_EQ(stamp.nWaterMark, 0x56781234u);
    EXPECT_EQ(stamp.ullTimeStamp, 0x0000000200000001ull);

    // Update takes a time, a profile index and a signal count, and writes rates only when time has
    // moved on from the baseline it keeps. Worked: from (1000000, 100, 100) to (1500000, 200, 300)
    // is 100 profiles and 200 signals in 500000 time units, which is 200 and 400 per second when
    // time is in microseconds.
    CRateMeter meter;
    float fProfiles = -1, fSignals = -1;
    meter.Update(1000000, 100, 100, &fProfiles, &fSignals);  // the baseline
    EXPECT_EQ(fProfiles, -1);
    // A call at the same time writes no rate and does not replace the baseline: the next call
    // still measures from 100 profiles and 100 signals.
    meter.Update(1000000, 200, 300, &fProfiles, &fSignals);  // no time passed
    EXPECT_EQ(fProfiles, -1);
    meter.Update(1500000, 200, 300, &fProfiles, &fSignals);
    EXPECT_FLOAT_EQ(fProfiles, 200.0f);
    EXPECT_FLOAT_EQ(fSignals, 400.0f);
    // A profile index below the baseline's leaves the outputs as they were, so fProfiles still
    // reads 200.
    meter.Update(2000000, 100, 400, &fProfiles, &fSignals);  // profile index went back
    EXPECT_FLOAT_EQ(fProfiles, 200.0f);
}

// ---- PCD file ------------------------------------------------------------

std::string ReadText(const std::string& path) {
    // Binary mode, so the comparisons below see the file's bytes and line endings exactly.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Laser3DPcdTest, TwoPointsWithAnInvalidOneByteForByte) {
    const std::string path = ScratchPath("cloud-2x1.pcd");
    // An x of -1000 marks the second point invalid: the whole point is written as "nan nan nan"
    // although its y and z are ordinary numbers.
    float x[2] = {1.5f, -1000.0f};
    float y[2] = {0.25f, 0.25f};
    float z[2] = {-3.125f, 9.0f};
    // The width and height become the WIDTH, HEIGHT and POINTS lines, each coordinate is written
    // with five decimals, and the last data line has no trailing newline.
    ASSERT_EQ(ZDQ3D_HelperSaveToPCD(2, 1, x, y, z, plat::WideFromUtf8(path).c_str()), RET_SUCCESS);
    EXPECT_EQ(ReadText(path),
              "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z\n"
              "SIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 2\nHEIGHT 1\n"
              "VIEWPOINT 0 0 0 1 0 0 0\nPOINTS 2\nDATA ascii\n"
              "1.50000 0.25000 -3.12500\nnan nan nan");
}

TEST(Laser3DPcdTest, NumbersAreWrittenAsPrintfWritesThem) {
    // Values around rounding ties, signs, zeros, large and odd values, and
    // many pseudo-random floats of every magnitude.
    std::vector<float> values = {0.0f,       -0.0f,   0.000005f, -0.000005f, 0.000015f,
                                 0.0000049f, 1.5f,    -2.25f,    123456.78f, -0.0000001f,
                                 9.999995f,  1e12f,   3e13f,     -4e20f,     INFINITY,
                                 NAN,        2047.0f, 12.8f,     0.05f,      1e-30f};
    // A linear congruential generator with a fixed seed, so every run checks the same 3000 floats.
    uint32_t nState = 12345;
    for (int i = 0; i < 3000; ++i) {
        nState = nState * 1664525u + 1013904223u;
        float fValue;
        // Keeps the sign and mantissa bits of the state and sets the biased exponent to 100..159,
        // so the values have both signs and magnitudes from 2^-27 up to below 2^33.
        const uint32_t nBits = (nState & 0x807FFFFFu) | ((100u + (nState >> 8) % 60u) << 23);
        std::memcpy(&fValue, &nBits, sizeof fValue);
        values.push_back(fValue);
    }
    const int n = static_cast<int>(values.size());
    // x is all zeros and only y and z carry the values, so no point is turned into nan through x,
    // and each data line is exactly three printed numbers.
    const std::vector<float> zeros(values.size(), 0.0f);
    const std::string path = ScratchPath("cloud-numbers.pcd");
    ASSERT_EQ(SavePointCloudPcd(n, 1, zeros.data(), values.data(), values.data(),
                                plat::WideFromUtf8(path).c_str()),
              RET_SUCCESS);
    // Builds the expected body, one "\n"-led line per point printed by snprintf with %.5f, so the
    // writer must match printf's rounding, including ties, signed zeros, infinities and NaN.
    std::string expected;
    char line[256];
    for (float fValue : values) {
        std::snprintf(line, sizeof line, "\n%.5f %.5f %.5f", 0.0, static_cast<double>(fValue),
                      static_cast<double>(fValue));
        expected += line;
    }
    const std::string text = ReadText(path);
    const size_t nData = text.find("DATA ascii");
    ASSERT_NE(nData, std::string::npos);
    // 10 is the length of "DATA ascii"; everything after it, starting with the newline, must equal
    // the expected text.
    EXPECT_EQ(text.substr(nData + 10), expected);
}

TEST(Laser3DPcdTest, BadArgumentsAndUnwritableFile) {
    float v[1] = {0};
    const std::wstring name = plat::WideFromUtf8(ScratchPath("cloud-bad.pcd"));
    // A zero width, a negative height, a null coordinate array and a null name are argument
    // errors. A path inside a folder that does not exist passes those checks and fails at the
    // write with RET_FAIL.
    EXPECT_EQ(ZDQ3D_HelperSaveToPCD(0, 1, v, v, v, name.c_str()), RET_PARAMERROR);
    EXPECT_EQ(ZDQ3D_HelperSaveToPCD(1, -1, v, v, v, name.c_str()), RET_PARAMERROR);
    EXPECT_EQ(ZDQ3D_HelperSaveToPCD(1, 1, v, nullptr, v, name.c_str()), RET_PARAMERROR);
    EXPECT_EQ(ZDQ3D_HelperSaveToPCD(1, 1, v, v, v, nullptr), RET_PARAMERROR);
    const std::wstring missingFolder = plat::WideFromUtf8(ScratchPath("no-such-folder/cloud.pcd"));
    EXPECT_EQ(ZDQ3D_HelperSaveToPCD(1, 1, v, v, v, missingFolder.c_str()), RET_FAIL);
}

// ---- Library loader ------------------------------------------------------

TEST(Laser3DLibraryTest, MissingOrIncompleteLibraryFailsAndIsTriedAgain) {
    // Load returns null both when the shared library cannot be found and when it loads but one of
    // its entries cannot be resolved.
    CLaser3DLibrary missing("ZDQ3DApi_x64_not_installed");
    EXPECT_EQ(missing.Load(), nullptr);
    CLaser3DLibrary partial("ZDQ3DApi_x64_partial");  // lacks ZDQ_Set3DROI
    EXPECT_EQ(partial.Load(), nullptr);

    // A library that appears later is found by the next load.
    const std::string folder =
        plat::ModuleDirectoryOf(reinterpret_cast<const void*>(&Laser3DLibrary));
    // The process id keeps concurrent test processes from sharing one copied file; the copy goes
    // beside the module that holds Laser3DLibrary, where the loader looks.
    const std::string name = "ZDQ3DApi_x64_late" + std::to_string(getpid());
    const std::string file = folder + "lib" + name + ".so";
    // Removes any leftover copy so that the first Load really finds nothing.
    std::filesystem::remove(file);
    CLaser3DLibrary late(name);
    // A failed load does not stick: once the file appears, the next Load resolves it.
    EXPECT_EQ(late.Load(), nullptr);
    std::filesystem::copy_file(LASER3D_LIBRARY, file);
    const Laser3DEntries* pEntries = late.Load();
    // The file is removed right after loading, yet the entries stay usable, and a later Load
    // returns the same pointer instead of loading again.
    std::filesystem::remove(file);
    ASSERT_NE(pEntries, nullptr);
    EXPECT_EQ(late.Load(), pEntries) << "loaded once";
    EXPECT_EQ(pEntries->GetParamLength(), LASER3D_BLOCK_BYTES);
}

// ---- The laser-profile camera ----------------------------------------------

// FPGA 6.5: the model's FPGA with the frame header (watermark mode).
MlSimProfile LaserProfile() {
    // Starts from the plain profile of kLaserType and turns on laser content, so the simulator
    // draws the line that ExpectedZ describes.
    MlSimProfile profile = CameraProfile(kLaserType);
    profile.fpga_version = 0x0605;
    profile.content = MLSIM_CONTENT_LASER;
    return profile;
}

// Z of array column x for trigger signal s, as the simulator draws the line.
float ExpectedZ(int x, uint32_t s) {
    // Worked: array column 256 at signal 0 gives 256 / 8 = 32, and 40 + 32 = 72, so Z = 3.6. The
    // line moves one step per signal and per 8 columns and wraps every 64 steps, so Z stays within
    // 2.0..5.15.
    return kZPerRow * static_cast<float>(40 + (static_cast<uint32_t>(x / 8) + s) % 64);
}

class Laser3DCameraTest : public OpenedCameraTest {
  protected:
    void TearDown() override {
        // Restores the simulator's normal parameter length (0) so a test that changed it cannot
        // affect the next one, before the base class tears the camera down.
        laser3d_sim_set_param_length(0);
        OpenedCameraTest::TearDown();
    }

    // Plugs the laser camera and puts it into 3D mode.
    CDevice& Open3D() {
        Plug(0, LaserProfile());
        EXPECT_EQ(ZDQ3D_Inital(), RET_SUCCESS);
        CDevice* pDevice = FrameGetDevice(0);
        EXPECT_NE(pDevice, nullptr);
        // Set after initialisation so that settings kept in 3D FPGA registers, such as the profile
        // count and the start trigger, are accepted; one test clears it again to see them refused.
        pDevice->Capability().Set(FpgaCap::bm3DRegisters, 1);
        return *pDevice;
    }
};

// The window sets from the preview's own callback on a 3D camera: refused
// as on every camera (RET_STREAMNOTSTOP), the 3D refusal being for the
// calls of other threads.
struct WindowSetsFromCallback {
    // Stored by the callback after it fills results; the test thread reads results only after
    // seeing this flag.
    std::atomic<bool> bDone{false};
    std::vector<int> results;
};

// Makes the four window calls once, from the preview's own callback while the stream runs; later
// frames return at once.
void SetWindowsFromCallback(unsigned char*, int, int, int, void* pContext) {
    auto& r = *static_cast<WindowSetsFromCallback*>(pContext);
    if (r.bDone) {
        return;
    }
    r.results = {ZDQ_CaptureSetFieldOfView(0, 0, 0, 320, 240, 0, 0),
                 ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 320, 240, 0, 0, 1),
                 ZDQ_PreviewSetFieldOfView(0, 0, 0, 320, 240, 0, 0),
                 ZDQ_PreviewSetFieldOfViewEx(0, 0, 0, 320, 240, 0, 0, 1)};
    r.bDone = true;
}

TEST_F(Laser3DCameraTest, WindowSetsFromThePreviewCallbackAreRefusedAsOnEveryCamera) {
    Open3D();
    // From the test thread, before the preview runs, the window set meets the 3D refusal.
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_3DNOTSUPPORT);
    WindowSetsFromCallback r;
    ASSERT_EQ(ZDQ_PreviewSetCallback(0, SetWindowsFromCallback, &r), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewStartEx(0, true, false), RET_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return r.bDone.load(); }));
    // Stops the preview before reading the results. Every call made inside the callback returned
    // RET_STREAMNOTSTOP, not RET_3DNOTSUPPORT.
    ASSERT_EQ(ZDQ_PreviewStartEx(0, false, false), RET_SUCCESS);
    for (size_t i = 0; i < r.results.size(); ++i) {
        EXPECT_EQ(r.results[i], RET_STREAMNOTSTOP) << "call " << i;
    }
}

TEST_F(Laser3DCameraTest, InitialisationAppliesTheBlock) {
    CDevice& device = Open3D();
    bool bIs3D = false;
    ASSERT_EQ(ZDQ3D_Is3DCamera(0, &bIs3D), RET_SUCCESS);
    EXPECT_TRUE(bIs3D);
    int w = 0, h = 0, x = -1, y = -1;
    // The largest ROI is 2048 by 256, and the ROI after initialisation is that whole area.
    ASSERT_EQ(ZDQ3D_GetRoiMax(0, &w, &h), RET_SUCCESS);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 256);
    ASSERT_EQ(ZDQ3D_GetRoi(0, &x, &y, &w, &h), RET_SUCCESS);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(device.Fov(kCaptureFov).nColStart, kAreaColumn);
    float range[4] = {};
    ASSERT_EQ(ZDQ3D_GetMeasurementRange(0, &range[0], &range[1], &range[2], &range[3]),
              RET_SUCCESS);
    EXPECT_FLOAT_EQ(range[3], 12.8f);
    // Frames carry the header; catches wait for their trigger.
    EXPECT_EQ(device.Fpga().ShadowCopy().WaterMark & 7, 1);
    EXPECT_EQ(device.CaptureTimeOut(), plat::kInfinite);
    // The window belongs to the 3D family now.
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_3DNOTSUPPORT);
    EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_3DNOTSUPPORT);
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_3DNOTSUPPORT);
    // A second initialisation keeps the run handle.
    const int32_t nHandles = laser3d_sim_open_handles();
    // A second ZDQ3D_Inital on the same camera succeeds without opening another library handle,
    // and UnInitial releases exactly one.
    EXPECT_EQ(ZDQ3D_Inital(), RET_SUCCESS);
    EXPECT_EQ(laser3d_sim_open_handles(), nHandles);
    ZDQ3D_UnInitial();
    EXPECT_EQ(laser3d_sim_open_handles(), nHandles - 1) << "closing releases the handle";
}

TEST_F(Laser3DCameraTest, ParameterLengthsAndBlocksTheCameraRefuses) {
    Plug(0, LaserProfile());
    ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
    CDevice* pDevice = FrameGetDevice(0);
    ASSERT_NE(pDevice, nullptr);
    const struct {
        int32_t nLength;
        int nRet;
    } lengths[] = {{-5, RET_NOTSUPPORT},  {1, RET_FATALERROR},   {32, RET_FATALERROR},
                   {513, RET_FATALERROR}, {600, RET_FATALERROR}, {33, RET_SUCCESS},
                   {512, RET_SUCCESS}};
    // -5 is refused as RET_NOTSUPPORT; 1, 32, 513 and 600 fail as RET_FATALERROR; 33 and 512
    // succeed. Of these lengths, only those from 33 to 512 put the camera into 3D mode.
    for (const auto& c : lengths) {
        laser3d_sim_set_param_length(c.nLength);
        EXPECT_EQ(pDevice->Init3D(), c.nRet) << c.nLength;
        EXPECT_EQ(pDevice->Is3D(), c.nRet == RET_SUCCESS) << c.nLength;
        // Released after every case, so each Init3D starts from a camera that is not in 3D mode.
        pDevice->Release3D();
    }
    // Back to the normal length, so that the altered block below is the only cause of failure.
    laser3d_sim_set_param_length(0);
    // A block without its magic never reaches the library.
    uint8_t byNotMagic = 0x5B;
    // Overwrites one byte of the stored block in camera 0's simulated EEPROM; the write returns
    // the number of bytes written.
    ASSERT_EQ(mlsim_eeprom_write(0, 0x3F900, &byNotMagic, 1), 1);
    const int32_t nHandles = laser3d_sim_open_handles();
    EXPECT_EQ(pDevice->Init3D(), RET_FATALERROR);
    // A refused block opens no library handle.
    EXPECT_EQ(laser3d_sim_open_handles(), nHandles);
    // 3D calls on a camera that never entered 3D mode return RET_3DNOTINIT, even with null output
    // pointers.
    EXPECT_EQ(ZDQ3D_GetRoiMax(0, nullptr, nullptr), RET_3DNOTINIT);
    EXPECT_EQ(ZDQ3D_SetRoi(0, 0, 0, 10, 10), RET_3DNOTINIT);
    EXPECT_EQ(ZDQ3D_StartAcquisition(0), RET_3DNOTINIT);
    EXPECT_EQ(ZDQ3D_Inital(), RET_FAIL) << "no camera went into 3D mode";
}

TEST_F(Laser3DCameraTest, CameraWithoutTheMemoryKindIsNot3D) {
    CDevice& device = Open(kTypeMono2592);
    // A plain monochrome camera is refused with RET_NOTSUPPORT and stays out of 3D mode.
    EXPECT_EQ(device.Init3D(), RET_NOTSUPPORT);
    EXPECT_FALSE(device.Is3D());
}

// The exports that hand on to another export log their own lines.
TEST_F(Laser3DCameraTest, ForwardingExportsLogTheirOwnLines) {
    Open3D();
    const std::string path = ScratchPath("laser3d-usercall.log");
    std::remove(path.c_str());
    // Swaps the global log for one writing to a scratch file. Deleting it before reading closes
    // the file, and the saved log is put back so later tests log as before.
    CLog* pSaved = g_pLog;
    g_pLog = new CLog(plat::WideFromUtf8(path));
    int a = 0, b = 0, c = 0, d = 0;
    unsigned short w = 0;
    float f = 0.0f;
    ZDQ3D_GetAPIVersion(&a, &b, &c, &d);
    ZDQ3D_GetDeviceCount(&a);
    ZDQ3D_GetDeviceInformation(0, &a, &b, &w);
    ZDQ3D_SetExposureTime(0, 2.5f);
    ZDQ3D_GetExposureTime(0, &f);
    ZDQ3D_GetGainRange(0, &a, &b);
    ZDQ3D_SetGain(0, 3);
    ZDQ3D_GetGain(0, &a);
    delete g_pLog;
    g_pLog = pSaved;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    for (const char* pszName :
         {"ZDQ3D_GetAPIVersion", "ZDQ3D_GetDeviceCount", "ZDQ3D_GetDeviceInformation",
          "ZDQ3D_SetExposureTime", "ZDQ3D_GetExposureTime", "ZDQ3D_GetGainRange", "ZDQ3D_SetGain",
          "ZDQ3D_GetGain"}) {
        // Each export must log its own entry line "ZDQAPI::++name" and exit line "ZDQAPI::--name,
        // nRet=1". SetGain's entry line also shows its arguments.
        EXPECT_NE(text.str().find(std::string("ZDQAPI::++") + pszName), std::string::npos)
            << pszName;
        EXPECT_NE(text.str().find(std::string("ZDQAPI::--") + pszName + ", nRet=1"),
                  std::string::npos)
            << pszName;
    }
    EXPECT_NE(text.str().find("ZDQAPI::++ZDQ3D_SetGain(0, 3)."), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(Laser3DCameraTest, RoiIsCutToTheAreaAndReachesTheLibrary) {
    CDevice& device = Open3D();
    const struct {
        int x, y, w, h;
        int nRet, wantX, wantY, wantW, wantH;
    } cases[] = {
        {64, 16, 512, 64, RET_SUCCESS, 64, 16, 512, 64},
        {4096, 16, 512, 64, RET_SUCCESS, 0, 16, 512, 64},  // start beyond the area: 0
        {-8, 300, 512, 64, RET_SUCCESS, 0, 0, 512, 64},
        {1792, 0, 1024, 512, RET_SUCCESS, 1792, 0, 256, 256},  // cut to the area
        {0, 0, 0, 64, RET_FAIL, 1792, 0, 256, 256},
        {0, 0, 512, -1, RET_FAIL, 1792, 0, 256, 256},
    };
    // Worked cases on the 2048 by 256 area. A start beyond the area or below 0 becomes 0, and a y
    // of 300 becomes 0. From column 1792 only 2048 - 1792 = 256 columns remain, and 512 rows are
    // cut to 256. A zero width or negative height returns RET_FAIL and keeps the previous case's
    // ROI.
    for (const auto& c : cases) {
        EXPECT_EQ(ZDQ3D_SetRoi(0, c.x, c.y, c.w, c.h), c.nRet) << c.x << "," << c.y;
        int x = -1, y = -1, w = -1, h = -1;
        ASSERT_EQ(ZDQ3D_GetRoi(0, &x, &y, &w, &h), RET_SUCCESS);
        EXPECT_EQ(std::vector<int>({x, y, w, h}),
                  std::vector<int>({c.wantX, c.wantY, c.wantW, c.wantH}))
            << c.x << "," << c.y;
        // After every case, including refused ones, the ROI held by the simulated library under
        // the run handle must match what GetRoi reports.
        int32_t lib[4] = {};
        ASSERT_EQ(
            laser3d_sim_roi(device.State3D().ullRunHandle, &lib[0], &lib[1], &lib[2], &lib[3]), 1);
        EXPECT_EQ(std::vector<int>({lib[0], lib[1], lib[2], lib[3]}),
                  std::vector<int>({c.wantX, c.wantY, c.wantW, c.wantH}));
    }
}

TEST_F(Laser3DCameraTest, SettingsTheirRangesAndCodes) {
    CDevice& device = Open3D();
    // The profile count is accepted only from 1 to 65535, and it lands in wCap[3] of the FPGA
    // shadow.
    EXPECT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 0), RET_PARAMERROR);
    EXPECT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 65536), RET_PARAMERROR);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 65535), RET_SUCCESS);
    int nProfiles = 0;
    ASSERT_EQ(ZDQ3D_GetMaxNumberOfProfilesToCapture(0, &nProfiles), RET_SUCCESS);
    EXPECT_EQ(nProfiles, 65535);
    EXPECT_EQ(device.Fpga().ShadowCopy().wCap[3], 65535);
    // Without the 3D register capability, both the profile count and the start-trigger read are
    // refused with RET_NOTSUPPORT, the latter even with null outputs.
    device.Capability().Set(FpgaCap::bm3DRegisters, 0);
    EXPECT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 10), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ3D_GetStartTrigger(0, nullptr, nullptr, nullptr), RET_NOTSUPPORT);

    EXPECT_EQ(ZDQ3D_SetZMap(0, 2.0f, 2.0f), RET_PARAMERROR) << "an empty range maps nothing";
    // The minimum must lie below the maximum, and a NaN bound is refused.
    EXPECT_EQ(ZDQ3D_SetZMap(0, 3.0f, 2.0f), RET_PARAMERROR);
    EXPECT_EQ(ZDQ3D_SetZMap(0, NAN, 2.0f), RET_PARAMERROR);
    ASSERT_EQ(ZDQ3D_SetZMap(0, -1.0f, 2.0f), RET_SUCCESS);
    float fMin = 0, fMax = 0;
    ASSERT_EQ(ZDQ3D_GetZMap(0, &fMin, &fMax), RET_SUCCESS);
    EXPECT_FLOAT_EQ(fMin, -1.0f);
    // The Y resolution must be positive.
    EXPECT_EQ(ZDQ3D_SetYResolution(0, 0.0f), RET_PARAMERROR);
    EXPECT_EQ(ZDQ3D_SetYResolution(0, -2.0f), RET_PARAMERROR);
    // Mode 5 fails, and mode 1 needs the fixed-frame-rate capability; after both refusals the mode
    // still reads 0.
    EXPECT_EQ(ZDQ3D_SetDataTriggerMode(0, 5), RET_FAIL);
    device.Capability().Set(FpgaCap::bmTriggerModeFixedFrameRate, 0);
    EXPECT_EQ(ZDQ3D_SetDataTriggerMode(0, 1), RET_NOTSUPPORT);
    int nMode = -1;
    ASSERT_EQ(ZDQ3D_GetDataTriggerMode(0, &nMode), RET_SUCCESS);
    EXPECT_EQ(nMode, 0);
}

TEST_F(Laser3DCameraTest, LaserModeDrivesTheOutputPin) {
    Open3D();
    // Reads two FPGA registers of camera 0 and returns bits 8-9 of the first and bit 8 of the
    // second, the fields that the laser mode changes.
    const auto pins = [] {
        uint16_t wMode = 0, wStatus = 0;
        mlsim_fpga_read(0, 29, &wMode);
        mlsim_fpga_read(0, 30, &wStatus);
        return std::make_pair((wMode >> 8) & 3, (wStatus >> 8) & 1);
    };
    int nMode = -1;
    ASSERT_EQ(ZDQ3D_LaserModeSet(0, 1), RET_SUCCESS);
    // Mode 1 sets the first field to 1 with the second at 1; mode 0 keeps the first field at 1 and
    // clears the second.
    EXPECT_EQ(pins(), std::make_pair(1, 1));
    ASSERT_EQ(ZDQ3D_LaserModeGet(0, &nMode), RET_SUCCESS);
    EXPECT_EQ(nMode, 1);
    ASSERT_EQ(ZDQ3D_LaserModeSet(0, 0), RET_SUCCESS);
    EXPECT_EQ(pins(), std::make_pair(1, 0));
    // The strobe drives the laser: output pins in strobe mode, on and inverted.
    ASSERT_EQ(ZDQ3D_LaserModeSet(0, 2), RET_SUCCESS);
    EXPECT_EQ(pins().first, 0);
    unsigned char bOn = 0, bInvert = 0;
    ASSERT_EQ(ZDQ_FlashEnableGet(0, &bOn), RET_SUCCESS);
    ASSERT_EQ(ZDQ_FlashInvertGet(0, &bInvert), RET_SUCCESS);
    EXPECT_TRUE(bOn && bInvert);
    ASSERT_EQ(ZDQ3D_LaserModeGet(0, &nMode), RET_SUCCESS);
    EXPECT_EQ(nMode, 2);
}

TEST_F(Laser3DCameraTest, StartAndDataTriggers) {
    CDevice& device = Open3D();
    const struct {
        bool bEnable;
        int nEdge, nStartEndMode;
    } starts[] = {{true, 0, 1}, {true, 1, 2}, {true, 7, 2}, {false, 0, 0}};
    // Enabled with edge 0 gives start/end mode 1, and any other edge (1 or 7) gives 2; disabled
    // gives 0. The getter reports off only for mode 0 and edge 0 only for mode 1, so a disabled
    // trigger reads back edge 1.
    for (const auto& c : starts) {
        ASSERT_EQ(ZDQ3D_SetStartTrigger(0, 0, c.bEnable, c.nEdge), RET_SUCCESS);
        int nMode = -1;
        ASSERT_EQ(ZDQ_StartEndModeGet(0, &nMode), RET_SUCCESS);
        EXPECT_EQ(nMode, c.nStartEndMode) << c.bEnable << " " << c.nEdge;
        int nZero = -1, nEdge = -1;
        bool bOff = false;
        ASSERT_EQ(ZDQ3D_GetStartTrigger(0, &nZero, &bOff, &nEdge), RET_SUCCESS);
        EXPECT_EQ(bOff, c.nStartEndMode == 0);
        EXPECT_EQ(nEdge, c.nStartEndMode == 1 ? 0 : 1);
    }
    ASSERT_EQ(ZDQ3D_SetStartTriggerParameters(0, 12, 34), RET_SUCCESS);
    int nFilter = 0, nDelay = 0;
    ASSERT_EQ(ZDQ3D_GetStartTriggerParameters(0, &nFilter, &nDelay), RET_SUCCESS);
    EXPECT_EQ(nFilter, 12);
    EXPECT_EQ(nDelay, 34);

    // External data triggering needs the external-trigger capability and both edge capabilities.
    device.Capability().Set(FpgaCap::bmTriggerModeExternal, 1);
    device.Capability().Set(FpgaCap::bmTriggerMethodNegedge, 1);
    device.Capability().Set(FpgaCap::bmTriggerMethodPosedge, 1);
    ASSERT_EQ(ZDQ3D_SetDataTriggerMode(0, 2), RET_SUCCESS);
    int nMode = -1;
    ASSERT_EQ(ZDQ3D_GetDataTriggerMode(0, &nMode), RET_SUCCESS);
    EXPECT_EQ(nMode, 2);
    ASSERT_EQ(ZDQ3D_SetDataTriggerExternalTriggerParameters(0, 3, 40, 5, 1), RET_SUCCESS);
    int nPeriod = 0, nEdge = -1;
    nDelay = nFilter = 0;
    ASSERT_EQ(ZDQ3D_GetDataTriggerExternalTriggerParameters(0, &nPeriod, &nDelay, &nFilter, &nEdge),
              RET_SUCCESS);
    EXPECT_EQ(std::vector<int>({nPeriod, nDelay, nFilter, nEdge}), std::vector<int>({3, 40, 5, 1}));
    // The same parameters with a period of 300 fail, while a period of 3 fit.
    EXPECT_EQ(ZDQ3D_SetDataTriggerExternalTriggerParameters(0, 300, 40, 5, 1), RET_FAIL)
        << "a period of 300 signals does not fit";
    ASSERT_EQ(ZDQ3D_SetDataTriggerMode(0, 0), RET_SUCCESS);
}

// Results of the callbacks, filled on the processing thread.
struct Recorder {
    // Guards every field except the two atomics. Profile, cloud and cloud-image callbacks notify
    // changed so WaitFor re-checks its predicate; live frames do not notify.
    std::mutex mutex;
    std::condition_variable changed;
    // One profile callback's arguments, with its points copied.
    struct Profile {
        int nPoints;
        double dY;
        int nIndex;
        int nLost;
        std::vector<int> x;
        std::vector<float> z;
    };
    std::vector<Profile> profiles;
    // The watermark of every live frame, in arrival order.
    std::vector<uint32_t> liveMarks;
    // nClouds counts every cloud callback, but only the first cloud's data is kept in the fields
    // below.
    int nClouds = 0;
    int nCloudPoints = 0, nCloudProfiles = 0, nCloudLost = 0;
    std::vector<int> cloudX;
    std::vector<float> cloudY, cloudZ;
    std::vector<uint8_t> cloudImage;
    int nCloudImageWidth = 0, nCloudImageHeight = 0;
    // How many live callbacks remain to be slowed by 5 ms each.
    std::atomic<int> nSlowFrames{0};
    // The profile index at which OnProfile makes the simulator skip signals, once; -1 means never.
    std::atomic<int> nSkipAtProfile{-1};

    template <typename Predicate>
    bool WaitFor(Predicate&& predicate) {
        // The predicate runs under the mutex. WaitFor returns false after kPatience, so an
        // ASSERT_TRUE fails instead of hanging.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return predicate(); });
    }
};

void OnLive(int, unsigned char* pImage, int, int, int, void* pContext) {
    auto* r = static_cast<Recorder*>(pContext);
    // Sleeps before taking the lock, so the processing thread is held up while the test thread can
    // still read the Recorder.
    if (r->nSlowFrames.load() > 0) {
        r->nSlowFrames.fetch_sub(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> lock(r->mutex);
    // Live frames begin with the frame header, so ReadFrameStamp gives each frame's watermark.
    r->liveMarks.push_back(ReadFrameStamp(pImage).nWaterMark);
}

void OnProfile(int, int nPoints, double dY, int nProfile, int* pX, float* pZ, int nLost,
               void* pContext) {
    auto* r = static_cast<Recorder*>(pContext);
    if (nProfile == r->nSkipAtProfile.load()) {
        // Reset after use so the skip is asked for only once.
        mlsim_skip_signals(0, 2);  // some frame after this one comes 3 signals later
        r->nSkipAtProfile = -1;
    }
    std::lock_guard<std::mutex> lock(r->mutex);
    // Copies the points so they outlive the callback's arguments.
    r->profiles.push_back({nPoints, dY, nProfile, nLost, std::vector<int>(pX, pX + nPoints),
                           std::vector<float>(pZ, pZ + nPoints)});
    r->changed.notify_all();
}

void OnCloud(int, int nPoints, int nProfiles, int* pX, float* pY, float* pZ, int nLost,
             void* pContext) {
    auto* r = static_cast<Recorder*>(pContext);
    std::lock_guard<std::mutex> lock(r->mutex);
    // Only the first cloud is stored; later clouds only raise the count.
    if (r->nClouds++ == 0) {
        r->nCloudPoints = nPoints;
        r->nCloudProfiles = nProfiles;
        r->nCloudLost = nLost;
        r->cloudX.assign(pX, pX + nPoints);
        r->cloudY.assign(pY, pY + nPoints);
        r->cloudZ.assign(pZ, pZ + nPoints);
    }
    r->changed.notify_all();
}

void OnCloudImage(int, unsigned char* pImage, int nWidth, int nHeight, int, void* pContext) {
    auto* r = static_cast<Recorder*>(pContext);
    std::lock_guard<std::mutex> lock(r->mutex);
    // Only the first cloud image is kept, one byte per pixel, width times height bytes.
    if (r->cloudImage.empty()) {
        r->cloudImage.assign(pImage, pImage + static_cast<size_t>(nWidth) * nHeight);
        r->nCloudImageWidth = nWidth;
        r->nCloudImageHeight = nHeight;
    }
    r->changed.notify_all();
}

class Laser3DAcquisitionTest : public Laser3DCameraTest {
  protected:
    // Registers all four callbacks on one Recorder. Registration is refused while acquiring, so
    // this must come before the start.
    void Register(Recorder& r) {
        ASSERT_EQ(ZDQ3D_RegisterLiveImageCB(0, OnLive, &r), RET_SUCCESS);
        ASSERT_EQ(ZDQ3D_RegisterProfileDataCB(0, OnProfile, &r), RET_SUCCESS);
        ASSERT_EQ(ZDQ3D_RegisterPointCloudDataCB(0, OnCloud, &r), RET_SUCCESS);
        ASSERT_EQ(ZDQ3D_RegisterPointCloudImageCB(0, OnCloudImage, &r), RET_SUCCESS);
    }
};

TEST_F(Laser3DAcquisitionTest, CloudFollowsTheHeightProfile) {
    Open3D();
    // 256 columns by 128 rows at the area's origin and 20 profiles per cloud. Invalid points are
    // kept, and each signal advances Y by 0.5. The image maps Z over 0..5, and the threshold is
    // one the simulated line passes.
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 256, 128), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 20), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetObliterateInvalidData(0, false), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetYResolution(0, 0.5f), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetZMap(0, 0.0f, 5.0f), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_Set3DLaserLineBrightnessThreshold(0, 100), RET_SUCCESS);
    Recorder r;
    Register(r);
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    // A second start while running succeeds and changes nothing, but the ROI, callbacks and
    // profile count are refused with RET_ILLEGALOPERATION.
    EXPECT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS) << "already running";
    EXPECT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 128), RET_ILLEGALOPERATION);
    EXPECT_EQ(ZDQ3D_RegisterLiveImageCB(0, nullptr, nullptr), RET_ILLEGALOPERATION);
    EXPECT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 5), RET_ILLEGALOPERATION);
    // The cloud's image follows the cloud: a stop between the two would
    // leave it out.
    ASSERT_TRUE(r.WaitFor([&] { return r.nClouds > 0 && r.nCloudImageWidth > 0; }));
    ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
    EXPECT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS) << "already stopped";

    std::lock_guard<std::mutex> lock(r.mutex);
    ASSERT_EQ(r.nCloudProfiles, 20);
    ASSERT_EQ(r.nCloudPoints, 20 * 256);
    EXPECT_EQ(r.nCloudLost, 0);
    // Every point lies on the simulator's line for its signal: Y is the
    // signal count since the first profile times 0.5.
    const uint32_t nFirst = r.liveMarks.at(0);
    int nWrong = 0;
    for (size_t i = 0; i < r.cloudZ.size(); ++i) {
        const int c = static_cast<int>(i % 256);
        const uint32_t s = nFirst + static_cast<uint32_t>(std::lround(r.cloudY[i] / 0.5f));
        nWrong += r.cloudX[i] != c;
        nWrong += std::fabs(r.cloudZ[i] - ExpectedZ(kAreaColumn + c, s)) > 1e-4f;
    }
    EXPECT_EQ(nWrong, 0);
    // With no signal lost, the 20th profile's Y is 19 × 0.5 = 9.5.
    EXPECT_FLOAT_EQ(r.cloudY.back(), 19 * 0.5f);
    // The cloud image maps Z over 0..5.
    ASSERT_EQ(r.nCloudImageWidth, 256);
    ASSERT_EQ(r.nCloudImageHeight, 20);
    EXPECT_EQ(r.cloudImage[5], HeightToGrey(r.cloudZ[5], 0.0f, 5.0f));
}

TEST_F(Laser3DAcquisitionTest, LostSignalsPerProfileAndPerCloud) {
    Open3D();
    // 200 profiles per cloud, and the simulator skips signals once, at profile 10.
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 128), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 200), RET_SUCCESS);
    Recorder r;
    r.nSkipAtProfile = 10;
    Register(r);
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    ASSERT_TRUE(r.WaitFor([&] { return r.nClouds > 0; }));
    ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);

    std::lock_guard<std::mutex> lock(r.mutex);
    int nWithLoss = 0;
    // For each profile after the first, its Y step from the previous profile, rounded, is one more
    // than the signals it reports lost. A step of 1 means 0 lost, and the skip makes exactly one
    // step of 3, reported as 2 lost. The cloud's loss sums its profiles', giving 2.
    for (size_t i = 1; i < 200; ++i) {
        const Recorder::Profile& p = r.profiles[i];
        ASSERT_EQ(p.nIndex, static_cast<int>(i));
        const int nStep = static_cast<int>(std::lround(p.dY - r.profiles[i - 1].dY));
        EXPECT_EQ(p.nLost, nStep - 1) << i;
        nWithLoss += p.nLost == 2;
    }
    EXPECT_EQ(nWithLoss, 1);
    EXPECT_EQ(r.nCloudLost, 2);
}

TEST_F(Laser3DAcquisitionTest, ObliterateDropsInvalidPoints) {
    Open3D();
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 128), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 3), RET_SUCCESS);
    const struct {
        bool bObliterate;
        int nThreshold;
        int nProfilePoints;
    } cases[] = {{true, 100, 128}, {true, 255, 0}, {false, 255, 128}};
    for (const auto& c : cases) {
        ASSERT_EQ(ZDQ3D_SetObliterateInvalidData(0, c.bObliterate), RET_SUCCESS);
        ASSERT_EQ(ZDQ3D_Set3DLaserLineBrightnessThreshold(0, c.nThreshold), RET_SUCCESS);
        // A fresh Recorder, registered again for each case, so results from different cases never
        // mix.
        Recorder r;
        Register(r);
        ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
        ASSERT_TRUE(r.WaitFor([&] { return r.nClouds > 0; }));
        ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const Recorder::Profile& p : r.profiles) {
            EXPECT_EQ(p.nPoints, c.nProfilePoints) << c.bObliterate << " " << c.nThreshold;
            if (c.nThreshold == 255) {
                for (float z : p.z) {
                    EXPECT_EQ(z, kInvalidHeight);
                }
            }
        }
        // The cloud holds its 3 profiles' points.
        EXPECT_EQ(r.nCloudPoints, 3 * c.nProfilePoints);
    }
}

TEST_F(Laser3DAcquisitionTest, SlowCallbackWithAFullRingLosesNoCaughtFrame) {
    Open3D();
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 64), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 150), RET_SUCCESS);
    Recorder r;
    r.nSlowFrames = 80;  // the capture thread fills the ring and waits
    Register(r);
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    ASSERT_TRUE(r.WaitFor([&] { return r.nClouds > 0; }));
    ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
    std::lock_guard<std::mutex> lock(r.mutex);
    // At least one cloud's worth of live frames arrived.
    ASSERT_GE(r.liveMarks.size(), 150u);
    float fRate = 0.0f;
    ASSERT_EQ(ZDQ3D_GetTransmissionRate(0, &fRate), RET_SUCCESS);
    EXPECT_GT(fRate, 0.0f) << "measured over the set";
    ASSERT_EQ(ZDQ3D_GetExternalTriggerRate(0, &fRate), RET_SUCCESS);
    EXPECT_GT(fRate, 0.0f);
    // Watermarks rise by exactly 1 from each live frame to the next, so none was dropped while the
    // ring was full, and the cloud reports no loss.
    for (size_t i = 1; i < r.liveMarks.size(); ++i) {
        ASSERT_EQ(r.liveMarks[i], r.liveMarks[i - 1] + 1) << "frame " << i;
    }
    EXPECT_EQ(r.nCloudLost, 0);
}

// A stop asked for while a profile callback runs: the callbacks that would
// follow it for that profile and its cloud are not called.
struct StopRecorder {
    // bInCallback is set when profile 3's callback begins to block, and bStopAsked is set by the
    // test just before it stops. bReturned is set as that callback returns, and nAfterwards counts
    // each callback of any kind that runs after that.
    std::atomic<bool> bInCallback{false};
    std::atomic<bool> bStopAsked{false};
    std::atomic<bool> bReturned{false};
    std::atomic<int> nAfterwards{0};
};

void BlockingProfile(int, int, double, int nProfile, int*, float*, int, void* pContext) {
    auto* r = static_cast<StopRecorder*>(pContext);
    if (r->bReturned) {
        ++r->nAfterwards;
        return;
    }
    // Only profile 3, the last of the cloud's four (0..3), blocks; the others return at once.
    if (nProfile != 3) {
        return;
    }
    r->bInCallback = true;
    // Waits up to about one second for the stop to be asked, then 50 ms more so that the stop call
    // is already under way.
    for (int i = 0; i < 1000 && !r->bStopAsked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Room for the stop to reach its request.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    r->bReturned = true;
}

void CountAfterwards(int, unsigned char*, int, int, int, void* pContext) {
    auto* r = static_cast<StopRecorder*>(pContext);
    if (r->bReturned) {
        ++r->nAfterwards;
    }
}

void CountCloudAfterwards(int, int, int, int*, float*, float*, int, void* pContext) {
    // Adapts the cloud callback's signature to the shared counter.
    CountAfterwards(0, nullptr, 0, 0, 0, pContext);
}

TEST_F(Laser3DAcquisitionTest, AStopDuringAProfileCallbackSkipsTheCallbacksAfterIt) {
    Open3D();
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 32), RET_SUCCESS);
    // The profile callback is on the cloud's last profile.
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 4), RET_SUCCESS);
    StopRecorder r;
    ASSERT_EQ(ZDQ3D_RegisterProfileDataCB(0, BlockingProfile, &r), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_RegisterProfileImageCB(0, CountAfterwards, &r), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_RegisterPointCloudDataCB(0, CountCloudAfterwards, &r), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_RegisterPointCloudImageCB(0, CountAfterwards, &r), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return r.bInCallback.load(); }));
    // The stop is asked while profile 3's callback blocks. StopAcquisition must return only after
    // that callback has returned, and no profile image, cloud or cloud image callback may follow
    // it.
    r.bStopAsked = true;
    ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
    EXPECT_TRUE(r.bReturned);
    EXPECT_EQ(r.nAfterwards, 0);
}

TEST_F(Laser3DAcquisitionTest, RepeatedStartAndStop) {
    Open3D();
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 32), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 4), RET_SUCCESS);
    Recorder r;
    Register(r);
    // 15 rounds. Rounds 0, 3, 6, 9 and 12 wait for a new cloud; the others stop at once, often
    // before a whole cloud is made.
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
        if (i % 3 == 0) {
            // The count is read under the mutex before the wait, so the wait is for a cloud made
            // in this round.
            const int nBefore = [&] {
                std::lock_guard<std::mutex> lock(r.mutex);
                return r.nClouds;
            }();
            ASSERT_TRUE(r.WaitFor([&] { return r.nClouds > nBefore; }));
        }
        ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
    }
    // The camera is closed while acquiring: the close stops the threads.
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    EXPECT_EQ(ZDQ3D_UnInitial(), RET_SUCCESS);
}

// The processor time this process has used, in seconds.
double ProcessCpuSeconds() {
    timespec now{};
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of all the process's threads, including
    // the capture thread.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A camera closed under a running acquisition: the capture thread waits
// without using the processor (it asked for frames again at once, a whole
// core, before), a camera opened again goes on giving profiles, and the stop
// still ends the threads of a closed camera.
TEST_F(Laser3DAcquisitionTest, AClosedCameraLeavesTheAcquisitionIdleUntilItsStop) {
    Open3D();
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 32), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 4), RET_SUCCESS);
    Recorder r;
    Register(r);
    auto profileCount = [&] {
        std::lock_guard<std::mutex> lock(r.mutex);
        return r.profiles.size();
    };
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    ASSERT_TRUE(r.WaitFor([&] { return !r.profiles.empty(); }));

    ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
    const double dCpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double dCpu = ProcessCpuSeconds() - dCpuBefore;
    const double dWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    // Over about 3 s of wall time, the whole process must use less than 20% of one processor,
    // under 0.6 s.
    EXPECT_LT(dCpu, 0.2 * dWall) << "processor seconds in " << dWall << " s after the close";

    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
    const size_t nBefore = profileCount();
    // After reopening, at least 3 new profiles must arrive within kPatience.
    EXPECT_TRUE(r.WaitFor([&] { return r.profiles.size() >= nBefore + 3; }))
        << "no profiles after the camera was opened again";

    ASSERT_EQ(ZDQ_Close(0), RET_SUCCESS);
    // The stop also ends the threads of a run whose camera is closed; 300 ms later the profile
    // count must not have moved.
    EXPECT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
    const size_t nAtStop = profileCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(profileCount(), nAtStop) << "a thread outlived the stop";
    ASSERT_EQ(ZDQ_Open(0), RET_SUCCESS);
}

// Starts and stops from two threads while a third changes and reads the
// settings: one run at a time, and no setting changes under a run or a
// getter (a second run over the first's buffers, and torn settings, before).
TEST_F(Laser3DAcquisitionTest, StartsStopsAndSettingsFromSeveralThreads) {
    Open3D();
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 32), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 4), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetZMap(0, 0.0f, 1.0f), RET_SUCCESS);
    Recorder r;
    Register(r);
    std::atomic<bool> bDone{false};
    std::atomic<int> nTorn{0};
    std::vector<std::thread> threads;
    // Each of two threads starts and stops 20 times, 2 ms apart. A start during the other thread's
    // run returns success, and either thread's stop may end that run, so only return codes are
    // checked.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                EXPECT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
            }
        });
    }
    // Keeps setting ZMap to (m, m + 1) for m in 0..6 and the Y resolution to 0.5, 1.5 or 2.5, and
    // reads both back. Small integers make max - min exactly 1.0 in float, so any other difference
    // is a torn read.
    threads.emplace_back([&] {
        for (int i = 0; !bDone; ++i) {
            const float fMin = static_cast<float>(i % 7);
            ZDQ3D_SetZMap(0, fMin, fMin + 1.0f);
            ZDQ3D_SetYResolution(0, 0.5f + static_cast<float>(i % 3));
            float fGotMin = 0.0f, fGotMax = 0.0f, fResolution = 0.0f;
            ZDQ3D_GetZMap(0, &fGotMin, &fGotMax);
            ZDQ3D_GetYResolution(0, &fResolution);
            nTorn += fGotMax - fGotMin != 1.0f ? 1 : 0;
        }
    });
    // Only the start/stop threads are joined before bDone is set, so the settings thread runs for
    // their whole life.
    threads[0].join();
    threads[1].join();
    bDone = true;
    threads[2].join();
    EXPECT_EQ(nTorn, 0);
    // The final stop succeeds whether or not a run is still going.
    EXPECT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
}

// The ring of a running acquisition holds 8-bit frames of the window it
// started with: the 16-bit switch is refused until the stop, and the
// acquisition goes on making clouds, of more profiles than the ring holds.
TEST_F(Laser3DAcquisitionTest, TheSixteenBitSwitchWaitsForTheStop) {
    CDevice& device = Open3D();
    // The capability is on, so the switch below is refused only because of the run.
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 32), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 4), RET_SUCCESS);
    Recorder r;
    Register(r);
    ASSERT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
    EXPECT_EQ(ZDQ_SetData16Bits(0, true), RET_ILLEGALOPERATION);
    // Switching off while already off is allowed during the run.
    EXPECT_EQ(ZDQ_SetData16Bits(0, false), RET_SUCCESS) << "already off";
    const int nBefore = [&] {
        std::lock_guard<std::mutex> lock(r.mutex);
        return r.nClouds;
    }();
    // More than 20 further clouds of 4 profiles each must arrive while the switch stays refused.
    EXPECT_TRUE(r.WaitFor([&] { return r.nClouds > nBefore + 20; }));
    ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
    bool bOn = false;
    // The refused switch left 16-bit mode off, and after the stop it can be turned on.
    ASSERT_EQ(ZDQ_GetData16Bits(0, &bOn), RET_SUCCESS);
    EXPECT_FALSE(bOn);
    EXPECT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS) << "after the stop";
}

// A start sizes its ring in the control turn, where the 16-bit switch
// changes the frames: it waits while another call holds the turn, and a
// switch on another thread either comes first (the start is refused) or
// after (the switch is refused). No run starts with 16-bit frames on (the
// thread sanitizer build sees a start that reads the state beside a switch).
TEST_F(Laser3DAcquisitionTest, TheStartAndThe16BitSwitchTakeTurns) {
    CDevice& device = Open3D();
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    ASSERT_EQ(ZDQ3D_SetRoi(0, 0, 0, 128, 32), RET_SUCCESS);
    ASSERT_EQ(ZDQ3D_SetMaxNumberOfProfilesToCapture(0, 4), RET_SUCCESS);
    std::atomic<bool> bReturned{false};
    std::thread start;
    {
        // Holds the device's control turn while another thread starts. The start must still be
        // blocked 200 ms later, and it proceeds when this block releases the turn.
        TurnLockGuard control(device.ControlLock());
        start = std::thread([&] {
            EXPECT_EQ(ZDQ3D_StartAcquisition(0), RET_SUCCESS);
            bReturned = true;
        });
        // Long enough for a start that ignores the turn to have returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(bReturned) << "the start sized its ring during another call's turn";
    }
    // Joined after the turn is released; the start itself must have succeeded.
    start.join();
    ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);

    constexpr int kRounds = 30;
    std::atomic<bool> bDone{false};
    // Toggles 16-bit mode without pause until bDone, racing the starts below.
    std::thread switcher([&] {
        for (int i = 0; !bDone; ++i) {
            ZDQ_SetData16Bits(0, i % 2 == 0);
        }
    });
    int nStarted = 0, nStartedWith16Bits = 0;
    for (int i = 0; i < kRounds; ++i) {
        // Each start either runs or is refused. During a run the switch cannot turn 16-bit mode
        // on, so the flag read before the stop shows whether the run started with 16-bit frames.
        const int nRet = ZDQ3D_StartAcquisition(0);
        EXPECT_TRUE(nRet == RET_SUCCESS || nRet == RET_ILLEGALOPERATION) << nRet;
        if (nRet == RET_SUCCESS) {
            ++nStarted;
            bool bOn = false;
            ASSERT_EQ(ZDQ_GetData16Bits(0, &bOn), RET_SUCCESS);
            nStartedWith16Bits += bOn ? 1 : 0;
            ASSERT_EQ(ZDQ3D_StopAcquisition(0), RET_SUCCESS);
        }
    }
    bDone = true;
    switcher.join();
    // For information only; how many rounds run depends on timing.
    std::printf("%d of %d starts ran\n", nStarted, kRounds);
    EXPECT_EQ(nStartedWith16Bits, 0);
}

TEST_F(Laser3DAcquisitionTest, StartRefusals) {
    CDevice& device = Open3D();
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    ASSERT_EQ(device.SetData16Bits(true), RET_SUCCESS);
    // 16-bit mode on refuses the start with RET_ILLEGALOPERATION.
    EXPECT_EQ(ZDQ3D_StartAcquisition(0), RET_ILLEGALOPERATION);
    ASSERT_EQ(device.SetData16Bits(false), RET_SUCCESS);
    // A profile count of 0 in the 3D state, which the setter itself refuses, makes the start fail
    // with RET_3DINITFAIL and leaves no acquisition running.
    device.State3D().nProfiles = 0;
    EXPECT_EQ(ZDQ3D_StartAcquisition(0), RET_3DINITFAIL);
    EXPECT_FALSE(device.Acquiring3D());
}

}  // namespace
