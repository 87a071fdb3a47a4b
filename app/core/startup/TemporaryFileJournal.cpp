#include "startup/TemporaryFileJournal.h"

#include "base/StationDir.h"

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

QStringList TemporaryFileJournal::removeLeftovers(const QString& journalPath) {
    QFile journal(journalPath);
    if (!journal.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList removed;
    for (const std::string& path : openTemporaries(journal.readAll())) {
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            plat::IsWholeFileTemporaryName(baseName(path)) && unlink(path.c_str()) == 0) {
            removed.append(QFile::decodeName(path.c_str()));
        }
    }
    return removed;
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
    const int fd = open(m_journalPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    bool written =
        fd >= 0 && write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    // On the disk before the file it names: a machine that goes down
    // meanwhile leaves both or the record alone.
    written = written && (kind != kNamed || fdatasync(fd) == 0);
    if (!written) {
        qWarning().noquote() << QStringLiteral(
                                    "The journal %1 cannot be written (%2); a temporary file "
                                    "%3 left by this write would stay.")
                                    .arg(QDir::toNativeSeparators(
                                             QFile::decodeName(m_journalPath.c_str())),
                                         systemError(),
                                         QDir::toNativeSeparators(QFile::decodeName(path.c_str())));
    }
    if (fd >= 0) {
        close(fd);
    }
}

void TemporaryFileJournal::empty() {
    const int fd = open(m_journalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
    }
}

void startTemporaryFileJournal() {
    const QString journalPath = TemporaryFileJournal::stationJournalPath();
    for (const QString& removed : TemporaryFileJournal::removeLeftovers(journalPath)) {
        qDebug().noquote() << QStringLiteral(
                                  "Removed %1, left by a write that ended before it was done.")
                                  .arg(QDir::toNativeSeparators(removed));
    }
    static TemporaryFileJournal journal(journalPath);
    plat::SetWholeFileTemporaryObserver(&journal);
}
