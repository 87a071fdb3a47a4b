// A journal, in the station folder, of the named temporary files that whole
// writes (platform/FileSystem.h) make, so that the next start removes those
// a program that ended in the middle of a write left behind wherever they
// are: an export into a folder of the user's on a file system without
// unnamed temporary files leaves one where no start would look for it.
#pragma once

#include "platform/FileSystem.h"

#include <QString>

#include <mutex>
#include <set>
#include <string>
#include <vector>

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

    // The temporary files that the journal `journalPath` notes as not yet
    // gone, none of them looked at yet. A journal that is not a regular file
    // with one name (a link, a second name of another file, a pipe, a device)
    // or is far longer than any journal is read no further: it is renamed
    // aside, which the log tells, and names nothing.
    static std::vector<std::string> notedLeftovers(const QString& journalPath);
    // Removes `path` when it is a regular file with a temporary file's name
    // (nothing else is touched); true when removed.
    static bool removeLeftover(const std::string& path);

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
// journal of the last run notes inside the station folder (logging each
// removal), then notes this run's temporary files in it until the program
// ends. Returns the noted temporary files outside the station folder, not
// looked at: they may lie on a share that does not answer (removeLeftover
// removes one).
std::vector<std::string> startTemporaryFileJournal();
