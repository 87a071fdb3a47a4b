/*
 * Turns the image frame's save and import requests into files. fileNameForSave picks the written
 * name from the typed name and the dialog filter. savePicture then sends tif and tiff names
 * through OpenCV's TIFF encoder with resolution tags, and other names through Qt. loadPicture
 * checks a picture's header size against the station limits before decoding it, and hands back
 * only RGB32 pictures. Both report through small result structs that carry a flag or error code
 * and, for saves, a cause text.
 */
#include "PictureFiles.h"

#include "MatConversion.h"
#include "pictures/PictureFileWrite.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <QtDebug>
#include <opencv2/imgcodecs.hpp>

#include <new>
#include <vector>

namespace imageops {

namespace {

// The suffixes written through Qt rather than the TIFF encoder; "jpeg" counts as well as "jpg".
bool isQtSuffix(const QString& suffix) {
    return suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") ||
           suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

// Only the part after the last dot counts, lowercased: "shot.jpg.tif" gives "tif", "Photo.PNG"
// gives "png", and "c" gives an empty suffix.
QString lowerSuffix(const QString& fileName) {
    return QFileInfo(fileName).suffix().toLower();
}

// The suffix a filter stands for: "*.bmp" gives ".bmp", the dpi filters and
// anything else ".tif".
QString filterSuffix(const QString& selectedFilter) {
    // The first suffix found wins, in the order bmp, jpg, png; "600dpi(*.tif)" contains none of
    // them and falls through to ".tif".
    for (const char* suffix : {"bmp", "jpg", "png"}) {
        if (selectedFilter.contains(QStringLiteral("*.") + QLatin1String(suffix))) {
            return QStringLiteral(".") + QLatin1String(suffix);
        }
    }
    return QStringLiteral(".tif");
}

// The cause is set first so every early false return carries a reason, and it is cleared just
// before the write so writeWholeFile's own cause replaces it.
bool writeTiff(const QImage& picture, const QString& fileName, int resolution, QString* cause) {
    *cause = QStringLiteral("the picture cannot be encoded as TIFF");
    try {
        const cv::Mat mat = imageToMat(picture);
        if (mat.empty()) {
            return false;
        }
        // Resolution unit 2 is inches in the TIFF standard, and compression 1 is no compression;
        // both X and Y get the same dots per inch.
        const std::vector<int> params = {
            cv::IMWRITE_TIFF_RESUNIT, 2,          cv::IMWRITE_TIFF_XDPI,        resolution,
            cv::IMWRITE_TIFF_YDPI,    resolution, cv::IMWRITE_TIFF_COMPRESSION, 1};
        std::vector<uchar> bytes;
        if (!cv::imencode(".tif", mat, bytes, params)) {
            return false;
        }
        cause->clear();
        // The encoded bytes are copied into a QByteArray whose length is the vector's size cast to
        // int.
        return pictures::writeWholeFile(
            fileName,
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
            cause);
    } catch (const cv::Exception& e) {
        qWarning() << "TIFF write failed:" << e.what();
    } catch (const std::bad_alloc&) {
        qWarning() << "TIFF write failed: out of memory.";
        *cause = QStringLiteral("out of memory");
    }
    return false;
}

}  // namespace

// The filter texts are matched by filterSuffix and tiffResolution, so renaming a filter changes
// the suffix and dpi it yields.
QString saveFilters() {
    return QStringLiteral("600dpi(*.tif);;300dpi(*.tif);;*.bmp;;*.jpg;;*.png");
}

// A known suffix wins over the filter: "a.png" under "600dpi(*.tif)" stays "a.png", while "c"
// under "*.bmp" becomes "c.bmp" and "d" under a dpi filter becomes "d.tif".
QString fileNameForSave(const QString& name, const QString& selectedFilter) {
    const QString suffix = lowerSuffix(name);
    if (isQtSuffix(suffix) || suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return name;
    }
    return name + filterSuffix(selectedFilter);
}

bool isTiffName(const QString& fileName) {
    const QString suffix = lowerSuffix(fileName);
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

// A tif name typed while a non-dpi filter is chosen, e.g. "b.tif" under "*.png", still goes the
// TIFF way and gets resolution 0.
int tiffResolution(const QString& selectedFilter) {
    if (selectedFilter.contains(QLatin1String("300"))) {
        return 300;
    }
    if (selectedFilter.contains(QLatin1String("600"))) {
        return 600;
    }
    return 0;
}

SaveResult savePicture(const QImage& picture, const QString& name, const QString& selectedFilter) {
    SaveResult result;
    result.fileName = fileNameForSave(name, selectedFilter);
    // A null picture returns with written and tiff both false, so the caller shows the warning and
    // writes no audit row.
    if (picture.isNull()) {
        result.cause = QStringLiteral("there is no picture to write");
        return result;
    }
    // The final name, not the filter, decides the encoder.
    if (isTiffName(result.fileName)) {
        result.tiff = true;
        result.written =
            writeTiff(picture, result.fileName, tiffResolution(selectedFilter), &result.cause);
    } else {
        // The Qt format is the lowercased suffix, e.g. "jpeg"; the QByteArray holds the bytes that
        // constData points to for the whole call.
        const QByteArray format = lowerSuffix(result.fileName).toLatin1();
        result.written =
            pictures::savePictureWhole(picture, result.fileName, format.constData(), &result.cause);
    }
    return result;
}

LoadResult loadPicture(const QString& path) {
    LoadResult result;
    // reader.size() reads only the header; when it cannot tell the size, the limit check is
    // skipped and the full read decides.
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && !pictures::withinLimits(size)) {
        qDebug() << "picture too large:" << size;
        result.error = LoadError::TooLarge;
        return result;
    }
    QImage image;
    // A failed read or a null result, as with empty or truncated files, gives NotSupported.
    if (!reader.read(&image) || image.isNull()) {
        qDebug() << "picture not read:" << reader.errorString();
        result.error = LoadError::NotSupported;
        return result;
    }
    // After conversion the picture is either RGB32 with error None, or null with NotSupported.
    result.picture = image.convertToFormat(QImage::Format_RGB32);
    qDebug() << result.picture.format();
    if (result.picture.format() != QImage::Format_RGB32) {
        result.error = LoadError::NotSupported;
        result.picture = QImage();
    }
    return result;
}

}  // namespace imageops
