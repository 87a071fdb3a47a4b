#include "ExperimentPictures.h"

#include "database/Varnu_ExperimentDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <mutex>

namespace ExperimentPictures {

namespace {

// Gel/UV experiment names begin with the application name "Varnu".
constexpr int kNamePrefixLength = 5;
// The part of each file held at once while two files are compared.
constexpr qint64 kCompareBlock = 64 * 1024;

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
qint64 readBlock(QFile& file, char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(data + done, size - done);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

// Empty when `copyPath` holds the same bytes as `originalPath` (the sizes
// first, then the contents block by block), else why it is not shown to.
QString differenceFrom(const QString& copyPath, const QString& originalPath) {
    const QString other = QStringLiteral(
        "it holds other bytes than the experiment's picture %1: another picture of that name "
        "(another station's on a shared storage path, or one changed since)");
    QFile original(originalPath);
    QFile copy(copyPath);
    if (!original.open(QIODevice::ReadOnly)) {
        return QStringLiteral("the experiment's picture %1 cannot be read to compare it (%2)")
            .arg(originalPath, original.errorString());
    }
    if (!copy.open(QIODevice::ReadOnly)) {
        return QStringLiteral(
                   "it cannot be read to compare it with the experiment's picture "
                   "%1 (%2)")
            .arg(originalPath, copy.errorString());
    }
    if (copy.size() != original.size()) {
        return other.arg(originalPath);
    }
    QByteArray originalBlock(static_cast<int>(kCompareBlock), Qt::Uninitialized);
    QByteArray copyBlock(static_cast<int>(kCompareBlock), Qt::Uninitialized);
    for (;;) {
        const qint64 n = readBlock(original, originalBlock.data(), kCompareBlock);
        const qint64 m = readBlock(copy, copyBlock.data(), kCompareBlock);
        if (n < 0 || m < 0) {
            QFile& failed = n < 0 ? original : copy;
            return QStringLiteral("it cannot be compared with the experiment's picture %1 (%2)")
                .arg(originalPath, failed.errorString());
        }
        if (n != m || std::memcmp(originalBlock.constData(), copyBlock.constData(),
                                  static_cast<size_t>(n)) != 0) {
            return other.arg(originalPath);
        }
        if (n == 0) {
            return QString();
        }
    }
}

std::mutex g_hookMutex;
std::function<void(const QString&)> g_storageAccessHook;

void beforeStorageAccess(const QString& path) {
    std::function<void(const QString&)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_storageAccessHook;
    }
    if (hook) {
        hook(path);
    }
}

void removeFile(const QString& path, Removal& result) {
    if (QFile::remove(path)) {
        result.removed << path;
    } else {
        result.failed << path;
    }
}

}  // namespace

Removal removePictures(const VarnuExperiment& record, const QString& storagePath) {
    Removal result;
    const QString baseName = record.name.mid(kNamePrefixLength);
    if (baseName.isEmpty() || record.picSavedPath.isEmpty()) {
        return result;
    }
    const QString fileName = baseName + QStringLiteral(".tif");
    const QString own = QDir(record.picSavedPath).filePath(fileName);
    const QFileInfo ownInfo(own);
    const bool ownThere = ownInfo.isFile();

    // The copy goes before the file that shows it is the copy; the lists
    // name the experiment's own file first.
    Removal copyRemoval;
    if (!storagePath.isEmpty()) {
        const QString dateFolder = record.dateTime.toString(QStringLiteral("yy-MM-dd"));
        const QString copy =
            QDir(storagePath).filePath(dateFolder + QStringLiteral("/Varnu/") + fileName);
        beforeStorageAccess(copy);
        const QFileInfo copyInfo(copy);
        // A storage path that leads into the record's folder names the
        // experiment's own file a second time.
        const bool sameFile =
            ownThere && copyInfo.canonicalFilePath() == ownInfo.canonicalFilePath();
        if (copyInfo.isFile() && !sameFile) {
            const QString difference = ownThere
                                           ? differenceFrom(copy, own)
                                           : QStringLiteral(
                                                 "the experiment's picture %1 is not there to show "
                                                 "that this file is its copy")
                                                 .arg(own);
            if (difference.isEmpty()) {
                removeFile(copy, copyRemoval);
            } else {
                result.kept << Kept{copy, difference};
            }
        }
    }
    if (ownThere) {
        removeFile(own, result);
    }
    result.removed << copyRemoval.removed;
    result.failed << copyRemoval.failed;
    return result;
}

void setStorageAccessHook(std::function<void(const QString& path)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_storageAccessHook = std::move(hook);
}

}  // namespace ExperimentPictures
