/*
 * Writes one AVI file through plat::AviWriter. Open takes the stream format and the padded row
 * layout from the given bitmap header, picks compressor options from the chooser or the registry,
 * and for a preview starts one of three writers: mapped pages, direct writes through a queue, or
 * buffered writes through a queue. Preview frames then arrive through WriteNextFrame and explicit
 * frames through AddFrame. End, Close and Discard all lead to a closing step guarded by
 * m_FileMutex and m_bClosed, so the file is finished once; Close and Discard first join End's
 * thread.
 */
#include "acquisition/recording/AviRecording.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "ZDQApi.h"
#include "acquisition/recording/ZDQReg.h"
#include "platform/WideText.h"

namespace {

// Open refuses lower rates; its negated comparison also refuses NaN.
constexpr float kMinRate = 0.01f;
// The stream's rate is dwRate / dwScale, so 30 frames a second is stored as 3000 / 100.
constexpr uint32_t kScale = 100;
// Flags of the chooser when the registry holds no options.
constexpr uint32_t kRegistryChooserFlags =
    plat::kChooseKeyFrame | plat::kChooseDataRate | plat::kChoosePreview;

// The DWORD values of the key, in the order of the options block.
struct DwordField {
    const char* pszName;
    // A pointer to member, so one loop can read or write every DWORD field of an options block
    // through the same table.
    uint32_t plat::AviCompressOptions::*pField;
};
// ReadRegistryOptions and StoreOptions both walk this table, so the names read and the names
// written stay the same.
const DwordField kDwordFields[] = {
    {"fccType", &plat::AviCompressOptions::fccType},
    {"fccHandler", &plat::AviCompressOptions::fccHandler},
    {"dwKeyFrameEvery", &plat::AviCompressOptions::dwKeyFrameEvery},
    {"dwQuality", &plat::AviCompressOptions::dwQuality},
    {"dwBytesPerSecond", &plat::AviCompressOptions::dwBytesPerSecond},
    {"dwFlags", &plat::AviCompressOptions::dwFlags},
    {"dwInterleaveEvery", &plat::AviCompressOptions::dwInterleaveEvery},
};

// The rate in hundredths, truncated (in float arithmetic, so that 0.01 gives
// 1), saturating.
uint32_t RateTimesScale(float fRate) {
    // The product is taken in float before widening; for example, 30.0 gives 3000.
    const double dRate = std::floor(static_cast<double>(fRate * static_cast<float>(kScale)));
    // The comparison is done in double because converting a value at or above 2^32 to uint32_t
    // would be undefined; very high rates clamp to UINT32_MAX.
    return dRate >= static_cast<double>(std::numeric_limits<uint32_t>::max())
               ? std::numeric_limits<uint32_t>::max()
               : static_cast<uint32_t>(dRate);
}

// How often frames left out are logged at most.
constexpr auto kLeftOutLogInterval = std::chrono::seconds(1);

// Guards g_Hooks. Each recording copies the hooks once, in its constructor, so a later
// SetWriterHooks never changes a recording that already exists.
std::mutex g_HooksMutex;
CAviRecording::WriterHooks g_Hooks;

}  // namespace

void CAviRecording::SetWriterHooks(const WriterHooks& hooks) {
    std::lock_guard<std::mutex> lock(g_HooksMutex);
    g_Hooks = hooks;
}

CAviRecording::CAviRecording(CLog* pLog, uint64_t nMaxFileBytes)
    : m_pLog(pLog), m_Writer(nMaxFileBytes) {
    std::lock_guard<std::mutex> lock(g_HooksMutex);
    m_Hooks = g_Hooks;
}

// Joins End's thread, which runs FinishFile on this object, before any member is destroyed.
CAviRecording::~CAviRecording() {
    m_Closer.Join(plat::kInfinite);
}

// biSize 40 is the header's byte size. All 256 grey entries are filled for every bit count, but
// only an 8-bit format sets biClrUsed, so Open copies the palette only then.
PlatBitmapInfo CAviRecording::ExplicitFormat(int nWidth, int nHeight, int nBitCount) {
    PlatBitmapInfo info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<uint16_t>(nBitCount);
    info.bmiHeader.biCompression = PLAT_BI_RGB;
    info.bmiHeader.biClrUsed = nBitCount == 8 ? 256 : 0;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        info.bmiColors[i] = PlatRgbQuad{v, v, v, 0};
    }
    return info;
}

int CAviRecording::Open(const wchar_t* pszFile, float fRate, const PlatBitmapInfo& format,
                        Options options, bool bPreview) {
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(fRate >= kMinRate)) {
        return RET_FAIL;
    }
    if (plat::VideoServicesVersion() < plat::kVideoServicesVersion) {
        return RET_NOTSUPPORT;
    }
    if (pszFile == nullptr) {
        return RET_FAIL;
    }
    // The frames come with their rows back to back; the file stores them
    // padded, and its sizes count the padding.
    m_Rows = DibRows::Of(format.bmiHeader.biWidth, format.bmiHeader.biHeight,
                         format.bmiHeader.biBitCount);
    // Zero when the width or height is not positive or the bit count is below 8. The upper bound
    // applies because biSizeImage is 32 bits.
    if (m_Rows.StoredBytes() == 0 || m_Rows.StoredBytes() > UINT32_MAX) {
        return RET_PARAMERROR;
    }
    // A caller's frame whose rows need padding is laid out here before it is
    // written; a preview's frames are laid out by its writers.
    try {
        // For example, width 3 at 24 bits gives 9-byte rows stored as 12, so the buffer holds 12
        // bytes per row. At width 4 the rows need no padding, the buffer stays empty, and AddFrame
        // writes the caller's data as it is.
        m_Stored.assign(
            !bPreview && m_Rows.Padded() ? static_cast<size_t>(m_Rows.StoredBytes()) : 0, 0);
    } catch (const std::bad_alloc&) {
        return RET_MALLOCFAIL;
    }
    // A copy, so the caller's format is left unchanged.
    PlatBitmapInfo stored = format;
    PlatDibHeader& header = stored.bmiHeader;
    header.biSizeImage = static_cast<uint32_t>(m_Rows.StoredBytes());
    // bmiColors holds 256 entries, as ExplicitFormat's loop shows, so a larger biClrUsed is
    // clamped to 256.
    const uint32_t nPalette = header.biClrUsed <= 256 ? header.biClrUsed : 256;
    for (uint32_t i = 0; i < nPalette; ++i) {
        stored.bmiColors[i].rgbReserved = 0;
    }
    plat::AviStreamFormat stream;
    stream.nWidth = header.biWidth;
    stream.nHeight = header.biHeight;
    stream.dwScale = kScale;
    stream.dwRate = RateTimesScale(fRate);
    stream.dwSuggestedBufferSize = header.biSizeImage;
    const auto* pFormat = reinterpret_cast<const uint8_t*>(&stored);
    // The stream's format block is the 40-byte header plus 4 bytes per palette entry; an 8-bit
    // format with 256 entries gives 1064 bytes.
    stream.bitmapInfo.assign(pFormat, pFormat + 40 + 4 * nPalette);
    const std::string path = plat::Utf8FromWide(pszFile);
    if (!m_Writer.Create(path, stream)) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**AVI file cannot be created: %ls", pszFile);
        return RET_FAIL;
    }
    plat::AviCompressOptions chosen;
    bool bStore = false;
    // Both the option choice and the availability check come after the file exists, so a failure
    // in either discards it.
    if (!ChooseOptions(options, chosen, bStore) || !plat::AviCompressorAvailable(chosen)) {
        m_Writer.Discard();
        return RET_FAIL;
    }
    // bStore is set only when the chooser ran, so options just read from the registry are not
    // written back.
    if (bStore) {
        StoreOptions(chosen);
    }
    // Set before StartPreviewWriter, whose writers read m_nFrameBytes and m_nAviFrameIndex.
    m_bPreview = bPreview;
    m_nWidth = header.biWidth;
    m_nHeight = header.biHeight;
    m_nBitCount = header.biBitCount;
    m_nFrameBytes = header.biSizeImage;
    m_nAviFrameIndex = 0;
    // Both clocks start at open, so the stall bound counts from here until the first frame is
    // taken.
    m_LastTaken = m_LastLeftOutLog = Clock::now();
    if (bPreview && !StartPreviewWriter()) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**AVI writer cannot be started.");
        m_Writer.Discard();
        return RET_FAIL;
    }
    return RET_SUCCESS;
}

bool CAviRecording::StartPreviewWriter() {
    if (!m_Writer.ReserveFrames(m_nFrameBytes)) {
        return false;
    }
    // m_bMapped also tells WriteNextFrame which writer to push to.
    m_bMapped = m_Writer.MapFrames(m_nFrameBytes);
    if (m_bMapped) {
        return m_Mapped.Start(m_Writer, m_Rows, [this] { BeforeWrite(); });
    }
    // On disk the writer thread writes past the page cache where it can,
    // each frame straight from the buffer it was copied into.
    if (m_Writer.DirectFrames(m_nFrameBytes)) {
        // Buffer sizes and alignment come from the writer, and leadOf returns the lead the writer
        // asks for in front of each frame.
        CAviFrameQueue::Layout layout;
        layout.nBufferBytes = m_Writer.DirectBufferBytes();
        layout.nAlign = plat::AviWriter::kDirectBlockBytes;
        layout.leadOf = [this](uint64_t nFrame) { return m_Writer.DirectFrameLead(nFrame); };
        return m_Queue.Start(
            m_Rows,
            [this](uint8_t* pFrame) {
                BeforeWrite();
                return m_Writer.WriteDirectFrame(pFrame);
            },
            std::move(layout));
    }
    // Buffered fallback: the sample index advances only after a successful write, so the writer's
    // next sample stays the one that failed.
    return m_Queue.Start(m_Rows, [this](const uint8_t* pFrame) {
        BeforeWrite();
        if (!m_Writer.WriteFrame(m_nAviFrameIndex, pFrame, m_nFrameBytes, true)) {
            return false;
        }
        ++m_nAviFrameIndex;
        return true;
    });
}

// Registry with a key present gives the stored options and no store. Registry without a key runs
// the chooser with kRegistryChooserFlags. Dialog runs it with no flags. The chooser's result is
// stored in both cases where it runs. False when the registry read or the chooser fails.
bool CAviRecording::ChooseOptions(Options options, plat::AviCompressOptions& chosen, bool& bStore) {
    if (options == Options::Registry) {
        bool bFound = false;
        if (!ReadRegistryOptions(chosen, bFound)) {
            return false;
        }
        if (bFound) {
            bStore = false;
            return true;
        }
        bStore = true;
        return plat::ChooseAviCompressor(chosen, kRegistryChooserFlags);
    }
    bStore = true;
    return plat::ChooseAviCompressor(chosen, 0);
}

// The options of an earlier choice. A missing DWORD value is created as 0;
// missing format and parameter blocks are created zero-filled.
bool CAviRecording::ReadRegistryOptions(plat::AviCompressOptions& options, bool& bFound) {
    CZDQReg reg;
    // Reset first, so a missing key yields default options and bFound false, with success.
    options = plat::AviCompressOptions{};
    bFound = reg.Open() == 0;
    if (!bFound) {
        return true;
    }
    for (const DwordField& field : kDwordFields) {
        const std::optional<uint32_t> value = reg.QueryDword(field.pszName);
        options.*field.pField = value.value_or(0);
        if (!value) {
            reg.SetDword(field.pszName, 0);
        }
    }
    uint32_t nSizes[2] = {};
    const char* const kSizeNames[2] = {"cbFormat", "cbParms"};
    for (int i = 0; i < 2; ++i) {
        const std::optional<uint32_t> value = reg.QueryDword(kSizeNames[i]);
        nSizes[i] = value.value_or(0);
        if (!value) {
            reg.SetDword(kSizeNames[i], 0);
        }
        // Checked before anything is sized from the value, so a stored size above 64 KiB allocates
        // nothing and fails the open.
        if (nSizes[i] > kMaxOptionBlockBytes) {
            LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**Compressor option block too large: %u",
                     nSizes[i]);
            return false;
        }
    }
    options.format.assign(nSizes[0], 0);
    options.parms.assign(nSizes[1], 0);
    // The buffers start zero-filled and the query results are not checked.
    reg.QueryBinary("lpFormat", options.format.data(), nSizes[0]);
    reg.QueryBinary("lpParms", options.parms.data(), nSizes[1]);
    return true;
}

void CAviRecording::StoreOptions(const plat::AviCompressOptions& options) {
    CZDQReg reg;
    // A failed store is only logged; the recording still opens with the chosen options.
    if (reg.Create() != 0) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**Compressor options cannot be stored.");
        return;
    }
    for (const DwordField& field : kDwordFields) {
        reg.SetDword(field.pszName, options.*field.pField);
    }
    // The sizes are stored so that ReadRegistryOptions can size its buffers before it reads the
    // blocks.
    reg.SetDword("cbFormat", static_cast<uint32_t>(options.format.size()));
    reg.SetDword("cbParms", static_cast<uint32_t>(options.parms.size()));
    reg.SetBinary("lpFormat", options.format.data(), static_cast<uint32_t>(options.format.size()));
    reg.SetBinary("lpParms", options.parms.data(), static_cast<uint32_t>(options.parms.size()));
}

void CAviRecording::BeforeWrite() const {
    if (m_Hooks.pfBeforeWrite != nullptr) {
        m_Hooks.pfBeforeWrite(m_Hooks.pUser);
    }
}

// A taken frame resets the stall clock, and a failed push ends the recording. Otherwise the frame
// is counted as left out, and the recording ends if nothing has been taken within nStallMs.
CAviRecording::Shown CAviRecording::WriteNextFrame(const uint8_t* pFrame, int nWidth, int nHeight,
                                                   int nBitCount) {
    if (m_bEnded) {
        return Shown::kEnded;
    }
    // A format change ends the recording for good; later frames get kEnded from the first check.
    if (nWidth != m_nWidth || nHeight != m_nHeight || nBitCount != m_nBitCount) {
        m_bEnded = true;
        return Shown::kEnded;
    }
    bool bTaken = false;
    bool bFailed = false;
    if (m_bMapped) {
        const CAviMappedFrames::Pushed pushed = m_Mapped.Push(pFrame);
        bTaken = pushed == CAviMappedFrames::Pushed::kWritten;
        bFailed = pushed == CAviMappedFrames::Pushed::kFailed;
    } else {
        const CAviFrameQueue::Pushed pushed = m_Queue.Push(pFrame);
        bTaken = pushed == CAviFrameQueue::Pushed::kQueued;
        bFailed = pushed == CAviFrameQueue::Pushed::kFailed;
    }
    const Clock::time_point now = Clock::now();
    if (bTaken) {
        m_LastTaken = now;
        return Shown::kTaken;
    }
    if (bFailed) {
        m_bEnded = true;
        return Shown::kEnded;
    }
    const uint32_t nLeftOut = ++m_nLeftOut;
    // With the default 5000 ms, frames left out for 5 seconds after the last taken one (or after
    // Open, if none was taken) end the recording.
    if (now - m_LastTaken >= std::chrono::milliseconds(m_Hooks.nStallMs)) {
        LogPrint(m_pLog, LOGLEVEL_ERROR,
                 L"ZDQAPI::**AVI writer took no frame for %u ms, %u frames left out.",
                 m_Hooks.nStallMs, nLeftOut);
        m_bEnded = true;
        return Shown::kEnded;
    }
    // At most one log a second, reporting only the frames since the last log. For example, with 12
    // left out and 7 already reported, the log says 5.
    if (now - m_LastLeftOutLog >= kLeftOutLogInterval) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**AVI writer behind, %u frames left out.",
                 nLeftOut - m_nLeftOutLogged);
        // FinishFile reports whatever remains above this count.
        m_nLeftOutLogged = nLeftOut;
        m_LastLeftOutLog = now;
    }
    return Shown::kLeftOut;
}

int CAviRecording::AddFrame(const void* pData, int nPosition, int nWidth, int nHeight,
                            int nBitCount) {
    // The lock keeps a frame from being written while FinishFile or Discard closes the file.
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_bClosed) {
        return RET_NOTSUPPORT;
    }
    if (pData == nullptr || nWidth != m_nWidth || nHeight != m_nHeight ||
        nBitCount != m_nBitCount) {
        return RET_PARAMERROR;
    }
    // Positions may skip ahead but never go back below the writer's next position.
    if (nPosition < m_Writer.NextPosition()) {
        return RET_FAIL;
    }
    const void* pStored = pData;
    if (m_Rows.Padded()) {
        m_Rows.Store(m_Stored.data(), static_cast<const uint8_t*>(pData),
                     [](uint8_t* pTo, const uint8_t* pFrom, size_t nBytes) {
                         std::memcpy(pTo, pFrom, nBytes);
                     });
        pStored = m_Stored.data();
    }
    // On failure the file stays open until End, Close or Discard; only m_bEnded is set.
    if (!m_Writer.WriteFrame(nPosition, pStored, m_nFrameBytes, true)) {
        m_bEnded = true;
        return RET_FAIL;
    }
    return RET_SUCCESS;
}

void CAviRecording::End(std::function<void()> onClosed) {
    // A second End while the first is running is ignored, and its onClosed is dropped.
    if (m_Closer.Running()) {
        return;
    }
    // Set first, so WriteNextFrame returns kEnded at once.
    m_bEnded = true;
    {
        std::lock_guard<std::mutex> lock(m_FileMutex);
        m_OnClosed = std::move(onClosed);
    }
    m_Closer.Start([this] { FinishFile(); });
}

void CAviRecording::Close() {
    // If End's thread already closed the file, FinishFile returns at its m_bClosed check.
    m_Closer.Join(plat::kInfinite);
    FinishFile();
}

void CAviRecording::FinishFile() {
    // m_OnClosed runs with this mutex held, so it must not call AddFrame, Close or Discard, each
    // of which locks it again.
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    // A failed write has already ended the file.
    m_Mapped.Finish();
    m_Queue.Finish();
    if (!m_Writer.Close()) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**AVI file not completed.");
    }
    if (m_nLeftOut > m_nLeftOutLogged) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::**AVI writer behind, %u frames left out.",
                 m_nLeftOut - m_nLeftOutLogged);
    }
    if (m_OnClosed) {
        m_OnClosed();
    }
}

// m_bClosed is set here so that a later Close or End finds the file already done.
void CAviRecording::Discard() {
    m_Closer.Join(plat::kInfinite);
    std::lock_guard<std::mutex> lock(m_FileMutex);
    m_bClosed = true;
    m_Mapped.Finish();
    m_Queue.Finish();
    m_Writer.Discard();
}
