// The western-blot page killed in the middle of a capture, in a child process
// (the test run again by a death test): the capture's row carries the values
// of the pictures it wrote, and the next start removes it only when the
// capture surely wrote none.
#include "BlotSingleCaptureFrame.h"
#include "PictureWriteKill.h"
#include "QtPrinters.h"
#include "TestStation.h"
#include "WesternBlotFrame.h"
#include "WesternBlot_FuncsFrame.h"
#include "WesternBlot_FuncsFrameType.h"
#include "WesternBlot_ImageFrame.h"
#include "base/Enumerations.h"
#include "base/StationDir.h"
#include "camera/TucsenCamCtrl.h"
#include "camera/UnfinishedCaptureRows.h"
#include "controller/CI_MainControl.h"
#include "database/UserInfo.h"
#include "database/Varnu_ExperimentDB.h"
#include "database/Westblot_ExperimentDB.h"

#include <CamCore_control.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kMarkerExposure = 200;
constexpr int kMarkerGain = 2;
constexpr int kPictureExposure = 700;
constexpr int kPictureGain = 3;

// The station of the running test, shared with its child: the child runs the
// test's body again up to the death statement.
std::unique_ptr<TestStation> testStation() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QString label = QStringLiteral("blot-kill-%1").arg(QString::fromLatin1(test->name()));
    label.replace(QLatin1Char('/'), QLatin1Char('-'));
    auto station = std::make_unique<TestStation>(label, false);
    QDir(station->path()).removeRecursively();
    QDir().mkpath(station->path());
    station->writeMachineIni(QStringLiteral("320"), WesternBlot);
    station->setUserOption(QStringLiteral("LanguageID"), 1);
    station->setUserOption(QStringLiteral("storagePath"),
                           station->filePath(QStringLiteral("store")));
    return station;
}

// In the child: a single capture with the marker picture, on the page over
// the simulated cooled camera; returns once the capture was clicked.
void captureWithMarker() {
    // A child that hangs ends, and the test fails.
    ::alarm(60);
    CI_MainControl* control = CI_MainControl::getInstance();
    camsim_reset("width=64,height=32,time_scale=0,noise=0,scene=bands");
    if (!control->initMachineName() || !control->initTucsenCam()) {
        std::_Exit(3);
    }
    TucsenCamSet& set = control->camOpt.tucsenCurrentCamSet;
    set.ExposurePre = kMarkerExposure;
    set.GainPre = kMarkerGain;
    set.GainCap = kPictureGain;
    control->userOpt.WbMarker = false;
    control->userOpt.ExpTime = kPictureExposure;
    if (!control->camOpt.saveTucsenCurrentCamSet() ||
        !control->userOpt.saveUserOpt(UserOpt_WbMarker) ||
        !control->userOpt.saveUserOpt(UserOpt_ExpTime)) {
        std::_Exit(3);
    }
    static UserInfo user;
    control->currentUser = &user;
    TucsenCamCtrl::getInstance()->curFuncFrameType = WesternBlot_SingleCapture;
    auto* page = new WesternBlotFrame;
    page->resize(1024, 643);
    page->slot_EnterWbFrame();
    page->show();
    auto* picture = page->imageFrame()->findChild<QLabel*>(QStringLiteral("label_Cam"));
    if (!QTest::qWaitFor([&] { return !picture->pixmap(Qt::ReturnByValue).isNull(); }, 20000)) {
        std::_Exit(3);
    }
    page->funcsFrame()
        ->singlePanel()
        ->findChild<QPushButton*>(QStringLiteral("pushButton_Capture"))
        ->click();
}

struct KilledCapture {
    const char* name;
    WriteMoment moment;  // in the write of the capture's first picture
    Renamed renamed;     // between the kill and the next start
    bool kept;
};

void PrintTo(const KilledCapture& kill, std::ostream* out) {
    *out << kill.name;
}

const KilledCapture kKilledCaptures[] = {
    {"BeforeTheFirstPicture", WriteMoment::Begun, Renamed::Nothing, false},
    {"AfterTheFirstPicture", WriteMoment::Placed, Renamed::Nothing, true},
    // Where the capture wrote cannot be looked into, or is not there any
    // more: the row stays.
    {"BeforeTheFirstPictureThenMoved", WriteMoment::Begun, Renamed::StationDir, true},
    {"AfterTheFirstPictureThenDayFolderRenamed", WriteMoment::Placed, Renamed::DayFolder, true},
};

class KilledBlotCaptureTest : public testing::TestWithParam<KilledCapture> {};

// Killed at the marker, the first of the capture's three pictures: a row
// that stays lists the marker's exposure and gain, the values of the one
// picture the capture may have written.
TEST_P(KilledBlotCaptureTest, TheRowCarriesTheWrittenPicturesValuesAndGoesOnlyWithoutPicture) {
    if (!pictureWriteKillsAvailable()) {
        GTEST_SKIP() << "this system takes no filter of its calls";
    }
    const std::unique_ptr<TestStation> station = testStation();
    const KilledCapture& kill = GetParam();
    const QString pictures = station->filePath(QStringLiteral("Pictures"));
    EXPECT_EXIT(
        {
            if (!killAtPictureWrite(pictures, kill.moment)) {
                std::_Exit(4);
            }
            captureWithMarker();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");

    std::unique_ptr<QList<WestblotExperiment>> before;
    {
        Westblot_ExperimentDB blot(station->path());
        before = blot.loadAll();
    }
    ASSERT_TRUE(before);
    ASSERT_EQ(before->size(), 1);
    const QString folder = before->first().picSavedPath;
    const int written = QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files).size();
    EXPECT_EQ(written, kill.moment == WriteMoment::Placed ? 1 : 0);

    const QPair<QString, QString> renamed = renameAfterKill(station->path(), kill.renamed);
    if (kill.renamed != Renamed::Nothing) {
        ASSERT_FALSE(renamed.first.isEmpty());
    }
    if (kill.renamed == Renamed::StationDir) {
        qputenv("VARNU_HOME", QFile::encodeName(renamed.first));
    }
    std::unique_ptr<QList<WestblotExperiment>> after;
    {
        Varnu_ExperimentDB gel(stationDirPath());
        Westblot_ExperimentDB blot(stationDirPath());
        removeUnfinishedCaptureRows(gel, blot);
        after = blot.loadAll();
    }
    if (kill.renamed == Renamed::StationDir) {
        ASSERT_TRUE(QDir().rename(renamed.first, station->path()));
        qputenv("VARNU_HOME", QFile::encodeName(station->path()));
    }
    if (!kill.kept) {
        EXPECT_FALSE(after);
        return;
    }
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 1);
    const WestblotExperiment& row = after->first();
    EXPECT_EQ(row.uuid, before->first().uuid);
    EXPECT_EQ(row.exposureTime, QStringLiteral("%1,").arg(kMarkerExposure));
    EXPECT_EQ(row.gain, QStringLiteral("%1,").arg(kMarkerGain));
}

INSTANTIATE_TEST_SUITE_P(SingleCapture, KilledBlotCaptureTest, testing::ValuesIn(kKilledCaptures),
                         [](const testing::TestParamInfo<KilledCapture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
