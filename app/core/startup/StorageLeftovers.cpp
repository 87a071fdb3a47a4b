/*
 * Runs the removal of leftovers of unfinished writes on the storage path on a thread of its own,
 * covering the whole-file leftovers found by plat::RemoveWholeFileLeftovers and the journalled
 * temporary paths handed in. The thread and its owner share a Work. The destructor waits up to
 * kFinishWaitMs; when the thread is still running, it marks the Work abandoned and parks it in
 * g_abandoned instead of freeing it. The thread's pointer thus stays valid, and the thread logs
 * nothing after the program stopped waiting.
 */
#include "startup/StorageLeftovers.h"

#include "startup/TemporaryFileJournal.h"

#include "platform/FileSystem.h"
#include "platform/Thread.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <atomic>
#include <mutex>

// Owned by the removal but reached by the thread through a raw pointer, so it must outlive the
// thread; the destructor keeps it alive when the join times out.
struct StorageLeftoverRemoval::Work {
    plat::Thread thread;
    std::mutex logMutex;
    bool abandoned = false;  // under logMutex: the program no longer waits for it
};

namespace {

// A removal the program left running at its end; kept here, never freed.
std::atomic<void*> g_abandoned{nullptr};

}  // namespace

StorageLeftoverRemoval::StorageLeftoverRemoval(const QString& storagePath,
                                               std::vector<std::string> journalled)
    : m_work(new Work) {
    const std::string storage = QFile::encodeName(storagePath).toStdString();
    Work* work = m_work.get();
    const auto body =
        [work, storage, journalled = std::move(journalled)] {
            std::vector<std::string> removed =
                plat::RemoveWholeFileLeftovers(storage, 2, kMinimumAgeSeconds);
            for (const std::string& path : journalled) {
                if (TemporaryFileJournal::removeLeftover(path)) {
                    removed.push_back(path);
                }
            }
            // The lock orders this check against the destructor's setting of abandoned: either the
            // whole logging loop runs before the flag is set, or it is skipped entirely.
            std::lock_guard<std::mutex> lock(work->logMutex);
            if (work->abandoned) {
                return;
            }
            for (const std::string& path : removed) {
                qDebug().noquote()
                    << QStringLiteral("Removed %1, left by a write that ended before it was done.")
                           .arg(QDir::toNativeSeparators(QFile::decodeName(path.c_str())));
            }
        };
    if (!m_work->thread.Start(body)) {
        qWarning().noquote() << QStringLiteral(
                                    "No thread for the removal of leftovers in %1; they stay.")
                                    .arg(QDir::toNativeSeparators(storagePath));
    }
}

StorageLeftoverRemoval::~StorageLeftoverRemoval() {
    if (m_work->thread.Join(kFinishWaitMs)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_work->logMutex);
        m_work->abandoned = true;
    }
    qWarning().noquote() << QStringLiteral(
        "The removal of leftovers on the storage path has not ended; the program ends without "
        "it.");
    // The Work is released, not deleted, because the still-running thread holds a pointer to it.
    g_abandoned.store(m_work.release());
}
