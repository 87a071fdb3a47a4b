#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Files the user asks for (exports, saved pictures) are written whole or not
// at all (platform/FileSystem.h): the bytes go to a temporary file of the
// same folder, which is renamed over the target only once all of them are
// on the disk. A full disk or a file-size limit leaves the earlier file as it
// was, or none, and no temporary file; a program that ends in the middle
// leaves the earlier file too, and where the file system has no unnamed
// temporary files the named one (see RemoveWholeFileLeftovers).
namespace pictures {

// Writes `bytes` as the file `path`. False, with the cause in `cause` when
// given (the system's words: "File name too long"), when it cannot be
// written whole.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* cause = nullptr);

// Encodes `picture` in `format` ("png", "bmp", "jpg"; when null, the one the
// suffix of `path` names) and writes it whole; the cause of a failure as
// writeWholeFile gives it.
bool savePictureWhole(const QImage& picture, const QString& path, const char* format = nullptr,
                      QString* cause = nullptr);

// The cause of a write that failed, in the words of the system's error
// table, for the error number `error`.
QString writeFailureCause(int error);

// The line a message box adds below its text to tell why a write failed
// ("Cause: ..."), in the user's language.
QString causeLine(const QString& cause);

}  // namespace pictures
