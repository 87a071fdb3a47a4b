// The start-up removal of leftovers on the storage path, on its own thread:
// what it removes and leaves, and a share that never answers at the end.

#include "DeadShare.h"
#include "TestStation.h"
#include "startup/LogHandler.h"
#include "startup/StorageLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class StorageLeftovers : public testing::Test {
  protected:
    void SetUp() override { qInstallMessageHandler(outputMessage); }
    void TearDown() override { qInstallMessageHandler(nullptr); }
};

bool makeFile(const QString& path, qint64 ageSeconds) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write("picture") == 7 && file.flush() &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                            QFileDevice::FileModificationTime);
}

// Old leftovers in the day and experiment folders and journalled temporary
// files go; a young one (another station's write under way), the user's
// files and a journalled name that is no temporary file's stay.
TEST_F(StorageLeftovers, RemovesOldLeftoversAndLeavesTheRest) {
    TestStation station("storage-leftovers");
    const QString storage = station.filePath("UserImages");
    const QString exportFolder = station.path() + QStringLiteral("-exports");
    const QStringList removed = {storage + "/26-12-11/Varnu/001.tif.saving-Qq0000",
                                 storage + "/26-12-11/blot/10-00-00-000.tif.saving-Rr1111",
                                 exportFolder + "/gel export.tif.saving-Ss2222"};
    const QStringList kept = {storage + "/26-12-11/Varnu/002.tif.saving-Ww1111",  // young
                              storage + "/26-12-11/Varnu/001.tif",
                              exportFolder + "/gel export.tif"};
    for (const QString& path : removed) {
        ASSERT_TRUE(makeFile(path, 3600));
    }
    ASSERT_TRUE(makeFile(kept.at(0), 60));
    ASSERT_TRUE(makeFile(kept.at(1), 3600));
    ASSERT_TRUE(makeFile(kept.at(2), 3600));
    {
        const StorageLeftoverRemoval removal(storage,
                                             {QFile::encodeName(removed.at(2)).toStdString(),
                                              QFile::encodeName(kept.at(2)).toStdString()});
    }
    const QString log = station.todaysLog();
    for (const QString& path : removed) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Removed %1,").arg(path))) << path.toStdString();
    }
    for (const QString& path : kept) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Removed %1,").arg(path))) << path.toStdString();
    }
}

// On a share whose server is gone the removal never ends: the end of the
// program waits for it its bound and goes on; once the share fails its
// calls, the removal ends unseen.
TEST_F(StorageLeftovers, TheEndWaitsForAShareThatNeverAnswersOnlyItsBound) {
    TestStation station("storage-dead");
    DeadShare share(station.path() + QStringLiteral("-share"));
    if (!share.mounted()) {
        GTEST_SKIP() << "no share can be mounted here: " << share.problem().toStdString();
    }
    const QString storage = station.path() + QStringLiteral("-share/UserImages");
    QElapsedTimer timer;
    timer.start();
    {
        const StorageLeftoverRemoval removal(
            storage, {QFile::encodeName(storage + "/x.tif.saving-Ab12Cd").toStdString()});
    }
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, StorageLeftoverRemoval::kFinishWaitMs);
    EXPECT_LT(elapsed, StorageLeftoverRemoval::kFinishWaitMs + 10000);
    EXPECT_TRUE(station.todaysLog().contains("has not ended")) << station.todaysLog().toStdString();
    share.cut();
}

}  // namespace
