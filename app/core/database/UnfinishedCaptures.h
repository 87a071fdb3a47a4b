#pragma once

#include <QDebug>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>

#include "database/ExperimentTable.h"
#include "database/RecordText.h"
#include "database/StoreOpening.h"

// The captures of one experiment table whose rows are stored while their
// pictures may not be: a capture's row is inserted with a note in a table of
// its own, and the note is forgotten when the capture has completed the row
// (or removed it). A program that ends in a capture leaves the note, and its
// next start decides from the pictures whether the row stays.
//
// A note tells how far its capture came (`pictureNamed`):
// - 0: the row is in, but the capture has not yet named what it writes; it
//   writes nothing before it has, so the start removes the row;
// - 1: the row names what the capture writes, in a folder the capture made
//   before it noted that; the start asks whether anything is there;
// - no value: an older program's note, which named the picture only after
//   writing it; its row always stays.
template <typename Record>
class UnfinishedCaptures {
  public:
    UnfinishedCaptures(ExperimentTable<Record>& table, QString notesTable)
        : m_table(table), m_notesTable(std::move(notesTable)) {
        QSqlDatabase db = m_table.database();
        if (!hasTable(db, m_notesTable)) {
            createNotes(db);
        } else if (!hasPictureNamedColumn(db)) {
            QSqlQuery(db).exec(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN pictureNamed INTEGER").arg(m_notesTable));
        }
    }

    // Inserts the row of a capture about to start with its note (nothing
    // named yet), in one transaction. A note that cannot be written only
    // leaves the row to stay after a kill: the capture goes on.
    bool insert(const Record& record) {
        QSqlDatabase db = m_table.database();
        db.transaction();
        if (!m_table.insert(record)) {
            db.rollback();
            return false;
        }
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO %1(uuid, pictureNamed) VALUES(:uuid, 0)")
                          .arg(m_notesTable));
        query.bindValue(QStringLiteral(":uuid"), uuidText(record.uuid));
        if (!query.exec()) {
            qWarning().noquote()
                << QStringLiteral("capture %1 not noted as unfinished.").arg(record.name);
        }
        return db.commit();
    }

    // Before the capture writes anything, once the folder it writes into is
    // there: writes `columns` of the row of `uuid` (what it is about to
    // write) and notes it as named, in one transaction. False when the row
    // or the note was not written.
    bool noteNamed(const QUuid& uuid, const QList<QPair<QString, QVariant>>& columns) {
        QSqlDatabase db = m_table.database();
        db.transaction();
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("UPDATE %1 SET pictureNamed = 1 where uuid = :uuid").arg(m_notesTable));
        query.bindValue(QStringLiteral(":uuid"), uuidText(uuid));
        if (!m_table.updateColumns(uuid, columns) || !query.exec()) {
            db.rollback();
            return false;
        }
        return db.commit();
    }

    // Writes `columns` of the row of `uuid` and forgets its note, in one
    // transaction; false (the note kept) when the row was not written.
    bool finish(const QUuid& uuid, const QList<QPair<QString, QVariant>>& columns) {
        QSqlDatabase db = m_table.database();
        db.transaction();
        const bool updated = m_table.updateColumns(uuid, columns);
        if (updated) {
            forget(uuid);
        }
        return db.commit() && updated;
    }

    bool forget(const QUuid& uuid) {
        QSqlQuery query(m_table.database());
        query.prepare(QStringLiteral("DELETE FROM %1 where uuid = :uuid").arg(m_notesTable));
        query.bindValue(QStringLiteral(":uuid"), uuidText(uuid));
        return query.exec();
    }

    // Run at start, before any capture: removes the row of every noted
    // capture that named nothing yet, and of every one that named what it
    // writes and for which `wroteNoPicture` is true; keeps every other row,
    // and forgets every note. Returns the rows removed.
    int removeSurelyWithoutPicture(const std::function<bool(const Record&)>& wroteNoPicture) {
        QList<QPair<QUuid, QVariant>> notes;
        {
            QSqlQuery query(m_table.database());
            query.setForwardOnly(true);
            if (!query.exec(
                    QStringLiteral("SELECT uuid, pictureNamed FROM %1").arg(m_notesTable))) {
                return 0;
            }
            while (query.next()) {
                notes.append({uuidFromColumn(query.value(0)), query.value(1)});
            }
        }
        int removed = 0;
        for (const auto& note : notes) {
            const std::unique_ptr<Record> row = m_table.loadByUuid(note.first);
            const bool nothingNamed = !note.second.isNull() && note.second.toInt() == 0;
            const bool named = !note.second.isNull() && note.second.toInt() == 1;
            if (row && (nothingNamed || (named && wroteNoPicture(*row))) &&
                m_table.remove(note.first)) {
                qDebug().noquote() << QStringLiteral(
                                          "Removed experiment %1: its capture ended before its "
                                          "picture was written.")
                                          .arg(row->name);
                ++removed;
            }
            forget(note.first);
        }
        return removed;
    }

  private:
    void createNotes(QSqlDatabase& db) {
        if (!QSqlQuery(db).exec(
                QStringLiteral("CREATE TABLE %1(uuid TEXT UNIQUE, pictureNamed INTEGER)")
                    .arg(m_notesTable))) {
            qDebug().noquote() << QStringLiteral("table %1 create failed.").arg(m_notesTable);
        }
    }

    bool hasPictureNamedColumn(QSqlDatabase& db) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(m_notesTable))) {
            return false;
        }
        while (query.next()) {
            if (query.value(1).toString() == QLatin1String("pictureNamed")) {
                return true;
            }
        }
        return false;
    }

    ExperimentTable<Record>& m_table;
    const QString m_notesTable;
};
