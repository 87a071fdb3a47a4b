// The image frame's picture files: saving with its audit pair, importing.
#include "ImageProcess_ImageFrame.h"

#include "ui_ImageProcess_ImageFrame.h"

#include "PictureFiles.h"
#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/UserInfo.h"
#include "pictures/PictureFileWrite.h"

#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// Both dialogs start in the user's desktop folder, so a save and an import both open there.
QString defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

}  // namespace

void ImageProcess_ImageFrame::saveClickHandle() {
    // Without a loaded picture there is nothing to write, so no dialog is shown.
    if (!isLoaded) {
        return;
    }
    // The proposed name is the time of day with no suffix, e.g. "14-03-07-250", so fileNameForSave
    // adds the chosen filter's suffix to it.
    const QString proposed = defaultFolder() + QLatin1Char('/') +
                             QTime::currentTime().toString(QStringLiteral("hh-mm-ss-zzz"));
    QString selectedFilter;
    // selectedFilter receives the filter the user leaves chosen; it decides the suffix of a bare
    // name and the TIFF resolution.
    const QString name = QFileDialog::getSaveFileName(nullptr, tr("Save Image"), proposed,
                                                      imageops::saveFilters(), &selectedFilter);
    if (name.isEmpty()) {
        return;
    }
    // result.fileName is the name actually written, which can differ from the dialog's name by an
    // added suffix.
    const imageops::SaveResult result = imageops::savePicture(currentImage, name, selectedFilter);
    if (!result.written) {
        qWarning().noquote()
            << QStringLiteral("picture not saved: %1 (%2)").arg(result.fileName, result.cause);
        QMessageBox::warning(nullptr, tr("Warning"),
                             tr("The picture could not be saved to %1.").arg(result.fileName) +
                                 QLatin1Char('\n') + pictures::causeLine(result.cause),
                             QMessageBox::Ok);
        return;
    }
    // Only TIFF saves are audited; a bmp, jpg or png written through Qt leaves no audit row.
    if (result.tiff) {
        writeAuditPair(QStringLiteral("保存图片: %1").arg(result.fileName),
                       QStringLiteral("Save picture: %1").arg(result.fileName));
    }
}

void ImageProcess_ImageFrame::on_pushButton_Import_clicked() {
    importPath = QFileDialog::getOpenFileName(this, tr("Open Image"), defaultFolder(),
                                              QStringLiteral("*.tif;;*.bmp;;*.jpg;;*.png"));
    if (importPath.isEmpty()) {
        return;
    }
    // The tools are hidden before the file is read, so an import that then fails also closes them.
    emit hideToolsFrame();
    const imageops::LoadResult loaded = imageops::loadPicture(importPath);
    // On a failed load the return comes before any member is touched, so the shown picture and its
    // history stay as they were.
    if (loaded.error != imageops::LoadError::None) {
        const QString text = loaded.error == imageops::LoadError::TooLarge
                                 ? tr("The picture is too large to open.")
                                 : tr("This format is not supported.");
        QMessageBox::warning(nullptr, tr("Warning"), text, QMessageBox::Ok);
        return;
    }
    // The imported picture becomes both the loaded original and the working picture.
    loadedImage = currentImage = loaded.picture;
    recordArea();
    freshStart();
    adaptClickHandle();
    writeAuditPair(QStringLiteral("导入图片: %1").arg(importPath),
                   QStringLiteral("Import picture: %1").arg(importPath));
}

// Writes one audit entry in two languages; with no audit database nothing is written, and with no
// current user the handler is empty.
void ImageProcess_ImageFrame::writeAuditPair(const QString& chinese, const QString& english) {
    if (controller->auditTrailDB == nullptr) {
        return;
    }
    const QString handler =
        controller->currentUser != nullptr ? controller->currentUser->userName : QString();
    controller->auditTrailDB->insertAuditTrailPair(HomePage, handler, chinese, english);
}
