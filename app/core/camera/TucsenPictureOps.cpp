/*
 * Each operation reads the header through readHeader, which also turns down a picture with no
 * samples. It then works on the samples from dataOffset on, byte by byte or through an OpenCV view
 * of the buffer. The two-picture operations compare every header field that places the samples
 * before they touch either buffer.
 */
#include "camera/TucsenPictureOps.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace TucsenPictureOps {

namespace {

// Twenty minutes: pixelClockFor keeps the setting at exactly 1200000 ms and raises it by one from
// 1200001 ms.
constexpr int kLongExposureMs = 1200000;

// A view of the samples with the picture's own depth and channels.
cv::Mat samplesView(uchar* picture, const TucsenImageHeader& header) {
    // Any depth other than 8 is viewed as 16-bit samples; the Mat points into the buffer past the
    // header, so a write through it changes the picture.
    const int type = CV_MAKETYPE(header.bits == 8 ? CV_8U : CV_16U, header.channels);
    return cv::Mat(header.height, header.width, type, picture + header.dataOffset);
}

bool readHeader(const uchar* picture, size_t capacity, TucsenImageHeader* header) {
    return TucsenImageHeader::read(picture, capacity, header) && header->sampleCount() > 0;
}

// Offset of the byte that stands for a sample: the sample itself at 8
// bits, its high byte at 16 bits.
size_t highByte(const TucsenImageHeader& header, size_t sample) {
    // 16-bit samples are two bytes with the low byte first, so the high byte of sample 3 lies at
    // dataOffset + 7.
    return header.dataOffset + (header.bits == 8 ? sample : 2 * sample + 1);
}

}  // namespace

int pixelClockFor(int exposureMs, int pixelClock) {
    return exposureMs > kLongExposureMs ? pixelClock + 1 : pixelClock;
}

int entryTimeMs(const QStringList& entry) {
    const int minutes = entry.value(0).toInt(nullptr, 10);
    const int seconds = entry.value(1).toInt(nullptr, 10);
    const int milliseconds = entry.value(2).toInt(nullptr, 10);
    // Example: {"2", "30", "500"} gives 120000 + 30000 + 500 = 150500; a text that is not a number
    // also counts as 0.
    return minutes * 60000 + seconds * 1000 + milliseconds;
}

void invertSamples(uchar* picture, size_t capacity) {
    TucsenImageHeader header;
    if (!readHeader(picture, capacity, &header)) {
        return;
    }
    const size_t count = header.sampleCount();
    uchar* samples = picture + header.dataOffset;
    if (header.bits == 8) {
        for (size_t i = 0; i < count; ++i) {
            samples[i] = static_cast<uchar>(~samples[i]);
        }
        return;
    }
    // Both bytes: 65535 - v of a 16-bit sample is its whole complement.
    for (size_t i = 0; i < 2 * count; ++i) {
        samples[i] = static_cast<uchar>(~samples[i]);
    }
}

void medianFilter(uchar* picture, size_t capacity) {
    TucsenImageHeader header;
    if (!readHeader(picture, capacity, &header)) {
        return;
    }
    cv::Mat samples = samplesView(picture, header);
    cv::Mat filtered;
    // medianBlur writes into a separate matrix; copyTo then puts the result back through the view
    // into the picture's own buffer, since size and type match.
    cv::medianBlur(samples, filtered, 3);
    filtered.copyTo(samples);
}

void multiplyHighBytes(uchar* picture, const uchar* previous, size_t capacity) {
    TucsenImageHeader header;
    TucsenImageHeader previousHeader;
    if (!readHeader(picture, capacity, &header) ||
        !readHeader(previous, capacity, &previousHeader) || header.width != previousHeader.width ||
        header.height != previousHeader.height || header.bits != previousHeader.bits ||
        header.channels != previousHeader.channels ||
        header.dataOffset != previousHeader.dataOffset) {
        return;
    }
    const size_t count = header.sampleCount();
    for (size_t i = 0; i < count; ++i) {
        const size_t at = highByte(header, i);
        const double q = picture[at];
        const double p = previous[at];
        // Only the byte at highByte changes, so the low byte of a 16-bit sample stays; q = p = 128
        // gives 128 x 128 / 255 = 64.25, which is stored as 64.
        picture[at] = static_cast<uchar>(q / 255.0 * (p / 255.0) * 255.0);
    }
}

void blendWithMarker(uchar* marker, uchar* picture, size_t capacity, bool invertPicture) {
    TucsenImageHeader header;
    TucsenImageHeader markerHeader;
    if (!readHeader(picture, capacity, &header) || !readHeader(marker, capacity, &markerHeader) ||
        header.bits != markerHeader.bits || header.width != markerHeader.width ||
        header.height != markerHeader.height || header.channels != markerHeader.channels ||
        header.dataOffset != markerHeader.dataOffset) {
        return;
    }
    if (invertPicture) {
        // The inversion stays in `picture` after the call; the blend result goes into `marker`.
        invertSamples(picture, capacity);
    }
    const size_t count = header.sampleCount();
    if (header.bits == 8) {
        uchar* a = marker + header.dataOffset;
        const uchar* b = picture + header.dataOffset;
        for (size_t i = 0; i < count; ++i) {
            a[i] = static_cast<uchar>(a[i] / 255.0 * (b[i] / 255.0) * 255.0);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        uchar* a = marker + header.dataOffset + 2 * i;
        const uchar* b = picture + header.dataOffset + 2 * i;
        // Example: a = 65535 and b = 32768 give 32768, which is written back as the bytes 0x00 and
        // then 0x80.
        const double av = a[0] | (a[1] << 8);
        const double bv = b[0] | (b[1] << 8);
        const auto blended = static_cast<unsigned>(av / 65535.0 * (bv / 65535.0) * 65535.0);
        a[0] = static_cast<uchar>(blended & 0xFF);
        a[1] = static_cast<uchar>(blended >> 8);
    }
}

cv::Mat storedImage(const uchar* picture, size_t capacity) {
    TucsenImageHeader header;
    if (!readHeader(picture, capacity, &header)) {
        return {};
    }
    // The view is only read: cvtColor and convertTo write into new matrices, so the caller's
    // buffer is left as it was.
    cv::Mat samples = samplesView(const_cast<uchar*>(picture), header);
    cv::Mat grey;
    if (header.channels == 3) {
        cv::cvtColor(samples, grey, cv::COLOR_BGR2GRAY);
    } else {
        grey = samples;
    }
    cv::Mat wide;
    // Scaling by 256 maps an 8-bit 200 to 51200 and 255 to 65280.
    grey.convertTo(wide, CV_16U, header.bits == 8 ? 256.0 : 1.0);
    cv::Mat stored;
    // Flip code 0 reverses the rows into a separate matrix, so the result does not point into the
    // picture buffer.
    cv::flip(wide, stored, 0);
    return stored;
}

}  // namespace TucsenPictureOps
