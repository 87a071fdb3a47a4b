#pragma once

#include <QtGlobal>

// The resident memory of this process in bytes (from /proc/self/statm), or
// -1 when it cannot be read.
qint64 residentBytes();
