#include "StallMeter.h"

#include <algorithm>
#include <cstdio>

namespace {

// Nanoseconds the calling thread has stood ready to run without a CPU, as
// the kernel's scheduler statistics count them; 0 where it does not.
qint64 readyWaitNs() {
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr) {
        return 0;
    }
    long long running = 0;
    long long waiting = 0;
    const int read = std::fscanf(file, "%lld %lld", &running, &waiting);
    std::fclose(file);
    return read == 2 ? waiting : 0;
}

}  // namespace

StallMeter::StallMeter() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 gap = m_clock.restart();
        const qint64 waited = readyWaitNs();
        const qint64 loadMs = (waited - m_waitedNs) / 1000000;
        m_waitedNs = waited;
        m_longest = std::max(m_longest, gap - loadMs - kTickMs);
    });
}

void StallMeter::start() {
    m_longest = 0;
    m_waitedNs = readyWaitNs();
    m_clock.start();
    m_timer.start();
}
