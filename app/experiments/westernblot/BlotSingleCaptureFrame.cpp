/*
 * A Western-blot single-capture panel that drives the blot light, preview, manual mode, capture,
 * an exposure estimate with an optional automatic capture, and a histogram stretch. The estimate
 * path is startEstimate, which switches the light off and emits sig_AutoExpStart; the result comes
 * back through updateAutoExpTimeHandle, which shows and stores the time. It then either posts a
 * capture, when autoCapFlag was set by Auto Capture, or restarts the preview. The exposure time
 * lives in the user options: the user's entry writes it, and showStoredExpTime redisplays it with
 * signals blocked. Histogram input arrives through updateHistoHandle, the sliders, the edits and
 * Auto, and every path goes through histogramRange and emits sig_UpdateHistoedImg with the range.
 */
#include "BlotSingleCaptureFrame.h"

#include "ui_BlotSingleCaptureFrame.h"

#include "BlotHistogramRange.h"
#include "BlotLight.h"
#include "ButtonPicture.h"
#include "base/StationDir.h"
#include "camera/TucsenCamCtrl.h"
#include "controller/CI_MainControl.h"
#include "serial/LightCtrl.h"
#include "settings/SettingsNotSaved.h"

#include <QFile>
#include <QMovie>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>
#include <QtDebug>

BlotSingleCaptureFrame::BlotSingleCaptureFrame(QWidget* parent)
    : QFrame(parent),
      ui(new Ui::BlotSingleCaptureFrame),
      mainControl(CI_MainControl::getInstance()),
      lightCtrl(LightCtrl::getInstance()),
      waterLight(new QMovie(QStringLiteral(":/Image/waterlight.gif"), QByteArray(), this)) {
    // setupUi must come first: the histogram helper, the movie label and the connection below all
    // use form widgets.
    ui->setupUi(this);
    // The controller's shut-down timer has switched the light off itself.
    connect(mainControl, &CI_MainControl::timeoutShutDown, this,
            [this] { ui->pushButton_Light->setChecked(false); });
    fitButtonToPicture(ui->pushButton_Manual, QStringLiteral(":/Image/manual_normal.png"));
    fitButtonToPicture(ui->pushButton_AutoTime, QStringLiteral(":/Image/autotime_normal.png"));
    // The helper gets the histogram frame, both sliders, both edits and the line label, and keeps
    // the range state that stretch and the edits change.
    histogramRange = std::make_unique<BlotHistogramRange>(BlotHistogramRange::Widgets{
        ui->frame_Histo, ui->horizontalSlider_Left, ui->horizontalSlider_Right, ui->lineEdit_Min,
        ui->lineEdit_Max, ui->label_Line});
    ui->label_WaterLight->setMovie(waterLight);
    waterLight->start();
    autoCapFlag = false;
    connect(ui->frame_CapTimeSet, &CapTimeSetFrame::transferCapTime, this,
            &BlotSingleCaptureFrame::transferCapTimeHandle);
}

// The QMovie is parented to the panel and histogramRange is owned, so only the form object needs
// an explicit delete.
BlotSingleCaptureFrame::~BlotSingleCaptureFrame() {
    delete ui;
}

// Sends the off command only when the button shows lit, so repeated calls send nothing. setChecked
// emits no clicked signal, so updateLightStatus is not emitted from here.
void BlotSingleCaptureFrame::lightOff() {
    if (ui->pushButton_Light->isChecked()) {
        ui->pushButton_Light->setChecked(false);
        sendBlotLight(lightCtrl, false);
    }
}

void BlotSingleCaptureFrame::showStoredExpTime() {
    UserOpts& options = mainControl->userOpt;
    options.loadUserOpt(UserOpt_ExpTime);
    // Shown, not stored again: only the user's entry is written.
    const QSignalBlocker blocker(ui->frame_CapTimeSet);
    ui->frame_CapTimeSet->setCapTime(options.ExpTime);
}

// checked is the button's new state. updateLightStatus passes it on so other panels can mirror the
// light.
void BlotSingleCaptureFrame::on_pushButton_Light_clicked(bool checked) {
    sendBlotLight(lightCtrl, checked);
    emit updateLightStatus(checked);
}

// Mirrors another panel's light state without sending anything to the light.
void BlotSingleCaptureFrame::updateLightStatusHandle(bool b) {
    ui->pushButton_Light->setChecked(b);
}

// Sends the on command even when the button already showed lit.
void BlotSingleCaptureFrame::openLightHandle() {
    ui->pushButton_Light->setChecked(true);
    sendBlotLight(lightCtrl, true);
}

void BlotSingleCaptureFrame::on_pushButton_Preview_clicked() {
    ui->groupBox_Histogram->hide();
    ui->groupBox_PreviewImage->hide();
    emit sig_PreviewStart();
}

void BlotSingleCaptureFrame::on_pushButton_Setting_clicked(bool checked) {
    if (checked) {
        emit sig_ShowToolFrame(WesternBlot_SingleCapture);
    } else {
        emit sig_HideToolFrame();
    }
}

// Sets the camera's current frame type to manual before emitting sig_ShowFuncFrame. Setting is
// unchecked with setChecked, so the tool frame is hidden by the explicit signal above.
void BlotSingleCaptureFrame::on_pushButton_Manual_clicked() {
    emit sig_PreviewStart();
    emit sig_HideToolFrame();
    ui->pushButton_Setting->setChecked(false);
    showStoredExpTime();
    ui->groupBox_Histogram->hide();
    ui->groupBox_PreviewImage->hide();
    TucsenCamCtrl::getInstance()->curFuncFrameType = WesternBlot_ManualCapture;
    emit sig_ShowFuncFrame(WesternBlot_ManualCapture);
}

// The light is switched off before the capture starts.
void BlotSingleCaptureFrame::on_pushButton_Capture_clicked() {
    lightOff();
    emit sig_CapStart();
}

void BlotSingleCaptureFrame::on_pushButton_AutoTime_clicked() {
    // A plain estimate: an Auto Capture whose estimate was dropped (the page
    // left, the preview not stopping) does not capture after this one.
    autoCapFlag = false;
    startEstimate();
}

void BlotSingleCaptureFrame::startEstimate() {
    lightOff();
    ui->groupBox_Histogram->hide();
    ui->groupBox_PreviewImage->hide();
    emit sig_AutoExpStart();
}

// The flag is set before the estimate starts; updateAutoExpTimeHandle reads it and clears it.
void BlotSingleCaptureFrame::on_pushButton_AutoCap_clicked() {
    qDebug() << "on_pushButton_AutoCap_clicked.";
    autoCapFlag = true;
    startEstimate();
}

void BlotSingleCaptureFrame::updateAutoExpTimeHandle(int autoExpTime) {
    qDebug() << "autoExpTime:" << autoExpTime;
    // The entry shows at most 59:59.999; what it shows is what is captured.
    const int shown = CapTimeSetFrame::clampedCapTime(autoExpTime);
    {
        // Scoped so only setCapTime runs with signals blocked; the time is stored explicitly
        // below.
        const QSignalBlocker blocker(ui->frame_CapTimeSet);
        ui->frame_CapTimeSet->setCapTime(shown);
    }
    mainControl->userOpt.ExpTime = shown;
    // If saving fails, the flag is dropped before any capture can be posted, and the entry shows
    // the stored value again.
    if (!mainControl->userOpt.saveUserOpt(UserOpt_ExpTime)) {
        // A capture would take the stored time, not the estimate.
        autoCapFlag = false;
        showStoredExpTime();
        tellSettingsNotSaved(this);
    }

    // The threshold image is loaded into the pixmap before the file is removed. If the file is
    // missing, the label gets an empty pixmap and the failed removal is logged.
    const QString threshold = stationFilePath(QStringLiteral("threshold.tif"));
    ui->label_PreviewImage->setScaledContents(true);
    ui->label_PreviewImage->setPixmap(QPixmap(threshold));
    ui->groupBox_Histogram->hide();
    ui->groupBox_PreviewImage->show();
    if (!QFile::remove(threshold)) {
        qDebug() << "remove " << threshold << "failed.";
    }
    if (autoCapFlag) {
        // Cleared before posting, so a later estimate does not capture again unless Auto Capture
        // set the flag anew.
        autoCapFlag = false;
        // Posted: the capture starts from the event loop, not from inside
        // whatever delivered the estimate.
        QTimer::singleShot(0, this, &BlotSingleCaptureFrame::on_pushButton_Capture_clicked);
    } else {
        // The live picture comes back, as a capture brings its pictures,
        // without the user pressing Preview.
        emit sig_PreviewStart();
    }
}

void BlotSingleCaptureFrame::transferCapTimeHandle(int ms) {
    // Called when the user edits the entry; the time is stored at once rather than at capture.
    mainControl->userOpt.ExpTime = ms;
    if (!mainControl->userOpt.saveUserOpt(UserOpt_ExpTime)) {
        // The capture takes the stored time: the entry shows it again.
        showStoredExpTime();
        tellSettingsNotSaved(this);
    }
}

void BlotSingleCaptureFrame::resetFunsFrameHandle() {
    // setChecked emits no clicked signal, so sig_HideToolFrame is not emitted here.
    ui->pushButton_Setting->setChecked(false);
    lightOff();
    showStoredExpTime();
    ui->groupBox_Histogram->hide();
    ui->groupBox_PreviewImage->hide();
}

void BlotSingleCaptureFrame::updateHistoHandle(WesternBlot_FuncsFrameType curFuncFrameType,
                                               int value) {
    // The histogram signal is shared by several frame types; only single capture's is handled
    // here.
    if (curFuncFrameType != WesternBlot_SingleCapture) {
        return;
    }
    qDebug() << "WesternBlot_SingleCaptureFrame updateHistoHandle.";
    // The raw histogram is kept in a member. The helper draws it and returns the range that the
    // image is stretched to.
    histogram = TucsenCamCtrl::getInstance()->getRawHistogram(value);
    const BlotHistogramRange::Range range = histogramRange->showHistogram(histogram);
    emit sig_UpdateHistoedImg(range.first, range.second);
    ui->groupBox_Histogram->show();
    ui->groupBox_PreviewImage->hide();
}

// moved is the slider that changed and other is the opposite slider's value; the helper works out
// the range both define.
void BlotSingleCaptureFrame::stretch(int moved, int other) {
    const BlotHistogramRange::Range range = histogramRange->sliderMoved(moved, other);
    emit sig_UpdateHistoedImg(range.first, range.second);
}

// Both sliderMoved and valueChanged lead to stretch, so dragging and programmatic or keyboard
// changes all update the image.
void BlotSingleCaptureFrame::on_horizontalSlider_Left_sliderMoved(int position) {
    stretch(position, ui->horizontalSlider_Right->value());
}

void BlotSingleCaptureFrame::on_horizontalSlider_Right_sliderMoved(int position) {
    stretch(position, ui->horizontalSlider_Left->value());
}

void BlotSingleCaptureFrame::on_horizontalSlider_Left_valueChanged(int value) {
    stretch(value, ui->horizontalSlider_Right->value());
}

void BlotSingleCaptureFrame::on_horizontalSlider_Right_valueChanged(int value) {
    stretch(value, ui->horizontalSlider_Left->value());
}

void BlotSingleCaptureFrame::on_lineEdit_Min_editingFinished() {
    histogramRange->minimumEdited();
}

void BlotSingleCaptureFrame::on_lineEdit_Max_editingFinished() {
    histogramRange->maximumEdited();
}

void BlotSingleCaptureFrame::on_pushButton_Auto_clicked() {
    const BlotHistogramRange::Range range = histogramRange->automaticRange();
    emit sig_UpdateHistoedImg(range.first, range.second);
}

// Retranslating restores the form's texts; the event is then passed on to QFrame.
void BlotSingleCaptureFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
    }
    QFrame::changeEvent(event);
}
