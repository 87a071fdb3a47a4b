/*
 * Maps WestblotExperiment to the columns of Westblot_Experiment and delegates storage to an
 * ExperimentTable. The table is built from a schema holding the table name, the create and insert
 * SQL, and read and bind functions. An UnfinishedCaptures over the same table keeps notes in
 * Westblot_UnfinishedCapture. A capture calls insertCapture, then notePicturesBeingWritten, then
 * finishCapture. At start, removeUnfinishedCaptures drops the rows of interrupted captures that
 * surely wrote nothing. deleteExperiment forgets a note before it removes the row.
 */
#include "database/Westblot_ExperimentDB.h"

#include <QSqlQuery>
#include <QVariant>

#include "database/ExperimentTable.h"
#include "database/RecordText.h"
#include "database/UnfinishedCaptures.h"

namespace {

// Both uuid and name are UNIQUE, so an insert repeating either one fails and the stored row is
// left as it was.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE Westblot_Experiment(uuid TEXT UNIQUE, expType INTEGER, name TEXT "
    "UNIQUE,dateTime TIMESTAMP, picSavedPath TEXT, binning INTEGER, exposureTime TEXT, gain "
    "TEXT, blackLevel INTEGER, contrast INTEGER, gamma INTEGER)");
// Each :placeholder is bound by bindExperiment. There is no resolution column here, and blackLevel
// takes the place that brightness has in the gel/UV table.
const QString kInsert = QStringLiteral(
    "INSERT INTO Westblot_Experiment(uuid, expType, name, dateTime, picSavedPath, binning, "
    "exposureTime, gain, blackLevel, contrast, gamma)VALUES(:uuid, :expType, :name, :dateTime, "
    ":picSavedPath, :binning, :exposureTime, :gain, :blackLevel, :contrast, :gamma)");

// The notes of the captures whose rows are in the table but whose pictures
// may not be.
const QString kUnfinishedTable = QStringLiteral("Westblot_UnfinishedCapture");

// Reads by column name. The uuid and dateTime values are parsed back by the RecordText helpers,
// and the stored time has whole seconds only.
WestblotExperiment readExperiment(const QSqlQuery& query) {
    WestblotExperiment experiment;
    experiment.uuid = uuidFromColumn(query.value(QStringLiteral("uuid")));
    experiment.expType = query.value(QStringLiteral("expType")).toInt();
    experiment.name = query.value(QStringLiteral("name")).toString();
    experiment.dateTime = dateTimeFromColumn(query.value(QStringLiteral("dateTime")));
    experiment.picSavedPath = query.value(QStringLiteral("picSavedPath")).toString();
    experiment.binning = query.value(QStringLiteral("binning")).toInt();
    experiment.exposureTime = query.value(QStringLiteral("exposureTime")).toString();
    experiment.gain = query.value(QStringLiteral("gain")).toString();
    experiment.blackLevel = query.value(QStringLiteral("blackLevel")).toInt();
    experiment.contrast = query.value(QStringLiteral("contrast")).toInt();
    experiment.gamma = query.value(QStringLiteral("gamma")).toInt();
    return experiment;
}

// Binds the uuid and dateTime as text through uuidText and dateTimeText; the other fields are
// bound as they are.
void bindExperiment(QSqlQuery& query, const WestblotExperiment& experiment) {
    query.bindValue(QStringLiteral(":uuid"), uuidText(experiment.uuid));
    query.bindValue(QStringLiteral(":expType"), experiment.expType);
    query.bindValue(QStringLiteral(":name"), experiment.name);
    query.bindValue(QStringLiteral(":dateTime"), dateTimeText(experiment.dateTime));
    query.bindValue(QStringLiteral(":picSavedPath"), experiment.picSavedPath);
    query.bindValue(QStringLiteral(":binning"), experiment.binning);
    query.bindValue(QStringLiteral(":exposureTime"), experiment.exposureTime);
    query.bindValue(QStringLiteral(":gain"), experiment.gain);
    query.bindValue(QStringLiteral(":blackLevel"), experiment.blackLevel);
    query.bindValue(QStringLiteral(":contrast"), experiment.contrast);
    query.bindValue(QStringLiteral(":gamma"), experiment.gamma);
}

// What a capture writes into its row.
QList<QPair<QString, QVariant>> capturedValues(const WestblotExperiment& experiment) {
    // Only exposureTime and gain, the same two columns updateExperiment writes. Noting and
    // finishing therefore leave name, picSavedPath, binning, blackLevel, contrast and gamma as
    // insertCapture stored them.
    return {{QStringLiteral("exposureTime"), experiment.exposureTime},
            {QStringLiteral("gain"), experiment.gain}};
}

}  // namespace

// m_table is declared before m_unfinished, so the table exists before the reference to *m_table is
// taken, and it outlives that reference on destruction.
Westblot_ExperimentDB::Westblot_ExperimentDB(const QString& stationDir, QObject* parent)
    : QObject(parent),
      m_table(std::make_unique<ExperimentTable<WestblotExperiment>>(
          stationDir,
          ExperimentSchema<WestblotExperiment>{QStringLiteral("Westblot_Experiment"), kCreateTable,
                                               kInsert, readExperiment, bindExperiment})),
      m_unfinished(
          std::make_unique<UnfinishedCaptures<WestblotExperiment>>(*m_table, kUnfinishedTable)) {}

// Defined out of line so the unique_ptr members are destroyed where both templates are complete.
Westblot_ExperimentDB::~Westblot_ExperimentDB() = default;

QString Westblot_ExperimentDB::connectionName() const {
    // The tests expect "Westblot_Experiment", the table name.
    return m_table->connectionName();
}

bool Westblot_ExperimentDB::createTable() {
    return m_table->createTable();
}

bool Westblot_ExperimentDB::insertExperiment(const WestblotExperiment& experiment) {
    return m_table->insert(experiment);
}

bool Westblot_ExperimentDB::insertCapture(const WestblotExperiment& experiment) {
    return m_unfinished->insert(experiment);
}

bool Westblot_ExperimentDB::deleteExperiment(const QUuid& uuid) {
    // Forgetting the note first keeps no note for a removed row. The result comes from the row
    // removal alone; the tests expect true on a repeat delete.
    m_unfinished->forget(uuid);
    return m_table->remove(uuid);
}

std::unique_ptr<WestblotExperiment> Westblot_ExperimentDB::loadByUuid(const QUuid& uuid) {
    return m_table->loadByUuid(uuid);
}

std::unique_ptr<WestblotExperiment> Westblot_ExperimentDB::loadByName(const QString& name) {
    return m_table->loadByName(name);
}

bool Westblot_ExperimentDB::updateExperiment(const WestblotExperiment& experiment) {
    // Writes exposureTime and gain of the row with the same uuid. A uuid with no row still returns
    // true, as the tests expect.
    return m_table->updateCaptureValues(experiment);
}

bool Westblot_ExperimentDB::notePicturesBeingWritten(const WestblotExperiment& experiment) {
    // Writes the same values as updateExperiment and marks the capture as named, while it stays
    // unfinished.
    return m_unfinished->noteNamed(experiment.uuid, capturedValues(experiment));
}

bool Westblot_ExperimentDB::finishCapture(const WestblotExperiment& experiment) {
    // Writes the final exposure and gain values and ends the capture's unfinished state.
    return m_unfinished->finish(experiment.uuid, capturedValues(experiment));
}

int Westblot_ExperimentDB::removeUnfinishedCaptures(
    const std::function<bool(const WestblotExperiment&)>& wroteNoPicture) {
    // Rows noted as named are put to the predicate; the tests expect rows never noted to be
    // removed without a call.
    return m_unfinished->removeSurelyWithoutPicture(wroteNoPicture);
}

std::unique_ptr<QList<WestblotExperiment>> Westblot_ExperimentDB::loadAll() {
    // The tests expect null on an empty table.
    return m_table->loadAll();
}
