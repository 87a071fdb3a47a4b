// The report list: the tree by day, delete with its files and audit rows,
// the detail dialog, and the function area that shows the list.

#include "ExperimentPictures.h"
#include "ModalDriver.h"
#include "RP_FuncFrame.h"
#include "RP_ReportManageFrame.h"
#include "RP_ReportPrintFrame.h"
#include "StallMeter.h"
#include "TestStation.h"
#include "TiffFiles.h"
#include "Varnu_DetailDialog.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "database/UserInfoDB.h"
#include "database/Varnu_ExperimentDB.h"
#include "database/Westblot_ExperimentDB.h"
#include "login/CheckLoginDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Two days apart; kDayB is the later, so its day comes first in the tree, "2026-02-05" before
// "2026-02-03".
const QDateTime kDayA(QDate(2026, 2, 3), QTime(9, 0, 0));
const QDateTime kDayB(QDate(2026, 2, 5), QTime(14, 30, 0));

class ReportListTest : public testing::Test {
  protected:
    // The station and main control are made once and shared by every test of the fixture; the null
    // check keeps a repeated call from making a second station.
    static void SetUpTestSuite() {
        if (s_station != nullptr) {
            return;
        }
        s_station = new TestStation("report-list");
        s_station->writeMachineIni("320");
        s_control = CI_MainControl::getInstance();
        *s_control->currentUser = *s_control->userInfoDB->loadByName("tarsk");
    }

    // Also called directly at the start of each table case, so each case starts from empty tables,
    // no picture folders and the default options.
    void SetUp() override {
        for (const QString& connection : {s_control->varnuExperimentDB->connectionName(),
                                          s_control->westblotExperimentDB->connectionName()}) {
            QSqlQuery(QSqlDatabase::database(connection))
                .exec(connection == s_control->varnuExperimentDB->connectionName()
                          ? "DELETE FROM Varnu_Experiment"
                          : "DELETE FROM Westblot_Experiment");
        }
        QSqlQuery(QSqlDatabase::database(s_control->auditTrailDB->connectionName()))
            .exec("DELETE FROM AuditTrail");
        QDir(s_station->filePath("Pictures")).removeRecursively();
        QDir(s_station->filePath("UserImages")).removeRecursively();
        // The storage path is UserImages, so removePictures looks for the copy at
        // UserImages/yy-MM-dd/Varnu/, which is copyFolder.
        s_station->setUserOption("storagePath", s_station->filePath("UserImages"));
        // With these options Delete shows only the confirmation, as confirmDelete expects;
        // RefusalsChangeNothing sets mainWindowShown and clears isCheckLogin to get the re-check
        // dialog.
        s_station->setUserOption("isCheckLogin", 1);
        s_control->mainWindowShown = false;
        s_control->currentUser->authRptManage = true;
    }

    // Matches the record's picSavedPath, so removePictures finds the experiment's own file here.
    static QString pictureFolder(const QDateTime& when) {
        return s_station->filePath("Pictures/" + when.toString("yy-MM-dd") + "/Varnu/");
    }
    static QString copyFolder(const QDateTime& when) {
        return s_station->filePath("UserImages/" + when.toString("yy-MM-dd") + "/Varnu/");
    }

    // A gel/UV experiment Varnu<number> with its picture in both folders.
    static QUuid addGelUv(const QString& number, const QDateTime& when, bool pictures = true) {
        VarnuExperiment r;
        // removePictures drops the first five characters of the name, so "Varnu007" gives 007.tif
        // in both folders.
        r.name = "Varnu" + number;
        r.dateTime = when;
        r.picSavedPath = pictureFolder(when);
        // Stored with trailing commas; GroupsByDayNewestFirst expects them in the tree as "300"
        // and "100,200".
        r.exposureTime = "300,";
        r.gain = "100,200,";
        EXPECT_TRUE(s_control->varnuExperimentDB->insertExperiment(r));
        if (pictures) {
            // The same writeGreyTiff call in both folders, so the copy holds the own file's bytes
            // and passes the comparison.
            for (const QString& folder : {pictureFolder(when), copyFolder(when)}) {
                QDir().mkpath(folder);
                EXPECT_TRUE(writeGreyTiff(folder + number + ".tif", 16, 8, 8, 50));
            }
        }
        return r.uuid;
    }
    static QUuid addBlot(const QDateTime& when) {
        // A western-blot record with no picture file; Delete skips its row.
        WestblotExperiment r;
        r.expType = 1;
        r.name = "WestBlot_Single" + when.toString("yyyy-MM-dd-hh-mm-ss");
        r.dateTime = when;
        r.binning = 1;
        r.exposureTime = "1000,2000,";
        r.gain = "3,3,";
        r.picSavedPath =
            s_station->filePath("Pictures/" + when.toString("yy-MM-dd") + "/" + r.name + "/");
        EXPECT_TRUE(s_control->westblotExperimentDB->insertExperiment(r));
        return r.uuid;
    }

    static QTreeWidget* tree(RP_ReportManageFrame& f) {
        return f.findChild<QTreeWidget*>("treeWidget_Report");
    }
    // Searches every day's children for the row whose hidden uuid text matches; null once the row
    // is gone.
    static QTreeWidgetItem* rowOf(RP_ReportManageFrame& f, const QUuid& uuid) {
        QTreeWidget* t = tree(f);
        for (int d = 0; d < t->topLevelItemCount(); ++d) {
            for (int e = 0; e < t->topLevelItem(d)->childCount(); ++e) {
                QTreeWidgetItem* row = t->topLevelItem(d)->child(e);
                // Column 7 holds the uuid (hidden in the tree), column 6 the check box of a row
                // and the count of a day.
                if (row->text(7) == uuid.toString()) {
                    return row;
                }
            }
        }
        return nullptr;
    }
    static void check(RP_ReportManageFrame& f, const QList<QUuid>& uuids) {
        for (const QUuid& u : uuids) {
            ASSERT_NE(rowOf(f, u), nullptr);
            rowOf(f, u)->setCheckState(6, Qt::Checked);
        }
    }
    static QStringList dayTexts(RP_ReportManageFrame& f) {
        QStringList days;
        for (int d = 0; d < tree(f)->topLevelItemCount(); ++d) {
            // A day reads as its date and count, e.g. "2026-02-03 3" for three experiments that
            // day.
            days << tree(f)->topLevelItem(d)->text(0) + " " + tree(f)->topLevelItem(d)->text(6);
        }
        return days;
    }
    static int auditRows() {
        // Each removed file writes one row per language, so a file adds two and two files give 4.
        return s_control->auditTrailDB->countAuditTrailByLanguage(0) +
               s_control->auditTrailDB->countAuditTrailByLanguage(1);
    }
    static QStringList englishAudit() {
        QStringList texts;
        for (const AuditTrailInfo& row :
             s_control->auditTrailDB->loadAuditTrail(4, "", "", "", 0, 0, 1)) {
            // Prepending turns the loaded order around, giving the oldest text first.
            texts.prepend(row.content);
        }
        return texts;
    }
    static QPushButton* button(RP_ReportManageFrame& f, const char* name) {
        return f.findChild<QPushButton*>(name);
    }
    // Presses Delete, answering "Comfirm Delete?" with `answer`; the files
    // may still be in work when it returns.
    static void confirmDelete(RP_ReportManageFrame& f, QMessageBox::StandardButton answer) {
        ModalDriver driver;
        // The answer is queued before the click, as the box is modal and click does not return
        // until it closes.
        driver.answerMessageBox(answer);
        button(f, "pushButton_Delete")->click();
        // No step left means the box did appear and took the answer.
        EXPECT_EQ(driver.pendingSteps(), 0);
        ASSERT_EQ(driver.messages().size(), 1);
        EXPECT_EQ(driver.messages().first(), "Warning|Comfirm Delete?");
    }
    // The delete has ended when Delete is on again.
    static void awaitDelete(RP_ReportManageFrame& f) {
        // Delete comes back on only once finishDelete has cleared removalThread; 60000 ms bounds
        // the wait.
        EXPECT_TRUE(
            QTest::qWaitFor([&f] { return button(f, "pushButton_Delete")->isEnabled(); }, 60000));
    }
    static void pressDelete(RP_ReportManageFrame& f, QMessageBox::StandardButton answer) {
        confirmDelete(f, answer);
        awaitDelete(f);
    }

    static TestStation* s_station;
    static CI_MainControl* s_control;
};

TestStation* ReportListTest::s_station = nullptr;
CI_MainControl* ReportListTest::s_control = nullptr;

TEST_F(ReportListTest, GroupsByDayNewestFirst) {
    // a1 at 09:00, a2 at 10:00, the third at 11:00 on day A, so day A's rows run from 11:00 down
    // to 09:00.
    const QUuid a1 = addGelUv("001", kDayA);
    const QUuid a2 = addGelUv("002", kDayA.addSecs(3600));
    addGelUv("003", kDayA.addSecs(7200));
    const QUuid b = addBlot(kDayB);
    RP_ReportManageFrame frame;
    frame.show();
    QTreeWidget* t = tree(frame);
    ASSERT_EQ(t->columnCount(), 8);
    EXPECT_TRUE(t->isColumnHidden(7));
    EXPECT_EQ(t->headerItem()->text(2), "Report Name    ");
    // Day B, with its one western blot, comes before day A with its three gel/UV rows.
    EXPECT_EQ(dayTexts(frame), QStringList({"2026-02-05 1", "2026-02-03 3"}));
    const QTreeWidgetItem* dayA = t->topLevelItem(1);
    EXPECT_EQ(dayA->child(0)->text(0), "11:00:00");
    EXPECT_EQ(dayA->child(2)->text(0), "09:00:00");
    const QTreeWidgetItem* gel = rowOf(frame, a1);
    ASSERT_NE(gel, nullptr);
    EXPECT_EQ(gel->text(1), "Varnu");
    EXPECT_EQ(gel->text(2), "Varnu001");
    EXPECT_EQ(gel->text(3), "1*1");
    EXPECT_EQ(gel->text(4), "300");
    EXPECT_EQ(gel->text(5), "100,200");
    EXPECT_EQ(gel->text(6), "");
    EXPECT_EQ(gel->checkState(6), Qt::Unchecked);
    EXPECT_EQ(gel->text(7), a1.toString());
    const QTreeWidgetItem* blot = rowOf(frame, b);
    EXPECT_EQ(blot->text(1), "WesternBlot");
    EXPECT_EQ(blot->text(3), "2*2");
    EXPECT_EQ(blot->text(4), "1000,2000");
    // Days start collapsed; expandTreeWidgetHandle(true) opens all of them.
    EXPECT_FALSE(t->topLevelItem(0)->isExpanded());

    frame.expandTreeWidgetHandle(true);
    EXPECT_TRUE(t->topLevelItem(0)->isExpanded() && t->topLevelItem(1)->isExpanded());
    rowOf(frame, a2)->setCheckState(6, Qt::Checked);
    frame.hide();
    frame.show();  // rebuilt on every show: collapsed and unchecked
    EXPECT_FALSE(t->topLevelItem(1)->isExpanded());
    EXPECT_EQ(rowOf(frame, a2)->checkState(6), Qt::Unchecked);
}

TEST_F(ReportListTest, EmptyViewGivesAnEmptyTree) {
    RP_ReportManageFrame frame;
    frame.show();
    EXPECT_EQ(tree(frame)->topLevelItemCount(), 0);
}

TEST_F(ReportListTest, DeletesTheCheckedGelUvExperimentsWithTheirTwoFiles) {
    struct Case {
        const char* what;
        QList<int> checked;  // indexes into the experiments below
        QStringList daysAfter;
        QStringList filesGone;  // numbers whose two files are removed
        int auditRows;
        QStringList firstEnglishAudit;  // the English texts, oldest first
    };
    // 0..2: gel/UV on day A ("007", "1007", "0071"), 3: western blot on day B.
    const Case cases[] = {
        {"one of three",
         {0},
         {"2026-02-05 1", "2026-02-03 2"},
         {"007"},
         4,
         {"Delete the report: " + pictureFolder(kDayA) + "007.tif",
          "Delete the report: " + copyFolder(kDayA) + "007.tif"}},
        {"all three",
         {0, 1, 2},
         {"2026-02-05 1"},
         {"007", "1007", "0071"},
         12,
         {"Delete the report: " + pictureFolder(kDayA) + "0071.tif",
          "Delete the report: " + copyFolder(kDayA) + "0071.tif"}},
        {"gel/UV with western blot",
         {1, 3},
         {"2026-02-05 1", "2026-02-03 2"},
         {"1007"},
         4,
         {"Delete the report: " + pictureFolder(kDayA) + "1007.tif",
          "Delete the report: " + copyFolder(kDayA) + "1007.tif"}},
        {"western blot alone", {3}, {"2026-02-05 1", "2026-02-03 3"}, {}, 0, {}},
    };
    // Each case gets its own frame and data, since SetUp is called again inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The numbers contain one another as text ("007" in "1007" and "0071"), and every case
        // checks all three files, so a removal matching part of a name would show.
        const QList<QUuid> ids{addGelUv("007", kDayA), addGelUv("1007", kDayA.addSecs(60)),
                               addGelUv("0071", kDayA.addSecs(120)), addBlot(kDayB)};
        RP_ReportManageFrame frame;
        frame.show();
        QList<QUuid> checked;
        for (int i : c.checked) {
            checked << ids.at(i);
        }
        check(frame, checked);
        pressDelete(frame, QMessageBox::Yes);
        EXPECT_EQ(dayTexts(frame), c.daysAfter);
        for (const QString& number : QStringList{"007", "1007", "0071"}) {
            SCOPED_TRACE(number.toStdString());
            const bool gone = c.filesGone.contains(number);
            EXPECT_EQ(QFile::exists(pictureFolder(kDayA) + number + ".tif"), !gone);
            EXPECT_EQ(QFile::exists(copyFolder(kDayA) + number + ".tif"), !gone);
        }
        // Two rows per removed file: one experiment gives 4, three give 12, the western blot alone
        // 0.
        EXPECT_EQ(auditRows(), c.auditRows);
        // For "all three" the first pair is 0071's, as 0071 is the newest at +120 s and the list
        // deletes newest first; each pair names the record's file before the copy.
        EXPECT_EQ(englishAudit().mid(0, 2), c.firstEnglishAudit);
        for (int i = 0; i < 3; ++i) {
            const bool deleted = c.checked.contains(i);
            EXPECT_EQ(s_control->varnuExperimentDB->loadByUuid(ids.at(i)) == nullptr, deleted);
            EXPECT_EQ(rowOf(frame, ids.at(i)) == nullptr, deleted);
        }
        // Western-blot rows stay, checked as they were.
        ASSERT_NE(rowOf(frame, ids.at(3)), nullptr);
        // A checked western-blot row stays checked, as rows are taken out one by one rather than
        // rebuilt.
        EXPECT_EQ(rowOf(frame, ids.at(3))->checkState(6),
                  c.checked.contains(3) ? Qt::Checked : Qt::Unchecked);
        EXPECT_NE(s_control->westblotExperimentDB->loadByUuid(ids.at(3)), nullptr);
    }
}

TEST_F(ReportListTest, DeleteAuditsOnlyWhatWasRemoved) {
    // A record whose folder is gone, one whose copy is gone, one that
    // vanished from the database behind the list.
    const QUuid noFolder = addGelUv("011", kDayA, false);
    const QUuid noCopy = addGelUv("012", kDayA.addSecs(60));
    // Only the copy is removed beforehand, so only the record folder's file of 012 is audited.
    QFile::remove(copyFolder(kDayA) + "012.tif");
    const QUuid vanished = addGelUv("013", kDayA.addSecs(120));
    RP_ReportManageFrame frame;
    frame.show();
    check(frame, {noFolder, noCopy, vanished});
    // Deleted after the list was shown and checked, so loadByUuid fails at Delete and only its row
    // is taken out.
    ASSERT_TRUE(s_control->varnuExperimentDB->deleteExperiment(vanished));
    pressDelete(frame, QMessageBox::Yes);

    EXPECT_EQ(englishAudit(),
              QStringList({"Delete the report: " + pictureFolder(kDayA) + "012.tif"}));
    EXPECT_FALSE(QFile::exists(pictureFolder(kDayA) + "012.tif"));
    // The vanished record's files are not touched.
    EXPECT_TRUE(QFile::exists(pictureFolder(kDayA) + "013.tif"));
    EXPECT_TRUE(QFile::exists(copyFolder(kDayA) + "013.tif"));
    EXPECT_EQ(s_control->varnuExperimentDB->loadByUuid(noFolder), nullptr);
    // All three rows go, and the day left empty goes with them.
    EXPECT_EQ(tree(frame)->topLevelItemCount(), 0);
}

QStringList g_pictureLines;
// Keeps only the removal's own log lines, so other warnings do not change the counts.
void recordPictureLines(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.startsWith("picture kept: ") || text.startsWith("remove picture failed: ") ||
        text.startsWith("delete left unfinished: ")) {
        g_pictureLines << text;
    }
}

// Empty when the file cannot be opened, which differs from any non-empty expected content.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    // Creates the folder first, as station B's folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Two stations share one storage path, and each numbers its pictures by
// itself: a file there of an experiment's picture name is its copy only when
// it holds the experiment's bytes. Station B's pictures of the same names
// (one of another size, one of the same size differing in its last byte,
// past the first block compared) stay, with both of B's copies; so does the
// storage file of an experiment whose own picture is gone. The experiment's
// own copy of several blocks still goes, and only what went is audited.
TEST_F(ReportListTest, DeleteRemovesAStorageFileOnlyWhenItHoldsTheExperimentsPicture) {
    const QString stationB =
        s_station->filePath("StationB/Pictures/" + kDayA.toString("yy-MM-dd") + "/Varnu/");
    const QString big = pictureFolder(kDayA) + "001.tif";
    // Records only; the files are written below, each with chosen bytes.
    const QUuid own = addGelUv("001", kDayA, false);
    const QUuid otherSize = addGelUv("002", kDayA.addSecs(60), false);
    const QUuid lastByte = addGelUv("003", kDayA.addSecs(120), false);
    const QUuid noPicture = addGelUv("004", kDayA.addSecs(180), false);
    QDir().mkpath(pictureFolder(kDayA));
    ASSERT_TRUE(writeGreyTiff(big, 512, 512, 8, 50));
    const QByteArray ownBytes = bytesOf(big);
    // More than three 64 KiB blocks, so the comparison of 001 runs through several blocks and the
    // last-byte change of 003 lies past the first block.
    ASSERT_GT(ownBytes.size(), 3 * 64 * 1024);
    ASSERT_TRUE(writeBytes(copyFolder(kDayA) + "001.tif", ownBytes));
    // 002's own file is this small picture, and its copy below is station B's, of another size, so
    // it stays without a block being read.
    ASSERT_TRUE(writeGreyTiff(pictureFolder(kDayA) + "002.tif", 16, 8, 8, 50));
    // 003's own file has the big picture's bytes; its copy differs only in the last byte.
    ASSERT_TRUE(writeBytes(pictureFolder(kDayA) + "003.tif", ownBytes));
    QByteArray changed = ownBytes;
    // Flips the lowest bit of the last byte, keeping the size.
    changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 0x01);
    QDir().mkpath(stationB);
    ASSERT_TRUE(writeGreyTiff(stationB + "002.tif", 32, 8, 8, 90));
    // 004's copy holds the big picture's bytes, but 004 has no own file, so nothing shows it is
    // the copy.
    const QMap<QString, QByteArray> stationBFiles{
        {"002.tif", bytesOf(stationB + "002.tif")}, {"003.tif", changed}, {"004.tif", ownBytes}};
    for (auto f = stationBFiles.cbegin(); f != stationBFiles.cend(); ++f) {
        // Each of station B's files is written both in station B's folder and as the storage file
        // of that name.
        ASSERT_TRUE(writeBytes(stationB + f.key(), f.value()));
        ASSERT_TRUE(writeBytes(copyFolder(kDayA) + f.key(), f.value()));
    }

    RP_ReportManageFrame frame;
    frame.show();
    check(frame, {own, otherSize, lastByte, noPicture});
    g_pictureLines.clear();
    // Installed only around the delete, so lines logged during setup are not kept.
    const QtMessageHandler previous = qInstallMessageHandler(recordPictureLines);
    pressDelete(frame, QMessageBox::Yes);
    qInstallMessageHandler(previous);

    for (const QString& number : QStringList{"001", "002", "003", "004"}) {
        SCOPED_TRACE(number.toStdString());
        // Every own file goes, whatever happens to its copy.
        EXPECT_FALSE(QFile::exists(pictureFolder(kDayA) + number + ".tif"));
    }
    EXPECT_FALSE(QFile::exists(copyFolder(kDayA) + "001.tif"));
    for (auto f = stationBFiles.cbegin(); f != stationBFiles.cend(); ++f) {
        SCOPED_TRACE(f.key().toStdString());
        // The storage files that failed the check keep their bytes, as do station B's own files.
        EXPECT_EQ(bytesOf(copyFolder(kDayA) + f.key()), f.value());
        EXPECT_EQ(bytesOf(stationB + f.key()), f.value());
    }
    // The list holds the newest experiment first, and deletes in its order.
    EXPECT_EQ(englishAudit(), QStringList({"Delete the report: " + pictureFolder(kDayA) + "003.tif",
                                           "Delete the report: " + pictureFolder(kDayA) + "002.tif",
                                           "Delete the report: " + pictureFolder(kDayA) + "001.tif",
                                           "Delete the report: " + copyFolder(kDayA) + "001.tif"}));
    const QString other = " holds other bytes than the experiment's picture ";
    // Three kept lines in list order: 004 first (newest, +180 s), then 003, then 002; 001's copy
    // matched and logs nothing.
    ASSERT_EQ(g_pictureLines.size(), 3) << g_pictureLines.join('\n').toStdString();
    EXPECT_EQ(g_pictureLines[0], "picture kept: " + copyFolder(kDayA) +
                                     "004.tif, the experiment's picture " + pictureFolder(kDayA) +
                                     "004.tif is not there to show that this file is its copy.");
    for (int i = 1; i < 3; ++i) {
        const QString number = i == 1 ? "003" : "002";
        // Only the start is compared: the reason goes on with more text after its ": ".
        EXPECT_TRUE(g_pictureLines[i].startsWith("picture kept: " + copyFolder(kDayA) + number +
                                                 ".tif, it" + other + pictureFolder(kDayA) +
                                                 number + ".tif: "))
            << g_pictureLines[i].toStdString();
    }
    // All four records go, including those whose storage file stayed.
    for (const QUuid& id : {own, otherSize, lastByte, noPicture}) {
        EXPECT_EQ(s_control->varnuExperimentDB->loadByUuid(id), nullptr);
    }
    EXPECT_EQ(tree(frame)->topLevelItemCount(), 0);
}

// A storage path that leads into the station's own picture folder names the
// experiment's picture twice: it is removed once, audited once, and nothing
// is kept or reported as failed.
TEST_F(ReportListTest, DeleteWithTheStoragePathOnTheStationFolderRemovesThePictureOnce) {
    // Storage path Pictures makes the storage file Pictures/yy-MM-dd/Varnu/005.tif, the record's
    // own file; the canonical paths match, so it is not compared with itself.
    s_station->setUserOption("storagePath", s_station->filePath("Pictures"));
    const QUuid id = addGelUv("005", kDayA, false);
    QDir().mkpath(pictureFolder(kDayA));
    ASSERT_TRUE(writeGreyTiff(pictureFolder(kDayA) + "005.tif", 16, 8, 8, 50));
    RP_ReportManageFrame frame;
    frame.show();
    check(frame, {id});
    g_pictureLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordPictureLines);
    pressDelete(frame, QMessageBox::Yes);
    qInstallMessageHandler(previous);

    EXPECT_FALSE(QFile::exists(pictureFolder(kDayA) + "005.tif"));
    EXPECT_EQ(englishAudit(),
              QStringList({"Delete the report: " + pictureFolder(kDayA) + "005.tif"}));
    // No kept or failed line: the second name of the same file is skipped, not refused.
    EXPECT_TRUE(g_pictureLines.isEmpty()) << g_pictureLines.join('\n').toStdString();
}

// A storage path on a share that answers late: each look at it holds 3 s.
// The window goes on answering meanwhile and nothing of the storage path is
// looked at from it; Delete and Detail are off until the delete has ended,
// also after the page was left and shown again. The outcome is that of a
// quick storage path: the experiment's own copy goes and is audited, station
// B's picture of the other experiment's name stays and is not audited, both
// records go.
TEST_F(ReportListTest, DeleteKeepsTheWindowAnsweringWhileTheStoragePathAnswersLate) {
    const QString stationB =
        s_station->filePath("StationB/Pictures/" + kDayA.toString("yy-MM-dd") + "/Varnu/");
    const QUuid own = addGelUv("001", kDayA);
    // 002 has only its own file here; its storage file below holds station B's bytes and must
    // stay.
    const QUuid other = addGelUv("002", kDayA.addSecs(60), false);
    QDir().mkpath(pictureFolder(kDayA));
    ASSERT_TRUE(writeGreyTiff(pictureFolder(kDayA) + "002.tif", 16, 8, 8, 50));
    QDir().mkpath(stationB);
    ASSERT_TRUE(writeGreyTiff(stationB + "002.tif", 32, 8, 8, 90));
    const QByteArray stationBBytes = bytesOf(stationB + "002.tif");
    ASSERT_TRUE(writeBytes(copyFolder(kDayA) + "002.tif", stationBBytes));

    std::atomic<int> looks{0};
    std::atomic<int> looksFromGui{0};
    std::atomic<bool> holding{false};
    const Qt::HANDLE gui = QThread::currentThreadId();
    // Runs on whichever thread calls removePictures; it counts the looks, notes those made from
    // the GUI thread and holds each for 3 s.
    ExperimentPictures::setStorageAccessHook([&](const QString&) {
        ++looks;
        if (QThread::currentThreadId() == gui) {
            ++looksFromGui;
        }
        holding = true;
        QThread::msleep(3000);
        holding = false;
    });
    RP_ReportManageFrame frame;
    frame.show();
    check(frame, {own, other});
    int ticksWhileHeld = 0;
    QTimer tick;
    tick.setInterval(50);
    // Ticks counted while the hook holds show the GUI event loop kept running during the storage
    // wait.
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileHeld += holding ? 1 : 0; });
    tick.start();
    StallMeter meter;
    meter.start();
    g_pictureLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordPictureLines);
    confirmDelete(frame, QMessageBox::Yes);
    // Waits until the worker is inside the hook, so the button checks below fall in the middle of
    // the delete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 5000));
    EXPECT_FALSE(button(frame, "pushButton_Delete")->isEnabled());
    EXPECT_FALSE(button(frame, "pushButton_Detail")->isEnabled());
    // The new show runs updateButtons again, which still finds the removal thread and keeps Delete
    // off.
    frame.hide();
    frame.show();
    EXPECT_FALSE(button(frame, "pushButton_Delete")->isEnabled());
    awaitDelete(frame);
    const qint64 longestStall = meter.longestStallMs();
    tick.stop();
    qInstallMessageHandler(previous);
    ExperimentPictures::setStorageAccessHook(nullptr);

    // One look per experiment: the storage path is set, so each removePictures call consults it
    // once.
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(looksFromGui, 0);
    EXPECT_GT(ticksWhileHeld, 0);
    EXPECT_LT(longestStall, kStallBoundMs);
    EXPECT_TRUE(button(frame, "pushButton_Detail")->isEnabled());
    EXPECT_FALSE(QFile::exists(pictureFolder(kDayA) + "001.tif"));
    EXPECT_FALSE(QFile::exists(copyFolder(kDayA) + "001.tif"));
    EXPECT_FALSE(QFile::exists(pictureFolder(kDayA) + "002.tif"));
    EXPECT_EQ(bytesOf(copyFolder(kDayA) + "002.tif"), stationBBytes);
    EXPECT_EQ(bytesOf(stationB + "002.tif"), stationBBytes);
    // 002 first, the newer experiment, with its kept storage file not audited; then 001's own file
    // and its copy.
    EXPECT_EQ(englishAudit(), QStringList({"Delete the report: " + pictureFolder(kDayA) + "002.tif",
                                           "Delete the report: " + pictureFolder(kDayA) + "001.tif",
                                           "Delete the report: " + copyFolder(kDayA) + "001.tif"}));
    // Only 002's storage file is kept: 001's copy matched.
    ASSERT_EQ(g_pictureLines.size(), 1) << g_pictureLines.join('\n').toStdString();
    EXPECT_TRUE(g_pictureLines[0].startsWith("picture kept: " + copyFolder(kDayA) + "002.tif, it "))
        << g_pictureLines[0].toStdString();
    EXPECT_EQ(s_control->varnuExperimentDB->loadByUuid(own), nullptr);
    EXPECT_EQ(s_control->varnuExperimentDB->loadByUuid(other), nullptr);
    EXPECT_EQ(tree(frame)->topLevelItemCount(), 0);
}

// The page ends (the program closes) while the storage path holds the first
// of two experiments 2 s: that experiment's files go, are audited and its
// record goes; the second one is not begun and keeps its files and record.
TEST_F(ReportListTest, APageEndedDuringADeleteAuditsWhatWentAndBeginsNoMore) {
    // Newest first, so the first experiment is the one held in the hook when the frame ends.
    const QUuid first = addGelUv("011", kDayA.addSecs(60));  // newest, deleted first
    const QUuid second = addGelUv("012", kDayA);
    std::atomic<int> looks{0};
    ExperimentPictures::setStorageAccessHook([&](const QString&) {
        ++looks;
        QThread::msleep(2000);
    });
    auto frame = std::make_unique<RP_ReportManageFrame>();
    frame->show();
    check(*frame, {first, second});
    confirmDelete(*frame, QMessageBox::Yes);
    // The first look has begun, so the 2 s hold ends well within the 5000 ms stopDelete waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return looks.load() == 1; }, 5000));
    // The destructor stops the thread: the first experiment finishes and is drained, and the stop
    // is seen before the second begins.
    frame.reset();
    ExperimentPictures::setStorageAccessHook(nullptr);

    // Still one look: the second experiment never reached removePictures.
    EXPECT_EQ(looks, 1);
    EXPECT_FALSE(QFile::exists(pictureFolder(kDayA) + "011.tif"));
    EXPECT_FALSE(QFile::exists(copyFolder(kDayA) + "011.tif"));
    EXPECT_EQ(englishAudit(), QStringList({"Delete the report: " + pictureFolder(kDayA) + "011.tif",
                                           "Delete the report: " + copyFolder(kDayA) + "011.tif"}));
    EXPECT_EQ(s_control->varnuExperimentDB->loadByUuid(first), nullptr);
    EXPECT_TRUE(QFile::exists(pictureFolder(kDayA) + "012.tif"));
    EXPECT_TRUE(QFile::exists(copyFolder(kDayA) + "012.tif"));
    EXPECT_NE(s_control->varnuExperimentDB->loadByUuid(second), nullptr);
}

// A storage path that does not answer at all when the page ends: the end
// waits a bounded time, the log names the experiment left in work, its
// record stays, and the thread goes once the share answers again. What it
// removed then is not audited: the page that would audit it has gone.
TEST_F(ReportListTest, APageEndedDuringADeleteOnAShareThatDoesNotAnswerWaitsABoundedTime) {
    const QUuid id = addGelUv("021", kDayA);
    std::atomic<bool> entered{false};
    std::atomic<bool> answer{false};
    ExperimentPictures::setStorageAccessHook([&](const QString&) {
        entered = true;
        // Holds up to 6000 × 10 ms = 60 s unless answer is set, far past the 5000 ms the
        // destructor waits.
        for (int i = 0; i < 6000 && !answer; ++i) {
            QThread::msleep(10);
        }
    });
    auto frame = std::make_unique<RP_ReportManageFrame>();
    frame->show();
    check(*frame, {id});
    confirmDelete(*frame, QMessageBox::Yes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 5000));
    // Taken while the frame lives: the thread is the frame's child until stopDelete detaches it.
    const QPointer<QThread> worker = frame->findChild<QThread*>();
    ASSERT_FALSE(worker.isNull());
    g_pictureLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordPictureLines);
    frame.reset();
    qInstallMessageHandler(previous);

    ASSERT_EQ(g_pictureLines.size(), 1) << g_pictureLines.join('\n').toStdString();
    EXPECT_EQ(g_pictureLines[0],
              "delete left unfinished: the picture folders did not answer within 5000 ms; the "
              "records of Varnu021 stay, a picture still removed is not audited.");
    // The thread outlives the frame, detached from it.
    EXPECT_FALSE(worker.isNull());
    answer = true;
    // Once the hook returns, the thread finishes and its finished signal deletes it, clearing the
    // QPointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 30000));
    ExperimentPictures::setStorageAccessHook(nullptr);
    EXPECT_NE(s_control->varnuExperimentDB->loadByUuid(id), nullptr);
    // Whatever the thread removed after the frame ended is not audited, and the record stays.
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(ReportListTest, RefusalsChangeNothing) {
    const QUuid id = addGelUv("021", kDayA);
    // No right: the button is off.
    s_control->currentUser->authRptManage = false;
    {
        RP_ReportManageFrame frame;
        frame.show();
        EXPECT_FALSE(frame.findChild<QPushButton*>("pushButton_Delete")->isEnabled());
    }
    s_control->currentUser->authRptManage = true;
    RP_ReportManageFrame frame;
    frame.show();
    EXPECT_TRUE(frame.findChild<QPushButton*>("pushButton_Delete")->isEnabled());
    check(frame, {id});
    // Answering No returns before anything is loaded or removed.
    pressDelete(frame, QMessageBox::No);

    // A refused password re-check: not even the question is asked.
    s_control->mainWindowShown = true;
    s_station->setUserOption("isCheckLogin", 0);
    ModalDriver driver;
    // Cancelling the re-check dialog stops the delete before its question.
    driver.onDialog([](QDialog* d) {
        ASSERT_NE(qobject_cast<CheckLoginDialog*>(d), nullptr);
        d->findChild<QPushButton*>("pushButton_Cancel")->click();
    });
    frame.findChild<QPushButton*>("pushButton_Delete")->click();
    EXPECT_EQ(driver.pendingSteps(), 0);
    // No message box at all: the confirmation was never asked.
    EXPECT_TRUE(driver.messages().isEmpty());

    EXPECT_NE(s_control->varnuExperimentDB->loadByUuid(id), nullptr);
    EXPECT_TRUE(QFile::exists(pictureFolder(kDayA) + "021.tif"));
    EXPECT_NE(rowOf(frame, id), nullptr);
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(ReportListTest, DetailOpensTheDialogForTheCheckedOrDoubleClickedRows) {
    const QUuid gel = addGelUv("031", kDayA);
    const QUuid gel2 = addGelUv("032", kDayA.addSecs(60));
    const QUuid blot = addBlot(kDayB);
    RP_ReportManageFrame frame;
    frame.show();
    {
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        frame.findChild<QPushButton*>("pushButton_Detail")->click();
        // Nothing checked gives only this tip, and no dialog opens.
        EXPECT_EQ(driver.messages(), QStringList({"Tips|Please select at least 1 picture!"}));
    }
    // A gel/UV and a western-blot row are checked; the dialog reports one record.
    check(frame, {gel, blot});
    int records = -1;
    auto closeDetail = [&records](QDialog* d) {
        auto* detail = qobject_cast<Varnu_DetailDialog*>(d);
        ASSERT_NE(detail, nullptr);
        records = detail->recordCount();
        detail->reject();
    };
    {
        ModalDriver driver;
        driver.onDialog(closeDetail);
        frame.findChild<QPushButton*>("pushButton_Detail")->click();
        EXPECT_EQ(driver.pendingSteps(), 0);
        EXPECT_EQ(records, 1);
    }
    {
        ModalDriver driver;
        driver.onDialog(closeDetail);
        QTreeWidgetItem* row = rowOf(frame, gel2);  // not checked
        // A double-click needs no check: the unchecked gel2 row opens the dialog with its one
        // record.
        emit tree(frame)->itemDoubleClicked(row, 0);
        EXPECT_EQ(driver.pendingSteps(), 0);
        EXPECT_EQ(records, 1);
    }
    // A day row opens nothing (a dialog would block here until the watchdog).
    emit tree(frame)->itemDoubleClicked(tree(frame)->topLevelItem(0), 0);
}

TEST_F(ReportListTest, FunctionAreaShowsTheListAndPassesExpandOn) {
    addGelUv("041", kDayA);
    RP_FuncFrame area;
    area.show();
    // The function area holds the list and the print frame as named children; only the list is
    // visible at first.
    auto* list = area.findChild<RP_ReportManageFrame*>("frame_ReportManage");
    auto* print = area.findChild<RP_ReportPrintFrame*>("frame_ReportPrint");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(print->isVisible());
    QTreeWidget* t = tree(*list);
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_FALSE(t->topLevelItem(0)->isExpanded());
    // The expand checks below show the flag passed to slot_ChangeFuncFrame reaching the list's
    // tree.
    area.slot_ChangeFuncFrame(RP_ReportManage, true);
    EXPECT_TRUE(t->topLevelItem(0)->isExpanded());
    area.slot_ChangeFuncFrame(RP_ReportManage, false);
    EXPECT_FALSE(t->topLevelItem(0)->isExpanded());
    area.slot_ChangeFuncFrame(RP_ReportPrint, false);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(print->isVisible());
}

TEST(ReportFuncFrameDeathTest, UnknownTypeIsFatal) {
    // The body runs in the child process gtest starts for the death check, so its station and
    // frame exist only there.
    EXPECT_DEATH(
        {
            TestStation station("report-death", false);
            station.writeMachineIni("320");
            RP_FuncFrame area;
            area.slot_ChangeFuncFrame(static_cast<RP_FuncFrameType>(2), false);
        },
        "Unknow RP_FuncFrameType.");
}

}  // namespace
