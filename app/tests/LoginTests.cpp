/*
 * Drives the login dialog and the re-check gate in GoogleTest through their named child widgets,
 * against one station and one CI_MainControl shared by every test in the process. SetUpTestSuite
 * creates the station and inserts alice and bob once, and the tests read or change shared state on
 * it: the current user, the language, machineName, remembered tokens and the isCheckLogin option.
 * Each test that changes such state sets it back, because later tests start from it. ModalDriver
 * scripts the modal dialogs and message boxes that open during a call, and tests then check what
 * it recorded and how many of its steps were never used.
 */
#include "FileFaults.h"
#include "ModalDriver.h"
#include "TestStation.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "database/UserInfoDB.h"
#include "login/CheckLoginDialog.h"
#include "login/LoginDialog.h"
#include "login/RememberedLogins.h"
#include "startup/AuditFailureBox.h"
#include "startup/LogHandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One controller per process, on one station; the users are added once.
class LoginTest : public testing::Test {
  protected:
    // gtest also calls this inherited function for CheckLoginTest, so the null check on s_station
    // keeps the station and the two users from being created a second time in one executable.
    static void SetUpTestSuite() {
        if (s_station != nullptr) {
            return;  // set up by the first suite of this executable
        }
        s_station = new TestStation("login");
        s_station->writeMachineIni("320");
        s_control = CI_MainControl::getInstance();
        // Model 0 shows login.png (see BackgroundFollowsTheModel); tests that change machineName
        // set it back to 0.
        s_control->machineName = 0;
        // Later tests type "Secret1" for alice; bob's password mixes both quote kinds and a blank
        // for PasswordsWithQuotesAndBlanksWork and the re-check tests.
        UserInfo alice("alice", "Secret1", "Alice Archer", false, true, true, false, true, false);
        UserInfo bob("bob", "pa'ss \"word\"", "Bob", false, false, false, true, false, false);
        // A failing ASSERT here returns from this static function only, and because s_station is
        // already set, no later suite retries the setup.
        ASSERT_TRUE(s_control->userInfoDB->insertUser(alice));
        ASSERT_TRUE(s_control->userInfoDB->insertUser(bob));
    }

    // Tests compare this count before and after an action, so rows left by earlier tests do not
    // matter.
    int auditRows() { return s_control->auditTrailDB->countAuditTrailByLanguage(1); }

    static TestStation* s_station;
    static CI_MainControl* s_control;
};

TestStation* LoginTest::s_station = nullptr;
CI_MainControl* LoginTest::s_control = nullptr;

// The named widgets of a login dialog.
struct LoginForm {
    // A member is null when no child has that name and type; only the first test checks for this,
    // and the other tests dereference the members directly.
    explicit LoginForm(LoginDialog& d)
        : users(d.findChild<QComboBox*>("comboBox_Users")),
          password(d.findChild<QLineEdit*>("lineEdit_Password")),
          warning(d.findChild<QLabel*>("label_WarnPw")),
          remember(d.findChild<QCheckBox*>("checkBox_Remember")),
          login(d.findChild<QPushButton*>("pushButton_Login")),
          cancel(d.findChild<QPushButton*>("pushButton_Cancel")) {}
    QComboBox* users;
    QLineEdit* password;
    QLabel* warning;
    QCheckBox* remember;
    QPushButton* login;
    QPushButton* cancel;
};

TEST_F(LoginTest, ListsTheUsersAndStartsOnTheFirst) {
    LoginDialog dialog;
    LoginForm f(dialog);
    ASSERT_NE(f.users, nullptr);
    const QStringList names = s_control->userInfoDB->loadUserNames();
    // Three names: the two users inserted in SetUpTestSuite plus "tarsk", which this test expects
    // to be in the store already.
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(names.contains("tarsk"));
    ASSERT_EQ(f.users->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(f.users->itemText(i), names.at(i));
    }
    // The combo box keeps the order of loadUserNames and starts on its first entry.
    EXPECT_EQ(f.users->currentText(), names.first());
    EXPECT_EQ(f.password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f.password->text().isEmpty());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(LoginTest, WrongPasswordsAreRefusedAndLeaveNoTrace) {
    struct Case {
        const char* typed;
        const char* warning;
    };
    // The empty field gets its own warning; the rest are near misses of "Secret1" (wrong case,
    // trailing blank, cut short) and a text of the form "$argon$", none of which may pass.
    const Case cases[] = {{"", "Please enter password !"},
                          {"secret1", "Password error !"},
                          {"Secret1 ", "Password error !"},
                          {"Secret", "Password error !"},
                          {"$argon$", "Password error !"}};
    const int rowsBefore = auditRows();
    LoginDialog dialog;
    LoginForm f(dialog);
    f.users->setCurrentText("alice");
    // One dialog serves every case, so each refused click must leave it open and usable, with the
    // typed text still in the field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.password->setText(c.typed);
        f.login->click();
        EXPECT_EQ(f.warning->text(), c.warning);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(f.password->text(), c.typed);
    }
    // Refused attempts add no audit rows.
    EXPECT_EQ(auditRows(), rowsBefore);
    EXPECT_EQ(f.warning->styleSheet(), "color:red; font-size:12px;");
}

TEST_F(LoginTest, ALoginMakesTheCurrentUserAndWritesTwoAuditRows) {
    const int rowsBefore = auditRows();
    LoginDialog dialog;
    LoginForm f(dialog);
    f.users->setCurrentText("alice");
    f.remember->setChecked(false);
    f.password->setText("Secret1");
    f.login->click();
    // ASSERT stops the test here if the login was refused, because the lines below dereference
    // currentUser.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    const UserInfo* user = s_control->currentUser;
    EXPECT_EQ(user->userName, "alice");
    EXPECT_EQ(user->realName, "Alice Archer");
    EXPECT_FALSE(user->authUserManage);
    EXPECT_TRUE(user->authImgCap);
    EXPECT_TRUE(user->authImgProcess);
    EXPECT_FALSE(user->authRptManage);
    EXPECT_TRUE(user->authRptExport);
    EXPECT_EQ(user->uuid, s_control->userInfoDB->loadByName("alice")->uuid);

    // The language-1 count grows by one; the two queries below differ only in their last argument
    // and must each return exactly one row, Chinese and English.
    EXPECT_EQ(auditRows(), rowsBefore + 1);
    const QList<AuditTrailInfo> zh =
        s_control->auditTrailDB->loadAuditTrail(4, "", "", "", 0, 1, 0);
    const QList<AuditTrailInfo> en =
        s_control->auditTrailDB->loadAuditTrail(4, "", "", "", 0, 1, 1);
    ASSERT_EQ(zh.size(), 1);
    ASSERT_EQ(en.size(), 1);
    EXPECT_EQ(zh[0].content, QStringLiteral("用户登录: alice"));
    EXPECT_EQ(zh[0].model, QStringLiteral("系统"));
    EXPECT_EQ(zh[0].handler, "alice");
    // The English content has a full-width colon, matched exactly here, in the box text and in the
    // log pattern.
    EXPECT_EQ(en[0].content, QStringLiteral("user login： alice"));
    EXPECT_EQ(en[0].model, "SystemPage");
}

// The login goes on when its audit rows cannot be stored (an unwritable
// station folder), and the user is told once.
TEST_F(LoginTest, ALoginWhoseAuditRowsCannotBeStoredIsToldOnce) {
    // The function-static flag installs the failure box only once per process, even when the test
    // is repeated.
    static bool installed = false;
    if (!installed) {
        installAuditFailureBox(s_control);
        installed = true;
    }
    // The box and log texts expected below are the English ones; the option goes back to 0 once
    // the login is done.
    s_station->setUserOption("LanguageID", 1);
    const int rowsBefore = auditRows();
    const QString folder = s_station->filePath("DataBase");
    // If the folder cannot be made unwritable, the test restores it and skips instead of failing.
    if (!makeUnwritable(folder)) {
        makeWritable(folder);
        GTEST_SKIP() << "this file system cannot make a folder unwritable";
    }
    // outputMessage writes Qt messages to the station log that todaysLog reads; the previous
    // handler is put back straight after the click.
    const QtMessageHandler previousHandler = qInstallMessageHandler(outputMessage);
    ModalDriver driver;
    // One scripted step: the single warning box is closed with Ok, and pendingSteps() == 0 below
    // proves that it opened.
    driver.answerMessageBox(QMessageBox::Ok);
    LoginDialog dialog;
    LoginForm f(dialog);
    f.users->setCurrentText("alice");
    f.remember->setChecked(false);
    f.password->setText("Secret1");
    f.login->click();
    qInstallMessageHandler(previousHandler);
    // The folder is made writable again before the checks, so a failing check cannot leave the
    // database unwritable for later tests.
    makeWritable(folder);
    s_station->setUserOption("LanguageID", 0);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(s_control->currentUser->userName, "alice");
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_EQ(driver.messages(),
              QStringList{"Warning|" + auditFailureBoxText("user login： alice")});
    // No rows were stored, yet the login above was still accepted.
    EXPECT_EQ(auditRows(), rowsBefore);
    const QString log = s_station->todaysLog();
    // The pattern expects "[Warning]", a timestamp of digits, colons, blanks and dashes, four
    // spaces, the reason in parentheses and then the content; on a mismatch the last 2000
    // characters of the log are printed.
    EXPECT_TRUE(log.contains(QRegularExpression(
        "\\[Warning\\][0-9: -]+    Audit trail not stored \\(.+\\): user login： alice\\n")))
        << log.right(2000).toStdString();
}

// The login is recorded before a box can hold it up (here: the remembered
// login that cannot be stored): a program that dies while the box is up has
// its rows.
TEST_F(LoginTest, TheLoginIsAuditedBeforeItsBoxOpens) {
    // Each call builds a fresh dialog; the first call, with remember on, runs before the token
    // file is made unwritable.
    const auto logIn = [](bool remember) {
        LoginDialog dialog;
        LoginForm f(dialog);
        f.users->setCurrentText("alice");
        f.remember->setChecked(remember);
        f.password->setText("Secret1");
        f.login->click();
        return dialog.result();
    };
    ASSERT_EQ(logIn(true), QDialog::Accepted);
    const QString file = RememberedLogins::filePath();
    if (!makeUnwritable(file)) {
        makeWritable(file);
        GTEST_SKIP() << "this file system cannot make a file unwritable";
    }
    const int rowsBefore = auditRows();
    int rowsWhileTheBoxIsUp = -1;
    QTimer probe;
    // The 5 ms timer fires inside the nested event loop of the modal box; the first time a visible
    // QMessageBox is the active modal widget, it stops itself, records the row count and presses
    // Ok. If no box ever opens, the count stays -1 and the check below fails.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            probe.stop();
            rowsWhileTheBoxIsUp = auditRows();
            box->button(QMessageBox::Ok)->click();
        }
    });
    probe.start(5);
    const int result = logIn(true);
    makeWritable(file);
    EXPECT_EQ(result, QDialog::Accepted);
    // One more row while the box was still open proves the audit row was written before the box
    // opened.
    EXPECT_EQ(rowsWhileTheBoxIsUp, rowsBefore + 1);
    EXPECT_EQ(auditRows(), rowsBefore + 1);
}

TEST_F(LoginTest, PasswordsWithQuotesAndBlanksWork) {
    LoginDialog dialog;
    LoginForm f(dialog);
    f.users->setCurrentText("bob");
    f.password->setText("pa'ss \"word\"");
    f.login->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(s_control->currentUser->userName, "bob");
}

TEST_F(LoginTest, ChoosingAnotherUserClearsThePassword) {
    LoginDialog dialog;
    LoginForm f(dialog);
    f.users->setCurrentText("alice");
    f.password->setText("typed by hand");
    f.users->setCurrentText("bob");
    EXPECT_TRUE(f.password->text().isEmpty());
}

// "Remember password" logs in with one click, and no dialog ever shows the
// password: the field stays empty.
TEST_F(LoginTest, RememberedUserLogsInWithOneClick) {
    {
        // A login with the box checked stores a token for alice and sets isRemember in her record,
        // as the two checks after this block confirm.
        LoginDialog dialog;
        LoginForm f(dialog);
        f.users->setCurrentText("alice");
        f.remember->setChecked(true);
        f.password->setText("Secret1");
        f.login->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    const QUuid alice = s_control->userInfoDB->loadByName("alice")->uuid;
    EXPECT_FALSE(RememberedLogins::tokenFor(alice).isEmpty());
    EXPECT_TRUE(s_control->userInfoDB->loadByName("alice")->isRemember);
    {
        LoginDialog dialog;
        LoginForm f(dialog);
        f.users->setCurrentText("alice");
        EXPECT_TRUE(f.remember->isChecked());
        EXPECT_TRUE(f.password->text().isEmpty());
        // With a token held, the field stays empty but shows a placeholder, and the click below
        // logs in without a typed password.
        EXPECT_FALSE(f.password->placeholderText().isEmpty());
        f.login->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(s_control->currentUser->userName, "alice");
    }
    {
        // Clearing the box asks for the password again and forgets the user.
        LoginDialog dialog;
        LoginForm f(dialog);
        f.users->setCurrentText("alice");
        // Once the box is cleared the token is no longer used: the empty field gets the warning,
        // and the later login with the typed password forgets alice's token.
        f.remember->setChecked(false);
        f.login->click();
        EXPECT_EQ(f.warning->text(), "Please enter password !");
        f.password->setText("Secret1");
        f.login->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(RememberedLogins::tokenFor(alice).isEmpty());
    {
        LoginDialog dialog;
        LoginForm f(dialog);
        f.users->setCurrentText("alice");
        EXPECT_FALSE(f.remember->isChecked());
        // Without a token there is no placeholder, and an empty field is refused.
        EXPECT_TRUE(f.password->placeholderText().isEmpty());
        f.login->click();
        EXPECT_EQ(f.warning->text(), "Please enter password !");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(LoginTest, AForgedTokenDoesNotLogIn) {
    // bob is marked as remembered with a token the login never issued; the box shows as checked
    // but without a placeholder, and the click is handled like an empty password. The last line
    // forgets the token, so later tests see bob without one.
    const QUuid bob = s_control->userInfoDB->loadByName("bob")->uuid;
    std::unique_ptr<UserInfo> record = s_control->userInfoDB->loadByName("bob");
    record->isRemember = true;
    s_control->userInfoDB->updateUser(*record);
    EXPECT_TRUE(RememberedLogins::store(bob, "not-a-token"));
    LoginDialog dialog;
    LoginForm f(dialog);
    f.users->setCurrentText("bob");
    EXPECT_TRUE(f.remember->isChecked());
    EXPECT_TRUE(f.password->placeholderText().isEmpty());
    f.login->click();
    EXPECT_EQ(f.warning->text(), "Please enter password !");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(RememberedLogins::forget(bob));
}

TEST_F(LoginTest, CancelRejectsWithoutAuditRows) {
    const int rowsBefore = auditRows();
    LoginDialog dialog;
    LoginForm f(dialog);
    f.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(auditRows(), rowsBefore);
}

// Models 0 and 1 share login.png and model 2 uses login_550.png; both images are converted to
// ARGB32 so that a difference in pixel format alone cannot fail the comparison.
TEST_F(LoginTest, BackgroundFollowsTheModel) {
    const struct {
        int model;
        const char* picture;
    } cases[] = {{0, ":/Image/login.png"}, {1, ":/Image/login.png"}, {2, ":/Image/login_550.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        s_control->machineName = c.model;
        LoginDialog dialog;
        const QImage shown =
            dialog.palette().brush(QPalette::Active, QPalette::Window).textureImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                  QImage(c.picture).convertToFormat(QImage::Format_ARGB32));
    }
    // Sets the model back to the one set up in SetUpTestSuite.
    s_control->machineName = 0;
}

// The dialog is at (100,100); a left press at (150,150) and a move to (190,170) shift it by
// (40,20), to (140,120).
TEST_F(LoginTest, TheLeftButtonDragsTheWindow) {
    LoginDialog dialog;
    dialog.move(100, 100);
    // Moves carry the held button, as while a user drags.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QPoint global) {
        // Moves pass NoButton as the button that caused the event and the held button in the
        // buttons state, as Qt reports a drag.
        QMouseEvent event(type, QPointF(dialog.mapFromGlobal(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    };
    // The same drag with the right button must leave the dialog where it was.
    send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(150, 150));
    send(QEvent::MouseMove, Qt::RightButton, QPoint(190, 170));
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    send(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(190, 170));

    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(150, 150));
    send(QEvent::MouseMove, Qt::LeftButton, QPoint(190, 170));
    EXPECT_EQ(dialog.pos(), QPoint(140, 120));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(190, 170));
    // After the release, a move still carrying the left button does not move the dialog, so the
    // drag ends at the release.
    send(QEvent::MouseMove, Qt::LeftButton, QPoint(300, 300));
    EXPECT_EQ(dialog.pos(), QPoint(140, 120));
}

TEST_F(LoginTest, ChineseTextsWithTheTranslator) {
    // Language 0 gives the Chinese texts; the test switches back to language 1 at its end for the
    // tests that follow.
    EXPECT_TRUE(s_control->changeLanguage(0));
    {
        LoginDialog dialog;
        LoginForm f(dialog);
        EXPECT_EQ(f.login->text(), QStringLiteral("登录"));
        EXPECT_EQ(f.remember->text(), QStringLiteral("记住密码"));
        f.users->setCurrentText("alice");
        f.password->setText("nope");
        f.login->click();
        EXPECT_EQ(f.warning->text(), QStringLiteral("密码错误！"));
    }
    EXPECT_TRUE(s_control->changeLanguage(1));
}

// A store without accounts lists nobody; Login then refuses instead of
// dereferencing a missing record.
TEST_F(LoginTest, NobodyToLogInIsRefused) {
    // Every account is deleted, "tarsk" included, from a copy loaded first; with the combo box
    // empty, a non-empty password still gets "Password error !".
    const std::unique_ptr<QList<UserInfo>> all = s_control->userInfoDB->loadAll();
    ASSERT_TRUE(all);
    for (const UserInfo& u : *all) {
        ASSERT_TRUE(s_control->userInfoDB->deleteUser(u.uuid));
    }
    {
        LoginDialog dialog;
        LoginForm f(dialog);
        EXPECT_EQ(f.users->count(), 0);
        f.password->setText("tarsk");
        f.login->click();
        EXPECT_EQ(f.warning->text(), "Password error !");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    for (const UserInfo& u : *all) {
        // The loaded copies are inserted again; a failure here would leave the store empty for the
        // rest of the run.
        ASSERT_TRUE(s_control->userInfoDB->insertUser(u));
    }
}

// The re-check gate, logged in as alice.
class CheckLoginTest : public LoginTest {
  protected:
    // With alice as the current user, the main window marked as shown and isCheckLogin 0 in the
    // file, the gate opens its dialog (PassesAtOnceWhenNotAsked shows the other combinations pass
    // at once).
    void SetUp() override {
        *s_control->currentUser = *s_control->userInfoDB->loadByName("alice");
        s_control->mainWindowShown = true;
        s_station->setUserOption("isCheckLogin", 0);
    }
    // Only mainWindowShown is reset; the option stays as each test left it, and the next SetUp
    // writes it again.
    void TearDown() override { s_control->mainWindowShown = false; }

    static void type(QDialog* d, const QString& text) {
        d->findChild<QLineEdit*>("lineEdit_Password")->setText(text);
    }
    static void click(QDialog* d, const char* button) {
        d->findChild<QPushButton*>(button)->click();
    }
};

TEST_F(CheckLoginTest, PassesAtOnceWhenNotAsked) {
    struct Case {
        bool mainWindowShown;
        int isCheckLogin;
    };
    // Any combination other than a shown main window with option 0 returns 1 without opening the
    // dialog; the scripted step would set shown.
    for (const Case c : {Case{false, 0}, Case{true, 1}, Case{false, 1}}) {
        s_control->mainWindowShown = c.mainWindowShown;
        s_station->setUserOption("isCheckLogin", c.isCheckLogin);
        bool shown = false;
        ModalDriver driver;
        driver.onDialog([&](QDialog* d) {
            shown = true;
            d->reject();
        });
        EXPECT_EQ(CheckLoginDialog::getInstance()->checkLogin(), 1);
        EXPECT_FALSE(shown);
    }
}

TEST_F(CheckLoginTest, TheSwitchIsReadFromTheFile) {
    // The option in memory says "off", the file says "on": the file holds.
    s_control->userOpt.isCheckLogin = 1;
    bool shown = false;
    ModalDriver driver;
    driver.onDialog([&](QDialog* d) {
        shown = true;
        click(d, "pushButton_Cancel");
    });
    EXPECT_EQ(CheckLoginDialog::getInstance()->checkLogin(), 0);
    EXPECT_TRUE(shown);
}

TEST_F(CheckLoginTest, OnlyTheLoggedInUsersPasswordPasses) {
    CheckLoginDialog* gate = CheckLoginDialog::getInstance();
    ModalDriver driver;
    QString shownName;
    // The steps run in order: each onDialog handles the next time the gate's dialog opens and each
    // answerMessageBox the next box. Submitting an empty field, a wrong-case password and bob's
    // real password each give a Tips box; alice's password then passes.
    driver
        .onDialog([&](QDialog* d) {
            shownName = d->findChild<QLineEdit*>("lineEdit_UserName")->text();
            EXPECT_FALSE(d->findChild<QLineEdit*>("lineEdit_UserName")->isEnabled());
            click(d, "pushButton_Submit");
        })
        .answerMessageBox()
        .onDialog([](QDialog* d) {
            type(d, "secret1");
            click(d, "pushButton_Submit");
        })
        .answerMessageBox()
        .onDialog([](QDialog* d) {
            type(d, "pa'ss \"word\"");  // bob's password
            click(d, "pushButton_Submit");
        })
        .answerMessageBox()
        .onDialog([](QDialog* d) {
            // Within one check the field keeps the text of the last failed try when the dialog
            // opens again.
            EXPECT_EQ(d->findChild<QLineEdit*>("lineEdit_Password")->text(), "pa'ss \"word\"");
            type(d, "Secret1");
            click(d, "pushButton_Submit");
        });
    EXPECT_EQ(gate->checkLogin(), 1);
    EXPECT_EQ(shownName, "alice");
    // The driver records each box as "title|text".
    EXPECT_EQ(driver.messages(), (QStringList{"Tips|Please enter password !",
                                              "Tips|Password error !", "Tips|Password error !"}));
    // Zero pending steps means every scripted step was used.
    EXPECT_EQ(driver.pendingSteps(), 0);
}

// Submit pressed with the mouse, as a user does: after the box of an empty
// or a wrong password the next keys go into the password field.
TEST_F(CheckLoginTest, TheFieldHasTheFocusAtEveryTry) {
    CheckLoginDialog* gate = CheckLoginDialog::getInstance();
    const auto field = [](QDialog* d) { return d->findChild<QLineEdit*>("lineEdit_Password"); };
    const auto pressSubmit = [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("pushButton_Submit"), Qt::LeftButton);
    };
    QStringList focused;
    const auto noteFocus = [&](QDialog* d) {
        focused << (d->focusWidget() != nullptr ? d->focusWidget()->objectName() : "none");
    };
    ModalDriver driver;
    driver
        .onDialog([&](QDialog* d) {
            noteFocus(d);
            pressSubmit(d);
        })
        .answerMessageBox()
        .onDialog([&](QDialog* d) {
            noteFocus(d);
            // The keys go to whatever widget has focus, so "wrong" reaches the field only if focus
            // went back to it after the box.
            QTest::keyClicks(d->focusWidget(), "wrong");
            pressSubmit(d);
        })
        .answerMessageBox()
        .onDialog([&](QDialog* d) {
            noteFocus(d);
            field(d)->setText("Secret1");
            pressSubmit(d);
        });
    EXPECT_EQ(gate->checkLogin(), 1);
    EXPECT_EQ(driver.messages(),
              (QStringList{"Tips|Please enter password !", "Tips|Password error !"}));
    EXPECT_EQ(focused,
              QStringList({"lineEdit_Password", "lineEdit_Password", "lineEdit_Password"}));

    // The next check starts in the field too, although Submit had it last.
    ModalDriver next;
    // Submit had the focus when the last check passed by a mouse click; the new check must still
    // start in the field.
    next.onDialog([&](QDialog* d) {
        noteFocus(d);
        d->reject();
    });
    EXPECT_EQ(gate->checkLogin(), 0);
    EXPECT_EQ(focused.last(), "lineEdit_Password");
}

// Keys typed after the box of an empty or a wrong password go where the
// keyboard is: into the dialog's password field. Without a window manager
// nothing hands the keyboard back to the dialog when the box closes; the
// dialog takes it.
TEST_F(CheckLoginTest, KeysTypedAfterEveryBoxReachThePasswordField) {
    CheckLoginDialog* gate = CheckLoginDialog::getInstance();
    QStringList activeAfterBox;
    QStringList typed;
    // Types where the keyboard is; a dialog whose field did not get the keys
    // is cancelled, so the check ends.
    const auto typeAfterBox = [&](QDialog* d, const QString& text) {
        // The dialog counts as active again only if it took activation back after the box closed.
        activeAfterBox << (QApplication::activeWindow() == d ? "dialog" : "elsewhere");
        QLineEdit* field = d->findChild<QLineEdit*>("lineEdit_Password");
        field->clear();
        // With no focus widget nothing is typed, the field stays empty and the dialog is rejected,
        // so checkLogin returns 0 and the expectations fail.
        if (QApplication::focusWidget() != nullptr) {
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        typed << field->text();
        if (field->text() == text) {
            click(d, "pushButton_Submit");
        } else {
            d->reject();
        }
    };
    ModalDriver driver;
    driver.onDialog([](QDialog* d) { click(d, "pushButton_Submit"); })
        .answerMessageBox()
        .onDialog([&](QDialog* d) { typeAfterBox(d, "wrong"); })
        .answerMessageBox()
        .onDialog([&](QDialog* d) { typeAfterBox(d, "Secret1"); });
    EXPECT_EQ(gate->checkLogin(), 1);
    EXPECT_EQ(activeAfterBox, QStringList({"dialog", "dialog"}));
    EXPECT_EQ(typed, QStringList({"wrong", "Secret1"}));
}

TEST_F(CheckLoginTest, CancelGivesZeroAndTheNextCheckStartsEmpty) {
    CheckLoginDialog* gate = CheckLoginDialog::getInstance();
    {
        ModalDriver driver;
        driver
            .onDialog([](QDialog* d) {
                type(d, "wrong");
                click(d, "pushButton_Submit");
            })
            .answerMessageBox()
            .onDialog([](QDialog* d) { click(d, "pushButton_Cancel"); });
        EXPECT_EQ(gate->checkLogin(), 0);
    }
    ModalDriver driver;
    // The value "unset" tells apart a dialog that never opened from one that opened with an empty
    // field.
    QString startText = "unset";
    driver.onDialog([&](QDialog* d) {
        startText = d->findChild<QLineEdit*>("lineEdit_Password")->text();
        d->reject();
    });
    EXPECT_EQ(gate->checkLogin(), 0);
    EXPECT_TRUE(startText.isEmpty());
}

// The gate is one instance that lives through language changes; processEvents lets the change
// reach it before its texts are read, and its window title stays "Dialog" in Chinese.
TEST_F(CheckLoginTest, LanguageChangeRetranslatesTheDialog) {
    CheckLoginDialog* gate = CheckLoginDialog::getInstance();
    QLabel* title = gate->findChild<QLabel*>("label");
    QPushButton* submit = gate->findChild<QPushButton*>("pushButton_Submit");
    EXPECT_TRUE(s_control->changeLanguage(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("电子签名"));
    EXPECT_EQ(submit->text(), QStringLiteral("提交"));
    EXPECT_EQ(gate->windowTitle(), "Dialog");
    EXPECT_TRUE(s_control->changeLanguage(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(title->text(), "Electronic Signature");
    EXPECT_EQ(submit->text(), "Submit");
}

}  // namespace
