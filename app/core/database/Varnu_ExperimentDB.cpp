/*
 * Maps VarnuExperiment to the columns of Varnu_Experiment and hands all storage to an
 * ExperimentTable. That table is configured by a schema of table name, create and insert SQL, and
 * the read and bind functions below. An UnfinishedCaptures built over that same table keeps its
 * notes in Varnu_UnfinishedCapture. A capture runs insertCapture, then notePictureBeingWritten,
 * then updateCapturedPicture. At start, removeUnfinishedCaptures settles the rows that a capture
 * left unfinished. Every public method forwards to one of the two members; only deleteExperiment
 * touches both.
 */
#include "database/Varnu_ExperimentDB.h"

#include <QSqlQuery>
#include <QVariant>

#include "database/ExperimentTable.h"
#include "database/RecordText.h"
#include "database/UnfinishedCaptures.h"

namespace {

// Unlike the western-blot table, name has no UNIQUE, so several rows may share a name. uuid is
// UNIQUE, so inserting a second row with a stored uuid fails.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE Varnu_Experiment(uuid TEXT UNIQUE, expType INTEGER, name TEXT,dateTime "
    "TIMESTAMP, picSavedPath TEXT, resolution TEXT, binning INTEGER, exposureTime TEXT, gain "
    "TEXT, brightness INTEGER, contrast INTEGER, gamma INTEGER)");
// Each :placeholder here is bound by bindExperiment, so adding a column means changing the create
// text, this insert, readExperiment and bindExperiment together.
const QString kInsert = QStringLiteral(
    "INSERT INTO Varnu_Experiment(uuid, expType, name, dateTime, picSavedPath, resolution, "
    "binning, exposureTime, gain, brightness, contrast, gamma)VALUES(:uuid, :expType, :name, "
    ":dateTime, :picSavedPath, :resolution, :binning, :exposureTime, :gain, :brightness, "
    ":contrast, :gamma)");

// The notes of the captures whose rows are in the table but whose pictures
// may not be.
const QString kUnfinishedTable = QStringLiteral("Varnu_UnfinishedCapture");

// Reads columns by name, so the order of columns a SELECT yields does not matter. uuid and
// dateTime go through the RecordText helpers that undo uuidText and dateTimeText; a time stored as
// "2024-03-01 10:00:05" comes back without milliseconds.
VarnuExperiment readExperiment(const QSqlQuery& query) {
    VarnuExperiment experiment;
    experiment.uuid = uuidFromColumn(query.value(QStringLiteral("uuid")));
    experiment.expType = query.value(QStringLiteral("expType")).toInt();
    experiment.name = query.value(QStringLiteral("name")).toString();
    experiment.dateTime = dateTimeFromColumn(query.value(QStringLiteral("dateTime")));
    experiment.picSavedPath = query.value(QStringLiteral("picSavedPath")).toString();
    experiment.resolution = query.value(QStringLiteral("resolution")).toString();
    experiment.binning = query.value(QStringLiteral("binning")).toInt();
    experiment.exposureTime = query.value(QStringLiteral("exposureTime")).toString();
    experiment.gain = query.value(QStringLiteral("gain")).toString();
    experiment.brightness = query.value(QStringLiteral("brightness")).toInt();
    experiment.contrast = query.value(QStringLiteral("contrast")).toInt();
    experiment.gamma = query.value(QStringLiteral("gamma")).toInt();
    return experiment;
}

// The uuid is bound as text (the tests find it stored as the braced QUuid string), and dateTime as
// text in whole seconds.
void bindExperiment(QSqlQuery& query, const VarnuExperiment& experiment) {
    query.bindValue(QStringLiteral(":uuid"), uuidText(experiment.uuid));
    query.bindValue(QStringLiteral(":expType"), experiment.expType);
    query.bindValue(QStringLiteral(":name"), experiment.name);
    query.bindValue(QStringLiteral(":dateTime"), dateTimeText(experiment.dateTime));
    query.bindValue(QStringLiteral(":picSavedPath"), experiment.picSavedPath);
    query.bindValue(QStringLiteral(":resolution"), experiment.resolution);
    query.bindValue(QStringLiteral(":binning"), experiment.binning);
    query.bindValue(QStringLiteral(":exposureTime"), experiment.exposureTime);
    query.bindValue(QStringLiteral(":gain"), experiment.gain);
    query.bindValue(QStringLiteral(":brightness"), experiment.brightness);
    query.bindValue(QStringLiteral(":contrast"), experiment.contrast);
    query.bindValue(QStringLiteral(":gamma"), experiment.gamma);
}

// What a capture finds out about its picture.
QList<QPair<QString, QVariant>> capturedColumns(const VarnuExperiment& experiment) {
    // Both noteNamed and finish get these four columns. Neither rewrites picSavedPath, binning,
    // brightness, contrast or gamma, which keep what insertCapture stored.
    return {{QStringLiteral("name"), experiment.name},
            {QStringLiteral("resolution"), experiment.resolution},
            {QStringLiteral("exposureTime"), experiment.exposureTime},
            {QStringLiteral("gain"), experiment.gain}};
}

}  // namespace

// m_unfinished holds a reference to *m_table, which works because m_table is declared first and so
// is built first. Members are destroyed in reverse order, so the notes go before the table they
// refer to.
Varnu_ExperimentDB::Varnu_ExperimentDB(const QString& stationDir, QObject* parent)
    : QObject(parent),
      m_table(std::make_unique<ExperimentTable<VarnuExperiment>>(
          stationDir,
          ExperimentSchema<VarnuExperiment>{QStringLiteral("Varnu_Experiment"), kCreateTable,
                                            kInsert, readExperiment, bindExperiment})),
      m_unfinished(
          std::make_unique<UnfinishedCaptures<VarnuExperiment>>(*m_table, kUnfinishedTable)) {}

// Defined here, where ExperimentTable and UnfinishedCaptures are complete types, as the unique_ptr
// members of forward-declared templates require.
Varnu_ExperimentDB::~Varnu_ExperimentDB() = default;

// The tests expect this to equal the table name, "Varnu_Experiment".
QString Varnu_ExperimentDB::connectionName() const {
    return m_table->connectionName();
}

bool Varnu_ExperimentDB::createTable() {
    return m_table->createTable();
}

bool Varnu_ExperimentDB::insertExperiment(const VarnuExperiment& experiment) {
    return m_table->insert(experiment);
}

bool Varnu_ExperimentDB::insertCapture(const VarnuExperiment& experiment) {
    return m_unfinished->insert(experiment);
}

// The note is forgotten before the row goes, so no unfinished note is left pointing at a removed
// row. The result reflects only the row removal; the tests expect true even when the uuid is
// already gone.
bool Varnu_ExperimentDB::deleteExperiment(const QUuid& uuid) {
    m_unfinished->forget(uuid);
    return m_table->remove(uuid);
}

std::unique_ptr<VarnuExperiment> Varnu_ExperimentDB::loadByUuid(const QUuid& uuid) {
    return m_table->loadByUuid(uuid);
}

std::unique_ptr<VarnuExperiment> Varnu_ExperimentDB::loadByName(const QString& name) {
    return m_table->loadByName(name);
}

// The tests show that only exposureTime and gain change here, and that an unknown uuid still
// returns true without adding a row.
bool Varnu_ExperimentDB::updateExperiment(const VarnuExperiment& experiment) {
    return m_table->updateCaptureValues(experiment);
}

// Writes the same columns as updateCapturedPicture, but through noteNamed, so the capture stays
// unfinished while its row already names the picture.
bool Varnu_ExperimentDB::notePictureBeingWritten(const VarnuExperiment& experiment) {
    return m_unfinished->noteNamed(experiment.uuid, capturedColumns(experiment));
}

// finish writes the columns and ends the capture's unfinished state, so a later
// removeUnfinishedCaptures does not ask about this row.
bool Varnu_ExperimentDB::updateCapturedPicture(const VarnuExperiment& experiment) {
    return m_unfinished->finish(experiment.uuid, capturedColumns(experiment));
}

int Varnu_ExperimentDB::removeUnfinishedCaptures(
    const std::function<bool(const VarnuExperiment&)>& wroteNoPicture) {
    // The tests expect the predicate to be called only for noted captures and never for rows
    // inserted by insertExperiment or already finished.
    return m_unfinished->removeSurelyWithoutPicture(wroteNoPicture);
}

// The tests expect a null pointer, not an empty list, when the table has no rows.
std::unique_ptr<QList<VarnuExperiment>> Varnu_ExperimentDB::loadAll() {
    return m_table->loadAll();
}
