#include "startup/TemporaryFileJournal.h"

#include "base/StationDir.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The journal is a list of records, each a kind byte ('+' named, '-' gone)
// followed by the path and a zero byte (a path may hold any other byte). It
// is emptied whenever no temporary file is open, so it stays as short as the
// writes under way.

namespace {

constexpr char kNamed = '+';
constexpr char kGone = '-';
// Far beyond a real journal, which holds a record or two for each write
// under way.
constexpr int kMaxJournalBytes = 4 * 1024 * 1024;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

std::set<std::string> openTemporaries(const QByteArray& records) {
    std::set<std::string> open;
    int start = 0;
    while (start < records.size()) {
        const int end = records.indexOf('\0', start);
        if (end < 0) {
            break;  // a record the last run did not finish: its file was not made yet
        }
        const std::string path = records.mid(start + 1, end - start - 1).toStdString();
        if (records.at(start) == kNamed) {
            open.insert(path);
        } else {
            open.erase(path);
        }
        start = end + 1;
    }
    return open;
}

// Opens the journal for `flags` without following a link and without
// waiting (on a pipe, say), and only when it is a regular file with no
// other name (a hard link to a file of the user's would have that file read,
// written and emptied as the journal). The descriptor, or -1 with the reason
// in `problem` (empty when the journal is simply not there and was not to be
// made).
int openJournal(const std::string& path, int flags, QString* problem) {
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && (flags & O_CREAT) == 0) {
            *problem = QString();
        } else if (error == ELOOP) {
            *problem = QStringLiteral("it is a link");
        } else {
            *problem = QString::fromLocal8Bit(std::strerror(error));
        }
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *problem = QStringLiteral("it is not a file");
        return -1;
    }
    if (info.st_nlink != 1) {
        close(fd);
        *problem = QStringLiteral("it is a file with %1 names").arg(info.st_nlink);
        return -1;
    }
    return fd;
}

// Reads the whole journal into `records`, at most kMaxJournalBytes. Empty
// when read (or not there), else why it cannot be used.
QString readJournal(const std::string& path, QByteArray* records) {
    QString problem;
    const int fd = openJournal(path, O_RDONLY, &problem);
    if (fd < 0) {
        return problem;
    }
    records->clear();
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = systemError();
            break;
        }
        if (n == 0) {
            break;
        }
        records->append(chunk, static_cast<int>(n));
        if (records->size() > kMaxJournalBytes) {
            problem = QStringLiteral("it is longer than %1 bytes").arg(kMaxJournalBytes);
            break;
        }
    }
    close(fd);
    if (!problem.isEmpty()) {
        records->clear();
    }
    return problem;
}

// Moves a journal that cannot be used out of the way (its name with
// ".set-aside-" and the time after it), so that this run starts a fresh one
// beside it; the thing itself is never opened for writing. Told in the log.
void setAside(const std::string& path, const QString& problem) {
    const std::string aside =
        path + ".set-aside-" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")).toStdString();
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    if (rename(path.c_str(), aside.c_str()) == 0) {
        qWarning().noquote() << QStringLiteral(
                                    "The journal %1 was not used (%2) and was set aside as %3; "
                                    "temporary files it may name stay.")
                                    .arg(
                                        shown, problem,
                                        QDir::toNativeSeparators(QFile::decodeName(aside.c_str())));
    } else {
        qWarning().noquote() << QStringLiteral(
                                    "The journal %1 was not used (%2) and cannot be set aside "
                                    "(%3); temporary files it may name stay.")
                                    .arg(shown, problem, systemError());
    }
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TemporaryFileJournal::TemporaryFileJournal(const QString& journalPath)
    : m_journalPath(QFile::encodeName(journalPath).toStdString()) {
    empty();
}

TemporaryFileJournal::~TemporaryFileJournal() {
    plat::SetWholeFileTemporaryObserver(nullptr);
}

QString TemporaryFileJournal::stationJournalPath() {
    return stationFilePath(QStringLiteral("temporaryFiles.journal"));
}

std::vector<std::string> TemporaryFileJournal::notedLeftovers(const QString& journalPath) {
    const std::string journalFile = QFile::encodeName(journalPath).toStdString();
    QByteArray records;
    const QString problem = readJournal(journalFile, &records);
    if (!problem.isEmpty()) {
        setAside(journalFile, problem);
        return {};
    }
    const std::set<std::string> open = openTemporaries(records);
    return {open.begin(), open.end()};
}

bool TemporaryFileJournal::removeLeftover(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           plat::IsWholeFileTemporaryName(baseName(path)) && unlink(path.c_str()) == 0;
}

void TemporaryFileJournal::temporaryNamed(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.insert(path);
    append(kNamed, path);
}

void TemporaryFileJournal::temporaryGone(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_open.erase(path) == 0) {
        return;
    }
    if (m_open.empty()) {
        empty();
    } else {
        append(kGone, path);
    }
}

void TemporaryFileJournal::append(char kind, const std::string& path) {
    std::string record(1, kind);
    record += path;
    record += '\0';
    QString problem;
    const int fd = openJournal(m_journalPath, O_WRONLY | O_CREAT | O_APPEND, &problem);
    const bool appended =
        fd >= 0 && write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    if (fd >= 0 && !appended) {
        problem = systemError();
    }
    // On the disk before the file it names: a machine that goes down
    // meanwhile leaves both or the record alone.
    const bool written = appended && (kind != kNamed || fdatasync(fd) == 0);
    if (appended && !written) {
        problem = systemError();
    }
    if (!written) {
        qWarning().noquote() << QStringLiteral(
                                    "The journal %1 cannot be written (%2); a temporary file "
                                    "%3 left by this write would stay.")
                                    .arg(QDir::toNativeSeparators(
                                             QFile::decodeName(m_journalPath.c_str())),
                                         problem,
                                         QDir::toNativeSeparators(QFile::decodeName(path.c_str())));
    }
    if (fd >= 0) {
        close(fd);
    }
}

void TemporaryFileJournal::empty() {
    // Emptied only once it is known to be a regular file of its own: never
    // through a link, never a device.
    QString problem;
    const int fd = openJournal(m_journalPath, O_WRONLY | O_CREAT, &problem);
    if (fd < 0) {
        qWarning().noquote() << QStringLiteral("The journal %1 cannot be emptied (%2).")
                                    .arg(QDir::toNativeSeparators(
                                             QFile::decodeName(m_journalPath.c_str())),
                                         problem);
        return;
    }
    if (ftruncate(fd, 0) != 0) {
        qWarning().noquote() << QStringLiteral("The journal %1 cannot be emptied (%2).")
                                    .arg(QDir::toNativeSeparators(
                                             QFile::decodeName(m_journalPath.c_str())),
                                         systemError());
    }
    close(fd);
}

std::vector<std::string> startTemporaryFileJournal() {
    const QString journalPath = TemporaryFileJournal::stationJournalPath();
    const std::string station =
        QFile::encodeName(stationDirPath() + QLatin1Char('/')).toStdString();
    std::vector<std::string> elsewhere;
    for (const std::string& path : TemporaryFileJournal::notedLeftovers(journalPath)) {
        if (path.compare(0, station.size(), station) != 0) {
            elsewhere.push_back(path);
        } else if (TemporaryFileJournal::removeLeftover(path)) {
            qDebug().noquote()
                << QStringLiteral("Removed %1, left by a write that ended before it was done.")
                       .arg(QDir::toNativeSeparators(QFile::decodeName(path.c_str())));
        }
    }
    static TemporaryFileJournal journal(journalPath);
    plat::SetWholeFileTemporaryObserver(&journal);
    return elsewhere;
}
