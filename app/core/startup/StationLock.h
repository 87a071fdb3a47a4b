// One program per station folder. The single-instance test runs in a folder
// of the user's session, so a program started from another session, by
// another user or without $XDG_RUNTIME_DIR passes it; the station lock lives
// in the station folder itself and stops every second program on that folder
// before it touches any of its files.
#pragma once

#include <QString>

enum class StationLockState {
    Held,    // this program holds the lock until it ends
    InUse,   // another running program holds it
    Failed,  // the lock file cannot be made or locked: see the reason
};

struct StationLockResult {
    StationLockState state = StationLockState::Failed;
    QString reason;  // for Failed: why, in a few words
};

// The lock file: stationDirPath() + "/station.lock".
QString stationLockPath();

// Takes an exclusive lock of the lock file (made when missing, in a station
// folder made when missing) without waiting, and holds it through a
// close-on-exec descriptor that is never closed, until the process ends; the
// system releases it when the process ends in any way, a kill included, so a
// lock file left by a killed program is simply taken again. Only a regular
// file is used: a link, a folder, a pipe or a device there is refused.
// Calling it again once held returns Held.
StationLockResult takeStationLock();

// The text of the box shown when the lock cannot be taken (before a language
// is chosen, so in both).
QString stationLockFailureText(const QString& reason);
