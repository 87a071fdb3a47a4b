#include "EventWait.h"
#include "FileFaults.h"
#include "ModalDriver.h"
#include "ResidentMemory.h"
#include "StallMeter.h"
#include "TestStation.h"
#include "controller/CI_MainControl.h"
#include "serial/ASyncSerialPortThread.h"
#include "serial/StatusCountLog.h"
#include "settings/SettingsNotSaved.h"
#include "settings/StoragePathDefault.h"
#include "startup/LogHandler.h"

#include <CamCore_control.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

// The controller is one per process; its stores live in the station that was
// current when it was created. Settings are read from the current station at
// every call, so single tests may switch to a station of their own.
class ControllerTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        qInstallMessageHandler(outputMessage);
        s_station = new TestStation("controller");
        s_station->writeMachineIni("320");
        s_control = CI_MainControl::getInstance();
    }
    static void TearDownTestSuite() {
        qInstallMessageHandler(nullptr);
        delete s_station;
        s_station = nullptr;
    }

    void SetUp() override { m_logMark = s_station->todaysLog().size(); }
    // What the log got since the test began.
    QString newLog() const { return s_station->todaysLog().mid(m_logMark); }

    static TestStation* s_station;
    static CI_MainControl* s_control;
    int m_logMark = 0;
};

TestStation* ControllerTest::s_station = nullptr;

void waitMs(int ms) {
    QTest::qWait(ms);
}
CI_MainControl* ControllerTest::s_control = nullptr;

TEST_F(ControllerTest, StatusBytesAreDecodedOneByOneInOrder) {
    struct Case {
        QByteArray message;
        QList<int> emitted;
        QStringList logged;
    };
    const Case cases[] = {
        {QByteArray("\x0C\x0D", 2), {0x0C, 0x0D}, {"PowerOpen.", "PowerClose."}},
        {QByteArray("\x0E\x0F", 2), {0x0E, 0x0F}, {"WhiteLightOpen.", "WhiteLightClose."}},
        {QByteArray("\x17", 1), {0x17}, {"UV3Open."}},
        {QByteArray("\x1C\x1E", 2), {0x1C, 0x1E}, {"ResetFinish.", "ResetStart."}},
        // Bytes that are no status are counted into the noise line (below).
        {QByteArray("\x0C\xA1\x0D", 3),
         {0x0C, 0x0D},
         {"PowerOpen.", "PowerClose.", "Unknow VarnuDataBit."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toHex().toStdString());
        const int mark = s_station->todaysLog().size();
        QSignalSpy spy(s_control, &CI_MainControl::changeBtnStaus);
        s_control->readDataHandle(c.message);
        ASSERT_EQ(spy.count(), c.emitted.size());
        for (int i = 0; i < spy.count(); ++i) {
            EXPECT_EQ(static_cast<int>(qvariant_cast<VarnuDataBit>(spy.at(i).at(0))),
                      c.emitted.at(i));
        }
        const QStringList lines = s_station->todaysLog().mid(mark).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.logged.size());
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines.at(i).endsWith("    " + c.logged.at(i))) << lines.at(i).toStdString();
        }
    }
}

// A burst's count lines come at most once an interval: the next interval
// begins at the last line, and the lines name the bytes since then. The
// quiet that ends a burst lasts two intervals after its last delivery (one
// that writes the count, one that finds nothing); tests wait it out with a
// margin for a busy machine.
constexpr int kBurstQuietMs = 3000;

// When each line came, counted from the first delivery of noise.
QList<qint64> s_noiseLineTimes;
QStringList s_noiseLines;
QElapsedTimer s_noiseClock;
QString s_noisePrefix;
QtMessageHandler s_logHandler = nullptr;

void recordNoiseLine(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(s_noisePrefix)) {
        s_noiseLineTimes << s_noiseClock.elapsed();
        s_noiseLines << text;
    }
    s_logHandler(type, context, text);
}

// Records the lines that start with `prefix` until it goes.
class NoiseLineRecorder {
  public:
    explicit NoiseLineRecorder(const QString& prefix) {
        s_noiseLineTimes.clear();
        s_noiseLines.clear();
        s_noisePrefix = prefix;
        s_noiseClock.start();
        s_logHandler = qInstallMessageHandler(recordNoiseLine);
    }
    ~NoiseLineRecorder() { qInstallMessageHandler(s_logHandler); }
};

// The bytes the count lines name, or -1 when a line reads otherwise.
qint64 countedBytes(const QString& text) {
    qint64 counted = 0;
    for (const QString& line : qAsConst(s_noiseLines)) {
        const QRegularExpressionMatch m =
            QRegularExpression("^" + QRegularExpression::escape(text) + " \\((\\d+) bytes\\)$")
                .match(line);
        if (!m.hasMatch()) {
            return -1;
        }
        counted += m.captured(1).toLongLong();
    }
    return counted;
}

TEST_F(ControllerTest, NoiseOnTheLineIsLoggedOnceASecondWithItsCountAndReachesNoPage) {
    waitMs(kBurstQuietMs);  // any burst of an earlier test has ended
    const QString text = QStringLiteral("Unknow VarnuDataBit.");
    NoiseLineRecorder recorder(text);
    QSignalSpy spy(s_control, &CI_MainControl::changeBtnStaus);
    const int logBefore = s_station->todaysLog().size();

    // 100 kB of noise, 100 bytes every 5 ms for 5 s, with one status in it.
    const QByteArray noise(100, '\xA5');
    int sent = 0;
    int linesAfterFirstDelivery = -1;
    s_noiseClock.start();
    while (s_noiseClock.elapsed() < 5000) {
        s_control->readDataHandle(sent == 100 * 200 ? QByteArray(1, '\x0E') + noise : noise);
        sent += noise.size();
        if (linesAfterFirstDelivery < 0) {
            linesAfterFirstDelivery = s_noiseLines.size();
        }
        waitMs(5);
    }
    const qint64 noiseEnded = s_noiseClock.elapsed();
    // The last count comes with the interval that runs when the noise ends.
    EXPECT_TRUE(waitFor([&] { return countedBytes(text) == sent; }, 10000));
    const qint64 lastLineAfterEnd = s_noiseLineTimes.last() - noiseEnded;

    ASSERT_EQ(spy.count(), 1) << "noise reaches no page";
    EXPECT_EQ(qvariant_cast<VarnuDataBit>(spy.at(0).at(0)), WhiteLightOpen);
    ASSERT_GE(s_noiseLines.size(), 2);
    EXPECT_EQ(s_noiseLines.first(), "Unknow VarnuDataBit. (100 bytes)");
    EXPECT_EQ(linesAfterFirstDelivery, 1) << "the first delivery is logged at once";
    for (int i = 1; i < s_noiseLines.size(); ++i) {
        SCOPED_TRACE(s_noiseLines.at(i).toStdString());
        EXPECT_GE(s_noiseLineTimes.at(i) - s_noiseLineTimes.at(i - 1), 1000);
    }
    EXPECT_EQ(countedBytes(text), sent) << "every byte is counted once";
    // Within one interval of the noise's end; the margin is for a late timer
    // on a busy machine, well short of a second interval.
    EXPECT_LE(lastLineAfterEnd, 1500);
    EXPECT_LE(s_noiseLines.size(), 7);
    EXPECT_LT(s_station->todaysLog().size() - logBefore, 2000);
}

// The GUI thread held past an interval's end writes that line late; the
// next interval counts from the late line, so no two lines come closer.
TEST_F(ControllerTest, ACountLineThatComesLateStartsTheNextInterval) {
    constexpr int kIntervalMs = 200;
    const QString text = QStringLiteral("Burst.");
    StatusCountLog log(text, kIntervalMs);
    NoiseLineRecorder recorder(text);
    log.add(1);
    log.add(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(kIntervalMs * 3 / 2));
    ASSERT_TRUE(waitFor([] { return s_noiseLines.size() == 2; }, 10000));
    log.add(5);
    ASSERT_TRUE(waitFor([] { return s_noiseLines.size() == 3; }, 10000));
    EXPECT_EQ(s_noiseLines, (QStringList{"Burst.", "Burst. (5 bytes)", "Burst. (5 bytes)"}));
    EXPECT_GE(s_noiseLineTimes.at(1) - s_noiseLineTimes.at(0), kIntervalMs);
    EXPECT_GE(s_noiseLineTimes.at(2) - s_noiseLineTimes.at(1), kIntervalMs);
}

// Deliveries taken on the serial thread while the pages have not had the
// last update yet join it: one update on the GUI thread, each status once
// at its latest place, counted in the log instead of one line each.
TEST_F(ControllerTest, DeliveriesOfTheSerialThreadJoinThePendingUpdate) {
    waitMs(kBurstQuietMs);  // the count lines of earlier tests are out
    QSignalSpy spy(s_control, &CI_MainControl::changeBtnStaus);
    std::thread serial([] {
        for (const QByteArray& delivery :
             {QByteArray("\x0E"), QByteArray("\x0F"), QByteArray("\x0E\xA1"), QByteArray("\x10")}) {
            s_control->readDataHandle(delivery);
        }
    });
    serial.join();
    EXPECT_EQ(spy.count(), 0) << "statuses reach the pages on the GUI thread only";
    waitMs(50);
    QList<int> emitted;
    for (const QList<QVariant>& signal : qAsConst(spy)) {
        emitted << static_cast<int>(qvariant_cast<VarnuDataBit>(signal.at(0)));
    }
    EXPECT_EQ(emitted, (QList<int>{WhiteLightClose, WhiteLightOpen, UV1Open}));
    const QStringList lines = newLog().split('\n', Qt::SkipEmptyParts);
    QStringList said;
    for (const QString& line : lines) {
        said << line.mid(line.indexOf("    ") + 4);
    }
    EXPECT_EQ(said, (QStringList{"Coalesced VarnuDataBit. (4 bytes)", "Unknow VarnuDataBit."}));
}

TEST_F(ControllerTest, MachineModelAndExperimentTypeFromMachineIni) {
    TestStation station("controller-machine");
    const struct {
        QVariant name;
        int model;
    } models[] = {{"320", 0}, {"520", 1}, {"550", 2}, {"330", 3}, {"Varnu_320", 3}, {{}, 3}};
    for (const auto& m : models) {
        QFile::remove(station.filePath("machine.ini"));
        if (m.name.isValid()) {
            station.writeMachineIni(m.name.toString());
        }
        EXPECT_EQ(CI_MainControl::readMachineName(), m.model) << m.name.toString().toStdString();
    }
    const struct {
        QVariant value;
        int type;
    } types[] = {{{}, 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", -1}, {"-1", -1}, {"abc", -1}};
    for (const auto& t : types) {
        station.writeMachineIni("520", t.value);
        if (!t.value.isValid()) {
            QSettings(station.filePath("machine.ini"), QSettings::IniFormat)
                .remove("Machine/ExperimentType");
        }
        EXPECT_EQ(CI_MainControl::readExperimentType(), t.type) << t.value.toString().toStdString();
    }
}

TEST_F(ControllerTest, FirstRunDefaultsAreWrittenOnce) {
    TestStation station("controller-firstrun");
    station.writeMachineIni("550");
    ASSERT_TRUE(s_control->initMachineName());
    EXPECT_EQ(s_control->machineName, 2);
    EXPECT_EQ(s_control->expType, 0);
    // The log goes to the current station as well.
    EXPECT_EQ(station.todaysLog().count("initVarnuPara."), 1);
    EXPECT_TRUE(station.todaysLog().contains("MachineName: \"Varnu_550\""));

    EXPECT_EQ(station.userOption("AlreadyRun").toString(), "true");
    EXPECT_EQ(station.userOption("comNum").toString(), "COM2");
    QSettings cam(station.filePath("Ini/camOption.ini"), QSettings::IniFormat);
    for (const char* group : {"ZdqDefaultCamSet", "ZdqCurrentCamSet"}) {
        const QString set = QString::fromLatin1(group);
        EXPECT_EQ(cam.value(set + "/Exposure").toInt(), 300);
        EXPECT_EQ(cam.value(set + "/Gain").toInt(), 8);
        EXPECT_EQ(cam.value(set + "/Contrast").toInt(), 10);
        EXPECT_EQ(cam.value(set + "/BrightNess").toInt(), 25);
        EXPECT_EQ(cam.value(set + "/SignalAccNum").toInt(), 2);
        EXPECT_EQ(cam.value(set + "/SignalAccOpen").toString(), "true");
        EXPECT_EQ(cam.value(set + "/Mirror").toString(), "false");
    }
    // The cooled camera and the estimation parameters get values too.
    EXPECT_EQ(cam.value("TucsenCurrentCamSet/GainCap").toInt(), 585);
    EXPECT_EQ(cam.value("TucsenDefaultCamSet/Depth").toInt(), 1);
    EXPECT_DOUBLE_EQ(station.userOption("para1").toDouble(), 1.04);
    // So do the device settings' time and path: the page only shows them.
    EXPECT_EQ(station.userOption("shutDownTime").toString(), "15");
    EXPECT_EQ(station.userOption("storagePath").toString(),
              defaultStoragePath(fixedDriveRoots(), desktopLocation()));

    // The user changes things; the next start keeps every one of them.
    station.setUserOption("comNum", "COM7");
    station.setUserOption("para2", 0.9);
    station.setUserOption("shutDownTime", 0);
    station.setUserOption("storagePath", "/srv/pictures");
    {
        QSettings edit(station.filePath("Ini/camOption.ini"), QSettings::IniFormat);
        edit.setValue("ZdqCurrentCamSet/Exposure", 123);
        edit.setValue("TucsenCurrentCamSet/GainPre", 77);
    }
    ASSERT_TRUE(s_control->initMachineName());
    EXPECT_EQ(station.todaysLog().count("initVarnuPara."), 1);
    EXPECT_EQ(station.userOption("comNum").toString(), "COM7");
    EXPECT_DOUBLE_EQ(station.userOption("para2").toDouble(), 0.9);
    EXPECT_EQ(station.userOption("shutDownTime").toString(), "0");
    EXPECT_EQ(station.userOption("storagePath").toString(), "/srv/pictures");
    QSettings after(station.filePath("Ini/camOption.ini"), QSettings::IniFormat);
    EXPECT_EQ(after.value("ZdqCurrentCamSet/Exposure").toInt(), 123);
    EXPECT_EQ(after.value("TucsenCurrentCamSet/GainPre").toInt(), 77);
}

// First-start defaults that cannot be stored are told, and the start is not
// marked done: the next start, with the folder writable again, stores them.
TEST_F(ControllerTest, FirstRunDefaultsThatCannotBeStoredAreTold) {
    TestStation station("controller-firstrun-unwritable");
    station.writeMachineIni("320");
    const QString folder = station.filePath("Ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!makeUnwritable(folder)) {
        makeWritable(folder);
        GTEST_SKIP() << "this file system cannot make a folder unwritable";
    }
    QStringList told;
    {
        ModalDriver driver;
        driver.answerMessageBox();
        const bool done = s_control->initMachineName();
        makeWritable(folder);
        EXPECT_TRUE(done);
        told = driver.messages();
    }
    const QString warning =
        QCoreApplication::translate("SettingsNotSaved", "Tips") + "|" + settingsNotSavedText();
    EXPECT_EQ(told, QStringList{warning});
    EXPECT_FALSE(QFileInfo::exists(station.filePath("Ini/userOption.ini")));

    {
        ModalDriver driver;
        driver.answerMessageBox();  // none expected; answered should one come
        ASSERT_TRUE(s_control->initMachineName());
        EXPECT_TRUE(driver.messages().isEmpty());
    }
    EXPECT_EQ(station.userOption("AlreadyRun").toString(), "true");
    EXPECT_EQ(station.userOption("comNum").toString(), "COM2");
    EXPECT_EQ(station.todaysLog().count("initVarnuPara."), 2);
}

TEST_F(ControllerTest, ExperimentTypeOfTheStationSelectsTheDevicePath) {
    TestStation station("controller-exptype");
    station.writeMachineIni("320", 1);
    ASSERT_TRUE(s_control->initMachineName());
    EXPECT_EQ(s_control->expType, 1);
    // Without a cooled camera the western-blot path ends before the serial
    // port, after the camera's box.
    camsim_reset("devices=0");
    ModalDriver driver;
    driver.answerMessageBox();
    EXPECT_FALSE(s_control->initDevice());
    EXPECT_EQ(driver.messages(), QStringList{"Warning|Camera connection error!"});
    EXPECT_TRUE(station.todaysLog().contains("initDevice."));
    EXPECT_TRUE(station.todaysLog().contains("initTucsenCam failed."));
    camsim_reset(nullptr);
    station.writeMachineIni("320", 0);
    ASSERT_TRUE(s_control->initMachineName());
    EXPECT_EQ(s_control->expType, 0);
}

// How often the link has opened its port in the station's log. Until it
// has, a fresh pty still cooks its input: it would take 0x11 and 0x13 as
// flow control and hold the rest back as an unfinished line.
int openedPorts(TestStation& station) {
    return station.todaysLog().count(QStringLiteral("open serialport success."));
}

TEST_F(ControllerTest, SerialPortIsFoundByItsExactName) {
    TestStation station("controller-serial");
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString path = QString::fromLocal8Bit(name);

    for (const QString& wrong : {QString("COM99"), path.toUpper(), QString("ttyS999")}) {
        SCOPED_TRACE(wrong.toStdString());
        station.setUserOption("comNum", wrong);
        ModalDriver driver;
        driver.answerMessageBox();
        EXPECT_FALSE(s_control->initSerialPort());
        EXPECT_EQ(driver.messages(), QStringList{"Warning|SerialPort connection error!"});
        // The port looked for: under the box's text and in the log.
        EXPECT_EQ(driver.informativeTexts(), QStringList{wrong});
        EXPECT_TRUE(station.todaysLog().contains(
            QStringLiteral("    initSerialPort: no serial port named \"%1\".\n").arg(wrong)));
    }
    // Through the gel/UV device path: the same box, then the failure is logged.
    s_control->expType = 0;
    {
        ModalDriver driver;
        driver.answerMessageBox();
        EXPECT_FALSE(s_control->initDevice());
        EXPECT_EQ(driver.messages(), QStringList{"Warning|SerialPort connection error!"});
        EXPECT_TRUE(station.todaysLog().contains("    initSerialPort failed.\n"));
    }

    station.setUserOption("comNum", path);
    ModalDriver driver;
    const int opened = openedPorts(station);
    EXPECT_TRUE(s_control->initSerialPort());
    EXPECT_TRUE(s_control->serialConnected);
    EXPECT_TRUE(driver.messages().isEmpty());
    EXPECT_TRUE(station.todaysLog().contains("ConnectToPort: \"" + path + "\""));

    // The link runs: a status byte the controller sends reaches the pages
    // through the controller's signal, on the GUI thread.
    ASSERT_TRUE(s_control->serialPortThread->isRunning());
    ASSERT_TRUE(waitFor([&] { return openedPorts(station) > opened; }, 10000));
    QSignalSpy spy(s_control, &CI_MainControl::changeBtnStaus);
    const char status[] = {0x0E, 0x11};
    ASSERT_EQ(::write(master, status, sizeof(status)), 2);
    for (int i = 0; i < 100 && spy.count() < 2; ++i) {
        spy.wait(50);
    }
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(qvariant_cast<VarnuDataBit>(spy.at(0).at(0)), WhiteLightOpen);
    EXPECT_EQ(qvariant_cast<VarnuDataBit>(spy.at(1).at(0)), UV1Close);

    s_control->serialPortThread->closePort();
    EXPECT_TRUE(s_control->serialPortThread->wait(5000));
    ::close(master);
    ::close(slave);
}

// A line that sends far faster than its baud rate (an adapter that ignores
// it) neither stalls the GUI thread nor grows the memory or the log without
// bound, and statuses sent afterwards still reach the pages, in order.
TEST_F(ControllerTest, AFloodedLineNeitherStallsNorGrowsAndLaterStatusesComeThrough) {
    TestStation station("controller-flood");
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    station.setUserOption("comNum", QString::fromLocal8Bit(ptsname(master)));
    const int opened = openedPorts(station);
    ASSERT_TRUE(s_control->initSerialPort());
    ASSERT_TRUE(s_control->serialPortThread->isRunning());
    ASSERT_TRUE(waitFor([&] { return openedPorts(station) > opened; }, 10000));
    ASSERT_EQ(fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK), 0);

    QSignalSpy spy(s_control, &CI_MainControl::changeBtnStaus);
    const int logBefore = station.todaysLog().size();
    const qint64 memoryBefore = residentBytes();
    ASSERT_GT(memoryBefore, 0);

    // Random bytes as fast as the line takes them, for 3 s or 16 MiB.
    constexpr qint64 kFloodMs = 3000;
    constexpr qint64 kMaxFloodBytes = qint64(16) << 20;
    std::atomic<qint64> written{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::mt19937 random(98);
        std::vector<char> block(64 * 1024);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kFloodMs && written < kMaxFloodBytes) {
            for (char& byte : block) {
                byte = static_cast<char>(random());
            }
            std::size_t offset = 0;
            while (offset < block.size() && clock.elapsed() < kFloodMs) {
                const ssize_t n = ::write(master, block.data() + offset, block.size() - offset);
                if (n > 0) {
                    offset += static_cast<std::size_t>(n);
                    written += n;
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    break;
                } else {
                    pollfd out{master, POLLOUT, 0};
                    ::poll(&out, 1, 10);
                }
            }
        }
        done = true;
    });
    StallMeter meter;
    meter.start();
    while (!done) {
        waitMs(20);
    }
    writer.join();
    waitMs(1000);  // what the line still holds comes in
    const qint64 stall = meter.longestStallMs();

    // Statuses after the flood: the lamp ends at the latest of them.
    const char statuses[] = {0x10, 0x0E, 0x0F};
    ASSERT_EQ(::write(master, statuses, sizeof(statuses)), 3);
    const QList<int> expected{UV1Open, WhiteLightOpen, WhiteLightClose};
    const auto lastThree = [&] {
        QList<int> last;
        for (int i = std::max(0, spy.count() - 3); i < spy.count(); ++i) {
            last << static_cast<int>(qvariant_cast<VarnuDataBit>(spy.at(i).at(0)));
        }
        return last;
    };
    waitFor([&] { return lastThree() == expected; }, 20000);
    const qint64 memoryGrown = residentBytes() - memoryBefore;
    const int logGrown = station.todaysLog().size() - logBefore;

    s_control->serialPortThread->closePort();
    EXPECT_TRUE(s_control->serialPortThread->wait(5000));
    ::close(master);

    EXPECT_GT(written, 128 * 1024) << "the line took the flood";
    EXPECT_LT(stall, kStallBoundMs);
    EXPECT_LT(memoryGrown, qint64(32) << 20) << "resident memory grew by " << memoryGrown;
    EXPECT_LT(logGrown, 16 * 1024);
    EXPECT_EQ(lastThree(), expected);
}

// A user settings file that lost its contents (AlreadyRun gone) makes the
// next start a first start: its defaults fill only the keys that are
// missing, so the camera sets and the port a user saved stay.
TEST_F(ControllerTest, AFirstStartOverSavedSettingsFillsOnlyMissingKeys) {
    struct Case {
        const char* label;
        QByteArray userOptionIni;  // the whole file
        const char* comNum;        // expected afterwards
    };
    QByteArray garbage;
    for (int i = 0; i < 512; ++i) {
        garbage.append(static_cast<char>((i * 7919 + 13) % 251));
    }
    const Case cases[] = {
        {"empty", QByteArray(), "COM2"},
        {"garbage", garbage, "COM2"},
        {"flag lost", "[UserOption]\ncomNum=COM7\n", "COM7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestStation station(QStringLiteral("controller-lost-") + c.label);
        station.writeMachineIni("320");
        {
            QSettings cam(station.filePath("Ini/camOption.ini"), QSettings::IniFormat);
            cam.setValue("ZdqCurrentCamSet/Exposure", 123);
            cam.setValue("ZdqCurrentCamSet/SignalAccOpen", false);
            cam.setValue("ZdqDefaultCamSet/Gain", 5);
            cam.setValue("TucsenCurrentCamSet/GainPre", 77);
        }
        {
            QFile ini(station.filePath("Ini/userOption.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.userOptionIni);
        }
        ASSERT_TRUE(s_control->initMachineName());
        EXPECT_EQ(station.todaysLog().count("initVarnuPara."), 1);
        EXPECT_EQ(station.userOption("AlreadyRun").toString(), "true");
        EXPECT_EQ(station.userOption("comNum").toString(), c.comNum);
        QSettings cam(station.filePath("Ini/camOption.ini"), QSettings::IniFormat);
        EXPECT_EQ(cam.value("ZdqCurrentCamSet/Exposure").toInt(), 123);
        EXPECT_EQ(cam.value("ZdqCurrentCamSet/SignalAccOpen").toString(), "false");
        EXPECT_EQ(cam.value("ZdqDefaultCamSet/Gain").toInt(), 5);
        EXPECT_EQ(cam.value("TucsenCurrentCamSet/GainPre").toInt(), 77);
        // Keys the file did not hold get their defaults.
        EXPECT_EQ(cam.value("ZdqCurrentCamSet/Gain").toInt(), 8);
        EXPECT_EQ(cam.value("ZdqDefaultCamSet/Exposure").toInt(), 300);
        EXPECT_EQ(cam.value("ZdqCurrentCamSet/BrightNess").toInt(), 25);
        // The held sets are what the file holds.
        EXPECT_EQ(s_control->camOpt.zdqCurrentCamSet.Exposure, 123);
        EXPECT_EQ(s_control->camOpt.zdqDefaultCamSet.Gain, 5);
    }
}

TEST_F(ControllerTest, LanguageSwitchesTheTranslatorBothWays) {
    TestStation station("controller-language");
    EXPECT_TRUE(s_control->changeLanguage(1));
    EXPECT_EQ(station.userOption("LanguageID").toInt(), 1);
    EXPECT_EQ(s_control->getLanguageID(), 1);
    EXPECT_EQ(QCoreApplication::translate("LoginDialog", "Login"), "Login");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_TRUE(station.todaysLog().contains("removeTranslator."));

    EXPECT_TRUE(s_control->changeLanguage(0));
    EXPECT_EQ(s_control->getLanguageID(), 0);
    EXPECT_EQ(QCoreApplication::translate("LoginDialog", "Login"), QStringLiteral("登录"));
    EXPECT_EQ(QCoreApplication::translate("CI_MainControl", "SerialPort connection error!"),
              QStringLiteral("串口连接错误！"));
    // Qt's own texts: the buttons of message boxes and the file dialog.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("文件名称(&N)："));
    EXPECT_TRUE(station.todaysLog().contains("installTranslator."));
    EXPECT_TRUE(s_control->changeLanguage(1));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

// A language that cannot be stored switches nothing: neither the texts
// (the translator) nor what the pages read to choose their pictures.
TEST_F(ControllerTest, ALanguageThatCannotBeSavedSwitchesNothing) {
    TestStation station("controller-language-unwritable");
    ASSERT_TRUE(s_control->changeLanguage(1));
    const QString ini = station.filePath("Ini/userOption.ini");
    if (!makeUnwritable(ini)) {
        makeWritable(ini);
        GTEST_SKIP() << "this file system cannot make a file unwritable";
    }
    const bool switched = s_control->changeLanguage(0);
    makeWritable(ini);
    EXPECT_FALSE(switched);
    EXPECT_EQ(s_control->userOpt.LanguageID, 1);
    EXPECT_EQ(s_control->getLanguageID(), 1);
    EXPECT_EQ(QCoreApplication::translate("LoginDialog", "Login"), "Login");
    const QString log = station.todaysLog();
    EXPECT_TRUE(log.contains("Settings not saved, " + ini + " cannot be written: "))
        << log.toStdString();
    EXPECT_TRUE(log.contains("LanguageID not saved, the language stays 1")) << log.toStdString();
    EXPECT_FALSE(log.contains("installTranslator."));
}

TEST_F(ControllerTest, SerialErrorsAreLogged) {
    s_control->errorHandle(Err_OpenFail);
    s_control->errorHandle(Err_Unknow);
    EXPECT_TRUE(newLog().contains("    Err_OpenFail\n"));
    EXPECT_TRUE(newLog().contains("    Err_Unknow.\n"));
}

using ControllerDeathTest = ControllerTest;

TEST_F(ControllerDeathTest, ImpossibleValuesAreFatal) {
    qInstallMessageHandler(nullptr);
    TestStation station("controller-fatal", false);
    station.writeMachineIni("330");
    EXPECT_DEATH(s_control->initMachineName(), "Unknow MachineName\\.");
    station.writeMachineIni("320", 5);
    EXPECT_DEATH(s_control->initMachineName(), "Unknow ExperimentType\\.");
    EXPECT_DEATH(s_control->errorHandle(static_cast<Serial_ErrorCode>(2)),
                 "Unknow Serial_ErrorCode\\.");
}

// An impossible language id ends the program but is never saved, so the
// next start is not stuck on it.
TEST_F(ControllerDeathTest, AnImpossibleLanguageIsNotSaved) {
    qInstallMessageHandler(nullptr);
    TestStation station("controller-badlanguage", false);
    station.setUserOption("LanguageID", 1);
    EXPECT_DEATH(EXPECT_FALSE(s_control->changeLanguage(5)), "Unknow LanguageID\\.");
    EXPECT_EQ(station.userOption("LanguageID").toInt(), 1);
}

}  // namespace
