#pragma once

#include <QSettings>
#include <QString>

// A settings file of the station: an ini file whose texts are UTF-8, as the
// run command and text editors write them, read and written as such. Texts
// that earlier versions of the program stored as escaped ASCII ("\x7ad9")
// read the same.
class StationSettings : public QSettings {
  public:
    explicit StationSettings(const QString& filePath);
};
