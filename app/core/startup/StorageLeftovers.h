// The start-up removal of what writes that a program ended in left on the
// storage path (where captures and exports go), on a thread of its own: the
// storage path may be a share of several stations that answers slowly or not
// at all, and the start must not wait for it.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StorageLeftoverRemoval final {
  public:
    // Starts removing the temporary files of whole-file writes in
    // `storagePath` and its day and experiment folders that are at least
    // kMinimumAgeSeconds old, and the temporary files in `journalled` (named
    // by the last run's journal, outside the station folder), logging each
    // removal. A file younger than that may be another station's write under
    // way; every temporary file of this run is younger.
    StorageLeftoverRemoval(const QString& storagePath, std::vector<std::string> journalled);
    // Waits up to kFinishWaitMs for the removal. One that has not ended by
    // then (a share that does not answer) is left to the end of the process:
    // it logs nothing more, and its thread and state are never freed.
    ~StorageLeftoverRemoval();

    StorageLeftoverRemoval(const StorageLeftoverRemoval&) = delete;
    StorageLeftoverRemoval& operator=(const StorageLeftoverRemoval&) = delete;

    static constexpr int64_t kMinimumAgeSeconds = 10 * 60;
    static constexpr uint32_t kFinishWaitMs = 2000;

  private:
    struct Work;
    std::unique_ptr<Work> m_work;  // shared with the thread; freed once the thread has ended
};
