/*
 * Exports a stored picture to a file the user chose, and the target name's suffix picks the
 * format. Names ending in tif or tiff are decoded unchanged with OpenCV, then encoded in memory as
 * an uncompressed TIFF that carries the filter's resolution. Other suffixes are loaded through
 * QImage and saved with the screen resolution set. Callers pass the same chosen name and filter to
 * targetName, isTiff, resolutionOf and write, and sourceReadable uses the same OpenCV reader as
 * the TIFF path.
 */
#include "PictureExport.h"

#include "pictures/PictureFileWrite.h"
#include "pictures/PictureLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <vector>

namespace {

// 96 dots per inch.
constexpr int kScreenDotsPerMeter = 3780;

// The suffix is compared after lower-casing, so ".JPEG" or ".BMP" match these entries too.
const QStringList kQtSuffixes{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                              QStringLiteral("png")};
const QStringList kTiffSuffixes{QStringLiteral("tif"), QStringLiteral("tiff")};

QString suffixOf(const QString& name) {
    return QFileInfo(name).suffix().toLower();
}

// "600dpi(*.tif)" gives "tif", "*.bmp" gives "bmp"; a filter without a
// pattern gives "tif", the station's picture format.
QString filterSuffix(const QString& selectedFilter) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]+)")).match(selectedFilter);
    return match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("tif");
}

cv::Mat readUnchanged(const QString& path) {
    // A file whose size check says TooLarge is refused before decoding, so the caller gets the
    // same empty Mat as for a missing or broken file.
    if (pictures::checkFile(path) == pictures::SizeCheck::TooLarge) {
        return cv::Mat();
    }
    try {
        // The path is passed in the local 8-bit file name encoding so that non-ASCII names reach
        // imread, and an OpenCV exception also becomes an empty Mat.
        return cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
}

bool writeTiff(const cv::Mat& picture, const QString& targetName, int resolution, QString* cause) {
    // In the TIFF standard, resolution unit 2 means inches and compression 1 means none. X and Y
    // both get the filter's dpi, which can be 0.
    const std::vector<int> parameters{
        cv::IMWRITE_TIFF_RESUNIT, 2,          cv::IMWRITE_TIFF_XDPI,        resolution,
        cv::IMWRITE_TIFF_YDPI,    resolution, cv::IMWRITE_TIFF_COMPRESSION, 1};
    std::vector<uchar> bytes;
    bool encoded = false;
    try {
        // Encoding into a memory buffer first means no target file is opened when encoding fails.
        encoded = cv::imencode(".tif", picture, bytes, parameters);
    } catch (const cv::Exception&) {
        encoded = false;
    }
    if (!encoded) {
        if (cause != nullptr) {
            *cause = QStringLiteral("the picture cannot be encoded as TIFF");
        }
        return false;
    }
    return pictures::writeWholeFile(
        targetName,
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
        cause);
}

}  // namespace

QString PictureExport::targetName(const QString& chosenName, const QString& selectedFilter) {
    const QString suffix = suffixOf(chosenName);
    // For example, "/a/b.JPEG" is kept as it is, while "/a/b.v2" with "*.png" has the unknown
    // suffix "v2" and becomes "/a/b.v2.png".
    if (kQtSuffixes.contains(suffix) || kTiffSuffixes.contains(suffix)) {
        return chosenName;
    }
    return chosenName + QLatin1Char('.') + filterSuffix(selectedFilter);
}

bool PictureExport::isTiff(const QString& targetName) {
    return kTiffSuffixes.contains(suffixOf(targetName));
}

int PictureExport::resolutionOf(const QString& selectedFilter) {
    // "300" is tested first, and "600dpi(*.tif)" contains no "300", so it reaches the 600 branch.
    // A filter such as "*.png" gives 0, and a TIFF written under it carries 0 dpi.
    if (selectedFilter.contains(QLatin1String("300"))) {
        return 300;
    }
    if (selectedFilter.contains(QLatin1String("600"))) {
        return 600;
    }
    return 0;
}

bool PictureExport::sourceReadable(const QString& sourcePath) {
    // The whole picture is decoded just to test it, and the TIFF branch of write decodes it again.
    return !readUnchanged(sourcePath).empty();
}

PictureExport::Result PictureExport::write(const QString& sourcePath, const QString& targetName,
                                           const QString& selectedFilter, QString* cause) {
    // Written whole or not at all: a file the user already had stays as it
    // was when the export fails.
    bool written = false;
    if (isTiff(targetName)) {
        const cv::Mat picture = readUnchanged(sourcePath);
        if (picture.empty()) {
            return Result::SourceUnreadable;
        }
        written = writeTiff(picture, targetName, resolutionOf(selectedFilter), cause);
    } else {
        // Non-TIFF targets are read through Qt rather than OpenCV, so a source that passed
        // sourceReadable can still end here as SourceUnreadable.
        QImage picture(sourcePath);
        if (picture.isNull()) {
            return Result::SourceUnreadable;
        }
        // 96 dots per inch is 96 / 0.0254 m ≈ 3779.5 dots per metre, which is rounded to 3780.
        picture.setDotsPerMeterX(kScreenDotsPerMeter);
        picture.setDotsPerMeterY(kScreenDotsPerMeter);
        written = pictures::savePictureWhole(picture, targetName, nullptr, cause);
    }
    if (!written) {
        return Result::WriteFailed;
    }
    return Result::Written;
}
