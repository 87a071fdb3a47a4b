/*
 * A Qt settings page that copies the main controller's user options into radio groups, a spin box,
 * a language list and a path field, and writes each change back one option at a time.
 * showStoredSettings reloads the options from storage, picks which groups are visible and stacks
 * them; it runs at construction and on every show. Each click handler sets a field on
 * mainCtrl->userOpt and saves it through storeOption. If the save fails, the handler reloads the
 * stored value and selects it again, so the screen matches the file. The watermark, signature and
 * path changes first need checkLogin to pass, and each successful change of these is written to
 * the audit trail.
 */
#include "DeviceSettingFrame.h"

#include "ui_DeviceSettingFrame.h"

#include "AdminAccount.h"
#include "SystemResources.h"
#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "login/CheckLoginDialog.h"
#include "serial/ASyncSerialPortThread.h"
#include "settings/StoragePathDefault.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QtDebug>

namespace {

// Command code given to makeFrame once a new shut-down time is stored; the other constants place
// the groups in layoutGroups.
constexpr int kShutDownCommand = 0xCC;
constexpr int kGroupX = 25;
constexpr int kGroupTop = 10;
constexpr int kGroupPitch = 70;

// Checks the button of `id`, or none for a value without a button.
void selectStored(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be cleared, so exclusivity is lifted
    // while every button is unchecked; for example, a stored 2 in a two-button group shows neither
    // button.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(false);
    }
    group->setExclusive(true);
}

// Audit wording for a two-button group: id 0 (the first button) gives the "open" word and any
// other id gives "close"; chinese picks the Chinese pair.
QString openClose(int index, bool chinese) {
    if (chinese) {
        return index == 0 ? QStringLiteral("打开") : QStringLiteral("关闭");
    }
    return index == 0 ? QStringLiteral("Open") : QStringLiteral("Close");
}

}  // namespace

// The groups are parented to this frame and are deleted with it. initFrame must follow setupUi
// because it adds the ui's radio buttons to the groups.
DeviceSettingFrame::DeviceSettingFrame(QWidget* parent)
    : QFrame(parent),
      ui(new Ui::DeviceSettingFrame),
      mainCtrl(CI_MainControl::getInstance()),
      checkLoginDialog(CheckLoginDialog::getInstance()),
      markerGroup(new QButtonGroup(this)),
      showModeGroup(new QButtonGroup(this)),
      sampleImageBkColorGroup(new QButtonGroup(this)),
      addWaterMarkGroup(new QButtonGroup(this)),
      checkLoginGroup(new QButtonGroup(this)) {
    ensureSystemResources();
    ui->setupUi(this);
    initFrame();
}

// Only the generated ui holder is deleted here; the widgets it points at are children of the
// frame.
DeviceSettingFrame::~DeviceSettingFrame() {
    delete ui;
}

// Button ids are the stored values: 0 is the first button and 1 the second. The marker group is
// the one case where id 1 means WbMarker is true.
void DeviceSettingFrame::initFrame() {
    markerGroup->addButton(ui->radioButton_Yes, 0);
    markerGroup->addButton(ui->radioButton_No, 1);
    connect(markerGroup, SIGNAL(buttonClicked(int)), this, SLOT(buttonClickedHandle(int)));
    showModeGroup->addButton(ui->radioButton_Center, 0);
    showModeGroup->addButton(ui->radioButton_Fill, 1);
    connect(showModeGroup, SIGNAL(buttonClicked(int)), this,
            SLOT(buttonShowModeClickedHandle(int)));
    sampleImageBkColorGroup->addButton(ui->radioButton_White, 0);
    sampleImageBkColorGroup->addButton(ui->radioButton_Black, 1);
    connect(sampleImageBkColorGroup, SIGNAL(buttonClicked(int)), this,
            SLOT(buttonSampleImageBkColorClickedHandle(int)));
    addWaterMarkGroup->addButton(ui->radioButton_AddWaterMark, 0);
    addWaterMarkGroup->addButton(ui->radioButton_NoWaterMark, 1);
    connect(addWaterMarkGroup, SIGNAL(buttonClicked(int)), this,
            SLOT(buttonAddWaterMarkClickedHandle(int)));
    checkLoginGroup->addButton(ui->radioButton_AddCheckLogin, 0);
    checkLoginGroup->addButton(ui->radioButton_NoCheckLogin, 1);
    connect(checkLoginGroup, SIGNAL(buttonClicked(int)), this,
            SLOT(buttonCheckLoginClickedHandle(int)));
    // The path can't be typed in; it changes only through the directory dialog.
    ui->lineEdit_StoragePath->setEnabled(false);
    ui->groupBox_FilterSetting->hide();
    showStoredSettings();
}

void DeviceSettingFrame::showStoredSettings() {
    UserOpts& opts = mainCtrl->userOpt;
    {
        // The blocker keeps setCurrentIndex from firing on_comboBox_Language_currentIndexChanged,
        // which would call changeLanguage again.
        const QSignalBlocker blocker(ui->comboBox_Language);
        const int language = mainCtrl->getLanguageID();
        // Only language ids 0 and 1 have list entries; any other id aborts the program.
        if (language != 0 && language != 1) {
            qFatal("Unknow Language.");
        }
        ui->comboBox_Language->setCurrentIndex(language);
    }

    opts.loadUserOpt(UserOpt_WbMarker);
    selectStored(markerGroup, opts.WbMarker ? 1 : 0);

    // A station start stores the defaults of the time and the path; one
    // whose file could not take them shows them here without storing them.
    // A stored 0 (never close) stays.
    if (UserOpts::isStored(UserOpt_shutDownTime)) {
        opts.loadUserOpt(UserOpt_shutDownTime);
    } else {
        opts.shutDownTime = kDefaultShutDownMinutes;
    }
    ui->spinBox_Time->setValue(opts.shutDownTime);

    opts.loadUserOpt(UserOpt_imageShowMode);
    selectStored(showModeGroup, opts.imageShowMode);

    opts.loadUserOpt(UserOpt_storagePath);
    // An empty stored path is replaced with the computed default in memory and in the field only;
    // it is not saved here.
    if (opts.storagePath.isEmpty()) {
        opts.storagePath = defaultStoragePath(fixedDriveRoots(), desktopLocation());
        qDebug().noquote() << "mainCtrl->userOpt.storagePath:" + opts.storagePath;
    }
    ui->lineEdit_StoragePath->setText(opts.storagePath);

    opts.loadUserOpt(UserOpt_sampleImageBkColor);
    selectStored(sampleImageBkColorGroup, opts.sampleImageBkColor);

    opts.loadUserOpt(UserOpt_isAddWaterMark);
    selectStored(addWaterMarkGroup, opts.isAddWaterMark);

    // Varnu and MultFluore hide the four Western-blot-only groups, WesternBlot shows them, and any
    // other type aborts.
    bool westernBlotGroups = false;
    switch (mainCtrl->expType) {
        case Varnu:
        case MultFluore:
            break;
        case WesternBlot:
            westernBlotGroups = true;
            break;
        default:
            qFatal("Unknow CameraBrandAndModel.");
    }
    ui->groupBox_ImageShowMode->setVisible(westernBlotGroups);
    ui->groupBox_Marker->setVisible(westernBlotGroups);
    ui->groupBox_SampleImageBackColor->setVisible(westernBlotGroups);
    ui->groupBox_LightAutoClose->setVisible(westernBlotGroups);

    opts.loadUserOpt(UserOpt_isCheckLogin);
    selectStored(checkLoginGroup, opts.isCheckLogin);
    // groupBox_2 is shown only when the current user's name is an admin account.
    ui->groupBox_2->setVisible(isAdminAccount(mainCtrl->currentUser->userName));

    // Must run after the visibility calls above, because layoutGroups skips hidden groups.
    layoutGroups();
}

void DeviceSettingFrame::layoutGroups() {
    // The visible groups one under the other, so none covers another.
    int y = kGroupTop;
    // List order is the order on screen. With all eight visible the last group sits at 10 + 7*70 =
    // 500 and y ends at 570; with four hidden, y ends at 290 and the minimum height stays 500.
    for (QGroupBox* group : {ui->groupBox_Language, ui->groupBox, ui->groupBox_LightAutoClose,
                             ui->groupBox_AddWaterMark, ui->groupBox_2, ui->groupBox_ImageShowMode,
                             ui->groupBox_Marker, ui->groupBox_SampleImageBackColor}) {
        if (group->isHidden()) {
            continue;
        }
        group->move(kGroupX, y);
        y += kGroupPitch;
    }
    ui->frame_Btn->setMinimumHeight(qMax(500, y));
}

void DeviceSettingFrame::warnNotWritten() {
    QMessageBox::warning(nullptr, tr("Tips"),
                         tr("Save failed, the settings file cannot be written!"), QMessageBox::Ok);
}

// The clicked widget already shows the new value. On a failed save the option is reloaded, so
// memory holds the stored value again, and false tells the caller to reselect the widget.
bool DeviceSettingFrame::storeOption(int type) {
    if (mainCtrl->userOpt.saveUserOpt(type)) {
        return true;
    }
    mainCtrl->userOpt.loadUserOpt(type);
    warnNotWritten();
    return false;
}

void DeviceSettingFrame::buttonClickedHandle(int index) {
    mainCtrl->userOpt.WbMarker = index == 1;
    if (!storeOption(UserOpt_WbMarker)) {
        selectStored(markerGroup, mainCtrl->userOpt.WbMarker ? 1 : 0);
    }
}

void DeviceSettingFrame::buttonShowModeClickedHandle(int index) {
    mainCtrl->userOpt.imageShowMode = index;
    if (!storeOption(UserOpt_imageShowMode)) {
        selectStored(showModeGroup, mainCtrl->userOpt.imageShowMode);
    }
}

void DeviceSettingFrame::buttonSampleImageBkColorClickedHandle(int index) {
    mainCtrl->userOpt.sampleImageBkColor = index;
    if (!storeOption(UserOpt_sampleImageBkColor)) {
        selectStored(sampleImageBkColorGroup, mainCtrl->userOpt.sampleImageBkColor);
    }
}

void DeviceSettingFrame::buttonAddWaterMarkClickedHandle(int index) {
    // A refused login leaves the option unsaved; the stored value is reloaded and reselected. Any
    // nonzero stored value selects button 1.
    if (checkLoginDialog->checkLogin() == 0) {
        mainCtrl->userOpt.loadUserOpt(UserOpt_isAddWaterMark);
        selectStored(addWaterMarkGroup, mainCtrl->userOpt.isAddWaterMark != 0 ? 1 : 0);
        return;
    }
    mainCtrl->userOpt.isAddWaterMark = index;
    if (!storeOption(UserOpt_isAddWaterMark)) {
        selectStored(addWaterMarkGroup, mainCtrl->userOpt.isAddWaterMark);
        return;
    }
    // The audit entry is written only after a successful save, with one Chinese and one English
    // text.
    mainCtrl->auditTrailDB->insertAuditTrailPair(
        SystemPage, mainCtrl->currentUser->userName,
        QStringLiteral("水印设置: ") + openClose(index, true),
        QStringLiteral("Watermark Set: ") + openClose(index, false));
}

void DeviceSettingFrame::buttonCheckLoginClickedHandle(int index) {
    if (checkLoginDialog->checkLogin() == 0) {
        mainCtrl->userOpt.loadUserOpt(UserOpt_isCheckLogin);
        selectStored(checkLoginGroup, mainCtrl->userOpt.isCheckLogin != 0 ? 1 : 0);
        return;
    }
    mainCtrl->userOpt.isCheckLogin = index;
    if (!storeOption(UserOpt_isCheckLogin)) {
        selectStored(checkLoginGroup, mainCtrl->userOpt.isCheckLogin);
        return;
    }
    mainCtrl->auditTrailDB->insertAuditTrailPair(
        SystemPage, mainCtrl->currentUser->userName,
        QStringLiteral("电子签名: ") + openClose(index, true),
        QStringLiteral("Electronic Signature: ") + openClose(index, false));
}

void DeviceSettingFrame::on_comboBox_Language_currentIndexChanged(int index) {
    // changeLanguage returns true when the language switched; otherwise the list goes back to
    // LanguageID with signals blocked, so this slot is not entered again.
    if (mainCtrl->changeLanguage(index)) {
        return;
    }
    // Nothing switched: the list shows the stored language again.
    {
        const QSignalBlocker blocker(ui->comboBox_Language);
        ui->comboBox_Language->setCurrentIndex(mainCtrl->userOpt.LanguageID);
    }
    warnNotWritten();
}

void DeviceSettingFrame::on_pushButton_SimpleOK_clicked() {
    // Minutes are parsed from the displayed text with toInt, which yields 0 for text that is not a
    // whole number.
    int minutes = ui->spinBox_Time->text().toInt();
    mainCtrl->userOpt.shutDownTime = minutes;
    if (!storeOption(UserOpt_shutDownTime)) {
        ui->spinBox_Time->setValue(mainCtrl->userOpt.shutDownTime);
        return;
    }
    // The device gets the frame only after the time is stored, so the device and the file agree.
    int command = kShutDownCommand;
    mainCtrl->serialPortThread->writeData(mainCtrl->modbusMaster.makeFrame(command, 1, minutes));
}

void DeviceSettingFrame::on_pushButton_GetExistDir_clicked() {
    // A refused login changes nothing; a cancelled dialog returns an empty string and also changes
    // nothing.
    if (checkLoginDialog->checkLogin() == 0) {
        return;
    }
    const QString before = ui->lineEdit_StoragePath->text();
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, tr("Get Dir"), desktopLocation(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) {
        return;
    }
    mainCtrl->userOpt.storagePath = chosen;
    // On failure the field keeps its old text, and storeOption has already restored the old path
    // in memory.
    if (!storeOption(UserOpt_storagePath)) {
        return;
    }
    ui->lineEdit_StoragePath->setText(chosen);
    // Paths are user text: joined literally, so "%1" in a folder name stays.
    mainCtrl->auditTrailDB->insertAuditTrailPair(
        SystemPage, mainCtrl->currentUser->userName,
        QStringLiteral("修改图像保存路径: 修改前:") + before + QStringLiteral(" 修改后:") + chosen,
        QStringLiteral("Modify image save path: before: ") + before + QStringLiteral(" after: ") +
            chosen);
}

void DeviceSettingFrame::showEvent(QShowEvent* event) {
    // Reloading on each show brings in changes made elsewhere, such as another user's admin rights
    // or a new experiment type.
    showStoredSettings();
    QFrame::showEvent(event);
}

void DeviceSettingFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi resets the list's texts and may move its index; the index is saved and
        // restored with signals blocked, so no language change is fired.
        const QSignalBlocker blocker(ui->comboBox_Language);
        const int index = ui->comboBox_Language->currentIndex();
        ui->retranslateUi(this);
        ui->comboBox_Language->setCurrentIndex(index);
    }
    event->accept();
}
