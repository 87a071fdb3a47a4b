/*
 * Removes the pictures of the records one after the other on the worker thread, keeping each
 * outcome under m_mutex before emitting experimentDone. The owner drains the outcomes with
 * takeDone, which counts what it took so namesNotTaken can list the rest.
 */
#include "PictureRemovalThread.h"

PictureRemovalThread::PictureRemovalThread(const QList<VarnuExperiment>& records,
                                           const QString& storagePath, QObject* parent)
    : QThread(parent), m_records(records), m_storagePath(storagePath) {}

void PictureRemovalThread::requestStop() {
    m_stop = true;
}

QList<PictureRemovalThread::Done> PictureRemovalThread::takeDone() {
    QList<Done> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        done.swap(m_done);
    }
    m_taken += done.size();
    return done;
}

QStringList PictureRemovalThread::namesNotTaken() const {
    QStringList names;
    for (int i = m_taken; i < m_records.size(); ++i) {
        names << m_records.at(i).name;
    }
    return names;
}

void PictureRemovalThread::run() {
    for (const VarnuExperiment& record : m_records) {
        // Checked before each record, so a stop never breaks into a removePictures call already
        // under way.
        if (m_stop) {
            return;
        }
        Done done{record.uuid, ExperimentPictures::removePictures(record, m_storagePath)};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done << done;
        }
        emit experimentDone();
    }
}
