#include "platform/FileSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "platform/ErrorText.h"

namespace plat {

namespace {

uint32_t FromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return kErrorAccessDenied;
        case ENOENT:
            return kErrorPathNotFound;
        case ENOTDIR:
            return kErrorDirectory;
        case ENAMETOOLONG:
            return kErrorFilenameTooLong;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        default:
            return kErrorGenFailure;
    }
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

uint32_t CreateDirectoryRecursive(const std::string& path) {
    if (path.empty()) {
        return kErrorInvalidParameter;
    }
    std::string target = path;
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    if (IsDirectory(target)) {
        return kErrorAlreadyExists;
    }
    // Create every missing folder from the top down; another process may
    // create the same folders at the same time.
    size_t next = 0;
    while (true) {
        next = target.find('/', next + 1);
        const std::string part = target.substr(0, next);
        if (mkdir(part.c_str(), 0777) != 0) {
            const int error = errno;
            if (error != EEXIST) {
                return FromErrno(error);
            }
            if (!IsDirectory(part)) {
                return kErrorDirectory;  // a file stands where a folder should be
            }
            if (next == std::string::npos) {
                return kErrorAlreadyExists;
            }
        }
        if (next == std::string::npos) {
            return kErrorSuccess;
        }
    }
}

namespace {

// The file a link (or a chain of them) stands for, so that its content is
// replaced and the link stays; the path itself when it is no link. False
// (with errno) when a link leads nowhere that can be resolved.
bool ResolveTarget(const std::string& path, std::string* target) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        *target = path;
        return true;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return false;
    }
    *target = real;
    free(real);
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr int kTemporaryLetters = 6;

std::atomic<WholeFileTemporaryObserver*> g_temporaryObserver{nullptr};

void TellNamed(const std::string& temp) {
    if (WholeFileTemporaryObserver* observer = g_temporaryObserver.load()) {
        observer->temporaryNamed(temp);
    }
}

void TellGone(const std::string& temp) {
    if (WholeFileTemporaryObserver* observer = g_temporaryObserver.load()) {
        observer->temporaryGone(temp);
    }
}

// The longest name an entry of `folder` may have, in bytes.
size_t NameLimit(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// What the names of the temporary files for `path` begin with: `path`, its
// file name cut where the marker and the six letters would pass
// `nameLimit` (never inside a UTF-8 character).
std::string TemporaryStem(const std::string& path, size_t nameLimit) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t added = std::strlen(kWholeFileTemporaryMarker) + kTemporaryLetters;
    const size_t room = nameLimit > added ? nameLimit - added : 0;
    if (path.size() - nameStart <= room) {
        return path;
    }
    size_t end = nameStart + room;
    // A byte 10xxxxxx continues the character before it.
    while (end > nameStart && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) {
        --end;
    }
    return path.substr(0, end);
}

// `stem` + kWholeFileTemporaryMarker and six random letters or digits: a
// start tells such a file from one the user keeps beside it by its name.
std::string TemporaryName(const std::string& stem) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = stem + kWholeFileTemporaryMarker;
    for (int i = 0; i < kTemporaryLetters; ++i) {
        name += kLetters[pick(random)];
    }
    return name;
}

constexpr int kNameAttempts = 100;

// Creates a temporary file TemporaryName(stem) with `permissions` (less the
// umask); its descriptor, or -1 with errno.
int CreateTemporary(const std::string& stem, mode_t permissions, std::string* temp) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        *temp = TemporaryName(stem);
        TellNamed(*temp);
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (fd >= 0) {
            return fd;
        }
        const int error = errno;
        TellGone(*temp);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file `fd` the name `name`; fails (EEXIST) when the name
// is taken.
int LinkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                          : errno;
}

// Puts the complete unnamed file `fd` in place of `target`: under its name
// when that is free (CreateNew), else under a temporary name renamed over it.
int PlaceUnnamed(int fd, const std::string& target, bool createNew) {
    if (createNew) {
        return LinkUnnamed(fd, target);
    }
    const std::string stem = TemporaryStem(target, NameLimit(FolderOf(target)));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string temp = TemporaryName(stem);
        TellNamed(temp);
        const int linkError = LinkUnnamed(fd, temp);
        if (linkError == EEXIST) {
            TellGone(temp);
            continue;
        }
        int error = linkError;
        if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) {
            error = errno;
            unlink(temp.c_str());
        }
        TellGone(temp);
        return error;
    }
    return EEXIST;
}

int WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        written += static_cast<size_t>(n);
    }
    return 0;
}

// Renames `temp` to `target` unless something of that name exists; where
// the file system cannot rename so, a hard link does the same.
int RenameNew(const std::string& temp, const std::string& target) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (link(temp.c_str(), target.c_str()) != 0) {
        return errno;
    }
    unlink(temp.c_str());
    return 0;
}

// The folder's entries (the rename) to the disk. The file is in place
// already, so a folder that cannot be flushed changes nothing of the result.
void FlushFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int64_t ModifiedMs(const struct stat& info) {
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// Dates the file a millisecond after `replaced` when size and time of change
// would not tell them apart.
int SetDistinctTime(int fd, const struct stat& replaced) {
    struct stat own {};
    if (fstat(fd, &own) != 0) {
        return errno;
    }
    if (own.st_size != replaced.st_size || ModifiedMs(own) != ModifiedMs(replaced)) {
        return 0;
    }
    const int64_t later = ModifiedMs(replaced) + 1;
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(later / 1000), static_cast<long>(later % 1000) * 1000000}};
    return futimens(fd, times) == 0 ? 0 : errno;
}

// Fills the open temporary file: content, permissions, time, flushed to the
// disk. 0 or the errno of the failing step.
int FillTemporary(int fd, const void* data, size_t size, int permissions,
                  const struct stat* replaced) {
    int error = WriteAll(fd, data, size);
    if (error == 0 && permissions >= 0 && fchmod(fd, static_cast<mode_t>(permissions)) != 0) {
        error = errno;
    }
    if (error == 0 && replaced != nullptr) {
        error = SetDistinctTime(fd, *replaced);
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    return error;
}

}  // namespace

int WriteWholeFile(const std::string& path, const void* data, size_t size,
                   const WholeFileOptions& options) {
    if (path.empty()) {
        return ENOENT;
    }
    std::string target;
    if (!ResolveTarget(path, &target)) {
        return errno;
    }
    const bool createNew = options.mode == WholeFileMode::CreateNew;
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return errno;
    }
    if (exists && createNew) {
        return EEXIST;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    }
    if (exists && access(target.c_str(), W_OK) != 0) {
        return errno;
    }
    // The file's final permissions: given, or those of the file replaced;
    // a new file gets the usual ones from open(). Until then the temporary
    // file is the owner's alone.
    int permissions = options.permissions;
    if (permissions < 0 && exists) {
        permissions = static_cast<int>(old.st_mode & 07777);
    }
    const std::string folder = FolderOf(target);
    const mode_t createMode = permissions >= 0 ? 0600 : 0666;
    const bool distinct = options.distinctTime && exists;
    // An unnamed file gets its name only once it is complete, so a program
    // that ends while writing leaves nothing; a file system without unnamed
    // files gets a named temporary file.
    const int unnamed = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    if (unnamed >= 0) {
        int error = FillTemporary(unnamed, data, size, permissions, distinct ? &old : nullptr);
        if (error == 0) {
            error = PlaceUnnamed(unnamed, target, createNew);
        }
        close(unnamed);
        if (error != 0) {
            return error;
        }
        FlushFolder(folder);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;
    }
    std::string temp;
    const int fd = CreateTemporary(TemporaryStem(target, NameLimit(folder)), createMode, &temp);
    if (fd < 0) {
        return errno;
    }
    int error = FillTemporary(fd, data, size, permissions, distinct ? &old : nullptr);
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        if (createNew) {
            error = RenameNew(temp, target);
        } else if (rename(temp.c_str(), target.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        unlink(temp.c_str());
    }
    TellGone(temp);
    if (error != 0) {
        return error;
    }
    FlushFolder(folder);
    return 0;
}

void SetWholeFileTemporaryObserver(WholeFileTemporaryObserver* observer) {
    g_temporaryObserver.store(observer);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    return WriteWholeFile(path, content.data(), content.size()) == 0;
}

bool IsWholeFileTemporaryName(const std::string& name) {
    const size_t markerSize = std::strlen(kWholeFileTemporaryMarker);
    if (name.size() <= markerSize + kTemporaryLetters) {
        return false;
    }
    const size_t marker = name.size() - kTemporaryLetters - markerSize;
    if (name.compare(marker, markerSize, kWholeFileTemporaryMarker) != 0) {
        return false;
    }
    for (size_t i = name.size() - kTemporaryLetters; i < name.size(); ++i) {
        const char c = name[i];
        const bool letterOrDigit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

namespace {

void RemoveLeftoversIn(const std::string& folder, int depth, time_t youngest,
                       std::vector<std::string>* removed) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> below;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + '/' + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (depth > 0) {
                below.push_back(path);
            }
        } else if (S_ISREG(info.st_mode) && IsWholeFileTemporaryName(name) &&
                   info.st_mtim.tv_sec <= youngest && unlink(path.c_str()) == 0) {
            removed->push_back(path);
        }
    }
    closedir(dir);
    for (const std::string& path : below) {
        RemoveLeftoversIn(path, depth - 1, youngest, removed);
    }
}

}  // namespace

std::vector<std::string> RemoveWholeFileLeftovers(const std::string& folder, int depth,
                                                  int64_t minimumAgeSeconds) {
    std::vector<std::string> removed;
    if (!folder.empty()) {
        const time_t youngest = std::time(nullptr) - static_cast<time_t>(minimumAgeSeconds);
        RemoveLeftoversIn(folder, depth, youngest, &removed);
    }
    return removed;
}

}  // namespace plat
