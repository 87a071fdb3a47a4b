/*
 * Shows and saves the report's main title and subtitle. Each visit loads the stored titles into
 * the two fields, and each edit is mirrored into the preview labels. Saving asks for the password
 * again, writes both titles together and records them in the audit trail. The preview picture
 * follows the interface language: it is set when the page is built and again on each language
 * change.
 */
#include "ReportTitleFrame.h"

#include "ui_ReportTitleFrame.h"

#include "SystemResources.h"
#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "login/CheckLoginDialog.h"

#include <QEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QShowEvent>

ReportTitleFrame::ReportTitleFrame(QWidget* parent)
    : QFrame(parent),
      ui(new Ui::ReportTitleFrame),
      mainCtrl(CI_MainControl::getInstance()),
      checkLoginDialog(CheckLoginDialog::getInstance()) {
    ensureSystemResources();
    ui->setupUi(this);
    showPreviewPicture();
}

ReportTitleFrame::~ReportTitleFrame() {
    delete ui;
}

void ReportTitleFrame::showPreviewPicture() {
    // Only language IDs 0 and 1 have a preview picture. Any other ID stops the program through
    // qFatal, so a new language needs its own case here.
    switch (mainCtrl->getLanguageID()) {
        case 0:
            ui->label_Preview->setPixmap(QPixmap(QStringLiteral(":/Image/titlepreview.PNG")));
            break;
        case 1:
            ui->label_Preview->setPixmap(QPixmap(QStringLiteral(":/Image/titlepreview_en.PNG")));
            break;
        default:
            qFatal("Unknow LanguageID.");
    }
}

// Each option is reloaded from the store before it is read. The fields therefore show what was
// written, not what a failed save left in memory.
void ReportTitleFrame::loadStoredTitles() {
    mainCtrl->userOpt.loadUserOpt(UserOpt_MainTitle);
    ui->lineEdit_MainTitle->setText(mainCtrl->userOpt.MainTitle);
    mainCtrl->userOpt.loadUserOpt(UserOpt_SubTitle);
    ui->lineEdit_SubTitle->setText(mainCtrl->userOpt.SubTitle);
}

void ReportTitleFrame::showEvent(QShowEvent* event) {
    // Unsaved edits give way to the stored titles on every visit.
    loadStoredTitles();
    QFrame::showEvent(event);
}

void ReportTitleFrame::on_lineEdit_MainTitle_textChanged(const QString& text) {
    ui->label_MainTitleShow->setText(text);
}

void ReportTitleFrame::on_lineEdit_SubTitle_textChanged(const QString& text) {
    ui->label_SubTitleShow->setText(text);
}

void ReportTitleFrame::on_pushButton_Save_clicked() {
    // A result of 0 ends the save before the options or the fields are touched.
    if (checkLoginDialog->checkLogin() == 0) {
        return;
    }
    const QString mainTitle = ui->lineEdit_MainTitle->text();
    const QString subTitle = ui->lineEdit_SubTitle->text();
    // saveUserOpts is given only the option types, so the new texts must already be in userOpt
    // before the call.
    mainCtrl->userOpt.MainTitle = mainTitle;
    mainCtrl->userOpt.SubTitle = subTitle;
    // Both titles in one write: a report never gets one new title and one old.
    if (!mainCtrl->userOpt.saveUserOpts({UserOpt_MainTitle, UserOpt_SubTitle})) {
        // Nothing was stored: the page shows the stored titles again.
        loadStoredTitles();
        QMessageBox::warning(nullptr, tr("Tips"),
                             tr("Save failed, the settings file cannot be written!"),
                             QMessageBox::Ok);
        return;
    }
    // Recorded before the box. The titles are user text: joined literally,
    // so "%1" in a title stays.
    mainCtrl->auditTrailDB->insertAuditTrailPair(
        SystemPage, mainCtrl->currentUser->userName,
        QStringLiteral("保存报告标题: 主标题: ") + mainTitle + QStringLiteral("  副标题: ") +
            subTitle,
        QStringLiteral("Save report title: main title: ") + mainTitle +
            QStringLiteral(" subtitle: ") + subTitle);
    QMessageBox::information(nullptr, tr("Tips"), tr("Save success!"), QMessageBox::Ok);
}

void ReportTitleFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi redoes only the form's texts, so the picture is chosen again for the new
        // language.
        ui->retranslateUi(this);
        showPreviewPicture();
    }
    QFrame::changeEvent(event);
}
