/*
 * Drives the darkroom from the capture panel. Lamp, power and lens buttons send single command
 * bytes to the light and lens controllers, while the status bits the main control reports through
 * changeBtnStaus decide which buttons are checked and enabled. Camera buttons record an audit row
 * and emit a signal for the picture view; Preview, Capture and AccCapture emit savePara first, and
 * Capture and AccCapture must pass checkLogin. initFrame asks for the status and arms
 * switchOffPending, so an instrument found powered on is switched off by the first replies.
 */
#include "VarnuCaptureFrame.h"

#include "ui_VarnuCaptureFrame.h"

#include "base/Enumerations.h"
#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "login/CheckLoginDialog.h"
#include "serial/DarkroomCommands.h"
#include "serial/LensCtrl.h"
#include "serial/LightCtrl.h"
#include "settings/CamOpts.h"

#include <QDebug>
#include <QEvent>

// lensCtrl is owned here and deleted in the destructor; lightCtrl, mainControl and
// checkLoginDialog are shared instances and are not deleted.
VarnuCaptureFrame::VarnuCaptureFrame(QWidget* parent)
    : QFrame(parent), ui(new Ui::VarnuCaptureFrame), lensCtrl(new LensCtrl) {
    ui->setupUi(this);
    checkLoginDialog = CheckLoginDialog::getInstance();
    mainControl = CI_MainControl::getInstance();
    lightCtrl = LightCtrl::getInstance();
    // On a shutdown timeout only the panel is reset: Power is unchecked and the lamps are
    // unchecked and disabled, with no byte sent, unlike setPower(false).
    connect(
        mainControl, &CI_MainControl::timeoutShutDown, this,
        [this] {
            ui->pushButton_Power->setChecked(false);
            disableLightBtns();
        },
        Qt::DirectConnection);
    connect(mainControl, &CI_MainControl::changeBtnStaus, this,
            &VarnuCaptureFrame::changeBtnStausHandle);
    initFrame();
}

VarnuCaptureFrame::~VarnuCaptureFrame() {
    delete ui;
    delete lensCtrl;
}

void VarnuCaptureFrame::initFrame() {
    // Refreshes the stored SignalAccOpen before it decides whether AccCapture is visible.
    mainControl->camOpt.loadCamOpt(ZdqCurrent_SignalAccOpen);
    ui->pushButton_AccCapture->setVisible(mainControl->camOpt.zdqCurrentCamSet.SignalAccOpen);
    // Only Varnu_550 hides the UV254 and UV365 buttons and labels; every other model, unknown ones
    // included, shows all four.
    const bool fourLamps = mainControl->machineName != Varnu_550;
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->pushButton_UV254), static_cast<QWidget*>(ui->pushButton_UV365),
          static_cast<QWidget*>(ui->label_UV254), static_cast<QWidget*>(ui->label_UV365)}) {
        widget->setVisible(fourLamps);
    }
    setLampCaptions();
    sendLight(DarkroomCommand::StatusRequest);
    // An instrument found on is switched off: the first power-on status
    // answers with a power toggle, the first power-off status ends this.
    switchOffPending = true;
}

void VarnuCaptureFrame::setLampCaptions() {
    // Varnu_550 gives its two remaining lamps translated captions; other models show fixed UV302
    // names. Called again on each language change.
    if (mainControl->machineName == Varnu_550) {
        ui->label_UV302C->setText(tr("Blue-C"));
        ui->label_UV302O->setText(tr("Blue-O"));
    } else {
        ui->label_UV302C->setText(QStringLiteral("UV302C"));
        ui->label_UV302O->setText(QStringLiteral("UV302O"));
    }
}

QList<QPushButton*> VarnuCaptureFrame::lightBtns() const {
    // All five lamp buttons, hidden ones included, so enabling, disabling and unchecking treat
    // them alike on every model.
    return {ui->pushButton_WhiteLight, ui->pushButton_UV302C, ui->pushButton_UV302O,
            ui->pushButton_UV254, ui->pushButton_UV365};
}

void VarnuCaptureFrame::enableLightBtns() {
    for (QPushButton* button : lightBtns()) {
        button->setEnabled(true);
    }
}

void VarnuCaptureFrame::disableLightBtns() {
    // Unchecked before being disabled, so no lamp shows lit while power is off.
    uncheckLightBtns();
    for (QPushButton* button : lightBtns()) {
        button->setEnabled(false);
    }
}

void VarnuCaptureFrame::uncheckLightBtns() {
    for (QPushButton* button : lightBtns()) {
        button->setChecked(false);
    }
}

void VarnuCaptureFrame::showOnlyLit(QPushButton* lit) {
    // Every lamp is unchecked and then the reported one is checked, so one lamp at most shows lit.
    uncheckLightBtns();
    lit->setChecked(true);
}

void VarnuCaptureFrame::changeBtnStausHandle(VarnuDataBit dataBit) {
    switch (dataBit) {
        case PowerOpen:
            mainControl->powerOn = true;
            // While switchOffPending is set, a PowerOpen is answered with a power toggle and
            // leaves the buttons as they are. The PowerClose that follows clears the flag, so the
            // panel never showed the instrument on; a first PowerClose just clears the flag. After
            // that, power bits check or uncheck Power and enable or disable the lamps.
            if (switchOffPending) {
                sendLight(DarkroomCommand::PowerToggle);
            } else {
                ui->pushButton_Power->setChecked(true);
                enableLightBtns();
            }
            break;
        case PowerClose:
            mainControl->powerOn = false;
            if (switchOffPending) {
                switchOffPending = false;
            } else {
                ui->pushButton_Power->setChecked(false);
                disableLightBtns();
            }
            break;
        // An Open bit lights its button alone; a Close bit unchecks only its own button.
        case WhiteLightOpen:
            showOnlyLit(ui->pushButton_WhiteLight);
            break;
        case WhiteLightClose:
            ui->pushButton_WhiteLight->setChecked(false);
            break;
        case UV1Open:
            showOnlyLit(ui->pushButton_UV302C);
            break;
        case UV1Close:
            ui->pushButton_UV302C->setChecked(false);
            break;
        case UV2Open:
            showOnlyLit(ui->pushButton_UV302O);
            break;
        case UV2Close:
            ui->pushButton_UV302O->setChecked(false);
            break;
        case UV3Open:
            showOnlyLit(ui->pushButton_UV254);
            break;
        case UV3Close:
            ui->pushButton_UV254->setChecked(false);
            break;
        case UV4Open:
            showOnlyLit(ui->pushButton_UV365);
            break;
        case UV4Close:
            ui->pushButton_UV365->setChecked(false);
            break;
        // Reset bits change no button.
        case ResetFinish:
        case ResetStart:
            break;
        default:
            qDebug() << "Unknow VarnuDataBit.";
            break;
    }
}

void VarnuCaptureFrame::resetFunsFrameHandle() {
    // setChecked emits no clicked signal, so unchecking Setting sends no hide signal, while power
    // is switched off explicitly through setPower.
    if (ui->pushButton_Setting->isChecked()) {
        ui->pushButton_Setting->setChecked(false);
    }
    if (ui->pushButton_Power->isChecked()) {
        ui->pushButton_Power->setChecked(false);
        // Only when Power was checked, since the byte setPower sends is a toggle.
        setPower(false);
    }
    disableLightBtns();
}

void VarnuCaptureFrame::updateButtonHandle(bool sigAccOpen) {
    ui->pushButton_AccCapture->setVisible(sigAccOpen);
}

void VarnuCaptureFrame::showEvent(QShowEvent* event) {
    // With no user, or one without authImgCap, both capture buttons are disabled; this is checked
    // each time the panel shows.
    const bool mayCapture = mainControl->currentUser && mainControl->currentUser->authImgCap;
    ui->pushButton_Capture->setEnabled(mayCapture);
    ui->pushButton_AccCapture->setEnabled(mayCapture);
    QFrame::showEvent(event);
}

void VarnuCaptureFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        setLampCaptions();
    }
    event->accept();
}

void VarnuCaptureFrame::setPower(bool on) {
    if (on) {
        enableLightBtns();
    } else {
        disableLightBtns();
    }
    // powerOn follows the button at once, and the same toggle byte is sent for on and for off.
    mainControl->powerOn = on;
    sendLight(DarkroomCommand::PowerToggle);
}

void VarnuCaptureFrame::sendLight(int byte) {
    // Each call sends a list of one byte.
    lightCtrl->sendRawCmd({byte});
}

void VarnuCaptureFrame::sendLens(int byte) {
    lensCtrl->sendRawCmd({byte});
}

void VarnuCaptureFrame::lampClicked(QPushButton* clicked, int toggleByte) {
    // Checking a lamp unchecks the others on screen. Unchecking sends the same toggle byte, so the
    // command does not carry the wanted state.
    if (clicked->isChecked()) {
        for (QPushButton* button : lightBtns()) {
            if (button != clicked) {
                button->setChecked(false);
            }
        }
    }
    sendLight(toggleByte);
}

void VarnuCaptureFrame::writeAudit(const QString& chinese, const QString& english) {
    const QString handler =
        mainControl->currentUser ? mainControl->currentUser->userName : QString();
    mainControl->auditTrailDB->insertAuditTrailPair(HomePage, handler, chinese, english);
}

// Each camera button records its click before the action runs: the
// action's boxes and dialogs (the capture's among them) then find the row
// written, stamped with the time of the click.
void VarnuCaptureFrame::on_pushButton_Preview_clicked() {
    // Emitted before the audit row and the preview signal.
    emit savePara();
    writeAudit(QStringLiteral("点击预览"), QStringLiteral("Clicked PreView"));
    emit sig_PreviewClick();
}

void VarnuCaptureFrame::on_pushButton_Capture_clicked() {
    // A checkLogin of 0 ends the click before savePara, so nothing is stored or recorded.
    if (checkLoginDialog->checkLogin() == 0) {
        return;
    }
    emit savePara();
    // Built after savePara, so the numbers are those it stored.
    const ZdqCamSet& set = mainControl->camOpt.zdqCurrentCamSet;
    // The same five numbers go into both texts, in the same order.
    writeAudit(QStringLiteral("点击采集: 曝光: %1 增益: %2 亮度: %3 对比: %4 伽马: %5")
                   .arg(set.Exposure)
                   .arg(set.Gain)
                   .arg(set.BrightNess)
                   .arg(set.Contrast)
                   .arg(set.Gamma),
               QStringLiteral("Click Capture: Exposure: %1 Gain: %2 Brightness: %3 Contrast: %4 "
                              "Gamma: %5")
                   .arg(set.Exposure)
                   .arg(set.Gain)
                   .arg(set.BrightNess)
                   .arg(set.Contrast)
                   .arg(set.Gamma));
    emit sig_CaptureClick();
}

void VarnuCaptureFrame::on_pushButton_AccCapture_clicked() {
    if (checkLoginDialog->checkLogin() == 0) {
        return;
    }
    emit savePara();
    writeAudit(QStringLiteral("点击积分采集"), QStringLiteral("Click AccCapture"));
    emit sig_AccCaptureClick();
}

void VarnuCaptureFrame::on_pushButton_AutoFocus_clicked() {
    // Focus and exposure searches record the click but emit no savePara first.
    writeAudit(QStringLiteral("点击自动对焦"), QStringLiteral("Click Autofocus"));
    emit sig_AutoFocusClick();
}

void VarnuCaptureFrame::on_pushButton_AutoExposure_clicked() {
    writeAudit(QStringLiteral("点击自动曝光"), QStringLiteral("Click Automatic Exposure"));
    emit sig_AutoExposureClick();
}

void VarnuCaptureFrame::on_pushButton_Setting_clicked(bool checked) {
    // The checked state alone chooses between show and hide; nothing else is kept here.
    if (checked) {
        emit sig_ShowToolFrame();
    } else {
        emit sig_HideToolFrame();
    }
}

void VarnuCaptureFrame::on_pushButton_Power_clicked(bool checked) {
    setPower(checked);
}

// The argument is unused: lampClicked reads the button's state itself.
void VarnuCaptureFrame::on_pushButton_WhiteLight_clicked(bool /*checked*/) {
    lampClicked(ui->pushButton_WhiteLight, DarkroomCommand::WhiteLightToggle);
}

void VarnuCaptureFrame::on_pushButton_UV302C_clicked(bool /*checked*/) {
    lampClicked(ui->pushButton_UV302C, DarkroomCommand::UV1Toggle);
}

void VarnuCaptureFrame::on_pushButton_UV302O_clicked(bool /*checked*/) {
    lampClicked(ui->pushButton_UV302O, DarkroomCommand::UV2Toggle);
}

void VarnuCaptureFrame::on_pushButton_UV254_clicked(bool /*checked*/) {
    lampClicked(ui->pushButton_UV254, DarkroomCommand::UV3Toggle);
}

void VarnuCaptureFrame::on_pushButton_UV365_clicked(bool /*checked*/) {
    lampClicked(ui->pushButton_UV365, DarkroomCommand::UV4Toggle);
}

// A lens button drives the lens only while it is held; each release sends LensStop, whichever
// motion the press started.
void VarnuCaptureFrame::on_pushButton_FocusIn_pressed() {
    sendLens(DarkroomCommand::FocusIn);
}

void VarnuCaptureFrame::on_pushButton_FocusOut_pressed() {
    sendLens(DarkroomCommand::FocusOut);
}

void VarnuCaptureFrame::on_pushButton_ZoomIn_pressed() {
    sendLens(DarkroomCommand::ZoomIn);
}

void VarnuCaptureFrame::on_pushButton_ZoomOut_pressed() {
    sendLens(DarkroomCommand::ZoomOut);
}

void VarnuCaptureFrame::on_pushButton_IrisIn_pressed() {
    sendLens(DarkroomCommand::IrisIn);
}

void VarnuCaptureFrame::on_pushButton_IrisOut_pressed() {
    sendLens(DarkroomCommand::IrisOut);
}

void VarnuCaptureFrame::on_pushButton_FocusIn_released() {
    sendLens(DarkroomCommand::LensStop);
}

void VarnuCaptureFrame::on_pushButton_FocusOut_released() {
    sendLens(DarkroomCommand::LensStop);
}

void VarnuCaptureFrame::on_pushButton_ZoomIn_released() {
    sendLens(DarkroomCommand::LensStop);
}

void VarnuCaptureFrame::on_pushButton_ZoomOut_released() {
    sendLens(DarkroomCommand::LensStop);
}

void VarnuCaptureFrame::on_pushButton_IrisIn_released() {
    sendLens(DarkroomCommand::LensStop);
}

void VarnuCaptureFrame::on_pushButton_IrisOut_released() {
    sendLens(DarkroomCommand::LensStop);
}
