// Folder creation with the result codes of the system's error table, and
// writing a file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Creates the folder and every missing parent. Returns kErrorSuccess (0) when
// it created the folder, kErrorAlreadyExists (183) when the folder was there,
// or another error number: kErrorDirectory (267) when a file stands in the
// way, kErrorAccessDenied, kErrorPathNotFound, kErrorFilenameTooLong,
// kErrorDiskFull, kErrorInvalidParameter (empty path) or kErrorGenFailure.
uint32_t CreateDirectoryRecursive(const std::string& path);

// How WriteWholeFile treats a file that exists under the name.
enum class WholeFileMode {
    Replace,    // its content is replaced (through a link: the file linked to)
    CreateNew,  // it is left as it is and the write fails with EEXIST
};

struct WholeFileOptions {
    WholeFileMode mode = WholeFileMode::Replace;
    // Permission bits of the file written; -1: those of the file replaced,
    // or for a new file 0666 less the process's umask.
    int permissions = -1;
    // A replacement of the same size whose time of change equals the
    // replaced file's to the millisecond (a clock coarser than the writes) is
    // dated a millisecond later, so that readers who tell a change by size
    // and time (QSettings) see it.
    bool distinctTime = false;
};

// Between a file's name and the six letters or digits of the name of a
// temporary file that WriteWholeFile makes for it ("Report_1.docx.saving-a1B2c3").
constexpr char kWholeFileTemporaryMarker[] = ".saving-";

// Writes `size` bytes as the file `path`, whole or not at all: they go to a
// temporary file in its folder (unnamed where the file system has such
// files, else its name followed by kWholeFileTemporaryMarker and six letters
// or digits; a name that would pass the folder's name limit loses bytes at
// the end of the part taken from `path`, never inside a UTF-8 character), which is
// flushed to the disk and then renamed into place, and the folder's entry is
// flushed as well. A reader sees the old content or the new, never a part; a
// write that fails (full disk, file-size limit, folder not writable) leaves
// the old file byte for byte and removes the temporary file; a program that
// ends in the middle leaves the old file, and a named temporary file at
// most, which RemoveWholeFileLeftovers finds by its name. An existing file
// that is not writable, a folder or another
// file that is not a regular one is refused. Returns 0 when written, else the
// errno of the step that failed (EEXIST for CreateNew when the name is taken).
int WriteWholeFile(const std::string& path, const void* data, size_t size,
                   const WholeFileOptions& options = {});

// Told of every named temporary file WriteWholeFile makes, so that a program
// can note it where its next start will look (a folder of the user's that
// the start does not search): temporaryNamed before the file is made,
// temporaryGone once it is renamed into place or removed (or was never
// made). Called on the thread that writes, by any number of threads at once.
class WholeFileTemporaryObserver {
  public:
    virtual ~WholeFileTemporaryObserver() = default;
    virtual void temporaryNamed(const std::string& path) = 0;
    virtual void temporaryGone(const std::string& path) = 0;
};

// The observer of the process (nullptr: none). It must outlive every write
// that may still run when it is replaced.
void SetWholeFileTemporaryObserver(WholeFileTemporaryObserver* observer);

// WriteWholeFile with `content`, replacing the file; true when written.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

// Whether `name` (without its folder) is the name of a temporary file of
// WriteWholeFile: a name, kWholeFileTemporaryMarker, six letters or digits.
bool IsWholeFileTemporaryName(const std::string& name);

// Removes the temporary files that writes of WriteWholeFile left in `folder`
// and in the folders below it down to `depth` levels (0: the folder alone)
// when the program ended in them: regular files with such a name whose last
// change is at least `minimumAgeSeconds` old (a write of another program
// into a shared folder may still be filling a younger one). Links are not
// followed and no other file is touched. Returns the paths removed.
std::vector<std::string> RemoveWholeFileLeftovers(const std::string& folder, int depth,
                                                  int64_t minimumAgeSeconds = 0);

}  // namespace plat
