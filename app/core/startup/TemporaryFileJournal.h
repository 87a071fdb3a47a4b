// A journal, in the station folder, of the named temporary files that whole
// writes (platform/FileSystem.h) make, so that the next start removes those
// a program that ended in the middle of a write left behind wherever they
// are: an export into a folder of the user's on a file system without
// unnamed temporary files leaves one where no start would look for it.
#pragma once

#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <set>
#include <string>

class TemporaryFileJournal final : public plat::WholeFileTemporaryObserver {
  public:
    // Notes in the file `journalPath` (which it empties first). The journal
    // is only ever opened without following a link and without waiting, and
    // used only when it is a regular file with one name; a write it cannot
    // make is told in the log.
    explicit TemporaryFileJournal(const QString& journalPath);
    ~TemporaryFileJournal() override;

    TemporaryFileJournal(const TemporaryFileJournal&) = delete;
    TemporaryFileJournal& operator=(const TemporaryFileJournal&) = delete;

    // The journal of the station: stationDirPath() + "/temporaryFiles.journal".
    static QString stationJournalPath();

    // Removes the temporary files that the journal `journalPath` notes as not
    // yet gone and that are still there (regular files with a temporary
    // file's name; nothing else is touched). The paths removed. A journal
    // that is not a regular file with one name (a link, a second name of
    // another file, a pipe, a device) or is far longer than any journal is
    // read no further: it is renamed aside, which the log tells, and nothing
    // is removed.
    static QStringList removeLeftovers(const QString& journalPath);

    // The record is on the disk before the file is made.
    void temporaryNamed(const std::string& path) override;
    void temporaryGone(const std::string& path) override;

  private:
    void append(char kind, const std::string& path);
    void empty();

    const std::string m_journalPath;
    std::mutex m_mutex;
    std::set<std::string> m_open;  // temporary files named and not yet gone
};

// For the start of the program, before its first write: removes what the
// journal of the last run notes (logging each removal), then notes this
// run's temporary files in it until the program ends.
void startTemporaryFileJournal();
