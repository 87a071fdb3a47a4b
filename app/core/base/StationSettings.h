#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// A settings file of the station: an ini file whose texts are UTF-8, as the
// run command and text editors write them, read and written as such. Texts
// that earlier versions of the program stored as escaped ASCII ("\x7ad9")
// read the same. A line an editor in Latin-1 wrote into it ("K\xfc" for
// "Kü") is not valid UTF-8: its text is read as Latin-1, so that no character
// is lost to a replacement character, while every text of the file that is
// valid UTF-8 still reads as UTF-8 (writeIniValues then stores the whole file
// as UTF-8).
//
// QSettings hands a value's text over for decoding in runs between the ini
// file's separators (comma, quote, backslash), so the choice is made for each
// such run: a run is always part of one line, and a run that is not valid
// UTF-8 is read as Latin-1. Key names are not decoded as text by QSettings:
// their bytes beyond ASCII read as Latin-1 whatever the file holds.
class StationSettings : public QSettings {
  public:
    explicit StationSettings(const QString& filePath);
};

// Whether `content` is valid UTF-8 (ASCII included).
bool isUtf8Text(const QByteArray& content);
