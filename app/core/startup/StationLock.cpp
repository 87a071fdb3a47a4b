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

// Held for the whole life of the process.
int g_stationLock = -1;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

StationLockResult failed(const QString& reason) {
    return {StationLockState::Failed, reason};
}

}  // namespace

QString stationLockPath() {
    return stationFilePath(QStringLiteral("station.lock"));
}

StationLockResult takeStationLock() {
    if (g_stationLock >= 0) {
        return {StationLockState::Held, QString()};
    }
    const QString folder = stationDirPath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return failed(QStringLiteral("the station folder %1 is not a folder and cannot be made")
                          .arg(QDir::toNativeSeparators(folder)));
    }
    const QString path = stationLockPath();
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
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return {StationLockState::InUse, QString()};
        }
        return failed(QStringLiteral("the lock file %1 cannot be locked (%2)")
                          .arg(shownPath, systemError(error)));
    }
    g_stationLock = fd;
    return {StationLockState::Held, QString()};
}

QString stationLockFailureText(const QString& reason) {
    return QStringLiteral(
               "无法使用站点文件夹，程序即将退出（原因见下文）。\n\n"
               "The station folder cannot be used, and the program ends:\n%1")
        .arg(reason);
}
