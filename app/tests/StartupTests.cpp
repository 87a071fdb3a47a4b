// The ways the real program ends at start-up, run as a separate process.

#include "DeadShare.h"
#include "FileFaults.h"
#include "ProgramRun.h"
#include "TestStation.h"
#include "database/Varnu_ExperimentDB.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QUuid>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(VARNU_PROGRAM_PATH);
const QString kCutWriteChild = QStringLiteral(VARNU_CUT_WRITE_CHILD_PATH);

QProcessEnvironment programEnvironment(const TestStation& station, const QString& instance) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNU_HOME", station.path());
    env.insert("VARNU_INSTANCE_NAME", instance);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "C.UTF-8");
    return env;
}

QString uniqueInstance() {
    return QStringLiteral("varnu-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// True once the station's log holds `text` (at least `times` times), within `ms`.
bool waitForLog(const TestStation& station, const QString& text, int ms, int times = 1) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (station.todaysLog().count(text) >= times) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

struct FatalCase {
    const char* label;
    const char* machineName;  // nullptr: no machine.ini
    int languageId;
    const char* fatalText;
    bool translatorInstalled;
};

class StartupFatal : public testing::TestWithParam<FatalCase> {};

TEST_P(StartupFatal, EndsAbnormallyAfterTheFatalLine) {
    const FatalCase& c = GetParam();
    TestStation station(c.label);
    if (c.machineName != nullptr) {
        station.writeMachineIni(c.machineName);
    }
    station.setUserOption("LanguageID", c.languageId);
    const ProgramResult r =
        runProgram(kProgram, {}, programEnvironment(station, uniqueInstance()), 30000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.crashed);
    const QString log = station.todaysLog();
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("[Fatal]")) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("    ") + c.fatalText))
        << lines.last().toStdString();
    EXPECT_EQ(log.contains("installTranslator."), c.translatorInstalled);
    EXPECT_TRUE(log.contains("MainController Init."));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StartupFatal,
    testing::Values(FatalCase{"no-machine-ini", nullptr, 0, "Unknow MachineName.", true},
                    FatalCase{"machine-330", "330", 1, "Unknow MachineName.", false},
                    FatalCase{"language-7", "320", 7, "Unknow LanguageID.", false}));

TEST(Startup, UnknownModelIsNamedInTheModelLine) {
    TestStation station("model-line");
    station.writeMachineIni("330");
    runProgram(kProgram, {}, programEnvironment(station, uniqueInstance()), 30000);
    const QString log = station.todaysLog();
    EXPECT_TRUE(log.contains("设备初始化开始"));
    EXPECT_TRUE(log.contains("MachineName: \"Unknow MachineName\""));
    EXPECT_FALSE(log.contains("设备初始化完成"));
}

TEST(Startup, SecondInstanceEndsWithMinusOne) {
    const QString instance = uniqueInstance();
    TestStation first("instance-first");
    first.writeMachineIni("320");
    first.setUserOption("AlreadyRun", true);
    first.setUserOption("comNum", "COM99");  // waits in the serial warning box
    RunningProgram running(kProgram, {}, programEnvironment(first, instance));
    ASSERT_TRUE(running.started());
    ASSERT_TRUE(waitForLog(first, "initDevice.", 20000));

    TestStation second("instance-second");
    second.writeMachineIni("320");
    const ProgramResult r = runProgram(kProgram, {}, programEnvironment(second, instance), 30000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 255);  // -1
    const QStringList lines = second.todaysLog().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("[Debug]"));
    EXPECT_TRUE(lines.last().endsWith("    program already start."));
    EXPECT_FALSE(second.todaysLog().contains("MainController Init."));
    EXPECT_TRUE(running.isRunning());

    // Once the first instance has ended, a new start gets past the test (and
    // here ends on its missing model instead).
    running.stop();
    TestStation third("instance-third");
    const ProgramResult again =
        runProgram(kProgram, {}, programEnvironment(third, instance), 30000);
    EXPECT_TRUE(again.crashed);
    EXPECT_FALSE(third.todaysLog().contains("program already start."));
    EXPECT_TRUE(third.todaysLog().contains("Unknow MachineName."));
}

// A scratch folder beside the station's, standing for another session's
// runtime folder or temporary folder.
QString folderBeside(const TestStation& station, const QString& name) {
    const QString path = station.path() + QLatin1Char('-') + name;
    QDir().mkpath(path);
    return path;
}

// What a running station is in the middle of when a second program starts on
// its folder: a capture whose picture is not written yet (its row), an
// export into a folder of the user's (its temporary file, noted in the
// journal), a settings write (its copy beside the file).
struct WorkUnderWay {
    QString exportTemporary;
    QString settingsCopy;
    QString captureRow = QStringLiteral("Varnu001");
};

WorkUnderWay startWorkUnderWay(const TestStation& station) {
    WorkUnderWay work;
    const QString userFolder = folderBeside(station, QStringLiteral("user-folder"));
    work.exportTemporary = userFolder + QStringLiteral("/gel export.tif.saving-Ab12Cd");
    work.settingsCopy = station.filePath(QStringLiteral("Ini/userOption.ini.saving-AbCdEf"));
    for (const QString& path : {work.exportTemporary, work.settingsCopy}) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[UserOption]\n");
    }
    QFile journal(station.filePath(QStringLiteral("temporaryFiles.journal")));
    EXPECT_TRUE(journal.open(QIODevice::Append));
    journal.write('+' + QFile::encodeName(work.exportTemporary) + '\0');
    journal.close();

    const QString pictures = station.filePath(QStringLiteral("Pictures/26-12-13/Varnu/"));
    EXPECT_TRUE(QDir().mkpath(pictures));
    Varnu_ExperimentDB store(station.path());
    VarnuExperiment row;
    row.name = work.captureRow;
    row.dateTime = QDateTime::currentDateTime();
    row.picSavedPath = pictures;
    row.resolution = QStringLiteral("1064*850");
    row.exposureTime = QStringLiteral("300,");
    row.gain = QStringLiteral("8,");
    EXPECT_TRUE(store.insertCapture(row));
    return work;
}

void expectWorkUntouched(const TestStation& station, const WorkUnderWay& work,
                         const QByteArray& journalBefore) {
    EXPECT_TRUE(QFileInfo::exists(work.exportTemporary));
    EXPECT_TRUE(QFileInfo::exists(work.settingsCopy));
    QFile journal(station.filePath(QStringLiteral("temporaryFiles.journal")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), journalBefore);
    EXPECT_TRUE(Varnu_ExperimentDB(station.path()).loadByName(work.captureRow));
}

// How a second program on the same station folder is started: from another
// session (another runtime folder), or from a shell without one (su, ssh)
// and with another temporary folder; and whether the lock file in the folder
// was deleted under the first program before (what users do with lock files
// when a program will not start).
struct SecondStartCase {
    const char* label;
    bool runtimeFolder;
    bool lockFileDeleted;
};

class StartupSameStationFolder : public testing::TestWithParam<SecondStartCase> {};

// The second program ends as a second instance does, before it has touched
// anything of the running program's: the row of its capture under way, the
// temporary file its journal notes, the copy of its settings write.
TEST_P(StartupSameStationFolder, SecondProgramEndsAndLeavesTheFirstsWorkAlone) {
    const SecondStartCase& c = GetParam();
    TestStation station(QStringLiteral("same-folder-") + c.label);
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // waits in the serial warning box
    const QString instance = uniqueInstance();
    QProcessEnvironment firstEnv = programEnvironment(station, instance);
    firstEnv.insert("XDG_RUNTIME_DIR", folderBeside(station, "runtime-first"));
    RunningProgram first(kProgram, {}, firstEnv);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForLog(station, "initDevice.", 20000)) << station.todaysLog().toStdString();

    const WorkUnderWay work = startWorkUnderWay(station);
    QFile journal(station.filePath(QStringLiteral("temporaryFiles.journal")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray journalBefore = journal.readAll();
    journal.close();

    if (c.lockFileDeleted) {
        ASSERT_TRUE(QFile::remove(station.filePath("station.lock")));
    }
    QProcessEnvironment secondEnv = programEnvironment(station, instance);
    if (c.runtimeFolder) {
        secondEnv.insert("XDG_RUNTIME_DIR", folderBeside(station, "runtime-second"));
    } else {
        secondEnv.remove("XDG_RUNTIME_DIR");
        secondEnv.insert("TMPDIR", folderBeside(station, "tmp-second"));
    }
    const ProgramResult second = runProgram(kProgram, {}, secondEnv, 30000);
    ASSERT_TRUE(second.started);
    EXPECT_FALSE(second.timedOut);
    EXPECT_FALSE(second.crashed);
    EXPECT_EQ(second.exitCode, 255);  // -1
    const QString log = station.todaysLog();
    EXPECT_EQ(log.count("    program already start.\n"), 1) << log.toStdString();
    EXPECT_EQ(log.count("MainController Init."), 1);
    EXPECT_FALSE(log.contains("Removed")) << log.toStdString();
    EXPECT_TRUE(first.isRunning());
    expectWorkUntouched(station, work, journalBefore);
}

INSTANTIATE_TEST_SUITE_P(Sessions, StartupSameStationFolder,
                         testing::Values(SecondStartCase{"other-runtime", true, false},
                                         SecondStartCase{"no-runtime", false, false},
                                         SecondStartCase{"lock-file-deleted", true, true}));

// A run command sets the station folder up under the folder's lock and hands
// the locked descriptor on to the program it starts: that program runs, one
// started beside it without the descriptor ends at once, and once the run
// command is gone the lock stays with its program.
TEST(Startup, TheRunCommandsFolderLockPassesToItsProgram) {
    TestStation station("handed-lock");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // waits in the serial warning box
    // As a shell's redirection opens it: inherited by the programs started.
    int runCommandsLock =
        ::open(QFile::encodeName(station.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(runCommandsLock, 0);
    ASSERT_EQ(::flock(runCommandsLock, LOCK_EX | LOCK_NB), 0);

    const auto expectEndsAsInUse = [&station](const char* runtime, int logCount) {
        QProcessEnvironment env = programEnvironment(station, uniqueInstance());
        env.insert("XDG_RUNTIME_DIR", folderBeside(station, runtime));
        const ProgramResult other = runProgram(kProgram, {}, env, 30000);
        ASSERT_TRUE(other.started);
        EXPECT_FALSE(other.timedOut);
        EXPECT_EQ(other.exitCode, 255);  // -1
        EXPECT_EQ(station.todaysLog().count("    program already start.\n"), logCount)
            << station.todaysLog().toStdString();
    };
    expectEndsAsInUse("runtime-beside-the-set-up", 1);

    QProcessEnvironment env = programEnvironment(station, uniqueInstance());
    env.insert("XDG_RUNTIME_DIR", folderBeside(station, "runtime-first"));
    env.insert("VARNU_STATION_LOCK_FD", QString::number(runCommandsLock));
    RunningProgram first(kProgram, {}, env);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForLog(station, "initDevice.", 20000)) << station.todaysLog().toStdString();
    EXPECT_EQ(station.todaysLog().count("MainController Init."), 1);

    ::close(runCommandsLock);  // the run command is gone
    expectEndsAsInUse("runtime-second", 2);
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(station.todaysLog().count("MainController Init."), 1);
}

// A program of the previous version locks only the lock file in the folder:
// while it runs, a program started on its folder ends at once.
TEST(Startup, AProgramOfThePreviousVersionKeepsItsFolder) {
    TestStation station("previous-version");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // a start that gets past the lock waits in a box
    const int previousProgramsLock =
        ::open(QFile::encodeName(station.filePath("station.lock")).constData(),
               O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(previousProgramsLock, 0);
    ASSERT_EQ(::flock(previousProgramsLock, LOCK_EX | LOCK_NB), 0);
    const ProgramResult r =
        runProgram(kProgram, {}, programEnvironment(station, uniqueInstance()), 30000);
    ::close(previousProgramsLock);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 255);  // -1
    EXPECT_TRUE(station.todaysLog().contains("    program already start.\n"));
    EXPECT_FALSE(station.todaysLog().contains("MainController Init."));
}

// Programs on two station folders run side by side, whatever their sessions;
// the lock file a killed program left in its folder does not keep the next
// start out.
TEST(Startup, StationFoldersAreLockedOneByOne) {
    TestStation one("lock-folder-one");
    TestStation two("lock-folder-two");
    QList<QProcessEnvironment> envs;
    for (const TestStation* station : {&one, &two}) {
        station->writeMachineIni("320");
        station->setUserOption("AlreadyRun", true);
        station->setUserOption("comNum", "COM99");  // waits in the serial warning box
        QProcessEnvironment env = programEnvironment(*station, uniqueInstance());
        env.insert("XDG_RUNTIME_DIR", folderBeside(*station, "runtime"));
        envs.append(env);
    }
    auto firstOne = std::make_unique<RunningProgram>(kProgram, QStringList(), envs[0]);
    RunningProgram secondOne(kProgram, {}, envs[1]);
    ASSERT_TRUE(firstOne->started() && secondOne.started());
    ASSERT_TRUE(waitForLog(one, "initDevice.", 20000)) << one.todaysLog().toStdString();
    ASSERT_TRUE(waitForLog(two, "initDevice.", 20000)) << two.todaysLog().toStdString();

    firstOne.reset();  // killed
    ASSERT_TRUE(QFileInfo(one.filePath("station.lock")).isFile());
    RunningProgram again(kProgram, {}, envs[0]);
    ASSERT_TRUE(again.started());
    EXPECT_TRUE(waitForLog(one, "initDevice.", 20000, 2)) << one.todaysLog().toStdString();
    EXPECT_FALSE(one.todaysLog().contains("program already start."));
    EXPECT_TRUE(secondOne.isRunning());
}

// Where the station folder's lock file should be there is something the
// program will not use (a folder, a pipe, a link): the start ends in a box
// that names it (the program waits in it, it does not wait on the pipe),
// before any cleanup, and the thing is left as it is.
enum class OddLock { Folder, Pipe, Link };

class StartupOddStationLock : public testing::TestWithParam<OddLock> {};

TEST_P(StartupOddStationLock, EndsInTheBoxBeforeAnyCleanup) {
    const OddLock odd = GetParam();
    TestStation station(QStringLiteral("odd-lock-%1").arg(static_cast<int>(odd)));
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");
    const QString lockPath = station.filePath("station.lock");
    const QString target = station.filePath("linked.txt");
    const QByteArray targetBytes(1500, 't');
    const QString settingsCopy = station.filePath("Ini/userOption.ini.saving-AbCdEf");
    {
        QFile file(settingsCopy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    switch (odd) {
        case OddLock::Folder:
            ASSERT_TRUE(QDir().mkdir(lockPath));
            break;
        case OddLock::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
            break;
        case OddLock::Link: {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(targetBytes);
            file.close();
            ASSERT_TRUE(QFile::link(target, lockPath));
            break;
        }
    }
    RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
    ASSERT_TRUE(running.started());
    ASSERT_TRUE(waitForLog(station, "The station folder cannot be used: the lock file", 20000))
        << station.todaysLog().toStdString();
    QThread::msleep(300);
    EXPECT_TRUE(running.isRunning());  // in the box
    EXPECT_TRUE(station.todaysLog().contains(lockPath));
    EXPECT_FALSE(station.todaysLog().contains("MainController Init."));
    running.stop();
    EXPECT_TRUE(QFileInfo::exists(settingsCopy));
    const QFileInfo lock(lockPath);
    EXPECT_EQ(lock.isDir(), odd == OddLock::Folder);
    EXPECT_EQ(lock.isSymLink(), odd == OddLock::Link);
    if (odd == OddLock::Link) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), targetBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartupOddStationLock,
                         testing::Values(OddLock::Folder, OddLock::Pipe, OddLock::Link));

// The temporary-file journal is something else than a regular file of its
// own: a link to a file (whose bytes stay), a second name of a file (whose
// bytes stay), a link to an endless device, a pipe. The start reads it no
// further, tells it in the log, sets it aside, and goes on with a fresh
// journal of its own.
enum class OddJournal { LinkToFile, HardLinkToFile, LinkToZero, Pipe };

class StartupOddJournal : public testing::TestWithParam<OddJournal> {};

TEST_P(StartupOddJournal, IsSetAsideAndTheStartGoesOn) {
    const OddJournal odd = GetParam();
    TestStation station(QStringLiteral("odd-journal-%1").arg(static_cast<int>(odd)));
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // an intact start waits in the serial box
    const QString journal = station.filePath("temporaryFiles.journal");
    const QString target = station.filePath("notes.txt");
    const QByteArray targetBytes(1500, 'n');
    switch (odd) {
        case OddJournal::LinkToFile:
        case OddJournal::HardLinkToFile: {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(targetBytes);
            file.close();
            if (odd == OddJournal::LinkToFile) {
                ASSERT_TRUE(QFile::link(target, journal));
            } else {
                ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                                 QFile::encodeName(journal).constData()),
                          0);
            }
            break;
        }
        case OddJournal::LinkToZero:
            ASSERT_TRUE(QFile::link("/dev/zero", journal));
            break;
        case OddJournal::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
            break;
    }
    {
        RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(running.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000)) << station.todaysLog().toStdString();
    }
    const QString log = station.todaysLog();
    EXPECT_TRUE(log.contains(QStringLiteral("The journal %1 was not used").arg(journal)))
        << log.toStdString();
    struct stat fresh {};
    ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &fresh), 0);
    EXPECT_TRUE(S_ISREG(fresh.st_mode));
    EXPECT_EQ(fresh.st_nlink, 1u);
    const QStringList aside = QDir(station.path())
                                  .entryList({"temporaryFiles.journal.set-aside-*"},
                                             QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    if (odd == OddJournal::LinkToFile || odd == OddJournal::HardLinkToFile) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), targetBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartupOddJournal,
                         testing::Values(OddJournal::LinkToFile, OddJournal::HardLinkToFile,
                                         OddJournal::LinkToZero, OddJournal::Pipe));

// A store file that is not a database is left as it is and named in the log;
// the program then waits in the box that names it. An empty file is an empty
// store and is rebuilt: that start gets on to the devices.
struct StoreFileCase {
    const char* fileName;
    bool damaged;  // random bytes; else an empty file
};

class StartupStoreFile : public testing::TestWithParam<StoreFileCase> {};

TEST_P(StartupStoreFile, DamagedFileIsNamedAndLeftAsItIs) {
    const StoreFileCase& c = GetParam();
    TestStation station(QStringLiteral("store-%1-%2").arg(c.fileName).arg(c.damaged));
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // an intact start waits in the serial box
    QDir().mkpath(station.filePath("DataBase"));
    const QString path = station.filePath(QStringLiteral("DataBase/") + c.fileName);
    QByteArray contents;
    for (int i = 0; c.damaged && i < 4096; ++i) {
        contents.append(static_cast<char>((i * 7919 + 13) % 251));
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    const QString damagedLine =
        QStringLiteral("    Damaged database file %1: it was left as it is.\n").arg(path);

    RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
    ASSERT_TRUE(running.started());
    if (c.damaged) {
        ASSERT_TRUE(waitForLog(station, damagedLine, 20000)) << station.todaysLog().toStdString();
        QThread::msleep(300);
        EXPECT_TRUE(running.isRunning());  // in the box
        EXPECT_FALSE(station.todaysLog().contains("Table create failed."));
        running.stop();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), contents);
    } else {
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000)) << station.todaysLog().toStdString();
        EXPECT_FALSE(station.todaysLog().contains("Damaged database file"));
        running.stop();
        EXPECT_GT(QFileInfo(path).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StartupStoreFile,
                         testing::Values(StoreFileCase{"UserInfo.db", true},
                                         StoreFileCase{"AuditTrail.db", true},
                                         StoreFileCase{"UserInfo.db", false},
                                         StoreFileCase{"AuditTrail.db", false}));

// A store that is not fit to be used ends the start in a box that names the
// file (the program waits in it), and the file is left as it is: a damaged
// page in the experiment store, a user store that another program holds
// locked (told only after the wait for the lock).
struct StoreFaultCase {
    const char* label;
    const char* fileName;
    bool locked;  // else a damaged page
    const char* line;
};

class StartupStoreFault : public testing::TestWithParam<StoreFaultCase> {};

TEST_P(StartupStoreFault, EndsInTheBoxAndLeavesTheFileUnchanged) {
    const StoreFaultCase& c = GetParam();
    TestStation station(QStringLiteral("store-fault-") + c.label);
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // an intact start waits in the serial box
    {
        RunningProgram first(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000));
    }
    const QString path = station.filePath(QStringLiteral("DataBase/") + c.fileName);
    std::unique_ptr<LockedDatabase> lock;
    if (c.locked) {
        lock = std::make_unique<LockedDatabase>(QStringLiteral(VARNU_STORE_LOCKER_PATH), path);
        ASSERT_TRUE(lock->isLocked());
    } else {
        ASSERT_TRUE(writeGarbage(path, 4096, 4096));
    }
    const QByteArray before = fileChecksum(path);

    RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
    ASSERT_TRUE(running.started());
    const QString line = QStringLiteral("    ") + QString::fromLatin1(c.line).arg(path) + '\n';
    ASSERT_TRUE(waitForLog(station, line, 20000)) << station.todaysLog().toStdString();
    QThread::msleep(300);
    EXPECT_TRUE(running.isRunning());  // in the box
    EXPECT_EQ(station.todaysLog().count("initDevice."), 1);
    running.stop();
    lock.reset();
    EXPECT_EQ(fileChecksum(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StartupStoreFault,
    testing::Values(StoreFaultCase{"damaged-page", "Experiment.db", false,
                                   "Damaged database file %1: it was left as it is."},
                    StoreFaultCase{"locked", "UserInfo.db", true,
                                   "Database file %1 is in use by another program: it was left "
                                   "as it is."}));

// A folder or a named pipe where a store's file should be: the start ends in
// the box that names it (the program waits in it, it does not end on its
// own or wait on the pipe), and the thing is left as it is.
class StartupStoreNotAFile : public testing::TestWithParam<bool> {};

TEST_P(StartupStoreNotAFile, EndsInTheBoxThatNamesIt) {
    const bool pipe = GetParam();
    TestStation station(pipe ? "store-pipe" : "store-folder");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // an intact start waits in the serial box
    QDir().mkpath(station.filePath("DataBase"));
    const QString path = station.filePath("DataBase/UserInfo.db");
    if (pipe) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        ASSERT_TRUE(QDir().mkdir(path));
    }
    RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
    ASSERT_TRUE(running.started());
    const QString line = QStringLiteral(
                             "    Database file %1 is not a file (a folder or another special "
                             "file): it was left as it is.\n")
                             .arg(path);
    ASSERT_TRUE(waitForLog(station, line, 20000)) << station.todaysLog().toStdString();
    QThread::msleep(300);
    EXPECT_TRUE(running.isRunning());  // in the box
    EXPECT_FALSE(station.todaysLog().contains("initDevice."));
    running.stop();
    const QFileInfo info(path);
    EXPECT_EQ(info.isDir(), !pipe);
    EXPECT_EQ(info.exists() && !info.isDir() && !info.isFile(), pipe);
}

INSTANTIATE_TEST_SUITE_P(Stores, StartupStoreNotAFile, testing::Bool());

// What settings writes that a program ended in left beside the settings
// files is gone after the next start; other files of the folder stay.
TEST(Startup, LeftoversOfCutSettingsWritesAreRemoved) {
    TestStation station("settings-leftovers");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // waits in the serial box
    const QStringList leftovers = {
        "Ini/userOption.ini.saving-AbCdEf", "Ini/userOption.ini.saving-AbCdEf.new",
        "Ini/camOption.ini.saving-Zy9876", "Ini/rememberedLogins.ini.saving-QwErTy.lock"};
    // A user's copies beside the files, however they are named.
    const QStringList kept = {"Ini/userOption.ini.bak", "Ini/userOption.ini.backup",
                              "Ini/camOption.ini.AbCdEf", "Ini/notes.ini.saving-AbCdEf"};
    for (const QString& name : leftovers + kept) {
        QFile file(station.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A lock of a process that is gone (no process has this number).
        file.write(name.endsWith(".lock") ? "1073741824\nVarnu\n\n" : "[UserOption]\n");
    }
    {
        RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(running.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000));
    }
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFileInfo::exists(station.filePath(name))) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFileInfo::exists(station.filePath(name))) << name.toStdString();
    }
}

// What writes of reports and pictures left when the program ended in them
// (a file system without unnamed temporary files keeps the named temporary
// file: the target's name, ".saving-", six letters or digits) is gone after
// the next start, in the reports folder, the station's picture folders and
// the storage path's; the user's files beside them stay, and so does a young
// one in the storage path, which another station may still be writing.
TEST(Startup, LeftoversOfCutReportAndPictureWritesAreRemoved) {
    TestStation station("write-leftovers");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // waits in the serial box
    station.setUserOption("storagePath", station.filePath("UserImages"));
    const QStringList leftovers = {"reports/Report_20261211_101010_123.docx.saving-AbC123",
                                   "Pictures/26-12-11/Varnu0001/Varnu0001.tif.saving-x9Y8z7",
                                   "UserImages/26-12-11/Varnu/Varnu0001.tif.saving-Qq0000"};
    const QStringList kept = {"reports/Report_x.docx.backup", "reports/Report_x.docx",
                              "reports/notes.saving-abc",
                              "Pictures/26-12-11/Varnu0001/Varnu0001.tif",
                              "UserImages/26-12-11/Varnu/young.tif.saving-Ww1111"};
    for (const QString& name : leftovers + kept) {
        const QString path = station.filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'r'));
        file.close();
        if (!name.contains("young")) {
            // Left by a start of an hour ago.
            const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
    }
    {
        RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(running.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000));
        // The storage path's leftovers go while the start goes on.
        EXPECT_TRUE(waitForLog(station, "Varnu0001.tif.saving-Qq0000", 20000));
    }
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFileInfo::exists(station.filePath(name))) << name.toStdString();
        EXPECT_TRUE(station.todaysLog().contains(QFileInfo(name).fileName())) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFileInfo::exists(station.filePath(name))) << name.toStdString();
    }
}

// A storage path on a share whose server is gone delays no step of the start:
// the program reaches its devices while the storage path's removal waits, and
// what a cut write left in the station's picture folders is gone before that.
TEST(Startup, AStoragePathThatNeverAnswersHoldsUpNothing) {
    TestStation station("dead-storage");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // waits in the serial box
    DeadShare share(station.path() + QStringLiteral("-share"));
    if (!share.mounted()) {
        GTEST_SKIP() << "no share can be mounted here: " << share.problem().toStdString();
    }
    station.setUserOption("storagePath", station.path() + QStringLiteral("-share/UserImages"));
    const QString leftover = station.filePath("Pictures/26-12-11/Varnu/001.tif.saving-x9Y8z7");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(leftover).absolutePath()));
    QFile file(leftover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    // The last run's journal names a temporary file in the station folder
    // (where no other removal looks) and one on the share.
    const QString noted = station.filePath("exports/gel.tif.saving-AbC123");
    ASSERT_TRUE(QDir().mkpath(station.filePath("exports")));
    ASSERT_TRUE(QFile(noted).open(QIODevice::WriteOnly));
    QFile journal(station.filePath("temporaryFiles.journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("+" + QFile::encodeName(noted) + '\0');
    journal.write("+" + QFile::encodeName(station.path()) +
                  "-share/UserImages/x.tif.saving-Zz9999" + '\0');
    journal.close();
    {
        RunningProgram running(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(running.started());
        EXPECT_TRUE(waitForLog(station, "initDevice.", 20000));
    }
    share.cut();
    const QString log = station.todaysLog();
    for (const QString& path : {leftover, noted}) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        const int removed = log.indexOf(QStringLiteral("Removed ") + path);
        EXPECT_GE(removed, 0) << log.toStdString();
        EXPECT_LT(removed, log.indexOf("initDevice.")) << log.toStdString();
    }
}

// A station killed in the middle of a write leaves nothing its next start
// keeps: the temporary file of an export into a folder of the user's, on a
// file system without unnamed temporary files (the station noted its name
// before it made it), and the guard of a stale lock's removal beside a
// settings file.
TEST(Startup, TemporaryFilesOfKilledWritesAnywhereAreRemoved) {
    TestStation station("killed-writes");
    station.writeMachineIni("320");
    station.setUserOption("AlreadyRun", true);
    station.setUserOption("comNum", "COM99");  // waits in the serial box
    const QProcessEnvironment env = programEnvironment(station, uniqueInstance());
    const QString userFolder = station.path() + QStringLiteral("-user-folder");
    ASSERT_TRUE(QDir().mkpath(userFolder));

    const ProgramResult cutExport = runProgram(
        kCutWriteChild, {"export", userFolder + QStringLiteral("/gel export.tif")}, env, 30000);
    if (!cutExport.crashed && cutExport.exitCode == 3) {
        GTEST_SKIP() << "this system takes no filter of its calls";
    }
    ASSERT_TRUE(cutExport.crashed) << cutExport.output.toStdString();
    const QStringList exportLeft = QDir(userFolder).entryList(QDir::Files);
    ASSERT_EQ(exportLeft.size(), 1) << exportLeft.join(' ').toStdString();
    EXPECT_TRUE(exportLeft.first().startsWith("gel export.tif.saving-"));

    const QString lock = station.filePath("Ini/userOption.ini.saving-AbCdEf.lock");
    ASSERT_TRUE(QDir().mkpath(station.filePath("Ini")));
    const ProgramResult cutRemoval = runProgram(kCutWriteChild, {"lock-removal", lock}, env, 30000);
    ASSERT_TRUE(cutRemoval.crashed) << cutRemoval.output.toStdString();
    ASSERT_TRUE(QFileInfo::exists(lock + ".rmlock"));

    {
        RunningProgram running(kProgram, {}, env);
        ASSERT_TRUE(running.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000));
        // A folder outside the station's is cleaned while the start goes on.
        EXPECT_TRUE(waitForLog(station, exportLeft.first(), 20000));
    }
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(lock + ".rmlock"));
    EXPECT_TRUE(station.todaysLog().contains(exportLeft.first()));
    EXPECT_TRUE(station.todaysLog().contains("userOption.ini.saving-AbCdEf.lock.rmlock"));
}

// The first start fills the settings files; a later start leaves what the
// user changed alone. The program waits in a dialog (the serial warning or the
// login) each time and is stopped there.
TEST(Startup, FirstRunDefaultsAreWrittenOnlyOnce) {
    TestStation station("first-run");
    station.writeMachineIni("520");
    const QString cameraFile = station.filePath("Ini/camOption.ini");
    {
        RunningProgram first(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000));
    }
    EXPECT_EQ(station.userOption("AlreadyRun").toString(), "true");
    EXPECT_EQ(station.userOption("comNum").toString(), "COM2");
    EXPECT_EQ(
        QSettings(cameraFile, QSettings::IniFormat).value("ZdqCurrentCamSet/Exposure").toInt(),
        300);
    EXPECT_EQ(station.todaysLog().count("initVarnuPara."), 1);

    station.setUserOption("comNum", "COM98");
    QSettings(cameraFile, QSettings::IniFormat).setValue("ZdqCurrentCamSet/Exposure", 123);
    {
        RunningProgram second(kProgram, {}, programEnvironment(station, uniqueInstance()));
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(waitForLog(station, "initDevice.", 20000, 2));
    }
    EXPECT_EQ(station.todaysLog().count("initVarnuPara."), 1);
    EXPECT_EQ(station.userOption("comNum").toString(), "COM98");
    EXPECT_EQ(
        QSettings(cameraFile, QSettings::IniFormat).value("ZdqCurrentCamSet/Exposure").toInt(),
        123);
}

}  // namespace
