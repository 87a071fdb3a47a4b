// The USB camera back-end on the real SDK over the simulated cameras: what the
// preview and capture threads program, the pictures and rows a capture leaves,
// and what happens without a camera, with a failing frame, with pictures that
// cannot be written and with picture names that are taken.
#include "EventWait.h"
#include "FileSizeLimit.h"
#include "GelTiff.h"
#include "ModalDriver.h"
#include "TestStation.h"
#include "base/Enumerations.h"
#include "camera/GelPictureFiles.h"
#include "camera/PictureCopies.h"
#include "camera/PreviewSurface.h"
#include "camera/ScreenBlend.h"
#include "camera/UncompressedTiff.h"
#include "camera/ZdqCameraCtrl.h"
#include "camera/ZdqCaptureThread.h"
#include "camera/ZdqFieldOfView.h"
#include "camera/ZdqPreviewThread.h"
#include "controller/CI_MainControl.h"
#include "database/Varnu_ExperimentDB.h"
#include "mlusbimager_control.h"
#include "startup/LogHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Tests the USB camera back-end against simulated cameras plugged through the mlsim calls. Each
// fixture test resets the shared controller's camera set, storage path and experiment counter,
// plugs a camera into slot 0, and runs a ZdqPreviewThread or ZdqCaptureThread to its end. It then
// checks the simulator's frame info, the controller's frame buffer, the TIFF files in the station
// and storage folders, and the experiment row. The controller is a process-wide singleton, so
// SetUp rewrites every setting a test changes and TearDown uninitializes the camera and unplugs
// every simulated camera. Message boxes the threads raise are answered by a ModalDriver, whose
// recorded texts the tests compare. The standalone tests cover the screen blend, the two-folder
// picture writer, TIFF writers killed mid-write and the free-number search.
constexpr int kMono1280 = 1;
constexpr int kMono2592 = 9;
// A monochrome camera that can send 16-bit data.
constexpr int kMonoSixteenBits = 47;

// One station for the process: the controller is created once.
TestStation& station() {
    // The pointer is never deleted, so the station and the controller it brings up live until the
    // process ends and are built only on the first call.
    static TestStation* s = new TestStation(QStringLiteral("camera"));
    return *s;
}

CI_MainControl* controller() {
    // Touching the station first guarantees it exists before the controller singleton is fetched.
    station();
    return CI_MainControl::getInstance();
}

class ZdqCameraTest : public testing::Test {
  protected:
    // Puts the shared camera set, storage path and counter into known values before each test;
    // later expectations such as an exposure of "300," and a gain of "8," come from here.
    void SetUp() override {
        control = controller();
        camera = control->zdqCameraCtrl;
        ZdqCamSet& set = control->camOpt.zdqCurrentCamSet;
        // Assigning a default set clears any field an earlier test changed, such as Resolution or
        // SignalAccNum, before the chosen values are set.
        set = ZdqCamSet();
        set.Exposure = 300;
        set.Gain = 8;
        set.Contrast = 10;
        set.BrightNess = 25;
        set.Gamma = 0;
        set.SignalAccNum = 2;
        EXPECT_TRUE(control->camOpt.saveZdqCurrentCamSet());
        control->userOpt.storagePath = station().filePath(QStringLiteral("store"));
        EXPECT_TRUE(control->userOpt.saveUserOpt(UserOpt_storagePath));
        // A counter of 7 is why the pictures below are named 007.tif and the rows Varnu007.
        control->userOpt.curExpNum = 7;
        EXPECT_TRUE(control->userOpt.saveUserOpt(UserOpt_curExpNum));
        // Every test starts from a day without pictures.
        QDir(GelPictureFiles::stationFolder(QDate::currentDate())).removeRecursively();
        // The storage folder is cleared as well, so neither folder holds a picture number before
        // the test begins.
        QDir(station().filePath(QStringLiteral("store"))).removeRecursively();
    }
    void TearDown() override {
        // The camera is uninitialized before the simulated cameras are unplugged, so the next test
        // starts with nothing open and nothing plugged.
        camera->ZDQ_UnInit();
        mlsim_unplug_all();
    }

    // Starts from the simulator's default profile for the camera type, then overrides the content
    // and sets instant timing so frames come without waiting out the exposure. The ASSERT inside
    // this void helper returns only from the helper, not from the calling test.
    void plug(int type, int content = MLSIM_CONTENT_SCENE) {
        MlSimProfile profile{};
        mlsim_profile_default(type, &profile);
        profile.content = content;
        profile.timing = MLSIM_TIMING_INSTANT;
        ASSERT_EQ(mlsim_plug(0, &profile), 1);
    }
    // The resolution is an index into the model's resolution list; it is saved because the threads
    // read the stored camera set.
    void setResolution(int resolution) {
        control->camOpt.zdqCurrentCamSet.Resolution = resolution;
        EXPECT_TRUE(control->camOpt.saveZdqCurrentCamSet());
    }
    // A row of today, as the image frame makes it before a capture.
    VarnuExperiment insertRow() {
        // The name matches the counter of 7 set in SetUp, and curExpName is set on the camera so
        // the capture works on this row.
        VarnuExperiment row;
        row.name = QStringLiteral("Varnu007");
        row.dateTime = QDateTime::currentDateTime();
        row.picSavedPath = GelPictureFiles::stationFolder(row.dateTime.date());
        EXPECT_TRUE(control->varnuExperimentDB->insertExperiment(row));
        camera->curExpName = row.name;
        return row;
    }
    // Path of picture number 7, valid only while no 007.tif was in either folder beforehand.
    QString stationPicture(const VarnuExperiment& row) const {
        return GelPictureFiles::stationFolder(row.dateTime.date()) + QStringLiteral("007.tif");
    }
    QString storagePicture(const VarnuExperiment& row) const {
        return GelPictureFiles::storageFolder(station().filePath(QStringLiteral("store")),
                                              row.dateTime.date()) +
               QStringLiteral("007.tif");
    }
    // Today's folders, for cases that have no row at hand; they equal the row's folders unless the
    // day changes during the test.
    static QString stationFolder() { return GelPictureFiles::stationFolder(QDate::currentDate()); }
    static QString storageFolder() {
        return GelPictureFiles::storageFolder(station().filePath(QStringLiteral("store")),
                                              QDate::currentDate());
    }

    CI_MainControl* control = nullptr;
    ZdqCameraCtrl* camera = nullptr;
};

// ---- Preview ------------------------------------------------------------------

struct PreviewCase {
    // One preview case: the model, the simulated camera type, the resolution index, the addressing
    // mode expected on both axes, and the nominal width and height.
    int machine;
    int type;
    int resolution;
    int mode;
    int width;
    int height;
};

TEST_F(ZdqCameraTest, PreviewProgramsWindowModeExposureAndGainAndFramesReachTheSurface) {
    // For the 1280 x 1024 sensor, resolutions 0 to 3 map to modes 0, 1, 3 and 4, with sizes
    // halving from 1064 x 850; for example, resolution 2 expects mode 3 and about 266 x 212. The
    // 2592 sensor follows the same modes from 2592 x 1944.
    const PreviewCase cases[] = {
        {Varnu_320, kMono1280, 0, 0, 1064, 850},  {Varnu_320, kMono1280, 1, 1, 532, 425},
        {Varnu_320, kMono1280, 2, 3, 266, 212},   {Varnu_320, kMono1280, 3, 4, 133, 106},
        {Varnu_520, kMono2592, 0, 0, 2592, 1944}, {Varnu_550, kMono2592, 1, 1, 1296, 972},
        {Varnu_520, kMono2592, 2, 3, 648, 486},   {Varnu_550, kMono2592, 3, 4, 324, 243},
    };
    // Each case plugs a fresh camera and uninitializes and unplugs it at the end of the loop, so
    // no case inherits another's programming; TearDown repeats this after the last one.
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.machine << " resolution " << c.resolution);
        plug(c.type);
        control->machineName = c.machine;
        setResolution(c.resolution);
        PreviewSurface surface;
        surface.resize(400, 300);
        ZdqPreviewThread thread;
        // The thread is given the surface's native handle and its 400 x 300 size, which is the
        // size each delivered frame is checked against further down.
        thread.setPreviewWindow(surface.handle(), 400, 300);
        thread.start();
        // The thread only programs the camera and starts the preview, then ends; frames keep
        // arriving afterwards, which the wait for received frames relies on.
        ASSERT_TRUE(thread.wait(10000));

        int col = 0, row = 0, cols = 0, rows = 0, modeCol = -1, modeRow = -1;
        // Reads back the window and addressing modes the SDK now holds for camera 0; the mode
        // outputs start at -1 so an unfilled value fails.
        camera->ZDQ_PreviewGetFieldOfView(0, &col, &row, &cols, &rows, &modeCol, &modeRow);
        EXPECT_EQ(modeCol, c.mode);
        EXPECT_EQ(modeRow, c.mode);
        int previewWidth = 0, previewHeight = 0;
        camera->ZDQ_PreviewGetSize(0, &previewWidth, &previewHeight);
        MlSimFrameInfo info{};
        ASSERT_EQ(mlsim_frame_info(0, &info), 1);
        // The camera sends what the SDK announced; the sensor aligns the
        // decimated sizes to its own steps, so they may fall short of the
        // nominal table by a few pixels.
        EXPECT_EQ(info.width, previewWidth);
        EXPECT_EQ(info.height, previewHeight);
        // The sensor's alignment allows up to 7 pixels less than nominal; for a nominal 266,
        // widths 259 to 266 pass.
        EXPECT_LE(info.width, c.width);
        EXPECT_GT(info.width, c.width - 8);
        EXPECT_LE(info.height, c.height);
        EXPECT_GT(info.height, c.height - 8);
        if (c.machine == Varnu_320) {
            // Only the 320 model's window is expected to start away from the sensor's origin.
            EXPECT_EQ(info.col_start, 108);
            EXPECT_EQ(info.row_start, 87);
        } else {
            // The window reaches past the sensor: the SDK moves it back.
            EXPECT_EQ(info.col_start, 0);
            EXPECT_EQ(info.row_start, 0);
        }
        int exposure = 0, gain = 0;
        camera->ZDQ_GetParam(0, ZDQ_EXPOSURE, &exposure);
        // The gain is read back through the ZDQ_RED parameter and must equal the stored Gain of 8.
        camera->ZDQ_GetParam(0, ZDQ_RED, &gain);
        EXPECT_EQ(gain, 8);
        // The exposure is sent before the window: the 1280 x 1024 sensor keeps
        // its exposure lines, which are shorter while it skips.
        if (c.resolution == 0) {
            EXPECT_EQ(exposure, 300);
            EXPECT_NEAR(info.exposure_ms, 300.0, 3.0);
        }

        // Waiting for two frames makes sure the preview keeps running past its first frame, and
        // that frames come in at the window's size.
        ASSERT_TRUE(waitFor([&] { return surface.framesReceived() >= 2; }, 10000));
        EXPECT_EQ(surface.lastFrame().size(), QSize(400, 300));
        // Passing false stops the preview before the camera is uninitialized.
        camera->ZDQ_PreviewStart(0, false);
        camera->ZDQ_UnInit();
        mlsim_unplug_all();
    }
}

TEST_F(ZdqCameraTest, PreviewWithoutCameraWarnsOnceAndSendsNothing) {
    // No camera is plugged, so the preview thread must fail to connect.
    control->machineName = Varnu_320;
    ModalDriver driver;
    // The queued Ok answers the single warning the thread is expected to raise.
    driver.answerMessageBox(QMessageBox::Ok);
    ZdqPreviewThread thread;
    // Handle 0 means no surface at all, since no frame is expected.
    thread.setPreviewWindow(0, 400, 300);
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    // The warning has been shown only once the driver has used its queued answer.
    ASSERT_TRUE(waitFor([&] { return driver.pendingSteps() == 0; }, 5000));
    // Exactly one message, so the failure warns once and not per retry.
    EXPECT_EQ(driver.messages(), QStringList{QStringLiteral("Warning|ZdqCamera connect error.")});
    int exposure = 0;
    // A negative result from GetParam shows the camera was not left initialized.
    EXPECT_LT(camera->ZDQ_GetParam(0, ZDQ_EXPOSURE, &exposure), 0);
}

TEST(ZdqFieldOfViewDeathTest, ResolutionFourIsFatal) {
    // Resolution index 4 lies outside both resolution lists, and addressingMode ends the process
    // with a message naming the list. The message argument is a regular expression, so its dot
    // matches any character.
    EXPECT_DEATH(ZdqFieldOfView::addressingMode(Varnu_520, 4), "Unknow ZdqPelion5MResolution.");
    EXPECT_DEATH(ZdqFieldOfView::addressingMode(Varnu_320, 4), "Unknow ZdqPelion1MResolution.");
}

// ---- Capture --------------------------------------------------------------------

TEST(ScreenBlendTest, Table) {
    // One pixel: the accumulated value before the blend, the fresh frame's value, and the value
    // expected afterwards.
    struct Case {
        uint8_t old, fresh, blended;
    };
    // Pins exact values, including that two zeros stay zero and that 255 from the fresh frame wins
    // over anything.
    const Case cases[] = {{128, 128, 191}, {1, 0, 0},       {128, 0, 128},
                          {0, 255, 255},   {200, 255, 255}, {0, 0, 0}};
    for (const Case& c : cases) {
        // screenBlend writes into the accumulated buffer in place, so it starts as the old value
        // and holds the result after the call of one pixel.
        uint8_t accumulated = c.old;
        screenBlend(&accumulated, &c.fresh, 1);
        EXPECT_EQ(accumulated, c.blended) << int(c.old) << " under " << int(c.fresh);
    }
}

TEST_F(ZdqCameraTest, CaptureWritesTwoRotatedTiffsAndCompletesTheRow) {
    plug(kMono1280);
    control->machineName = Varnu_320;
    // Resolution 1 on the 320 model gives a 532 x 425 frame, which the sizes below expect.
    setResolution(1);
    const VarnuExperiment row = insertRow();
    ZdqCaptureThread thread;
    // The thread is told which row to complete by its uuid and in which day's folders to write.
    thread.setExperiment(row.uuid, row.dateTime.date());
    thread.start();
    ASSERT_TRUE(thread.wait(20000));
    ASSERT_TRUE(thread.captured());

    // After a successful capture the controller keeps the last frame buffer with its size.
    ASSERT_NE(camera->frameBuffer, nullptr);
    EXPECT_EQ(camera->frameWidth, 532);
    EXPECT_EQ(camera->frameHeight, 425);
    // The size is widened to size_t before multiplying so large frames cannot overflow an int.
    const size_t count = static_cast<size_t>(camera->frameWidth) * camera->frameHeight;
    std::vector<uint8_t> rotated(camera->frameBuffer, camera->frameBuffer + count);
    // Reversing the whole buffer equals turning the picture by 180 degrees, which is what both
    // files must hold.
    std::reverse(rotated.begin(), rotated.end());
    // The station copy and the storage copy must hold the same picture and tags.
    for (const QString& path : {stationPicture(row), storagePicture(row)}) {
        SCOPED_TRACE(path.toStdString());
        const GelTiff tiff = readGelTiff(path);
        ASSERT_TRUE(tiff.valid);
        EXPECT_EQ(tiff.width, 532);
        EXPECT_EQ(tiff.height, 425);
        EXPECT_EQ(tiff.bitsPerSample, 8);
        // TIFF compression 1 means uncompressed, and resolution unit 2 means inches, so the
        // pictures are tagged at 600 dots per inch.
        EXPECT_EQ(tiff.compression, 1);
        EXPECT_EQ(tiff.resolutionUnit, 2);
        EXPECT_FLOAT_EQ(tiff.xResolution, 600.0f);
        EXPECT_FLOAT_EQ(tiff.yResolution, 600.0f);
        EXPECT_TRUE(tiff.pixels == rotated);
    }
    // loadByUuid yields something that is false when the row is missing, which the assert checks
    // before fields are read.
    const auto stored = control->varnuExperimentDB->loadByUuid(row.uuid);
    ASSERT_TRUE(stored);
    // 300 ms is more than the skipping sensor takes at this resolution.
    EXPECT_EQ(stored->exposureTime, QStringLiteral("265,"));
    // The row stores values with a trailing comma, one entry per frame taken.
    EXPECT_EQ(stored->gain, QStringLiteral("8,"));
}

TEST_F(ZdqCameraTest, AutomaticExposureResultIsCapturedAndRecorded) {
    plug(kMono1280);
    control->machineName = Varnu_320;
    setResolution(0);
    const VarnuExperiment row = insertRow();
    ZdqCaptureThread thread;
    thread.setExperiment(row.uuid, row.dateTime.date());
    // An exposure set on the thread replaces the stored 300 ms for this capture, both on the
    // camera and in the row.
    thread.setExpTime(420);
    thread.start();
    ASSERT_TRUE(thread.wait(20000));
    MlSimFrameInfo info{};
    mlsim_frame_info(0, &info);
    // The tolerance is 1% of 420 ms; resolution 0 does not skip, so nothing shortens the exposure.
    EXPECT_NEAR(info.exposure_ms, 420.0, 4.2);
    EXPECT_EQ(control->varnuExperimentDB->loadByUuid(row.uuid)->exposureTime,
              QStringLiteral("420,"));
}

// A camera whose stored settings switch 16-bit data on still gives the
// station a picture of 8-bit samples, in a buffer of one byte a pixel.
TEST_F(ZdqCameraTest, ACameraStoredWithSixteenBitDataGivesAnEightBitPicture) {
    // The camera is plugged by hand because eeprom_kind has to be set, which plug() leaves at the
    // default.
    MlSimProfile profile{};
    mlsim_profile_default(kMonoSixteenBits, &profile);
    profile.content = MLSIM_CONTENT_PATTERN;
    profile.timing = MLSIM_TIMING_INSTANT;
    profile.eeprom_kind = 1;
    ASSERT_EQ(mlsim_plug(0, &profile), 1);
    // Switches 16-bit data on and programs it into the camera, then closes it, so the capture
    // thread opens a camera that starts with 16-bit data enabled.
    ASSERT_EQ(camera->ZDQ_Init(), 1);
    ASSERT_EQ(ZDQ_SetData16Bits(0, true), 1);
    ASSERT_EQ(ZDQ_ParamProgram(0), 1);
    camera->ZDQ_UnInit();
    control->machineName = Varnu_320;
    // The pattern as the camera sends it: no contrast or brightness table.
    control->camOpt.zdqCurrentCamSet.Contrast = 0;
    control->camOpt.zdqCurrentCamSet.BrightNess = 0;
    setResolution(1);
    const VarnuExperiment row = insertRow();
    ZdqCaptureThread thread;
    thread.setExperiment(row.uuid, row.dateTime.date());
    thread.start();
    ASSERT_TRUE(thread.wait(20000));
    ASSERT_TRUE(thread.captured());
    uint16_t mode = 0;
    // Register 0 of the simulated camera is read back after the capture; as the message says, a
    // cleared 0x10 bit means 16-bit data is off.
    ASSERT_EQ(mlsim_fpga_read(0, 0, &mode), 1);
    EXPECT_EQ(mode & 0x10, 0) << "16-bit data is off";
    // The pattern steps by one from column to column (either way).
    ASSERT_NE(camera->frameBuffer, nullptr);
    ASSERT_GT(camera->frameWidth, 2);
    // The difference wraps in uint8_t, so a pattern falling by one shows as 255; for example, 10
    // followed by 9 gives 255.
    const uint8_t step = static_cast<uint8_t>(camera->frameBuffer[1] - camera->frameBuffer[0]);
    EXPECT_TRUE(step == 1 || step == 255) << int(step);
    // Every neighbouring pair across the first row must show the same step as the first pair.
    for (int c = 2; c < camera->frameWidth; ++c) {
        ASSERT_EQ(static_cast<uint8_t>(camera->frameBuffer[c] - camera->frameBuffer[c - 1]), step)
            << c;
    }
}

TEST_F(ZdqCameraTest, AccumulationBlendsItsFramesAndAStopEndsItAfterTheFirst) {
    plug(kMono1280);
    control->machineName = Varnu_320;
    // Three frames are to be accumulated, saved so the capture thread reads it.
    control->camOpt.zdqCurrentCamSet.SignalAccNum = 3;
    EXPECT_TRUE(control->camOpt.saveZdqCurrentCamSet());
    // The same capture runs twice, first whole and then with the stop flag raised before the
    // thread starts.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "whole");
        // Both folders are cleared so each run's picture is number 7 again.
        QDir(stationFolder()).removeRecursively();
        QDir(storageFolder()).removeRecursively();
        const VarnuExperiment row = insertRow();
        ZdqCaptureThread thread;
        thread.setExperiment(row.uuid, row.dateTime.date());
        thread.setAccCapture(true);
        // With the stop flag already set, accumulation ends after the first frame, but the picture
        // is still written to both folders.
        thread.setStopFlag(stop);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
        EXPECT_TRUE(thread.captured());
        EXPECT_EQ(thread.framesTaken(), stop ? 1 : 3);
        EXPECT_TRUE(QFile::exists(stationPicture(row)));
        EXPECT_TRUE(QFile::exists(storagePicture(row)));
    }
}

TEST_F(ZdqCameraTest, NoCameraOrAFailedFirstFrameWritesNothingAndRemovesTheRow) {
    control->machineName = Varnu_320;
    // The first run has no camera; the second plugs one whose frame reads fail, so both failure
    // paths are checked.
    for (bool withCamera : {false, true}) {
        SCOPED_TRACE(withCamera ? "failed frame" : "no camera");
        if (withCamera) {
            plug(kMono1280);
            // Injects a read I/O error on camera 0 so the capture's first frame fails.
            ASSERT_EQ(mlsim_fault_add(0, MLSIM_FAULT_READ_IO_ERROR, MLSIM_MATCH_ANY, 0, -1, 0), 1);
        }
        const VarnuExperiment row = insertRow();
        // The station folder is cleared after the row is made, so the check below sees only what
        // this run wrote.
        QDir(GelPictureFiles::stationFolder(row.dateTime.date())).removeRecursively();
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        ZdqCaptureThread thread;
        thread.setExperiment(row.uuid, row.dateTime.date());
        thread.start();
        ASSERT_TRUE(thread.wait(60000));
        EXPECT_FALSE(thread.captured());
        ASSERT_TRUE(waitFor([&] { return driver.pendingSteps() == 0; }, 5000));
        // value(0) gives an empty string when no message was shown, so a missing warning fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(driver.messages().value(0),
                  withCamera ? QStringLiteral("Warning|ZdqCamera capture error.")
                             : QStringLiteral("Warning|ZdqCamera connect error."));
        EXPECT_FALSE(QFile::exists(stationPicture(row)));
        // A failed capture leaves no frame buffer behind.
        EXPECT_EQ(camera->frameBuffer, nullptr);
        // The row inserted before the capture is removed when no picture was written.
        EXPECT_FALSE(control->varnuExperimentDB->loadByUuid(row.uuid));
        mlsim_unplug_all();
    }
}

// ---- Picture files ----------------------------------------------------------------

// The log of the station while the object lives.
class StationLog {
  public:
    StationLog() : m_previous(qInstallMessageHandler(outputMessage)) {}
    ~StationLog() { qInstallMessageHandler(m_previous); }

  private:
    QtMessageHandler m_previous;
};

// Creates the parent folders first, so a test can place a file in a folder that does not exist
// yet. The ASSERT returns only from this helper.
void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A marker is returned for an unreadable file, so a missing file never matches the expected
// contents.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file name of a folder, hidden ones (a left temporary file) too.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST_F(ZdqCameraTest, APictureThatCannotBeWrittenIsToldAndLeavesNoRecordOfIt) {
    plug(kMono1280);
    control->machineName = Varnu_320;
    setResolution(0);  // 1064 x 850: a TIFF of 905 kB
    const StationLog log;
    // Below the picture, above the station's other files (log, stores).
    constexpr qint64 kLimit = 512 * 1024;
    // The three ways a write fails: a per-process file-size limit, or the day's station or storage
    // folder path taken by a plain file, so the folder cannot be made.
    enum Fault { SizeLimit, StationFolderIsAFile, StorageFolderIsAFile };
    struct Case {
        const char* label;
        bool accumulate;
        Fault fault;
    };
    const Case cases[] = {
        {"single, size limit", false, SizeLimit},
        {"single, station folder is a file", false, StationFolderIsAFile},
        {"single, storage folder is a file", false, StorageFolderIsAFile},
        {"accumulated, size limit", true, SizeLimit},
        {"accumulated, station folder is a file", true, StationFolderIsAFile},
        {"accumulated, storage folder is a file", true, StorageFolderIsAFile},
    };
    // The day's folder name, used to put a plain file where the day's folder would go.
    const QString dateFolder = QDate::currentDate().toString(QStringLiteral("yy-MM-dd"));
    const QString stationBlocker = station().filePath(QStringLiteral("Pictures/") + dateFolder);
    const QString storageBlocker = station().filePath(QStringLiteral("store/") + dateFolder);
    const QByteArray earlier("an earlier picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A path is removed both as a file and as a folder, since the previous case may have left
        // either.
        for (const QString& path : {stationBlocker, storageBlocker}) {
            QFile::remove(path);
            QDir(path).removeRecursively();
        }
        // An earlier picture of the day wherever the fault leaves a folder.
        if (c.fault == StationFolderIsAFile) {
            writeText(stationBlocker, "not a folder");
        } else {
            writeText(stationFolder() + QStringLiteral("006.tif"), earlier);
        }
        if (c.fault == StorageFolderIsAFile) {
            writeText(storageBlocker, "not a folder");
        } else {
            writeText(storageFolder() + QStringLiteral("006.tif"), earlier);
        }
        const VarnuExperiment row = insertRow();
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        ZdqCaptureThread thread;
        thread.setExperiment(row.uuid, row.dateTime.date());
        // Each fault is tried with a single capture and with an accumulated one.
        thread.setAccCapture(c.accumulate);
        {
            // The limit lives only inside this block, so it is lifted before the test reads the
            // log and the files.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fault == SizeLimit) {
                // The log plus a 64 kB margin must stay under the limit, so that only the picture
                // runs into it.
                ASSERT_LT(station().todaysLog().size() + 64 * 1024, kLimit);
                limit = std::make_unique<FileSizeLimit>(kLimit);
                ASSERT_TRUE(limit->active());
            }
            thread.start();
            ASSERT_TRUE(thread.wait(30000));
        }
        // Only when the storage folder fails is a station copy kept; otherwise the station folder
        // is the one named as failed.
        const bool stationCopy = c.fault == StorageFolderIsAFile;
        const QString failed = stationCopy ? storageFolder() : stationFolder();

        // The user is told which folder, and why.
        ASSERT_TRUE(waitFor([&] { return driver.pendingSteps() == 0; }, 5000));
        const QString text =
            QStringLiteral("The picture could not be written to the folder %1.\nCause: %2")
                .arg(failed,
                     QString::fromLocal8Bit(std::strerror(c.fault == SizeLimit ? EFBIG : ENOTDIR)));
        EXPECT_EQ(driver.messages(), QStringList{QStringLiteral("Warning|") + text});
        EXPECT_EQ(thread.writeFailure(), text);

        // A row only for a picture that exists; nothing earlier lost, no
        // half-written or temporary file left.
        EXPECT_EQ(thread.captured(), stationCopy);
        EXPECT_EQ(camera->frameBuffer != nullptr, stationCopy);
        const auto stored = control->varnuExperimentDB->loadByUuid(row.uuid);
        ASSERT_EQ(bool(stored), stationCopy);
        if (stationCopy) {
            EXPECT_EQ(stored->name, QStringLiteral("Varnu007"));
            EXPECT_EQ(stored->exposureTime, QStringLiteral("300,"));
            EXPECT_TRUE(readGelTiff(stationPicture(row)).valid);
            // Exactly the earlier picture and the new one, so no temporary file is left beside
            // them.
            EXPECT_EQ(filesIn(stationFolder()), QStringList({"006.tif", "007.tif"}));
        } else if (c.fault == SizeLimit) {
            EXPECT_EQ(filesIn(stationFolder()), QStringList{"006.tif"});
        }
        // The storage copy is missing in every case, including when the station copy was written.
        EXPECT_FALSE(QFile::exists(storagePicture(row)));
        if (c.fault != StationFolderIsAFile) {
            EXPECT_EQ(readAll(stationFolder() + QStringLiteral("006.tif")), earlier);
        }
        if (c.fault != StorageFolderIsAFile) {
            EXPECT_EQ(filesIn(storageFolder()), QStringList{"006.tif"});
            EXPECT_EQ(readAll(storageFolder() + QStringLiteral("006.tif")), earlier);
        }

        // The log names the file and the folder.
        const QString logText = station().todaysLog();
        EXPECT_TRUE(logText.contains(QStringLiteral("writing the picture failed: \"") + failed +
                                     QStringLiteral("007.tif\"")));
        EXPECT_TRUE(logText.contains(
            QStringLiteral("capture: the picture could not be written to \"%1\"").arg(failed)));
    }
    QFile::remove(stationBlocker);
    QFile::remove(storageBlocker);
}

// The store refuses to note the row as naming its picture (the note's
// update fails, as on a full disk): nothing is written, so that no picture
// can stand after a kill with a row the next start takes for one that wrote
// nothing; the row goes and the user is told.
TEST_F(ZdqCameraTest, ARowThatCannotNameItsPictureGetsNoPicture) {
    plug(kMono1280);
    control->machineName = Varnu_320;
    VarnuExperiment row;
    row.name = QStringLiteral("Varnu007");
    row.dateTime = QDateTime::currentDateTime();
    row.picSavedPath = stationFolder();
    // The row is inserted as an unfinished capture, which the thread has to update with its
    // picture's name before writing.
    ASSERT_TRUE(control->varnuExperimentDB->insertCapture(row));
    QSqlQuery store(QSqlDatabase::database(control->varnuExperimentDB->connectionName()));
    // The trigger aborts every update of the unfinished-capture table, so the step that records
    // the picture name fails.
    ASSERT_TRUE(store.exec(
        QStringLiteral("CREATE TRIGGER refuseNaming BEFORE UPDATE ON Varnu_UnfinishedCapture "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    ModalDriver driver;
    driver.answerMessageBox(QMessageBox::Ok);
    ZdqCaptureThread thread;
    thread.setExperiment(row.uuid, row.dateTime.date());
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    // The trigger is dropped before any assertion can end the test, so later tests can update the
    // table again.
    EXPECT_TRUE(store.exec(QStringLiteral("DROP TRIGGER refuseNaming")));

    ASSERT_TRUE(waitFor([&] { return driver.pendingSteps() == 0; }, 5000));
    EXPECT_EQ(thread.writeFailure(),
              QStringLiteral("The picture could not be written to the folder %1.\nCause: the "
                             "experiment row could not be written")
                  .arg(stationFolder()));
    EXPECT_FALSE(thread.captured());
    // Neither folder gets any file, not even a temporary one.
    EXPECT_TRUE(filesIn(stationFolder()).isEmpty());
    EXPECT_TRUE(filesIn(storageFolder()).isEmpty());
    EXPECT_FALSE(control->varnuExperimentDB->loadByUuid(row.uuid));
}

TEST_F(ZdqCameraTest, APictureNeverReplacesAnotherItTakesTheNextFreeNumberInBothFolders) {
    plug(kMono1280);
    control->machineName = Varnu_320;
    // Resolution 3 keeps the pictures small for the four captures.
    setResolution(3);
    struct Case {
        const char* label;
        QStringList inStation;
        QStringList inStorage;
        int number;
    };
    // The number starts at 7 and moves past any number taken in either folder; with 007 and 009 in
    // the station and 008 in storage it ends at 10.
    const Case cases[] = {
        {"no picture of the day's number", {}, {}, 7},
        {"the station has the number", {"007.tif"}, {}, 8},
        {"another station's picture in the shared storage folder", {}, {"007.tif"}, 8},
        {"numbers taken in either folder", {"007.tif", "009.tif"}, {"008.tif"}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(stationFolder()).removeRecursively();
        QDir(storageFolder()).removeRecursively();
        // Each earlier file holds its folder and name as text, so any overwrite would show.
        for (const QString& name : c.inStation) {
            writeText(stationFolder() + name, "station " + name.toLatin1());
        }
        for (const QString& name : c.inStorage) {
            writeText(storageFolder() + name, "storage " + name.toLatin1());
        }
        const VarnuExperiment row = insertRow();
        ZdqCaptureThread thread;
        thread.setExperiment(row.uuid, row.dateTime.date());
        thread.start();
        ASSERT_TRUE(thread.wait(20000));
        ASSERT_TRUE(thread.captured());
        EXPECT_TRUE(thread.writeFailure().isEmpty());

        // The expected file name comes from the same function the capture uses to name its
        // pictures.
        const QString name = GelPictureFiles::fileName(c.number);
        EXPECT_TRUE(readGelTiff(stationFolder() + name).valid);
        EXPECT_TRUE(readGelTiff(storageFolder() + name).valid);
        for (const QString& earlier : c.inStation) {
            EXPECT_EQ(readAll(stationFolder() + earlier), "station " + earlier.toLatin1());
        }
        for (const QString& earlier : c.inStorage) {
            EXPECT_EQ(readAll(storageFolder() + earlier), "storage " + earlier.toLatin1());
        }
        // The row and the day's counter follow the number taken.
        EXPECT_EQ(control->varnuExperimentDB->loadByUuid(row.uuid)->name,
                  QStringLiteral("Varnu") + GelPictureFiles::numberText(c.number));
        // The counter is reloaded from storage to check the capture saved the number it took, then
        // set back to 7 for the next case.
        control->userOpt.loadUserOpt(UserOpt_curExpNum);
        EXPECT_EQ(control->userOpt.curExpNum, c.number);
        control->userOpt.curExpNum = 7;
        EXPECT_TRUE(control->userOpt.saveUserOpt(UserOpt_curExpNum));
    }
}

TEST(PictureCopiesTest, ANameTakenBetweenProposalAndWriteMovesBothCopiesOn) {
    TestStation scratch(QStringLiteral("picture-copies"));
    const QString folder1 = scratch.filePath(QStringLiteral("one/"));
    const QString folder2 = scratch.filePath(QStringLiteral("two/"));
    const cv::Mat picture(4, 6, CV_8UC1, cv::Scalar(77));
    struct Case {
        const char* label;
        const char* takenIn;  // the folder another writer wrote "a.tif" to
    };
    for (const Case& c : {Case{"station folder", "one/"}, Case{"storage folder", "two/"}}) {
        SCOPED_TRACE(c.label);
        QDir(folder1).removeRecursively();
        QDir(folder2).removeRecursively();
        // Another writer's a.tif is placed in one folder before the copies are written.
        writeText(scratch.filePath(QString::fromLatin1(c.takenIn) + "a.tif"), "theirs");
        // The name supplier hands out a.tif and then b.tif, one per call.
        QStringList proposals{"a.tif", "b.tif"};
        const PictureCopies copies = writePictureCopies(folder1, folder2, picture, 600,
                                                        [&] { return proposals.takeFirst(); });
        EXPECT_EQ(copies.name, QStringLiteral("b.tif"));
        EXPECT_TRUE(copies.complete());
        EXPECT_TRUE(copies.failedFolder.isEmpty());
        EXPECT_EQ(readAll(scratch.filePath(QString::fromLatin1(c.takenIn) + "a.tif")), "theirs");
        // Three files in all: the other writer's a.tif and the two b.tif copies.
        EXPECT_EQ(filesIn(folder1).size() + filesIn(folder2).size(), 3);
        EXPECT_TRUE(readGelTiff(folder1 + "b.tif").valid);
        EXPECT_TRUE(readGelTiff(folder2 + "b.tif").valid);
    }
    // No free name at all: nothing written, the station folder told.
    const PictureCopies none =
        writePictureCopies(folder1, folder2, picture, 600, [] { return QString(); });
    EXPECT_FALSE(none.stationCopy);
    EXPECT_EQ(none.failedFolder, folder1);
    // The writer itself never replaces a file.
    EXPECT_EQ(
        writeNewUncompressedTiff(folder2 + "b.tif", cv::Mat(2, 2, CV_8UC1, cv::Scalar(1)), 600),
        NewPictureFile::NameTaken);
    // The 6-pixel-wide b.tif from the loop is still there after the refused write.
    EXPECT_EQ(readGelTiff(folder2 + "b.tif").width, 6);
}

// A picture writer killed in the middle of its write (at a file-size limit,
// in a process of its own): a new picture leaves nothing of its name, a
// replaced one the earlier file as it was.
TEST(PictureCopiesTest, AWriterKilledMidWriteLeavesNoPartOfItsPicture) {
    TestStation scratch(QStringLiteral("picture-killed"));
    const QString folder = scratch.filePath(QStringLiteral("pictures/"));
    // An 800 x 600 picture is far larger than the child's 4096-byte file limit.
    const cv::Mat picture(600, 800, CV_8UC1, cv::Scalar(99));
    writeText(folder + "earlier.tif", "earlier");
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "new");
        const QString path = folder + (replace ? "earlier.tif" : "new.tif");
        // Only the forked child writes, so the kill by the file-size signal ends it and leaves the
        // test process running.
        const pid_t child = ::fork();
        if (child == 0) {
            // A 4096-byte limit on file size, with SIGXFSZ put back to its default action, so
            // going past the limit kills the child.
            const struct rlimit limit = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
            if (replace) {
                // The replacing writer is tried on the existing file, and the new-file writer on a
                // fresh name.
                writeUncompressedTiff(path, picture, 600);
            } else {
                writeNewUncompressedTiff(path, picture, 600);
            }
            ::_exit(0);
        }
        // A negative result from fork means no child was made.
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have died from SIGXFSZ; a clean _exit would mean the write stayed under
        // the limit.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        // Only the earlier file remains, holding its old text, so the killed write left no partial
        // or temporary file.
        EXPECT_EQ(filesIn(folder), QStringList{"earlier.tif"});
        EXPECT_EQ(readAll(folder + "earlier.tif"), "earlier");
    }
}

TEST(GelPictureFilesTest, TheFreeNumberIsTheFirstNamedInNeitherFolder) {
    TestStation scratch(QStringLiteral("gel-numbers"));
    const QString folder1 = scratch.filePath(QStringLiteral("one/"));
    const QString folder2 = scratch.filePath(QStringLiteral("two/"));
    // 007 is taken in the first folder, 008 in the second, and 1007 in the first.
    writeText(folder1 + "007.tif", "x");
    writeText(folder2 + "008.tif", "x");
    writeText(folder1 + "1007.tif", "x");
    // 6 is free in both folders; from 7, both 7 and 8 are taken, so 9; from 1007, 1008; the
    // largest int is returned as it is when free.
    EXPECT_EQ(GelPictureFiles::freeNumber(folder1, folder2, 6), 6);
    EXPECT_EQ(GelPictureFiles::freeNumber(folder1, folder2, 7), 9);
    EXPECT_EQ(GelPictureFiles::freeNumber(folder1, folder2, 1007), 1008);
    EXPECT_EQ(GelPictureFiles::freeNumber(folder1, folder2, std::numeric_limits<int>::max()),
              std::numeric_limits<int>::max());
}

// ---- What the camera took -----------------------------------------------------------

TEST_F(ZdqCameraTest, TheRowHoldsTheExposureTheCameraTookAndThePicturesOwnSize) {
    // One case: model, camera type, resolution index, the exposure and size the row should hold,
    // and the picture's width and height.
    struct Case {
        int machine;
        int type;
        int resolution;
        const char* exposure;
        const char* size;
        int width;
        int height;
    };
    // 300 ms asked; the skipping modes of the 1280 x 1024 sensor expose less.
    const Case cases[] = {
        {Varnu_320, kMono1280, 0, "300,", "1064*850", 1064, 850},
        {Varnu_320, kMono1280, 1, "265,", "532*425", 532, 425},
        {Varnu_320, kMono1280, 2, "187,", "264*212", 264, 212},
        {Varnu_320, kMono1280, 3, "187,", "132*106", 132, 106},
        {Varnu_520, kMono2592, 2, "300,", "648x486", 648, 486},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.machine << " resolution " << c.resolution);
        plug(c.type);
        control->machineName = c.machine;
        setResolution(c.resolution);
        VarnuExperiment row = insertRow();
        // As the page names it: the resolution list's nominal size.
        const QString nominal = c.machine == Varnu_320
                                    ? zdqPelion1MResolutionToString(c.resolution)
                                    : zdqPelion5MResolutionToString(c.resolution);
        // The row is re-inserted with the list's nominal size, so the check below shows that the
        // capture replaces it with the picture's own size; for example, 266 x 212 nominal becomes
        // 264*212 at resolution 2.
        control->varnuExperimentDB->deleteExperiment(row.uuid);
        row.resolution = nominal;
        ASSERT_TRUE(control->varnuExperimentDB->insertExperiment(row));
        ZdqCaptureThread thread;
        thread.setExperiment(row.uuid, row.dateTime.date());
        thread.start();
        ASSERT_TRUE(thread.wait(20000));
        ASSERT_TRUE(thread.captured());

        const auto stored = control->varnuExperimentDB->loadByUuid(row.uuid);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->exposureTime, QString::fromLatin1(c.exposure));
        EXPECT_EQ(stored->resolution, QString::fromLatin1(c.size));
        MlSimFrameInfo info{};
        ASSERT_EQ(mlsim_frame_info(0, &info), 1);
        // chopped(1) drops the trailing comma, so "265," becomes 265 ms, to compare with what the
        // simulated camera exposed.
        EXPECT_NEAR(info.exposure_ms, QString::fromLatin1(c.exposure).chopped(1).toDouble(), 1.0);
        // mid(5) strips the name's five-letter prefix, so "Varnu007" leads to the file 007.tif.
        const GelTiff tiff = readGelTiff(stationFolder() + stored->name.mid(5) + ".tif");
        EXPECT_EQ(tiff.width, c.width);
        EXPECT_EQ(tiff.height, c.height);
        mlsim_unplug_all();
    }
}

}  // namespace
