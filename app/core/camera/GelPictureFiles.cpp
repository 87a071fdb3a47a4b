#include "camera/GelPictureFiles.h"

#include "base/StationDir.h"
#include "database/Varnu_ExperimentDB.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace GelPictureFiles {

namespace {
// Far more pictures than a station takes in a day.
constexpr int kNumbersTried = 100000;

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("yy-MM-dd"));
}
}  // namespace

QString numberText(int number) {
    return QString::number(number).rightJustified(3, QLatin1Char('0'));
}

QString stationFolder(const QDate& date) {
    return stationDirPath() + QStringLiteral("/Pictures/") + dateText(date) +
           QStringLiteral("/Varnu/");
}

QString storageFolder(const QString& storagePath, const QDate& date) {
    return storagePath + QStringLiteral("/") + dateText(date) + QStringLiteral("/Varnu/");
}

QString fileName(int number) {
    return numberText(number) + QStringLiteral(".tif");
}

int freeNumber(const QString& folder1, const QString& folder2, int from) {
    for (int tried = 0; tried < kNumbersTried && from <= std::numeric_limits<int>::max() - tried;
         ++tried) {
        const int number = from + tried;
        const QString name = fileName(number);
        if (!QFileInfo::exists(folder1 + name) && !QFileInfo::exists(folder2 + name)) {
            return number;
        }
    }
    return -1;
}

bool captureWroteNoPicture(const VarnuExperiment& row) {
    static const QString prefix = QStringLiteral("Varnu");
    const QString number = row.name.mid(prefix.size());
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!row.name.startsWith(prefix) || !isNumber || !isReachableInStationDir(row.picSavedPath)) {
        return false;
    }
    // The capture made the folder before it named the picture: a folder that
    // is not there was renamed or moved since, with whatever it held.
    const QDir folder(row.picSavedPath);
    return folder.exists() && !QFileInfo::exists(folder.filePath(number + QStringLiteral(".tif")));
}

}  // namespace GelPictureFiles
