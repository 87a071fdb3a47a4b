#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct VarnuExperiment;

// The picture files of a gel/UV experiment: its own file in the record's
// folder (the name without the leading "Varnu", ".tif"), and the copy below
// the storage path in the folder of the record's date.
namespace ExperimentPictures {

// A file of the picture's name below the storage path that stays.
struct Kept {
    QString path;
    QString reason;  // why it is not taken for the experiment's copy
};

struct Removal {
    QStringList removed;  // full paths of the files really removed
    QStringList failed;   // full paths that exist and could not be removed
    QList<Kept> kept;
};

// Removes the experiment's own file, and the file of its name below the
// storage path only when it holds the same bytes as the experiment's own
// file: on a storage path several stations share, that name may be another
// station's picture (or the file may have changed since). Without the
// experiment's own file nothing shows which file of that name is its copy,
// so it stays. Nothing is removed when the record's name carries no picture
// name; the storage path is left out when `storagePath` is empty.
// The storage path may be a share that answers late or not at all: call it
// off the GUI thread.
Removal removePictures(const VarnuExperiment& record, const QString& storagePath);

// Called by removePictures, on its own thread, with the path of the storage
// file of the picture's name before it looks at that file; tests put a slow
// share's wait there. None by default; set it while no removal runs.
void setStorageAccessHook(std::function<void(const QString& path)> hook);

}  // namespace ExperimentPictures
