#pragma once

#include "ExperimentPictures.h"
#include "database/Varnu_ExperimentDB.h"

#include <QList>
#include <QString>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <mutex>

// Removes the picture files of gel/UV experiments off the GUI thread, as the
// storage path may be a share that answers late or not at all: one
// experiment after the other, in the order given. The outcome of each
// experiment is kept for the owner as soon as it is known and announced with
// experimentDone; the owner takes the outcomes on its own thread. A stop lets
// the experiment in work finish and starts no further one.
class PictureRemovalThread : public QThread {
    Q_OBJECT
  public:
    struct Done {
        QUuid uuid;
        ExperimentPictures::Removal removal;
    };

    PictureRemovalThread(const QList<VarnuExperiment>& records, const QString& storagePath,
                         QObject* parent = nullptr);

    // Safe from any thread.
    void requestStop();
    // The outcomes kept since the last call, in the order of the records.
    QList<Done> takeDone();
    // The names of the records whose outcome has not been taken yet: the one
    // in work and those not begun (all of them before the thread starts).
    QStringList namesNotTaken() const;

  signals:
    void experimentDone();

  protected:
    void run() override;

  private:
    const QList<VarnuExperiment> m_records;
    const QString m_storagePath;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<Done> m_done;  // guarded by m_mutex
    int m_taken = 0;     // records whose outcome was taken; the owner's thread only
};
