// The memory the system can still give this process, for allocations large
// enough to be refused up front rather than tried.
#pragma once

#include <cstdint>

// Bytes available without swapping: MemAvailable of /proc/meminfo; where the
// system does not report it, the free physical pages; where neither is
// known, the largest value (no limit).
uint64_t AvailableMemoryBytes();

// For tests: AvailableMemoryBytes() gives nBytes from now on (0: the
// system's figure again), so a test can make a memory limit without taking
// the memory.
void SetAvailableMemoryBytesForTests(uint64_t nBytes);
