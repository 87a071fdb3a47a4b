// The memory the system can still give this process, for allocations large
// enough to be refused up front rather than tried.
#pragma once

#include <cstdint>

// Bytes available without swapping: MemAvailable of /proc/meminfo; where the
// system does not report it, the free physical pages; where neither is
// known, the largest value (no limit).
uint64_t AvailableMemoryBytes();
