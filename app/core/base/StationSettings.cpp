#include "base/StationSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

// The codec the file at `filePath` is read with: UTF-8, unless the file is
// a regular file whose content is not valid UTF-8.
const char* codecOfFile(const QString& filePath) {
    if (!QFileInfo(filePath).isFile()) {
        return "UTF-8";
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return "UTF-8";
    }
    return isUtf8Text(file.readAll()) ? "UTF-8" : "ISO-8859-1";
}

}  // namespace

StationSettings::StationSettings(const QString& filePath)
    : QSettings(filePath, QSettings::IniFormat) {
    setIniCodec(codecOfFile(filePath));
}

bool isUtf8Text(const QByteArray& content) {
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}
