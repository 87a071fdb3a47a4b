// Where the pictures of a gel/UV experiment live.
#pragma once

#include <QDate>
#include <QString>

struct VarnuExperiment;

namespace GelPictureFiles {

// "007" for 7, "1234" for 1234: the daily number, at least three digits.
QString numberText(int number);
// <station>/Pictures/<yy-MM-dd>/Varnu/ for the date of an experiment.
QString stationFolder(const QDate& date);
// <storagePath>/<yy-MM-dd>/Varnu/.
QString storageFolder(const QString& storagePath, const QDate& date);
// The file name of daily number `number`: numberText + ".tif".
QString fileName(int number);
// The first number from `from` on whose file name names nothing in either
// folder; -1 when none does within a day's worth of numbers.
int freeNumber(const QString& folder1, const QString& folder2, int from);
// Whether the capture of an unfinished experiment row that named its picture
// surely wrote none: the row names the picture ("Varnu007": 007.tif in its
// picSavedPath, the station copy a capture writes first), its folder lies in
// the station directory as it is now and is there (the capture made it
// before naming the picture), and no file of that name is in it. A row
// whose folder lies elsewhere (the station directory was moved or renamed
// since) or is not there (renamed, moved or left out of a copy since), or
// whose name names no number, cannot be told: false.
bool captureWroteNoPicture(const VarnuExperiment& row);

}  // namespace GelPictureFiles
