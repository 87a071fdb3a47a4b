#include "base/StationSettings.h"

StationSettings::StationSettings(const QString& filePath)
    : QSettings(filePath, QSettings::IniFormat) {
    setIniCodec("UTF-8");
}
