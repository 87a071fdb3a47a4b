// Report titles: stored as typed, audited literally before the success box,
// reloaded on every show, and never confirmed when the settings file cannot
// be written.

#include "ReportTitleFrame.h"
#include "SystemTestSupport.h"
#include "controller/CI_MainControl.h"
#include "settings/UserOpts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "QtPrinters.h"

#include <memory>

namespace {

// This fixture builds and shows the page in SetUp. Options stored by a test afterwards reach the
// page only on a later show.
class ReportTitleTest : public SystemPageTest {
  protected:
    void SetUp() override {
        SystemPageTest::SetUp();
        m_page = std::make_unique<ReportTitleFrame>(nullptr);
        m_page->show();
    }
    QLineEdit* edit(const char* name) { return m_page->findChild<QLineEdit*>(name); }
    // Queues a passed re-check and then the answer for the result box. It clicks Save and returns
    // the boxes' texts as "title|text".
    QStringList save(QMessageBox::StandardButton answer = QMessageBox::Ok) {
        ModalDriver driver;
        passRecheck(driver, "tarsk");
        driver.answerMessageBox(answer);
        m_page->findChild<QPushButton*>("pushButton_Save")->click();
        EXPECT_EQ(driver.pendingSteps(), 0);
        return driver.messages();
    }
    std::unique_ptr<ReportTitleFrame> m_page;
};

TEST_F(ReportTitleTest, TitlesAreStoredAndAuditedAsTyped) {
    // Empty titles, placeholders, both kinds of quotes, SQL-like text and Chinese must each be
    // stored and audited character for character.
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"Gel %1 report %2", "%2 then %1"},
        {"He said \"it's\" fine", "'quoted'"},
        {"x'); DROP TABLE AuditTrail;--", "1 OR 1=1"},
        {"中文标题", "Sub"},
    };
    for (const auto& [mainTitle, subTitle] : cases) {
        SCOPED_TRACE(mainTitle.toStdString());
        edit("lineEdit_MainTitle")->setText(mainTitle);
        edit("lineEdit_SubTitle")->setText(subTitle);
        // The preview labels follow the edits as they are typed, before any save.
        EXPECT_EQ(m_page->findChild<QLabel*>("label_MainTitleShow")->text(), mainTitle);
        EXPECT_EQ(m_page->findChild<QLabel*>("label_SubTitleShow")->text(), subTitle);
        const int before = lastAuditId();
        EXPECT_EQ(save(), QStringList{"Tips|Save success!"});
        EXPECT_EQ(s_station->userOption("MainTitle").toString(), mainTitle);
        EXPECT_EQ(s_station->userOption("SubTitle").toString(), subTitle);
        // The Chinese row has two spaces before the subtitle part, and the English row one.
        EXPECT_EQ(auditRowsAfter(before),
                  (QStringList{
                      "0|系统|tarsk|保存报告标题: 主标题: " + mainTitle + "  副标题: " + subTitle,
                      "1|SystemPage|tarsk|Save report title: main title: " + mainTitle +
                          " subtitle: " + subTitle}));
    }
}

// The save is recorded before its success box opens: a program that dies
// while the box is up has its rows.
TEST_F(ReportTitleTest, TheRowsAreWrittenBeforeTheSuccessBoxOpens) {
    edit("lineEdit_MainTitle")->setText("Main");
    edit("lineEdit_SubTitle")->setText("Sub");
    const int before = lastAuditId();
    ModalDriver driver;
    passRecheck(driver, "tarsk");
    // Left as "no box" when the success box never appears, so that case fails with a clear value.
    QStringList rowsWhileTheBoxIsUp{"no box"};
    QTimer probe;
    // Save's box runs its own event loop, and this timer keeps firing inside it. The first time it
    // sees the box visible, it stops, reads the rows, and closes the box with Ok.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            probe.stop();
            rowsWhileTheBoxIsUp = auditRowsAfter(before);
            box->button(QMessageBox::Ok)->click();
        }
    });
    probe.start(5);
    m_page->findChild<QPushButton*>("pushButton_Save")->click();
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_EQ(
        rowsWhileTheBoxIsUp,
        (QStringList{"0|系统|tarsk|保存报告标题: 主标题: Main  副标题: Sub",
                     "1|SystemPage|tarsk|Save report title: main title: Main subtitle: Sub"}));
}

TEST_F(ReportTitleTest, UnsavedEditsGiveWayToTheStoredTitlesOnShow) {
    s_station->setUserOption("MainTitle", "Stored main");
    s_station->setUserOption("SubTitle", "Stored sub");
    // Hiding and showing again reloads the stored titles.
    m_page->hide();
    m_page->show();
    EXPECT_EQ(edit("lineEdit_MainTitle")->text(), "Stored main");
    // Typed but not saved, so the next show replaces it.
    edit("lineEdit_MainTitle")->setText("typed, not saved");
    m_page->hide();
    m_page->show();
    EXPECT_EQ(edit("lineEdit_MainTitle")->text(), "Stored main");
    EXPECT_EQ(edit("lineEdit_SubTitle")->text(), "Stored sub");
}

TEST_F(ReportTitleTest, ARefusedRecheckStoresNothing) {
    s_station->setUserOption("MainTitle", "Kept");
    edit("lineEdit_MainTitle")->setText("Changed");
    const int before = lastAuditId();
    ModalDriver driver;
    // Only the refusal is queued. A box after it would remain unanswered.
    refuseRecheck(driver);
    m_page->findChild<QPushButton*>("pushButton_Save")->click();
    EXPECT_EQ(s_station->userOption("MainTitle").toString(), "Kept");
    EXPECT_TRUE(auditRowsAfter(before).isEmpty());
}

TEST_F(ReportTitleTest, AnUnwritableSettingsFileIsNeitherConfirmedNorAudited) {
    s_station->setUserOption("MainTitle", "Before");
    s_station->setUserOption("SubTitle", "Sub before");
    const QString ini = s_station->filePath("Ini/userOption.ini");
    if (!makeUnwritable(ini)) {
        GTEST_SKIP() << "this file system cannot make a file unwritable";
    }
    edit("lineEdit_MainTitle")->setText("After");
    edit("lineEdit_SubTitle")->setText("Sub after");
    const int before = lastAuditId();
    const QStringList messages = save();
    makeWritable(ini);
    EXPECT_EQ(messages, QStringList{"Tips|Save failed, the settings file cannot be written!"});
    EXPECT_TRUE(auditRowsAfter(before).isEmpty());
    EXPECT_EQ(s_station->userOption("MainTitle").toString(), "Before");
    // The controller's copy in memory keeps the old title too, not only the file.
    EXPECT_EQ(s_control->userOpt.MainTitle, "Before");
    // Neither title is kept: the page shows the stored ones again.
    EXPECT_EQ(s_station->userOption("SubTitle").toString(), "Sub before");
    EXPECT_EQ(edit("lineEdit_MainTitle")->text(), "Before");
    EXPECT_EQ(edit("lineEdit_SubTitle")->text(), "Sub before");
}

TEST_F(ReportTitleTest, PreviewPictureFollowsTheLanguage) {
    const QImage zh(":/Image/titlepreview.PNG");
    const QImage en(":/Image/titlepreview_en.PNG");
    ASSERT_FALSE(zh.isNull());
    // The two images must differ, or the checks below could not tell the languages apart.
    ASSERT_NE(zh, en);
    auto* preview = m_page->findChild<QLabel*>("label_Preview");
    // The pixmap is converted to the file image's format before comparison, since the label's copy
    // may use another format.
    EXPECT_EQ(preview->pixmap(Qt::ReturnByValue).toImage().convertToFormat(en.format()), en);
    EXPECT_TRUE(s_control->changeLanguage(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->pixmap(Qt::ReturnByValue).toImage().convertToFormat(zh.format()), zh);
    EXPECT_TRUE(s_control->changeLanguage(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->pixmap(Qt::ReturnByValue).toImage().convertToFormat(en.format()), en);
}

}  // namespace
