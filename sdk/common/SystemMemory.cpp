/*
 * Estimates how many bytes the process can still allocate on Linux as the smallest of several
 * limits. These are the kernel's MemAvailable (or free physical pages when that line is missing),
 * the room left under an address-space rlimit, and the room under each cgroup v2 memory.max from
 * the process's own group up to the hierarchy's mount point. ReadMemorySources gathers the raw
 * texts from /proc, sysconf, getrlimit and the group files. The AvailableMemoryBytes(sources)
 * overload then parses them, so the arithmetic can be given prepared text. A non-zero test value
 * replaces the whole estimate.
 */
#include "common/SystemMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// Serves both as "no limit" and as the value that numbers too large to represent saturate to.
constexpr uint64_t kNoLimit = UINT64_MAX;

// 0 means no override. The value is atomic so that a test can set it while other threads read it.
std::atomic<uint64_t> g_nTestAvailableBytes{0};

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    // A missing or unreadable file yields an empty string, which the parsers treat as "no value".
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The value of a "Key: <number> kB" line in bytes; false when there is none.
bool KiBField(const std::string& text, const std::string& key, uint64_t& nBytes) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        uint64_t nKiB = 0;
        // Only the first two words count; the trailing "kB" is ignored. "MemAvailable: 2048 kB"
        // gives 2097152 bytes.
        if (fields >> name >> nKiB && name == key) {
            // Saturates instead of overflowing when multiplied by 1024.
            nBytes = nKiB > kNoLimit / 1024 ? kNoLimit : nKiB * 1024;
            return true;
        }
    }
    return false;
}

// A cgroup file's number; false for "max", an empty or another text.
bool GroupNumber(const std::string& text, uint64_t& nValue) {
    std::istringstream fields(text);
    std::string word;
    // Only an all-digit first word is a number; "max" and empty text return false.
    if (!(fields >> word) || word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    try {
        nValue = std::stoull(word);
    } catch (const std::out_of_range&) {
        // Digits too large for 64 bits count as no limit.
        nValue = kNoLimit;
    }
    return true;
}

uint64_t RoomUnder(uint64_t nLimit, uint64_t nUsed) {
    // Usage at or above the limit gives 0 rather than wrapping around.
    return nLimit > nUsed ? nLimit - nUsed : 0;
}

MemorySources ReadMemorySources() {
    MemorySources sources;
    sources.meminfo = ReadText("/proc/meminfo");
    const long nPages = sysconf(_SC_AVPHYS_PAGES);
    const long nPageBytes = sysconf(_SC_PAGESIZE);
    // sysconf reports failure with -1, which leaves the field at its default.
    if (nPages > 0 && nPageBytes > 0) {
        sources.nFreePhysicalBytes =
            static_cast<uint64_t>(nPages) * static_cast<uint64_t>(nPageBytes);
    }
    rlimit limit{};
    // /proc/self/status is read only under a finite rlimit, since VmSize is used only then.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        sources.nAddressSpaceLimit = static_cast<uint64_t>(limit.rlim_cur);
        sources.status = ReadText("/proc/self/status");
    }
    for (const std::string& folder :
         ControlGroupFolders(ReadText("/proc/self/cgroup"), ReadText("/proc/self/mountinfo"))) {
        // Folders without a readable memory.max are skipped; memory.current is read alongside each
        // one that has it.
        std::ifstream max(folder + "/memory.max");
        if (max) {
            sources.groups.push_back(
                {std::string(std::istreambuf_iterator<char>(max), std::istreambuf_iterator<char>()),
                 ReadText(folder + "/memory.current")});
        }
    }
    return sources;
}

}  // namespace

uint64_t AvailableMemoryBytes(const MemorySources& sources) {
    uint64_t nAvailable = sources.nFreePhysicalBytes;
    // A missing MemAvailable line leaves the free-pages value in place.
    KiBField(sources.meminfo, "MemAvailable:", nAvailable);
    if (sources.nAddressSpaceLimit != kNoLimit) {
        uint64_t nMapped = 0;
        KiBField(sources.status, "VmSize:", nMapped);
        // With a 4 GiB limit and a VmSize of 3 GiB, at most 1 GiB remains.
        nAvailable = std::min(nAvailable, RoomUnder(sources.nAddressSpaceLimit, nMapped));
    }
    for (const MemorySources::Group& group : sources.groups) {
        uint64_t nMax = 0;
        // "max" imposes no cap. An unreadable current count is taken as 0, which leaves the full
        // max as room. A max of 2 GiB with 1.5 GiB current caps the estimate at 0.5 GiB.
        if (GroupNumber(group.max, nMax)) {
            uint64_t nCurrent = 0;
            GroupNumber(group.current, nCurrent);
            nAvailable = std::min(nAvailable, RoomUnder(nMax, nCurrent));
        }
    }
    return nAvailable;
}

std::vector<std::string> ControlGroupFolders(const std::string& procCgroup,
                                             const std::string& mountinfo) {
    // The v2 group: the line "0::<path>".
    std::istringstream groupLines(procCgroup);
    std::string line, path;
    while (std::getline(groupLines, line)) {
        // If several lines match, the last "0::" line wins; a path not starting with '/' yields no
        // folders.
        if (line.compare(0, 3, "0::") == 0) {
            path = line.substr(3);
        }
    }
    if (path.empty() || path[0] != '/') {
        return {};
    }
    // The v2 hierarchy's mount: "<id> <parent> <dev> <root> <mount point>
    // <options> [<tags>...] - cgroup2 ...". The group's path is below the
    // mount's root.
    std::istringstream mountLines(mountinfo);
    while (std::getline(mountLines, line)) {
        std::istringstream fields(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(fields),
                                             std::istream_iterator<std::string>()};
        const auto separator = std::find(words.begin(), words.end(), "-");
        // Only the first cgroup2 mount is used, because the loop returns once one is found.
        if (words.size() < 5 || separator == words.end() || separator + 1 == words.end() ||
            *(separator + 1) != "cgroup2") {
            continue;
        }
        const std::string& root = words[3];
        const std::string& mountPoint = words[4];
        std::string below = root == "/" ? path : "";
        if (root != "/") {
            // The root must match whole path components: root "/a" covers "/a" and "/a/b" but not
            // "/ab".
            if (path.compare(0, root.size(), root) != 0 ||
                (path.size() > root.size() && path[root.size()] != '/')) {
                return {};  // the group is outside what this mount shows
            }
            below = path.substr(root.size());
        }
        // Trailing slashes are stripped, so the path "/" under root "/" yields only the mount
        // point.
        while (!below.empty() && below.back() == '/') {
            below.pop_back();
        }
        std::vector<std::string> folders;
        for (;;) {
            // Walks from the leaf up to the mount. "/u.slice/a.scope" on mount M gives
            // M/u.slice/a.scope, then M/u.slice, then M.
            folders.push_back(mountPoint + below);
            if (below.empty()) {
                return folders;
            }
            below.erase(below.rfind('/'));
        }
    }
    return {};
}

void SetAvailableMemoryBytesForTests(uint64_t nBytes) {
    g_nTestAvailableBytes = nBytes;
}

uint64_t AvailableMemoryBytes() {
    const uint64_t nTestBytes = g_nTestAvailableBytes;
    // A non-zero test value short-circuits all reading; setting it back to 0 restores the real
    // estimate.
    return nTestBytes != 0 ? nTestBytes : AvailableMemoryBytes(ReadMemorySources());
}
