// A folder on a share whose server answers late, as a test sees it: the
// calls of this process that look at or open a path below the folder wait
// before they are made. The calls are replaced in the test executable that
// links this (so the libraries it loads make them too); without a folder
// armed they are passed on untouched.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// From now on, every stat, lstat, statx, access, mkdir, opendir and open of
// `folder` or a path below it waits `delayMs` milliseconds first, on the
// thread that makes it. The calls made by the calling thread are counted.
void slow_folder_arm(const char* folder, int delayMs);
// The calls pass untouched again.
void slow_folder_disarm(void);
// The calls on the folder made since arming by the thread that armed it,
// and by every thread.
int slow_folder_calls_from_arming_thread(void);
int slow_folder_calls(void);

#ifdef __cplusplus
}
#endif
