/*
 * Tests the whole image processing page: the layout of its three panels and its style sheet,
 * entering with and without a capture, the histogram tool's hold on the history, leaving and
 * re-entering, Back by experiment type, the language switch of sheets and button pictures, and
 * fatal settings. Each test builds a 1024 by 643 page. Button drawing is checked by grabbing the
 * page and comparing each button's inner pixels with the picture its style sheet names.
 */
#include "PageFixture.h"

#include "HistogramAdjustToolFrame.h"
#include "ImageProcessFrame.h"
#include "ImageProcess_FuncsFrame.h"
#include "ImageProcess_ImageFrame.h"
#include "ImageProcess_ToolsFrame.h"
#include "widgets/MySlider.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>

#include <memory>

namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    // An unreadable resource gives an empty string, which would also equal an empty sheet; the
    // non-empty check that follows the comparison guards against that.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The share of `button`'s inner pixels in the page's picture `shot` that
// equal the picture the style sheet names for it (the rounded rim blends
// with the background and is left out).
double matchOfButton(const QImage& shot, const QWidget& page, const QPushButton& button,
                     const QString& picture) {
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    // A picture of another size than the button scores 0 and so fails every match above 0.95.
    if (expected.size() != button.size()) {
        return 0.0;
    }
    // The grab covers the whole page, so the button's origin is mapped into page coordinates.
    const QPoint origin = button.mapTo(&page, QPoint(0, 0));
    int same = 0;
    int all = 0;
    // Six pixels are dropped on each side: a 50 by 40 button compares 38 by 28 = 1064 pixels.
    for (int y = 6; y < button.height() - 6; ++y) {
        for (int x = 6; x < button.width() - 6; ++x) {
            ++all;
            if (shot.pixel(origin.x() + x, origin.y() + y) == expected.pixel(x, y)) {
                ++same;
            }
        }
    }
    return all > 0 ? static_cast<double>(same) / all : 0.0;
}

}  // namespace

class PageFrameTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        buildPage();
    }
    void TearDown() override {
        page.reset();
        PageTest::TearDown();
    }
    void buildPage() {
        page = std::make_unique<ImageProcessFrame>();
        page->resize(1024, 643);
        page->show();
        // Lets the newly shown page finish laying out before its panels are looked up and
        // measured.
        QApplication::processEvents();
        image = page->imageFrame();
        funcs = page->findChild<ImageProcess_FuncsFrame*>("frame_Funcs");
        tools = page->findChild<ImageProcess_ToolsFrame*>("frame_Tools");
        ASSERT_NE(funcs, nullptr);
        ASSERT_NE(tools, nullptr);
        histogram = tools->findChild<HistogramAdjustToolFrame*>();
    }
    void enterWithCapture() {
        // Shown (turned by 180 degrees) as 20 + 2 x + (39 - y).
        putGelCapture(60, 40, [](int x, int y) { return 20 + (59 - x) * 2 + y; });
        page->slot_EnterIPFrame();
        ASSERT_TRUE(image->loaded());
    }
    QPushButton* button(const char* name) const {
        return page->findChild<QPushButton*>(QLatin1String(name));
    }

    std::unique_ptr<ImageProcessFrame> page;
    ImageProcess_ImageFrame* image = nullptr;
    ImageProcess_FuncsFrame* funcs = nullptr;
    ImageProcess_ToolsFrame* tools = nullptr;
    HistogramAdjustToolFrame* histogram = nullptr;
};

using PageFrameDeathTest = PageFrameTest;

TEST_F(PageFrameTest, FormPutsThePanelsSideBySideUnderTheLanguagesSheet) {
    EXPECT_EQ(page->objectName(), "ImageProcessFrame");
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 0);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    const std::pair<QWidget*, int> cells[] = {{image, 0}, {tools, 1}, {funcs, 2}};
    for (const auto& [panel, column] : cells) {
        EXPECT_EQ(grid->itemAtPosition(0, column)->widget(), panel);
        EXPECT_EQ(panel->parent(), page.get());
    }
    tools->show();
    QApplication::processEvents();
    EXPECT_EQ(tools->width(), 200);
    EXPECT_EQ(funcs->width(), 265);
    EXPECT_EQ(page->styleSheet(), resourceText(":/Style/imageprocess_en.css"));
    EXPECT_FALSE(page->styleSheet().isEmpty());
}

TEST_F(PageFrameTest, EnteringWithACaptureHidesTheToolsAndLeavesThePanelUsable) {
    tools->changeToolFrameHandle(ImageTools_HistogramAdjust);
    enterWithCapture();
    EXPECT_FALSE(tools->isVisible());
    const QStringList usable = enabledButtons(*funcs);
    // With a one-step history, undo and redo are off, leaving 22 usable buttons.
    EXPECT_EQ(usable.size(), 22);
    EXPECT_FALSE(usable.contains("pushButton_Undo"));
    EXPECT_FALSE(usable.contains("pushButton_Redo"));
}

TEST_F(PageFrameTest, EnteringWithoutACaptureLeavesThePanelDisabled) {
    page->slot_EnterIPFrame();
    EXPECT_FALSE(image->loaded());
    EXPECT_TRUE(enabledButtons(*funcs).isEmpty());
    // Import and FrameBack are enabled while the panel's enabled list is empty, so they sit
    // outside that panel.
    EXPECT_TRUE(button("pushButton_Import")->isEnabled());
    EXPECT_TRUE(button("pushButton_FrameBack")->isEnabled());
}

TEST_F(PageFrameTest, HistogramToolHoldsTheHistoryBackAndItsBackKeepsOneStep) {
    enterWithCapture();
    click(*funcs, "pushButton_Inverse");
    EXPECT_TRUE(button("pushButton_Undo")->isEnabled());
    click(*funcs, "pushButton_Histogram");
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(histogram->isVisible());
    // While the tool is open, only its own button is usable.
    EXPECT_EQ(enabledButtons(*funcs), QStringList{"pushButton_Histogram"});
    // The inverted capture spans grey 255 - (20 + 118 + 39) to 235.
    EXPECT_EQ(histogram->autoMinimum(), 78);
    EXPECT_EQ(histogram->autoMaximum(), 235);

    // An undo and a redo while the tool is open reach the buttons later.
    image->undoClickHandle();
    image->redoClickHandle();
    EXPECT_EQ(enabledButtons(*funcs), QStringList{"pushButton_Histogram"});

    histogram->findChild<MySlider*>("horizontalSlider_Left")->setValue(100);
    const QImage inverted = image->currentPicture();
    // Slider moves only change the preview; Back then adds one history step, taking it from 2 to
    // 3.
    EXPECT_EQ(image->historySize(), 2);
    click(*histogram, "pushButton_Back");
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(image->historySize(), 3);
    // The stretched preview became the picture: level 100 and below black.
    EXPECT_NE(image->currentPicture(), inverted);
    // At (59, 0) the shown capture is 20 + 118 + 39 = 177, inverted to 78, which is at or below
    // 100 and so stretched to black.
    EXPECT_EQ(image->currentPicture().pixel(59, 0), qRgb(0, 0, 0));
    // Undo possible, redo not: the kept step ended the redo branch.
    const QStringList usable = enabledButtons(*funcs);
    EXPECT_TRUE(usable.contains("pushButton_Undo"));
    EXPECT_FALSE(usable.contains("pushButton_Redo"));
    // The 22 usable buttons plus Undo.
    EXPECT_EQ(usable.size(), 23);
}

TEST_F(PageFrameTest, ReEnteringAfterLeavingWithTheToolOpenStartsOver) {
    enterWithCapture();
    click(*funcs, "pushButton_Histogram");
    ASSERT_TRUE(tools->isVisible());
    page->exitImgProcessFrameHandle();
    EXPECT_FALSE(image->loaded());

    enterWithCapture();
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(enabledButtons(*funcs).size(), 22);
    click(*funcs, "pushButton_Median");
    EXPECT_TRUE(button("pushButton_Undo")->isEnabled());
    // Two entries after one median: the new capture started a fresh history.
    EXPECT_EQ(image->historySize(), 2);
}

TEST_F(PageFrameTest, BackReturnsToThePageOfTheExperimentType) {
    QList<FrameID> change;
    QObject::connect(page.get(), &ImageProcessFrame::sig_ChangeFrame,
                     [&change](FrameID id) { change << id; });
    const std::pair<int, FrameID> cases[] = {
        {Varnu, VarnuFrameID}, {WesternBlot, WesternBlotFrameID}, {MultFluore, MultFluoreFrameID}};
    for (const auto& [type, id] : cases) {
        enterWithCapture();
        // The type is set after entering and reset to Varnu at the end of each loop, so the next
        // case starts from the same type.
        s_control->expType = type;
        click(*page, "pushButton_FrameBack");
        // Each click sends exactly one change; takeLast empties the list for the next case.
        ASSERT_EQ(change.size(), 1);
        EXPECT_EQ(change.takeLast(), id);
        EXPECT_FALSE(image->loaded());
        s_control->expType = Varnu;
    }
}

TEST_F(PageFrameTest, LanguageSwitchSwapsOnlyTheTwoEnglishPicturesAndKeepsTheValues) {
    enterWithCapture();
    funcs->updateFunsFrameHandle(2.5, 0);
    click(*funcs, "pushButton_Histogram");
    histogram->findChild<MySlider*>("horizontalSlider_Right")->setValue(150);

    struct Language {
        int id;
        const char* sheet;
        const char* import;
        const char* back;
        const char* shot;
    };
    // Language 0 uses the Chinese sheet and pictures, language 1 the English ones.
    const Language languages[] = {
        {0, ":/Style/imageprocess.css", ":/Image/import_normal.png", ":/Image/back_normal.png",
         "page-zh.png"},
        {1, ":/Style/imageprocess_en.css", ":/Image/import_normal_en.png",
         ":/Image/back_normal_en.png", "page-en.png"},
    };
    for (const Language& language : languages) {
        EXPECT_TRUE(s_control->changeLanguage(language.id));
        QApplication::processEvents();
        EXPECT_EQ(page->styleSheet(), resourceText(language.sheet));
        const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Kept for a look at the page in each language.
        shot.save(s_station->filePath(language.shot));
        EXPECT_GT(matchOfButton(shot, *page, *button("pushButton_Import"), language.import), 0.95)
            << language.id;
        EXPECT_GT(matchOfButton(shot, *page, *button("pushButton_FrameBack"), language.back), 0.95)
            << language.id;
        EXPECT_GT(matchOfButton(shot, *page, *button("pushButton_Histogram"),
                                ":/Image/ImageProcess/histogram_normal.png"),
                  0.95);
        EXPECT_GT(matchOfButton(shot, *page, *button("pushButton_Zoom"),
                                ":/Image/ImageProcess/zoom_disable.png"),
                  0.95);
        EXPECT_GT(
            matchOfButton(shot, *page, *button("pushButton_Auto"), ":/Image/histogram_normal.png"),
            0.95);
        // The spin box value and the slider position survive each switch, and the tool stays open.
        EXPECT_EQ(funcs->findChild<QDoubleSpinBox*>()->value(), 2.5);
        EXPECT_EQ(histogram->findChild<MySlider*>("horizontalSlider_Right")->value(), 150);
        EXPECT_TRUE(tools->isVisible());
    }
    // The two sheets differ in the Import and Back pictures alone.
    const QStringList chinese = resourceText(":/Style/imageprocess.css").split('\n');
    const QStringList english = resourceText(":/Style/imageprocess_en.css").split('\n');
    ASSERT_EQ(chinese.size(), english.size());
    QStringList differing;
    // Both sheets must have the same line count for this line-by-line comparison.
    for (int i = 1; i < chinese.size(); ++i) {  // the first line is a comment
        if (chinese[i] != english[i]) {
            differing << english[i].trimmed();
        }
    }
    EXPECT_EQ(differing, (QStringList{"border-image: url(:/Image/import_normal_en.png);",
                                      "border-image: url(:/Image/import_pressed_en.png);",
                                      "border-image: url(:/Image/back_normal_en.png);",
                                      "border-image: url(:/Image/back_pressed_en.png);"}));
}

TEST_F(PageFrameTest, EveryOperationButtonIsDrawnInEachState) {
    enterWithCapture();
    click(*funcs, "pushButton_Inverse");
    const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString sheet = page->styleSheet();
    for (QPushButton* operation : funcs->findChildren<QPushButton*>()) {
        const QString name = operation->objectName();
        const QString state = operation->isEnabled() ? "normal" : "disable";
        // The picture the sheet names for the button's state.
        const QString rule = QStringLiteral("QPushButton#%1%2 {")
                                 .arg(name)
                                 .arg(state == "normal" ? QString() : QStringLiteral(":disabled"));
        const int at = sheet.indexOf(rule);
        ASSERT_GE(at, 0) << name.toStdString();
        // Adding 4 skips "url(", and the picture name runs up to the next closing parenthesis.
        const int open = sheet.indexOf("url(", at) + 4;
        const QString picture = sheet.mid(open, sheet.indexOf(')', open) - open);
        EXPECT_TRUE(picture.endsWith("_" + state + ".png")) << picture.toStdString();
        EXPECT_GT(matchOfButton(shot, *page, *operation, picture), 0.95) << name.toStdString();
    }
    QImage pressed(":/Image/ImageProcess/crop_pressed.png");
    // The pressed picture is only checked for its size, since no button is held down in the grab.
    EXPECT_EQ(pressed.size(), QSize(50, 40));
}

TEST_F(PageFrameDeathTest, ImpossibleLanguageAndExperimentTypeAreFatal) {
    // Each block runs in a child process that must die with a message matching the given text:
    // language 7 during construction, and experiment type 9 on Back.
    EXPECT_DEATH(
        {
            s_station->setUserOption("LanguageID", 7);
            ImageProcessFrame other;
        },
        "Unknow LanguageID.");
    EXPECT_DEATH(
        {
            s_control->expType = 9;
            click(*page, "pushButton_FrameBack");
        },
        "Unknow ExperimentType.");
}
