/*
 * Writes the picture on show to an export file and lists the stored TIFF pictures of a capture
 * folder.
 */
#include "WesternBlotFiles.h"

#include "PictureExport.h"
#include "WesternBlotPicture.h"
#include "camera/TucsenPictureOps.h"
#include "camera/UncompressedTiff.h"
#include "pictures/PictureFileWrite.h"

#include <QDir>
#include <QFileInfo>

#include <opencv2/core.hpp>

bool writeWesternBlotExport(const PictureExportPlan& plan, const unsigned char* picture,
                            std::size_t capacity, QString* cause) {
    const QString noPicture = QStringLiteral("there is no picture to write");
    if (picture == nullptr) {
        if (cause != nullptr) {
            *cause = noPicture;
        }
        return false;
    }
    if (!plan.tiff) {
        const QImage screen = westernBlotScreenImage(picture, capacity);
        return pictures::savePictureWhole(screen, plan.path, nullptr, cause);
    }
    const cv::Mat stored = TucsenPictureOps::storedImage(picture, capacity);
    // An empty stored picture reports the same cause as a null one, and the return below then
    // skips the TIFF write.
    if (stored.empty() && cause != nullptr) {
        *cause = noPicture;
    }
    return !stored.empty() && writeUncompressedTiff(plan.path, stored, plan.dpi, cause);
}

QStringList listCapturedTifs(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    // The list is never empty: for a missing or TIFF-less folder, index 0 gives an empty name,
    // which callers take as no picture.
    return names.isEmpty() ? QStringList{QString()} : names;
}
