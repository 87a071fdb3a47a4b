// The western-blot capture panels on the page: the blot light, mode
// switches and resets, the histogram range editor, the automatic capture,
// the check of a time-accumulated series, and their forms.
#include "BlotHistogramRange.h"
#include "BlotManualCaptureFrame.h"
#include "BlotSingleCaptureFrame.h"
#include "BlotStretch.h"
#include "CapTimeSetFrame.h"
#include "FileFaults.h"
#include "ModalDriver.h"
#include "SQ_ChartFrame.h"
#include "WesternBlotCamSetFrame.h"
#include "WesternBlotPicture.h"
#include "WesternBlotStationTest.h"
#include "WesternBlot_BottomBarFrame.h"
#include "WesternBlot_FuncsFrame.h"
#include "WesternBlot_ImageFrame.h"
#include "WesternBlot_ToolsFrame.h"
#include "camera/TucsenCamCtrl.h"
#include "controller/CI_MainControl.h"
#include "database/Westblot_ExperimentDB.h"
#include "widgets/LineLabel.h"
#include "widgets/MySlider.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <CamCore_control.h>

#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

using WesternBlotPanelTest = WesternBlotStationTest;

// Both helpers reach a panel through the page's function frame, so every test looks the panels up
// the same way. They return whatever that frame holds at the moment of the call.
BlotSingleCaptureFrame* singlePanelOf(WesternBlotFrame* page) {
    return page->funcsFrame()->singlePanel();
}
BlotManualCaptureFrame* manualPanelOf(WesternBlotFrame* page) {
    return page->funcsFrame()->manualPanel();
}

// The stretches a panel asked for.
std::shared_ptr<std::vector<BlotHistogramRange::Range>> stretchesOf(QObject* panel) {
    // The vector is shared so the lambdas connected below keep it alive after this function
    // returns, while the test reads the same vector the panel appends to. If the panel is neither
    // capture type, nothing is connected and the vector stays empty.
    auto stretches = std::make_shared<std::vector<BlotHistogramRange::Range>>();
    // Each panel type declares its own sig_UpdateHistoedImg, so the cast picks which signal to
    // connect. The panel is the connection's context, so the lambda is dropped when that panel is
    // destroyed.
    if (auto* single = qobject_cast<BlotSingleCaptureFrame*>(panel)) {
        QObject::connect(single, &BlotSingleCaptureFrame::sig_UpdateHistoedImg, single,
                         [stretches](int low, int high) { stretches->emplace_back(low, high); });
    } else if (auto* manual = qobject_cast<BlotManualCaptureFrame*>(panel)) {
        QObject::connect(manual, &BlotManualCaptureFrame::sig_UpdateHistoedImg, manual,
                         [stretches](int low, int high) { stretches->emplace_back(low, high); });
    }
    return stretches;
}

TEST_F(WesternBlotPanelTest, LightFramesAndTheOtherPanelFollowing) {
    enterPage();  // the preview switches the light on from both panels
    // After the darkroom is cleared, the notes compared below hold only what the clicks that
    // follow produce. They grow by one note per click.
    lightNotes();
    darkroom().command(QStringLiteral("clear"));
    auto* singleLight = child<QPushButton>(singlePanelOf(page.get()), "pushButton_Light");
    auto* manualLight = child<QPushButton>(manualPanelOf(page.get()), "pushButton_Light");
    ASSERT_TRUE(singleLight->isChecked());
    ASSERT_TRUE(manualLight->isChecked());

    // One click on either panel's light button changes both buttons. The second panel's check
    // state follows the first, and one light command is noted for each click.
    singleLight->click();
    EXPECT_FALSE(manualLight->isChecked());
    EXPECT_EQ(lightNotes(), QStringList{"blot light off"});
    manualLight->click();
    EXPECT_TRUE(singleLight->isChecked());
    EXPECT_EQ(lightNotes(), (QStringList{"blot light off", "blot light on"}));

    // The controller's shut-down timer unchecks both without a command.
    emit control()->timeoutShutDown();
    // The signal is emitted straight from the controller with no click. The note count staying at
    // two shows the buttons were unchecked without a new light command.
    EXPECT_FALSE(singleLight->isChecked());
    EXPECT_FALSE(manualLight->isChecked());
    EXPECT_EQ(lightNotes().size(), 2);
}

TEST_F(WesternBlotPanelTest, ModeSwitchesAndResets) {
    enterPage();
    BlotSingleCaptureFrame* single = singlePanelOf(page.get());
    BlotManualCaptureFrame* manual = manualPanelOf(page.get());
    EXPECT_TRUE(single->isVisibleTo(page.get()));
    EXPECT_FALSE(manual->isVisibleTo(page.get()));

    // The settings toggle is switched on before the mode change, so the check below shows that
    // changing mode unchecks it.
    child<QPushButton>(single, "pushButton_Setting")->click();
    child<QPushButton>(single, "pushButton_Manual")->click();
    EXPECT_EQ(camera()->curFuncFrameType, static_cast<int>(WesternBlot_ManualCapture));
    EXPECT_FALSE(single->isVisibleTo(page.get()));
    EXPECT_TRUE(manual->isVisibleTo(page.get()));
    EXPECT_FALSE(child<QPushButton>(single, "pushButton_Setting")->isChecked());

    // Back to single reloads the stored count into the manual panel.
    station().setUserOption(QStringLiteral("CapCount"), 4);
    child<QPushButton>(manual, "pushButton_Single")->click();
    EXPECT_EQ(camera()->curFuncFrameType, static_cast<int>(WesternBlot_SingleCapture));
    EXPECT_EQ(child<QSpinBox>(manual, "spinBox_CapNum")->value(), 4);
    EXPECT_TRUE(single->isVisibleTo(page.get()));

    // Leaving in manual mode returns to single; entering shows its panel and
    // the stored exposure time.
    child<QPushButton>(single, "pushButton_Manual")->click();
    // Leaving the page while in manual mode is expected to put the camera's function type back to
    // single capture.
    page->exitExperimentFrameHandle();
    EXPECT_EQ(camera()->curFuncFrameType, static_cast<int>(WesternBlot_SingleCapture));
    // 83250 ms is 1 minute, 23 seconds and 250 ms, which is what the three time fields must show
    // after entering.
    setExpTime(83250);
    enterPage();
    EXPECT_TRUE(single->isVisibleTo(page.get()));
    EXPECT_FALSE(manual->isVisibleTo(page.get()));
    EXPECT_EQ(child<QLineEdit>(single, "lineEdit_Minute")->text().toInt(), 1);
    EXPECT_EQ(child<QLineEdit>(single, "lineEdit_Sec")->text().toInt(), 23);
    EXPECT_EQ(child<QLineEdit>(single, "lineEdit_Ms")->text().toInt(), 250);
    // Before any capture on a fresh entry, both the histogram group and the preview-image group
    // are hidden inside the single panel.
    EXPECT_FALSE(child<QGroupBox>(single, "groupBox_Histogram")->isVisibleTo(single));
    EXPECT_FALSE(child<QGroupBox>(single, "groupBox_PreviewImage")->isVisibleTo(single));
}

// The histogram of a captured picture with its automatic range, then the
// fields and the sliders: every pair sent on is ordered and the picture on
// show is that stretch of the captured one.
TEST_F(WesternBlotPanelTest, HistogramRangeEditing) {
    station().setUserOption(QStringLiteral("WbMarker"), true);
    setExpTime(5000);
    enterPage();
    BlotSingleCaptureFrame* single = singlePanelOf(page.get());
    // The recorder is attached before the capture, so the capture's own automatic stretch becomes
    // the first recorded pair.
    const auto stretches = stretchesOf(single);
    child<QPushButton>(single, "pushButton_Capture")->click();
    // The capture runs once the preview's loops have ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !camera()->frameList.isEmpty(); }, 20000));
    // Exactly one frame, so frame 0 is the picture whose histogram gives the automatic range
    // below.
    ASSERT_EQ(camera()->frameList.size(), 1);
    // The automatic range is computed again from the raw histogram of frame 0. This gives an
    // independent value to compare with what the panel sent and shows.
    const BlotHistogramRange::Range automatic =
        BlotHistogramRange::autoRange(camera()->getRawHistogram(0));
    // The capture alone must have sent exactly one stretch, and that stretch is the automatic one.
    ASSERT_EQ(stretches->size(), 1u);
    EXPECT_EQ(stretches->back(), automatic);
    EXPECT_TRUE(child<QGroupBox>(single, "groupBox_Histogram")->isVisibleTo(single));
    auto* left = child<QSlider>(single, "horizontalSlider_Left");
    auto* right = child<QSlider>(single, "horizontalSlider_Right");
    auto* minimum = child<QLineEdit>(single, "lineEdit_Min");
    auto* maximum = child<QLineEdit>(single, "lineEdit_Max");
    EXPECT_EQ(left->value(), automatic.first);
    EXPECT_EQ(right->value(), automatic.second);
    EXPECT_EQ(minimum->text(), QString::number(automatic.first));
    EXPECT_EQ(maximum->text(), QString::number(automatic.second));

    // Copies the captured frame's bytes, applies stretchPicture with the given bounds, and
    // compares the result byte for byte with the controller's picture buffer. It is true only when
    // the picture on show is exactly that stretch of the capture.
    const auto shows = [&](int low, int high) {
        const size_t bytes = camera()->imageBufferSize();
        std::vector<uchar> expected(camera()->frameList.at(0), camera()->frameList.at(0) + bytes);
        stretchPicture(expected.data(), bytes, low, high);
        return std::memcmp(control()->pictureBuffer, expected.data(), bytes) == 0;
    };
    EXPECT_TRUE(shows(automatic.first, automatic.second));

    // Crossed sliders send the ascending pair and show it so.
    right->setValue(1000);
    left->setValue(2000);
    EXPECT_EQ(stretches->back(), BlotHistogramRange::Range(1000, 2000));
    EXPECT_EQ(minimum->text(), QStringLiteral("1000"));
    EXPECT_EQ(maximum->text(), QStringLiteral("2000"));
    EXPECT_TRUE(shows(1000, 2000));

    // Typed numbers: above 65535 and crossed.
    struct Case {
        const char* label;
        const char* typedMin;
        const char* typedMax;
        bool editMin;
        int left, right;
        const char* shownMin;
        const char* shownMax;
    };
    // First case traced: a minimum of 70000 is clamped to 65535, so the left slider is 65535 and
    // the right stays at 1100. The fields then show the ordered pair 1100 and 65535. In the
    // crossed cases the sliders keep the typed values, 3000 and 1100, while the fields show them
    // sorted.
    const Case cases[] = {
        {"a minimum above all levels", "70000", "1100", true, 65535, 1100, "1100", "65535"},
        {"a minimum above the maximum", "3000", "1100", true, 3000, 1100, "1100", "3000"},
        {"a maximum below the minimum", "3000", "1100", false, 3000, 1100, "1100", "3000"},
        {"a maximum above all levels", "100", "99999", false, 100, 65535, "100", "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both sliders are reset to 500 and 600 before each case, so every case starts from the
        // same ordered range.
        left->setValue(500);
        right->setValue(600);
        minimum->setText(QString::fromLatin1(c.typedMin));
        maximum->setText(QString::fromLatin1(c.typedMax));
        // Only one field signals, yet the expected slider values reflect both typed texts. For
        // example, in the last case the minimum field never signals and the left slider still
        // becomes 100.
        QLineEdit* edited = c.editMin ? minimum : maximum;
        emit edited->editingFinished();
        EXPECT_EQ(left->value(), c.left);
        EXPECT_EQ(right->value(), c.right);
        EXPECT_EQ(minimum->text(), QLatin1String(c.shownMin));
        EXPECT_EQ(maximum->text(), QLatin1String(c.shownMax));
        const BlotHistogramRange::Range sent = stretches->back();
        // Whatever order was typed, the pair last sent is ascending, and the picture on show is
        // the stretch of that pair.
        EXPECT_LE(sent.first, sent.second);
        EXPECT_TRUE(shows(sent.first, sent.second));
    }

    // Back to the automatic range.
    child<QPushButton>(single, "pushButton_Auto")->click();
    EXPECT_EQ(stretches->back(), automatic);
    EXPECT_EQ(left->value(), automatic.first);
    EXPECT_TRUE(shows(automatic.first, automatic.second));
}

// Estimate and capture with one button: the light goes off once, the
// threshold picture is shown and deleted, and the capture follows with the
// estimated time once the estimate's dialog is gone.
TEST_F(WesternBlotPanelTest, AutomaticCaptureAfterTheEstimate) {
    station().setUserOption(QStringLiteral("WbMarker"), true);
    // A sensor large enough for the estimate to find the bands.
    camsim_reset("width=1024,height=1024,time_scale=0,noise=0,scene=bands");
    // The camera is initialised again after the simulator reset, so the page works with the 1024
    // by 1024 band scene.
    ASSERT_TRUE(control()->initTucsenCam());
    enterPage();
    lightNotes();
    darkroom().command(QStringLiteral("clear"));
    BlotSingleCaptureFrame* single = singlePanelOf(page.get());
    // The spy counts capStart emissions from the function frame, one for each capture that
    // actually starts.
    QSignalSpy captures(page->funcsFrame(), &WesternBlot_FuncsFrame::capStart);
    child<QPushButton>(single, "pushButton_AutoCap")->click();
    // Right after the click, the threshold picture the estimate wrote is already gone from the
    // station folder.
    EXPECT_FALSE(QFile::exists(station().filePath(QStringLiteral("threshold.tif"))));
    EXPECT_EQ(captures.count(), 0);  // posted, not run inside the estimate
    // The capture is posted, so the test waits up to 5 seconds for the single capStart to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captures.count() == 1; }, 5000));
    EXPECT_EQ(camera()->frameList.size(), 1);
    // The exposure time is reloaded from the stored options, so the comparison uses the estimated
    // time the estimate stored, not a cached value.
    control()->userOpt.loadUserOpt(UserOpt_ExpTime);
    ASSERT_NE(image()->currentExperiment(), nullptr);
    const auto row =
        control()->westblotExperimentDB->loadByName(image()->currentExperiment()->name);
    ASSERT_TRUE(row);
    // The experiment row stores its exposure times as a comma-terminated list. A single capture
    // therefore stores the time followed by one comma.
    EXPECT_EQ(row->exposureTime, QString::number(control()->userOpt.ExpTime) + ",");
    // The whole run produces two light-off notes and no light-on note.
    EXPECT_EQ(lightNotes(), (QStringList{"blot light off", "blot light off"}));
}

// A time-accumulated series whose times do not rise is refused with a box;
// nothing is captured.
TEST_F(WesternBlotPanelTest, TimeAccumulatedSeriesThatDoesNotRiseIsRefused) {
    station().setUserOption(QStringLiteral("WbMarker"), true);
    enterPage();
    // The camera option file is opened directly, and TimeAcc is turned on there. sync writes it to
    // disk before the capture reads it.
    QSettings cam(station().filePath(QStringLiteral("Ini/camOption.ini")), QSettings::IniFormat);
    cam.setValue(QStringLiteral("TucsenCurrentCamSet/TimeAcc"), true);
    cam.sync();
    // Two pictures of 5 s each: the times are equal, not rising, so the time-accumulated check
    // must refuse the series.
    setManualSeries({{"0", "05", "000"}, {"0", "05", "000"}});
    child<QPushButton>(singlePanelOf(page.get()), "pushButton_Manual")->click();
    child<QSpinBox>(manualPanelOf(page.get()), "spinBox_CapNum")->setValue(2);
    QSignalSpy captures(page->funcsFrame(), &WesternBlot_FuncsFrame::capStart);
    {
        // The driver answers the expected message box with OK and records its text. Its scope ends
        // before the checks that follow.
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        child<QPushButton>(manualPanelOf(page.get()), "pushButton_Capture")->click();
        ASSERT_EQ(driver.messages().size(), 1);
        // Recorded messages are given as title and text joined by a bar. Only the title part is
        // checked here.
        EXPECT_TRUE(driver.messages().first().startsWith(QStringLiteral("Tips|")));
    }
    EXPECT_EQ(captures.count(), 0);
    // A refused series creates no experiment on the image frame.
    EXPECT_EQ(image()->currentExperiment(), nullptr);

    // 200 ms then 500 ms rise, so the same button now starts one capture that yields two frames.
    setManualSeries({{"0", "00", "200"}, {"0", "00", "500"}});
    child<QPushButton>(manualPanelOf(page.get()), "pushButton_Capture")->click();
    EXPECT_EQ(captures.count(), 1);
    EXPECT_EQ(camera()->frameList.size(), 2);
    // TimeAcc is turned off again in the shared option file, so the option does not stay on.
    cam.setValue(QStringLiteral("TucsenCurrentCamSet/TimeAcc"), false);
    cam.sync();
}

// A manual series of three with the marker: the count goes to the settings
// before the exposure dialog opens; four pictures page from "4 / 4" back to
// "1 / 4".
TEST_F(WesternBlotPanelTest, ManualSeriesOfThreeWithMarker) {
    station().setUserOption(QStringLiteral("WbMarker"), false);
    // The series is stored before the page is entered, so the manual panel and its exposure dialog
    // start from these three times.
    setManualSeries({{"0", "00", "100"}, {"0", "00", "200"}, {"0", "00", "300"}});
    enterPage();
    child<QPushButton>(singlePanelOf(page.get()), "pushButton_Manual")->click();
    BlotManualCaptureFrame* manual = manualPanelOf(page.get());
    child<QSpinBox>(manual, "spinBox_CapNum")->setValue(3);
    {
        ModalDriver driver;
        // The dialog handler only checks which dialog opened and rejects it. Nothing in the series
        // is changed through the dialog.
        driver.onDialog([](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("ExpTimeSetDialog"));
            dialog->reject();
        });
        child<QPushButton>(manual, "pushButton_SetExpTime")->click();
        // No driver step may be left over, which shows the dialog really opened and was handled by
        // the step above.
        EXPECT_EQ(driver.pendingSteps(), 0);
    }
    // The count of 3 reaches the stored options even though the exposure dialog was rejected. The
    // save happens before the dialog opens.
    control()->userOpt.loadUserOpt(UserOpt_CapCount);
    EXPECT_EQ(control()->userOpt.CapCount, 3);

    child<QPushButton>(manual, "pushButton_Capture")->click();
    // A series of three shown pictures leaves four pictures on the page, and the last one is on
    // show.
    EXPECT_EQ(position(), QStringLiteral("4 / 4"));
    auto* bar = child<QScrollBar>(image(), "horizontalScrollBar");
    // Four pictures give scroll positions 0 to 3. Moving to 0 shows the first.
    EXPECT_EQ(bar->maximum(), 3);
    bar->setValue(0);
    EXPECT_EQ(position(), QStringLiteral("1 / 4"));
    EXPECT_TRUE(child<QGroupBox>(manual, "groupBox_Histogram")->isVisibleTo(manual));
}

// Capture takes the count on show, whatever the settings held before; a
// picture of that series without an exposure time is told and nothing is
// captured.
TEST_F(WesternBlotPanelTest, ManualSeriesTakesTheCountOnShow) {
    station().setUserOption(QStringLiteral("WbMarker"), true);
    enterPage();
    child<QPushButton>(singlePanelOf(page.get()), "pushButton_Manual")->click();
    BlotManualCaptureFrame* manual = manualPanelOf(page.get());
    struct Case {
        const char* label;
        QList<QStringList> stored;  // the settings' series, its count with it
        QStringList third;          // ExpTime_3 when the stored series is shorter
        int shown;
        int pictures;  // captured; 0: refused with the message below
        const char* told;
    };
    const Case cases[] = {
        {"fewer shown than stored",
         {{"0", "0", "100"}, {"0", "0", "200"}, {"0", "0", "300"}},
         {},
         2,
         2,
         nullptr},
        {"more shown than stored",
         {{"0", "0", "100"}, {"0", "0", "200"}},
         {"0", "0", "300"},
         3,
         3,
         nullptr},
        {"a shown picture never set",
         {{"0", "0", "100"}, {"0", "0", "200"}},
         {},
         3,
         0,
         "Tips|Picture 3 of the series has no exposure time. Set the exposure times of all 3 "
         "pictures before capturing."},
        {"a shown picture of 0 ms",
         {{"0", "0", "100"}, {"0", "0", "0"}},
         {},
         2,
         0,
         "Tips|Picture 2 of the series has no exposure time. Set the exposure times of all 2 "
         "pictures before capturing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Frames are cleared for each case, so the frame count checked is that case's capture
        // alone.
        camera()->clearFrameList();
        setManualSeries(c.stored);
        // When the stored series has fewer than three times, a third time is saved separately
        // under ExpTime_3. It is empty in the third case, which leaves picture 3 unset.
        if (c.stored.size() < 3) {
            control()->userOpt.ExpTime_3 = c.third;
            ASSERT_TRUE(control()->userOpt.saveUserOpt(UserOpt_ExpTime_3));
        }
        // The shown count is what the capture uses, whatever count the stored series implied.
        child<QSpinBox>(manual, "spinBox_CapNum")->setValue(c.shown);
        // A fresh spy and driver for each case, so counts and messages never carry over between
        // cases.
        QSignalSpy captures(page->funcsFrame(), &WesternBlot_FuncsFrame::capStart);
        ModalDriver driver;
        // A message box is answered only when a refusal is expected. Otherwise the driver records
        // that no message came.
        if (c.told != nullptr) {
            driver.answerMessageBox(QMessageBox::Ok);
        }
        child<QPushButton>(manual, "pushButton_Capture")->click();
        control()->userOpt.loadUserOpt(UserOpt_CapCount);
        // The shown count is stored on every click, including the refused ones.
        EXPECT_EQ(control()->userOpt.CapCount, c.shown);
        if (c.told == nullptr) {
            EXPECT_TRUE(driver.messages().isEmpty());
            EXPECT_EQ(captures.count(), 1);
            EXPECT_EQ(camera()->frameList.size(), c.pictures);
            ASSERT_NE(image()->currentExperiment(), nullptr);
            const auto row =
                control()->westblotExperimentDB->loadByName(image()->currentExperiment()->name);
            ASSERT_TRUE(row);
            // SkipEmptyParts drops the empty part after the trailing comma. The count of parts
            // then equals the number of pictures captured.
            EXPECT_EQ(row->exposureTime.split(',', Qt::SkipEmptyParts).size(), c.pictures);
        } else {
            EXPECT_EQ(driver.messages(), QStringList{QString::fromUtf8(c.told)});
            EXPECT_EQ(captures.count(), 0);
            EXPECT_TRUE(camera()->frameList.isEmpty());
        }
    }

    // The same in the Chinese interface (the last series has a 0 ms picture).
    EXPECT_TRUE(control()->changeLanguage(0));
    QCoreApplication::sendPostedEvents();
    {
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        // The series left by the last case, a 0 ms second picture with two shown, is refused
        // again, now with the translated text.
        child<QPushButton>(manual, "pushButton_Capture")->click();
        EXPECT_EQ(driver.messages(), QStringList{QString::fromUtf8(
                                         "提示|第 2 张照片没有曝光时间。请在拍摄前设置全部 2 "
                                         "张照片的曝光时间。")});
    }
    // Language 1 restores the English interface the other tests expect.
    EXPECT_TRUE(control()->changeLanguage(1));
    QCoreApplication::sendPostedEvents();
}

// The settings column: opened by either panel's toggle with the capture
// mode's groups; its Save asks for the preview, which restarts only when
// it is not running. Merge opens the merge dialog over the capture.
TEST_F(WesternBlotPanelTest, SettingsColumnAndMerge) {
    station().setUserOption(QStringLiteral("WbMarker"), true);
    setExpTime(5000);
    enterPage();
    WesternBlot_ToolsFrame* tools = page->toolsFrame();
    BlotSingleCaptureFrame* single = singlePanelOf(page.get());
    BlotManualCaptureFrame* manual = manualPanelOf(page.get());
    auto* modeGroup = child<QGroupBox>(tools, "groupBox_CaptureMode");
    // The settings column starts hidden, and each toggle click shows or hides it.
    EXPECT_FALSE(tools->isVisibleTo(page.get()));
    child<QPushButton>(single, "pushButton_Setting")->click();
    EXPECT_TRUE(tools->isVisibleTo(page.get()));
    // In single mode the capture-mode group inside the column is hidden. In manual mode it is
    // shown.
    EXPECT_FALSE(modeGroup->isVisibleTo(tools));
    child<QPushButton>(single, "pushButton_Setting")->click();
    EXPECT_FALSE(tools->isVisibleTo(page.get()));
    child<QPushButton>(single, "pushButton_Manual")->click();
    child<QPushButton>(manual, "pushButton_Setting")->click();
    EXPECT_TRUE(tools->isVisibleTo(page.get()));
    EXPECT_TRUE(modeGroup->isVisibleTo(tools));

    // The spy records the preview-label updates. Their first argument is true when the preview
    // starts and false when it stops.
    QSignalSpy previewLabel(image(), &WesternBlot_ImageFrame::updatePreviewLabel);
    {
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        child<QPushButton>(tools, "pushButton_Save")->click();
        EXPECT_EQ(driver.messages(),
                  QStringList{QStringLiteral("Tips|Camera parameter save success.")});
    }
    EXPECT_EQ(previewLabel.count(), 0);  // it was running

    // A capture stops the preview; Save then starts it again.
    child<QPushButton>(manual, "pushButton_Single")->click();
    child<QPushButton>(single, "pushButton_Capture")->click();
    ASSERT_EQ(camera()->frameList.size(), 1);
    EXPECT_FALSE(previewLabel.isEmpty());
    EXPECT_FALSE(previewLabel.last().first().toBool());
    // A capture enables Merge in the bottom bar.
    EXPECT_TRUE(child<QPushButton>(page->bottomBar(), "pushButton_Merge")->isEnabled());
    {
        ModalDriver driver;
        driver.onDialog([](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("MergeDialog"));
            dialog->reject();
        });
        child<QPushButton>(page->bottomBar(), "pushButton_Merge")->click();
        // No driver step may be left over, which shows the merge dialog opened and was rejected.
        EXPECT_EQ(driver.pendingSteps(), 0);
    }
    // The settings column is opened from the single panel this time, since the mode is now single.
    child<QPushButton>(single, "pushButton_Setting")->click();
    {
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        child<QPushButton>(tools, "pushButton_Save")->click();
        EXPECT_EQ(driver.pendingSteps(), 0);
    }
    // With the preview stopped, Save restarts it. The test waits for a label update carrying true.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewLabel.last().first().toBool(); }, 5000));
    // The restarted preview disables Merge again.
    EXPECT_FALSE(child<QPushButton>(page->bottomBar(), "pushButton_Merge")->isEnabled());
}

// The merge dialog shows the picture on show with the page's range, as the
// picture area does.
TEST_F(WesternBlotPanelTest, MergeShowsThePictureWithThePagesRange) {
    station().setUserOption(QStringLiteral("WbMarker"), true);
    setExpTime(2000);
    enterPage();
    BlotSingleCaptureFrame* single = singlePanelOf(page.get());
    child<QPushButton>(single, "pushButton_Capture")->click();
    // The capture runs once the preview's loops have ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !camera()->frameList.isEmpty(); }, 20000));
    ASSERT_EQ(camera()->frameList.size(), 1);
    const BlotHistogramRange::Range automatic =
        BlotHistogramRange::autoRange(camera()->getRawHistogram(0));
    // The inner half of the automatic range. For example, automatic (1000, 5000) gives a quarter
    // width of 1000, so low is 2000 and high is 4000. Integer division rounds the quarter down.
    const int low = automatic.first + (automatic.second - automatic.first) / 4;
    const int high = automatic.second - (automatic.second - automatic.first) / 4;
    child<QSlider>(single, "horizontalSlider_Right")->setValue(high);
    child<QSlider>(single, "horizontalSlider_Left")->setValue(low);
    // The folder and the file name are joined without a separator, so the path relies on
    // picSavedPath ending in one.
    const QString folder = image()->currentExperiment()->picSavedPath;
    // Exactly one TIFF is stored for the single capture, and it is the picture the merge dialog is
    // expected to show.
    const QStringList stored = QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files);
    ASSERT_EQ(stored.size(), 1);
    // The expected picture is the stored TIFF stretched with the same bounds for the screen. It
    // must be 8-bit grayscale to be compared.
    const QImage expected = stretchedForScreen(QImage(folder + stored.first()), low, high);
    ASSERT_EQ(expected.format(), QImage::Format_Grayscale8);
    QImage shown;
    ModalDriver driver;
    // The handler keeps the pixmap of the dialog's picture label as an image, then rejects the
    // dialog.
    driver.onDialog([&shown](QDialog* dialog) {
        shown = dialog->findChild<QLabel*>(QStringLiteral("label_Pic"))
                    ->pixmap(Qt::ReturnByValue)
                    .toImage();
        dialog->reject();
    });
    child<QPushButton>(page->bottomBar(), "pushButton_Merge")->click();
    ASSERT_EQ(shown.size(), expected.size());
    // The shown pixmap is converted to 8-bit grayscale before the comparison, so only the pixel
    // values must match.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_Grayscale8), expected);
}

// Camera settings that cannot be written are not confirmed: a warning, the
// stored set back in the controls, the preview not restarted.
TEST_F(WesternBlotPanelTest, CameraSettingsThatCannotBeWrittenAreNotConfirmed) {
    enterPage();
    WesternBlot_ToolsFrame* tools = page->toolsFrame();
    child<QPushButton>(singlePanelOf(page.get()), "pushButton_Setting")->click();
    auto* exposure = child<QSpinBox>(tools, "spinBox_ExposurePre");
    const int stored = exposure->value();
    // The spin box is moved 7 away from the stored value, so a failed save is visible as the
    // control going back.
    exposure->setValue(stored + 7);
    const QString ini = station().filePath(QStringLiteral("Ini/camOption.ini"));
    // Where the file system cannot make the option file read-only, writability is restored and the
    // test is skipped.
    if (!makeUnwritable(ini)) {
        makeWritable(ini);
        GTEST_SKIP() << "this file system cannot make a file unwritable";
    }
    auto* settings = tools->findChild<WesternBlotCamSetFrame*>();
    ASSERT_NE(settings, nullptr);
    // The spy counts preview-start requests from the camera settings frame. None may come from a
    // failed save.
    QSignalSpy previews(settings, &WesternBlotCamSetFrame::sig_PreviewStart);
    ModalDriver driver;
    driver.answerMessageBox(QMessageBox::Ok);
    child<QPushButton>(tools, "pushButton_Save")->click();
    // Writability is restored right after the click, so the file can be read for the checks and
    // written by later tests.
    makeWritable(ini);
    EXPECT_EQ(
        driver.messages(),
        QStringList{QStringLiteral("Tips|Save failed, the settings file cannot be written!")});
    // The control shows the stored value again, and the file still holds that value.
    EXPECT_EQ(exposure->value(), stored);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("TucsenCurrentCamSet/ExposurePre").toInt(),
              stored);
    EXPECT_EQ(previews.count(), 0);
}

// Leaving the page (any page change) shows the stored exposure time again
// and stores nothing: no write on a writable folder, no warning on one that
// cannot be written.
TEST_F(WesternBlotPanelTest, LeavingThePageShowsTheStoredTimeAndWritesNothing) {
    enterPage();
    BlotSingleCaptureFrame* panel = singlePanelOf(page.get());
    // The time entry inside the single panel, whose fields must show the stored exposure time
    // after the reset.
    auto* entry = panel->findChild<CapTimeSetFrame*>();
    ASSERT_NE(entry, nullptr);
    const QString ini = station().filePath(QStringLiteral("Ini/userOption.ini"));
    const QString folder = station().filePath(QStringLiteral("Ini"));
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "unwritable");
        // The stored exposure time is 1500 ms before each pass.
        station().setUserOption(QStringLiteral("ExpTime"), 1500);
        {
            // Signals are blocked while the entry is set to 2750 ms. The entry shows a different
            // time, but the change is not passed on to be stored.
            const QSignalBlocker blocker(entry);
            entry->setCapTime(2750);
        }
        // The checksum is taken before the reset. An unchanged checksum afterwards shows nothing
        // was written to the user option file.
        const QByteArray before = fileChecksum(ini);
        // The unwritable pass makes the whole Ini folder read-only. It is skipped where the file
        // system cannot do that.
        if (!writable && !makeUnwritable(folder)) {
            makeWritable(folder);
            GTEST_SKIP() << "this file system cannot make a folder unwritable";
        }
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);  // none expected; answered should one come
        panel->resetFunsFrameHandle();
        // Events are processed, so any work posted by the reset runs before the checks.
        QCoreApplication::processEvents();
        makeWritable(folder);
        EXPECT_TRUE(driver.messages().isEmpty());
        EXPECT_EQ(fileChecksum(ini), before);
        // 1500 ms shows as 1 second and 500 ms.
        EXPECT_EQ(child<QLineEdit>(entry, "lineEdit_Sec")->text(), QStringLiteral("1"));
        EXPECT_EQ(child<QLineEdit>(entry, "lineEdit_Ms")->text(), QStringLiteral("500"));
    }
}

// The forms: classes (the promoted ones too), parents, places, the two
// boxes sharing a place, tab order and the range fields a language change
// empties.
TEST_F(WesternBlotPanelTest, Forms) {
    BlotSingleCaptureFrame* single = singlePanelOf(page.get());
    BlotManualCaptureFrame* manual = manualPanelOf(page.get());
    // One expected widget: the form to search, its object name, exact class, parent object name
    // and geometry.
    struct Row {
        QWidget* form;
        const char* name;
        const std::type_info& type;
        const char* parent;
        QRect geometry;
    };
    // The histogram group and the preview-image group both sit at (0, 380) in frame_SingleUp. They
    // are the two boxes sharing a place.
    const Row rows[] = {
        {single,
         "frame_CapTimeSet",
         typeid(CapTimeSetFrame),
         "groupBox_ManualMode",
         {10, 20, 198, 100}},
        {single, "frame_Histo", typeid(SQ_ChartFrame), "groupBox_Histogram", {10, 20, 190, 70}},
        {single, "label_Line", typeid(LineLabel), "groupBox_Histogram", {20, 20, 170, 70}},
        {single,
         "horizontalSlider_Left",
         typeid(MySlider),
         "groupBox_Histogram",
         {10, 110, 190, 30}},
        {single,
         "horizontalSlider_Right",
         typeid(MySlider),
         "groupBox_Histogram",
         {10, 140, 190, 30}},
        {single, "groupBox_Histogram", typeid(QGroupBox), "frame_SingleUp", {0, 380, 210, 220}},
        {single, "groupBox_PreviewImage", typeid(QGroupBox), "frame_SingleUp", {0, 380, 210, 170}},
        {single, "pushButton_AutoCap", typeid(QPushButton), "groupBox_AutoMode", {10, 20, 190, 50}},
        {single, "label_WaterLight", typeid(QLabel), "groupBox_AutoMode", {11, 21, 188, 48}},
        {single, "pushButton_Light", typeid(QPushButton), "frame_SingleDown", {0, 0, 60, 60}},
        {manual, "frame_Histo", typeid(SQ_ChartFrame), "groupBox_Histogram", {10, 20, 190, 70}},
        {manual,
         "horizontalSlider_Left",
         typeid(QSlider),
         "groupBox_Histogram",
         {10, 110, 190, 30}},
        {manual, "spinBox_CapNum", typeid(QSpinBox), "groupBox_CapSet", {110, 20, 90, 30}},
        {manual,
         "pushButton_SetExpTime",
         typeid(QPushButton),
         "groupBox_CapSet",
         {125, 60, 60, 60}},
        {manual, "groupBox_Capture", typeid(QGroupBox), "frame_ManualUp", {0, 240, 210, 80}},
        {manual, "pushButton_Single", typeid(QPushButton), "frame_ManualDown", {150, 0, 60, 60}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Looks the widget up by object name inside the given form.
        QWidget* widget = child<QWidget>(row.form, row.name);
        ASSERT_NE(widget, nullptr);
        // The typeid of the dereferenced widget gives its dynamic class. A promoted widget must be
        // exactly the listed class, not a subclass or a plain base.
        EXPECT_TRUE(typeid(*widget) == row.type);
        // The parent is checked by object name, which ties each widget to the group or frame it
        // must sit in.
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(row.parent));
        EXPECT_EQ(widget->geometry(), row.geometry);
    }
    // The later widget of a shared place lies above the earlier one.
    QWidget* up = child<QWidget>(single, "frame_SingleUp");
    // Children are listed in creation order, and a later sibling paints above an earlier one. The
    // preview-image group must come after the histogram group.
    const QObjectList order = up->children();
    EXPECT_LT(order.indexOf(child<QWidget>(single, "groupBox_Histogram")),
              order.indexOf(child<QWidget>(single, "groupBox_PreviewImage")));
    // The manual series count is limited to 2 through 10 pictures.
    EXPECT_EQ(child<QSpinBox>(manual, "spinBox_CapNum")->minimum(), 2);
    EXPECT_EQ(child<QSpinBox>(manual, "spinBox_CapNum")->maximum(), 10);
    EXPECT_EQ(child<QLabel>(single, "label_GrayMax")->text(), QStringLiteral("65535"));

    // The expected tab order of the single panel, from the preview button to the manual-mode
    // button.
    const QStringList singleTabs = {
        "pushButton_Preview",     "pushButton_Setting", "pushButton_AutoTime",
        "pushButton_Capture",     "pushButton_AutoCap", "horizontalSlider_Left",
        "horizontalSlider_Right", "lineEdit_Min",       "lineEdit_Max",
        "pushButton_Auto",        "pushButton_Light",   "pushButton_Manual"};
    // Each widget's next in the focus chain must be the following name. The index is printed on
    // failure.
    for (int i = 0; i + 1 < singleTabs.size(); ++i) {
        QWidget* from = child<QWidget>(single, singleTabs.at(i).toLatin1().constData());
        EXPECT_EQ(from->nextInFocusChain()->objectName(), singleTabs.at(i + 1)) << i;
    }

    // Both panels are checked. A language change event sent to the panel empties both range
    // fields.
    for (QWidget* panel : {static_cast<QWidget*>(single), static_cast<QWidget*>(manual)}) {
        child<QLineEdit>(panel, "lineEdit_Min")->setText(QStringLiteral("12"));
        child<QLineEdit>(panel, "lineEdit_Max")->setText(QStringLiteral("34"));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(panel, &change);
        EXPECT_TRUE(child<QLineEdit>(panel, "lineEdit_Min")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(panel, "lineEdit_Max")->text().isEmpty());
    }

    // Chinese texts and the Chinese sheet's pictures.
    EXPECT_TRUE(control()->changeLanguage(0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(child<QLabel>(single, "label_CurMode")->text(), QString::fromUtf8("单次拍摄"));
    EXPECT_EQ(child<QLabel>(manual, "label_CurMode")->text(), QString::fromUtf8("手动拍摄"));
    EXPECT_EQ(child<QGroupBox>(single, "groupBox_PreviewImage")->title(),
              QString::fromUtf8("预览图像"));
    EXPECT_TRUE(page->styleSheet().contains(QStringLiteral("autocap_normal.png")));
    EXPECT_TRUE(control()->changeLanguage(1));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(child<QLabel>(single, "label_CurMode")->text(), QStringLiteral("Blot Single"));
    EXPECT_TRUE(page->styleSheet().contains(QStringLiteral("autocap_normal_en.png")));
}

// The largest range value, 65535, reads in full in the histogram's value
// label and in both range fields of each panel, in the page's fonts.
TEST_F(WesternBlotPanelTest, LargestRangeValueFitsItsFields) {
    const QString largest = QStringLiteral("65535");
    for (QWidget* panel : {static_cast<QWidget*>(singlePanelOf(page.get())),
                           static_cast<QWidget*>(manualPanelOf(page.get()))}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        auto* label = child<QLabel>(panel, "label_GrayMax");
        // The widget is polished first, so the style sheet's font and margins are applied before
        // measuring.
        label->ensurePolished();
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(largest),
                  label->contentsRect().width());
        for (const char* name : {"lineEdit_Min", "lineEdit_Max"}) {
            SCOPED_TRACE(name);
            auto* field = child<QLineEdit>(panel, name);
            field->ensurePolished();
            // The field's frame and the edit's own margin of 2 pixels a side.
            const int frame =
                field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
            // For example, with a contents width of 60 and a frame of 1, there are 60 - 2 - 4 = 54
            // pixels for the text. "65535" must fit within that width in the field's font.
            EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(largest),
                      field->contentsRect().width() - 2 * frame - 4);
        }
    }
}

}  // namespace
