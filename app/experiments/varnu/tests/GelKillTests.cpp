// The gel/UV page killed in the middle of an action, in a child process (the
// test run again by a death test): an action's audit rows are written when
// the action is taken, before any box or dialog of it opens, so they survive
// a program that dies while one is up; a capture killed before its picture
// was written leaves a row with the capture's values, which the next start
// removes; a capture killed once its picture was written leaves the row of
// that picture, under its name, which the next start keeps; with a storage
// path that answers late, the window answers through a capture and the row
// still names its picture before it is written.
#include "PictureWriteKill.h"
#include "QtPrinters.h"
#include "ReportWordProcessor.h"
#include "SlowFolder.h"
#include "StallMeter.h"
#include "TestStation.h"
#include "VarnuFrame.h"
#include "VarnuTestSupport.h"
#include "Varnu_ImageFrame.h"
#include "base/StationDir.h"
#include "camera/GelPictureFiles.h"
#include "camera/UnfinishedCaptureRows.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "database/Varnu_ExperimentDB.h"
#include "database/Westblot_ExperimentDB.h"
#include "mlusbimager_control.h"
#include "settings/CamOpts.h"
#include "widgets/LoadingDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kMono1280 = 1;

// The station of the running test, shared with its child: the child runs the
// test's body again up to the death statement, so the folder is emptied
// before anything of the child is in it.
std::unique_ptr<TestStation> testStation() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QString label =
        QStringLiteral("gel-kill-%1-%2")
            .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    label.replace(QLatin1Char('/'), QLatin1Char('-'));
    auto station = std::make_unique<TestStation>(label, false);
    QDir(station->path()).removeRecursively();
    QDir().mkpath(station->path());
    station->writeMachineIni(QStringLiteral("320"));
    station->setUserOption(QStringLiteral("LanguageID"), 1);
    return station;
}

// In the child: kills the process as soon as a box or dialog is up, other
// than the busy indicator an action shows while it works.
void killAtTheFirstBox() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && qobject_cast<LoadingDialog*>(modal) == nullptr) {
            ::raise(SIGKILL);
        }
    });
    poll->start(5);
}

// In the child: files may grow to far below a picture's size and far above
// the stores' and settings'; a write past that ends the process (SIGXFSZ).
void limitFileSizes() {
    constexpr rlim_t kLimit = 256 * 1024;
    const struct rlimit limit = {kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

// In the child: the gel/UV page over a simulated camera, with the camera
// settings a capture stores and takes.
struct ChildPage {
    explicit ChildPage(const TestStation& station, bool enter) {
        // A child that hangs ends, and the test fails.
        ::alarm(60);
        control = testerController();
        control->machineName = Varnu_320;
        control->currentUser->authImgCap = true;
        ZdqCamSet& set = control->camOpt.zdqCurrentCamSet;
        set = ZdqCamSet();
        set.Exposure = 300;
        set.Gain = 8;
        set.Contrast = 10;
        set.BrightNess = 25;
        set.SignalAccNum = 2;
        set.SignalAccOpen = true;
        control->userOpt.storagePath = station.filePath(QStringLiteral("store"));
        if (!control->camOpt.saveZdqCurrentCamSet() ||
            !control->userOpt.saveUserOpt(UserOpt_storagePath)) {
            std::_Exit(3);
        }
        MlSimProfile profile{};
        mlsim_profile_default(kMono1280, &profile);
        profile.content = MLSIM_CONTENT_SCENE;
        profile.timing = MLSIM_TIMING_INSTANT;
        if (mlsim_plug(0, &profile) != 1) {
            std::_Exit(3);
        }
        page = std::make_unique<VarnuFrame>();
        page->resize(1024, 643);
        page->show();
        QCoreApplication::processEvents();
        if (enter) {
            page->slot_EnterVrFrame();
        }
    }
    void click(const char* button) {
        page->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }

    CI_MainControl* control = nullptr;
    std::unique_ptr<VarnuFrame> page;
};

// The newest audit row of each language in the station's store.
QStringList newestAuditRows(const QString& station) {
    AuditTrailDB audit(station);
    QStringList newest;
    for (int language : {0, 1}) {
        const QList<AuditTrailInfo> rows = audit.loadAuditTrail(
            AuditTrailDB::kAnyPage, QString(), QString(), QString(), 0, 1, language);
        newest << (rows.isEmpty() ? QStringLiteral("(none)") : rows.first().content);
    }
    return newest;
}

// ---- Audit rows written before the action's boxes -----------------------------

struct KilledAction {
    const char* name;
    bool enterPage;  // with the live preview running
    // The action itself arms the kill (after the steps it needs first);
    // otherwise it is armed before the action.
    bool armsTheKill;
    std::function<void(ChildPage&)> act;
    // The rows expected, Chinese and English, from the station's stored
    // camera settings; a text ending in "*" is a beginning.
    std::function<QStringList(const ZdqCamSet&)> rows;
};

void PrintTo(const KilledAction& action, std::ostream* out) {
    *out << action.name;
}

QStringList fixedRows(const char* chinese, const char* english) {
    return {QString::fromUtf8(chinese), QString::fromUtf8(english)};
}

const KilledAction kKilledActions[] = {
    {"Capture", true, false, [](ChildPage& p) { p.click("pushButton_Capture"); },
     [](const ZdqCamSet& set) {
         return QStringList{
             QStringLiteral("点击采集: 曝光: %1 增益: %2 亮度: %3 对比: %4 伽马: %5")
                 .arg(set.Exposure)
                 .arg(set.Gain)
                 .arg(set.BrightNess)
                 .arg(set.Contrast)
                 .arg(set.Gamma),
             QStringLiteral(
                 "Click Capture: Exposure: %1 Gain: %2 Brightness: %3 Contrast: %4 Gamma: %5")
                 .arg(set.Exposure)
                 .arg(set.Gain)
                 .arg(set.BrightNess)
                 .arg(set.Contrast)
                 .arg(set.Gamma)};
     }},
    {"AccCapture", true, false, [](ChildPage& p) { p.click("pushButton_AccCapture"); },
     [](const ZdqCamSet&) { return fixedRows("点击积分采集", "Click AccCapture"); }},
    // Without the live preview both automatic steps open a box at once.
    {"AutoExposure", false, false, [](ChildPage& p) { p.click("pushButton_AutoExposure"); },
     [](const ZdqCamSet&) { return fixedRows("点击自动曝光", "Click Automatic Exposure"); }},
    {"AutoFocus", false, false, [](ChildPage& p) { p.click("pushButton_AutoFocus"); },
     [](const ZdqCamSet&) { return fixedRows("点击自动对焦", "Click Autofocus"); }},
    {"SaveSettings", false, false, [](ChildPage& p) { p.click("pushButton_Save"); },
     [](const ZdqCamSet&) { return fixedRows("保存相机参数", "Save camera parameters"); }},
    {"ResetSettings", false, false, [](ChildPage& p) { p.click("pushButton_Reset"); },
     [](const ZdqCamSet&) { return fixedRows("重置相机参数", "Reset camera parameters"); }},
    // A report that no program opens is told in a box after it was saved.
    {"Report", true, true,
     [](ChildPage& p) {
         QDir().mkpath(stationFilePath(QStringLiteral("documents")));
         QFile::copy(
             QCoreApplication::applicationDirPath() + QStringLiteral("/documents/report.dotx"),
             stationFilePath(QStringLiteral("documents/report.dotx")));
         installReportWordProcessor([](const QString&) { return false; });
         p.page->imageFrame()->captureClickHandle();
         killAtTheFirstBox();
         p.page->imageFrame()->slot_WpsEditClick();
     },
     [](const ZdqCamSet&) {
         return fixedRows("保存报告 (未打开), 路径: *", "Save report (not opened), path: *");
     }},
};

class AuditBeforeBoxesTest : public testing::TestWithParam<KilledAction> {};

TEST_P(AuditBeforeBoxesTest, TheRowsSurviveAKillWhileTheFirstBoxIsUp) {
    const std::unique_ptr<TestStation> station = testStation();
    const KilledAction& action = GetParam();
    EXPECT_EXIT(
        {
            ChildPage child(*station, action.enterPage);
            if (!action.armsTheKill) {
                killAtTheFirstBox();
            }
            action.act(child);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    CamOpts stored;
    stored.loadZdqCurrentCamSet();
    const QStringList expected = action.rows(stored.zdqCurrentCamSet);
    const QStringList newest = newestAuditRows(station->path());
    ASSERT_EQ(newest.size(), 2);
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        QString want = expected.at(language);
        if (want.endsWith(QLatin1Char('*'))) {
            want.chop(1);
            EXPECT_TRUE(newest.at(language).startsWith(want)) << newest.at(language).toStdString();
        } else {
            EXPECT_EQ(newest.at(language), want);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GelPage, AuditBeforeBoxesTest, testing::ValuesIn(kKilledActions),
                         [](const testing::TestParamInfo<KilledAction>& info) {
                             return std::string(info.param.name);
                         });

// ---- A capture killed before its picture was written ---------------------------

// Killed in the picture's write (the file-size limit ends the process there,
// as a kill would): the row the capture inserted carries its exposure and
// gain, and the next start removes it, as its picture was never written.
TEST(UnfinishedCaptureTest, ARowWhosePictureWasNeverWrittenCarriesItsValuesAndGoesAtTheNextStart) {
    const std::unique_ptr<TestStation> station = testStation();
    EXPECT_EXIT(
        {
            ChildPage child(*station, true);
            limitFileSizes();
            child.click("pushButton_Capture");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGXFSZ), "");
    Varnu_ExperimentDB store(station->path());
    const std::unique_ptr<QList<VarnuExperiment>> rows = store.loadAll();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    const VarnuExperiment& row = rows->first();
    EXPECT_EQ(row.name, QStringLiteral("Varnu001"));
    EXPECT_EQ(row.exposureTime, QStringLiteral("300,"));
    EXPECT_EQ(row.gain, QStringLiteral("8,"));
    EXPECT_EQ(row.brightness, 25);
    EXPECT_EQ(row.contrast, 10);
    EXPECT_TRUE(GelPictureFiles::captureWroteNoPicture(row));

    Westblot_ExperimentDB blot(station->path());
    EXPECT_EQ(removeUnfinishedCaptureRows(store, blot), 1);
    EXPECT_FALSE(store.loadAll());
    // Nothing is noted any more: a second start removes nothing.
    EXPECT_EQ(store.removeUnfinishedCaptures([](const VarnuExperiment&) { return true; }), 0);
}

// ---- A capture killed in its picture's write -----------------------------------

struct KilledWrite {
    const char* name;
    bool inStorage;  // in the write of the copy below the storage path, else the station's
    WriteMoment moment;
    Renamed renamed;
    bool kept;
};

void PrintTo(const KilledWrite& kill, std::ostream* out) {
    *out << kill.name;
}

const KilledWrite kKilledWrites[] = {
    {"BeforeTheStationCopy", false, WriteMoment::Begun, Renamed::Nothing, false},
    {"AfterTheStationCopy", false, WriteMoment::Placed, Renamed::Nothing, true},
    {"AfterTheStorageCopy", true, WriteMoment::Placed, Renamed::Nothing, true},
    // Where the capture wrote cannot be looked into, or is not there any
    // more: the row stays.
    {"BeforeTheStationCopyThenMoved", false, WriteMoment::Begun, Renamed::StationDir, true},
    {"AfterTheStationCopyThenMoved", false, WriteMoment::Placed, Renamed::StationDir, true},
    {"AfterTheStationCopyThenPicturesRenamed", false, WriteMoment::Placed, Renamed::PicturesFolder,
     true},
    {"AfterTheStationCopyThenDayFolderRenamed", false, WriteMoment::Placed, Renamed::DayFolder,
     true},
};

class KilledPictureWriteTest : public testing::TestWithParam<KilledWrite> {};

// Another station on the same storage path took the day's first number, so
// the picture is 002.tif. A kill at any moment of its write leaves either
// no picture and, after the next start, no row, or the picture and its row
// under the picture's name with the capture's values.
TEST_P(KilledPictureWriteTest, TheNextStartKeepsARowExactlyWhenItsPictureMayBeThere) {
    if (!pictureWriteKillsAvailable()) {
        GTEST_SKIP() << "this system takes no filter of its calls";
    }
    const std::unique_ptr<TestStation> station = testStation();
    const KilledWrite& kill = GetParam();
    const QDate today = QDate::currentDate();
    const QString storageFolder =
        GelPictureFiles::storageFolder(station->filePath(QStringLiteral("store")), today);
    ASSERT_TRUE(QDir().mkpath(storageFolder));
    QFile taken(storageFolder + QStringLiteral("001.tif"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString killFolder =
        kill.inStorage ? storageFolder : GelPictureFiles::stationFolder(today);
    EXPECT_EXIT(
        {
            ChildPage child(*station, true);
            if (!killAtPictureWrite(killFolder, kill.moment)) {
                std::_Exit(4);
            }
            child.click("pushButton_Capture");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");

    // The picture, wherever a rename took it.
    QString picture = GelPictureFiles::stationFolder(today) + QStringLiteral("002.tif");
    const QPair<QString, QString> renamed = renameAfterKill(station->path(), kill.renamed);
    if (kill.renamed != Renamed::Nothing) {
        ASSERT_FALSE(renamed.first.isEmpty());
        picture.replace(renamed.second, renamed.first);
    }
    if (kill.renamed == Renamed::StationDir) {
        qputenv("VARNU_HOME", QFile::encodeName(renamed.first));
    }
    const QString stationNow = stationDirPath();
    std::unique_ptr<QList<VarnuExperiment>> rows;
    {
        Varnu_ExperimentDB gel(stationNow);
        Westblot_ExperimentDB blot(stationNow);
        removeUnfinishedCaptureRows(gel, blot);
        rows = gel.loadAll();
    }
    const bool pictureThere = QFile::exists(picture);
    if (kill.renamed == Renamed::StationDir) {
        ASSERT_TRUE(QDir().rename(renamed.first, station->path()));
        qputenv("VARNU_HOME", QFile::encodeName(station->path()));
    }
    EXPECT_EQ(pictureThere, kill.moment == WriteMoment::Placed);
    if (!kill.kept) {
        EXPECT_FALSE(rows);
        return;
    }
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    const VarnuExperiment& row = rows->first();
    EXPECT_EQ(row.name, QStringLiteral("Varnu002"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[1-9]\\d*,$")).match(row.exposureTime).hasMatch())
        << row.exposureTime.toStdString();
    EXPECT_EQ(row.gain, QStringLiteral("8,"));
    EXPECT_EQ(row.brightness, 25);
    EXPECT_EQ(row.contrast, 10);
}

INSTANTIATE_TEST_SUITE_P(GelCapture, KilledPictureWriteTest, testing::ValuesIn(kKilledWrites),
                         [](const testing::TestParamInfo<KilledWrite>& info) {
                             return std::string(info.param.name);
                         });

// ---- A capture with a storage path that answers late -------------------------

// Every look at the storage path waits this long, as on a share whose server
// answers late.
constexpr int kSlowStorageMs = 3000;
// The longest the window may be held from the click on.
constexpr qint64 kAnswerBoundMs = 1000;

// Another station took the day's first number on the storage path. From the
// click to the first byte of the picture (where the child is killed) the
// window answers: its event loop is never held for a second, and the GUI
// thread does not once touch the storage path. The row names the picture,
// the next free number, before that byte.
TEST(SlowStorageCaptureTest, TheWindowAnswersAndTheRowNamesThePictureBeforeItIsWritten) {
    if (!pictureWriteKillsAvailable()) {
        GTEST_SKIP() << "this system takes no filter of its calls";
    }
    const std::unique_ptr<TestStation> station = testStation();
    const QDate today = QDate::currentDate();
    const QString storage = station->filePath(QStringLiteral("store"));
    const QString storageFolder = GelPictureFiles::storageFolder(storage, today);
    ASSERT_TRUE(QDir().mkpath(storageFolder));
    QFile taken(storageFolder + QStringLiteral("001.tif"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // The child's figures up to its kill: the longest hold of its event loop
    // (ms) and the calls of its GUI thread on the storage path.
    const QString figures = station->filePath(QStringLiteral("figures.txt"));
    EXPECT_EXIT(
        {
            ChildPage child(*station, true);
            if (!killAtPictureWrite(GelPictureFiles::stationFolder(today), WriteMoment::Begun)) {
                std::_Exit(4);
            }
            StallMeter meter;
            QTimer report;
            QObject::connect(&report, &QTimer::timeout, [&] {
                QSaveFile file(figures);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(QByteArray::number(meter.longestStallMs()) + ' ' +
                               QByteArray::number(slow_folder_calls_from_arming_thread()));
                    file.commit();
                }
            });
            slow_folder_arm(QFile::encodeName(storage).constData(), kSlowStorageMs);
            meter.start();
            report.start(20);
            child.click("pushButton_Capture");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");

    QFile file(figures);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> numbers = file.readAll().split(' ');
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_LT(numbers.at(0).toLongLong(), kAnswerBoundMs);
    EXPECT_EQ(numbers.at(1).toInt(), 0);
    Varnu_ExperimentDB store(station->path());
    const std::unique_ptr<QList<VarnuExperiment>> rows = store.loadAll();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().name, QStringLiteral("Varnu002"));
    EXPECT_FALSE(QFile::exists(GelPictureFiles::stationFolder(today) + QStringLiteral("002.tif")));
}

}  // namespace
