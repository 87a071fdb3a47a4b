/*
 * Tests the picture file helpers in imageops: choosing the file name and format for a save,
 * writing through libtiff or through Qt's own formats, and loading a file into a working picture.
 * readTiff reopens saved TIFF files with libtiff so that their resolution, compression and sample
 * tags and their first row of raw bytes can be checked. Loading is checked against fixture files,
 * covering both the decoded pixels and the kinds of error. Save and load report failures through
 * result structs, which the tests inspect.
 */
#include "PictureFiles.h"

#include <tiffio.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace imageops;

namespace {

// VARNU_IMAGE_FIXTURES is a string literal macro, joined to "/" at compile time.
QString fixture(const char* name) {
    return QStringLiteral(VARNU_IMAGE_FIXTURES "/") + QLatin1String(name);
}

// A 6x4 RGB32 picture whose pixel (x, y) is (40x, 60y, 200); for example, (1, 0) is (40, 0, 200).
// Each column and row has distinct values, so a swapped channel or row shows up.
QImage samplePicture() {
    QImage picture(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            picture.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
        }
    }
    return picture;
}

// Fields keep their defaults of -1 or 0 when a tag is absent or the file cannot be opened; opened
// tells these two cases apart.
struct TiffTags {
    bool opened = false;
    float xResolution = -1;
    float yResolution = -1;
    uint16_t unit = 0;
    uint16_t compression = 0;
    uint16_t samplesPerPixel = 0;
    uint32_t width = 0;
    std::vector<uint8_t> firstRow;
};

TiffTags readTiff(const QString& path) {
    TiffTags tags;
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    if (tif == nullptr) {
        return tags;
    }
    tags.opened = true;
    // libtiff returns the resolution tags as float, so these fields must be float for TIFFGetField
    // to fill them.
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &tags.xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &tags.yResolution);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &tags.unit);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &tags.compression);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &tags.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tags.width);
    // Row 0 is read raw, at the size libtiff reports: 18 bytes for 6 pixels of 3 bytes each.
    tags.firstRow.resize(static_cast<size_t>(TIFFScanlineSize(tif)));
    TIFFReadScanline(tif, tags.firstRow.data(), 0);
    TIFFClose(tif);
    return tags;
}

}  // namespace

struct NameCase {
    const char* name;
    const char* filter;
    const char* written;
    bool tiff;
};

class SaveName : public testing::TestWithParam<NameCase> {};

// fileNameForSave keeps a name that ends in a known suffix and otherwise appends the filter's
// suffix. isTiffName then picks the writer from the resulting name.
TEST_P(SaveName, FormatFollowsTheSuffix) {
    const NameCase& c = GetParam();
    EXPECT_EQ(fileNameForSave(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)),
              QString::fromUtf8(c.written));
    EXPECT_EQ(isTiffName(QString::fromUtf8(c.written)), c.tiff);
}

// An empty filter falls back to .tif. Cases are named by their index because the names hold
// slashes and dots, which googletest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveName,
    testing::Values(NameCase{"/d/a.png", "600dpi(*.tif)", "/d/a.png", false},
                    NameCase{"/d/a.PNG", "*.png", "/d/a.PNG", false},
                    NameCase{"/d/a.jpeg", "*.jpg", "/d/a.jpeg", false},
                    NameCase{"/d/a.Tif", "300dpi(*.tif)", "/d/a.Tif", true},
                    NameCase{"/d/a.tiff", "*.bmp", "/d/a.tiff", true},
                    // The suffix decides, not a ".jpg" inside the name.
                    NameCase{"/d/shot.jpg.tif", "600dpi(*.tif)", "/d/shot.jpg.tif", true},
                    NameCase{"/gel.png/shot.tif", "600dpi(*.tif)", "/gel.png/shot.tif", true},
                    // Without a suffix of ours the chosen filter's is added.
                    NameCase{"/d/12-00-00-000", "600dpi(*.tif)", "/d/12-00-00-000.tif", true},
                    NameCase{"/d/12-00-00-000", "*.bmp", "/d/12-00-00-000.bmp", false},
                    NameCase{"/d/12.05.2026", "*.jpg", "/d/12.05.2026.jpg", false},
                    NameCase{"/d/noFilter", "", "/d/noFilter.tif", true}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::to_string(info.index); });

TEST(SavePicture, TiffCarriesItsResolutionUncompressed) {
    QTemporaryDir dir;
    for (const auto& [filter, dpi] :
         std::vector<std::pair<QString, float>>{{QStringLiteral("300dpi(*.tif)"), 300.0f},
                                                {QStringLiteral("600dpi(*.tif)"), 600.0f}}) {
        // The name ends in .tif after a .jpg part, and it must still take the TIFF route.
        const QString name = dir.filePath(QStringLiteral("shot.jpg.tif"));
        const SaveResult result = savePicture(samplePicture(), name, filter);
        ASSERT_TRUE(result.written);
        EXPECT_TRUE(result.tiff);
        EXPECT_EQ(result.fileName, name);
        const TiffTags tags = readTiff(name);
        ASSERT_TRUE(tags.opened);
        // The dpi is taken from the filter text, and both 300 and 600 are tried.
        EXPECT_EQ(tags.xResolution, dpi);
        EXPECT_EQ(tags.yResolution, dpi);
        // In the TIFF standard, unit 2 means inches and compression 1 means none; 3 samples means
        // RGB without alpha.
        EXPECT_EQ(tags.unit, 2);
        EXPECT_EQ(tags.compression, 1);
        EXPECT_EQ(tags.samplesPerPixel, 3);
        EXPECT_EQ(tags.width, 6u);
        // Row 0 as red, green, blue: (40x, 0, 200).
        EXPECT_EQ(std::vector<uint8_t>(tags.firstRow.begin(), tags.firstRow.begin() + 6),
                  (std::vector<uint8_t>{0, 0, 200, 40, 0, 200}));
    }
}

TEST(SavePicture, QtFormatsReadBackAndNameWithoutSuffixGetsTheFilters) {
    QTemporaryDir dir;
    // A .png or .bmp name is written by Qt even under a TIFF filter, because the suffix decides.
    for (const char* suffix : {"png", "bmp"}) {
        const QString name = dir.filePath(QStringLiteral("lossless.") + QLatin1String(suffix));
        const SaveResult result =
            savePicture(samplePicture(), name, QStringLiteral("600dpi(*.tif)"));
        ASSERT_TRUE(result.written) << suffix;
        EXPECT_FALSE(result.tiff);
        EXPECT_EQ(QImageReader(name).format(), QByteArray(suffix));
        // Both formats are lossless, so the picture read back must equal the sample pixel for
        // pixel.
        EXPECT_EQ(QImage(name).convertToFormat(QImage::Format_RGB32), samplePicture());
    }
    // A name with no known suffix takes .jpg from the filter, and Qt's reader reports the format
    // as "jpeg".
    const SaveResult jpeg = savePicture(samplePicture(), dir.filePath("12-00-00-000"), "*.jpg");
    ASSERT_TRUE(jpeg.written);
    EXPECT_EQ(QFileInfo(jpeg.fileName).fileName(), "12-00-00-000.jpg");
    EXPECT_EQ(QImageReader(jpeg.fileName).format(), "jpeg");

    const SaveResult tiff =
        savePicture(samplePicture(), dir.filePath("12-00-00-001"), "300dpi(*.tif)");
    ASSERT_TRUE(tiff.written);
    EXPECT_TRUE(tiff.tiff);
    EXPECT_EQ(readTiff(tiff.fileName).xResolution, 300.0f);
}

TEST(SavePicture, FailedWritesAreReportedAndNeverThrow) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/a"));
    // Both writers must report the system's text for ENOENT as the cause when the folder does not
    // exist.
    const QString noFolder = QString::fromLocal8Bit(std::strerror(ENOENT));
    for (const char* suffix : {".tif", ".png"}) {
        const SaveResult result = savePicture(samplePicture(), missing + suffix, "600dpi(*.tif)");
        EXPECT_FALSE(result.written) << suffix;
        EXPECT_EQ(result.cause, noFolder) << suffix;
    }
    // A null picture is refused with a non-empty cause.
    const SaveResult empty = savePicture(QImage(), dir.filePath("empty.tif"), "600dpi(*.tif)");
    EXPECT_FALSE(empty.written);
    EXPECT_FALSE(empty.cause.isEmpty());
    // A picture the TIFF road cannot take.
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(9);
    EXPECT_FALSE(savePicture(grey, dir.filePath("grey.tif"), "600dpi(*.tif)").written);
    // A refused TIFF write must leave no file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("grey.tif")));
}

struct LoadCase {
    const char* file;
    LoadError error;
    QSize size;
    std::vector<QRgb> pixels;  // row by row
};

class LoadPicture : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadPicture, GivesTheWorkingPictureOrARefusal) {
    const LoadCase& c = GetParam();
    const LoadResult result = loadPicture(fixture(c.file));
    EXPECT_EQ(result.error, c.error);
    // Any refusal must come with a null picture.
    if (c.error != LoadError::None) {
        EXPECT_TRUE(result.picture.isNull());
        return;
    }
    // Every successful load is converted to RGB32, whatever the file held.
    ASSERT_EQ(result.picture.format(), QImage::Format_RGB32);
    ASSERT_EQ(result.picture.size(), c.size);
    std::vector<QRgb> pixels;
    for (int y = 0; y < c.size.height(); ++y) {
        for (int x = 0; x < c.size.width(); ++x) {
            pixels.push_back(result.picture.pixel(x, y));
        }
    }
    EXPECT_EQ(pixels, c.pixels);
}

// 16-bit levels are scaled by dividing by 257 and rounding. For example, 0xC000 is 49152, and
// 49152 / 257 ≈ 191.25 gives 191, whereas taking the high byte would give 192. A missing file
// counts as NotSupported, and only an oversized picture gives TooLarge.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LoadPicture,
    testing::Values(
        // 16-bit grey 0, 0x0180, 0x7FFF, 0xFFFF / 0x1000, 0x2000, 0x8000, 0xC000.
        LoadCase{"grey16.tif",
                 LoadError::None,
                 {4, 2},
                 {qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(127, 127, 127), qRgb(255, 255, 255),
                  qRgb(16, 16, 16), qRgb(32, 32, 32), qRgb(128, 128, 128), qRgb(191, 191, 191)}},
        LoadCase{"rgb16.tif", LoadError::None, {2, 1}, {qRgb(255, 128, 0), qRgb(18, 86, 154)}},
        // A PNG under a TIFF name is read by its content.
        LoadCase{"grey8_as.tif",
                 LoadError::None,
                 {3, 2},
                 {qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(200, 200, 200), qRgb(50, 50, 50),
                  qRgb(150, 150, 150), qRgb(250, 250, 250)}},
        LoadCase{"truncated.png", LoadError::NotSupported, {}, {}},
        LoadCase{"empty.png", LoadError::NotSupported, {}, {}},
        LoadCase{"not_a_picture.jpg", LoadError::NotSupported, {}, {}},
        LoadCase{"huge.png", LoadError::TooLarge, {}, {}},
        LoadCase{"missing.png", LoadError::NotSupported, {}, {}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::to_string(info.index); });
