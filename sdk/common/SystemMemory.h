// The memory this process can still take, for allocations large enough to
// be refused up front rather than tried.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The lowest of: the bytes the system has available without swapping
// (MemAvailable of /proc/meminfo; where it is not reported, the free
// physical pages); the room the process's address-space limit leaves
// (RLIMIT_AS less the address space it maps, VmSize of /proc/self/status);
// and the room the memory limit of its control group and of each group
// above it leaves (cgroup v2 memory.max less memory.current). A figure that
// is not known, or a source without a limit, does not lower it; where none
// is known, the largest value (no limit).
uint64_t AvailableMemoryBytes();

// What the figure above is worked out from, as read from the system.
struct MemorySources {
    std::string meminfo;  // /proc/meminfo
    // The free physical pages' bytes, for a meminfo without MemAvailable.
    uint64_t nFreePhysicalBytes = UINT64_MAX;
    // RLIMIT_AS's soft limit in bytes; UINT64_MAX: none.
    uint64_t nAddressSpaceLimit = UINT64_MAX;
    std::string status;  // /proc/self/status
    // memory.max and memory.current of the process's control group and of
    // each group above it that has them.
    struct Group {
        std::string max;
        std::string current;
    };
    std::vector<Group> groups;
};
uint64_t AvailableMemoryBytes(const MemorySources& sources);

// The folders of the process's cgroup v2 group and of the groups above it
// up to the hierarchy's mount, from /proc/self/cgroup and
// /proc/self/mountinfo; none when the process is in no v2 group or the
// hierarchy is not mounted.
std::vector<std::string> ControlGroupFolders(const std::string& procCgroup,
                                             const std::string& mountinfo);

// For tests: AvailableMemoryBytes() gives nBytes from now on (0: the
// system's figure again), so a test can make a memory limit without taking
// the memory.
void SetAvailableMemoryBytesForTests(uint64_t nBytes);
