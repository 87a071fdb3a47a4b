/*
 * Resolves the station directory on each call, from VARNU_HOME (cleaned and made absolute against
 * the current directory) or else from the program's folder, which is cached after its first read.
 * It also checks a path against that directory by walking up its folders and refusing any dangling
 * link.
 */
#include "base/StationDir.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>
#include <cstdlib>

namespace {

// The program's own folder from /proc/self/exe, read once. No Qt call that
// could log is involved.
const QString& programDirPath() {
    static const QString dir = [] {
        char buf[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        // When readlink fails or returns nothing, the current directory stands in for the
        // program's folder.
        if (n <= 0) {
            return QDir::currentPath();
        }
        // readlink does not terminate its text; the size passed leaves one byte for the
        // terminator.
        buf[n] = '\0';
        QString exe = QString::fromLocal8Bit(buf, static_cast<int>(n));
        const int slash = exe.lastIndexOf(QLatin1Char('/'));
        // A program directly in the root, such as "/x", has its slash at 0 and gets "/".
        return slash > 0 ? exe.left(slash) : QStringLiteral("/");
    }();
    return dir;
}

}  // namespace

QString stationDirPath() {
    // Read on every call, so tests may give each case a station of its own.
    const char* home = std::getenv("VARNU_HOME");
    if (home != nullptr && home[0] != '\0') {
        QString dir = QDir::cleanPath(QString::fromLocal8Bit(home));
        if (QDir::isRelativePath(dir)) {
            dir = QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + dir);
        }
        return dir;
    }
    return programDirPath();
}

QString stationFilePath(const QString& relative) {
    return stationDirPath() + QLatin1Char('/') + relative;
}

bool isReachableInStationDir(const QString& path) {
    QString station = stationDirPath();
    if (!station.endsWith(QLatin1Char('/'))) {
        station += QLatin1Char('/');
    }
    QString folder = QDir::cleanPath(path);
    // The station itself is excluded. With station "/s/", the path "/s" cleans to "/s", and 2 <= 3
    // gives false.
    if (folder.size() <= station.size() || !folder.startsWith(station)) {
        return false;
    }
    // Checks the path and each parent below the station. For "/s/a/b" it checks "/s/a/b" and then
    // "/s/a".
    for (; folder.size() > station.size();
         folder = folder.left(folder.lastIndexOf(QLatin1Char('/')))) {
        const QFileInfo entry(folder);
        // exists() follows the link, so this refuses only links whose target is missing. A plain
        // entry that is not there passes.
        if (entry.isSymLink() && !entry.exists()) {
            return false;
        }
    }
    return true;
}
