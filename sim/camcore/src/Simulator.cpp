/*
 * Simulates one camera behind a process-wide singleton, with all of its state guarded by m_mutex.
 * The configuration text comes from CAMCORE_SIM at construction and is parsed by init or replaced
 * by resetAll. Setters range-check their arguments, and the stored values reset at each init. The
 * m_generation counter is raised by exit, suspend, reset and resetAll. Each raise wakes m_changed,
 * so an in-progress readFrame sees it and aborts. Test control injects failures through
 * m_failures, which consumeFailure spends, and can stall reads.
 */
#include "Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "CamCore.h"

namespace camsim {

namespace {

// This is the only name admit accepts, and only when the configuration has a device.
constexpr const char* kDeviceName = "CoolCCD-16M #1";
// Once a record exceeds its cap, the oldest entry is dropped.
constexpr size_t kJournalLimit = 20000;
constexpr size_t kFrameRecordLimit = 10000;
// These bounds are the ranges setGain and setExposure accept.
constexpr int kMinGain = 1;
constexpr int kMaxGain = 1000;
constexpr float kMinExposureMs = 0.1f;
constexpr float kMaxExposureMs = 3600000.0f;
// While suspended a read answers after this pause, like the real sensor's
// poll of its empty frame queue.
constexpr auto kIdleReadPause = std::chrono::milliseconds(2);

// Resolution 0, 1 and 2 give binning 1, 2 and 4.
int binningOf(int resolution) {
    return 1 << resolution;
}

// Reads a little-endian 16-bit value, so bytes 0x34 0x12 give 0x1234.
unsigned get16(const uint8_t* at) {
    return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8);
}

}  // namespace

Simulator& Simulator::instance() {
    // A function-local static is constructed once on first use, and that initialisation is
    // thread-safe in C++11.
    static Simulator simulator;
    return simulator;
}

Simulator::Simulator() {
    // The environment is read only here. Later changes to CAMCORE_SIM take effect only through
    // camsim_reset.
    const char* text = std::getenv("CAMCORE_SIM");
    m_configText = text != nullptr ? text : "";
}

void Simulator::restoreDefaults() {
    m_resolution = 0;
    m_pixelclock = 0;
    m_bits = 16;
    m_exposureMs = 100.0f;
    m_gain = 200;
    m_blackLevel = 10;
    m_flip = 0;
    // Stored values are cleared except "cooled", which is set to 1 so that temperature follows the
    // cooling curve.
    m_stored.clear();
    m_stored["cooled"] = 1;
}

// The caller must hold m_mutex. A positive count is spent one per call, a negative count never
// runs out, and an entry at 0 no longer fires.
bool Simulator::consumeFailure(const std::string& function, int* code) {
    auto failure = m_failures.find(function);
    if (failure == m_failures.end() || failure->second.count == 0) {
        return false;
    }
    if (failure->second.count > 0) {
        --failure->second.count;
    }
    *code = failure->second.code;
    return true;
}

int Simulator::init(const char* path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int code = 0;
    // An injected failure wins even over a null path. A second init while started returns OK
    // without reparsing the configuration or restarting the cooling clock.
    if (consumeFailure("InitDevice", &code)) {
        return code;
    }
    if (path == nullptr) {
        return CAMCORE_E_ARGUMENT;
    }
    if (m_started) {
        return CAMCORE_OK;
    }
    m_config = parseSimConfig(m_configText);
    m_started = true;
    m_running = false;
    m_initTime = std::chrono::steady_clock::now();
    m_frameNumber = 0;
    // With no device, m_name is empty, so admit rejects every name.
    m_name = m_config.devices > 0 ? kDeviceName : "";
    restoreDefaults();
    return CAMCORE_OK;
}

int Simulator::exit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    int code = 0;
    if (consumeFailure("ExitDevice", &code)) {
        return code;
    }
    if (!m_started) {
        return CAMCORE_E_NOT_STARTED;
    }
    m_started = false;
    m_running = false;
    // The generation bump wakes and aborts any waiting readFrame, which then sees m_running false.
    ++m_generation;
    m_changed.notify_all();
    return CAMCORE_OK;
}

int Simulator::deviceCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    int code = 0;
    if (consumeFailure("DeviceCount", &code)) {
        return code;
    }
    return m_started ? m_config.devices : 0;
}

const char* Simulator::deviceName(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started || index != 0 || m_config.devices == 0) {
        return "";
    }
    return kDeviceName;
}

int Simulator::admit(const char* function, const char* name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started) {
        return CAMCORE_E_NOT_STARTED;
    }
    // Checks run in this order: started, then device name, then injected failure. An injected
    // failure is therefore spent only by calls that pass the first two checks.
    if (name == nullptr || m_name.empty() || m_name != name) {
        return CAMCORE_E_UNKNOWN_DEVICE;
    }
    int code = 0;
    return consumeFailure(function, &code) ? code : CAMCORE_OK;
}

int Simulator::recvMemSize() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns the full-resolution 16-bit frame size, the largest frame possible, which is also the
    // bound validFrame checks against.
    return static_cast<int>(rawFrameBytes(m_config, 1, 16));
}

int Simulator::resume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // No generation bump here, so waiting reads wake but carry on.
    m_running = true;
    m_changed.notify_all();
    return CAMCORE_OK;
}

int Simulator::suspend() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    ++m_generation;
    m_changed.notify_all();
    return CAMCORE_OK;
}

int Simulator::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_running is left unchanged, so a read interrupted while running returns CAMCORE_E_DEVICE.
    ++m_generation;
    m_changed.notify_all();
    return CAMCORE_OK;
}

int Simulator::state() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running ? 1 : 0;
}

int Simulator::setResolution(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < CAMCORE_RES_1X1 || index > CAMCORE_RES_4X4) {
        return CAMCORE_E_ARGUMENT;
    }
    m_resolution = index;
    return CAMCORE_OK;
}

int Simulator::resolution() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resolution;
}

int Simulator::setPixelclock(int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index > 3) {
        return CAMCORE_E_ARGUMENT;
    }
    m_pixelclock = index;
    return CAMCORE_OK;
}

int Simulator::pixelclock() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pixelclock;
}

int Simulator::setRawDepth(int bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bits != 8 && bits != 16) {
        return CAMCORE_E_ARGUMENT;
    }
    m_bits = bits;
    return CAMCORE_OK;
}

int Simulator::rawDepth() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bits;
}

int Simulator::setExposure(float milliseconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The negated form also rejects NaN, since every comparison with NaN is false.
    if (!(milliseconds >= kMinExposureMs && milliseconds <= kMaxExposureMs)) {
        return CAMCORE_E_ARGUMENT;
    }
    m_exposureMs = milliseconds;
    return CAMCORE_OK;
}

float Simulator::exposure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exposureMs;
}

int Simulator::setGain(int gain) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (gain < kMinGain || gain > kMaxGain) {
        return CAMCORE_E_ARGUMENT;
    }
    m_gain = gain;
    return CAMCORE_OK;
}

int Simulator::gain() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gain;
}

int Simulator::setBlackLevel(int level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (level < 0 || level > 255) {
        return CAMCORE_E_ARGUMENT;
    }
    m_blackLevel = level;
    return CAMCORE_OK;
}

int Simulator::blackLevel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blackLevel;
}

int Simulator::setFlip(int flip) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (flip < 0 || flip > 3) {
        return CAMCORE_E_ARGUMENT;
    }
    m_flip = flip;
    return CAMCORE_OK;
}

int Simulator::flip() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flip;
}

int Simulator::setStored(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stored[key] = value;
    return CAMCORE_OK;
}

int Simulator::stored(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_stored.find(key);
    return found != m_stored.end() ? found->second : 0;
}

int Simulator::temperature(float* celsius) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (celsius == nullptr) {
        return CAMCORE_E_ARGUMENT;
    }
    // Before the first init m_stored is empty, so this lookup inserts 0 and the ambient
    // temperature is reported. Storing "cooled" as 0 pins it there.
    if (m_stored["cooled"] == 0) {
        *celsius = static_cast<float>(m_config.ambient);
        return CAMCORE_OK;
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_initTime)
            .count();
    // This is exponential decay towards the set point. With the defaults 25, -10 and 60000 ms,
    // after 60 s the result is -10 + 35 × e^-1, about 2.9 °C.
    const double span = m_config.ambient - m_config.setpoint;
    *celsius =
        static_cast<float>(m_config.setpoint + span * std::exp(-elapsedMs / m_config.coolMs));
    return CAMCORE_OK;
}

int Simulator::rawSize(int* width, int* height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (width == nullptr || height == nullptr) {
        return CAMCORE_E_ARGUMENT;
    }
    // Integer division gives the size, so 512 × 384 at resolution 1 is 256 × 192. The return value
    // is the frame's byte count at the current binning and depth.
    const int binning = binningOf(m_resolution);
    *width = m_config.width / binning;
    *height = m_config.height / binning;
    return static_cast<int>(rawFrameBytes(m_config, binning, m_bits));
}

int Simulator::sizeAt(int index, int* width, int* height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reports the size for any resolution index without changing the current one.
    if (index < CAMCORE_RES_1X1 || index > CAMCORE_RES_4X4) {
        return CAMCORE_E_ARGUMENT;
    }
    *width = m_config.width / binningOf(index);
    *height = m_config.height / binningOf(index);
    return CAMCORE_OK;
}

bool Simulator::blotLightOn() {
    // The override wins. Otherwise the world file is re-read on each call, and its first line
    // starting with "blot=" decides, where only exactly "1" means on. A missing file or a missing
    // line means off.
    if (m_blotOverride >= 0) {
        return m_blotOverride != 0;
    }
    if (m_config.worldFile.empty()) {
        return false;
    }
    std::ifstream world(m_config.worldFile);
    std::string line;
    while (std::getline(world, line)) {
        if (line.rfind("blot=", 0) == 0) {
            return line.substr(5) == "1";
        }
    }
    return false;
}

int Simulator::readFrame(void* buffer, int size) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (buffer == nullptr || size < 0) {
        return CAMCORE_E_ARGUMENT;
    }
    // The lock is dropped before the pause so that other calls proceed. This check comes before
    // the buffer-size check, so a small buffer while suspended reports CAMCORE_E_NOT_RUNNING.
    if (!m_running) {
        lock.unlock();
        std::this_thread::sleep_for(kIdleReadPause);
        return CAMCORE_E_NOT_RUNNING;
    }
    Exposure exposure;
    exposure.binning = binningOf(m_resolution);
    exposure.bits = m_bits;
    exposure.exposureMs = m_exposureMs;
    exposure.gain = m_gain;
    exposure.blackLevel = m_blackLevel;
    exposure.flip = m_flip;
    // Settings and configuration are copied so that synthesis outside the lock uses values that
    // cannot change under it.
    const SimConfig config = m_config;
    if (static_cast<size_t>(size) < rawFrameBytes(config, exposure.binning, exposure.bits)) {
        return CAMCORE_E_BUFFER;
    }
    const uint64_t generation = m_generation;
    // exposure × time_scale, capped at max_wait_ms. 5000 ms at scale 1 with a cap of 3000 waits
    // 3000 ms.
    const double waitMs =
        std::min<double>(config.maxWaitMs, exposure.exposureMs * config.timeScale);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(static_cast<int64_t>(waitMs * 1000.0));
    const auto interrupted = [&] { return m_generation != generation; };
    // Ends early only when the generation changes. The predicate absorbs spurious wakeups.
    m_changed.wait_until(lock, deadline, interrupted);
    // The stall is checked only after the exposure wait. m_readsStalled counts the readers parked
    // here for camsim_reads_stalled.
    if (m_stalled) {
        ++m_readsStalled;
        m_changed.wait(lock, [&] { return interrupted() || !m_stalled; });
        --m_readsStalled;
    }
    if (interrupted()) {
        // exit, suspend and resetAll clear m_running and yield CAMCORE_E_NOT_RUNNING. reset while
        // running yields CAMCORE_E_DEVICE.
        return m_running ? CAMCORE_E_DEVICE : CAMCORE_E_NOT_RUNNING;
    }
    exposure.blotLight = blotLightOn();
    // The frame number is taken under the lock, so each frame gets a distinct number even if a
    // later check discards the frame.
    const uint32_t number = ++m_frameNumber;
    lock.unlock();

    std::vector<uint8_t> frame;
    synthesiseFrame(config, exposure, number, &frame);

    lock.lock();
    // The lock was dropped during synthesis, so the generation is checked again. A discarded frame
    // still used up its number.
    if (m_generation != generation) {
        return m_running ? CAMCORE_E_DEVICE : CAMCORE_E_NOT_RUNNING;
    }
    std::memcpy(buffer, frame.data(), frame.size());
    ++m_grabbed;
    noteFrame(exposure);
    return CAMCORE_OK;
}

void Simulator::noteFrame(const Exposure& exposure) {
    // A bounded history, oldest first. Beyond kFrameRecordLimit, the oldest entry goes.
    m_frameExposures.emplace_back(static_cast<float>(exposure.exposureMs), exposure.gain);
    if (m_frameExposures.size() > kFrameRecordLimit) {
        m_frameExposures.pop_front();
    }
}

int Simulator::validFrame(const uint8_t* raw, size_t* bytes) const {
    // Header layout: the frame number in bytes 0 to 3, width in bytes 4 and 5, height in bytes 6
    // and 7, bits per sample in byte 8, byte 9 equal to 1, the magic in bytes 10 and 11, and the
    // header length in bytes 12 and 13. 16-bit fields are little-endian.
    if (get16(raw + 10) != CAMCORE_FRAME_MAGIC || get16(raw + 12) != CAMCORE_HEADER_LENGTH ||
        raw[9] != 1 || (raw[8] != 8 && raw[8] != 16)) {
        return CAMCORE_E_ARGUMENT;
    }
    const size_t width = get16(raw + 4);
    const size_t height = get16(raw + 6);
    // A 16-bit frame of 512 × 384 is the header plus 393216 bytes. It must not exceed the
    // full-resolution 16-bit frame size.
    const size_t total = CAMCORE_HEADER_LENGTH + width * height * (raw[8] == 8 ? 1 : 2);
    if (width == 0 || height == 0 || total > rawFrameBytes(m_config, 1, 16)) {
        return CAMCORE_E_ARGUMENT;
    }
    *bytes = total;
    return CAMCORE_OK;
}

int Simulator::decode(const void* raw, void* image) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (raw == nullptr || image == nullptr) {
        return CAMCORE_E_ARGUMENT;
    }
    const auto* frame = static_cast<const uint8_t*>(raw);
    size_t bytes = 0;
    const int valid = validFrame(frame, &bytes);
    if (valid != CAMCORE_OK) {
        return valid;
    }
    // The decoded image has the raw frame's layout: grey samples after the
    // same header.
    std::memmove(image, raw, bytes);
    ++m_decoded;
    // The frame number is rebuilt from two little-endian halves: bytes 0 and 1 low, bytes 2 and 3
    // high.
    m_lastDecoded = get16(frame) | (get16(frame + 2) << 16);
    return CAMCORE_OK;
}

int Simulator::flatField(void* raw, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (raw == nullptr) {
        return CAMCORE_E_ARGUMENT;
    }
    size_t bytes = 0;
    // Only the header is validated, and the samples are never touched.
    const int valid = validFrame(static_cast<const uint8_t*>(raw), &bytes);
    if (valid != CAMCORE_OK) {
        return valid;
    }
    // The simulated sensor is evenly lit and evenly sensitive: its flat
    // field is 1 everywhere, so the correction leaves the samples as they are.
    (void)on;
    return CAMCORE_OK;
}

void Simulator::journal(const std::string& line) {
    // Takes the lock itself, so callers must not already hold it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.push_back(line);
    if (m_journal.size() > kJournalLimit) {
        m_journal.pop_front();
    }
}

// Ends the library as exit does and also lifts the stall, so parked reads wake and fail.
// m_readsStalled is left for those readers to decrement. Settings and m_frameNumber wait for the
// next init.
void Simulator::resetAll(const std::string& config) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = false;
    m_running = false;
    m_stalled = false;
    ++m_generation;
    m_changed.notify_all();
    m_configText = config;
    m_config = parseSimConfig(config);
    m_blotOverride = -1;
    m_grabbed = 0;
    m_decoded = 0;
    m_lastDecoded = 0;
    m_frameExposures.clear();
    m_failures.clear();
    m_journal.clear();
}

void Simulator::fail(const std::string& function, int count, int code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Count 0 erases the entry. Any other count replaces an earlier entry for the same function.
    if (count == 0) {
        m_failures.erase(function);
        return;
    }
    m_failures[function] = Failure{count, code};
}

void Simulator::stallReads(bool stalled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stalled = stalled;
    // The notify makes parked reads re-check the stall flag.
    m_changed.notify_all();
}

void Simulator::setBlotLightOverride(int on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Normalised to -1 (use the world file), 0 or 1.
    m_blotOverride = on < 0 ? -1 : (on != 0 ? 1 : 0);
}

std::string Simulator::journalText() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text;
    for (const std::string& line : m_journal) {
        text += line;
        // Each line is followed by a newline, including the last.
        text += '\n';
    }
    return text;
}

void Simulator::clearJournal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.clear();
}

int Simulator::framesGrabbed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_grabbed;
}

int Simulator::readsStalled() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_readsStalled;
}

int Simulator::framesDecoded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decoded;
}

unsigned Simulator::lastDecodedFrame() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastDecoded;
}

int Simulator::frameExposures(float* exposures, int* gains, int capacity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int count = static_cast<int>(m_frameExposures.size());
    // Copies oldest first, up to the smaller of count and capacity. Either array may be null, a
    // capacity of 0 or less copies nothing, and the total count is always returned.
    for (int i = 0; i < std::min(count, capacity); ++i) {
        if (exposures != nullptr) {
            exposures[i] = m_frameExposures[i].first;
        }
        if (gains != nullptr) {
            gains[i] = m_frameExposures[i].second;
        }
    }
    return count;
}

}  // namespace camsim
