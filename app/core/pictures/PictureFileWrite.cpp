/*
 * Writes files whole through plat::WriteWholeFile, which takes the encoded path and the bytes and
 * returns zero or an error number; a non-zero number becomes the system's text for it.
 * savePictureWhole encodes the picture into memory first, so a picture that cannot be encoded
 * never reaches the disk.
 */
#include "pictures/PictureFileWrite.h"

#include "platform/FileSystem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cstring>

namespace pictures {

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* cause) {
    const int failure = plat::WriteWholeFile(QFile::encodeName(path).toStdString(),
                                             bytes.constData(), static_cast<size_t>(bytes.size()));
    if (failure == 0) {
        return true;
    }
    if (cause != nullptr) {
        *cause = writeFailureCause(failure);
    }
    return false;
}

bool savePictureWhole(const QImage& picture, const QString& path, const char* format,
                      QString* cause) {
    // Without a format the suffix decides, lower-cased: "shot.PNG" is written as png.
    const QByteArray type =
        format != nullptr ? QByteArray(format) : QFileInfo(path).suffix().toLower().toLatin1();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type);
    // A null picture fails here too, with the writer's message as the reason.
    if (picture.isNull() || !writer.write(picture)) {
        if (cause != nullptr) {
            *cause = QStringLiteral("the picture cannot be encoded as %1 (%2)")
                         .arg(QString::fromLatin1(type), writer.errorString());
        }
        return false;
    }
    return writeWholeFile(path, bytes, cause);
}

QString writeFailureCause(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString causeLine(const QString& cause) {
    return QCoreApplication::translate("PictureFileWrite", "Cause: %1").arg(cause);
}

}  // namespace pictures
