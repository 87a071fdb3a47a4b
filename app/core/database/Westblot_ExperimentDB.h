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

// One western-blot capture, a row of the table Westblot_Experiment.
struct WestblotExperiment {
    QUuid uuid = QUuid::createUuid();
    int expType = 0;     // ExperimentType; western-blot rows carry 1
    QString name;        // unique
    QDateTime dateTime;  // stored as "yyyy-MM-dd hh:mm:ss", whole seconds
    QString picSavedPath;
    int binning = 0;
    // One entry a picture, "300,1000,": as the capture plans them from its
    // start, then those of the pictures it writes.
    QString exposureTime;
    QString gain;
    int blackLevel = 0;
    int contrast = 0;
    int gamma = 0;
};

// The western-blot experiments: table Westblot_Experiment of
// <station>/DataBase/Experiment.db. Safe to call from a worker thread while
// no other thread calls it (each thread gets a connection of its own).
class Westblot_ExperimentDB : public QObject {
    Q_OBJECT
  public:
    explicit Westblot_ExperimentDB(const QString& stationDir, QObject* parent = nullptr);
    ~Westblot_ExperimentDB() override;

    bool createTable();
    // False when the name or the uuid is already stored.
    bool insertExperiment(const WestblotExperiment& experiment);
    // Inserts the row of a capture about to start, noted as unfinished until
    // finishCapture completes it. Until notePicturesBeingWritten, the
    // capture writes nothing: a start finds such a row surely without a
    // picture.
    bool insertCapture(const WestblotExperiment& experiment);
    bool deleteExperiment(const QUuid& uuid);
    // Null when nothing matches.
    std::unique_ptr<WestblotExperiment> loadByUuid(const QUuid& uuid);
    std::unique_ptr<WestblotExperiment> loadByName(const QString& name);
    // Writes `exposureTime` and `gain` of the row of `experiment.uuid`.
    bool updateExperiment(const WestblotExperiment& experiment);
    // Before a picture of the capture is written, once the row's folder is
    // there: updateExperiment, and the row noted as naming where its
    // pictures are written, in one transaction. The capture stays
    // unfinished.
    bool notePicturesBeingWritten(const WestblotExperiment& experiment);
    // updateExperiment once the capture has ended; the capture is finished.
    bool finishCapture(const WestblotExperiment& experiment);
    // Run at start, before any capture: removes the row of every capture
    // left unfinished (the program ended in it) for which `wroteNoPicture`
    // is true, keeps the others, and forgets every unfinished note. Returns
    // the rows removed. A row whose capture never came to write goes
    // without asking.
    int removeUnfinishedCaptures(
        const std::function<bool(const WestblotExperiment&)>& wroteNoPicture);
    // Null when the query fails or the table is empty.
    std::unique_ptr<QList<WestblotExperiment>> loadAll();

    QString connectionName() const;

  private:
    std::unique_ptr<ExperimentTable<WestblotExperiment>> m_table;
    std::unique_ptr<UnfinishedCaptures<WestblotExperiment>> m_unfinished;
};
