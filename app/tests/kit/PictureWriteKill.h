// A test's child process ended by SIGKILL at a named moment of a whole-file
// write into one folder, as a program killed there leaves its files.
#pragma once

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
