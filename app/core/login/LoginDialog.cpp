/*
 * Signs a user in at start-up. The user list fills the combo box, and choosing a name loads that
 * account into selectedUser and shows whether a remembered login is valid for it. The login button
 * accepts either an empty password with a valid remembered token or a verified password.
 * finishLogin then saves the remember choice, issues or drops the token, makes the account the
 * current user and records the login. Mouse presses and moves drag the frameless window.
 */
#include "login/LoginDialog.h"

#include "ui_LoginDialog.h"

#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "database/UserInfoDB.h"
#include "login/RememberedLogins.h"
#include "settings/SettingsNotSaved.h"

#include <QBrush>
#include <QFile>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace {

// Shown in the empty password field of a remembered user: a one-click login
// needs no password, and no stored password is ever shown.
const QString kRememberedPlaceholder = QStringLiteral("\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");

QString readStyleSheet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromLatin1(file.readAll());
}

}  // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent), ui(new Ui::LoginDialog) {
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/Image/windowLogo.png")));
    mainControl = CI_MainControl::getInstance();
    dragging = false;
    initDialog();
}

LoginDialog::~LoginDialog() {
    delete ui;
}

void LoginDialog::initDialog() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setStyleSheet(readStyleSheet(QStringLiteral(":/Style/logindialog.css")));

    setAutoFillBackground(true);
    QPixmap background;
    // Only the listed models get a picture; any other machine leaves the pixmap null, and so the
    // window brush empty.
    switch (mainControl->machineName) {
        case Varnu_320:
        case Varnu_520:
            background.load(QStringLiteral(":/Image/login.png"));
            break;
        case Varnu_550:
            background.load(QStringLiteral(":/Image/login_550.png"));
            break;
        default:
            break;
    }
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(background));
    setPalette(pal);

    ui->comboBox_Users->setItemDelegate(new QStyledItemDelegate(ui->comboBox_Users));
    ui->comboBox_Users->clear();
    // Filling the empty combo box makes its first name current, which emits currentTextChanged.
    ui->comboBox_Users->addItems(mainControl->userInfoDB->loadUserNames());

    ui->lineEdit_Password->setEchoMode(QLineEdit::Password);
}

void LoginDialog::on_comboBox_Users_currentTextChanged(const QString& text) {
    // A name the store does not know leaves selectedUser empty and the fields as they were; a
    // login attempt then only warns.
    selectedUser = mainControl->userInfoDB->loadByName(text);
    if (!selectedUser) {
        return;
    }
    ui->lineEdit_Password->clear();
    // The box shows the stored choice, but the placeholder appears only when the token check
    // passes too, so a stale token shows an empty field.
    ui->checkBox_Remember->setChecked(selectedUser->isRemember);
    ui->lineEdit_Password->setPlaceholderText(rememberedLoginValid() ? kRememberedPlaceholder
                                                                     : QString());
}

bool LoginDialog::rememberedLoginValid() {
    if (!selectedUser || !selectedUser->isRemember) {
        return false;
    }
    const QString token = RememberedLogins::tokenFor(selectedUser->uuid);
    // Both halves are needed: a token in the local file for this uuid, and the user store
    // confirming it. An empty string means the file has no entry for the user.
    return !token.isEmpty() &&
           mainControl->userInfoDB->checkRememberToken(selectedUser->uuid, token);
}

void LoginDialog::showWarning(const QString& text) {
    ui->label_WarnPw->setStyleSheet(QStringLiteral("color:red; font-size:12px;"));
    ui->label_WarnPw->setText(text);
}

void LoginDialog::on_pushButton_Login_clicked() {
    const QString password = ui->lineEdit_Password->text();
    ui->label_WarnPw->setStyleSheet(QStringLiteral("color:red; font-size:12px;"));
    if (!selectedUser) {
        // No account is selected (the store lists none): nobody to log in.
        showWarning(tr("Password error !"));
        return;
    }
    if (password.isEmpty()) {
        // A password-free login needs the box still ticked, so unticking it asks for the password
        // even from a remembered user.
        if (ui->checkBox_Remember->isChecked() && rememberedLoginValid()) {
            finishLogin();
            return;
        }
        showWarning(tr("Please enter password !"));
        return;
    }
    if (!mainControl->userInfoDB->verifyPassword(*selectedUser, password)) {
        showWarning(tr("Password error !"));
        return;
    }
    finishLogin();
}

void LoginDialog::finishLogin() {
    UserInfoDB* users = mainControl->userInfoDB;
    // The remember flag is saved with the account first. Ticked, a fresh token is issued and kept
    // in the local file; unticked, the file's token is dropped.
    selectedUser->isRemember = ui->checkBox_Remember->isChecked();
    users->updateUser(*selectedUser);
    bool remembered = true;
    if (selectedUser->isRemember) {
        const QString token = users->issueRememberToken(selectedUser->uuid);
        if (!token.isEmpty()) {
            remembered = RememberedLogins::store(selectedUser->uuid, token);
        }
    } else {
        remembered = RememberedLogins::forget(selectedUser->uuid);
    }

    *mainControl->currentUser = *selectedUser;
    // Recorded before any box can hold the login up.
    mainControl->auditTrailDB->insertAuditTrailPair(
        SystemPage, selectedUser->userName,
        QStringLiteral("用户登录: %1").arg(selectedUser->userName),
        QStringLiteral("user login： %1").arg(selectedUser->userName));
    // A token that could not be kept only brings a notice; the login still goes ahead.
    if (!remembered) {
        tellSettingsNotSaved(this);
    }
    accept();
}

void LoginDialog::on_pushButton_Cancel_clicked() {
    reject();
}

void LoginDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        windowPosAtPress = pos();
        pressPos = event->globalPos();
        // The offset from window corner to cursor stays fixed while dragging: a window at (100,50)
        // with a press at (300,80) gives (200,30), and a move to (350,120) puts the window at
        // (150,90).
        dragOffset = pressPos - windowPosAtPress;
    }
}

void LoginDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging) {
        move(event->globalPos() - dragOffset);
    }
}

void LoginDialog::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    dragging = false;
}
