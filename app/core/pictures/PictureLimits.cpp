/*
 * Checks picture sizes from their headers before anything is decoded. checkFile only reads the
 * header size. loadForDisplay reads it with the same reader it later decodes with, and returns a
 * null image for a picture over the limits or one the decoder rejects, logging either case unless
 * told to keep quiet. UnshownPictures gathers the names of those failures and turns them into one
 * user message per kind.
 */
#include "pictures/PictureLimits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QtDebug>

namespace pictures {

bool withinLimits(const QSize& size) {
    // Both sides and the pixel count must pass, and the product is taken in 64 bits. For example,
    // 20000 x 6000 has both sides under 32767 but 120 million pixels, so it is refused.
    return size.width() <= kMaxSide && size.height() <= kMaxSide &&
           static_cast<qint64>(size.width()) * size.height() <= kMaxPixels;
}

SizeCheck checkFile(const QString& path, QSize* headerSize) {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (headerSize != nullptr) {
        *headerSize = size;
    }
    return size.isValid() && !withinLimits(size) ? SizeCheck::TooLarge : SizeCheck::Fits;
}

QImage loadForDisplay(const QString& path, SizeCheck* check, FailureLog log) {
    QImageReader reader(path);
    const QSize size = reader.size();
    const bool tooLarge = size.isValid() && !withinLimits(size);
    if (check != nullptr) {
        *check = tooLarge ? SizeCheck::TooLarge : SizeCheck::Fits;
    }
    const bool logged = log == FailureLog::Written;
    if (tooLarge) {
        if (logged) {
            qWarning().noquote() << QStringLiteral("picture too large to show: %1 (%2 x %3)")
                                        .arg(path)
                                        .arg(size.width())
                                        .arg(size.height());
        }
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        if (logged) {
            qWarning().noquote()
                << QStringLiteral("picture not read: %1 (%2)").arg(path, reader.errorString());
        }
        return QImage();
    }
    return image;
}

QString tooLargeMessage(const QStringList& fileNames) {
    return QCoreApplication::translate("PictureLimits", "This picture is too large to be shown: %1")
        .arg(fileNames.join(QStringLiteral(", ")));
}

QString unreadableMessage(const QStringList& fileNames) {
    return QCoreApplication::translate(
               "PictureLimits", "This picture cannot be read, it is damaged or incomplete: %1")
        .arg(fileNames.join(QStringLiteral(", ")));
}

void UnshownPictures::note(const QString& path, SizeCheck check) {
    const QFileInfo file(path);
    if (check == SizeCheck::TooLarge) {
        tooLarge << file.fileName();
    } else if (file.isFile()) {
        unreadable << file.fileName();
    }
}

QString UnshownPictures::message() const {
    QStringList lines;
    if (!tooLarge.isEmpty()) {
        lines << tooLargeMessage(tooLarge);
    }
    if (!unreadable.isEmpty()) {
        lines << unreadableMessage(unreadable);
    }
    // With neither kind noted, this gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace pictures
