/*
 * Makes the calls that look at or open paths below one folder wait before they run, so a test sees
 * the program on a slow share. Each replaced call, defined here with default visibility, finds the
 * next definition of its name once through dlsym, lets slowDown count and delay it when the armed
 * folder matches, then passes its arguments on. slow_folder_arm fills the folder, delay and arming
 * thread before it sets g_armed, and slowDown reads them only after seeing it set; both counters
 * start again at zero with each arming.
 */
#define _GNU_SOURCE
#include "SlowFolder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// The replaced calls are seen from the libraries the executable loads.
#define VISIBLE __attribute__((visibility("default")))

// Room for the folder with its terminating zero; a longer folder leaves nothing armed.
enum { kFolderBytes = 4096 };

// Written by slow_folder_arm before `armed` is set, read after it is seen
// set.
static char g_folder[kFolderBytes];
static size_t g_folderLength;
static int g_delayMs;
static pthread_t g_armingThread;
// Nonzero only while the fields above hold a complete folder; it is cleared first on each arming,
// so no call matches a half-copied path.
static atomic_int g_armed;
static atomic_int g_callsFromArmingThread;
static atomic_int g_calls;

void slow_folder_arm(const char* folder, int delayMs) {
    atomic_store(&g_armed, 0);
    size_t length = strlen(folder);
    // Trailing slashes are dropped so the prefix test in slowDown works, but a lone "/" is kept:
    // "/mnt/share//" becomes "/mnt/share" with length 10.
    while (length > 1 && folder[length - 1] == '/') {
        --length;
    }
    // A folder too long for g_folder returns with g_armed still 0, so every call then passes
    // untouched.
    if (length >= kFolderBytes) {
        return;
    }
    memcpy(g_folder, folder, length);
    g_folder[length] = '\0';
    g_folderLength = length;
    g_delayMs = delayMs;
    g_armingThread = pthread_self();
    atomic_store(&g_callsFromArmingThread, 0);
    atomic_store(&g_calls, 0);
    // Set last, after every field and both counters, so a thread that sees it set finds them
    // complete.
    atomic_store(&g_armed, 1);
}

void slow_folder_disarm(void) {
    atomic_store(&g_armed, 0);
}

int slow_folder_calls_from_arming_thread(void) {
    return atomic_load(&g_callsFromArmingThread);
}

int slow_folder_calls(void) {
    return atomic_load(&g_calls);
}

// Counts a call on `path` and waits when the path lies in the folder.
static void slowDown(const char* path) {
    // Only a textual prefix is matched, and it must end at a '/' or at the path's end: with
    // "/mnt/share" armed, "/mnt/share" and "/mnt/share/a" wait, but "/mnt/share2" and relative
    // paths do not.
    if (path == NULL || !atomic_load(&g_armed) || strncmp(path, g_folder, g_folderLength) != 0 ||
        (path[g_folderLength] != '\0' && path[g_folderLength] != '/')) {
        return;
    }
    // Counted before the wait, so a test can read the count while a call is still sleeping.
    atomic_fetch_add(&g_calls, 1);
    if (pthread_equal(pthread_self(), g_armingThread)) {
        atomic_fetch_add(&g_callsFromArmingThread, 1);
    }
    struct timespec left = {g_delayMs / 1000, (long)(g_delayMs % 1000) * 1000000L};
    // A signal that interrupts the sleep leaves the remaining time in `left`, and the sleep
    // resumes with it.
    while (nanosleep(&left, &left) != 0) {
    }
}

// The next definition of `name` after this executable's, looked up once
// into `slot` (any thread may be first; all find the same).
static void* next(_Atomic(void*)* slot, const char* name) {
    void* found = atomic_load(slot);
    if (found == NULL) {
        found = dlsym(RTLD_NEXT, name);
        atomic_store(slot, found);
    }
    return found;
}

VISIBLE int stat(const char* path, struct stat* buf) {
    static _Atomic(void*) slot;
    int (*real)(const char*, struct stat*) =
        (int (*)(const char*, struct stat*))next(&slot, "stat");
    // The real function is found before the wait and called after it, so the delay comes before
    // the file system is touched.
    slowDown(path);
    return real(path, buf);
}

VISIBLE int stat64(const char* path, struct stat64* buf) {
    static _Atomic(void*) slot;
    int (*real)(const char*, struct stat64*) =
        (int (*)(const char*, struct stat64*))next(&slot, "stat64");
    slowDown(path);
    return real(path, buf);
}

VISIBLE int lstat(const char* path, struct stat* buf) {
    static _Atomic(void*) slot;
    int (*real)(const char*, struct stat*) =
        (int (*)(const char*, struct stat*))next(&slot, "lstat");
    slowDown(path);
    return real(path, buf);
}

VISIBLE int lstat64(const char* path, struct stat64* buf) {
    static _Atomic(void*) slot;
    int (*real)(const char*, struct stat64*) =
        (int (*)(const char*, struct stat64*))next(&slot, "lstat64");
    slowDown(path);
    return real(path, buf);
}

VISIBLE int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buf) {
    static _Atomic(void*) slot;
    int (*real)(int, const char*, int, unsigned int, struct statx*) =
        (int (*)(int, const char*, int, unsigned int, struct statx*))next(&slot, "statx");
    slowDown(path);
    return real(dirfd, path, flags, mask, buf);
}

VISIBLE int access(const char* path, int mode) {
    static _Atomic(void*) slot;
    int (*real)(const char*, int) = (int (*)(const char*, int))next(&slot, "access");
    slowDown(path);
    return real(path, mode);
}

VISIBLE int mkdir(const char* path, mode_t mode) {
    static _Atomic(void*) slot;
    int (*real)(const char*, mode_t) = (int (*)(const char*, mode_t))next(&slot, "mkdir");
    slowDown(path);
    return real(path, mode);
}

VISIBLE DIR* opendir(const char* path) {
    static _Atomic(void*) slot;
    DIR* (*real)(const char*) = (DIR * (*)(const char*)) next(&slot, "opendir");
    slowDown(path);
    return real(path);
}

// The mode argument that open takes with O_CREAT or O_TMPFILE.
static mode_t modeOf(int flags, va_list arguments) {
    // O_TMPFILE holds more than one bit, so it is compared whole; the mode is read as unsigned int
    // because a narrower mode_t is promoted when it passes through variadic arguments.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? (mode_t)va_arg(arguments, unsigned int)
               : 0;
}

VISIBLE int open(const char* path, int flags, ...) {
    static _Atomic(void*) slot;
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))next(&slot, "open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    slowDown(path);
    return real(path, flags, mode);
}

VISIBLE int open64(const char* path, int flags, ...) {
    static _Atomic(void*) slot;
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))next(&slot, "open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    slowDown(path);
    return real(path, flags, mode);
}
