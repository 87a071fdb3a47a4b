// Capture jobs of the western-blot page against the simulated cooled camera
// and the dark-room simulator (whose journal shows the blot light commands),
// also with pictures that cannot be written.
#include "DarkroomSimProcess.h"
#include "FileSizeLimit.h"
#include "TestStation.h"
#include "camera/TucsenCamCtrl.h"
#include "camera/TucsenCapThread.h"
#include "camera/TucsenCapturePlan.h"
#include "controller/CI_MainControl.h"
#include "database/Westblot_ExperimentDB.h"
#include "serial/ASyncSerialPortThread.h"
#include "startup/LogHandler.h"

#include <CamCore_control.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Asks the simulator for the journal length first with an empty buffer, then fills a buffer one
// byte longer so the terminator fits, and trims that byte off so the string holds exactly the
// journal text.
std::string journal() {
    const int length = camsim_journal(nullptr, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    camsim_journal(&text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Reads at most 64 frame exposures, in the order the frames were taken, and shrinks the vector to
// the count the simulator reports; the second output is not requested.
std::vector<float> exposuresSeen() {
    std::vector<float> exposures(64);
    const int count = camsim_frame_exposures(exposures.data(), nullptr, 64);
    exposures.resize(static_cast<size_t>(count));
    return exposures;
}

// Fixture whose station, main control and dark-room simulator are made once for the whole suite
// and shared by every test; only the camera simulator and the journals are reset per test, so a
// test that changes a user option such as ExpTime or WbMarker sets it itself and restores the
// default where later tests rely on it.
class TucsenCapThreadTest : public testing::Test {
  protected:
    // Order matters: the machine ini must exist before the control reads the machine name, and the
    // simulator must be running before the control connects to its link; the storage path and the
    // ExpTime of 5000 set last are the defaults the tests return to.
    static void SetUpTestSuite() {
        qInstallMessageHandler(outputMessage);
        s_station = new TestStation("tucsen-capture");
        s_station->writeMachineIni("320", 1);
        s_control = CI_MainControl::getInstance();
        ASSERT_TRUE(s_control->initMachineName());
        s_sim = new DarkroomSimProcess("capture-link");
        ASSERT_TRUE(s_sim->start());
        s_control->ConnectToPort(s_sim->linkPath());
        // Without a running serial thread the blot light commands never reach the simulator, and
        // the light checks would see an empty journal.
        ASSERT_TRUE(waitUntil([] { return s_control->serialPortThread->isRunning(); }, 3000));
        s_station->setUserOption("storagePath", s_station->path() + "/storage");
        s_station->setUserOption("ExpTime", 5000);
    }
    // The port is closed and its thread given up to 3 s to end before the simulator behind the
    // link is deleted.
    static void TearDownTestSuite() {
        s_control->serialPortThread->closePort();
        s_control->serialPortThread->wait(3000);
        delete s_sim;
        qInstallMessageHandler(nullptr);
    }

    // Also called directly at the start of each case in the table-driven tests, so every case
    // starts from a fresh 64 x 32 camera with no noise and no time scaling, which makes the sample
    // values and exposure lists exact.
    void SetUp() override {
        camsim_reset("width=64,height=32,time_scale=0,noise=0,scene=bands");
        ASSERT_TRUE(s_control->initTucsenCam());
        // Cleared after the camera is initialised, so the journal read by the tests holds only the
        // job's own commands.
        camsim_reset_counts();
        settleLine();
        s_sim->command("clear");
    }
    // Waits until the line has been quiet for a moment, so the commands of an
    // earlier job have all arrived before the journal is cleared.
    static void settleLine() {
        // Starts at -1 so the first reading can never count as quiet; two equal readings 250 ms
        // apart end the wait, and after 20 rounds, about 5 s, it returns without complaint even if
        // the line never settled.
        int seen = -1;
        for (int i = 0; i < 20; ++i) {
            const int now = s_sim->journal().size();
            if (now == seen) {
                return;
            }
            seen = now;
            // The condition never holds, so this always runs to its 250 ms timeout and serves only
            // as a pause.
            waitUntil([] { return false; }, 250);
        }
    }
    // Resets the simulator's records but not the started camera.
    static void camsim_reset_counts() { camsim_clear_journal(); }

    // A new experiment row, made the camera's current one.
    QString newExperiment() {
        // Each row gets a name numbered by the suite-wide counter, so rows of earlier tests and
        // cases never clash, and a fixed date, so the picture folders the tests inspect have known
        // names.
        WestblotExperiment row;
        row.expType = 1;
        row.name = QString("WestBlot_Test%1").arg(++s_number);
        row.dateTime = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59));
        EXPECT_TRUE(s_control->westblotExperimentDB->insertExperiment(row));
        // The capture thread finds its experiment by this name; a name with no row makes the job
        // take no picture, as the missing-experiment test shows.
        TucsenCamCtrl::getInstance()->curExpName = row.name;
        return row.name;
    }
    // Each entry is a list of minutes, seconds and milliseconds as strings, so {"0", "12", "000"}
    // means 12000 ms; the ini is synced before the options are saved, so the job reads the new
    // accumulation flags.
    void setManual(bool timeAcc, bool inteAcc, const QList<QStringList>& entries) {
        QSettings cam(s_station->filePath("Ini/camOption.ini"), QSettings::IniFormat);
        cam.setValue("TucsenCurrentCamSet/TimeAcc", timeAcc);
        cam.setValue("TucsenCurrentCamSet/InteAcc", inteAcc);
        cam.sync();
        // CapCount tells how many of the numbered exposure entries count; an empty list leaves a
        // manual job with no entry of its own.
        s_control->userOpt.CapCount = entries.size();
        EXPECT_TRUE(s_control->userOpt.saveUserOpt(UserOpt_CapCount));
        // Entry i is written to the i-th ExpTime_ field counted from ExpTime_1 and saved under the
        // option id UserOpt_ExpTime_1 + i.
        for (int i = 0; i < entries.size(); ++i) {
            *(&s_control->userOpt.ExpTime_1 + i) = entries.at(i);
            EXPECT_TRUE(s_control->userOpt.saveUserOpt(UserOpt_ExpTime_1 + i));
        }
    }
    // Counts only .tif files, so other files in the folder do not change the result; a missing
    // folder gives 0.
    static int filesIn(const QString& folder) {
        return QDir(folder).entryList({"*.tif"}, QDir::Files).size();
    }
    // Keeps only the blot light notes of the dark-room journal, in the order they arrived, so
    // other serial traffic does not affect the comparisons.
    QStringList lightNotes() {
        QStringList notes;
        for (const SimJournalEntry& entry : s_sim->journal()) {
            if (entry.note.startsWith("blot light")) {
                notes << entry.note;
            }
        }
        return notes;
    }
    // Starts the job thread and gives it 20 s to finish, which bounds every job the tests run this
    // way.
    static void runJob(TucsenCapThread& thread) {
        thread.start();
        ASSERT_TRUE(thread.wait(20000));
    }

    static TestStation* s_station;
    static CI_MainControl* s_control;
    static DarkroomSimProcess* s_sim;
    // Grows across the whole suite and is never reset, which keeps every experiment name unique in
    // the shared database.
    static int s_number;
};

TestStation* TucsenCapThreadTest::s_station = nullptr;
CI_MainControl* TucsenCapThreadTest::s_control = nullptr;
DarkroomSimProcess* TucsenCapThreadTest::s_sim = nullptr;
int TucsenCapThreadTest::s_number = 0;

// Each case runs a whole job and checks the pictures in both folders, the frames kept for the
// page, the exposures the camera saw, the stored row, the planned values and the light commands.
TEST_F(TucsenCapThreadTest, CaptureModesWithAndWithoutMarker) {
    // Manual entries of 5000 and 12000 ms, and in the second list also 20000 ms.
    const QList<QStringList> two = {{"0", "05", "000"}, {"0", "12", "000"}};
    const QList<QStringList> three = {{"0", "05", "000"}, {"0", "12", "000"}, {"0", "20", "000"}};
    struct Case {
        const char* label;
        int frameType;
        bool wbMarker;
        bool timeAcc, inteAcc;
        QList<QStringList> entries;
        int files;
        int pictures;
        std::vector<float> exposures;
        const char* exposureText;
        const char* gainText;
    };
    // The cases labelled with marker set WbMarker to false, and only those add the 200 exposure at
    // the front and turn the light on. Time accumulation takes only the increase, 12000 - 5000 =
    // 7000; with both accumulations on, the result matches time accumulation alone. A single
    // capture with the marker stores three pictures from two exposures, the third being the blend,
    // and a manual job with no entries still takes the marker.
    const Case cases[] = {
        {"single with marker",
         0,
         false,
         false,
         false,
         {},
         3,
         3,
         {200, 5000},
         "200,5000,",
         "200,585,"},
        {"single", 0, true, false, false, {}, 1, 1, {5000}, "5000,", "585,"},
        {"normal", 1, true, false, false, two, 2, 2, {5000, 12000}, "5000,12000,", "585,585,"},
        {"time-accumulated",
         1,
         true,
         true,
         false,
         two,
         2,
         2,
         {5000, 7000},
         "5000,7000,",
         "585,585,"},
        {"integral with marker",
         1,
         false,
         false,
         true,
         three,
         4,
         4,
         {200, 5000, 12000, 20000},
         "200,5000,12000,20000,",
         "200,585,585,585,"},
        {"both", 1, true, true, true, two, 2, 2, {5000, 7000}, "5000,7000,", "585,585,"},
        {"no pictures with marker", 1, false, false, false, {}, 1, 1, {200}, "200,", "200,"},
    };
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restarts the camera and clears the journals for this case.
        SetUp();
        s_station->setUserOption("WbMarker", c.wbMarker);
        setManual(c.timeAcc, c.inteAcc, c.entries);
        // Frame type 0 is the single capture and 1 the manual one, as the case labels and the
        // planned-values call show.
        camera->curFuncFrameType = c.frameType;
        const QString name = newExperiment();
        // The values a row is inserted with before the capture starts.
        CamOpts cam;
        cam.loadTucsenCurrentCamSet();
        UserOpts user;
        user.loadUserOpt(UserOpt_ExpTime);
        // Computed from the same ini and options the thread reads, with manual mode for frame type
        // 1 and the marker when WbMarker is false.
        const TucsenCaptureValues planned =
            plannedCaptureValues(cam.tucsenCurrentCamSet, c.frameType == 1, !c.wbMarker,
                                 user.ExpTime, user.loadExpTimeList());
        TucsenCapThread thread;
        runJob(thread);

        // Both folders are named by the experiment's date.
        EXPECT_EQ(filesIn(s_station->path() + "/Pictures/26-03-04/" + name), c.files);
        EXPECT_EQ(filesIn(s_station->path() + "/storage/26-03-04/" + name), c.files);
        // frameList holds what the page shows: one entry per stored picture, the blend included.
        EXPECT_EQ(camera->frameList.size(), c.pictures);
        // The exposures appear in capture order; the blend is not exposed, so it adds nothing
        // here.
        EXPECT_EQ(exposuresSeen(), c.exposures);
        const auto row = s_control->westblotExperimentDB->loadByName(name);
        ASSERT_TRUE(row);
        // The row lists each value followed by a comma, the same text the planned values give.
        EXPECT_EQ(row->exposureTime, c.exposureText);
        EXPECT_EQ(row->gain, c.gainText);
        // A capture that takes every picture lists what it planned.
        EXPECT_EQ(planned.exposureTime, c.exposureText);
        EXPECT_EQ(planned.gain, c.gainText);
        // Without the marker the job still sends a light-off command, but never a light-on.
        const QStringList light = c.wbMarker ? QStringList{"blot light off"}
                                             : QStringList{"blot light on", "blot light off"};
        // Waiting for the expected count and then for a quiet line lets the exact comparison see
        // every note, including any that arrive late.
        ASSERT_TRUE(waitUntil([&] { return lightNotes().size() >= light.size(); }, 5000));
        settleLine();
        EXPECT_EQ(lightNotes(), light);
        // The camera is expected in state 0 once every job ends, the same state the failure tests
        // check after the camera is suspended.
        EXPECT_EQ(camera->deviceState(), 0);
    }
}

// With the marker, the single capture keeps the marker as taken and inverts the chemiluminescence
// picture; samples are read from the frames kept for the page.
TEST_F(TucsenCapThreadTest, ChemiluminescencePicturesAreInvertedTheMarkerIsNot) {
    s_station->setUserOption("WbMarker", false);
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    camera->curFuncFrameType = 0;
    newExperiment();
    TucsenCapThread thread;
    runJob(thread);
    ASSERT_EQ(camera->frameList.size(), 3);
    auto sample = [&](int picture, int column, int row) {
        // Frames start with a 16-byte header followed by little-endian 16-bit samples, row by row,
        // 64 per row.
        const uchar* p = camera->frameList.at(picture) + 16 + 2 * (row * 64 + column);
        return p[0] | (p[1] << 8);
    };
    // On the membrane: the marker's glow (no light reaches this camera),
    // 100 + 0.02 x 65 x 0.2, as taken; the chemiluminescence glow,
    // 100 + 0.02 x 65 x 5 x 585 / 200, inverted.
    EXPECT_EQ(sample(0, 10, 5), 100);
    EXPECT_EQ(sample(1, 10, 5), 65535 - 119);
    // The kept frame has the size the simulator was reset to.
    EXPECT_EQ(camera->frameWidth, 64);
    EXPECT_EQ(camera->frameHeight, 32);
}

// The stored pictures of a single capture with the marker, in the order
// they were taken: marker, chemiluminescence picture, blend.
std::vector<cv::Mat> storedPictures(const QString& folder) {
    // Name order is capture order because the files are named by the time of taking; the folder
    // must end in a slash, since names are appended directly.
    std::vector<cv::Mat> pictures;
    for (const QString& name : QDir(folder).entryList({"*.tif"}, QDir::Files, QDir::Name)) {
        pictures.push_back(cv::imread((folder + name).toStdString(), cv::IMREAD_UNCHANGED));
        EXPECT_EQ(pictures.back().type(), CV_16UC1) << name.toStdString();
    }
    return pictures;
}

// A strong blot over thousands of levels, taken once as it is (light
// background) and once inverted (dark background, the default): the stored
// pictures are each other's complement, 65535 - v, sample by sample over
// the whole range of the spot (a complemented high byte alone reverses every
// run of 256 levels); the blend multiplies the marker by the inverted
// picture, whichever step inverted it.
TEST_F(TucsenCapThreadTest, StoredPicturesAreTheCompleteInverseOfTheLevelsTaken) {
    // A larger frame and a strong signal give a spot spanning many thousands of levels, so both
    // bytes of the samples vary.
    camsim_reset("width=256,height=256,time_scale=0,noise=0,scene=bands,signal=4000");
    ASSERT_TRUE(s_control->initTucsenCam());
    s_station->setUserOption("WbMarker", false);
    TucsenCamCtrl::getInstance()->curFuncFrameType = 0;
    std::vector<cv::Mat> taken[2];
    // Background 1 runs first; each set of stored pictures is kept under its background value.
    for (int background : {1, 0}) {
        s_station->setUserOption("sampleImageBkColor", background);
        const QString name = newExperiment();
        TucsenCapThread thread;
        runJob(thread);
        taken[background] = storedPictures(s_station->path() + "/Pictures/26-03-04/" + name + "/");
        ASSERT_EQ(taken[background].size(), 3u) << background;
    }
    // The default dark background is set back before any check can stop the test, so later tests
    // still invert.
    s_station->setUserOption("sampleImageBkColor", 0);
    // Index 1 is the chemiluminescence picture of each run: plain comes from the light background,
    // inverted from the dark one.
    const cv::Mat& plain = taken[1][1];
    const cv::Mat& inverted = taken[0][1];
    ASSERT_EQ(plain.size(), inverted.size());
    double strongest = 0;
    cv::minMaxLoc(plain, nullptr, &strongest);
    ASSERT_GT(strongest, 40000) << "a blot over thousands of levels";
    int mismatched = 0;
    for (int y = 0; y < plain.rows; ++y) {
        for (int x = 0; x < plain.cols; ++x) {
            // A sample and its complement always sum to 65535; any other sum counts one mismatch.
            mismatched += plain.at<ushort>(y, x) + inverted.at<ushort>(y, x) != 65535 ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatched, 0) << "of " << plain.total();
    // Both blends are checked against the same inverted picture, since whichever background was
    // chosen, the blend uses the inverted levels.
    for (int background : {1, 0}) {
        const cv::Mat& marker = taken[background][0];
        const cv::Mat& blend = taken[background][2];
        int wrong = 0;
        for (int y = 0; y < blend.rows; ++y) {
            for (int x = 0; x < blend.cols; ++x) {
                const double a = marker.at<ushort>(y, x);
                const double b = inverted.at<ushort>(y, x);
                // The expected value is computed in doubles and truncated on conversion; for a =
                // 32768 and b = 16384 it gives 8192.
                const auto expected = static_cast<ushort>(a / 65535.0 * (b / 65535.0) * 65535.0);
                wrong += blend.at<ushort>(y, x) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "background " << background;
    }
}

// Depth 0 of the camera set: 8-bit pictures go through every capture mode,
// are stored, and the marker blend multiplies their samples.
TEST_F(TucsenCapThreadTest, EightBitPicturesAreTakenBlendedAndStored) {
    // Entries of 10 and 20 ms, short like the 10 ms single exposure set below.
    const QList<QStringList> two = {{"0", "00", "010"}, {"0", "00", "020"}};
    struct Case {
        const char* label;
        int frameType;
        bool wbMarker;
        bool inteAcc;
        QList<QStringList> entries;
        int pictures;
    };
    const Case cases[] = {
        {"single with marker", 0, false, false, {}, 3},
        {"normal", 1, true, false, two, 2},
        {"integral with marker", 1, false, true, two, 3},
    };
    {
        // Scoped so the settings object writes Depth 0 to the ini when it is destroyed, before any
        // job reads it.
        QSettings cam(s_station->filePath("Ini/camOption.ini"), QSettings::IniFormat);
        cam.setValue("TucsenCurrentCamSet/Depth", 0);
    }
    // Short exposures under the light: the membrane neither vanishes nor
    // saturates in any picture.
    s_station->setUserOption("ExpTime", 10);
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // Set after each case's SetUp, so every job runs with this light setting; the test sets -1
        // at its end.
        camsim_set_blot_light(1);
        s_station->setUserOption("WbMarker", c.wbMarker);
        setManual(false, c.inteAcc, c.entries);
        camera->curFuncFrameType = c.frameType;
        const QString name = newExperiment();
        TucsenCapThread thread;
        runJob(thread);
        EXPECT_EQ(filesIn(s_station->path() + "/Pictures/26-03-04/" + name), c.pictures);
        EXPECT_EQ(filesIn(s_station->path() + "/storage/26-03-04/" + name), c.pictures);
        ASSERT_EQ(camera->frameList.size(), c.pictures);
        for (const uchar* picture : camera->frameList) {
            // Byte 8 of each frame's header is its bit depth, so every kept picture must be 8-bit.
            EXPECT_EQ(picture[8], 8);
        }
        if (c.frameType == 0) {
            // Blend = trunc(marker / 255 x picture / 255 x 255), sample by
            // sample; the picture is inverted, so the blend is not the marker.
            const uchar* marker = camera->frameList.at(0) + 16;
            // With 8-bit samples the 64 x 32 picture is 2048 single bytes after the header.
            const uchar* chemi = camera->frameList.at(1) + 16;
            const uchar* blend = camera->frameList.at(2) + 16;
            int darker = 0;
            for (int i = 0; i < 64 * 32; ++i) {
                ASSERT_EQ(blend[i],
                          static_cast<uchar>(marker[i] / 255.0 * (chemi[i] / 255.0) * 255.0))
                    << i;
                darker += blend[i] < marker[i] ? 1 : 0;
            }
            // More than half the samples must be darker than the marker, which rules out a blend
            // that merely copied the marker.
            EXPECT_GT(darker, 64 * 32 / 2);
        }
    }
    // Restores the light setting, the 5000 exposure and the depth of 1 that the other tests
    // expect.
    camsim_set_blot_light(-1);
    s_station->setUserOption("ExpTime", 5000);
    QSettings cam(s_station->filePath("Ini/camOption.ini"), QSettings::IniFormat);
    cam.setValue("TucsenCurrentCamSet/Depth", 1);
}

TEST_F(TucsenCapThreadTest, ARefusedFlatFieldCorrectionKeepsThePicture) {
    s_station->setUserOption("WbMarker", false);
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    camera->curFuncFrameType = 0;
    const QString name = newExperiment();
    // Flat-field correction fails with a device error; the job must log that and carry on with the
    // uncorrected picture.
    camsim_fail("CalcFlatfield", -1, CAMCORE_E_DEVICE);
    QElapsedTimer job;
    job.start();
    TucsenCapThread thread;
    runJob(thread);
    // Marker, picture and blend, without waiting for frames that never come.
    EXPECT_LT(job.elapsed(), 10000);
    EXPECT_EQ(camera->frameList.size(), 3);
    EXPECT_EQ(filesIn(s_station->path() + "/Pictures/26-03-04/" + name), 3);
    EXPECT_EQ(exposuresSeen(), std::vector<float>({200, 5000}));
    EXPECT_TRUE(s_station->todaysLog().contains("flat-field correction refused"));
    // This log line would show a frame wait that ended with nothing, which must not happen here.
    EXPECT_FALSE(s_station->todaysLog().contains("pictureCap: no frame from the camera."));
}

// The limit sits at 1200000: that exposure keeps pixel clock 2 and one more selects 3, matching
// pixelClockFor with a base of 2.
TEST_F(TucsenCapThreadTest, LongExposuresUseTheNextPixelClock) {
    // WbMarker true means no marker, so each job takes only the one picture at the chosen
    // exposure.
    s_station->setUserOption("WbMarker", true);
    TucsenCamCtrl::getInstance()->curFuncFrameType = 0;
    for (int exposure : {1200000, 1200001}) {
        SetUp();
        s_station->setUserOption("ExpTime", exposure);
        newExperiment();
        TucsenCapThread thread;
        runJob(thread);
        const std::string pixelClock = exposure > 1200000 ? "3" : "2";
        // The clock must be set successfully right before the exposure is read back, as
        // consecutive journal lines.
        EXPECT_NE(journal().find("SetPixelclock " + pixelClock + " -> 0\nGetExposure"),
                  std::string::npos)
            << exposure;
    }
    s_station->setUserOption("ExpTime", 5000);
}

TEST_F(TucsenCapThreadTest, AStopDuringTheMarkerStillTurnsTheLightOffAndUpdatesTheRow) {
    s_station->setUserOption("WbMarker", false);
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    camera->curFuncFrameType = 0;
    const QString name = newExperiment();
    // Reads are stalled so the job is caught in the marker picture, after defect correction has
    // run, when the stop flag is raised.
    camsim_stall_reads(1);
    TucsenCapThread thread;
    thread.start();
    ASSERT_TRUE(waitUntil(
        [] { return journal().find("CalcDefectCorrection -> 0") != std::string::npos; }, 5000));
    thread.setStopFlag(true);
    // Releasing the stalled read lets the pending capture return so the thread can see the flag
    // and wind down.
    camsim_stall_reads(0);
    ASSERT_TRUE(thread.wait(10000));
    const auto row = s_control->westblotExperimentDB->loadByName(name);
    ASSERT_TRUE(row);
    // The row still holds the planned values of marker and picture although no picture was
    // written.
    EXPECT_EQ(row->exposureTime, "200,5000,");
    EXPECT_EQ(filesIn(s_station->path() + "/Pictures/26-03-04/" + name), 0);
    ASSERT_TRUE(waitUntil([&] { return lightNotes().size() >= 2; }, 5000));
    settleLine();
    EXPECT_EQ(lightNotes(), QStringList({"blot light on", "blot light off"}));
    EXPECT_EQ(camera->deviceState(), 0);
}

TEST_F(TucsenCapThreadTest, ACameraThatGivesNoFrameEndsTheJobInBoundedTime) {
    s_station->setUserOption("WbMarker", true);
    TucsenCamCtrl::getInstance()->curFuncFrameType = 0;
    s_station->setUserOption("ExpTime", 100);
    const QString name = newExperiment();
    // Every raw data read fails, so the job gets no frame at all and must still end within
    // runJob's 20 s.
    camsim_fail("GetRawData", -1, CAMCORE_E_DEVICE);
    TucsenCapThread thread;
    runJob(thread);
    const auto row = s_control->westblotExperimentDB->loadByName(name);
    ASSERT_TRUE(row);
    // The row keeps the one planned exposure of 100 ms, while nothing reaches the page.
    EXPECT_EQ(row->exposureTime, "100,");
    EXPECT_TRUE(TucsenCamCtrl::getInstance()->frameList.isEmpty());
    EXPECT_TRUE(s_station->todaysLog().contains("pictureCap: no frame from the camera."));
    s_station->setUserOption("ExpTime", 5000);
}

TEST_F(TucsenCapThreadTest, AnExperimentThatIsNotStoredTakesNoPicture) {
    // No row by this name exists, so the job must log it and end before grabbing any frame,
    // leaving the camera in state 0.
    TucsenCamCtrl::getInstance()->curExpName = "WestBlot_Missing";
    TucsenCapThread thread;
    runJob(thread);
    EXPECT_EQ(camsim_frames_grabbed(), 0);
    EXPECT_TRUE(s_station->todaysLog().contains("TucsenCapThread: no experiment named"));
    EXPECT_EQ(TucsenCamCtrl::getInstance()->deviceState(), 0);
}

// The store refuses to note the row as written into (the note's update
// fails, as on a full disk): no picture is written, so that none can stand
// after a kill with a row the next start takes for one that wrote nothing;
// the job ends, its row goes and the user is told.
TEST_F(TucsenCapThreadTest, ARowThatCannotBeNotedAsWrittenIntoGetsNoPicture) {
    s_station->setUserOption("WbMarker", false);
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    camera->curFuncFrameType = 0;
    WestblotExperiment row;
    row.expType = 1;
    row.name = QString("WestBlot_Test%1").arg(++s_number);
    row.dateTime = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59));
    // Inserted with insertCapture rather than insertExperiment; the trigger below aborts every
    // update of Westblot_UnfinishedCapture while it exists.
    ASSERT_TRUE(s_control->westblotExperimentDB->insertCapture(row));
    camera->curExpName = row.name;
    // Uses the experiment store's own connection, so the trigger lands in the database the job
    // writes.
    QSqlQuery store(QSqlDatabase::database(s_control->westblotExperimentDB->connectionName()));
    ASSERT_TRUE(
        store.exec("CREATE TRIGGER refuseNoting BEFORE UPDATE ON "
                   "Westblot_UnfinishedCapture BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TucsenCapThread thread;
    runJob(thread);
    // Dropped straight after the job so later tests can update that table again.
    EXPECT_TRUE(store.exec("DROP TRIGGER refuseNoting"));

    const QString folder1 = s_station->path() + "/Pictures/26-03-04/" + row.name + "/";
    const QString folder2 = s_station->path() + "/storage/26-03-04/" + row.name + "/";
    // The message names the station folder and, instead of a system error text, says the row could
    // not be written.
    EXPECT_EQ(thread.writeFailure(),
              QString("The picture could not be written to the folder %1.\nCause: the "
                      "experiment row could not be written")
                  .arg(folder1));
    EXPECT_EQ(filesIn(folder1), 0);
    EXPECT_EQ(filesIn(folder2), 0);
    EXPECT_TRUE(camera->frameList.isEmpty());
    // The row is removed as well, so nothing of the job remains.
    EXPECT_FALSE(s_control->westblotExperimentDB->loadByName(row.name));
}

// Each case breaks writing in one way, in a single or manual job with the marker, and checks that
// the folders keep only the earlier file and perhaps the marker, the row matches what was stored,
// the log explains it, and the light and camera are shut down all the same.
TEST_F(TucsenCapThreadTest, APictureThatCannotBeWrittenEndsTheJobAndLeavesNoRecordOfIt) {
    enum Fault { SizeLimit, SizeLimitAfterTheMarker, StationFolderIsAFile, StorageFolderIsAFile };
    struct Case {
        const char* label;
        int frameType;
        Fault fault;
    };
    const Case cases[] = {
        {"single, size limit", 0, SizeLimit},
        {"single, size limit after the marker", 0, SizeLimitAfterTheMarker},
        {"single, station folder is a file", 0, StationFolderIsAFile},
        {"single, storage folder is a file", 0, StorageFolderIsAFile},
        {"manual, size limit", 1, SizeLimit},
        {"manual, size limit after the marker", 1, SizeLimitAfterTheMarker},
        {"manual, station folder is a file", 1, StationFolderIsAFile},
        {"manual, storage folder is a file", 1, StorageFolderIsAFile},
    };
    // Pictures of 1.5 MB; the limit lies between them and the station's
    // other files (log, stores).
    constexpr qint64 kLimit = 1024 * 1024;
    // The date folders; in the folder-is-a-file cases a plain file takes the place of one of them,
    // so the experiment folder below it cannot be made.
    const QString stationBlocker = s_station->path() + "/Pictures/26-03-04";
    const QString storageBlocker = s_station->path() + "/storage/26-03-04";
    // Content of a picture already in each folder, which must come through untouched.
    const QByteArray earlier("an earlier picture");
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    s_station->setUserOption("WbMarker", false);
    s_station->setUserOption("ExpTime", 2000);
    // One manual entry of 2 s, so both frame types take the marker and one 2000 ms picture.
    setManual(false, false, {{"0", "02", "000"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The chemiluminescence exposure lasts two real seconds, in which
        // the limit after the marker is set.
        camsim_reset("width=1024,height=768,time_scale=1,noise=0,scene=bands");
        ASSERT_TRUE(s_control->initTucsenCam());
        settleLine();
        s_sim->command("clear");
        camera->curFuncFrameType = c.frameType;
        // Removes what an earlier case left at either path, whether a blocking file or a folder of
        // pictures.
        for (const QString& path : {stationBlocker, storageBlocker}) {
            QFile::remove(path);
            QDir(path).removeRecursively();
        }
        const QString name = newExperiment();
        const QString folder1 = stationBlocker + "/" + name + "/";
        const QString folder2 = storageBlocker + "/" + name + "/";
        // A file where a folder belongs, or an earlier picture in the folder.
        const auto prepare = [&](const QString& folder, const QString& blocker, bool blocked) {
            // Unblocked, the folder gets an earlier picture named 10-00-00-000.tif; blocked, the
            // file goes at the date folder path, and mkpath makes only its parent.
            const QString path = blocked ? blocker : folder + "10-00-00-000.tif";
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(blocked ? QByteArray("not a folder") : earlier);
        };
        prepare(folder1, stationBlocker, c.fault == StationFolderIsAFile);
        prepare(folder2, storageBlocker, c.fault == StorageFolderIsAFile);
        // The log file plus 64 KiB must stay under the limit, so only pictures can exceed it.
        ASSERT_LT(QFileInfo(logFilePath(QDate::currentDate())).size() + 64 * 1024, kLimit);

        TucsenCapThread thread;
        {
            // The limit stays in force until this block ends, after the job has finished.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fault == SizeLimit) {
                // A 1024 x 768 picture of 16-bit samples is 1572864 bytes, above the 1048576-byte
                // limit, so the first picture written, the marker, already fails.
                limit = std::make_unique<FileSizeLimit>(kLimit);
                ASSERT_TRUE(limit->active());
            }
            thread.start();
            if (c.fault == SizeLimitAfterTheMarker) {
                // Two files in the storage folder means the earlier picture plus the marker's
                // copy; stalling reads then holds the chemiluminescence picture back until the
                // limit is in place.
                ASSERT_TRUE(waitUntil([&] { return filesIn(folder2) == 2; }, 10000));
                camsim_stall_reads(1);
                limit = std::make_unique<FileSizeLimit>(kLimit);
                ASSERT_TRUE(limit->active());
                camsim_stall_reads(0);
            }
            ASSERT_TRUE(thread.wait(20000));
        }

        // Only the marker is ever stored: it is written before any fault
        // but a folder that is a file, or only its station copy is.
        const bool markerStored =
            c.fault == SizeLimitAfterTheMarker || c.fault == StorageFolderIsAFile;
        const bool storageCopy = c.fault == SizeLimitAfterTheMarker;
        const QString failed = c.fault == StorageFolderIsAFile ? folder2 : folder1;
        // EFBIG for the size limit, ENOTDIR where a file blocks a folder path; the message carries
        // the system's text for that error.
        const int cause =
            c.fault == SizeLimit || c.fault == SizeLimitAfterTheMarker ? EFBIG : ENOTDIR;
        EXPECT_EQ(thread.writeFailure(),
                  QString("The picture could not be written to the folder %1.\nCause: %2")
                      .arg(failed, QString::fromLocal8Bit(std::strerror(cause))));
        if (c.fault != StationFolderIsAFile) {
            EXPECT_EQ(filesIn(folder1), markerStored ? 2 : 1);
            QFile file(folder1 + "10-00-00-000.tif");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), earlier);
            // Hidden files are counted too, so no partly written or temporary file may remain
            // beside the pictures.
            EXPECT_EQ(QDir(folder1).entryList(QDir::Files | QDir::Hidden).size(), filesIn(folder1));
        }
        if (c.fault != StorageFolderIsAFile) {
            // The storage copy of the marker exists only when the limit came after it; when the
            // storage folder is blocked, only the station copy was written.
            EXPECT_EQ(filesIn(folder2), storageCopy ? 2 : 1);
            QFile file(folder2 + "10-00-00-000.tif");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), earlier);
        }
        // The page shows only what was stored; the row holds the values of
        // the stored pictures, and is gone without any.
        EXPECT_EQ(camera->frameList.size(), markerStored ? 1 : 0);
        const auto row = s_control->westblotExperimentDB->loadByName(name);
        ASSERT_EQ(bool(row), markerStored);
        if (row) {
            // Only the marker's 200 exposure and its gain of 200 remain in the row.
            EXPECT_EQ(row->exposureTime, "200,");
            EXPECT_EQ(row->gain, "200,");
        }
        const QString log = s_station->todaysLog();
        // Both the writer's and the capture's log lines must name the folder that failed.
        EXPECT_TRUE(log.contains("writing the picture failed: \"" + failed));
        EXPECT_TRUE(
            log.contains("capture: the picture could not be written to \"" + failed + "\""));
        if (!markerStored) {
            EXPECT_TRUE(log.contains("capture: no picture of \"" + name +
                                     "\" was stored; its row is removed."));
        }
        // The light goes off and the camera is suspended all the same.
        ASSERT_TRUE(waitUntil([&] { return lightNotes().size() >= 2; }, 5000));
        settleLine();
        EXPECT_EQ(lightNotes(), QStringList({"blot light on", "blot light off"}));
        EXPECT_EQ(camera->deviceState(), 0);
    }
    // The blocking file of the last case is removed so later tests can make their date folders.
    QFile::remove(stationBlocker);
    QFile::remove(storageBlocker);
    s_station->setUserOption("ExpTime", 5000);
}

}  // namespace
