#include "startup/StationLock.h"

#include "base/StationDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Held for the whole life of the process: the station folder and the lock
// file of the previous version.
int g_folderLock = -1;
int g_fileLock = -1;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

StationLockResult failed(const QString& reason) {
    return {StationLockState::Failed, reason};
}

// flock without waiting; 0, or the error.
int lockExclusively(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// The descriptor the run command handed on, when it is the station folder
// `folder` itself; else -1. The variable is cleared, so that nothing this
// program starts takes it for its own.
int handedOnFolderDescriptor(const QByteArray& folder) {
    const QByteArray value = qgetenv(kStationLockDescriptorVariable);
    qunsetenv(kStationLockDescriptorVariable);
    bool ok = false;
    const int fd = value.toInt(&ok);
    if (!ok || fd < 0) {
        return -1;
    }
    struct stat handed {};
    struct stat wanted {};
    if (::fstat(fd, &handed) != 0 || !S_ISDIR(handed.st_mode) ||
        ::stat(folder.constData(), &wanted) != 0 || handed.st_dev != wanted.st_dev ||
        handed.st_ino != wanted.st_ino) {
        return -1;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

StationLockResult lockFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const QString shownFolder = QDir::toNativeSeparators(folder);
    int fd = handedOnFolderDescriptor(name);
    if (fd < 0) {
        fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        return failed(QStringLiteral("the station folder %1 cannot be opened (%2)")
                          .arg(shownFolder, systemError(errno)));
    }
    const int error = lockExclusively(fd);
    if (error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return {StationLockState::InUse, QString()};
        }
        return failed(QStringLiteral("the station folder %1 cannot be locked (%2)")
                          .arg(shownFolder, systemError(error)));
    }
    g_folderLock = fd;
    return {StationLockState::Held, QString()};
}

StationLockResult lockFile(const QString& path) {
    const QString shownPath = QDir::toNativeSeparators(path);
    // Read-only is enough for flock, and lets another user's program open a
    // lock file it cannot write, so that it is told the folder is in use.
    // Without following a link and without waiting on a pipe; what was
    // opened is checked below.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) {
            return failed(QStringLiteral("the lock file %1 is a link").arg(shownPath));
        }
        return failed(QStringLiteral("the lock file %1 cannot be made or opened (%2)")
                          .arg(shownPath, systemError(error)));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(QStringLiteral("the lock file %1 is not a file").arg(shownPath));
    }
    const int error = lockExclusively(fd);
    if (error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return {StationLockState::InUse, QString()};
        }
        return failed(QStringLiteral("the lock file %1 cannot be locked (%2)")
                          .arg(shownPath, systemError(error)));
    }
    g_fileLock = fd;
    return {StationLockState::Held, QString()};
}

}  // namespace

QString stationLockPath() {
    return stationFilePath(QStringLiteral("station.lock"));
}

StationLockResult takeStationLock() {
    if (g_folderLock >= 0 && g_fileLock >= 0) {
        return {StationLockState::Held, QString()};
    }
    const QString folder = stationDirPath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return failed(QStringLiteral("the station folder %1 is not a folder and cannot be made")
                          .arg(QDir::toNativeSeparators(folder)));
    }
    if (g_folderLock < 0) {
        const StationLockResult folderLock = lockFolder(folder);
        if (folderLock.state != StationLockState::Held) {
            return folderLock;
        }
    }
    return lockFile(stationLockPath());
}

QString stationLockFailureText(const QString& reason) {
    return QStringLiteral(
               "无法使用站点文件夹，程序即将退出（原因见下文）。\n\n"
               "The station folder cannot be used, and the program ends:\n%1")
        .arg(reason);
}
