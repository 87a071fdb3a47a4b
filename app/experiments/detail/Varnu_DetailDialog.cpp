/*
 * Dialog that shows the gel/UV experiments for a list of uuids. setUuids loads the records,
 * initDialog fills the thumbnail strip and shows the first one, and each row change reloads that
 * row's picture into the large view, with the parameter overlay when the watermark option is 0.
 * m_currentRecord is the shown record, and Export works on it. Export checks the login, confirms
 * the source can be read, asks for a target name and filter, writes through PictureExport, and
 * records an audit pair only for TIFF files. Show mode, watermark and storage path are read from
 * the shared main control's user options.
 */
#include "Varnu_DetailDialog.h"

#include "ui_Varnu_DetailDialog.h"

#include "DetailResources.h"
#include "PictureExport.h"
#include "PictureView.h"
#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "database/Varnu_ExperimentDB.h"
#include "login/CheckLoginDialog.h"
#include "pictures/PictureFileWrite.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QMessageBox>

namespace {

// Gel/UV experiment names begin with the application name "Varnu"; the
// rest is the picture's base name.
constexpr int kNamePrefixLength = 5;
// Distance of the overlay's left edge from the right edge of the shown pixmap, in pixels.
constexpr int kOverlayFromRight = 180;

// Exposure and gain strings can carry commas, as in "300,", which is shown as "300".
QString withoutCommas(QString text) {
    return text.remove(QLatin1Char(','));
}

}  // namespace

Varnu_DetailDialog::Varnu_DetailDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::Varnu_DetailDialog), mainCtrl(CI_MainControl::getInstance()) {
    ensureDetailResources();
    ui->setupUi(this);
    // The show mode is read only here, so a change made while the dialog is open has no effect on
    // it, unlike the watermark option, which is read on each row change.
    mainCtrl->userOpt.loadUserOpt(UserOpt_imageShowMode);
    imageShowMode = mainCtrl->userOpt.imageShowMode;
    ui->label_Pic->setAlignment(Qt::AlignCenter);
    // Stays null until a row is shown, and the Export handler checks for that.
    m_currentRecord = nullptr;

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The shadow is parented to the frame, which owns it, and the translucent background lets the
    // shadow show outside the frame.
    auto* shadow = new QGraphicsDropShadowEffect(ui->frame_Detail);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#262626")));
    shadow->setBlurRadius(30);
    ui->frame_Detail->setGraphicsEffect(shadow);
    checkLoginDialog = CheckLoginDialog::getInstance();
}

Varnu_DetailDialog::~Varnu_DetailDialog() {
    delete ui;
}

QString Varnu_DetailDialog::pictureFileName(const VarnuExperiment& record) {
    // For example, a record named "Varnu007" gives "007.tif".
    return record.name.mid(kNamePrefixLength) + QStringLiteral(".tif");
}

void Varnu_DetailDialog::setUuids(const QList<QUuid>& list) {
    uuids = list;
    // Records keep the order of the uuids that load. A uuid that is not a gel/UV record is logged
    // and skipped, so recordCount can be lower than the number of uuids.
    for (const QUuid& uuid : uuids) {
        std::unique_ptr<VarnuExperiment> record = mainCtrl->varnuExperimentDB->loadByUuid(uuid);
        if (!record) {
            qDebug() << "varNU_Experimentdb->loadByUuid failed.";
            continue;
        }
        records.push_back(std::move(record));
    }
}

void Varnu_DetailDialog::initDialog() {
    setUpThumbnailStrip(ui->listWidget_Pic);
    // The signal is connected only after loading, so the setCurrentRow(0) inside loadPictures
    // triggers nothing, and the first row is shown by the explicit call there instead.
    loadPictures();
    connect(ui->listWidget_Pic, &QListWidget::currentRowChanged, this,
            &Varnu_DetailDialog::currentRowChangedHandle);
}

void Varnu_DetailDialog::loadPictures() {
    pictures::UnshownPictures unshown;
    for (const auto& record : records) {
        const QString fileName = pictureFileName(*record);
        const QString path = record->picSavedPath + fileName;
        qDebug().noquote() << "picPath: " + path;
        // The strip's load passes the collector, so each failure is noted and logged here once,
        // and the large view's later reload of the same file stays quiet.
        appendThumbnail(ui->listWidget_Pic, loadShownPicture(path, &unshown), fileName, true);
    }
    tellUnshownPictures(this, unshown);
    if (records.empty()) {
        return;
    }
    ui->listWidget_Pic->setCurrentRow(0);
    currentRowChangedHandle(0);
}

void Varnu_DetailDialog::currentRowChangedHandle(int currentRow) {
    // Row -1 arrives when the strip has no current item, and out-of-range rows are ignored.
    if (currentRow < 0 || currentRow >= recordCount()) {
        return;
    }
    m_currentRecord = records.at(static_cast<size_t>(currentRow)).get();
    const QPixmap picture =
        loadShownPicture(m_currentRecord->picSavedPath + pictureFileName(*m_currentRecord));
    // Reloaded on every row change so that a changed watermark option takes effect, and the value
    // 0 means the overlay is drawn.
    mainCtrl->userOpt.loadUserOpt(UserOpt_isAddWaterMark);
    showPicture(picture, mainCtrl->userOpt.isAddWaterMark == 0);
}

void Varnu_DetailDialog::showPicture(const QPixmap& picture, bool draw) {
    // The picture is fitted before drawing, so the overlay text is the same size over a small
    // picture and a reduced large one.
    QPixmap shown = fitPictureToLabel(ui->label_Pic, picture, imageShowMode);
    if (draw) {
        drawParameters(shown);
    }
    setLabelPicture(ui->label_Pic, shown);
}

void Varnu_DetailDialog::drawParameters(QPixmap& picture) {
    const VarnuExperiment& r = *m_currentRecord;
    drawParameterLines(
        picture, kOverlayFromRight,
        {tr("Resolution: ") + r.resolution, tr("Exposure:   ") + withoutCommas(r.exposureTime),
         tr("Gain:       ") + withoutCommas(r.gain),
         tr("Brightness: ") + QString::number(r.brightness),
         tr("Contrast:   ") + QString::number(r.contrast),
         tr("Gamma:      ") + QString::number(r.gamma)});
}

void Varnu_DetailDialog::on_pushButton_Back_clicked() {
    reject();
}

void Varnu_DetailDialog::on_pushButton_Export_clicked() {
    // A checkLogin result of 0 means the user did not confirm. With no record shown there is
    // nothing to export.
    if (checkLoginDialog->checkLogin() == 0 || m_currentRecord == nullptr) {
        return;
    }
    exportCurrentPicture();
}

void Varnu_DetailDialog::exportCurrentPicture() {
    QListWidgetItem* item = ui->listWidget_Pic->currentItem();
    // The item text is the picture's file name as built by pictureFileName.
    const QString source = m_currentRecord->picSavedPath + (item != nullptr ? item->text() : "");
    // Checked before the save dialog so the user is never asked for a name for a picture that
    // cannot be exported.
    if (!PictureExport::sourceReadable(source)) {
        QMessageBox::warning(this, tr("Warning"),
                             tr("The picture %1 cannot be read; nothing is exported.").arg(source));
        return;
    }

    // The experiment's folder below the storage path; without a storage
    // path the picture's own folder.
    mainCtrl->userOpt.loadUserOpt(UserOpt_storagePath);
    QString folder = m_currentRecord->picSavedPath;
    // For example, storage path /data and a record dated 2026-02-03 give /data/26-02-03/Varnu/.
    if (!mainCtrl->userOpt.storagePath.isEmpty()) {
        folder = mainCtrl->userOpt.storagePath + QLatin1Char('/') +
                 m_currentRecord->dateTime.toString(QStringLiteral("yy-MM-dd")) +
                 QStringLiteral("/Varnu/");
    }
    QDir().mkpath(folder);
    // The default name has no suffix. targetName later appends the chosen filter's suffix, so
    // 10-11-12-345 saved under 600dpi becomes 10-11-12-345.tif.
    const QString defaultName =
        folder + QDateTime::currentDateTime().toString(QStringLiteral("hh-mm-ss-zzz"));

    QString selectedFilter;
    const QString chosen = QFileDialog::getSaveFileName(
        nullptr, tr("Save Image"), defaultName,
        tr("600dpi(*.tif);;300dpi(*.tif);;*.bmp;;*.jpg;;*.png"), &selectedFilter);
    if (chosen.isEmpty()) {
        return;
    }
    const QString target = PictureExport::targetName(chosen, selectedFilter);
    // cause stays empty unless write fills it on a failure.
    QString cause;
    switch (PictureExport::write(source, target, selectedFilter, &cause)) {
        case PictureExport::Result::Written:
            // Only TIFF exports are audited, and PNG, JPEG and BMP files are written without audit
            // rows.
            if (PictureExport::isTiff(target)) {
                writeAuditPair(target);
            }
            break;
        case PictureExport::Result::SourceUnreadable:
            QMessageBox::warning(
                this, tr("Warning"),
                tr("The picture %1 cannot be read; nothing is exported.").arg(source));
            break;
        case PictureExport::Result::WriteFailed:
            qWarning().noquote()
                << QStringLiteral("export not written: %1 (%2)").arg(target, cause);
            QMessageBox::warning(this, tr("Warning"),
                                 tr("The picture could not be written to %1.").arg(target) +
                                     QLatin1Char('\n') + pictures::causeLine(cause));
            break;
    }
}

void Varnu_DetailDialog::writeAuditPair(const QString& fileName) {
    // Writes the same entry in two languages, and the second text is the English one.
    mainCtrl->auditTrailDB->insertAuditTrailPair(ReportPage, mainCtrl->currentUser->userName,
                                                 QStringLiteral("导出报告: %1").arg(fileName),
                                                 QStringLiteral("Export report: %1").arg(fileName));
}

void Varnu_DetailDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
