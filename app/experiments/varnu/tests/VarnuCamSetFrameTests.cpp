// The gel/UV camera-settings panel on the real SDK over a simulated camera:
// resolution items and ranges by model, ranges from the camera (and none
// clamping a stored value while no camera answers), values sent at once or,
// for the slider, on release, the automatic-exposure time shown without
// sending, the exposure bounded by what the camera takes at the preview's
// resolution, Save and Reset behind the re-check with their boxes and audit
// rows, and the form itself.
#include "EventWait.h"
#include "FileFaults.h"
#include "ModalDriver.h"
#include "SetExposureThread.h"
#include "TestStation.h"
#include "VarnuCamSetFrame.h"
#include "VarnuTestSupport.h"
#include "camera/PreviewSurface.h"
#include "camera/ZdqCameraCtrl.h"
#include "camera/ZdqPreviewThread.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "mlusbimager_control.h"
#include "settings/CamOpts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <atomic>
#include <thread>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Passed to mlsim_profile_default as the profile every plugged camera in this file starts from.
constexpr int kMono1280 = 1;

// The current set each test starts from. It matches the defaults in SetUp on Exposure (300) and
// Gain (8), but differs on BrightNess, Contrast, Gamma, SignalAccNum and SignalAccOpen, so a test
// can tell which of the two sets the file or the panel holds. Resolution 0 is the first combo
// item, "1064*850" on Varnu_320.
ZdqCamSet storedSet() {
    ZdqCamSet set;
    set.Resolution = 0;
    set.Exposure = 300;
    set.Gain = 8;
    set.BrightNess = 25;
    set.Contrast = 10;
    set.Gamma = 1;
    set.Mirror = false;
    set.Flip = false;
    set.SignalAccNum = 3;
    set.SignalAccOpen = true;
    return set;
}

// One station and one controller serve the whole suite through static pointers. Each test starts
// from the same state: Varnu_320, both sets written to the settings file, and an empty AuditTrail
// table.
class VarnuCamSetFrameTest : public testing::Test {
  protected:
    // Runs once per suite. The static helpers camera() and plug() read these pointers, so they
    // must be set before any test body runs.
    static void SetUpTestSuite() {
        s_station = englishStation(QStringLiteral("camset-panel"));
        s_control = testerController();
    }

    // The main window starts as not shown. ARefusedReCheckChangesNothing turns this on to make the
    // re-check dialog appear, and this line puts it back for the next test.
    void SetUp() override {
        s_control->machineName = Varnu_320;
        s_control->mainWindowShown = false;
        s_control->camOpt.zdqCurrentCamSet = storedSet();
        // The current set is saved to the file before the defaults. Tests that read fileSet()
        // compare against storedSet(), so a failed save here would make those comparisons mean
        // nothing.
        EXPECT_TRUE(s_control->camOpt.saveZdqCurrentCamSet());
        ZdqCamSet defaults = storedSet();
        // Exposure and Gain are set to the same values as storedSet().
        // ResetShowsAndStoresTheDefaultsOnModel1 expects 300 and 8 after Reset for this reason.
        defaults.Exposure = 300;
        defaults.Gain = 8;
        defaults.BrightNess = 20;
        defaults.Contrast = 12;
        defaults.Gamma = 2;
        defaults.SignalAccNum = 2;
        defaults.SignalAccOpen = false;
        s_control->camOpt.zdqDefaultCamSet = defaults;
        EXPECT_TRUE(s_control->camOpt.saveZdqDefaultCamSet());
        // Uses the audit database's own connection name, so the rows deleted are the ones
        // auditContents reads. No earlier test's Save or Reset row can be counted.
        QSqlQuery(QSqlDatabase::database(s_control->auditTrailDB->connectionName()))
            .exec(QStringLiteral("DELETE FROM AuditTrail"));
    }

    // Teardown runs in reverse order of setup: the panel is destroyed first, then the SDK is
    // closed, then every simulated device is unplugged. The next test can then plug at index 0
    // again.
    void TearDown() override {
        m_panel.reset();
        camera()->ZDQ_UnInit();
        mlsim_unplug_all();
    }

    static ZdqCameraCtrl* camera() { return s_control->zdqCameraCtrl; }

    // MLSIM_TIMING_INSTANT sets the simulated camera's timing. The ASSERT_EQ here stops only
    // plug() itself, not the calling test, because gtest fatal assertions return from the function
    // they are in.
    static void plug() {
        MlSimProfile profile{};
        mlsim_profile_default(kMono1280, &profile);
        profile.timing = MLSIM_TIMING_INSTANT;
        ASSERT_EQ(mlsim_plug(0, &profile), 1);
    }

    // Assigning the new panel deletes whatever panel m_panel held before. Tests that call build()
    // in a loop therefore get a fresh panel for each case.
    void build() { m_panel = std::make_unique<VarnuCamSetFrame>(); }

    // The SDK open as a running preview has it, the camera at the stored
    // exposure (the simulated camera takes up to about half a second).
    static void openSdk() {
        camera()->ZDQ_Init();
        ASSERT_EQ(camera()->ZDQ_DeviceGetCount(), 1);
        // The exposure is set straight on the camera, not through the panel. A test can then read
        // 300 back without any expChange having been emitted.
        camera()->ZDQ_SetParam(0, ZDQ_EXPOSURE, storedSet().Exposure);
    }

    // The value starts at INT_MIN, so a read that fails or leaves it untouched shows up as a
    // number no control can hold. The return value of ZDQ_GetParam is ignored.
    static int onCamera(ZDQ_PARAM param) {
        int value = std::numeric_limits<int>::min();
        camera()->ZDQ_GetParam(0, param, &value);
        return value;
    }

    // The call counts as a success only when it returns 1. If it returns anything else, the
    // failure is recorded and both bounds stay 0.
    static std::pair<int, int> rangeOnCamera(ZDQ_PARAM param) {
        int minimum = 0;
        int maximum = 0;
        EXPECT_EQ(camera()->ZDQ_GetParamRange(0, param, &minimum, &maximum), 1);
        return {minimum, maximum};
    }

    // The current set as the camera settings file holds it.
    static ZdqCamSet fileSet() {
        // Uses a separate CamOpts instead of s_control->camOpt. The result is what is on disk, not
        // the controller's in-memory set, which the panel or another thread may have changed.
        CamOpts reader;
        reader.loadZdqCurrentCamSet();
        return reader.zdqCurrentCamSet;
    }

    template <typename T>
    T* child(const char* name) {
        // Looks the child up by object name, searching recursively. A missing child records a
        // failure naming it but still returns the null pointer.
        T* found = m_panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QSpinBox* spin(const char* name) { return child<QSpinBox>(name); }
    QSlider* slider() { return child<QSlider>("horizontalSlider_Exposure"); }

    static TestStation* s_station;
    static CI_MainControl* s_control;
    std::unique_ptr<VarnuCamSetFrame> m_panel;
};

// Static members of a class are defined once outside it. SetUpTestSuite fills them.
TestStation* VarnuCamSetFrameTest::s_station = nullptr;
CI_MainControl* VarnuCamSetFrameTest::s_control = nullptr;

// A preview thread reloads the current set as it starts, while the user may
// already store new values for the next preview: no store is lost to such a
// load (a load between taking the controls and writing the file put the
// file's older set back, and that was written).
TEST_F(VarnuCamSetFrameTest, AStoreBeforeAPreviewIsNotUndoneByAPreviewThreadsLoad) {
    // A second thread reloads the current set in a tight loop while the main thread stores 190
    // sets: 19 gammas times 10 rounds. The gain moves as 1 + (round + gamma + 9) % 30. For
    // example, gamma -9 at round 0 gives 1, and gamma 9 at round 9 gives 28. Each store therefore
    // differs from the one before.
    build();
    std::atomic<bool> stop{false};
    std::thread previewStarts([&] {
        while (!stop) {
            s_control->camOpt.loadZdqCurrentCamSet();
        }
    });
    // Lost stores are counted instead of asserted one by one. A failure then reports how many of
    // the 190 came back wrong.
    int lost = 0;
    for (int gamma = -9; gamma <= 9; ++gamma) {
        for (int round = 0; round < 10; ++round) {
            spin("spinBox_Gamma")->setValue(gamma);
            spin("spinBox_Gain")->setValue(1 + (round + gamma + 9) % 30);
            m_panel->saveParaHandle();
            const ZdqCamSet file = fileSet();
            if (file.Gamma != gamma || file.Gain != spin("spinBox_Gain")->value()) {
                ++lost;
            }
        }
    }
    // The flag must be set before join, or the loader never leaves its loop and join blocks
    // forever.
    stop = true;
    previewStarts.join();
    EXPECT_EQ(lost, 0);
}

TEST_F(VarnuCamSetFrameTest, ResolutionItemsAndExposureRangeFollowTheModel) {
    // Lists each model's four resolution texts and its largest exposure, which both the slider and
    // the box must take as their maximum.
    struct ModelCase {
        int machine;
        QStringList items;
        int maxExposure;
    };
    const ModelCase cases[] = {
        {Varnu_320, {"1064*850", "532*425", "266*212", "133*106"}, 2000},
        {Varnu_520, {"2592*1944", "1296*972", "648*486", "324*243"}, 7000},
        {Varnu_550, {"2592*1944", "1296*972", "648*486", "324*243"}, 7000},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.machine);
        s_control->machineName = c.machine;
        build();
        auto* combo = child<QComboBox>("comboBox_Resolution");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
            // The item data is the item's own index. A stored Resolution of n therefore selects
            // the nth text.
            EXPECT_EQ(combo->itemData(i).toInt(), i);
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(slider()->minimum(), 0);
        EXPECT_EQ(slider()->maximum(), c.maxExposure);
        EXPECT_EQ(spin("spinBox_Exposure")->maximum(), c.maxExposure);
        // Tracking is off, so dragging changes only the slider position. The value, and with it
        // any send, waits for release.
        EXPECT_FALSE(slider()->hasTracking());
        auto* accumulated = spin("spinBox_SignalAccNum");
        // QSpinBox clamps a value below its minimum. Setting 1 and reading 2 shows the
        // accumulation count cannot go below 2.
        accumulated->setValue(1);
        EXPECT_EQ(accumulated->value(), 2);
        m_panel.reset();
    }
}

TEST_F(VarnuCamSetFrameTest, RangesComeFromTheCameraAndTheStoredSetIsShown) {
    plug();
    // The camera is plugged before the panel is built, so the panel finds ranges while it is
    // constructed. openSdk only runs afterwards, to read the same ranges back for comparison.
    build();
    EXPECT_TRUE(m_panel->paramRangesKnown());
    openSdk();
    // The gain box is compared with the ZDQ_RED range. Each other box is compared with the
    // parameter of the same name.
    const std::pair<const char*, ZDQ_PARAM> boxes[] = {{"spinBox_Gain", ZDQ_RED},
                                                       {"spinBox_BrightNess", ZDQ_BRIGHTNESS},
                                                       {"spinBox_Contrast", ZDQ_CONTRAST},
                                                       {"spinBox_Gamma", ZDQ_GAMMA}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.first);
        const std::pair<int, int> range = rangeOnCamera(box.second);
        EXPECT_EQ(spin(box.first)->minimum(), range.first);
        EXPECT_EQ(spin(box.first)->maximum(), range.second);
    }
    const ZdqCamSet set = storedSet();
    EXPECT_EQ(child<QComboBox>("comboBox_Resolution")->currentText(), QStringLiteral("1064*850"));
    EXPECT_EQ(slider()->value(), set.Exposure);
    EXPECT_EQ(spin("spinBox_Exposure")->value(), set.Exposure);
    EXPECT_EQ(spin("spinBox_Gain")->value(), set.Gain);
    EXPECT_EQ(spin("spinBox_BrightNess")->value(), set.BrightNess);
    EXPECT_EQ(spin("spinBox_Contrast")->value(), set.Contrast);
    EXPECT_EQ(spin("spinBox_Gamma")->value(), set.Gamma);
    EXPECT_EQ(spin("spinBox_SignalAccNum")->value(), set.SignalAccNum);
    EXPECT_TRUE(child<QCheckBox>("checkBox_SigAccOpen")->isChecked());
}

TEST_F(VarnuCamSetFrameTest, WithoutCameraNoStoredValueIsClampedUntilTheCameraIsFound) {
    // No camera is plugged, so the panel has no ranges to clamp against. saveParaHandle must write
    // storedSet's values back unchanged.
    build();
    EXPECT_FALSE(m_panel->paramRangesKnown());
    m_panel->saveParaHandle();
    const ZdqCamSet file = fileSet();
    const ZdqCamSet set = storedSet();
    EXPECT_EQ(file.Gain, set.Gain);
    EXPECT_EQ(file.BrightNess, set.BrightNess);
    EXPECT_EQ(file.Contrast, set.Contrast);
    EXPECT_EQ(file.Gamma, set.Gamma);
    EXPECT_EQ(file.Exposure, set.Exposure);

    // A preview finds the camera: the ranges are the camera's from then on.
    plug();
    openSdk();
    // The signal is emitted by hand, as a running preview would emit it. waitFor then gives the
    // panel time to pick up the camera's ranges.
    emit camera()->cameraFound();
    ASSERT_TRUE(waitFor([&] { return m_panel->paramRangesKnown(); }, 3000));
    const std::pair<int, int> gain = rangeOnCamera(ZDQ_RED);
    EXPECT_EQ(spin("spinBox_Gain")->minimum(), gain.first);
    EXPECT_EQ(spin("spinBox_Gain")->maximum(), gain.second);
    // The stored gain of 8 survives the new range.
    EXPECT_EQ(spin("spinBox_Gain")->value(), set.Gain);
}

TEST_F(VarnuCamSetFrameTest, TheSliderSendsOnlyWhenReleased) {
    plug();
    build();
    openSdk();
    ASSERT_EQ(onCamera(ZDQ_EXPOSURE), 300);
    QSignalSpy changes(m_panel.get(), &VarnuCamSetFrame::expChange);
    // Holding the slider down and moving it through 200, 350 and 480 stands in for a drag. The 200
    // wait leaves time for anything queued to reach the camera, so a send during the drag would
    // show up.
    slider()->setSliderDown(true);
    for (int position : {200, 350, 480}) {
        slider()->setSliderPosition(position);
    }
    QTest::qWait(200);
    EXPECT_EQ(onCamera(ZDQ_EXPOSURE), 300);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(spin("spinBox_Exposure")->value(), 300);

    // On release, the value jumps to the last position, 480. One expChange fires and the box
    // follows at once. The camera value is polled instead of read immediately, since it arrives
    // later than the box.
    slider()->setSliderDown(false);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(spin("spinBox_Exposure")->value(), 480);
    EXPECT_TRUE(waitFor([] { return onCamera(ZDQ_EXPOSURE) == 480; }, 3000))
        << onCamera(ZDQ_EXPOSURE);
}

TEST_F(VarnuCamSetFrameTest, EveryOtherChangeIsSentAtOnce) {
    plug();
    build();
    openSdk();
    QSignalSpy changes(m_panel.get(), &VarnuCamSetFrame::expChange);
    // Typed exposures reach the camera before setValue returns, and each one moves the slider too.
    // That gives three expChange signals, one for each of 120, 450 and 500.
    for (int exposure : {120, 450, 500}) {
        spin("spinBox_Exposure")->setValue(exposure);
        EXPECT_EQ(onCamera(ZDQ_EXPOSURE), exposure);
        EXPECT_EQ(slider()->value(), exposure);
    }
    EXPECT_EQ(changes.count(), 3);

    const std::pair<const char*, ZDQ_PARAM> boxes[] = {{"spinBox_Gain", ZDQ_RED},
                                                       {"spinBox_BrightNess", ZDQ_BRIGHTNESS},
                                                       {"spinBox_Contrast", ZDQ_CONTRAST},
                                                       {"spinBox_Gamma", ZDQ_GAMMA}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.first);
        const std::pair<int, int> range = rangeOnCamera(box.second);
        // Each box is tried at the top of its range, the bottom, and the integer midpoint. For a
        // range of 0..100 that is 100, 0 and 50.
        for (int value : {range.second, range.first, (range.first + range.second) / 2}) {
            spin(box.first)->setValue(value);
            EXPECT_EQ(onCamera(box.second), value);
        }
    }
    // Mirror and Flip start unchecked from storedSet. So the first click must send 1 and the
    // second must send 0.
    m_panel->show();
    for (const std::pair<const char*, ZDQ_PARAM>& box :
         {std::make_pair("checkBox_Mirror", ZDQ_MIRROR),
          std::make_pair("checkBox_Flip", ZDQ_FLIP)}) {
        SCOPED_TRACE(box.first);
        QTest::mouseClick(child<QCheckBox>(box.first), Qt::LeftButton);
        EXPECT_EQ(onCamera(box.second), 1);
        QTest::mouseClick(child<QCheckBox>(box.first), Qt::LeftButton);
        EXPECT_EQ(onCamera(box.second), 0);
    }
    QSignalSpy fields(m_panel.get(), &VarnuCamSetFrame::sig_UpdatePreviewField);
    // Index 2 is emitted as the preview field. The resolution sends no expChange, so the count
    // stays at the 3 typed exposures.
    child<QComboBox>("comboBox_Resolution")->setCurrentIndex(2);
    ASSERT_EQ(fields.count(), 1);
    EXPECT_EQ(fields.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(VarnuCamSetFrameTest, TheAutomaticExposureTimeMovesTheControlsWithoutSending) {
    plug();
    build();
    openSdk();
    QSignalSpy changes(m_panel.get(), &VarnuCamSetFrame::expChange);
    // 1200 is within Varnu_320's maximum of 2000, so the controls take it unclamped. The wait and
    // the unchanged camera value of 300 show nothing was sent.
    m_panel->updateAeTimeHandle(1200);
    EXPECT_EQ(spin("spinBox_Exposure")->value(), 1200);
    EXPECT_EQ(slider()->value(), 1200);
    QTest::qWait(200);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(onCamera(ZDQ_EXPOSURE), 300);
}

TEST_F(VarnuCamSetFrameTest, TheExposureGoesUpToWhatTheCameraTakesAtThePreviewResolution) {
    plug();
    build();
    struct Case {
        int resolution;
        int maximum;  // of the 1280 x 1024 sensor at that field of view
    };
    // Resolutions 2 and 3 share one maximum. The value shown becomes min(300, maximum): 300 at
    // resolution 0, 264 at 1, and 187 at 2 and 3.
    const Case cases[] = {{0, 446}, {1, 264}, {2, 187}, {3, 187}};
    PreviewSurface surface;
    surface.resize(400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        // The resolution is stored before each preview starts. The preview thread reads it from
        // the file when it loads the current set.
        s_control->camOpt.zdqCurrentCamSet.Resolution = c.resolution;
        EXPECT_TRUE(s_control->camOpt.saveZdqCurrentCamSet());
        QSignalSpy changes(m_panel.get(), &VarnuCamSetFrame::expChange);
        ZdqPreviewThread preview;
        preview.setPreviewWindow(surface.handle(), 400, 300);
        preview.start();
        // The thread is waited on until it finishes. The panel is then waited on separately until
        // its box maximum matches, so the range reaches the panel after the thread ends.
        ASSERT_TRUE(preview.wait(10000));
        ASSERT_TRUE(
            waitFor([&] { return spin("spinBox_Exposure")->maximum() == c.maximum; }, 3000));
        EXPECT_EQ(rangeOnCamera(ZDQ_EXPOSURE).second, c.maximum);
        EXPECT_EQ(slider()->maximum(), c.maximum);
        // The stored 300 ms as far as the camera takes it, not sent again.
        EXPECT_EQ(spin("spinBox_Exposure")->value(), std::min(300, c.maximum));
        EXPECT_EQ(slider()->value(), std::min(300, c.maximum));
        // Clamping the shown value to the new maximum emits no expChange.
        EXPECT_EQ(changes.count(), 0);

        // Another resolution chosen while the preview runs.
        preview.setPreviewFieldOfView(0, 0);
        EXPECT_EQ(spin("spinBox_Exposure")->maximum(), 446);
        camera()->ZDQ_PreviewStart(0, false);
        camera()->ZDQ_UnInit();
    }
    // The model's own maximum bounds a camera that would take more.
    emit camera()->exposureRangeFound(0, 5000);
    EXPECT_EQ(spin("spinBox_Exposure")->maximum(), 2000);
    EXPECT_EQ(slider()->maximum(), 2000);
}

// Typed past the end of the camera's range (446 ms at 1064 x 850), the
// exposure becomes the range's end when the edit ends: the box shows what
// the camera gets, not a tenth of the number typed.
TEST_F(VarnuCamSetFrameTest, ATypedExposureAboveTheRangeBecomesTheRangesEnd) {
    plug();
    build();
    m_panel->show();
    PreviewSurface surface;
    surface.resize(400, 300);
    ZdqPreviewThread preview;
    preview.setPreviewWindow(surface.handle(), 400, 300);
    preview.start();
    ASSERT_TRUE(preview.wait(10000));
    QSpinBox* box = spin("spinBox_Exposure");
    // The stored resolution 0 gives the 446 maximum. The loop can only start once the box has it,
    // or the typed values would clamp against the model's 2000.
    ASSERT_TRUE(waitFor([&] { return box->maximum() == 446; }, 3000));
    struct Case {
        const char* typed;
        int taken;
    };
    const Case cases[] = {
        {"1500", 446}, {"600", 446}, {"99999999999", 446}, {"120", 120}, {"446", 446}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Ctrl+A selects the box's text, so the typed digits replace the old value instead of
        // being added to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Enter);
        EXPECT_EQ(box->value(), c.taken);
        EXPECT_EQ(box->text(), QString::number(c.taken));
        EXPECT_EQ(slider()->value(), c.taken);
        EXPECT_EQ(onCamera(ZDQ_EXPOSURE), c.taken);
    }
    // Leaving the box ends the edit as Enter does.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("900"));
    // A FocusOut event is sent straight to the box, without moving focus to another widget. 900
    // must then come out as 446, as it would after Enter.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &focusOut);
    EXPECT_EQ(box->value(), 446);
    EXPECT_EQ(onCamera(ZDQ_EXPOSURE), 446);
    camera()->ZDQ_PreviewStart(0, false);
    camera()->ZDQ_UnInit();
}

TEST_F(VarnuCamSetFrameTest, AnOvertakenExposureChoiceSendsNothing) {
    plug();
    // No panel is built here. The threads set the camera directly.
    openSdk();
    // Two releases whose threads run in the opposite order.
    auto first = std::make_unique<SetExposureThread>(150);
    auto second = std::make_unique<SetExposureThread>(480);
    second->start();
    ASSERT_TRUE(second->wait(3000));
    first->start();
    ASSERT_TRUE(first->wait(3000));
    EXPECT_EQ(onCamera(ZDQ_EXPOSURE), 480);

    // A typed value after a release overtakes the release's thread.
    auto released = std::make_unique<SetExposureThread>(250);
    // setExposureNow(400) comes after the 250 thread is created and before it runs. The thread
    // then sends nothing, and 400 stays.
    SetExposureThread::setExposureNow(400);
    released->start();
    ASSERT_TRUE(released->wait(3000));
    EXPECT_EQ(onCamera(ZDQ_EXPOSURE), 400);
}

TEST_F(VarnuCamSetFrameTest, SaveStoresTheControlsBehindTheReCheck) {
    // No camera is plugged, so nothing clamps the values set below. 650 lies within Varnu_320's
    // maximum of 2000, and the file can hold it exactly.
    build();
    m_panel->show();
    child<QComboBox>("comboBox_Resolution")->setCurrentIndex(2);
    spin("spinBox_Exposure")->setValue(650);
    spin("spinBox_Gain")->setValue(20);
    spin("spinBox_SignalAccNum")->setValue(5);
    child<QCheckBox>("checkBox_SigAccOpen")->setChecked(false);
    // Flip is clicked rather than set, starting from false. The file must then hold true.
    QTest::mouseClick(child<QCheckBox>("checkBox_Flip"), Qt::LeftButton);
    QSignalSpy buttons(m_panel.get(), &VarnuCamSetFrame::sig_UpdateButton);
    QSignalSpy previews(m_panel.get(), &VarnuCamSetFrame::sig_PreviewStart);
    // The driver answers the one message box with Ok and records its text. With mainWindowShown
    // false, as SetUp leaves it, no re-check dialog needs an answer.
    ModalDriver driver;
    driver.answerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>("pushButton_Save"), Qt::LeftButton);
    EXPECT_EQ(driver.messages(), QStringList{"Tips|Camera parameter save success."});
    // After a save, sig_UpdateButton fires once with false and sig_PreviewStart fires once.
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_FALSE(buttons.at(0).at(0).toBool());
    EXPECT_EQ(previews.count(), 1);
    const ZdqCamSet file = fileSet();
    EXPECT_EQ(file.Resolution, 2);
    EXPECT_EQ(file.Exposure, 650);
    EXPECT_EQ(file.Gain, 20);
    EXPECT_EQ(file.SignalAccNum, 5);
    EXPECT_FALSE(file.SignalAccOpen);
    EXPECT_TRUE(file.Flip);
    // Exactly one row is expected at each index, and index 1 holds the English text.
    EXPECT_EQ(auditContents(0), QStringList{"保存相机参数"});
    EXPECT_EQ(auditContents(1), QStringList{"Save camera parameters"});
}

// A camera settings file that cannot be written, for every way the panel
// stores its set (Save, Reset, and the store before a preview or capture):
// the warning, no success, no audit row, the file as it was, and the stored
// set back in the panel and on the camera.
TEST_F(VarnuCamSetFrameTest, AnUnwritableSettingsFileIsToldAndTheStoredSetShown) {
    struct SavePath {
        const char* label;
        // Presses one way of storing. The panel pointer is only needed by the path that calls
        // saveParaHandle directly.
        std::function<void(VarnuCamSetFrame*)> press;
    };
    const SavePath paths[] = {
        {"Save",
         [this](VarnuCamSetFrame*) {
             QTest::mouseClick(child<QPushButton>("pushButton_Save"), Qt::LeftButton);
         }},
        {"Reset",
         [this](VarnuCamSetFrame*) {
             QTest::mouseClick(child<QPushButton>("pushButton_Reset"), Qt::LeftButton);
         }},
        {"before a preview or capture", [](VarnuCamSetFrame* panel) { panel->saveParaHandle(); }},
    };
    const QString ini = s_station->filePath("Ini/camOption.ini");
    plug();
    for (const SavePath& path : paths) {
        SCOPED_TRACE(path.label);
        build();
        openSdk();
        m_panel->show();
        // 450 and 20 reach the camera before the file is locked. The checks then prove the panel
        // puts the camera back to 300 and 8 after the write fails.
        spin("spinBox_Exposure")->setValue(450);
        spin("spinBox_Gain")->setValue(20);
        ASSERT_EQ(onCamera(ZDQ_EXPOSURE), 450);
        const QByteArray before = fileChecksum(ini);
        // Where the file system cannot lock the file, the lock is undone and the rest of the test
        // is skipped. GTEST_SKIP ends the whole test, not just this path.
        if (!makeUnwritable(ini)) {
            makeWritable(ini);
            GTEST_SKIP() << "this file system cannot make a file unwritable";
        }
        QSignalSpy previews(m_panel.get(), &VarnuCamSetFrame::sig_PreviewStart);
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        path.press(m_panel.get());
        // The file is made writable again before any check. Later paths and tests can then write
        // it, whatever these checks find.
        makeWritable(ini);
        EXPECT_EQ(driver.messages(),
                  QStringList{"Tips|Save failed, the settings file cannot be written!"});
        EXPECT_EQ(previews.count(), 0);
        // The checksum taken before the press must match afterwards. This shows not even a partial
        // write reached the file.
        EXPECT_EQ(fileChecksum(ini), before);
        EXPECT_EQ(spin("spinBox_Exposure")->value(), storedSet().Exposure);
        EXPECT_EQ(spin("spinBox_Gain")->value(), storedSet().Gain);
        EXPECT_EQ(s_control->camOpt.zdqCurrentCamSet.Exposure, storedSet().Exposure);
        EXPECT_EQ(onCamera(ZDQ_EXPOSURE), storedSet().Exposure);
        EXPECT_EQ(onCamera(ZDQ_RED), storedSet().Gain);
        EXPECT_TRUE(auditContents(1).isEmpty());
        m_panel.reset();
        // The SDK is closed after each path. openSdk in the next iteration then opens it again
        // with one device.
        camera()->ZDQ_UnInit();
    }
}

TEST_F(VarnuCamSetFrameTest, ResetShowsAndStoresTheDefaultsOnModel1) {
    // On Varnu_520, resolution 3 is "324*243" and exposure 4000 lies within the 7000 maximum.
    // Neither value matches the defaults, so Reset visibly changes both.
    s_control->machineName = Varnu_520;
    ZdqCamSet current = storedSet();
    current.Resolution = 3;
    current.Exposure = 4000;
    current.Gain = 30;
    s_control->camOpt.zdqCurrentCamSet = current;
    EXPECT_TRUE(s_control->camOpt.saveZdqCurrentCamSet());
    build();
    m_panel->show();
    ASSERT_EQ(child<QComboBox>("comboBox_Resolution")->currentText(), QStringLiteral("324*243"));
    QSignalSpy buttons(m_panel.get(), &VarnuCamSetFrame::sig_UpdateButton);
    QSignalSpy previews(m_panel.get(), &VarnuCamSetFrame::sig_PreviewStart);
    ModalDriver driver;
    driver.answerMessageBox(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>("pushButton_Reset"), Qt::LeftButton);
    EXPECT_EQ(driver.messages(), QStringList{"Tips|Camera parameter reset success."});
    // The defaults keep Resolution 0 from storedSet, and on Varnu_520 that is "2592*1944". The
    // file must hold every default field, down to SignalAccOpen false.
    EXPECT_EQ(child<QComboBox>("comboBox_Resolution")->currentText(), QStringLiteral("2592*1944"));
    EXPECT_EQ(spin("spinBox_Exposure")->value(), 300);
    EXPECT_EQ(slider()->value(), 300);
    EXPECT_EQ(spin("spinBox_Gain")->value(), 8);
    EXPECT_FALSE(child<QCheckBox>("checkBox_SigAccOpen")->isChecked());
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_FALSE(buttons.at(0).at(0).toBool());
    EXPECT_EQ(previews.count(), 1);
    const ZdqCamSet file = fileSet();
    EXPECT_EQ(file.Resolution, 0);
    EXPECT_EQ(file.Exposure, 300);
    EXPECT_EQ(file.Gain, 8);
    EXPECT_EQ(file.BrightNess, 20);
    EXPECT_EQ(file.Contrast, 12);
    EXPECT_EQ(file.Gamma, 2);
    EXPECT_EQ(file.SignalAccNum, 2);
    EXPECT_FALSE(file.SignalAccOpen);
    EXPECT_EQ(auditContents(0), QStringList{"重置相机参数"});
    EXPECT_EQ(auditContents(1), QStringList{"Reset camera parameters"});
}

TEST_F(VarnuCamSetFrameTest, ARefusedReCheckChangesNothing) {
    build();
    m_panel->show();
    spin("spinBox_Gain")->setValue(40);
    // With the main window shown and isCheckLogin at 0, pressing Save or Reset opens a dialog
    // first. The driver rejects that dialog.
    s_control->mainWindowShown = true;
    s_station->setUserOption(QStringLiteral("isCheckLogin"), 0);
    QSignalSpy buttons(m_panel.get(), &VarnuCamSetFrame::sig_UpdateButton);
    QSignalSpy previews(m_panel.get(), &VarnuCamSetFrame::sig_PreviewStart);
    for (const char* name : {"pushButton_Save", "pushButton_Reset"}) {
        SCOPED_TRACE(name);
        ModalDriver driver;
        driver.onDialog([](QDialog* dialog) { dialog->reject(); });
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        // No steps left means the dialog really appeared and was rejected. No message box
        // followed.
        EXPECT_EQ(driver.pendingSteps(), 0);
        EXPECT_TRUE(driver.messages().isEmpty());
    }
    // The station is shared by the whole suite, so the option is put back before the checks. A
    // failed check then cannot leave it at 0 for later tests.
    s_station->setUserOption(QStringLiteral("isCheckLogin"), 1);
    EXPECT_EQ(spin("spinBox_Gain")->value(), 40);
    // The box still shows the unsaved 40, but the file keeps the stored gain of 8.
    EXPECT_EQ(fileSet().Gain, storedSet().Gain);
    EXPECT_EQ(buttons.count() + previews.count(), 0);
    EXPECT_TRUE(auditContents(1).isEmpty());
}

TEST_F(VarnuCamSetFrameTest, ShowingReloadsTheStoredSetAndShowsTheHolder) {
    QFrame holder;
    // The panel is built with holder as its parent widget. slot_Show and slot_Hide change the
    // holder's visibility, not only the panel's.
    m_panel = std::make_unique<VarnuCamSetFrame>(&holder);
    spin("spinBox_Gain")->setValue(44);
    // Showing reloads the stored set, so the unsaved 44 gives way to 8.
    m_panel->slot_Show();
    EXPECT_TRUE(holder.isVisible());
    EXPECT_EQ(spin("spinBox_Gain")->value(), storedSet().Gain);
    m_panel->slot_Hide();
    EXPECT_FALSE(holder.isVisible());
    // The panel is deleted while holder still exists, and Qt removes it from holder's children.
    // Otherwise holder's destructor would delete it a second time when the test scope ends.
    m_panel.reset();
}

// ---- The form -------------------------------------------------------------------

struct FormRow {
    const char* name;
    const char* className;
    const char* parent;
    // A default QRect is not valid. The test body uses that to choose between checking the
    // geometry and checking the fixed size.
    QRect geometry;  // empty: the fixed size below, placed by the grid
    QSize fixedSize;
    const char* text;
};

TEST_F(VarnuCamSetFrameTest, FormBuildsTheSpecifiedWidgets) {
    // The rows follow the depth-first order of findChildren: each widget comes before its own
    // children. The name list comparison below depends on that order as well as on the names.
    const FormRow rows[] = {
        {"groupBox_Para", "QGroupBox", "VarnuCamSetFrame", {11, 560, 184, 70}, {}, "parameter"},
        {"pushButton_Reset", "QPushButton", "groupBox_Para", {20, 20, 60, 40}, {}, ""},
        {"pushButton_Save", "QPushButton", "groupBox_Para", {100, 20, 60, 40}, {}, ""},
        {"frame_CamSet", "QFrame", "VarnuCamSetFrame", {10, 10, 186, 520}, {}, ""},
        {"groupBox_Exposure", "QGroupBox", "frame_CamSet", {}, {184, 100}, "Exposure"},
        {"spinBox_Exposure", "ExposureSpinBox", "groupBox_Exposure", {10, 60, 140, 30}, {}, ""},
        {"horizontalSlider_Exposure", "QSlider", "groupBox_Exposure", {10, 20, 160, 30}, {}, ""},
        {"label_Ms", "QLabel", "groupBox_Exposure", {150, 60, 32, 30}, {}, "ms"},
        {"groupBox_Contrast", "QGroupBox", "frame_CamSet", {}, {184, 60}, "Contrast"},
        {"spinBox_Contrast", "QSpinBox", "groupBox_Contrast", {10, 20, 140, 30}, {}, ""},
        {"groupBox_BrightNess", "QGroupBox", "frame_CamSet", {}, {184, 60}, "Brightness"},
        {"spinBox_BrightNess", "QSpinBox", "groupBox_BrightNess", {10, 20, 140, 30}, {}, ""},
        {"groupBox_Gamma", "QGroupBox", "frame_CamSet", {}, {184, 60}, "Gamma"},
        {"spinBox_Gamma", "QSpinBox", "groupBox_Gamma", {10, 20, 140, 30}, {}, ""},
        {"groupBox_Gain", "QGroupBox", "frame_CamSet", {}, {184, 60}, "Gain"},
        {"spinBox_Gain", "QSpinBox", "groupBox_Gain", {10, 20, 140, 30}, {}, ""},
        {"groupBox_Rotate", "QGroupBox", "frame_CamSet", {}, {184, 60}, "Mirror && Flip"},
        {"checkBox_Mirror", "QCheckBox", "groupBox_Rotate", {10, 20, 70, 30}, {}, "Mirror"},
        {"checkBox_Flip", "QCheckBox", "groupBox_Rotate", {90, 20, 70, 30}, {}, "Flip"},
        {"groupBox_SignalAccNum",
         "QGroupBox",
         "frame_CamSet",
         {},
         {184, 60},
         "Signal accumulation"},
        {"spinBox_SignalAccNum", "QSpinBox", "groupBox_SignalAccNum", {60, 20, 90, 30}, {}, ""},
        {"label_Num", "QLabel", "groupBox_SignalAccNum", {10, 20, 50, 30}, {}, "Num:"},
        {"checkBox_SigAccOpen", "QCheckBox", "groupBox_SignalAccNum", {155, 20, 20, 30}, {}, ""},
        {"groupBox_Resolution", "QGroupBox", "frame_CamSet", {}, {184, 60}, "Resolution"},
        {"comboBox_Resolution", "QComboBox", "groupBox_Resolution", {10, 20, 135, 30}, {}, ""},
    };
    build();
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("VarnuCamSetFrame"));
    EXPECT_EQ(m_panel->windowTitle(), QStringLiteral("Frame"));
    EXPECT_EQ(m_panel->size(), QSize(200, 643));
    QStringList created;
    // The names found are compared with the table, in order. An extra named widget, a missing one,
    // or a different nesting order all fail the test.
    for (QWidget* widget : m_panel->findChildren<QWidget*>()) {
        // Widgets that belong to the spin boxes, slider and combo box
        // themselves have no object name of the form.
        if (!widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_"))) {
            created << widget->objectName();
        }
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
        // Rows placed by the grid must have equal minimum and maximum sizes, so their size is
        // fixed. Rows placed by hand must sit exactly at their table geometry.
        if (row.geometry.isValid()) {
            EXPECT_EQ(widget->geometry(), row.geometry);
        } else {
            EXPECT_EQ(widget->minimumSize(), row.fixedSize);
            EXPECT_EQ(widget->maximumSize(), row.fixedSize);
        }
        // Push buttons are checked for empty text. The table's "" for them is not compared.
        if (auto* push = qobject_cast<QPushButton*>(widget)) {
            EXPECT_TRUE(push->text().isEmpty());
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(box->title(), QString::fromLatin1(row.text));
        } else if (auto* text = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(text->text(), QString::fromLatin1(row.text));
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            EXPECT_EQ(check->text(), QString::fromLatin1(row.text));
        }
    }
    EXPECT_EQ(child<QLabel>("label_Ms")->alignment(), Qt::AlignCenter);
    auto* camSet = child<QFrame>("frame_CamSet");
    EXPECT_EQ(camSet->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(camSet->frameShadow(), QFrame::Raised);
    auto* grid = qobject_cast<QGridLayout*>(camSet->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("gridLayout"));
    EXPECT_EQ(grid->spacing(), 0);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    // The eight group boxes fill column 0 in this order from top to bottom. The item in row 8 must
    // be a spacer, not a widget.
    const char* const gridRows[] = {"groupBox_Resolution", "groupBox_Exposure",    "groupBox_Gain",
                                    "groupBox_BrightNess", "groupBox_Contrast",    "groupBox_Gamma",
                                    "groupBox_Rotate",     "groupBox_SignalAccNum"};
    for (int row = 0; row < 8; ++row) {
        QLayoutItem* item = grid->itemAtPosition(row, 0);
        ASSERT_NE(item, nullptr) << row;
        ASSERT_NE(item->widget(), nullptr) << row;
        EXPECT_EQ(item->widget()->objectName(), QString::fromLatin1(gridRows[row]));
    }
    ASSERT_NE(grid->itemAtPosition(8, 0), nullptr);
    EXPECT_NE(grid->itemAtPosition(8, 0)->spacerItem(), nullptr);
    QSlider* exposure = slider();
    EXPECT_EQ(exposure->orientation(), Qt::Horizontal);
    // One step and one page both move the slider by 100.
    EXPECT_EQ(exposure->singleStep(), 100);
    EXPECT_EQ(exposure->pageStep(), 100);

    const QStringList tabOrder = {
        "comboBox_Resolution",  "horizontalSlider_Exposure", "spinBox_Exposure",
        "spinBox_Gain",         "spinBox_BrightNess",        "spinBox_Contrast",
        "spinBox_Gamma",        "checkBox_Mirror",           "checkBox_Flip",
        "spinBox_SignalAccNum", "checkBox_SigAccOpen",       "pushButton_Reset",
        "pushButton_Save"};
    // Walks the focus chain from the resolution combo box and keeps only the 13 names listed. The
    // loop ends when the chain returns to its start, or after 40 kept names if it never does.
    QStringList chain;
    QWidget* first = child<QWidget>("comboBox_Resolution");
    QWidget* at = first;
    do {
        if (tabOrder.contains(at->objectName())) {
            chain << at->objectName();
        }
        at = at->nextInFocusChain();
    } while (at != first && chain.size() < 40);
    EXPECT_EQ(chain, tabOrder);
}

TEST_F(VarnuCamSetFrameTest, TextsFollowTheLanguage) {
    // The translation is loaded before the panel exists but installed after it. The texts must
    // therefore change on a panel already built.
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/en_CN.qm")));
    build();
    ASSERT_TRUE(QCoreApplication::installTranslator(&chinese));
    // processEvents delivers the language change to the panel, which sets its texts again. The
    // same happens when the translator is removed below.
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QGroupBox>("groupBox_Resolution")->title(), QStringLiteral("分辨率"));
    EXPECT_EQ(child<QGroupBox>("groupBox_Para")->title(), QStringLiteral("参数"));
    EXPECT_EQ(child<QCheckBox>("checkBox_Mirror")->text(), QStringLiteral("镜像"));
    EXPECT_EQ(child<QGroupBox>("groupBox_Rotate")->title(), QStringLiteral("镜像 && 翻转"));
    EXPECT_EQ(child<QLabel>("label_Num")->text(), QStringLiteral("数量："));
    // The accumulation checkbox has no text in either language.
    EXPECT_TRUE(child<QCheckBox>("checkBox_SigAccOpen")->text().isEmpty());
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QGroupBox>("groupBox_Resolution")->title(), QStringLiteral("Resolution"));
    EXPECT_EQ(child<QGroupBox>("groupBox_Rotate")->title(), QStringLiteral("Mirror && Flip"));
    // The items come from the panel, not the form, and stay.
    EXPECT_EQ(child<QComboBox>("comboBox_Resolution")->count(), 4);
}

}  // namespace
