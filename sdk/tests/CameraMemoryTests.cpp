// Settings kept in the camera's memory, against simulated cameras of the
// three memory kinds: the parameter block (its pieces on the bus, the
// version gates, the round trip through a power cycle), the stored LUT and
// gamma LUT, the FPGA's gains and matrix, and what the opening reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "LutFileFixture.h"
#include "OpenedCamera.h"

namespace {

// Models by memory kind: a 2592 x 1944 colour camera with kind 1 (256 KiB,
// every stored item), a monochrome 2592 x 1944 camera with kind 2 and the
// FPGA's trigger modes, a 10-bit 2048 x 1536 colour camera with kind 2, and
// the station's camera with kind 0.
constexpr int kTypeKind1 = 52;
// Type numbers for the simulator profiles. The comment above says which camera each number stands
// for.
constexpr int kTypeKind2 = 32;
constexpr int kType10BitKind2 = 40;
constexpr int kTypeKind0 = kTypeMono2592;

// Address of the parameter block in kind 1 memory. The first piece written by ZDQ_ParamProgram
// must start here.
constexpr uint32_t kKind1Block = 0x3F080;
// Address of the parameter block in kind 2 memory. Blocks written by the version tests go here.
constexpr uint32_t kKind2Block = 0x3A80;
// Two-byte stored LUT length, low byte first. For example, 1024 is stored as the bytes 0x00, 0x04.
constexpr uint32_t kKind2LutLength = 0x28F0;
// The stored LUT data starts here, 16 bytes past its length field.
constexpr uint32_t kKind2Lut = 0x2900;

// Returns the vendor requests that device 0 logged with the given request code, in the order they
// were sent. Tests clear the journal just before the call they check, so only that call's requests
// are counted.
std::vector<MlSimJournalEntry> Requests(uint8_t byRequest) {
    std::vector<MlSimJournalEntry> found;
    for (const MlSimJournalEntry& entry : VendorJournal(0)) {
        if (entry.request == byRequest) {
            found.push_back(entry);
        }
    }
    return found;
}

// Reads bytes straight from the simulated memory, without going through the SDK. Checks therefore
// see what actually reached the device.
std::vector<uint8_t> SimMemory(uint32_t nAddress, uint32_t nLength) {
    std::vector<uint8_t> bytes(nLength);
    mlsim_eeprom_read(0, nAddress, bytes.data(), nLength);
    return bytes;
}

// A parameter block written field by field at the offsets of its layout.
struct Block {
    // Zero-initialised, so fields a case does not Put read as 0. Put does no bounds check, so
    // offset plus width must stay within 200.
    std::array<uint8_t, 200> bytes{};

    // Header: 'P', 'S', then the minor version before the major. Version 1.10 becomes the bytes
    // 'P', 'S', 10, 1, which is the head ZDQ_ParamProgram writes.
    Block(int nMajor, int nMinor) {
        bytes[0] = 'P';
        bytes[1] = 'S';
        bytes[2] = static_cast<uint8_t>(nMinor);
        bytes[3] = static_cast<uint8_t>(nMajor);
    }
    // Little-endian, nBytes bytes wide. For example, Put(160, 0x0009, 2) sets byte 160 to 0x09 and
    // byte 161 to 0x00.
    void Put(uint32_t nOffset, uint32_t nValue, int nBytes) {
        for (int i = 0; i < nBytes; ++i) {
            bytes[nOffset + i] = static_cast<uint8_t>(nValue >> (8 * i));
        }
    }
    // Copies the window the SDK holds now, so loading the block leaves that window as it was.
    void PutWindow(uint32_t nOffset, int nWhich) {
        int nCol = 0, nRow = 0, nCols = 0, nRows = 0, nAmCol = 0, nAmRow = 0;
        if (nWhich == kPreviewFov) {
            ZDQ_PreviewGetFieldOfView(0, &nCol, &nRow, &nCols, &nRows, &nAmCol, &nAmRow);
        } else {
            ZDQ_CaptureGetFieldOfView(0, &nCol, &nRow, &nCols, &nRows, &nAmCol, &nAmRow);
        }
        // Five 4-byte fields (column, row, width, height, nAmCol) take 20 bytes. The preview
        // window at 4 ends at 24, where the capture window starts. That one ends at 44, where the
        // exposure lines go.
        for (int i = 0; i < 5; ++i) {
            const int nValue[] = {nCol, nRow, nCols, nRows, nAmCol};
            Put(nOffset + 4 * i, static_cast<uint32_t>(nValue[i]), 4);
        }
    }
};

// Yields -1 when the read fails; the failure is also recorded as a test failure.
int Param(ZDQ_PARAM param) {
    int nValue = -1;
    EXPECT_EQ(ZDQ_GetParam(0, param, &nValue), RET_SUCCESS);
    return nValue;
}

class CameraMemoryTest : public OpenedCameraTest {};

// The 200-byte block goes out as 64 + 64 + 64 + 8. Each piece starts at a multiple of 64 and is at
// most 64 bytes long.
TEST_F(CameraMemoryTest, Kind1BlockGoesOutInPiecesThatNeverCrossAPage) {
    Open(kTypeKind1);
    mlsim_journal_clear(0);
    ASSERT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);
    const std::vector<MlSimJournalEntry> writes = Requests(0xD5);
    struct Piece {
        uint32_t nAddress, nLength;
    };
    const Piece expected[] = {{0x3F080, 64}, {0x3F0C0, 64}, {0x3F100, 64}, {0x3F140, 8}};
    ASSERT_EQ(writes.size(), std::size(expected));
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].request_type, 0x40);
        // The 32-bit memory address is split across the request's value field (high half) and
        // index field (low half).
        EXPECT_EQ(uint32_t(writes[i].value) << 16 | writes[i].index, expected[i].nAddress);
        EXPECT_EQ(writes[i].length, expected[i].nLength);
    }
    const std::vector<uint8_t> head = SimMemory(kKind1Block, 4);
    EXPECT_EQ(head, (std::vector<uint8_t>{'P', 'S', 10, 1}));

    // Read back the same way.
    mlsim_journal_clear(0);
    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), RET_SUCCESS);
    const std::vector<MlSimJournalEntry> reads = Requests(0xD4);
    ASSERT_EQ(reads.size(), std::size(expected));
    for (size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(uint32_t(reads[i].value) << 16 | reads[i].index, expected[i].nAddress);
        EXPECT_EQ(reads[i].length, expected[i].nLength);
    }

    // Erasing writes zeros over all 200 bytes. The block then lacks its 'P', 'S' header, and
    // loading is refused.
    EXPECT_EQ(ZDQ_ParamErase(0), RET_SUCCESS);
    EXPECT_EQ(SimMemory(kKind1Block, 200), std::vector<uint8_t>(200, 0));
    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), RET_FATALERROR);
}

// A kind 0 camera has no parameter block or description, only single bytes at fixed addresses.
TEST_F(CameraMemoryTest, Kind0KeepsSingleBytesOnly) {
    CDevice& device = Open(kTypeKind0);
    EXPECT_EQ(ZDQ_ParamProgram(0), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_ParamErase(0), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), RET_NOTSUPPORT);
    unsigned char description[16] = {};
    EXPECT_EQ(ZDQ_SerialsDescReadout(0, description), RET_NOTSUPPORT);

    // Only the low byte of the serial is kept: 0x1A7 lands as 0xA7 at address 8191.
    EXPECT_EQ(ZDQ_SetSerials(0, 0x1A7), RET_SUCCESS);
    EXPECT_EQ(SimMemory(8191, 1)[0], 0xA7);
    unsigned char bySerial = 0;
    EXPECT_EQ(ZDQ_GetSerials(0, &bySerial), RET_SUCCESS);
    EXPECT_EQ(bySerial, 0xA7);
    EXPECT_EQ(ZDQ_GetSerials(0, nullptr), RET_PARAMERROR);

    // The working mode as two single bytes, low byte first.
    unsigned short wMode = 0;
    // Refused until the firmware capability bit is set on the next line.
    EXPECT_EQ(ZDQ_WorkingModeProgram(0, 0x1234), RET_NOTSUPPORT);
    device.Capability().Set(FirmwareCap::bmProgramWorkingMode, 1);
    mlsim_journal_clear(0);
    EXPECT_EQ(ZDQ_WorkingModeProgram(0, 0x1234), RET_SUCCESS);
    // One request per byte: 0x1234 goes out as 0x34 to 8176 and 0x12 to 8177.
    EXPECT_EQ(Requests(0xC5).size(), 2u);
    EXPECT_EQ(SimMemory(8176, 2), (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(ZDQ_WorkingModeReadout(0, &wMode), RET_SUCCESS);
    EXPECT_EQ(wMode, 0x1234);
    EXPECT_EQ(ZDQ_WorkingModeReadout(0, nullptr), RET_PARAMERROR);
}

// What a stored block changes, by its version: the fields a version does
// not carry stay as they were.
struct GateCase {
    // Expected outcome of loading a block with this version. Each flag says whether that field was
    // taken from the block or kept at its opening value.
    int nMajor, nMinor;
    int nResult;
    bool bSteps1To5;   // exposure lines
    bool bTrigger;     // mode bits (trigger mode 1)
    int nMethod;       // trigger method read back
    bool bTimeOut;     // capture time-out
    bool bContrast;    // contrast
    int nSensitivity;  // sensitivity read back
};

class ParamBlockVersionTest : public CameraMemoryTest,
                              public ::testing::WithParamInterface<GateCase> {};

TEST_P(ParamBlockVersionTest, AppliesTheFieldsItsVersionCarries) {
    const GateCase& c = GetParam();
    Open(kTypeKind2);
    // Remembered so the test can tell whether the stored half was applied.
    const int nLinesBefore = Param(ZDQ_EXPOSURE_LINES);
    Block block(c.nMajor, c.nMinor);
    block.PutWindow(4, kPreviewFov);
    block.PutWindow(24, kCaptureFov);
    // Exposure lines, 4 bytes at 44, right after the capture window.
    block.Put(44, static_cast<uint32_t>(nLinesBefore / 2), 4);
    // Trigger mode 1 with method 2 in the layout of minors 4-6 (method in
    // bits 2-3), which today's layout reads as method 1.
    block.Put(160, 0x0009, 2);
    // Capture time-out, 4 bytes at 162; contrast, 4 bytes at 169; sensitivity, 1 byte at 185.
    block.Put(162, 1234, 4);
    block.Put(169, 20, 4);
    block.Put(185, 3, 1);
    ASSERT_EQ(mlsim_eeprom_write(0, kKind2Block, block.bytes.data(), 200), 1);

    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), c.nResult);
    EXPECT_EQ(Param(ZDQ_EXPOSURE_LINES), c.bSteps1To5 ? nLinesBefore / 2 : nLinesBefore);
    int nMode = -1, nMethod = -1, nSensitivity = -1;
    ZDQ_TriggerModeGet(0, &nMode);
    ZDQ_TriggerMethodGet(0, &nMethod);
    ZDQ_SensitivityGetMode(0, &nSensitivity);
    EXPECT_EQ(nMode, c.bTrigger ? 1 : 0);
    EXPECT_EQ(nMethod, c.nMethod);
    unsigned int nTimeOut = 0;
    ZDQ_CaptureGetTimeOut(0, &nTimeOut);
    // 5000 and a contrast of 0 are what the opened camera has when the block leaves them alone.
    EXPECT_EQ(nTimeOut, c.bTimeOut ? 1234u : 5000u);
    EXPECT_EQ(Param(ZDQ_CONTRAST), c.bContrast ? 20 : 0);
    EXPECT_EQ(nSensitivity, c.nSensitivity);
}

// Versions below 1.3 are refused outright. 1.3 applies only the exposure lines. 1.5 adds the
// trigger mode bits and the time-out, reading the method as 2. 1.7 adds contrast and reads the
// method as 1. 1.10 adds sensitivity. 2.0 behaves like 1.10.
INSTANTIATE_TEST_SUITE_P(
    Versions, ParamBlockVersionTest,
    ::testing::Values(GateCase{0, 9, RET_FATALERROR, false, false, 0, false, false, 0},
                      GateCase{1, 2, RET_FATALERROR, false, false, 0, false, false, 0},
                      GateCase{1, 3, RET_SUCCESS, true, false, 0, false, false, 0},
                      GateCase{1, 5, RET_SUCCESS, true, true, 2, true, false, 0},
                      GateCase{1, 7, RET_SUCCESS, true, true, 1, true, true, 0},
                      GateCase{1, 10, RET_SUCCESS, true, true, 1, true, true, 3},
                      GateCase{2, 0, RET_SUCCESS, true, true, 1, true, true, 3}));

// A sensor with an AE window of its own stores that window, as the chip
// took it (even values), in place of the region as it was given.
TEST_F(CameraMemoryTest, TheStoredAeRegionIsTheSensorsOwnWindowWhereItHasOne) {
    // Model 17's AE window keeps even values, so the stored region reads 11 → 10, 21 → 20, 101 →
    // 100, 81 → 80.
    CDevice& device = Open(17);
    ASSERT_EQ(ZDQ_AESetRegion(0, 11, 21, 101, 81), RET_SUCCESS);
    ASSERT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);
    // Overwritten so that only the load can bring the stored region back.
    ASSERT_EQ(ZDQ_AESetRegion(0, 0, 0, 64, 64), RET_SUCCESS);
    ASSERT_EQ(ZDQ_LoadParamFromCamera(0), RET_SUCCESS);
    const FrameRegion region = device.AutoExposure().Region();
    EXPECT_EQ(region.x, 10);
    EXPECT_EQ(region.y, 20);
    EXPECT_EQ(region.width, 100);
    EXPECT_EQ(region.height, 80);
}

TEST_F(CameraMemoryTest, SettingsSurviveAPowerCycleThroughTheBlock) {
    Open(kTypeKind2);
    // A third of the opening exposure, so a value that fell back to the opening one would be
    // caught.
    const int nLines = Param(ZDQ_EXPOSURE_LINES) / 3;
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_EXPOSURE_LINES, nLines), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_RED, 20), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_FLIP, 0), RET_SUCCESS);  // a monochrome camera opens flipped
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_CONTRAST, -40), RET_SUCCESS);
    ASSERT_EQ(ZDQ_SetParam(0, ZDQ_GAMMA, 3), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    ASSERT_EQ(ZDQ_CaptureSetTimeOut(0, 777), RET_SUCCESS);
    ASSERT_EQ(ZDQ_TriggerMethodSet(0, 1), RET_SUCCESS);
    ASSERT_EQ(ZDQ_AESetRegion(0, 10, 20, 300, 200), RET_SUCCESS);
    ASSERT_EQ(ZDQ_AESetTarget(0, 90), RET_SUCCESS);
    // Read back after setting, because the expectation is whatever the camera kept for red, which
    // need not be 20.
    const int nRed = Param(ZDQ_RED);
    ASSERT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);

    // Order matters: uninitialise, unplug, replug with memory kept, then initialise. Initialising
    // reopens the camera and applies the stored block, which the checks below rely on.
    ZDQ_UnInit();
    ASSERT_EQ(mlsim_unplug(0), 1);
    ASSERT_EQ(mlsim_replug(0, 0), 1);  // registers at power-on, memory kept
    ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);

    EXPECT_EQ(Param(ZDQ_EXPOSURE_LINES), nLines);
    EXPECT_EQ(Param(ZDQ_RED), nRed);
    EXPECT_EQ(Param(ZDQ_FLIP), 0);
    EXPECT_EQ(Param(ZDQ_CONTRAST), -40);
    EXPECT_EQ(Param(ZDQ_GAMMA), 3);
    int nCol = -1, nRow = -1, nCols = 0, nRows = 0;
    ZDQ_PreviewGetFieldOfView(0, &nCol, &nRow, &nCols, &nRows, nullptr, nullptr);
    EXPECT_EQ(nCols, 640);
    EXPECT_EQ(nRows, 480);
    unsigned int nTimeOut = 0;
    ZDQ_CaptureGetTimeOut(0, &nTimeOut);
    EXPECT_EQ(nTimeOut, 777u);
    int nMethod = -1;
    ZDQ_TriggerMethodGet(0, &nMethod);
    EXPECT_EQ(nMethod, 1);
    int x = 0, y = 0, nWidth = 0, nHeight = 0;
    ZDQ_AEGetRegion(0, &x, &y, &nWidth, &nHeight, nullptr);
    EXPECT_EQ((std::array<int, 4>{x, y, nWidth, nHeight}), (std::array<int, 4>{10, 20, 300, 200}));
    bool bStarted = true;
    int nMaxCount = 0, nTarget = 0;
    ZDQ_AEGetStatusEx(0, &bStarted, &nMaxCount, &nTarget);
    EXPECT_EQ(nTarget, 90);
}

TEST_F(CameraMemoryTest, ColourSettingsSurviveAPowerCycleThroughTheBlock) {
    Open(kTypeKind1);
    // Only three gains are compared. fBack holds 9 so the matrix readout can reuse it.
    float fGains[3] = {1.25f, 1.0f, 1.75f};
    float fMatrix[9] = {1.5f, -0.25f, -0.25f, -0.125f, 1.25f, -0.125f, 0.0f, -0.5f, 1.5f};
    ASSERT_EQ(ZDQ_WhiteBalanceSet(0, 4), RET_SUCCESS);
    ASSERT_EQ(ZDQ_WhiteBalanceMatrixSet(0, fGains), RET_SUCCESS);
    ASSERT_EQ(ZDQ_WhiteBalanceAutoSet(0, 17), RET_SUCCESS);
    ASSERT_EQ(ZDQ_ColorCorrectionSet(0, 2), RET_SUCCESS);
    ASSERT_EQ(ZDQ_ColorCorrectionMatrixSet(0, fMatrix), RET_SUCCESS);
    ASSERT_EQ(ZDQ_BayerSetMode(0, 9), RET_SUCCESS);
    ASSERT_EQ(ZDQ_FilterSetMode(0, 2), RET_SUCCESS);
    ASSERT_EQ(ZDQ_PreviewSetCalibration(0, true), RET_SUCCESS);
    ASSERT_EQ(ZDQ_ParamProgram(0), RET_SUCCESS);

    ZDQ_UnInit();
    ASSERT_EQ(mlsim_unplug(0), 1);
    ASSERT_EQ(mlsim_replug(0, 0), 1);
    ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);

    int nMode = -1;
    ZDQ_WhiteBalanceGet(0, &nMode);
    EXPECT_EQ(nMode, 4);
    float fBack[9] = {};
    ZDQ_WhiteBalanceMatrixGet(0, fBack);
    EXPECT_EQ(std::vector<float>(fBack, fBack + 3), std::vector<float>(fGains, fGains + 3));
    int nThreshold = 0;
    ZDQ_WhiteBalanceAutoGet(0, &nThreshold);
    EXPECT_EQ(nThreshold, 17);
    ZDQ_ColorCorrectionGet(0, &nMode);
    EXPECT_EQ(nMode, 2);
    ZDQ_ColorCorrectionMatrixGet(0, fBack);
    EXPECT_EQ(std::vector<float>(fBack, fBack + 9), std::vector<float>(fMatrix, fMatrix + 9));
    ZDQ_BayerGetMode(0, &nMode);
    EXPECT_EQ(nMode, 9);
    ZDQ_FilterGetMode(0, &nMode);
    EXPECT_EQ(nMode, 2);
    bool bOn = false;
    ZDQ_PreviewGetCalibration(0, &bOn);
    EXPECT_TRUE(bOn);
}

class StoredLutTest : public CameraMemoryTest {
  protected:
    // The 10-bit kind-2 camera, able to take a LUT download.
    CDevice& Open10Bit() {
        CDevice& device = Open(kType10BitKind2);
        device.Capability().Set(FpgaCap::bmLutDownload, 1);
        return device;
    }
};

TEST_F(StoredLutTest, TableOfTheSensorsSizeIsStoredAndLoaded) {
    Open10Bit();
    // Each entry is i * 7 cut to 8 bits. The vector holds 4096, but only the first 1024 are a
    // valid table for this 10-bit sensor.
    std::vector<uint8_t> lut(4096);
    for (size_t i = 0; i < lut.size(); ++i) {
        lut[i] = static_cast<uint8_t>(i * 7);
    }
    mlsim_journal_clear(0);
    // A 4096-entry table and a null buffer are both refused before anything is sent, as the empty
    // request list shows.
    EXPECT_EQ(ZDQ_LutDataProgram(0, lut.data(), 4096), RET_PARAMERROR);
    EXPECT_EQ(ZDQ_LutDataProgram(0, nullptr, 1024), RET_PARAMERROR);
    EXPECT_TRUE(Requests(0xD5).empty());

    ASSERT_EQ(ZDQ_LutDataProgram(0, lut.data(), 1024), RET_SUCCESS);
    // The 1024 bytes go out in pieces of at most 64 bytes.
    for (const MlSimJournalEntry& entry : Requests(0xD5)) {
        EXPECT_LE(entry.length, 64);
    }
    EXPECT_EQ(SimMemory(kKind2Lut, 1024), std::vector<uint8_t>(lut.begin(), lut.begin() + 1024));
    EXPECT_EQ(SimMemory(kKind2LutLength, 2), (std::vector<uint8_t>{0x00, 0x04}));
    // Programming also loads the table into the FPGA, not only into memory.
    std::vector<uint8_t> fpgaLut(4096);
    mlsim_lut_read(0, fpgaLut.data());
    EXPECT_TRUE(std::equal(lut.begin(), lut.begin() + 1024, fpgaLut.begin()));

    std::vector<uint8_t> back(1024, 0);
    int nLength = 0;
    // A null buffer asks for the length only.
    EXPECT_EQ(ZDQ_LutDataReadout(0, nullptr, &nLength), RET_SUCCESS);
    EXPECT_EQ(nLength, 1024);
    EXPECT_EQ(ZDQ_LutDataReadout(0, back.data(), &nLength), RET_SUCCESS);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), lut.begin()));
    unsigned short wLength = 0;
    EXPECT_EQ(ZDQ_LutInfoReadout(0, &wLength), RET_SUCCESS);
    EXPECT_EQ(wLength, 1024);

    // A stored length other than the sensor's table.
    ASSERT_EQ(ZDQ_LutInfoProgram(0, 512), RET_SUCCESS);
    EXPECT_EQ(ZDQ_LutDataReadout(0, back.data(), &nLength), RET_FAIL);
    // The gamma LUT has no place in a kind-2 memory.
    std::vector<unsigned short> gamma(1024);
    EXPECT_EQ(ZDQ_GammaLutDataProgram(0, gamma.data(), 1024), RET_NOTSUPPORT);
}

TEST_F(StoredLutTest, LutFilesMustHoldTheSensorsTable) {
    Open10Bit();
    struct FileCase {
        const char* pszName;
        LutFileLayout layout;
        int nResult;
    };
    // twelveBit keeps the fixture's default layout and is refused. shortData has the right size
    // and power but only 1000 data entries, so it fails. Type 'C' is refused for a LUT; type 'A'
    // is accepted.
    LutFileLayout twelveBit;
    LutFileLayout shortData;
    shortData.byPower = 10;
    shortData.nLength = 1024;
    shortData.nDataEntries = 1000;
    LutFileLayout gammaType = shortData;
    gammaType.cType = 'C';
    gammaType.nDataEntries = 1024;
    LutFileLayout good = gammaType;
    good.cType = 'A';
    const FileCase cases[] = {{"twelve-bit.lut", twelveBit, RET_ILLEGALOPERATION},
                              {"short.lut", shortData, RET_FAIL},
                              {"gamma-type.lut", gammaType, RET_ILLEGALOPERATION},
                              {"good.lut", good, RET_SUCCESS}};
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::wstring file = WriteLutFile(c.pszName, c.layout);
        EXPECT_EQ(ZDQ_LutFileProgram(0, file.c_str()), c.nResult);
    }
    // Only the good file's table is expected in memory. Its entries start at 255 and end at 255 -
    // 1023 / 16 = 192.
    EXPECT_EQ(SimMemory(kKind2Lut, 2), (std::vector<uint8_t>{255, 255}));
    EXPECT_EQ(SimMemory(kKind2Lut + 1023, 1)[0], 255 - 1023 / 16);
    EXPECT_EQ(ZDQ_LutFileProgram(0, nullptr), RET_PARAMERROR);
}

TEST_F(StoredLutTest, GammaLutIsWrittenInThirtyTwoEntriesAndReadInSixtyFour) {
    // 12 bits means 4096 two-byte entries, 8192 bytes in all.
    CDevice& device = Open(kTypeKind1);  // 12-bit
    device.Capability().Set(FpgaCap::bmGammaLutDownload, 1);
    std::vector<unsigned short> gamma(4096);
    for (size_t i = 0; i < gamma.size(); ++i) {
        gamma[i] = static_cast<unsigned short>(4095 - i);
    }
    mlsim_journal_clear(0);
    ASSERT_EQ(ZDQ_GammaLutDataProgram(0, gamma.data(), 4096), RET_SUCCESS);
    const std::vector<MlSimJournalEntry> writes = Requests(0xD5);
    // 8192 / 128 = 64 bytes, or 32 entries, per write. The second write at 0x31040 puts the first
    // one at 0x31000.
    ASSERT_EQ(writes.size(), 128u);
    EXPECT_EQ(uint32_t(writes[1].value) << 16 | writes[1].index, 0x31040u);
    EXPECT_EQ(writes[1].length, 64);

    mlsim_journal_clear(0);
    std::vector<unsigned short> back(4096, 0);
    int nEntries = 0;
    ASSERT_EQ(ZDQ_GammaLutDataReadout(0, back.data(), &nEntries), RET_SUCCESS);
    EXPECT_EQ(nEntries, 4096);
    EXPECT_EQ(back, gamma);
    const std::vector<MlSimJournalEntry> reads = Requests(0xD4);
    // Reads take 128 bytes, so 64 entries each.
    ASSERT_EQ(reads.size(), 64u);
    EXPECT_EQ(reads[0].length, 128);

    // The gamma call refuses a file of the default type and accepts one of type 'C'.
    const std::wstring lutTypeFile = WriteLutFile("lut-type.lut", LutFileLayout{});
    EXPECT_EQ(ZDQ_GammaLutFileProgram(0, lutTypeFile.c_str()), RET_PARAMERROR);
    LutFileLayout gammaFile;
    gammaFile.cType = 'C';
    EXPECT_EQ(ZDQ_GammaLutFileProgram(0, WriteLutFile("gamma.lut", gammaFile).c_str()),
              RET_SUCCESS);
}

TEST_F(CameraMemoryTest, FpgaGainsAndMatrixAsFixedPoint) {
    CDevice& device = Open(kTypeKind1);
    float fGains[3] = {1.5f, 1.0f, -2.25f};
    ASSERT_EQ(ZDQ_HWBMatrixProgram(0, fGains), RET_SUCCESS);
    // Values are stored with 4096 as 1.0, low byte first. 1.5 becomes 0x1800, 1.0 becomes 0x1000,
    // and -2.25 becomes -9216, which is 0xDC00 in two's complement.
    EXPECT_EQ(SimMemory(0x3F000, 6), (std::vector<uint8_t>{0x00, 0x18, 0x00, 0x10, 0x00, 0xDC}));
    float fBack[9] = {};
    ASSERT_EQ(ZDQ_HWBMatrixReadout(0, fBack), RET_SUCCESS);
    EXPECT_EQ(std::vector<float>(fBack, fBack + 3), std::vector<float>(fGains, fGains + 3));

    float fMatrix[9] = {100.0f, -100.0f, 0.5f, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(ZDQ_HCCMMatrixProgram(0, fMatrix), RET_SUCCESS);
    ASSERT_EQ(ZDQ_HCCMMatrixReadout(0, fBack), RET_SUCCESS);
    // 100 saturates at 32767 / 4096. -100 clamps to -32768 / 4096, which is -8.0.
    EXPECT_FLOAT_EQ(fBack[0], 32767 / 4096.0f);  // saturated
    EXPECT_FLOAT_EQ(fBack[1], -8.0f);
    EXPECT_FLOAT_EQ(fBack[2], 0.5f);
    EXPECT_EQ(ZDQ_HCCMMatrixReadout(0, nullptr), RET_PARAMERROR);

    // What the FPGA uses now: gains unsigned, the matrix signed.
    mlsim_fpga_write(0, 16, 0x1000);
    mlsim_fpga_write(0, 17, 0x2000);
    mlsim_fpga_write(0, 18, 0x0800);
    mlsim_fpga_write(0, 19, 0xF000);
    // The upload is refused while the FPGA capability bit is clear.
    device.Capability().Set(FpgaCap::bmGetAwbMatrix, 0);
    EXPECT_EQ(ZDQ_HWBMatrixUpload(0, fBack), RET_NOTSUPPORT);
    device.Capability().Set(FpgaCap::bmGetAwbMatrix, 1);
    device.Capability().Set(FpgaCap::bmGetCcmMatrix, 1);
    ASSERT_EQ(ZDQ_HWBMatrixUpload(0, fBack), RET_SUCCESS);
    EXPECT_EQ(std::vector<float>(fBack, fBack + 3), (std::vector<float>{1.0f, 2.0f, 0.5f}));
    ASSERT_EQ(ZDQ_HCCMMatrixUpload(0, fBack), RET_SUCCESS);
    EXPECT_FLOAT_EQ(fBack[0], -1.0f);

    // A monochrome camera keeps no colour items.
    ZDQ_UnInit();
    // Every simulated camera is removed before a different model is opened.
    mlsim_unplug_all();
    CDevice& mono = Open(CameraProfile(53));
    // With the capability bit set, the refusals below can come only from the camera being
    // monochrome.
    mono.Capability().Set(FirmwareCap::bmProgramColorMatrix, 1);
    EXPECT_EQ(ZDQ_HWBMatrixProgram(0, fGains), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_ColorModeProgram(0, 1), RET_NOTSUPPORT);
}

TEST_F(CameraMemoryTest, SerialDescriptionAndWorkingModeExOfKind1) {
    Open(kTypeKind1);
    unsigned char description[16];
    for (int i = 0; i < 16; ++i) {
        description[i] = static_cast<unsigned char>('a' + i);
    }
    ASSERT_EQ(ZDQ_SerialsDescProgram(0, description), RET_SUCCESS);
    unsigned char back[16] = {};
    ASSERT_EQ(ZDQ_SerialsDescReadout(0, back), RET_SUCCESS);
    EXPECT_EQ(std::memcmp(back, description, 16), 0);
    EXPECT_EQ(ZDQ_SerialsDescReadout(0, nullptr), RET_PARAMERROR);

    ASSERT_EQ(ZDQ_WorkingModeExProgram(0, 0xABCD), RET_SUCCESS);
    unsigned char modeEx[2] = {};
    ASSERT_EQ(ZDQ_WorkingModeExReadout(0, modeEx), RET_SUCCESS);
    // 0xABCD is read back low byte first: 0xCD, then 0xAB.
    EXPECT_EQ(modeEx[0], 0xCD);
    EXPECT_EQ(modeEx[1], 0xAB);
    ASSERT_EQ(ZDQ_ColorModeProgram(0, 0x0102), RET_SUCCESS);
    unsigned short wColour = 0;
    ASSERT_EQ(ZDQ_ColorModeReadout(0, &wColour), RET_SUCCESS);
    EXPECT_EQ(wColour, 0x0102);
}

TEST_F(CameraMemoryTest, AFailingRequestEndsTheTransferWithItsCode) {
    Open(kTypeKind1);
    // The third piece is refused: the first two stay written.
    mlsim_fault_add(0, MLSIM_FAULT_TRANSFER, 0xD5, 2, 1, 0);
    EXPECT_NE(ZDQ_ParamProgram(0), RET_SUCCESS);
    // The first piece carried the header and stays written. The third piece's first byte still
    // holds 0xFF, since the test expects the refused piece to leave memory unwritten.
    EXPECT_EQ(SimMemory(kKind1Block, 2), (std::vector<uint8_t>{'P', 'S'}));
    EXPECT_EQ(SimMemory(0x3F100, 1)[0], 0xFF);
    // Once the device is closed, both calls report RET_DEVICECLOSED instead of trying the bus.
    ZDQ_Close(0);
    EXPECT_EQ(ZDQ_ParamProgram(0), RET_DEVICECLOSED);
    EXPECT_EQ(ZDQ_LoadParamFromCamera(0), RET_DEVICECLOSED);
}

// The stored working mode at open: bit 8 (also set in erased memory) opens
// the camera with 8-bit data, sensitivity 0 and free run.
TEST_F(CameraMemoryTest, OpeningAppliesTheStoredWorkingMode) {
    struct ModeCase {
        uint16_t wStored;
        uint16_t wRegister0After;
    };
    // 0x10A0 lies inside the 0x10E3 mask checked below, so a register left alone reads back as it
    // was written.
    const uint16_t wBefore = 0x1000 | 0x00A0;  // software trigger, sensitivity 5
    for (const ModeCase& c :
         {ModeCase{0xFFFF, 0x0000}, ModeCase{0x0100, 0x0000}, ModeCase{0x0000, wBefore}}) {
        SCOPED_TRACE(c.wStored);
        Plug(0, CameraProfile(kTypeKind2));
        const uint8_t stored[2] = {static_cast<uint8_t>(c.wStored),
                                   static_cast<uint8_t>(c.wStored >> 8)};
        // The stored mode is written low byte first at 0x3FF0 before opening, so opening is the
        // first thing to read it.
        mlsim_eeprom_write(0, 0x3FF0, stored, 2);
        mlsim_fpga_write(0, 0, wBefore);
        ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
        ASSERT_NE(FrameGetDevice(0), nullptr);  // erased memory opens too
        uint16_t wRegister0 = 0;
        mlsim_fpga_read(0, 0, &wRegister0);
        EXPECT_EQ(wRegister0 & 0x10E3, c.wRegister0After);
        // Each case ends by uninitialising and unplugging, so the next case plugs a fresh camera.
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

TEST_F(CameraMemoryTest, OpeningTakesTheStoredLutOnlyWhenItFitsTheSensor) {
    struct LutCase {
        uint16_t wStoredLength;
        bool bTaken;
    };
    // A stored length of 1024 matches the 10-bit sensor and is loaded. A length of 4096 does not
    // match and is ignored.
    for (const LutCase& c : {LutCase{1024, true}, LutCase{4096, false}}) {
        SCOPED_TRACE(c.wStoredLength);
        Plug(0, CameraProfile(kType10BitKind2));
        std::vector<uint8_t> lut(1024);
        for (size_t i = 0; i < lut.size(); ++i) {
            // With entry i = 255 - i / 4, samples 0, 100 and 1023 map to 255, 230 and 0.
            lut[i] = static_cast<uint8_t>(255 - i / 4);
        }
        mlsim_eeprom_write(0, kKind2Lut, lut.data(), 1024);
        const uint8_t length[2] = {static_cast<uint8_t>(c.wStoredLength),
                                   static_cast<uint8_t>(c.wStoredLength >> 8)};
        mlsim_eeprom_write(0, kKind2LutLength, length, 2);
        ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
        CDevice* pDevice = FrameGetDevice(0);
        ASSERT_NE(pDevice, nullptr);

        // 16-bit samples through the device's LUT.
        pDevice->Fpga().Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, WORKINGMODE_LUT_ON, 0);
        const uint16_t samples[3] = {0, 100, 1023};
        uint8_t frame[6];
        // The samples are copied in host byte order as three 16-bit values.
        std::memcpy(frame, samples, sizeof frame);
        pDevice->Pack16To8(frame, 3);
        for (int i = 0; i < 3; ++i) {
            // Without the LUT, each sample is shifted right by 4: 0, 100 and 1023 become 0, 6 and
            // 63.
            EXPECT_EQ(frame[i], c.bTaken ? lut[samples[i]] : samples[i] >> 4);
        }
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

}  // namespace
