/*
 * Turns the save dialog's choice into a plan and writes the picture by it. planPictureExport
 * settles the final path, whether TIFF is written and at which dpi. writePictureExport then saves
 * through pictures::savePictureWhole, or for TIFF converts to 8-bit grey and passes a copy to
 * writeUncompressedTiff.
 */
#include "PictureExport.h"

#include "camera/GelPictureFiles.h"
#include "camera/UncompressedTiff.h"
#include "pictures/PictureFileWrite.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <opencv2/core.hpp>

namespace {

// "*.png" of a filter such as "*.png" or "600dpi(*.tif)".
QString filterSuffix(const QString& filter) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    // A filter with no "*.x" in it, an empty one among them, falls back to tif.
    return match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("tif");
}

}  // namespace

PictureExportPlan planPictureExport(const QString& chosenName, const QString& selectedFilter) {
    PictureExportPlan plan;
    plan.path = chosenName;
    QString suffix = QFileInfo(chosenName).suffix().toLower();
    if (suffix.isEmpty()) {
        suffix = filterSuffix(selectedFilter);
        plan.path += QStringLiteral(".") + suffix;
    }
    // Every other suffix goes to TIFF: tif and tiff, and also unknown ones such as "raw".
    plan.tiff = !(suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") ||
                  suffix == QLatin1String("jpeg") || suffix == QLatin1String("png"));
    // Only the filter's text counts here: "300dpi(*.tif)" gives 300, while "600dpi(*.tif)" or
    // "*.png" gives 600.
    plan.dpi = selectedFilter.contains(QLatin1String("300")) ? 300 : 600;
    return plan;
}

bool writePictureExport(const PictureExportPlan& plan, const QImage& picture, QString* cause) {
    if (picture.isNull()) {
        if (cause != nullptr) {
            *cause = QStringLiteral("there is no picture to write");
        }
        return false;
    }
    if (!plan.tiff) {
        return pictures::savePictureWhole(picture, plan.path, nullptr, cause);
    }
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The Mat only wraps grey's rows with their stride; clone copies them into a continuous matrix
    // that owns its data before the write.
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       static_cast<size_t>(grey.bytesPerLine()));
    return writeUncompressedTiff(plan.path, view.clone(), plan.dpi, cause);
}
