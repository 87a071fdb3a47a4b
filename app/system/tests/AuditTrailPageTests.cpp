// The audit-trail page: paging, turning to a page, the user and time
// filters (bound values, local times against stored UTC), the language of
// the rows, and the time fields' pickers.

#include "AuditTrailPageFrame.h"
#include "TestStation.h"
#include "TimeEdit.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "database/UserInfoDB.h"
#include "widgets/Datetime.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// One station, one main control and two users serve the whole suite. Each test starts with an
// empty audit table, English (LanguageID 1) as the user language, and a fresh page.
class AuditTrailPageTest : public testing::Test {
  protected:
    // gtest runs this once per suite. The null check keeps a second call from building another
    // station or inserting the users twice.
    static void SetUpTestSuite() {
        if (s_station != nullptr) {
            return;
        }
        // A zone east of UTC, so stored and shown times differ by 8 hours.
        qputenv("TZ", "Asia/Shanghai");
        // tzset makes the C library read the new TZ. Both run before the station and the control
        // exist, so every later local-time conversion uses the zone.
        tzset();
        s_station = new TestStation("audit-page");
        s_station->writeMachineIni("320");
        s_control = CI_MainControl::getInstance();
        ASSERT_TRUE(s_control->userInfoDB->insertUser(
            UserInfo("alice", "Secret1", "Alice", false, false, false, false, false, false)));
        // A name the user dialog would refuse, as an older database may hold.
        ASSERT_TRUE(s_control->userInfoDB->insertUser(
            UserInfo("o'brien\" OR 1=1 --", "pw", "OB", false, false, false, false, false, false)));
    }

    void SetUp() override {
        clearRows();
        s_station->setUserOption("LanguageID", 1);
        page = std::make_unique<AuditTrailPageFrame>();
        page->resize(1040, 621);
    }

    // The audit store's own named connection is used, so the rows written here are the ones the
    // page queries.
    static QSqlDatabase db() {
        return QSqlDatabase::database(s_control->auditTrailDB->connectionName());
    }
    static void clearRows() { QSqlQuery(db()).exec("DELETE FROM AuditTrail"); }

    // `count` rows of one language and handler, one a minute from `firstUtc`,
    // with the contents "<prefix>0", "<prefix>1", ...
    static void addRows(int count, int languageId, const QString& handler,
                        const QString& prefix = "row",
                        const QDateTime& firstUtc = QDateTime(QDate(2026, 3, 1), QTime(8, 0),
                                                              Qt::UTC)) {
        QSqlDatabase d = db();
        // All rows go in under one transaction, committed after the loop.
        d.transaction();
        QSqlQuery q(d);
        q.prepare(
            "INSERT INTO AuditTrail(timestamp, model, handler, content, languageId) "
            "VALUES(:t, :m, :h, :c, :l)");
        for (int i = 0; i < count; ++i) {
            // Times are stored as UTC text, a minute apart. With the default start, row 59 is
            // stored as 2026-03-01 08:59:00.
            q.bindValue(":t", firstUtc.addSecs(60 * i).toString("yyyy-MM-dd hh:mm:ss"));
            // The module column shows this name. For language 1 it is expected to read ReportPage,
            // and for language 0 the Chinese name.
            q.bindValue(":m", AuditTrailDB::pageName(1, languageId));
            q.bindValue(":h", handler);
            q.bindValue(":c", prefix + QString::number(i));
            q.bindValue(":l", languageId);
            ASSERT_TRUE(q.exec());
        }
        d.commit();
    }

    template <typename T>
    T* child(const char* name) {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The object name goes into the failure message.
        T* w = page->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableWidget* table() { return child<QTableWidget>("tableWidget"); }
    QString cell(int row, int column) {
        QTableWidgetItem* item = table()->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // The table keeps 30 rows whatever the record count. Only rows with an item in column 0 count
    // as filled.
    int filledRows() {
        int n = 0;
        for (int r = 0; r < table()->rowCount(); ++r) {
            n += table()->item(r, 0) != nullptr ? 1 : 0;
        }
        return n;
    }
    QString totalPages() { return child<QLabel>("label_totalPage")->text(); }
    QString shownPage() { return child<QLabel>("label_curPage")->text(); }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    void turnTo(const QString& text) {
        child<QLineEdit>("lineEdit_turnToPage")->setText(text);
        click("pushButton_turn");
    }
    void selectUser(const QString& name) {
        QComboBox* users = child<QComboBox>("comboBox_user");
        // findText returns -1 for a name that is not listed, and index -1 leaves the box with no
        // selection.
        users->setCurrentIndex(users->findText(name));
    }

    std::unique_ptr<AuditTrailPageFrame> page;
    static TestStation* s_station;
    static CI_MainControl* s_control;
};

TestStation* AuditTrailPageTest::s_station = nullptr;
CI_MainControl* AuditTrailPageTest::s_control = nullptr;

TEST_F(AuditTrailPageTest, BuiltEmptyWithTheFormsColumns) {
    // Before showPage the page is on page 0 with no rows. Column 0, the position column, has no
    // title checked here.
    EXPECT_EQ(page->currentPage(), 0);
    EXPECT_EQ(table()->rowCount(), 0);
    ASSERT_EQ(table()->columnCount(), 5);
    EXPECT_EQ(table()->columnWidth(0), 100);
    const QStringList headers{"Module", "Content", "Handler", "Operating Time"};
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(table()->horizontalHeaderItem(c)->text(), headers.at(c - 1));
    }
    EXPECT_TRUE(child<QLineEdit>("lineEdit_startTime")->isReadOnly());
}

// On a 1280 x 1024 screen, in both languages and under the program's sheet,
// every column shows within the table: no horizontal scrolling, and the
// module, handler and time columns as wide as their texts.
TEST_F(AuditTrailPageTest, ColumnsFitTheWidthOfA1280PixelScreen) {
    QFile sheet(":/Style/base.css");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    QWidget window;
    window.setStyleSheet(QString::fromLatin1(sheet.readAll()));
    // The fixture's page is dropped, so only the frame built below, inside the window that carries
    // the sheet, exists.
    page.reset();
    for (int language : {0, 1}) {
        EXPECT_TRUE(s_control->changeLanguage(language));
        clearRows();
        // Two handlers and two time ranges give the module, handler and time columns differing
        // texts to fit, in each language.
        addRows(5, language, "tarsk", "row",
                QDateTime(QDate(2026, 12, 11), QTime(2, 32, 53), Qt::UTC));
        addRows(5, language, "alice");
        auto* frame = new AuditTrailPageFrame(&window);
        // The body (and the page in it) spans the whole width of the main
        // window, under the head bar of 85 pixels.
        window.resize(1280, 939);
        frame->setGeometry(0, 0, 1280, 939);
        window.show();
        frame->showPage();
        QCoreApplication::processEvents();
        auto* t = frame->findChild<QTableWidget*>("tableWidget");
        ASSERT_NE(t, nullptr);
        QHeaderView* header = t->horizontalHeader();
        EXPECT_LE(header->length(), t->viewport()->width()) << "language " << language;
        EXPECT_FALSE(t->horizontalScrollBar()->isVisible()) << "language " << language;
        for (int column : {1, 3, 4}) {
            // The header's titles are bold with 7 pixels of padding at each
            // side; a cell's text keeps a few pixels from the grid.
            QFont bold = header->font();
            bold.setBold(true);
            // Each column starts from its bold title plus 14 pixels of padding: a title 100 pixels
            // wide needs 114. Cell texts then raise this by their width plus 6.
            int widest =
                QFontMetrics(bold).horizontalAdvance(t->horizontalHeaderItem(column)->text()) + 14;
            for (int row = 0; row < t->rowCount(); ++row) {
                if (QTableWidgetItem* item = t->item(row, column)) {
                    widest = qMax(widest, t->fontMetrics().horizontalAdvance(item->text()) + 6);
                }
            }
            EXPECT_GE(t->columnWidth(column), widest)
                << "language " << language << " column " << column;
        }
        // The content column keeps at least 400 pixels beside the fitted columns.
        EXPECT_GE(t->columnWidth(2), 400) << "language " << language;
        delete frame;
    }
    // English is restored for the tests that follow, which compare English texts.
    EXPECT_TRUE(s_control->changeLanguage(1));
}

TEST_F(AuditTrailPageTest, PagesThirtyRowsAtATime) {
    struct Case {
        int rows;
        int pages;
        int rowsOnLastPage;
    };
    // Thirty rows make a page: 31 rows give 2 pages with 1 row on the last, and 61 give 3 with 1.
    // Zero rows give a total of 0 pages, yet the shown page is still 1.
    for (const Case c : {Case{0, 0, 0}, Case{30, 1, 30}, Case{31, 2, 1}, Case{61, 3, 1}}) {
        SCOPED_TRACE(c.rows);
        clearRows();
        addRows(c.rows, 1, "alice");
        page->showPage();
        EXPECT_EQ(totalPages(), QString::number(c.pages));
        EXPECT_EQ(shownPage(), "1");
        EXPECT_EQ(table()->rowCount(), 30);
        EXPECT_EQ(filledRows(), std::min(c.rows, 30));
        if (c.rows > 0) {
            // Newest first, positions from 1.
            EXPECT_EQ(cell(0, 0), "1");
            EXPECT_EQ(cell(0, 2), "row" + QString::number(c.rows - 1));
        }
        // Previous on the first page stays on page 1.
        click("pushButton_pre");
        EXPECT_EQ(page->currentPage(), 1);
        for (int i = 1; i < c.pages; ++i) {
            click("pushButton_next");
        }
        // With 0 pages the page stays at 1, hence max(pages, 1).
        EXPECT_EQ(page->currentPage(), std::max(c.pages, 1));
        EXPECT_EQ(filledRows(), c.rowsOnLastPage);
        if (c.pages > 1) {
            EXPECT_EQ(cell(0, 0), "1");  // the position restarts on every page
            // Newest rows come first, so the last page holds the oldest ones. With 61 rows, page 3
            // holds row0 alone.
            EXPECT_EQ(cell(0, 2), "row" + QString::number(c.rowsOnLastPage - 1));
        }
        click("pushButton_next");  // beyond the last page: nothing
        EXPECT_EQ(page->currentPage(), std::max(c.pages, 1));
    }
}

TEST_F(AuditTrailPageTest, TurnsOnlyToAnExistingPage) {
    addRows(61, 1, "alice");
    page->showPage();
    struct Case {
        const char* text;
        int page;
        const char* fieldAfter;
    };
    // Empty, non-numeric, zero, negative and past-the-last texts keep the current page and clear
    // the field. A valid number turns the page and stays in the field.
    for (const Case c : {Case{"", 1, ""}, Case{"x", 1, ""}, Case{"0", 1, ""}, Case{"4", 1, ""},
                         Case{"-1", 1, ""}, Case{"3", 3, "3"}, Case{"2", 2, "2"}}) {
        SCOPED_TRACE(c.text);
        turnTo(c.text);
        EXPECT_EQ(page->currentPage(), c.page);
        EXPECT_EQ(shownPage(), QString::number(c.page));
        EXPECT_EQ(child<QLineEdit>("lineEdit_turnToPage")->text(), c.fieldAfter);
    }
    // Return in the field turns as the button does.
    QLineEdit* field = child<QLineEdit>("lineEdit_turnToPage");
    field->setText("3");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(page->currentPage(), 3);
    // Page 3 of 61 rows holds only the single oldest row.
    EXPECT_EQ(filledRows(), 1);
}

TEST_F(AuditTrailPageTest, EmptyTrailClearsEveryTurnTo) {
    // With no rows the total reads 0 pages, and no text, not even 1, turns the page.
    page->showPage();
    EXPECT_EQ(totalPages(), "0");
    for (const char* text : {"1", "0", "x"}) {
        turnTo(text);
        EXPECT_EQ(child<QLineEdit>("lineEdit_turnToPage")->text(), "");
        EXPECT_EQ(page->currentPage(), 1);
    }
}

TEST_F(AuditTrailPageTest, ShowsTheRowsOfTheInterfaceLanguage) {
    addRows(3, 0, "alice", "中文");
    addRows(2, 1, "alice", "english");
    struct Case {
        int language;
        int rows;
        const char* module;
        const char* content;
    };
    // Each language sees only its own rows: 2 English or 3 Chinese. The newest English row is
    // english1 and the newest Chinese one is 中文2.
    for (const Case c : {Case{1, 2, "ReportPage", "english1"}, Case{0, 3, "报告", "中文2"}}) {
        s_station->setUserOption("LanguageID", c.language);
        page->showPage();
        EXPECT_EQ(filledRows(), c.rows);
        EXPECT_EQ(cell(0, 1), QString::fromUtf8(c.module));
        EXPECT_EQ(cell(0, 2), QString::fromUtf8(c.content));
        EXPECT_EQ(cell(0, 3), "alice");
    }
}

TEST_F(AuditTrailPageTest, FormTextsFollowTheLanguage) {
    EXPECT_TRUE(s_control->changeLanguage(0));
    QCoreApplication::processEvents();  // the language change is posted
    EXPECT_EQ(child<QLabel>("label_5")->text(), QString::fromUtf8("查询时间从："));
    EXPECT_EQ(table()->horizontalHeaderItem(4)->text(), QString::fromUtf8("操作时间"));
    EXPECT_TRUE(s_control->changeLanguage(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>("label_5")->text(), "Search Time From:");
    EXPECT_EQ(table()->horizontalHeaderItem(4)->text(), "Operating Time");
}

TEST_F(AuditTrailPageTest, UserFilterMatchesLiterallyAndStartsAtPageOne) {
    // This name holds quotes and SQL text. It finds exactly its own 3 rows only when the filter
    // passes it as a bound value. Read as query text, OR 1=1 would match all 43 rows.
    const QString tricky = "o'brien\" OR 1=1 --";
    addRows(40, 1, "alice", "alice");
    addRows(3, 1, tricky, "ob");
    page->showPage();
    QComboBox* users = child<QComboBox>("comboBox_user");
    // The empty first entry stands for every user.
    EXPECT_EQ(users->itemText(0), "");
    EXPECT_GE(users->findText(tricky), 1);
    // 40 + 3 = 43 rows fill two pages of 30.
    EXPECT_EQ(totalPages(), "2");
    click("pushButton_next");
    ASSERT_EQ(page->currentPage(), 2);

    selectUser(tricky);
    // Choosing a user goes back to page 1 and recounts: 3 rows on 1 page.
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(totalPages(), "1");
    EXPECT_EQ(filledRows(), 3);
    EXPECT_EQ(cell(0, 3), tricky);

    selectUser("alice");
    EXPECT_EQ(page->recordCount(), 40);
    EXPECT_EQ(cell(0, 2), "alice39");

    click("pushButton_reset");
    EXPECT_EQ(users->currentIndex(), 0);
    // Reset selects the empty entry again, so all 43 rows count.
    EXPECT_EQ(page->recordCount(), 43);
}

TEST_F(AuditTrailPageTest, TimesAreShownAndFilteredInLocalTime) {
    // 60 rows, one a minute from 08:00 UTC, which is 16:00 in Shanghai.
    addRows(60, 1, "alice");
    page->showPage();
    // The newest row, 08:59 UTC, is shown as 16:59 Shanghai time.
    EXPECT_EQ(cell(0, 4), "2026-03-01 16:59:00");
    EXPECT_EQ(cell(0, 2), "row59");

    auto* start = child<TimeEdit>("lineEdit_startTime");
    auto* end = child<TimeEdit>("lineEdit_endTime");
    struct Case {
        const char* start;
        const char* end;
        int rows;
        const char* newest;
    };
    // 16:10–16:19 local is 08:10–08:19 UTC, which covers rows 10 to 19 with both ends included: 10
    // rows. An empty bound leaves that side open, so up to 16:04:30 gives rows 0 to 4. The
    // 08:00–08:59 local range lies before any row, and a start after the end matches nothing.
    for (const Case c :
         {Case{"2026-03-01 16:10:00", "2026-03-01 16:19:00", 10, "row19"},
          Case{"2026-03-01 16:50:00", "", 10, "row59"}, Case{"", "2026-03-01 16:04:30", 5, "row4"},
          Case{"2026-03-01 08:00:00", "2026-03-01 08:59:00", 0, ""},
          Case{"2026-03-01 16:30:00", "2026-03-01 16:20:00", 0, ""}}) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        start->setText(c.start);
        end->setText(c.end);
        click("pushButton_search");
        EXPECT_EQ(page->recordCount(), c.rows);
        EXPECT_EQ(filledRows(), std::min(c.rows, 30));
        EXPECT_EQ(cell(0, 2), c.newest);
    }
}

TEST_F(AuditTrailPageTest, PickedTimesActOnlyOnSearch) {
    addRows(45, 1, "alice");
    page->showPage();
    auto* start = child<TimeEdit>("lineEdit_startTime");
    start->setText("2026-03-01 16:40:00");
    click("pushButton_next");  // paging keeps the filters in force
    EXPECT_EQ(page->recordCount(), 45);
    EXPECT_EQ(page->currentPage(), 2);
    selectUser("alice");  // so does a user change
    EXPECT_EQ(page->recordCount(), 45);

    click("pushButton_search");
    // Only now does the start time apply: 16:40 local keeps rows 40 to 44, and the page returns to
    // 1.
    EXPECT_EQ(page->recordCount(), 5);
    EXPECT_EQ(page->currentPage(), 1);

    start->setText("2026-03-01 16:00:00");  // picked, not searched
    selectUser("");
    EXPECT_EQ(page->recordCount(), 5);

    // Reset clears the picked time and the filters together, bringing back all 45 rows.
    click("pushButton_reset");
    EXPECT_EQ(start->text(), "");
    EXPECT_EQ(page->recordCount(), 45);
}

TEST_F(AuditTrailPageTest, CalendarButtonTogglesThePicker) {
    page->show();
    auto* start = child<TimeEdit>("lineEdit_startTime");
    Datetime* picker = start->picker();
    // The picker is a child of the page, not of the field, and starts hidden.
    EXPECT_EQ(picker->parentWidget(), page.get());
    EXPECT_EQ(picker->pos(), QPoint(0, 49));
    EXPECT_FALSE(picker->isVisible());
    // The calendar action toggles the picker: a first trigger shows it, a second hides it.
    start->calendarAction()->trigger();
    EXPECT_TRUE(picker->isVisible());
    start->calendarAction()->trigger();
    EXPECT_FALSE(picker->isVisible());

    start->calendarAction()->trigger();
    // A picked time fills the field and closes the picker.
    emit picker->sendtime("2026-03-01 16:10:00");
    EXPECT_EQ(start->text(), "2026-03-01 16:10:00");
    EXPECT_FALSE(picker->isVisible());

    start->calendarAction()->trigger();
    // Cancel closes the picker and keeps the text already in the field.
    emit picker->signals_cancel();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(start->text(), "2026-03-01 16:10:00");
    // Each time field has its own picker.
    EXPECT_NE(child<TimeEdit>("lineEdit_endTime")->picker(), picker);
}

}  // namespace
