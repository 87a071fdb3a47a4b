#include "common/SystemMemory.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {
std::atomic<uint64_t> g_nTestAvailableBytes{0};
}  // namespace

void SetAvailableMemoryBytesForTests(uint64_t nBytes) {
    g_nTestAvailableBytes = nBytes;
}

uint64_t AvailableMemoryBytes() {
    const uint64_t nTestBytes = g_nTestAvailableBytes;
    if (nTestBytes != 0) {
        return nTestBytes;
    }
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t nKiB = 0;
        if (fields >> key >> nKiB && key == "MemAvailable:") {
            return nKiB * 1024;
        }
    }
    const long nPages = sysconf(_SC_AVPHYS_PAGES);
    const long nPageBytes = sysconf(_SC_PAGESIZE);
    return nPages > 0 && nPageBytes > 0
               ? static_cast<uint64_t>(nPages) * static_cast<uint64_t>(nPageBytes)
               : std::numeric_limits<uint64_t>::max();
}
