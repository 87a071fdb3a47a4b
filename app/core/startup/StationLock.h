// One program per station folder. The single-instance test runs in a folder
// of the user's session, so a program started from another session, by
// another user or without $XDG_RUNTIME_DIR passes it; the station lock is a
// lock on the station folder itself and stops every second program on that
// folder before it touches any of its files, whatever becomes of the names
// in the folder meanwhile.
#pragma once

#include <QString>

enum class StationLockState {
    Held,    // this program holds the lock until it ends
    InUse,   // another running program holds it
    Failed,  // the folder or the lock file cannot be used: see the reason
};

struct StationLockResult {
    StationLockState state = StationLockState::Failed;
    QString reason;  // for Failed: why, in a few words
};

// The lock file that programs of the previous version lock in the station
// folder: stationDirPath() + "/station.lock".
QString stationLockPath();

// The environment variable through which a run command that set the station
// folder up under its lock hands the locked descriptor of the folder on to
// the program it starts.
constexpr const char* kStationLockDescriptorVariable = "VARNU_STATION_LOCK_FD";

// Takes an exclusive lock of the station folder (made when missing) without
// waiting, and holds it through a close-on-exec descriptor of the folder
// that is never closed, until the process ends; the system releases it when
// the process ends in any way, a kill included, so a folder whose program
// was killed is simply taken again. Names removed, renamed or made in the
// folder do not touch it. The descriptor named by
// kStationLockDescriptorVariable is used in place of a new one when it is
// the station folder itself (a lock its run command holds on it is then
// this program's as well).
//
// Then, for programs and run commands of the previous version, which lock
// only the file stationLockPath(): takes an exclusive lock of that file
// (made when missing) in the same way; such a program holding it makes the
// folder in use. Only a regular file is used there: a link, a folder, a pipe
// or a device is refused.
//
// Calling it again once held returns Held.
StationLockResult takeStationLock();

// The text of the box shown when the lock cannot be taken (before a language
// is chosen, so in both).
QString stationLockFailureText(const QString& reason);
