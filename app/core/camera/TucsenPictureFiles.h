// Where the pictures of a western-blot experiment are stored.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

struct WestblotExperiment;

namespace TucsenPictureFiles {

// <station>/Pictures/<yy-MM-dd>/<experiment>/ for the date of the experiment.
QString stationFolder(const QDate& date, const QString& experiment);
// <storagePath>/<yy-MM-dd>/<experiment>/.
QString storageFolder(const QString& storagePath, const QDate& date, const QString& experiment);
// "hh-mm-ss-zzz.tif" of `time`, or of the next millisecond that names no
// file in either folder, so a picture never replaces another.
QString freeFileName(const QString& folder1, const QString& folder2, QTime time);
// Whether the capture of an unfinished experiment row that came to write
// surely wrote no picture: its folder (picSavedPath, where a capture writes
// the station copy of each picture first, made before the capture noted
// that it writes) lies in the station directory as it is now, is there and
// holds no picture. A row whose folder lies elsewhere (the station directory
// was moved or renamed since) or is not there (renamed, moved or left out of
// a copy since) cannot be told: false.
bool captureWroteNoPicture(const WestblotExperiment& row);

}  // namespace TucsenPictureFiles
