// Fields of view on opened simulated cameras: the sensors' window rules, the
// two records, which one the camera gets, the dropped frame after a window
// change and the sizes reported.
#include <climits>
#include <string>

#include "OpenedCamera.h"
#include "capability/DeviceCapability.h"

namespace {

// A sensor type whose windows are clamped to 2048 columns and 1536 rows in the cases below.
constexpr int kTypeColour2048 = 3;

// Start column, start row, column count and row count, in the order ZDQ_CaptureGetFieldOfView
// fills its first four outputs.
struct Window {
    int nColStart, nRowStart, nColSize, nRowSize;
};

class FieldOfViewTest : public OpenedCameraTest {};

TEST_F(FieldOfViewTest, TheStationsWindowsAsTheSensorsAdjustThem) {
    // nCheck is what ZDQ_CheckFieldOfView returns for the asked window, RET_SUCCESS only when the
    // window fits unchanged. ZDQ_CaptureSetFieldOfView accepts every case and stores the adjusted
    // window. On kTypeMono2592 an odd row start drops by one (87 to 86, 3 to 2), while
    // kTypeMono1280 keeps 87.
    const struct {
        int nType;
        Window asked;
        int nCheck;
        // A start that is too large is pulled back so the window ends at the sensor's edge.
        // INT_MAX columns on kTypeMono1280 give 1280 − 640 = 640. On kTypeMono2592 they give 2592
        // − 640 = 1952 and 1944 − 480 = 1464. Oversized sizes shrink to the full side, and
        // negative starts become 0.
        Window set;
    } kCases[] = {
        {kTypeMono1280, {108, 87, 1064, 850}, RET_SUCCESS, {108, 87, 1064, 850}},
        {kTypeMono1280, {108, 87, 2592, 1944}, RET_FAIL, {0, 0, 1280, 1024}},
        {kTypeMono2592, {108, 87, 1064, 850}, RET_FAIL, {108, 86, 1064, 850}},
        {kTypeMono2592, {108, 87, 2592, 1944}, RET_FAIL, {0, 0, 2592, 1944}},
        {kTypeMono2592, {-6, 3, 640, 480}, RET_FAIL, {0, 2, 640, 480}},
        {kTypeMono1280, {100, 100, 3000, 100}, RET_FAIL, {0, 100, 1280, 100}},
        // Starts and sizes at the int limits are clamped, never wrapped.
        {kTypeMono1280, {INT_MAX, 0, 640, 480}, RET_FAIL, {640, 0, 640, 480}},
        {kTypeMono1280, {0, 0, 640, INT_MAX}, RET_FAIL, {0, 0, 640, 1024}},
        {kTypeMono1280, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, RET_FAIL, {0, 0, 1280, 1024}},
        {kTypeMono2592, {INT_MAX, INT_MAX, 640, 480}, RET_FAIL, {1952, 1464, 640, 480}},
        {kTypeMono2592, {0, 0, INT_MAX, INT_MAX}, RET_FAIL, {0, 0, 2592, 1944}},
        {kTypeColour2048, {INT_MAX, 1, INT_MAX, 100}, RET_FAIL, {0, 0, 2048, 100}},
        {kTypeColour2048, {INT_MIN, INT_MAX, 640, INT_MAX}, RET_FAIL, {0, 0, 640, 1536}},
    };
    // Every case opens its type anew and tears it down at the end of the loop body, so no window
    // carries over.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nType);
        CDevice& device = Open(c.nType);
        const Window& a = c.asked;
        EXPECT_EQ(ZDQ_CheckFieldOfView(0, a.nColStart, a.nRowStart, a.nColSize, a.nRowSize, 0, 0),
                  c.nCheck);
        EXPECT_EQ(
            ZDQ_CaptureSetFieldOfView(0, a.nColStart, a.nRowStart, a.nColSize, a.nRowSize, 0, 0),
            RET_SUCCESS);
        int v[6] = {};
        ASSERT_EQ(ZDQ_CaptureGetFieldOfView(0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]),
                  RET_SUCCESS);
        EXPECT_EQ(v[0], c.set.nColStart);
        EXPECT_EQ(v[1], c.set.nRowStart);
        EXPECT_EQ(v[2], c.set.nColSize);
        EXPECT_EQ(v[3], c.set.nRowSize);
        int nWidth = 0, nHeight = 0, nBits = 0, nSample = 0;
        ASSERT_EQ(ZDQ_CaptureGetSizeExEx(0, &nWidth, &nHeight, &nBits, &nSample), RET_SUCCESS);
        EXPECT_EQ(nWidth, c.set.nColSize);
        EXPECT_EQ(nHeight, c.set.nRowSize);
        // Mono sensors report 8 bits per pixel, colour sensors 24. The sample depth is 8 either
        // way.
        EXPECT_EQ(nBits, device.Capability().Has(SensorCap::bmMono) ? 8 : 24);
        EXPECT_EQ(nSample, 8);
        // The capture record is the active one: the chip has the window.
        MlSimFrameInfo info{};
        // The simulator's frame info shows what the chip received, so it confirms the capture
        // record was actually programmed.
        ASSERT_EQ(mlsim_frame_info(0, &info), 1);
        EXPECT_EQ(info.width, c.set.nColSize);
        EXPECT_EQ(info.height, c.set.nRowSize);
        EXPECT_EQ(info.col_start, c.set.nColStart);
        EXPECT_EQ(info.row_start, c.set.nRowStart);
        ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

TEST_F(FieldOfViewTest, AddressingModesAreCheckedAgainstTheSensor) {
    CDevice& device = Open(kTypeMono1280);
    // Mode values 5 and 7 lie outside the modes the check knows, whichever of the two mode
    // arguments carries them.
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 0, 0, 640, 480, 5, 0), RET_PARAMERROR);
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 0, 0, 640, 480, 0, 7), RET_PARAMERROR);
    // With bmSkip3 cleared in the capability, mode 2 is refused as unsupported rather than as a
    // bad parameter.
    device.Capability().Set(SensorCap::bmSkip3, 0);
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 0, 0, 640, 480, 2, 0), RET_NOTSUPPORT);
    // A skip-2 window: sizes aligned to the mode, output halved.
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 650, 481, 1, 1), RET_SUCCESS);
    int nWidth = 0, nHeight = 0;
    ASSERT_EQ(ZDQ_CaptureGetSize(0, &nWidth, &nHeight), RET_SUCCESS);
    // 650 columns become 648 and 481 rows become 480 before the skip halves them to 324 × 240.
    EXPECT_EQ(nWidth, 648 / 2);
    EXPECT_EQ(nHeight, 480 / 2);
    MlSimFrameInfo info{};
    ASSERT_EQ(mlsim_frame_info(0, &info), 1);
    EXPECT_EQ(info.width, nWidth);
    EXPECT_EQ(info.height, nHeight);
}

TEST_F(FieldOfViewTest, TheCheckChangesNothing) {
    Open(kTypeMono2592);
    mlsim_journal_clear(0);
    // Start column 109 makes the check fail. Yet it sends nothing to the camera, and the capture
    // record's column start stays 0.
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 109, 87, 1000, 1000, 0, 0), RET_FAIL);
    EXPECT_TRUE(VendorJournal(0).empty());
    int nCol = -1;
    // Only the column start is asked for; the other outputs are null.
    ZDQ_CaptureGetFieldOfView(0, &nCol, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(nCol, 0);
}

TEST_F(FieldOfViewTest, OnlyTheActiveRecordReachesTheCamera) {
    CDevice& device = Open(kTypeMono1280);
    // A freshly opened camera has the capture record active.
    ASSERT_EQ(device.ActiveFov(), kCaptureFov);
    // The preview record is stored without a word to the camera.
    mlsim_journal_clear(0);
    EXPECT_EQ(ZDQ_PreviewSetFieldOfView(0, 100, 100, 640, 480, 0, 0), RET_SUCCESS);
    EXPECT_TRUE(VendorJournal(0).empty());
    // Selecting it programs it; the first frame of the new window is
    // dropped by the next read, not awaited in the selection's turn.
    uint64_t nBefore = FramesSent();
    EXPECT_EQ(device.SelectFieldOfView(kPreviewFov), RET_SUCCESS);
    EXPECT_EQ(FramesSent(), nBefore) << "a frame awaited in the selection";
    MlSimFrameInfo info{};
    mlsim_frame_info(0, &info);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.col_start, 100);
    // Selecting the active record again writes nothing.
    mlsim_journal_clear(0);
    EXPECT_EQ(device.SelectFieldOfView(kPreviewFov), RET_SUCCESS);
    // Here Journal(0), not only VendorJournal(0), must stay empty.
    EXPECT_TRUE(Journal(0).empty());
    // A capture window set now waits for the next capture.
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 320, 240, 0, 0), RET_SUCCESS);
    // While the preview record is active, setting the capture window sends nothing to the camera.
    EXPECT_TRUE(VendorJournal(0).empty());
    EXPECT_EQ(device.SelectFieldOfView(kCaptureFov), RET_SUCCESS);
    mlsim_frame_info(0, &info);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    // The capture drops the window's first frame and hands out the next.
    std::vector<uint8_t> frame(320 * 240);
    nBefore = FramesSent();
    EXPECT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
    // The first capture after a window change costs two frames, one dropped and one handed out.
    EXPECT_EQ(FramesSent(), nBefore + 2) << "the first frame of the window was not dropped";
    nBefore = FramesSent();
    EXPECT_EQ(ZDQ_CaptureRawData(0, frame.data()), RET_SUCCESS);
    EXPECT_EQ(FramesSent(), nBefore + 1) << "a frame dropped with the window unchanged";
}

TEST_F(FieldOfViewTest, SixteenBitDataDoublesTheBytesOfBothRecords) {
    CDevice& device = Open(kType2592WithFpga);
    // The 16-bit transfer capability is forced on so this FPGA type accepts ZDQ_SetData16Bits.
    device.Capability().Set(FpgaCap::bm16BitsTransfer, 1);
    ASSERT_EQ(ZDQ_PreviewSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_SUCCESS);
    // Both records are copied after the preview window is set, so the doubling can be checked for
    // each.
    const FieldOfView before[2] = {device.Fov(kCaptureFov), device.Fov(kPreviewFov)};
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), RET_SUCCESS);
    for (int i : {0, 1}) {
        EXPECT_EQ(device.Fov(i).ulTotalBytes, 2 * before[i].ulTotalBytes);
        EXPECT_EQ(device.Fov(i).nWidth, before[i].nWidth);
        EXPECT_EQ(device.Fov(i).nHeight, before[i].nHeight);
    }
    int nSample = 0;
    ZDQ_CaptureGetSizeExEx(0, nullptr, nullptr, nullptr, &nSample);
    EXPECT_EQ(nSample, 16);
    bool bOn = false;
    EXPECT_EQ(ZDQ_GetData16Bits(0, &bOn), RET_SUCCESS);
    EXPECT_TRUE(bOn);
    ASSERT_EQ(ZDQ_SetData16Bits(0, false), RET_SUCCESS);
    // Switching 16-bit data off restores the capture record's byte count.
    EXPECT_EQ(device.Fov(0).ulTotalBytes, before[0].ulTotalBytes);
    // A camera without 16-bit transfer refuses.
    ZDQ_UnInit();
    mlsim_unplug_all();
    Open(kTypeMono1280);
    // A type without 16-bit transfer refuses both calls. The refused getter still writes false
    // into bOn, which held true from the earlier call.
    EXPECT_EQ(ZDQ_SetData16Bits(0, true), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_GetData16Bits(0, &bOn), RET_NOTSUPPORT);
    EXPECT_FALSE(bOn);
}

TEST_F(FieldOfViewTest, MultiFrameTransfersStackFrames) {
    CDevice& device = Open(kType2592WithFpga);
    // An FPGA that cannot stack frames refuses a count, and nothing changes.
    device.Capability().Set(FpgaCap::bmSetMultiFramesNum, 0);
    mlsim_journal_clear(0);
    // With the stacking bit cleared, both Ex setters refuse a count of 3 with RET_NOTSUPPORT and
    // send nothing. The capture width stays at the full 2592.
    EXPECT_EQ(ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 640, 480, 0, 0, 3), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_PreviewSetFieldOfViewEx(0, 0, 0, 640, 480, 0, 0, 3), RET_NOTSUPPORT);
    EXPECT_TRUE(VendorJournal(0).empty());
    EXPECT_EQ(device.Fov(kCaptureFov).nWidth, 2592);
    device.Capability().Set(FpgaCap::bmSetMultiFramesNum, 1);
    ASSERT_EQ(ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 640, 480, 0, 0, 3), RET_SUCCESS);
    unsigned short usFrames = 0;
    int nColSize = 0;
    ASSERT_EQ(ZDQ_CaptureGetFieldOfViewEx(0, nullptr, nullptr, &nColSize, nullptr, nullptr, nullptr,
                                          &usFrames),
              RET_SUCCESS);
    EXPECT_EQ(usFrames, 3);
    // The record's height covers the three stacked frames, 480 × 3 = 1440. The simulator's
    // transfer size equals the record's ulTotalBytes.
    EXPECT_EQ(device.Fov(kCaptureFov).nHeight, 480 * 3);
    MlSimFrameInfo info{};
    mlsim_frame_info(0, &info);
    EXPECT_EQ(info.frames_per_transfer, 3);
    EXPECT_EQ(info.transfer_bytes, device.Fov(kCaptureFov).ulTotalBytes);
}

TEST_F(FieldOfViewTest, DefaultsAndTheLoggedRecord) {
    Open(kTypeMono2592);
    // The outputs start at -1, so any output left unwritten shows.
    int v[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(ZDQ_PreviewGetDefaultFieldOfView(0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]),
              RET_SUCCESS);
    EXPECT_EQ(v[2], 2592);
    EXPECT_EQ(v[3], 1944);
    // The start and mode outputs sum to 0.
    EXPECT_EQ(v[0] + v[1] + v[4] + v[5], 0);
    int nWidth = 0, nHeight = 0, nBits = 0;
    ASSERT_EQ(ZDQ_PreviewGetSizeEx(0, &nWidth, &nHeight, &nBits), RET_SUCCESS);
    EXPECT_EQ(nWidth, 2592);
    EXPECT_EQ(nHeight, 1944);
    EXPECT_EQ(nBits, 8);
    // Index 5 has no camera, so the call returns RET_DEVICENOTINIT.
    EXPECT_EQ(ZDQ_CaptureGetSize(5, &nWidth, &nHeight), RET_DEVICENOTINIT);
}

TEST_F(FieldOfViewTest, StreamModeRefusesCaptureWindowChanges) {
    CDevice& device = Open(kType2592WithFpga);
    device.Capability().Set(FpgaCap::bmStreamMode, 1);
    bool bSupported = false;
    ASSERT_EQ(ZDQ_IsSupportStreamMode(0, &bSupported), RET_SUCCESS);
    ASSERT_TRUE(bSupported) << "an FPGA with stream mode behind a new driver";
    ASSERT_EQ(ZDQ_StreamStart(0), RET_SUCCESS);
    // While streaming, the plain setter and the check refuse with RET_STREAMNOTSTOP. The Ex setter
    // with a count of 1 still succeeds.
    EXPECT_EQ(ZDQ_CaptureSetFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_STREAMNOTSTOP);
    EXPECT_EQ(ZDQ_CheckFieldOfView(0, 0, 0, 640, 480, 0, 0), RET_STREAMNOTSTOP);
    EXPECT_EQ(ZDQ_CaptureSetFieldOfViewEx(0, 0, 0, 640, 480, 0, 0, 1), RET_SUCCESS);
    ASSERT_EQ(ZDQ_StreamStop(0), RET_SUCCESS);
}

}  // namespace
