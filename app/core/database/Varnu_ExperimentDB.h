#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

template <typename Record>
class ExperimentTable;
template <typename Record>
class UnfinishedCaptures;

// One gel/UV capture, a row of the table Varnu_Experiment.
struct VarnuExperiment {
    QUuid uuid = QUuid::createUuid();
    int expType = 0;  // ExperimentType; gel/UV rows carry 0
    QString name;
    QDateTime dateTime;  // stored as "yyyy-MM-dd hh:mm:ss", whole seconds
    QString picSavedPath;
    QString resolution;
    int binning = 0;
    // Both as the capture starts with them; from the picture's write on, the
    // exposure the camera took.
    QString exposureTime;
    QString gain;
    int brightness = 0;
    int contrast = 0;
    int gamma = 0;
};

// The gel/UV experiments: table Varnu_Experiment of
// <station>/DataBase/Experiment.db. Safe to call from a worker thread while
// no other thread calls it (each thread gets a connection of its own).
class Varnu_ExperimentDB : public QObject {
    Q_OBJECT
  public:
    explicit Varnu_ExperimentDB(const QString& stationDir, QObject* parent = nullptr);
    ~Varnu_ExperimentDB() override;

    bool createTable();
    bool insertExperiment(const VarnuExperiment& experiment);
    // Inserts the row of a capture about to start, noted as unfinished until
    // updateCapturedPicture completes it. Until notePictureBeingWritten, the
    // capture writes nothing: a start finds such a row surely without a
    // picture.
    bool insertCapture(const VarnuExperiment& experiment);
    bool deleteExperiment(const QUuid& uuid);
    // Null when nothing matches; of several rows of one name the last one
    // the query yields.
    std::unique_ptr<VarnuExperiment> loadByUuid(const QUuid& uuid);
    std::unique_ptr<VarnuExperiment> loadByName(const QString& name);
    // Writes `exposureTime` and `gain` of the row of `experiment.uuid`.
    bool updateExperiment(const VarnuExperiment& experiment);
    // Writes what a capture found out before it writes its picture: `name`
    // (the number of the picture about to be written), `resolution` (the
    // picture's size), `exposureTime` and `gain` of the row of
    // `experiment.uuid`, and notes the picture as named, in one transaction.
    // Called once the picture's folder is there. The capture stays
    // unfinished, so a program that ends before the picture is written
    // leaves a row that names the file it was writing.
    bool notePictureBeingWritten(const VarnuExperiment& experiment);
    // The same columns once the picture is written; the capture is finished.
    bool updateCapturedPicture(const VarnuExperiment& experiment);
    // Run at start, before any capture: removes the row of every capture
    // left unfinished (the program ended in it) for which `wroteNoPicture`
    // is true, keeps the others, and forgets every unfinished note. Returns
    // the rows removed. A row whose capture never named its picture goes
    // without asking; a row noted by an older program, which named its
    // picture only after writing it, always stays.
    int removeUnfinishedCaptures(const std::function<bool(const VarnuExperiment&)>& wroteNoPicture);
    // Null when the query fails or the table is empty.
    std::unique_ptr<QList<VarnuExperiment>> loadAll();

    QString connectionName() const;

  private:
    std::unique_ptr<ExperimentTable<VarnuExperiment>> m_table;
    std::unique_ptr<UnfinishedCaptures<VarnuExperiment>> m_unfinished;
};
