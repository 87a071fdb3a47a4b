// The real program's start removes the experiment row of a gel/UV or
// western-blot capture that surely ended before its picture was written, and
// keeps every other row: a capture noted as writing whose folder is not
// there (renamed or moved since) may have written its picture there.

#include "ProgramRun.h"
#include "TestStation.h"
#include "database/Varnu_ExperimentDB.h"
#include "database/Westblot_ExperimentDB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VARNU_PROGRAM_PATH);

VarnuExperiment gelRow(const TestStation& station, const QString& name) {
    VarnuExperiment row;
    row.name = name;
    row.dateTime = QDateTime::currentDateTime();
    row.picSavedPath = station.filePath(QStringLiteral("Pictures/26-12-13/Varnu/"));
    row.resolution = QStringLiteral("1064*850");
    row.exposureTime = QStringLiteral("300,");
    row.gain = QStringLiteral("8,");
    return row;
}

WestblotExperiment blotRow(const TestStation& station, const QString& name) {
    WestblotExperiment row;
    row.expType = 1;
    row.name = name;
    row.dateTime = QDateTime::currentDateTime();
    row.picSavedPath = station.filePath(QStringLiteral("Pictures/26-12-13/") + name + "/");
    row.exposureTime = QStringLiteral("200,700,");
    row.gain = QStringLiteral("2,3,");
    return row;
}

TEST(StartupCaptureRows, ARowWhoseCaptureNeverWroteItsPictureGoesAtTheStart) {
    TestStation station(QStringLiteral("capture-rows"));
    station.writeMachineIni(QStringLiteral("320"));
    station.setUserOption(QStringLiteral("AlreadyRun"), true);
    station.setUserOption(QStringLiteral("comNum"), QStringLiteral("COM99"));  // waits in a box
    ASSERT_TRUE(QDir().mkpath(station.filePath(QStringLiteral("Pictures/26-12-13/Varnu"))));
    {
        Varnu_ExperimentDB store(station.path());
        // Killed before its picture was written.
        const VarnuExperiment unwritten = gelRow(station, QStringLiteral("Varnu001"));
        ASSERT_TRUE(store.insertCapture(unwritten));
        ASSERT_TRUE(store.notePictureBeingWritten(unwritten));
        // Killed after its picture was written, before it completed its row.
        const VarnuExperiment written = gelRow(station, QStringLiteral("Varnu002"));
        ASSERT_TRUE(store.insertCapture(written));
        ASSERT_TRUE(store.notePictureBeingWritten(written));
        QFile picture(station.filePath(QStringLiteral("Pictures/26-12-13/Varnu/002.tif")));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        // Killed before it named its picture (its folder not made yet).
        VarnuExperiment unnamed = gelRow(station, QStringLiteral("Varnu006"));
        unnamed.picSavedPath = station.filePath(QStringLiteral("Pictures/26-12-11/Varnu/"));
        ASSERT_TRUE(store.insertCapture(unnamed));
        // Killed after it named its picture; the day's folder was renamed
        // since, with the picture in it.
        VarnuExperiment renamed = gelRow(station, QStringLiteral("Varnu005"));
        renamed.picSavedPath = station.filePath(QStringLiteral("Pictures/26-12-12/Varnu/"));
        ASSERT_TRUE(store.insertCapture(renamed));
        ASSERT_TRUE(store.notePictureBeingWritten(renamed));
        // Completed; its picture is gone since.
        const VarnuExperiment completed = gelRow(station, QStringLiteral("Varnu003"));
        ASSERT_TRUE(store.insertCapture(completed));
        ASSERT_TRUE(store.updateCapturedPicture(completed));
        // Killed before its picture was written, in the station's folder
        // before it was moved here: where it wrote cannot be looked into.
        VarnuExperiment moved = gelRow(station, QStringLiteral("Varnu004"));
        moved.picSavedPath = station.path() + QStringLiteral("-before/Pictures/26-12-13/Varnu/");
        ASSERT_TRUE(store.insertCapture(moved));
        ASSERT_TRUE(store.notePictureBeingWritten(moved));

        Westblot_ExperimentDB blot(station.path());
        // Killed before it came to write (its folder not made yet), before
        // its first picture was written, and after.
        ASSERT_TRUE(blot.insertCapture(blotRow(station, QStringLiteral("WestBlot_Single1"))));
        const WestblotExperiment begun = blotRow(station, QStringLiteral("WestBlot_Single3"));
        ASSERT_TRUE(blot.insertCapture(begun));
        ASSERT_TRUE(QDir().mkpath(begun.picSavedPath));
        ASSERT_TRUE(blot.notePicturesBeingWritten(begun));
        const WestblotExperiment blotWritten = blotRow(station, QStringLiteral("WestBlot_Single2"));
        ASSERT_TRUE(blot.insertCapture(blotWritten));
        ASSERT_TRUE(QDir().mkpath(blotWritten.picSavedPath));
        ASSERT_TRUE(blot.notePicturesBeingWritten(blotWritten));
        QFile marker(blotWritten.picSavedPath + QStringLiteral("10-00-00-000.tif"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        // Its first picture written; its folder renamed since.
        const WestblotExperiment blotRenamed = blotRow(station, QStringLiteral("WestBlot_Single4"));
        ASSERT_TRUE(blot.insertCapture(blotRenamed));
        ASSERT_TRUE(blot.notePicturesBeingWritten(blotRenamed));
    }
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARNU_HOME"), station.path());
        env.insert(QStringLiteral("VARNU_INSTANCE_NAME"),
                   QStringLiteral("varnu-test-") + QUuid::createUuid().toString(QUuid::Id128));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        RunningProgram running(kProgram, {}, env);
        ASSERT_TRUE(running.started());
        QElapsedTimer waited;
        waited.start();
        while (!station.todaysLog().contains(QStringLiteral("initDevice.")) &&
               waited.elapsed() < 20000) {
            QThread::msleep(50);
        }
        ASSERT_TRUE(station.todaysLog().contains(QStringLiteral("initDevice.")));
    }
    Varnu_ExperimentDB store(station.path());
    EXPECT_FALSE(store.loadByName(QStringLiteral("Varnu001")));
    EXPECT_TRUE(store.loadByName(QStringLiteral("Varnu002")));
    EXPECT_TRUE(store.loadByName(QStringLiteral("Varnu003")));
    EXPECT_TRUE(store.loadByName(QStringLiteral("Varnu004")));
    EXPECT_TRUE(store.loadByName(QStringLiteral("Varnu005")));
    EXPECT_FALSE(store.loadByName(QStringLiteral("Varnu006")));
    Westblot_ExperimentDB blot(station.path());
    EXPECT_FALSE(blot.loadByName(QStringLiteral("WestBlot_Single1")));
    EXPECT_TRUE(blot.loadByName(QStringLiteral("WestBlot_Single2")));
    EXPECT_FALSE(blot.loadByName(QStringLiteral("WestBlot_Single3")));
    EXPECT_TRUE(blot.loadByName(QStringLiteral("WestBlot_Single4")));
    EXPECT_TRUE(station.todaysLog().contains(
        QStringLiteral("Removed experiment Varnu001: its capture ended before its picture was "
                       "written.")));
}

}  // namespace
