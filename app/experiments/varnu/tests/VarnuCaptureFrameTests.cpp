// The gel/UV capture panel against darkroom-sim: the status sequences at
// construction, the status table, power, lamp and lens buttons as bytes on
// the line, the camera buttons' signals and audit rows behind the re-check,
// capture rights, the model-2 captions and the form itself.
#include "DarkroomSimProcess.h"
#include "ModalDriver.h"
#include "TestStation.h"
#include "VarnuCaptureFrame.h"
#include "VarnuFrame.h"
#include "VarnuTestSupport.h"
#include "Varnu_ImageFrame.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "serial/ASyncSerialPortThread.h"
#include "serial/LightCtrl.h"
#include "settings/CamOpts.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Exercises the Varnu capture panel against a darkroom simulator process reached over the
// controller's serial link, checking the single bytes the panel sends, how it answers status
// bytes, its signals, audit rows, rights, captions and form layout. One simulator, controller and
// station are shared by the whole suite; SetUp returns them to a known state before each test:
// power off, journal cleared, audit table emptied and user options restored. Helpers read the
// simulator's journal of unframed bytes, feed status bytes back through the serial thread and wait
// for delivery, and read the five lamp buttons.
const char* const kLightButtons[] = {"pushButton_WhiteLight", "pushButton_UV302C",
                                     "pushButton_UV302O", "pushButton_UV254", "pushButton_UV365"};

// Filled only while recordDebug is the installed message handler; SetUp clears it before each
// test.
QStringList s_debugMessages;

// Keeps only qDebug-level messages, so warnings and other levels never reach the list.
void recordDebug(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg) {
        s_debugMessages.append(message);
    }
}

// The suite-wide statics are shared by every test, so each test relies on SetUp to undo what an
// earlier one changed on the simulator, the controller or the stored options.
class VarnuCaptureFrameTest : public testing::Test {
  protected:
    // Runs once for the suite: the serial thread must be running before any test constructs a
    // panel, since construction sends its status request at once; the wait gives up after 3 s.
    static void SetUpTestSuite() {
        s_station = englishStation(QStringLiteral("capture-panel"));
        s_control = testerController();
        s_sim = new DarkroomSimProcess(QStringLiteral("capture-link"));
        ASSERT_TRUE(s_sim->start());
        s_control->ConnectToPort(s_sim->linkPath());
        ASSERT_TRUE(waitUntil([] { return s_control->serialPortThread->isRunning(); }, 3000));
    }

    // Closes the port and waits up to 3 s for the serial thread before stopping the simulator, so
    // the thread is not left reading from a link that has gone away.
    static void TearDownTestSuite() {
        s_control->serialPortThread->closePort();
        s_control->serialPortThread->wait(3000);
        EXPECT_TRUE(s_sim->stop());
        delete s_sim;
        s_sim = nullptr;
    }

    // Unmutes first because one test mutes the simulator, and the power switch-off below needs the
    // simulator to answer.
    void SetUp() override {
        s_sim->command(QStringLiteral("unmute"));
        // Every test starts with the instrument off.
        if (s_sim->state(QStringLiteral("power")) == QLatin1String("1")) {
            // 0x02 toggles power, so it is sent only when the simulator reports power on; sending
            // it while off would switch the instrument on.
            LightCtrl::getInstance()->sendRawCmd({0x02});
            ASSERT_TRUE(waitUntil(
                [] { return s_sim->state(QStringLiteral("power")) == QLatin1String("0"); }, 3000));
            settle();
        }
        // Clearing the journal here is what lets buildSettled expect the status request as the
        // first raw byte.
        ASSERT_TRUE(s_sim->command(QStringLiteral("clear")).isEmpty());
        QSqlQuery(QSqlDatabase::database(s_control->auditTrailDB->connectionName()))
            .exec(QStringLiteral("DELETE FROM AuditTrail"));
        // Resets the fields tests change: machine model 0, no main window, capture rights granted,
        // and the accumulated-capture option stored as on, which one test saves as off.
        s_control->machineName = 0;
        s_control->mainWindowShown = false;
        s_control->currentUser->authImgCap = true;
        s_control->camOpt.zdqCurrentCamSet.SignalAccOpen = true;
        EXPECT_TRUE(s_control->camOpt.saveCamOpt(ZdqCurrent_SignalAccOpen));
        s_debugMessages.clear();
    }

    // Builds the panel and waits until the controller answered its status
    // request and the pending switch-off is over (power off on the line).
    void buildSettled() {
        // Construction sends 0x1D first. A failed ASSERT here returns only from this helper, so
        // the calling test keeps running.
        m_panel = std::make_unique<VarnuCaptureFrame>();
        ASSERT_EQ(rawSent(1).value(0), QByteArray(1, '\x1D'));
        settle();
    }

    // Lets the serial thread deliver whatever is on its way.
    static void settle() { QTest::qWait(150); }

    // Records a failure naming the missing button, so a renamed widget is reported by name.
    QPushButton* button(const char* name) {
        auto* found = m_panel->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Unlike button, a missing label is not reported here.
    QLabel* label(const char* name) {
        return m_panel->findChild<QLabel*>(QString::fromLatin1(name));
    }

    // Bytes the simulator received unframed since the last clear, once there
    // are at least `count` of them.
    static QList<QByteArray> rawSent(int count) {
        // Polls the journal for up to 3 s and rebuilds the list on each poll, keeping only entries
        // of kind "raw". After a timeout it returns what it has, even fewer than count, so callers
        // that compare the size or the whole list also catch missing bytes. For example
        // rawSent(1).size() == 1 after a test shows nothing beyond the status request was sent.
        QList<QByteArray> got;
        waitUntil(
            [&] {
                got.clear();
                for (const SimJournalEntry& entry : s_sim->journal()) {
                    if (entry.kind == QLatin1String("raw")) {
                        got.append(entry.bytes);
                    }
                }
                return got.size() >= count;
            },
            3000);
        return got;
    }

    // The simulator's status byte as the station receives it.
    // Sends a status byte and returns once the serial thread has delivered it
    // and the panel has had its turn: a loaded machine may take longer than a
    // fixed pause to read the byte.
    void inject(int byte) {
        // The spy is set up before the byte is sent so that a fast delivery cannot be missed.
        QSignalSpy delivered(s_control->serialPortThread, &ASyncSerialPortThread::readData);
        // Formats the byte as two lowercase hex digits, so 0x0C becomes the command "send 0c".
        ASSERT_TRUE(
            s_sim->command(QStringLiteral("send %1").arg(byte, 2, 16, QLatin1Char('0'))).isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }, 5000));
        settle();
    }

    // Names of the checked light buttons.
    QStringList checkedLights() {
        // Names come back in kLightButtons order, which is the order the expected lists in the
        // tests use.
        QStringList names;
        for (const char* name : kLightButtons) {
            if (button(name)->isChecked()) {
                names << QString::fromLatin1(name);
            }
        }
        return names;
    }
    // True only if all five lamp buttons share the given enabled state; one mismatch gives false.
    bool lightsEnabled(bool enabled) {
        for (const char* name : kLightButtons) {
            if (button(name)->isEnabled() != enabled) {
                return false;
            }
        }
        return true;
    }

    static TestStation* s_station;
    static CI_MainControl* s_control;
    static DarkroomSimProcess* s_sim;
    std::unique_ptr<VarnuCaptureFrame> m_panel;
};

TestStation* VarnuCaptureFrameTest::s_station = nullptr;
CI_MainControl* VarnuCaptureFrameTest::s_control = nullptr;
DarkroomSimProcess* VarnuCaptureFrameTest::s_sim = nullptr;

// SetUp left power off, so the test first switches the simulator on and clears the journal. That
// way the panel is built while the instrument reports power on.
TEST_F(VarnuCaptureFrameTest, BuiltWithPowerOnSwitchesItOffOnceWithoutCheckingPower) {
    LightCtrl::getInstance()->sendRawCmd({0x02});
    ASSERT_TRUE(waitUntil(
        [] { return s_sim->state(QStringLiteral("power")) == QLatin1String("1"); }, 3000));
    settle();
    ASSERT_TRUE(s_sim->command(QStringLiteral("clear")).isEmpty());

    m_panel = std::make_unique<VarnuCaptureFrame>();
    bool powerEverChecked = false;
    // Connected after construction, so this catches any toggle from the status answer that arrives
    // later.
    QObject::connect(button("pushButton_Power"), &QPushButton::toggled,
                     [&](bool on) { powerEverChecked |= on; });
    // Expects exactly the status request and one power toggle: the panel answers the power-on
    // status by switching off, without checking its Power button.
    EXPECT_EQ(rawSent(2), (QList<QByteArray>{QByteArray(1, '\x1D'), QByteArray(1, '\x02')}));
    ASSERT_TRUE(waitUntil(
        [] { return s_sim->state(QStringLiteral("power")) == QLatin1String("0"); }, 3000));
    settle();
    EXPECT_EQ(rawSent(2).size(), 2);
    EXPECT_FALSE(powerEverChecked);
    EXPECT_FALSE(s_control->powerOn);
    EXPECT_TRUE(lightsEnabled(true));
    EXPECT_TRUE(checkedLights().isEmpty());

    // The pending switch-off is over: the next power-on status checks Power.
    inject(0x0C);
    EXPECT_TRUE(button("pushButton_Power")->isChecked());
}

TEST_F(VarnuCaptureFrameTest, BuiltWithPowerOffLeavesTheButtonsAsTheFormSetThem) {
    buildSettled();
    EXPECT_EQ(rawSent(1).size(), 1);
    EXPECT_FALSE(button("pushButton_Power")->isChecked());
    EXPECT_TRUE(lightsEnabled(true));
    EXPECT_TRUE(checkedLights().isEmpty());
    EXPECT_FALSE(s_control->powerOn);
}

// With the simulator muted, the test sends the status bytes itself. Each 0x0C that arrives while
// the switch-off is pending gets another 0x02 and leaves Power unchecked, though powerOn reads
// true. 0x0D, the power-off status, ends the pending state, so the next 0x0C checks Power and
// sends nothing, leaving three bytes.
TEST_F(VarnuCaptureFrameTest, EveryPowerOnWhilePendingIsAnsweredWithAToggle) {
    ASSERT_TRUE(s_sim->command(QStringLiteral("mute")).isEmpty());
    m_panel = std::make_unique<VarnuCaptureFrame>();
    ASSERT_EQ(rawSent(1).size(), 1);
    inject(0x0C);
    inject(0x0C);
    EXPECT_EQ(rawSent(3), (QList<QByteArray>{QByteArray(1, '\x1D'), QByteArray(1, '\x02'),
                                             QByteArray(1, '\x02')}));
    EXPECT_FALSE(button("pushButton_Power")->isChecked());
    EXPECT_TRUE(s_control->powerOn);
    inject(0x0D);
    EXPECT_FALSE(s_control->powerOn);
    EXPECT_TRUE(lightsEnabled(true));
    inject(0x0C);
    EXPECT_TRUE(button("pushButton_Power")->isChecked());
    EXPECT_EQ(rawSent(3).size(), 3);
}

// One row of the status table: a trace title, the lamps checked before the byte, the status byte,
// and the lamps expected checked after it.
struct StatusCase {
    const char* title;
    QStringList checkedBefore;
    int status;
    QStringList checkedAfter;
};

TEST_F(VarnuCaptureFrameTest, LampStatusBytesShowAtMostOneSource) {
    const QString white = QStringLiteral("pushButton_WhiteLight");
    const QString uv1 = QStringLiteral("pushButton_UV302C");
    const QString uv2 = QStringLiteral("pushButton_UV302O");
    const QString uv3 = QStringLiteral("pushButton_UV254");
    const QString uv4 = QStringLiteral("pushButton_UV365");
    // Each open byte leaves only its own lamp checked, even when another lamp showed, while each
    // close byte unchecks only its own lamp. The reset bytes 0x1C and 0x1E leave the lamps as they
    // were.
    const StatusCase cases[] = {
        {"white open", {uv4}, 0x0E, {white}},
        {"white close unchecks only white", {white, uv1}, 0x0F, {uv1}},
        {"uv1 open", {white}, 0x10, {uv1}},
        {"uv1 close", {uv1, uv2}, 0x11, {uv2}},
        {"uv2 open while white shows", {white}, 0x12, {uv2}},
        {"uv2 close", {uv2, uv3}, 0x13, {uv3}},
        {"uv3 open", {uv1}, 0x17, {uv3}},
        {"uv3 close", {uv3, uv4}, 0x18, {uv4}},
        {"uv4 open", {uv3}, 0x19, {uv4}},
        {"uv4 close", {uv4, white}, 0x1A, {white}},
        {"reset finish", {uv1}, 0x1C, {uv1}},
        {"reset start", {uv1}, 0x1E, {uv1}},
    };
    buildSettled();
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Sets the starting checks directly with setChecked, which sends nothing on the line, so
        // only the injected byte can change them.
        for (const char* name : kLightButtons) {
            button(name)->setChecked(c.checkedBefore.contains(QString::fromLatin1(name)));
        }
        inject(c.status);
        EXPECT_EQ(checkedLights(), c.checkedAfter);
    }
    EXPECT_TRUE(s_debugMessages.isEmpty());
}

// Power is first turned on through a status byte, so the test can show that the unknown bytes
// below leave a checked Power and powerOn untouched.
TEST_F(VarnuCaptureFrameTest, UnknownStatusBytesAreLoggedAndChangeNothing) {
    buildSettled();
    inject(0x0C);
    button("pushButton_UV302C")->setChecked(true);
    const bool powerOn = s_control->powerOn;
    // The previous handler is kept so it can be restored once the throttled log line has come out.
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    s_debugMessages.clear();
    // 0x1D is the station's own status request byte; when it is received as a status it counts as
    // unknown.
    for (int status : {0x14, 0x15, 0x16, 0x1B, 0x1D}) {
        SCOPED_TRACE(status);
        inject(status);
        EXPECT_EQ(checkedLights(), QStringList{QStringLiteral("pushButton_UV302C")});
        EXPECT_TRUE(button("pushButton_Power")->isChecked());
        EXPECT_TRUE(lightsEnabled(true));
        EXPECT_EQ(s_control->powerOn, powerOn);
    }
    // The first is logged at once, the other four within a second as one
    // line with their count.
    QTest::qWait(1200);
    qInstallMessageHandler(previous);
    EXPECT_EQ(s_debugMessages.filter(QStringLiteral("Unknow VarnuDataBit.")),
              (QStringList{QStringLiteral("Unknow VarnuDataBit."),
                           QStringLiteral("Unknow VarnuDataBit. (4 bytes)")}));
    EXPECT_EQ(rawSent(1).size(), 1);
}

// Clicking Power sets powerOn at once, before the instrument answers. The button is checked only
// after the simulator reports power on.
TEST_F(VarnuCaptureFrameTest, PowerButtonSendsTheToggleAndFollowsTheInstrument) {
    buildSettled();
    QTest::mouseClick(button("pushButton_Power"), Qt::LeftButton);
    EXPECT_TRUE(s_control->powerOn);
    ASSERT_TRUE(waitUntil(
        [] { return s_sim->state(QStringLiteral("power")) == QLatin1String("1"); }, 3000));
    settle();
    EXPECT_TRUE(button("pushButton_Power")->isChecked());
    EXPECT_TRUE(lightsEnabled(true));

    // UV302O sends 0x03. Clicking Power off then disables and unchecks the lamps at once and sends
    // the 0x02 toggle; it does not send a lamp-off byte first.
    QTest::mouseClick(button("pushButton_UV302O"), Qt::LeftButton);
    QTest::mouseClick(button("pushButton_Power"), Qt::LeftButton);
    EXPECT_FALSE(s_control->powerOn);
    EXPECT_TRUE(lightsEnabled(false));
    EXPECT_TRUE(checkedLights().isEmpty());
    ASSERT_TRUE(waitUntil(
        [] { return s_sim->state(QStringLiteral("power")) == QLatin1String("0"); }, 3000));
    settle();
    EXPECT_FALSE(button("pushButton_Power")->isChecked());
    EXPECT_EQ(rawSent(4), (QList<QByteArray>{QByteArray(1, '\x1D'), QByteArray(1, '\x02'),
                                             QByteArray(1, '\x03'), QByteArray(1, '\x02')}));
}

// The same byte toggles each lamp both on and off. sent counts the journal: 2 after the status
// request and the power toggle, so the first white click must put 0x05 at index 2.
TEST_F(VarnuCaptureFrameTest, LampButtonsSendOneToggleForOnAndForOff) {
    const std::pair<const char*, char> lamps[] = {{"pushButton_WhiteLight", 0x05},
                                                  {"pushButton_UV302C", 0x04},
                                                  {"pushButton_UV302O", 0x03},
                                                  {"pushButton_UV254", 0x15},
                                                  {"pushButton_UV365", 0x16}};
    buildSettled();
    QTest::mouseClick(button("pushButton_Power"), Qt::LeftButton);
    settle();
    // A lamp that shows lit before the clicks: the first click unchecks it.
    button("pushButton_UV365")->setChecked(true);
    int sent = 2;
    for (const auto& lamp : lamps) {
        SCOPED_TRACE(lamp.first);
        QTest::mouseClick(button(lamp.first), Qt::LeftButton);
        // The check shows right after the click, and the simulator's status that follows keeps the
        // same single lamp checked.
        EXPECT_EQ(checkedLights(), QStringList{QString::fromLatin1(lamp.first)});
        ++sent;
        EXPECT_EQ(rawSent(sent).value(sent - 1), QByteArray(1, lamp.second));
        settle();
        EXPECT_EQ(checkedLights(), QStringList{QString::fromLatin1(lamp.first)});

        QTest::mouseClick(button(lamp.first), Qt::LeftButton);
        ++sent;
        EXPECT_EQ(rawSent(sent).value(sent - 1), QByteArray(1, lamp.second));
        settle();
        EXPECT_TRUE(checkedLights().isEmpty());
    }
    // Every lamp was toggled on and then off, so the simulator ends with no lamp lit.
    EXPECT_EQ(s_sim->state(QStringLiteral("light")), QStringLiteral("none"));
}

TEST_F(VarnuCaptureFrameTest, LensButtonsSendTheirMotionOnPressAndStopOnRelease) {
    // Each press sends one motion byte and each release sends 0x14, the stop. sent starts at 1 for
    // the status request; for FocusIn the press makes 2 bytes, the second being 0x08, and the
    // release makes 3, the third being 0x14.
    const std::pair<const char*, char> lens[] = {
        {"pushButton_FocusIn", 0x08}, {"pushButton_FocusOut", 0x09}, {"pushButton_ZoomIn", 0x06},
        {"pushButton_ZoomOut", 0x07}, {"pushButton_IrisIn", 0x0A},   {"pushButton_IrisOut", 0x0B}};
    buildSettled();
    int sent = 1;
    for (const auto& motion : lens) {
        SCOPED_TRACE(motion.first);
        QTest::mousePress(button(motion.first), Qt::LeftButton);
        sent += 1;
        // Holding for 300 ms and then checking the exact count shows that a held button sends its
        // motion once, not repeatedly.
        QTest::qWait(300);
        const QList<QByteArray> pressed = rawSent(sent);
        EXPECT_EQ(pressed.size(), sent);
        EXPECT_EQ(pressed.value(sent - 1), QByteArray(1, motion.second));
        QTest::mouseRelease(button(motion.first), Qt::LeftButton);
        sent += 1;
        QTest::qWait(100);
        const QList<QByteArray> got = rawSent(sent);
        EXPECT_EQ(got.size(), sent);
        EXPECT_EQ(got.value(sent - 1), QByteArray(1, '\x14'));
    }
}

TEST_F(VarnuCaptureFrameTest, CameraButtonsEmitInOrderAndWriteTheirAuditRows) {
    buildSettled();
    QStringList events;
    VarnuCaptureFrame* panel = m_panel.get();
    // The handler stands in for the settings panel. The capture audit row reads these values, so
    // savePara has to be emitted before that row is written.
    QObject::connect(panel, &VarnuCaptureFrame::savePara, [&] {
        events << QStringLiteral("savePara");
        // What the settings panel stores when asked.
        ZdqCamSet& set = s_control->camOpt.zdqCurrentCamSet;
        set.Exposure = 300;
        set.Gain = 12;
        set.BrightNess = 40;
        set.Contrast = 55;
        set.Gamma = 100;
    });
    QObject::connect(panel, &VarnuCaptureFrame::sig_PreviewClick,
                     [&] { events << QStringLiteral("preview"); });
    QObject::connect(panel, &VarnuCaptureFrame::sig_CaptureClick,
                     [&] { events << QStringLiteral("capture"); });
    QObject::connect(panel, &VarnuCaptureFrame::sig_AccCaptureClick,
                     [&] { events << QStringLiteral("acc"); });
    QObject::connect(panel, &VarnuCaptureFrame::sig_AutoFocusClick,
                     [&] { events << QStringLiteral("af"); });
    QObject::connect(panel, &VarnuCaptureFrame::sig_AutoExposureClick,
                     [&] { events << QStringLiteral("ae"); });
    QObject::connect(panel, &VarnuCaptureFrame::sig_ShowToolFrame,
                     [&] { events << QStringLiteral("show"); });
    QObject::connect(panel, &VarnuCaptureFrame::sig_HideToolFrame,
                     [&] { events << QStringLiteral("hide"); });
    // SetUp left mainWindowShown false, so the capture clicks here go through without the dialog
    // that the next test drives.
    m_panel->show();
    for (const char* name : {"pushButton_Preview", "pushButton_AutoFocus",
                             "pushButton_AutoExposure", "pushButton_Capture",
                             "pushButton_AccCapture", "pushButton_Setting", "pushButton_Setting"}) {
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    // savePara comes before preview, capture and accumulated capture, but not before autofocus or
    // auto exposure. Two Setting clicks give show and then hide.
    EXPECT_EQ(events, (QStringList{"savePara", "preview", "af", "ae", "savePara", "capture",
                                   "savePara", "acc", "show", "hide"}));
    // Audit rows are stored in two languages, here read as indices 0 and 1. The capture row
    // carries the values the savePara handler stored; the Setting clicks write no row.
    EXPECT_EQ(
        auditContents(0),
        (QStringList{"点击预览", "点击自动对焦", "点击自动曝光",
                     "点击采集: 曝光: 300 增益: 12 亮度: 40 对比: 55 伽马: 100", "点击积分采集"}));
    EXPECT_EQ(auditContents(1),
              (QStringList{"Clicked PreView", "Click Autofocus", "Click Automatic Exposure",
                           "Click Capture: Exposure: 300 Gain: 12 Brightness: 40 Contrast: 55 "
                           "Gamma: 100",
                           "Click AccCapture"}));
    EXPECT_EQ(rawSent(1).size(), 1);
}

TEST_F(VarnuCaptureFrameTest, ARefusedReCheckSendsNothingAndWritesNoRow) {
    buildSettled();
    m_panel->show();
    // A shown main window together with the isCheckLogin option turned off brings up the dialog
    // that this test rejects.
    s_control->mainWindowShown = true;
    s_station->setUserOption(QStringLiteral("isCheckLogin"), 0);
    int emitted = 0;
    QObject::connect(m_panel.get(), &VarnuCaptureFrame::savePara, [&] { ++emitted; });
    QObject::connect(m_panel.get(), &VarnuCaptureFrame::sig_CaptureClick, [&] { ++emitted; });
    QObject::connect(m_panel.get(), &VarnuCaptureFrame::sig_AccCaptureClick, [&] { ++emitted; });
    for (const char* name : {"pushButton_Capture", "pushButton_AccCapture"}) {
        SCOPED_TRACE(name);
        // A new driver for each button. pendingSteps() of 0 shows that the dialog did come up and
        // the reject step ran.
        ModalDriver driver;
        driver.onDialog([](QDialog* dialog) { dialog->reject(); });
        QTest::mouseClick(button(name), Qt::LeftButton);
        EXPECT_EQ(driver.pendingSteps(), 0);
    }
    // The option lives on the shared station, so it is set back for the tests that follow.
    s_station->setUserOption(QStringLiteral("isCheckLogin"), 1);
    EXPECT_EQ(emitted, 0);
    EXPECT_TRUE(auditContents(0).isEmpty());
    EXPECT_TRUE(auditContents(1).isEmpty());
}

TEST_F(VarnuCaptureFrameTest, CaptureRightsAreTakenOnEveryShow) {
    buildSettled();
    // Going false, true and then false shows the rights are read again on every show, in both
    // directions, not only once at construction.
    for (bool right : {false, true, false}) {
        SCOPED_TRACE(right);
        s_control->currentUser->authImgCap = right;
        m_panel->show();
        EXPECT_EQ(button("pushButton_Capture")->isEnabled(), right);
        EXPECT_EQ(button("pushButton_AccCapture")->isEnabled(), right);
        m_panel->hide();
    }
}

TEST_F(VarnuCaptureFrameTest, AccumulatedCaptureFollowsTheStoredOptionAndTheRelay) {
    // The off value is stored and the in-memory field then set back to on. A hidden button
    // afterwards shows the panel reads the stored option; SetUp stores on again for later tests.
    s_control->camOpt.zdqCurrentCamSet.SignalAccOpen = false;
    EXPECT_TRUE(s_control->camOpt.saveCamOpt(ZdqCurrent_SignalAccOpen));
    s_control->camOpt.zdqCurrentCamSet.SignalAccOpen = true;
    buildSettled();
    EXPECT_TRUE(button("pushButton_AccCapture")->isHidden());
    // updateButtonHandle shows or hides the accumulated-capture button whatever the option said at
    // construction.
    m_panel->updateButtonHandle(true);
    EXPECT_FALSE(button("pushButton_AccCapture")->isHidden());
    m_panel->updateButtonHandle(false);
    EXPECT_TRUE(button("pushButton_AccCapture")->isHidden());
}

TEST_F(VarnuCaptureFrameTest, LampCaptionsByModelSurviveALanguageChange) {
    struct ModelCase {
        int machine;
        QString first;
        QString second;
        bool fourLamps;
    };
    // Models 0 and 1 keep the UV captions and all four UV lamps. Model 2 renames the first two and
    // hides UV254 and UV365 along with their labels.
    const ModelCase cases[] = {{0, "UV302C", "UV302O", true},
                               {1, "UV302C", "UV302O", true},
                               {2, "Blue-C", "Blue-O", false}};
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.machine);
        s_control->machineName = c.machine;
        buildSettled();
        // The second round runs after a LanguageChange, which checks that retranslating the form
        // does not bring back the form's own captions or show the hidden lamps.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(label("label_UV302C")->text(), c.first);
            EXPECT_EQ(label("label_UV302O")->text(), c.second);
            for (const char* name : {"pushButton_UV254", "pushButton_UV365"}) {
                EXPECT_EQ(button(name)->isHidden(), !c.fourLamps);
            }
            for (const char* name : {"label_UV254", "label_UV365"}) {
                EXPECT_EQ(label(name)->isHidden(), !c.fourLamps);
            }
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(m_panel.get(), &change);
        }
        // The panel is destroyed and the journal cleared so that the next buildSettled again finds
        // its 0x1D at index 0.
        m_panel.reset();
        ASSERT_TRUE(s_sim->command(QStringLiteral("clear")).isEmpty());
    }
}

TEST_F(VarnuCaptureFrameTest, ChineseShowsTranslatedTextsAndKeepsTheModelCaptions) {
    QTranslator chinese;
    // The translator comes from a Qt resource; installing it posts a LanguageChange, which
    // processEvents then delivers to the panel.
    ASSERT_TRUE(chinese.load(QStringLiteral(":/en_CN.qm")));
    for (int machine : {0, 2}) {
        SCOPED_TRACE(machine);
        s_control->machineName = machine;
        buildSettled();
        ASSERT_TRUE(QCoreApplication::installTranslator(&chinese));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_panel->findChild<QGroupBox*>(QStringLiteral("groupBox_Lens"))->title(),
                  QStringLiteral("镜头"));
        EXPECT_EQ(label("label_Power")->text(), QStringLiteral("电源"));
        // Model 2's captions are translated along with the rest of the form, while the UV captions
        // of the other models stay as they are.
        EXPECT_EQ(label("label_UV302C")->text(),
                  machine == 2 ? QStringLiteral("蓝光-C") : QStringLiteral("UV302C"));
        EXPECT_EQ(label("label_UV302O")->text(),
                  machine == 2 ? QStringLiteral("蓝光-O") : QStringLiteral("UV302O"));
        EXPECT_EQ(button("pushButton_UV254")->isHidden(), machine == 2);
        // Removing the translator triggers another LanguageChange, and the form goes back to
        // English.
        QCoreApplication::removeTranslator(&chinese);
        QCoreApplication::processEvents();
        EXPECT_EQ(label("label_Power")->text(), QStringLiteral("Power"));
        m_panel.reset();
        ASSERT_TRUE(s_sim->command(QStringLiteral("clear")).isEmpty());
    }
}

TEST_F(VarnuCaptureFrameTest, TimeoutShutDownUnchecksPowerAndDisablesTheLights) {
    buildSettled();
    inject(0x0C);
    // 0x0C turns Power on and 0x10 lights UV302C, so the shut-down has a checked power button and
    // a lit lamp to clear.
    inject(0x10);
    ASSERT_TRUE(button("pushButton_Power")->isChecked());
    // The controller's timeout has already switched the instrument off itself, so the panel only
    // updates its buttons and sends no byte.
    emit s_control->timeoutShutDown();
    EXPECT_FALSE(button("pushButton_Power")->isChecked());
    EXPECT_TRUE(lightsEnabled(false));
    EXPECT_TRUE(checkedLights().isEmpty());
    EXPECT_EQ(rawSent(1).size(), 1);
}

TEST_F(VarnuCaptureFrameTest, ResettingThePanelSwitchesPowerAndSettingsOff) {
    buildSettled();
    int hideSignals = 0;
    QObject::connect(m_panel.get(), &VarnuCaptureFrame::sig_HideToolFrame, [&] { ++hideSignals; });
    // setChecked emits no clicked signal, so the tool frame was never shown; the reset unchecks
    // Setting without emitting sig_HideToolFrame.
    button("pushButton_Setting")->setChecked(true);
    QTest::mouseClick(button("pushButton_Power"), Qt::LeftButton);
    settle();
    // With power on, the reset sends one 0x02, clears powerOn and unchecks and disables the lamps.
    m_panel->resetFunsFrameHandle();
    EXPECT_FALSE(button("pushButton_Setting")->isChecked());
    EXPECT_EQ(hideSignals, 0);
    EXPECT_FALSE(button("pushButton_Power")->isChecked());
    EXPECT_FALSE(s_control->powerOn);
    EXPECT_TRUE(lightsEnabled(false));
    EXPECT_EQ(rawSent(3), (QList<QByteArray>{QByteArray(1, '\x1D'), QByteArray(1, '\x02'),
                                             QByteArray(1, '\x02')}));
    // Without power on, a reset sends nothing.
    m_panel->resetFunsFrameHandle();
    settle();
    EXPECT_EQ(rawSent(3).size(), 3);
}

TEST_F(VarnuCaptureFrameTest, ThePageHoldsThePanelInItsFunctionColumn) {
    // The page builds its own panel, which sends its status request. SetUp's journal clear keeps
    // that byte from reaching other tests.
    VarnuFrame page;
    auto* panel = page.findChild<VarnuCaptureFrame*>(QStringLiteral("frame_VarnuCapture"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget()->objectName(), QStringLiteral("frame_Funcs"));
    settle();
    // The image frame's reset reaches the panel.
    auto* setting = panel->findChild<QPushButton*>(QStringLiteral("pushButton_Setting"));
    setting->setChecked(true);
    // The image frame's reset signal reaches the panel and unchecks Setting.
    emit page.imageFrame()->sig_ResetFuncsFrame();
    EXPECT_FALSE(setting->isChecked());
}

// Expected properties of one form widget: its class, the object name of its parent, its geometry,
// whether it is checkable, and the caption a label or group box shows.
struct FormRow {
    const char* name;
    const char* className;
    const char* parent;
    QRect geometry;
    bool checkable;
    const char* text;
};

TEST_F(VarnuCaptureFrameTest, FormBuildsTheSpecifiedWidgets) {
    const FormRow rows[] = {
        {"groupBox_Camera", "QGroupBox", "VarnuCaptureFrame", {30, 30, 210, 80}, false, "Camera"},
        {"pushButton_Preview", "QPushButton", "groupBox_Camera", {10, 20, 90, 50}, false, ""},
        {"pushButton_Setting", "QPushButton", "groupBox_Camera", {110, 20, 90, 50}, true, ""},
        {"groupBox_Light", "QGroupBox", "VarnuCaptureFrame", {30, 290, 210, 160}, false, "Light"},
        {"pushButton_Power", "QPushButton", "groupBox_Light", {10, 30, 60, 40}, true, ""},
        {"pushButton_WhiteLight", "QPushButton", "groupBox_Light", {75, 30, 60, 40}, true, ""},
        {"pushButton_UV302C", "QPushButton", "groupBox_Light", {10, 90, 60, 40}, true, ""},
        {"label_Power", "QLabel", "groupBox_Light", {10, 70, 60, 20}, false, "Power"},
        {"label_White", "QLabel", "groupBox_Light", {75, 70, 60, 20}, false, "White"},
        {"label_UV302C", "QLabel", "groupBox_Light", {5, 130, 70, 20}, false, "UV302C"},
        {"pushButton_UV365", "QPushButton", "groupBox_Light", {140, 90, 60, 40}, true, ""},
        {"label_UV365", "QLabel", "groupBox_Light", {140, 130, 60, 20}, false, "UV365"},
        {"pushButton_UV302O", "QPushButton", "groupBox_Light", {75, 90, 60, 40}, true, ""},
        {"label_UV302O", "QLabel", "groupBox_Light", {70, 130, 70, 20}, false, "UV302O"},
        {"pushButton_UV254", "QPushButton", "groupBox_Light", {140, 30, 60, 40}, true, ""},
        {"label_UV254", "QLabel", "groupBox_Light", {140, 70, 60, 20}, false, "UV254"},
        {"groupBox_Capture",
         "QGroupBox",
         "VarnuCaptureFrame",
         {30, 550, 210, 80},
         false,
         "Capture"},
        {"pushButton_Capture", "QPushButton", "groupBox_Capture", {10, 20, 90, 50}, false, ""},
        {"pushButton_AccCapture", "QPushButton", "groupBox_Capture", {110, 20, 90, 50}, false, ""},
        {"label_CurMode", "QLabel", "VarnuCaptureFrame", {30, 0, 210, 30}, false, "Varnu"},
        {"groupBox_Lens", "QGroupBox", "VarnuCaptureFrame", {30, 120, 210, 160}, false, "Lens"},
        {"pushButton_FocusIn", "QPushButton", "groupBox_Lens", {10, 60, 60, 40}, false, ""},
        {"pushButton_FocusOut", "QPushButton", "groupBox_Lens", {10, 110, 60, 40}, false, ""},
        {"pushButton_ZoomOut", "QPushButton", "groupBox_Lens", {75, 110, 60, 40}, false, ""},
        {"pushButton_ZoomIn", "QPushButton", "groupBox_Lens", {75, 60, 60, 40}, false, ""},
        {"pushButton_IrisOut", "QPushButton", "groupBox_Lens", {140, 110, 60, 40}, false, ""},
        {"pushButton_IrisIn", "QPushButton", "groupBox_Lens", {140, 60, 60, 40}, false, ""},
        {"label_Focus", "QLabel", "groupBox_Lens", {10, 20, 60, 40}, false, "Focus"},
        {"label_Iris", "QLabel", "groupBox_Lens", {140, 20, 60, 40}, false, "Iris"},
        {"label_Zoom", "QLabel", "groupBox_Lens", {75, 20, 60, 40}, false, "Zoom"},
        {"groupBox_AutoMode",
         "QGroupBox",
         "VarnuCaptureFrame",
         {30, 460, 210, 80},
         false,
         "Auto Mode"},
        {"pushButton_AutoFocus", "QPushButton", "groupBox_AutoMode", {10, 20, 90, 50}, false, ""},
        {"pushButton_AutoExposure",
         "QPushButton",
         "groupBox_AutoMode",
         {110, 20, 90, 50},
         false,
         ""},
    };
    buildSettled();
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("VarnuCaptureFrame"));
    EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("Frame"));
    // Direct children in creation order: the form's top-level widgets.
    QStringList created;
    // findChildren searches recursively by default, depth first, so each group box is followed by
    // its own widgets, which is the order of the rows. Equality also means the panel has no
    // widgets beyond these.
    for (QObject* child : m_panel->findChildren<QWidget*>()) {
        created << child->objectName();
    }
    QStringList declared;
    for (const FormRow& row : rows) {
        declared << QString::fromLatin1(row.name);
    }
    EXPECT_EQ(created, declared);
    for (const FormRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* widget = m_panel->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        EXPECT_EQ(widget->geometry(), row.geometry);
        if (auto* push = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(push->isCheckable(), row.checkable);
            // Buttons have neither text nor icon in the form.
            EXPECT_TRUE(push->text().isEmpty());
            EXPECT_TRUE(push->icon().isNull());
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(box->title(), QString::fromLatin1(row.text));
        } else if (auto* text = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(text->text(), QString::fromLatin1(row.text));
            EXPECT_EQ(text->alignment(), Qt::AlignCenter);
        }
    }
    const QStringList tabOrder = {
        "pushButton_Preview",      "pushButton_Setting", "pushButton_FocusIn",
        "pushButton_ZoomIn",       "pushButton_IrisIn",  "pushButton_FocusOut",
        "pushButton_ZoomOut",      "pushButton_IrisOut", "pushButton_Power",
        "pushButton_WhiteLight",   "pushButton_UV254",   "pushButton_UV302C",
        "pushButton_UV302O",       "pushButton_UV365",   "pushButton_AutoFocus",
        "pushButton_AutoExposure", "pushButton_Capture", "pushButton_AccCapture"};
    // The focus chain from the first button, without the widgets that take
    // no tab focus (labels, group boxes).
    QStringList chain;
    // Follows nextInFocusChain from Preview until it comes back to Preview. The cap of 40 stops
    // the loop if the chain never returns there.
    QWidget* at = button("pushButton_Preview");
    do {
        if (at->focusPolicy() & Qt::TabFocus) {
            chain << at->objectName();
        }
        at = at->nextInFocusChain();
    } while (at != button("pushButton_Preview") && chain.size() < 40);
    EXPECT_EQ(chain, tabOrder);
}

}  // namespace
