/*
 * Runs the shared behaviour of both experiment stores once, as typed tests over a traits struct.
 * The traits hide the table name, how a sample record is filled, and the differently named noting
 * and finishing methods. Each test opens stores on a fresh station directory and checks stored
 * text straight from the file with rawRows. Separate plain tests cover what differs between the
 * stores: repeated names, the shared database file, and unfinished notes in an older table shape.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QThread>
#include <memory>

#include "TestSupport.h"
#include "database/Varnu_ExperimentDB.h"
#include "database/Westblot_ExperimentDB.h"

namespace {

// What the twin stores differ in, so the shared behaviour is tested once.
struct VarnuTraits {
    using Store = Varnu_ExperimentDB;
    using Record = VarnuExperiment;
    // Used for raw queries, the expected log lines and the expected connection name.
    static constexpr const char* table = "Varnu_Experiment";
    static Record make(const QString& name) {
        Record record;
        record.expType = 0;
        record.name = name;
        // The 678 ms are there to show that storing drops them.
        record.dateTime = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5, 678));
        record.picSavedPath = QStringLiteral("/pictures/24-03-01/Varnu/");
        record.resolution = QStringLiteral("1064*850");
        record.binning = 1;
        record.brightness = 25;
        record.contrast = 10;
        record.gamma = 3;
        return record;
    }
    // Wraps the store's own method name so the typed tests can call noting and completing the same
    // way for both stores.
    static bool noteWriting(Store& store, const Record& record) {
        return store.notePictureBeingWritten(record);
    }
    static bool complete(Store& store, const Record& record) {
        return store.updateCapturedPicture(record);
    }
};

struct WestblotTraits {
    using Store = Westblot_ExperimentDB;
    using Record = WestblotExperiment;
    static constexpr const char* table = "Westblot_Experiment";
    // Leaves exposureTime and gain empty; the tests that need them set them.
    static Record make(const QString& name) {
        Record record;
        record.expType = 1;
        record.name = name;
        record.dateTime = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5, 678));
        record.picSavedPath = QStringLiteral("/pictures/24-03-01/WestBlot/");
        record.binning = 2;
        record.blackLevel = 10;
        record.contrast = 140;
        record.gamma = 66;
        return record;
    }
    static bool noteWriting(Store& store, const Record& record) {
        return store.notePicturesBeingWritten(record);
    }
    // Westblot's finishing step is named finishCapture; this gives it the common name.
    static bool complete(Store& store, const Record& record) { return store.finishCapture(record); }
};

template <typename Traits>
class ExperimentDBTest : public ::testing::Test {
  protected:
    using Store = typename Traits::Store;
    using Record = typename Traits::Record;

    // A fresh directory per test means no rows or tables carry over between tests.
    void SetUp() override { station = freshStationDir(); }
    QString file() const { return station + QStringLiteral("/DataBase/Experiment.db"); }
    QString table() const { return QString::fromLatin1(Traits::table); }
    std::unique_ptr<Store> open() { return std::make_unique<Store>(station); }
    // ORDER BY rowid gives insertion order. Each row comes back as a list of column texts, which
    // lets a test index columns by position.
    QList<QStringList> rows() const {
        return rawRows(file(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table()));
    }

    QString station;
};

using Twins = ::testing::Types<VarnuTraits, WestblotTraits>;
TYPED_TEST_SUITE(ExperimentDBTest, Twins);

TYPED_TEST(ExperimentDBTest, CreatesItsTableOnceInExperimentDb) {
    {
        LogCapture log;
        // The returned store is a temporary that is destroyed at the end of this statement, so the
        // log holds only what opening wrote.
        this->open();
        EXPECT_EQ(
            log.lines(),
            (QStringList{QStringLiteral("[Debug] connectDatabase %1.db.").arg(this->table()),
                         "[Debug] Experiment.db open success.",
                         QStringLiteral("[Debug] table %1 create success.").arg(this->table())}));
    }
    EXPECT_TRUE(QFile::exists(this->file()));
    LogCapture log;
    // Opening again in the same directory finds the table there and logs no create line.
    auto db = this->open();
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("[Debug] connectDatabase %1.db.").arg(this->table()),
                           "[Debug] Experiment.db open success."}));
    EXPECT_EQ(db->connectionName(), this->table());
}

TYPED_TEST(ExperimentDBTest, StoresEveryFieldAndReadsItBack) {
    auto db = this->open();
    // The same name serves both traits; the gel/UV prefix means nothing to the western-blot store.
    auto record = TypeParam::make(QStringLiteral("Varnu001"));
    record.exposureTime = QStringLiteral("300,");
    record.gain = QStringLiteral("8,");
    ASSERT_TRUE(db->insertExperiment(record));

    const auto stored = this->rows();
    ASSERT_EQ(stored.size(), 1);
    // Column 0 is the uuid as braced text, and column 3 is dateTime cut to whole seconds.
    EXPECT_EQ(stored[0][0], record.uuid.toString());                 // braced text
    EXPECT_EQ(stored[0][3], QStringLiteral("2024-03-01 10:00:05"));  // whole seconds

    // Loading by uuid and loading by name must give the same fields. The resolution, brightness
    // and blackLevel fields are left out because only one record type has each.
    for (const auto& loaded : {db->loadByUuid(record.uuid), db->loadByName(record.name)}) {
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->uuid, record.uuid);
        EXPECT_EQ(loaded->expType, record.expType);
        EXPECT_EQ(loaded->name, record.name);
        EXPECT_EQ(loaded->dateTime, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5)));
        EXPECT_EQ(loaded->picSavedPath, record.picSavedPath);
        EXPECT_EQ(loaded->binning, record.binning);
        EXPECT_EQ(loaded->exposureTime, QStringLiteral("300,"));
        EXPECT_EQ(loaded->gain, QStringLiteral("8,"));
        EXPECT_EQ(loaded->contrast, record.contrast);
        EXPECT_EQ(loaded->gamma, record.gamma);
    }
    auto all = db->loadAll();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1);
    EXPECT_EQ(all->first().uuid, record.uuid);
}

TYPED_TEST(ExperimentDBTest, MissingRowsLoadNull) {
    auto db = this->open();
    EXPECT_FALSE(db->loadAll());
    EXPECT_FALSE(db->loadByUuid(QUuid::createUuid()));
    EXPECT_FALSE(db->loadByName(QStringLiteral("nothing")));
    ASSERT_TRUE(db->insertExperiment(TypeParam::make(QStringLiteral("one"))));
    // Name lookup is case-sensitive: "One" does not find "one".
    EXPECT_FALSE(db->loadByName(QStringLiteral("One")));
}

TYPED_TEST(ExperimentDBTest, UpdateWritesOnlyExposureAndGainOfItsUuid) {
    auto db = this->open();
    auto first = TypeParam::make(QStringLiteral("first"));
    auto second = TypeParam::make(QStringLiteral("second"));
    ASSERT_TRUE(db->insertExperiment(first));
    ASSERT_TRUE(db->insertExperiment(second));
    const auto before = this->rows();

    // Changes fields that an update must leave alone, next to the two it must write.
    auto changed = first;
    changed.name = QStringLiteral("renamed");
    changed.binning = 4;
    changed.contrast = 99;
    changed.exposureTime = QStringLiteral("100,200,");
    changed.gain = QStringLiteral("1,2,");
    ASSERT_TRUE(db->updateExperiment(changed));

    auto after = this->rows();
    // Gel/UV rows have 12 columns with exposureTime at index 7, after resolution. Western-blot
    // rows have 11 columns with exposureTime at index 6.
    const int exposureColumn = after[0].size() == 12 ? 7 : 6;
    EXPECT_EQ(after[0][exposureColumn], QStringLiteral("100,200,"));
    EXPECT_EQ(after[0][exposureColumn + 1], QStringLiteral("1,2,"));
    // Putting back the two written cells lets a single comparison prove that no other cell
    // changed, in this row or in the second one.
    after[0][exposureColumn] = before[0][exposureColumn];
    after[0][exposureColumn + 1] = before[0][exposureColumn + 1];
    EXPECT_EQ(after, before);

    // A uuid with no row still updates "successfully" and adds nothing.
    EXPECT_TRUE(db->updateExperiment(TypeParam::make(QStringLiteral("absent"))));
    EXPECT_EQ(this->rows().size(), 2);
}

TYPED_TEST(ExperimentDBTest, DeletesByUuidAndStoresAUuidOnce) {
    auto db = this->open();
    auto record = TypeParam::make(QStringLiteral("gone"));
    ASSERT_TRUE(db->insertExperiment(record));
    EXPECT_TRUE(db->deleteExperiment(record.uuid));
    // A second delete of a removed uuid still returns true.
    EXPECT_TRUE(db->deleteExperiment(record.uuid));
    EXPECT_FALSE(db->loadByUuid(record.uuid));
    // A uuid is stored once.
    auto again = TypeParam::make(QStringLiteral("again"));
    ASSERT_TRUE(db->insertExperiment(again));
    again.name = QStringLiteral("again, other name");
    // Same uuid under another name: refused by the UNIQUE uuid column.
    EXPECT_FALSE(db->insertExperiment(again));
}

// A capture thread finds its row and writes exposure and gain from its own
// thread, through a connection of its own that ends with the thread.
TYPED_TEST(ExperimentDBTest, WorkerThreadUsesAConnectionOfItsOwn) {
    auto db = this->open();
    auto record = TypeParam::make(QStringLiteral("captured"));
    ASSERT_TRUE(db->insertExperiment(record));
    const int connectionsBefore = QSqlDatabase::connectionNames().size();

    bool found = false;
    bool updated = false;
    int connectionsDuring = 0;
    // The lambda captures by reference and uses db only while the main thread waits, so no two
    // threads call the store at once.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        auto row = db->loadByUuid(record.uuid);
        found = bool(row);
        if (row) {
            row->exposureTime = QStringLiteral("500,");
            row->gain = QStringLiteral("16,");
            updated = db->updateExperiment(*row);
        }
        connectionsDuring = QSqlDatabase::connectionNames().size();
    }));
    worker->start();
    // The 10 s limit keeps a hung worker from hanging the test.
    ASSERT_TRUE(worker->wait(10000));

    EXPECT_TRUE(found);
    EXPECT_TRUE(updated);
    // The worker adds one connection, and that connection is gone once the thread has finished.
    EXPECT_EQ(connectionsDuring, connectionsBefore + 1);
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), connectionsBefore);
    auto loaded = db->loadByUuid(record.uuid);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->exposureTime, QStringLiteral("500,"));
    EXPECT_EQ(loaded->gain, QStringLiteral("16,"));
}

// Without UNIQUE on name, both rows are stored, and loadByName returns the second, with 532*425
// and 40.
TEST(VarnuExperimentDB, NamesMayRepeatAndTheLastRowWins) {
    const QString station = freshStationDir();
    Varnu_ExperimentDB db(station);
    auto first = VarnuTraits::make(QStringLiteral("Varnu001"));
    auto second = VarnuTraits::make(QStringLiteral("Varnu001"));
    second.resolution = QStringLiteral("532*425");
    second.brightness = 40;
    ASSERT_TRUE(db.insertExperiment(first));
    ASSERT_TRUE(db.insertExperiment(second));
    auto loaded = db.loadByName(QStringLiteral("Varnu001"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->uuid, second.uuid);
    EXPECT_EQ(loaded->resolution, QStringLiteral("532*425"));
    EXPECT_EQ(loaded->brightness, 40);
}

// The UNIQUE name refuses the second row, and the first keeps its blackLevel of 10.
TEST(WestblotExperimentDB, ASecondRowOfTheSameNameIsRefused) {
    const QString station = freshStationDir();
    Westblot_ExperimentDB db(station);
    auto first = WestblotTraits::make(QStringLiteral("WestBlot_Single2024-03-01-10-00-05"));
    auto second = WestblotTraits::make(first.name);
    second.blackLevel = 99;
    ASSERT_TRUE(db.insertExperiment(first));
    EXPECT_FALSE(db.insertExperiment(second));
    auto loaded = db.loadByName(first.name);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->uuid, first.uuid);
    EXPECT_EQ(loaded->blackLevel, 10);
}

TEST(ExperimentDB, BothTablesShareOneFile) {
    const QString station = freshStationDir();
    Varnu_ExperimentDB gel(station);
    Westblot_ExperimentDB blot(station);
    ASSERT_TRUE(gel.insertExperiment(VarnuTraits::make(QStringLiteral("g"))));
    ASSERT_TRUE(blot.insertExperiment(WestblotTraits::make(QStringLiteral("w"))));
    const QString file = station + QStringLiteral("/DataBase/Experiment.db");
    // Both stores write to one file, which holds four tables: each experiment table plus its
    // unfinished-capture table, sorted by name.
    EXPECT_EQ(rawRows(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "ORDER BY name")),
              (QList<QStringList>{{"Varnu_Experiment"},
                                  {"Varnu_UnfinishedCapture"},
                                  {"Westblot_Experiment"},
                                  {"Westblot_UnfinishedCapture"}}));
}

// At start, a capture whose row was inserted but never completed loses its
// row when its picture was surely not written: it never came to write, or
// the check of what it was writing finds nothing; every other row stays, and
// nothing is left noted for the next start.
TYPED_TEST(ExperimentDBTest, AtStartOnlyUnfinishedCapturesSurelyWithoutPictureGo) {
    using Traits = TypeParam;
    auto db = this->open();
    // One case for each path a row can take before a start.
    struct Case {
        const char* name;
        bool capture;         // inserted as a capture about to start
        bool writing;         // the capture noted what it writes
        bool completed;       // the capture completed its row
        bool wroteNoPicture;  // as the check at start finds it
        bool kept;
    };
    // c001 was noted with no picture, so it goes. c002 was noted and its picture exists, so it
    // stays. c003 was completed, so it stays without being asked. c004 is a plain insert, so it is
    // never asked. c006 is a capture that noted nothing, so it goes without being asked.
    const Case cases[] = {
        {"c001", true, true, false, true, false},
        {"c002", true, true, false, false, true},
        {"c003", true, true, true, true, true},
        {"c004", false, false, false, true, true},
        // Not asked: a capture that noted nothing wrote nothing.
        {"c006", true, false, false, false, false},
    };
    // c003 and c004 are listed too, so that asking them by mistake would remove them and fail the
    // test.
    QStringList withoutPicture;
    for (const Case& c : cases) {
        auto row = Traits::make(QString::fromLatin1(c.name));
        row.exposureTime = QStringLiteral("300,");
        ASSERT_TRUE(c.capture ? db->insertCapture(row) : db->insertExperiment(row));
        if (c.writing) {
            ASSERT_TRUE(Traits::noteWriting(*db, row));
        }
        if (c.completed) {
            // Completed rows get 297, so the exposure loaded later shows whether the completion
            // was stored.
            row.exposureTime = QStringLiteral("297,");
            ASSERT_TRUE(Traits::complete(*db, row));
        }
        if (c.wroteNoPicture) {
            withoutPicture << row.name;
        }
    }
    // A capture that failed removes its own row and note.
    const auto failed = Traits::make(QStringLiteral("c005"));
    ASSERT_TRUE(db->insertCapture(failed));
    ASSERT_TRUE(db->deleteExperiment(failed.uuid));

    QStringList asked;
    const auto wroteNoPicture = [&](const typename Traits::Record& row) {
        asked << row.name;
        return withoutPicture.contains(row.name);
    };
    // Two rows go: c001 after asking and c006 without asking.
    EXPECT_EQ(db->removeUnfinishedCaptures(wroteNoPicture), 2);
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"c001", "c002"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = db->loadByName(QString::fromLatin1(c.name));
        EXPECT_EQ(row != nullptr, c.kept);
        if (row) {
            // Rows that stayed keep 300 unless completed, which shows that noting alone left the
            // planned value.
            EXPECT_EQ(row->exposureTime, c.completed ? "297," : "300,");
        }
    }
    asked.clear();
    // The first run forgot every note, so a second run removes nothing and asks nothing.
    EXPECT_EQ(db->removeUnfinishedCaptures(wroteNoPicture), 0);
    EXPECT_TRUE(asked.isEmpty());
}

// A note an older program left named its picture only once written: its
// row stays whatever the pictures show, and the store goes on noting new
// captures so that they can be removed.
TEST(VarnuExperimentDB, AnOlderProgramsUnfinishedCaptureStays) {
    const QString station = freshStationDir();
    const QString file = station + QStringLiteral("/DataBase/Experiment.db");
    const VarnuExperiment older = VarnuTraits::make(QStringLiteral("Varnu001"));
    {
        Varnu_ExperimentDB db(station);
        ASSERT_TRUE(db.insertExperiment(older));
    }
    // Replaces the note table with a one-column uuid table and notes older in it, as an older
    // program's note would look.
    ASSERT_TRUE(rawExec(file, QStringLiteral("DROP TABLE Varnu_UnfinishedCapture")));
    ASSERT_TRUE(
        rawExec(file, QStringLiteral("CREATE TABLE Varnu_UnfinishedCapture(uuid TEXT UNIQUE)")));
    ASSERT_TRUE(
        rawExec(file, QStringLiteral("INSERT INTO Varnu_UnfinishedCapture(uuid) VALUES('%1')")
                          .arg(older.uuid.toString())));
    // Reopening finds the older table shape, and a new capture is still noted.
    Varnu_ExperimentDB db(station);
    const VarnuExperiment newer = VarnuTraits::make(QStringLiteral("Varnu002"));
    ASSERT_TRUE(db.insertCapture(newer));
    // Only newer goes, since it never noted a picture. older stays even though the predicate
    // answers true for it.
    EXPECT_EQ(db.removeUnfinishedCaptures([](const VarnuExperiment&) { return true; }), 1);
    EXPECT_TRUE(db.loadByUuid(older.uuid));
    EXPECT_FALSE(db.loadByUuid(newer.uuid));
}

}  // namespace
