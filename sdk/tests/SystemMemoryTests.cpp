// The memory the process can still take, worked out from given texts: the
// system's available memory, lowered by the room the address-space limit
// and the control groups' memory limits leave, and the control groups'
// folders found from the process's group and the hierarchy's mount.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/SystemMemory.h"

namespace {

// The cases give their figures in MiB; this turns them into the bytes that AvailableMemoryBytes
// takes and returns.
constexpr uint64_t kMiB = 1024 * 1024;
// UINT64_MAX marks a limit that is absent in a MemorySources field, and it is also the result
// expected when no source gives a figure.
constexpr uint64_t kNone = UINT64_MAX;

// Builds a meminfo text whose MemAvailable line carries the figure in kB (MiB times 1024). The
// other lines never change, so each expected result follows from MemAvailable alone.
std::string MemInfo(uint64_t nAvailableMiB) {
    return "MemTotal:       24682196 kB\nMemFree:        15217364 kB\nMemAvailable:   " +
           std::to_string(nAvailableMiB * 1024) + " kB\nBuffers:          123 kB\n";
}

// Builds a process status text whose VmSize carries the mapped address space in kB. The cases
// subtract this figure and not the much larger VmPeak: with a 5000 MiB limit and Status(1200) they
// expect 3800 MiB.
std::string Status(uint64_t nMappedMiB) {
    return "Name:\tsdk_tests\nVmPeak:\t 99999999 kB\nVmSize:\t  " +
           std::to_string(nMappedMiB * 1024) + " kB\nVmRSS:\t  1000 kB\n";
}

// The sources are the meminfo text, a free-page figure used only without MemAvailable, the
// address-space limit, the status text, and the pairs of a limit and its use for each group. A
// limit already passed gives 0 and does not wrap: a limit of 1000 with a use of 2000 gives 0. A
// limit of "max" or one that cannot be read is skipped. A limit whose use is not known counts in
// full. In the last case 8000, 5000 − 2000 = 3000 and 4000 − 500 = 3500 give 3000.
TEST(AvailableMemoryTest, IsTheLowestOfTheSystemsFigureAndTheRoomEachLimitLeaves) {
    const struct {
        const char* pszCase;
        MemorySources sources;
        uint64_t nExpected;
    } kCases[] = {
        {"no limit: the system's figure", {MemInfo(8000), kNone, kNone, "", {}}, 8000 * kMiB},
        {"no MemAvailable: the free pages",
         {"MemTotal: 1 kB\n", 300 * kMiB, kNone, "", {}},
         300 * kMiB},
        {"nothing known: no limit", {"", kNone, kNone, "", {}}, kNone},
        {"an address-space limit: the limit less the address space mapped",
         {MemInfo(8000), kNone, 5000 * kMiB, Status(1200), {}},
         3800 * kMiB},
        {"an address-space limit above the system's room",
         {MemInfo(2000), kNone, 50000 * kMiB, Status(1200), {}},
         2000 * kMiB},
        {"an address-space limit already passed",
         {MemInfo(8000), kNone, 1000 * kMiB, Status(1200), {}},
         0},
        {"an address-space limit, the mapped space not known",
         {MemInfo(8000), kNone, 5000 * kMiB, "Name:\tx\n", {}},
         5000 * kMiB},
        {"a group without a limit",
         {MemInfo(8000), kNone, kNone, "", {{"max\n", "4000000000\n"}}},
         8000 * kMiB},
        {"a group's limit: the limit less what the group uses",
         {MemInfo(8000),
          kNone,
          kNone,
          "",
          {{std::to_string(3000 * kMiB) + "\n", std::to_string(1000 * kMiB) + "\n"}}},
         2000 * kMiB},
        {"a group's limit passed", {MemInfo(8000), kNone, kNone, "", {{"1000\n", "2000\n"}}}, 0},
        {"a group's limit, its use not known",
         {MemInfo(8000), kNone, kNone, "", {{std::to_string(3000 * kMiB), ""}}},
         3000 * kMiB},
        {"a group's unreadable limit",
         {MemInfo(8000), kNone, kNone, "", {{"", ""}, {"x1", "0"}}},
         8000 * kMiB},
        {"the tightest of a group and the groups above it",
         {MemInfo(8000),
          kNone,
          kNone,
          "",
          {{"max", "100"},
           {std::to_string(1500 * kMiB), std::to_string(500 * kMiB)},
           {std::to_string(6000 * kMiB), std::to_string(1000 * kMiB)}}},
         1000 * kMiB},
        {"every source limits: the lowest",
         {MemInfo(8000),
          kNone,
          5000 * kMiB,
          Status(2000),
          {{std::to_string(4000 * kMiB), std::to_string(500 * kMiB)}}},
         3000 * kMiB},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(AvailableMemoryBytes(c.sources), c.nExpected) << c.pszCase;
    }
}

// The path on the "0::" line is joined to the point where the cgroup2 filesystem is mounted, after
// the mount's root is taken off the front of it. The list runs from that group up to the mount
// point. A group that is not under the mount's root gives an empty list, and so does one with no
// v2 line or no cgroup2 mount.
TEST(AvailableMemoryTest, ControlGroupFoldersRunFromTheProcesssGroupUpToTheMount) {
    // Only the line whose filesystem type is cgroup2 counts. The tmpfs line and the v1 memory line
    // are passed over, so the folders are found under /unified.
    const std::string kHybrid =
        "30 25 0:26 / /sys/fs/cgroup rw,nosuid - tmpfs tmpfs ro,mode=755\n"
        "31 30 0:27 / /sys/fs/cgroup/unified rw,nosuid shared:10 - cgroup2 cgroup2 rw\n"
        "32 30 0:28 / /sys/fs/cgroup/memory rw,nosuid shared:11 - cgroup cgroup rw,memory\n";
    const std::string kUnified = "40 25 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
    // The fourth field, /lab, is the mount's root within the hierarchy. So /lab/run maps to
    // /sys/fs/cgroup/run, while /laboratory does not match, because the match must end at a slash.
    const std::string kBelowRoot = "40 25 0:30 /lab /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
    const struct {
        const char* pszCase;
        std::string procCgroup, mountinfo;
        std::vector<std::string> expected;
    } kCases[] = {
        {"a group and the groups above it",
         "0::/user.slice/session-3.scope\n",
         kUnified,
         {"/sys/fs/cgroup/user.slice/session-3.scope", "/sys/fs/cgroup/user.slice",
          "/sys/fs/cgroup"}},
        {"the root group", "0::/\n", kUnified, {"/sys/fs/cgroup"}},
        {"the v2 line among v1 lines, the hierarchy mounted beside v1",
         "4:memory:/a\n0::/a/b\n1:cpu:/\n",
         kHybrid,
         {"/sys/fs/cgroup/unified/a/b", "/sys/fs/cgroup/unified/a", "/sys/fs/cgroup/unified"}},
        {"a mount of a group below the root",
         "0::/lab/run\n",
         kBelowRoot,
         {"/sys/fs/cgroup/run", "/sys/fs/cgroup"}},
        {"a group outside what the mount shows", "0::/other/run\n", kBelowRoot, {}},
        {"a group whose name begins as the mount's root does", "0::/laboratory\n", kBelowRoot, {}},
        {"no v2 group", "4:memory:/a\n", kHybrid, {}},
        {"no v2 hierarchy mounted",
         "0::/a\n",
         "32 30 0:28 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
         {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ControlGroupFolders(c.procCgroup, c.mountinfo), c.expected) << c.pszCase;
    }
}

}  // namespace
