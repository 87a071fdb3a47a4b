/*
 * Checks the tool column, which stacks five tool panels and shows at most one of them.
 * changeToolFrameHandle maps an ImageToolsFrameType to a panel and shows the column with only that
 * panel visible. hideToolsFrameHandle hides the column and reports it through toolsFrameHide. The
 * histogram panel is wired through the column in both directions, while the other four panels are
 * checked only for their layout and for staying silent. A fresh column is built for each test.
 */
#include "PageFixture.h"

#include "BCGToolFrame.h"
#include "HistogramAdjustToolFrame.h"
#include "ImageProcess_ToolsFrame.h"
#include "MergeThreeImgToolFrame.h"
#include "MergeTwoImgToolFrame.h"
#include "RGBToolFrame.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <memory>

namespace {

// Ordered by ImageToolsFrameType value: the tool-change test expects type i to show kPanels[i].
// This order differs from the order of the panels on the form.
const char* const kPanels[] = {"frame_BCGTool", "frame_HistogramAdjustTool",
                               "frame_MergeTwoImgTool", "frame_MergeThreeImgTool", "frame_RGBTool"};

}  // namespace

class ToolsFrameTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        tools = std::make_unique<ImageProcess_ToolsFrame>();
    }
    void TearDown() override {
        tools.reset();
        PageTest::TearDown();
    }
    // isVisible also requires the column itself to be shown, so a hidden column yields an empty
    // list even for the selected panel.
    QStringList visiblePanels() const {
        QStringList names;
        for (const char* name : kPanels) {
            if (tools->findChild<QFrame*>(name)->isVisible()) {
                names << name;
            }
        }
        return names;
    }

    std::unique_ptr<ImageProcess_ToolsFrame> tools;
};

using ToolsFrameDeathTest = ToolsFrameTest;

TEST_F(ToolsFrameTest, FormHoldsTheFivePanelsInTheirOrder) {
    EXPECT_EQ(tools->objectName(), "ImageProcess_ToolsFrame");
    EXPECT_EQ(tools->size(), QSize(200, 643));
    QStringList order;
    // children() keeps creation order, so this loop records the form's stacking order; children
    // that are not frames are skipped by qobject_cast.
    for (QObject* child : tools->children()) {
        if (auto* panel = qobject_cast<QFrame*>(child)) {
            order << panel->objectName();
            // Each panel is 675 pixels tall inside a 643-pixel column, so its bottom 32 pixels lie
            // outside the column.
            EXPECT_EQ(panel->geometry(), QRect(0, 0, 200, 675));
            EXPECT_EQ(panel->frameShape(), QFrame::StyledPanel);
        }
    }
    EXPECT_EQ(order,
              (QStringList{"frame_BCGTool", "frame_MergeTwoImgTool", "frame_HistogramAdjustTool",
                           "frame_RGBTool", "frame_MergeThreeImgTool"}));
    EXPECT_NE(qobject_cast<BCGToolFrame*>(tools->findChild<QFrame*>("frame_BCGTool")), nullptr);
    EXPECT_NE(qobject_cast<HistogramAdjustToolFrame*>(
                  tools->findChild<QFrame*>("frame_HistogramAdjustTool")),
              nullptr);
}

TEST_F(ToolsFrameTest, ChangingTheToolShowsTheColumnWithOnlyThatPanel) {
    for (int type = 0; type < 5; ++type) {
        // Hiding the column first shows that changing the tool also shows the column again.
        tools->hide();
        tools->changeToolFrameHandle(static_cast<ImageToolsFrameType>(type));
        EXPECT_TRUE(tools->isVisible());
        EXPECT_EQ(visiblePanels(), QStringList{kPanels[type]}) << type;
    }
    // Switching straight from one tool to another leaves only the new panel visible.
    tools->changeToolFrameHandle(ImageTools_HistogramAdjust);
    tools->changeToolFrameHandle(ImageTools_BCG);
    EXPECT_EQ(visiblePanels(), QStringList{"frame_BCGTool"});
}

TEST_F(ToolsFrameTest, HidingEmitsOnceEachTimeAlsoWhenAlreadyHidden) {
    tools->changeToolFrameHandle(ImageTools_HistogramAdjust);
    QSignalSpy hidden(tools.get(), &ImageProcess_ToolsFrame::toolsFrameHide);
    tools->hideToolsFrameHandle();
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    // A second hide on a column that is already hidden still emits, once per call.
    tools->hideToolsFrameHandle();
    EXPECT_EQ(hidden.count(), 2);
}

TEST_F(ToolsFrameTest, RelaysTheHistogramToolBothWays) {
    tools->changeToolFrameHandle(ImageTools_HistogramAdjust);
    auto* tool = tools->findChild<HistogramAdjustToolFrame*>();
    QStringList steps;
    // Every relayed signal appends a step, so both the content and the order of the steps are
    // checked.
    QObject::connect(tools.get(), &ImageProcess_ToolsFrame::updateHistoed, [&](int low, int high) {
        steps << QStringLiteral("%1-%2").arg(low).arg(high);
    });
    QObject::connect(tools.get(), &ImageProcess_ToolsFrame::toolsFrameHide, [&] {
        // Records whether the column is already hidden at the moment toolsFrameHide arrives.
        steps << (tools->isVisible() ? QStringLiteral("hide, shown")
                                     : QStringLiteral("hide, hidden"));
    });
    QObject::connect(tools.get(), &ImageProcess_ToolsFrame::updateCurrImage,
                     [&] { steps << QStringLiteral("keep"); });
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(qRgb(60, 60, 60));
    // A 1x1 picture of grey 60 has 60 as both its lowest and highest level, so the relay must
    // report updateHistoed(60, 60).
    tools->slot_UpdateHisto(picture);
    EXPECT_EQ(tool->autoMinimum(), 60);
    EXPECT_EQ(steps.back(), "60-60");
    steps.clear();
    click(*tool, "pushButton_Back");
    // Back hides the column before emitting toolsFrameHide, then emits updateCurrImage.
    EXPECT_EQ(steps, (QStringList{"hide, hidden", "keep"}));
}

TEST_F(ToolsFrameTest, TheFormOnlyPanelsAreLaidOutAndDoNothing) {
    tools->show();
    struct Case {
        const char* panel;
        int buttons;
        int sliders;
        int fields;
        int checks;
        int radios;
        const char* someButton;
        QRect someGeometry;
    };
    const Case cases[] = {
        {"frame_BCGTool", 8, 3, 3, 0, 0, "pushButton_GammaAdd", QRect(145, 410, 30, 30)},
        {"frame_RGBTool", 8, 3, 3, 0, 0, "pushButton_RedSub", QRect(25, 110, 30, 30)},
        {"frame_MergeTwoImgTool", 4, 0, 0, 2, 9, "pushButton_Merge", QRect(20, 480, 60, 40)},
        {"frame_MergeThreeImgTool", 5, 0, 0, 3, 9, "pushButton_Blue", QRect(90, 130, 60, 40)},
    };
    QSignalSpy histo(tools.get(), &ImageProcess_ToolsFrame::updateHistoed);
    QSignalSpy hidden(tools.get(), &ImageProcess_ToolsFrame::toolsFrameHide);
    QSignalSpy keep(tools.get(), &ImageProcess_ToolsFrame::updateCurrImage);
    for (const Case& c : cases) {
        auto* panel = tools->findChild<QFrame*>(c.panel);
        // Selects BCG and then shows the case's panel directly, so the panel is visible even when
        // it is not the selected tool.
        tools->changeToolFrameHandle(ImageTools_BCG);
        panel->show();
        EXPECT_EQ(panel->findChildren<QPushButton*>().size(), c.buttons) << c.panel;
        EXPECT_EQ(panel->findChildren<QSlider*>().size(), c.sliders) << c.panel;
        EXPECT_EQ(panel->findChildren<QLineEdit*>().size(), c.fields) << c.panel;
        EXPECT_EQ(panel->findChildren<QCheckBox*>().size(), c.checks) << c.panel;
        EXPECT_EQ(panel->findChildren<QRadioButton*>().size(), c.radios) << c.panel;
        EXPECT_EQ(panel->findChild<QPushButton*>(c.someButton)->geometry(), c.someGeometry);
        // Every slider tops out at 99. Moving each one to 40 must emit nothing through the column.
        for (QSlider* slider : panel->findChildren<QSlider*>()) {
            EXPECT_EQ(slider->maximum(), 99);
            slider->setValue(40);
        }
        // Clicks every button, check box and radio button on the panel, including Back.
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
            button->click();
        }
        // Back does not close the column either.
        EXPECT_TRUE(tools->isVisible()) << c.panel;
        EXPECT_TRUE(panel->isVisible()) << c.panel;
    }
    // None of the column's three signals fired for any of the four panels.
    EXPECT_EQ(histo.count() + hidden.count() + keep.count(), 0);
}

TEST_F(ToolsFrameTest, LanguageChangeRetranslatesThePanelsButNotTheColumnTitle) {
    EXPECT_TRUE(s_control->changeLanguage(0));
    QApplication::processEvents();
    EXPECT_EQ(tools->findChild<QLabel*>("label_Bright")->text(), QStringLiteral("亮度"));
    EXPECT_EQ(tools->findChild<QGroupBox*>("groupBox_Sample")->title(), QStringLiteral("样品"));
    EXPECT_EQ(tools->findChild<QFrame*>("frame_MergeThreeImgTool")
                  ->findChild<QPushButton*>("pushButton_Merge")
                  ->text(),
              QStringLiteral("合成"));
    // The column's window title stays "Frame" after the language switch.
    EXPECT_EQ(tools->windowTitle(), "Frame");
}

TEST_F(ToolsFrameDeathTest, AnUnknownToolIsFatal) {
    // Type 5 is one past the last tool, and the column must abort. EXPECT_DEATH matches the
    // message as a regular expression against the child process's error output.
    EXPECT_DEATH(tools->changeToolFrameHandle(static_cast<ImageToolsFrameType>(5)),
                 "Unknow ToolsFrameType.");
}
