#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// A settings file of the station: an ini file whose texts are UTF-8, as the
// run command and text editors write them, read and written as such. Texts
// that earlier versions of the program stored as escaped ASCII ("\x7ad9")
// read the same. A file that is not valid UTF-8 was written by an editor in
// Latin-1 ("K\xfc" for "Kü"): it is read as Latin-1, so that no character is
// lost to a replacement character (writeIniValues then stores it as UTF-8).
class StationSettings : public QSettings {
  public:
    explicit StationSettings(const QString& filePath);
};

// Whether `content` is valid UTF-8 (ASCII included).
bool isUtf8Text(const QByteArray& content);
