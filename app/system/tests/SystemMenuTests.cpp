// The system page's menu and function area: one entry checked and disabled
// at a time, exactly one page shown, the debug line of each switch.

#include "SP_FuncFrame.h"
#include "SP_MethodFrame.h"
#include "SystemTestSupport.h"
#include "controller/CI_MainControl.h"
#include "mainwindow/SystemPageFrame.h"

#include <QApplication>
#include <QPushButton>

#include "QtPrinters.h"

#include <memory>

namespace {

// kButtons and kFrames are parallel tables: index i names a menu entry and the page it shows, and
// state() reports these indices, so reordering one table without the other changes every expected
// state string.
const char* const kButtons[] = {"pushButton_UserManage", "pushButton_SampleType",
                                "pushButton_ReportTitle", "pushButton_DeviceSetting",
                                "pushButton_SystemInfo"};
const char* const kFrames[] = {"frame_UserManage", "frame_SampleType", "frame_ReportTitle",
                               "frame_DeviceSetting", "frame_SystemInfo"};

class SystemMenuTest : public SystemPageTest {
  protected:
    // The log is captured while the page is built and shown, and kept in m_firstLines, so that
    // tests can check the show line written on the first visit.
    void SetUp() override {
        SystemPageTest::SetUp();
        LogLines log;
        m_page = std::make_unique<SystemPageFrame>(nullptr);
        m_page->show();
        m_firstLines = log.lines();
    }
    // findChild returns nullptr when no button has that object name, and state() uses the result
    // without a check, so every name in kButtons must exist in the page.
    QPushButton* button(const char* name) const {
        return m_page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // "<checked buttons>/<enabled buttons>/<visible frames>" by table index.
    QString state() const {
        // For example, "2/0134/2" means entry 2 is checked, every other entry is enabled and only
        // frame 2 is visible; "/01234/0" means nothing is checked, all are enabled and frame 0 is
        // shown.
        QString checked, enabled, shown;
        for (int i = 0; i < 5; ++i) {
            if (button(kButtons[i])->isChecked())
                checked += QString::number(i);
            if (button(kButtons[i])->isEnabled())
                enabled += QString::number(i);
            if (m_page->findChild<QWidget*>(QString::fromLatin1(kFrames[i]))->isVisible())
                shown += QString::number(i);
        }
        return checked + "/" + enabled + "/" + shown;
    }

    std::unique_ptr<SystemPageFrame> m_page;
    QStringList m_firstLines;
};

TEST_F(SystemMenuTest, FirstVisitShowsTheUserPageWithNoEntryHighlighted) {
    // The hidden sample entry still counts as enabled (the 1 in "01234"), because hiding a button
    // does not disable it.
    EXPECT_EQ(state(), "/01234/0");
    EXPECT_TRUE(m_firstLines.contains("frame_UserManage show."));
    EXPECT_TRUE(button("pushButton_SampleType")->isHidden());
    for (const char* name : kButtons) {
        EXPECT_TRUE(button(name)->text().isEmpty()) << name;
        EXPECT_TRUE(button(name)->isCheckable()) << name;
    }
}

TEST_F(SystemMenuTest, EachEntryChecksAndDisablesItselfAndShowsItsPage) {
    struct Case {
        const char* button;
        const char* state;
        const char* line;
    };
    // The cases run in order on one page, so each expected state follows the click before it.
    // DeviceSetting comes twice to show that an entry can be chosen again once another entry is
    // current. Its show line names DeviceSetting_Frame, not frame_DeviceSetting.
    const Case cases[] = {
        {"pushButton_ReportTitle", "2/0134/2", "frame_ReportTitle show."},
        {"pushButton_DeviceSetting", "3/0124/3", "DeviceSetting_Frame show."},
        {"pushButton_SystemInfo", "4/0123/4", "frame_SystemInfo show."},
        {"pushButton_UserManage", "0/1234/0", "frame_UserManage show."},
        {"pushButton_DeviceSetting", "3/0124/3", "DeviceSetting_Frame show."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        LogLines log;
        button(c.button)->click();
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(log.lines().filter(" show.").join(";"), c.line);
        // The current entry cannot be clicked again.
        button(c.button)->click();
        // The log still holds the first click's line, so a second show line would make the count
        // 2.
        EXPECT_EQ(log.lines().filter(" show.").size(), 1);
    }
}

TEST_F(SystemMenuTest, TheHiddenSampleEntryIsReachedByValueOneOnly) {
    auto* func = m_page->findChild<SP_FuncFrame*>("frame_Func");
    LogLines log;
    // The slot is called directly because the entry's button is hidden; no entry gets checked
    // ("/01234/1"), and only frame 1 is shown.
    func->slot_ChangeFuncFrame(SP_SampleType);
    EXPECT_EQ(state(), "/01234/1");
    EXPECT_EQ(log.lines().filter(" show."), QStringList{"frame_SampleType show."});
}

TEST_F(SystemMenuTest, LanguageChangeKeepsCheckedAndEnabledStates) {
    button("pushButton_ReportTitle")->click();
    const QString before = state();
    for (int language : {0, 1}) {
        EXPECT_TRUE(s_control->changeLanguage(language));
        // Posted events are handled here before the state is compared again.
        QApplication::processEvents();
        EXPECT_EQ(state(), before) << language;
        EXPECT_EQ(m_page->findChild<SP_MethodFrame*>("frame_Method")->windowTitle(), "Frame");
        for (const char* name : kButtons) {
            EXPECT_TRUE(button(name)->text().isEmpty()) << name;
        }
    }
}

using SystemMenuDeathTest = SystemMenuTest;

TEST_F(SystemMenuDeathTest, ValuesOutsideTheTableAreFatal) {
    auto* func = m_page->findChild<SP_FuncFrame*>("frame_Func");
    // 5 is one past the last table index, -1 is below it and 99 is far out; each value is cast
    // into the enum, and the slot must abort with the message in the child process.
    for (int value : {5, -1, 99}) {
        EXPECT_DEATH(func->slot_ChangeFuncFrame(static_cast<SP_FuncFrameType>(value)),
                     "Unknow SP_FuncFrameType\\.")
            << value;
    }
}

}  // namespace
