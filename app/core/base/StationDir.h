#pragma once

#include <QString>

// The station directory: the folder that holds the station's settings files,
// databases, logs and pictures. It is the environment variable VARNU_HOME when
// that is set and not empty, else the folder of the running program.
//
// Every path that the program builds "below the application directory" is
// built from stationDirPath(), never from QCoreApplication::applicationDirPath().
// The function is safe to call before the application object exists and from
// any thread, and it never raises a log message of its own (the log handler
// calls it).
QString stationDirPath();

// stationDirPath() + "/" + relative.
QString stationFilePath(const QString& relative);

// Whether `path` lies below the station directory as it is now and can be
// looked into from here. A path stored while the station directory had
// another place (it was moved or renamed since) does not, nor one through a
// link to something that is not there (a share that is not mounted).
bool isReachableInStationDir(const QString& path);
