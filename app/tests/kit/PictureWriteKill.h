// A test's child process ended by SIGKILL at a named moment of a whole-file
// write into one folder, as a program killed there leaves its files, and
// what a user renames before the next start.
#pragma once

#include <QPair>
#include <QString>

enum class WriteMoment {
    // Before anything of the file is there (its temporary file is named).
    Begun,
    // Just after the finished file took its name.
    Placed,
};

// From now on, the first write of a ".tif" file into `folder` or a folder
// below it ends the process at `moment`. Whole-file writes then go through named temporary
// files, as on a file system without unnamed ones (the process cannot go
// back). False when this system takes no filter of its calls.
bool killAtPictureWrite(const QString& folder, WriteMoment moment);

// Whether a child process of this one can have killAtPictureWrite (the
// system takes filters of a process's calls); asked of a short-lived child.
bool pictureWriteKillsAvailable();

// What the user renames between a kill and the next start.
enum class Renamed {
    Nothing,
    StationDir,      // the station directory
    PicturesFolder,  // <station>/Pictures
    DayFolder,       // <station>/Pictures/<yy-MM-dd> of today
};

// Renames what `renamed` names in the station directory `station` to its
// name followed by "-renamed" (a folder of that name is removed first);
// returns the new path and the old one, or empty paths when nothing was
// renamed.
QPair<QString, QString> renameAfterKill(const QString& station, Renamed renamed);
