// The preview: live frames of the preview field of view drawn into the
// caller's window and handed to the preview callbacks. The serial engine
// catches, converts and draws each frame on one thread; the parallel engine
// catches on one thread and converts and draws on another, handing frames
// over through a ring of buffers (the show thread always shows the newest
// frame). A timer measures the frame rates every two seconds.
//
// Stopping never frees what a preview thread may still use: the threads are
// asked to end, the pending frame read is ended, and a stop waits for them.
// Every wait inside the threads is bounded (frame reads by the capture
// time-out), so a stop always returns.
//
// Starts, stops, pauses and resumes run under the device's control lock, so
// calls from several threads take their turns: a stop that another call
// already runs is waited for and then finds the preview stopped. The
// preview's own threads (its callbacks) get RET_STREAMNOTSTOP instead: a stop
// waits for them, and a pause for their acknowledgement.
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>

#include "ZDQApi.h"
#include "capability/DeviceType.h"
#include "device/Device.h"
#include "platform/Time.h"

namespace {
// Waits of the preview threads.
constexpr uint32_t kPausedWaitMs = 1000;  // parked at the pause gate
constexpr uint32_t kSlotWaitMs = 1000;    // for a free ring slot
constexpr uint32_t kReadyWaitMs = 50;     // for a filled ring slot
constexpr uint32_t kCaptureExitWaitMs = 1000;
constexpr uint32_t kThreadExitWaitMs = 5000;
// Pause between two redraws of the paused frame on the show thread.
constexpr uint32_t kPausedRedrawMs = 50;
// Wait of a catching thread after a frame that failed, before its next read:
// a call that waits for the bus gets it in between.
constexpr uint32_t kFailedFrameBackOffMs = 10;
// A pause waits for the catching thread to finish the frame it reads (at
// most a capture time-out) and the recovery a failed read runs, and parks
// it: two capture time-outs and this much.
constexpr uint64_t kPauseSlackMs = 1000;
// A frame the catching thread has not received this long after a pause was
// asked for is not waited for: its read is ended (the camera sends the
// transfer's end), and ended again after as long while the thread still
// catches (an end sent just before its read began misses it).
constexpr uint32_t kPauseFrameGraceMs = 500;
// Pause after a preview restarts, before the caller goes on.
constexpr uint32_t kRestartPauseMs = 10;
// A preview that restarts paused waits this long at most for a frame of the
// new stream, polling at the shorter pace.
constexpr uint32_t kFirstFrameWaitMs = 5000;
constexpr uint32_t kFirstFramePollMs = 5;

// Resizes a buffer without throwing: false when memory is lacking.
bool Allocate(std::vector<uint8_t>& buffer, size_t nBytes) {
    try {
        buffer.assign(nBytes, 0);
        return true;
    } catch (const std::bad_alloc&) {
        buffer.clear();
        return false;
    }
}

// Bytes of each buffer a preview catches its frames into and shows them
// from: a frame of the record as caught, and no fewer than the frame as it
// is drawn. A raw frame is drawn from the buffer it was caught into, as a
// bitmap of 8-bit pixels whose rows are padded to 4 bytes: a frame whose
// width is no multiple of 4 is drawn from more bytes than it has.
size_t PreviewBufferBytes(const FieldOfView& fov) {
    const size_t nDrawnRow = (static_cast<size_t>(fov.nWidth) + 3) / 4 * 4;
    return std::max<size_t>(fov.ulTotalBytes, nDrawnRow * static_cast<size_t>(fov.nHeight));
}

// The converted (4 bytes a pixel) and the shown raw frame's buffers beside
// the frames caught into, in frame buffers.
constexpr uint64_t kShownBuffersInFrames = 5;

// Bytes of all the buffers of a preview that catches into nCaughtBuffers
// frame buffers of nBytes (the parallel engine's ring slots, or the serial
// engine's one raw frame).
uint64_t PreviewMemoryBytes(int nCaughtBuffers, size_t nBytes) {
    return (static_cast<uint64_t>(nCaughtBuffers) + kShownBuffersInFrames) * nBytes;
}

// Makes the frame buffers of a preview that catches into nCaughtBuffers
// buffers of nBytes (ring slots for the parallel engine, else the raw frame)
// and the shown frames' buffers; false, with none of them kept, when memory
// is lacking.
bool AllocateBuffers(PreviewState::Buffers& buffers, bool bParallel, int nCaughtBuffers,
                     size_t nBytes) {
    bool bMade = true;
    if (bParallel) {
        for (int i = 0; bMade && i < nCaughtBuffers; ++i) {
            auto pSlot = std::unique_ptr<PreviewState::Slot>(new (std::nothrow) PreviewState::Slot);
            bMade = pSlot && Allocate(pSlot->frame, nBytes);
            buffers.slots.push_back(std::move(pSlot));
        }
    } else {
        bMade = Allocate(buffers.rawBuffer, nBytes);
    }
    if (bMade && Allocate(buffers.rgbBuffer, 4 * nBytes) && Allocate(buffers.shownRaw, nBytes)) {
        buffers.nFrameBytes = nBytes;
        return true;
    }
    buffers.slots.clear();
    buffers.rawBuffer = std::vector<uint8_t>();
    buffers.rgbBuffer = std::vector<uint8_t>();
    buffers.shownRaw = std::vector<uint8_t>();
    return false;
}
}  // namespace

int CDevice::StartPreview(bool bParallel) {
    return bParallel ? StartPreviewParallel() : StartPreviewSerial();
}

int CDevice::StopPreview(bool bParallel, bool bRestoreCapture) {
    return bParallel ? StopPreviewParallel(bRestoreCapture) : StopPreviewSerial(bRestoreCapture);
}

bool CDevice::OnPreviewThread() const {
    return m_Preview.serialThread.InBody() || m_Preview.captureThread.InBody() ||
           m_Preview.showThread.InBody();
}

uint64_t CDevice::PreviewBuffersBytes(int nSlots, const FieldOfView& fov) const {
    return PreviewMemoryBytes(m_Preview.bParallel ? nSlots : 1, PreviewBufferBytes(fov));
}

int CDevice::CheckPreviewBuffers(uint64_t nBytes) {
    if (m_Preview.buffers.memory.Fits(nBytes)) {
        return RET_SUCCESS;
    }
    LogPrint(m_pLog, LOGLEVEL_ERROR,
             L"ZDQAPI::Preview change refused. (Buffers of %llu bytes do not fit)",
             static_cast<unsigned long long>(nBytes));
    return RET_MALLOCFAIL;
}

int CDevice::MakePreviewBuffers(bool bParallel, int nSlots, const FieldOfView& fov,
                                PreviewState::Buffers& buffers) {
    const int nCaught = bParallel ? nSlots : 1;
    const size_t nBytes = PreviewBufferBytes(fov);
    const uint64_t nTotal = PreviewMemoryBytes(nCaught, nBytes);
    if (!buffers.memory.Claim(nTotal)) {
        LogPrint(m_pLog, LOGLEVEL_ERROR,
                 L"ZDQAPI::Preview buffers refused. (%d x %llu bytes and the shown frames do "
                 L"not fit)",
                 nCaught, static_cast<unsigned long long>(nBytes));
        return RET_MALLOCFAIL;
    }
    if (PreviewBuffersFailForTests(nTotal) ||
        !AllocateBuffers(buffers, bParallel, nCaught, nBytes)) {
        buffers.memory.Release();
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::Preview buffers could not be made. (%llu bytes)",
                 static_cast<unsigned long long>(nTotal));
        return RET_MALLOCFAIL;
    }
    buffers.memory.MarkMade();
    return RET_SUCCESS;
}

bool CDevice::InstallPreviewBuffers(PreviewState::Buffers& buffers) {
    plat::CriticalSectionLock bayer(m_BayerLock);
    if (PreviewBufferBytes(m_Fov[kPreviewFov]) > buffers.nFrameBytes) {
        return false;  // made for smaller frames than the preview record's
    }
    m_PreviewFrame = m_Fov[kPreviewFov];
    m_Preview.buffers.Swap(buffers);
    m_Preview.bShowsRaw = false;
    return true;
}

void CDevice::TakePreviewBuffers(PreviewState::Buffers& buffers) {
    plat::CriticalSectionLock bayer(m_BayerLock);
    m_Preview.buffers.Swap(buffers);
    m_Preview.bShowsRaw = false;
}

int CDevice::StartEngine(bool bParallel, PreviewState::Buffers& buffers) {
    return bParallel ? StartParallelEngine(buffers) : StartSerialEngine(buffers);
}

int CDevice::StopEngine(bool bParallel, bool bRestoreCapture, PreviewState::Buffers& kept) {
    return bParallel ? StopParallelEngine(bRestoreCapture, kept)
                     : StopSerialEngine(bRestoreCapture, kept);
}

int CDevice::ChangePreviewFrames(int nSlots, const FieldOfView& fov,
                                 const std::function<int()>& change,
                                 const std::function<void()>& undoChange) {
    const int nStatusBefore = m_Preview.nStatus;
    const bool bParallel = m_Preview.bParallel;
    PreviewState::Buffers next;
    const int nMade = MakePreviewBuffers(bParallel, nSlots, fov, next);
    if (nMade != RET_SUCCESS) {
        return nMade;
    }
    PreviewState::Buffers ranOn;
    StopEngine(bParallel, false, ranOn);
    int nRet = change();
    if (nRet == RET_SUCCESS) {
        nRet = StartEngine(bParallel, next);
        if (nRet == RET_SUCCESS) {
            return PauseLikeBefore(nStatusBefore);
        }
    }
    // The change is taken back and the preview runs on as before it, on the
    // buffers it ran on; the caller learns why the change could not be made.
    undoChange();
    if (StartEngine(bParallel, ranOn) == RET_SUCCESS) {
        PauseLikeBefore(nStatusBefore);
    }
    return nRet;
}

int CDevice::PauseLikeBefore(int nStatusBefore) {
    if (nStatusBefore != PreviewState::kPaused) {
        return RET_SUCCESS;
    }
    // The frame shown while paused is one of the new stream.
    const uint32_t dwStart = plat::TickCount();
    const uint32_t dwBound = std::min(CaptureTimeOut(), kFirstFrameWaitMs);
    while (m_Preview.nShownTotal == 0 && plat::TickCount() - dwStart < dwBound) {
        plat::SleepMs(kFirstFramePollMs);
    }
    // In the caller's turn; a preview that captures paused runs on after them.
    return PauseEngine();
}

void CDevice::AbandonPreviewStart(int nActiveFovBefore, PreviewState::Buffers& buffers) {
    SaveCallbacksForStop();
    SelectFieldOfView(nActiveFovBefore);
    TakePreviewBuffers(buffers);
}

void CDevice::BeginPreviewRun() {
    m_Preview.pause.Reset();
    {
        plat::CriticalSectionLock callbacks(m_CallbackLock);
        m_Preview.pfCallback = m_Preview.pfCallbackSaved;
        m_Preview.pfCallbackEx = m_Preview.pfCallbackExSaved;
    }
    EmptyFrameBuffer();
}

void CDevice::StartFrameRateTimer() {
    const uint32_t dwNow = plat::TickCount();
    m_Preview.dwWindowStart = dwNow;
    m_Preview.dwLastTick = dwNow;
    m_Preview.nCaughtTotal = 0;
    m_Preview.nShownTotal = 0;
    m_Preview.nCaughtWindow = 0;
    m_Preview.nShownWindow = 0;
    m_Preview.fCaptureFrameRate = 0.0f;
    m_Preview.fShowFrameRate = 0.0f;
    m_Preview.frameRateTimer.Start(PreviewState::kFrameRatePeriodMs, [this] { FrameRateTick(); });
}

void CDevice::FrameRateTick() {
    const uint32_t dwNow = plat::TickCount();
    m_Preview.dwLastTick = dwNow;
    const uint32_t dwElapsed = dwNow - m_Preview.dwWindowStart;
    if (dwElapsed != 0) {
        const float fElapsed = static_cast<float>(dwElapsed);
        m_Preview.fCaptureFrameRate =
            static_cast<float>(m_Preview.nCaughtWindow.exchange(0) * 1000) / fElapsed;
        m_Preview.fShowFrameRate =
            static_cast<float>(m_Preview.nShownWindow.exchange(0) * 1000) / fElapsed;
    }
    m_Preview.dwWindowStart = plat::TickCount();
    m_Preview.dwLastTick = m_Preview.dwWindowStart.load();
}

void CDevice::EndPreviewRun(bool bRestoreCapture) {
    if (bRestoreCapture) {
        SelectFieldOfView(kCaptureFov);
    }
    m_Preview.frameRateTimer.Stop();
    m_Preview.nCaughtWindow = 0;
    m_Preview.nShownWindow = 0;
    m_Preview.fCaptureFrameRate = 0.0f;
    m_Preview.fShowFrameRate = 0.0f;
    m_Preview.nStatus = PreviewState::kStopped;
}

void CDevice::SaveCallbacksForStop() {
    plat::CriticalSectionLock callbacks(m_CallbackLock);
    m_Preview.pfCallbackSaved = m_Preview.pfCallback;
    m_Preview.pfCallbackExSaved = m_Preview.pfCallbackEx;
    m_Preview.pfCallback = nullptr;
    m_Preview.pfCallbackEx = nullptr;
}

// Waits for a preview thread. A thread that does not end within the time-out
// is still waited for (it is never killed and nothing it uses is freed
// before it ends); its waits are all bounded.
void CDevice::JoinPreviewThread(plat::Thread& thread, uint32_t nTimeOutMs,
                                const wchar_t* pszTimeOutLine) {
    if (!thread.Join(nTimeOutMs)) {
        LogPrint(m_pLog, LOGLEVEL_ERROR, L"%ls", pszTimeOutLine);
        thread.Join(plat::kInfinite);
    }
}

int CDevice::StartPreviewSerial() {
    return ControlledChangeOnCamera([this] {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++StartPreviewSerial.");
        if (!m_pBitmapInfo || m_Preview.serialThread.Running() ||
            m_Preview.nStatus != PreviewState::kStopped) {
            LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--StartPreviewSerial Error. (Not Stop)");
            return RET_FAIL;
        }
        PreviewState::Buffers buffers;
        const int nMade = MakePreviewBuffers(false, 1, m_Fov[kPreviewFov], buffers);
        if (nMade != RET_SUCCESS) {
            LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::--StartPreviewSerial Error. (Buffers)");
            return nMade;
        }
        return StartSerialEngine(buffers);
    });
}

int CDevice::StartSerialEngine(PreviewState::Buffers& buffers) {
    if (!InstallPreviewBuffers(buffers)) {
        return RET_MALLOCFAIL;
    }
    const int nActiveFovBefore = m_nActiveFov;
    SelectFieldOfView(kPreviewFov);
    BeginPreviewRun();
    if (!m_Preview.serialThread.Start([this] { SerialPreviewThread(); })) {
        AbandonPreviewStart(nActiveFovBefore, buffers);
        LogPrint(m_pLog, LOGLEVEL_NORMAL,
                 L"ZDQAPI::--StartPreviewSerial Error! ( Thread Create Fail )");
        return RET_FAIL;
    }
    StartFrameRateTimer();
    m_Preview.bParallel = false;
    m_Preview.nStatus = PreviewState::kRunning;
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--StartPreviewSerial.");
    return RET_SUCCESS;
}

// Catches into the raw buffer, converts or takes it as the shown frame,
// draws, until asked to stop; while paused it draws the last frame about
// once a second.
void CDevice::SerialPreviewThread() {
    plat::Thread& self = m_Preview.serialThread;
    while (!self.StopRequested()) {
        if (!m_Preview.pause.Requested()) {
            if (CatchPreviewFrame(m_Preview.buffers.rawBuffer.data()) != RET_SUCCESS) {
                self.WaitForStop(kFailedFrameBackOffMs);
                continue;
            }
            TakeCaughtFrame(m_Preview.buffers.rawBuffer);
            ++m_Preview.nCaughtTotal;
            ++m_Preview.nCaughtWindow;
        }
        m_Preview.pause.Park(kPausedWaitMs);
        DrawFrame();
        ++m_Preview.nShownTotal;
        ++m_Preview.nShownWindow;
    }
}

int CDevice::StopPreviewSerial(bool bRestoreCapture) {
    // A stop without a preview changes nothing (the engine's "Has Stop").
    const auto unchanged = [this] { return m_Preview.nStatus == PreviewState::kStopped; };
    return ControlledChange(unchanged, [&] {
        PreviewState::Buffers freed;
        return StopSerialEngine(bRestoreCapture, freed);
    });
}

int CDevice::StopSerialEngine(bool bRestoreCapture, PreviewState::Buffers& kept) {
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++StopPreviewSerial.");
    if (m_Preview.nStatus == PreviewState::kStopped) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--StopPreviewSerial. ( Has Stop )");
        return RET_SUCCESS;
    }
    if (m_Preview.bParallel) {
        // The parallel engine runs: only its stop ends its threads before
        // their buffers are freed.
        return StopParallelEngine(bRestoreCapture, kept);
    }
    RecordStop();
    SaveCallbacksForStop();
    m_Preview.serialThread.RequestStop();
    m_Preview.pause.Resume();         // a paused thread need not wait out its pause
    m_Vendor.VendorCmd_SendPktEnd();  // ends a pending frame read
    JoinPreviewThread(m_Preview.serialThread, CaptureTimeOut(),
                      L"ZDQAPI::--WaitForSingleObject TimeOut.");
    m_Bus.ResetDeviceAndHost();
    TakePreviewBuffers(kept);
    EndPreviewRun(bRestoreCapture);
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--StopPreviewSerial.");
    return RET_SUCCESS;
}

int CDevice::StartPreviewParallel() {
    return ControlledChangeOnCamera([this] {
        if (m_Preview.nStatus != PreviewState::kStopped) {
            LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--StartPreviewParallel Error. (Not Stop)");
            return RET_FAIL;
        }
        PreviewState::Buffers buffers;
        const int nMade =
            MakePreviewBuffers(true, m_Preview.nBufferCount, m_Fov[kPreviewFov], buffers);
        if (nMade != RET_SUCCESS) {
            LogPrint(m_pLog, LOGLEVEL_ERROR, L"ZDQAPI::--StartPreviewParallel Error. (Ring)");
            return nMade;
        }
        return StartParallelEngine(buffers);
    });
}

int CDevice::StartParallelEngine(PreviewState::Buffers& buffers) {
    if (buffers.slots.empty() || !InstallPreviewBuffers(buffers)) {
        return RET_MALLOCFAIL;
    }
    // Buffers a preview ran on before come back empty.
    for (const std::unique_ptr<PreviewState::Slot>& pSlot : m_Preview.buffers.slots) {
        pSlot->ready.Reset();
        pSlot->free.Set();
    }
    const int nActiveFovBefore = m_nActiveFov;
    SelectFieldOfView(kPreviewFov);
    BeginPreviewRun();
    m_Preview.nLastFilled = -1;
    if (!m_Preview.captureThread.Start([this] { ParallelCaptureThread(); })) {
        AbandonPreviewStart(nActiveFovBefore, buffers);
        return RET_FAIL;
    }
    if (!m_Preview.showThread.Start([this] { ParallelShowThread(); })) {
        m_Preview.captureThread.RequestStop();
        m_Vendor.VendorCmd_SendPktEnd();  // ends a pending frame read
        m_Preview.captureThread.Join(plat::kInfinite);
        AbandonPreviewStart(nActiveFovBefore, buffers);
        return RET_FAIL;
    }
    StartFrameRateTimer();
    m_Preview.bParallel = true;
    m_Preview.nStatus = PreviewState::kRunning;
    return RET_SUCCESS;
}

void CDevice::ParallelCaptureThread() {
    plat::Thread& self = m_Preview.captureThread;
    const int nCount = static_cast<int>(m_Preview.buffers.slots.size());
    while (!self.StopRequested()) {
        if (m_Preview.pause.Requested()) {
            m_Preview.pause.Park(kPausedWaitMs);
            continue;
        }
        int i = m_Preview.nLastFilled + 1;
        if (i >= nCount) {
            i = 0;
        }
        PreviewState::Slot& slot = *m_Preview.buffers.slots[static_cast<size_t>(i)];
        if (!slot.free.Wait(kSlotWaitMs)) {
            continue;
        }
        if (CatchPreviewFrame(slot.frame.data()) == RET_SUCCESS) {
            m_Preview.nLastFilled = i;
            slot.free.Reset();
            slot.ready.Set();
            ++m_Preview.nCaughtTotal;
            ++m_Preview.nCaughtWindow;
        } else {
            LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::CatchRawData Fail!");
            self.WaitForStop(kFailedFrameBackOffMs);
        }
    }
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::PreviewEx_CaptureThreadX Exit!");
}

void CDevice::ParallelShowThread() {
    plat::Thread& self = m_Preview.showThread;
    const int nCount = static_cast<int>(m_Preview.buffers.slots.size());
    int nShowIndex = 0;
    while (!self.StopRequested()) {
        if (m_Preview.pause.Parked()) {
            // Paused: the last frame is drawn again at a steady pace.
            DrawFrame();
            self.WaitForStop(kPausedRedrawMs);
            continue;
        }
        PreviewState::Slot& slot = *m_Preview.buffers.slots[static_cast<size_t>(nShowIndex)];
        if (!slot.ready.Wait(kReadyWaitMs)) {
            continue;
        }
        if (nShowIndex == m_Preview.nLastFilled) {
            TakeCaughtFrame(slot.frame);
            DrawFrame();
            ++m_Preview.nShownTotal;
            ++m_Preview.nShownWindow;
        }
        // An older frame that a newer one has overtaken is dropped unseen.
        slot.ready.Reset();
        slot.free.Set();
        nShowIndex = nShowIndex + 1 < nCount ? nShowIndex + 1 : 0;
    }
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::PreviewEx_ShowThreadX Exit!");
}

int CDevice::CatchPreviewFrame(uint8_t* pBuffer) {
    m_Preview.bCatching = true;
    const int nRet = CatchRawData(pBuffer, m_PreviewFrame, true);
    m_Preview.bCatching = false;
    return nRet;
}

void CDevice::TakeCaughtFrame(std::vector<uint8_t>& frame) {
    plat::CriticalSectionLock bayer(m_BayerLock);
    if (m_nOutputMode == kOutputRaw) {
        // A raw frame is shown as it was caught: it trades buffers with the
        // frame shown before, which the caller catches into next.
        m_Preview.buffers.shownRaw.swap(frame);
        m_Preview.bShowsRaw = true;
        return;
    }
    // The frame is one of the record the buffers were sized for.
    RawToRgb8(frame.data(), m_PreviewFrame.nWidth, m_PreviewFrame.nHeight, GetOutputBitCount(),
              m_Preview.buffers.rgbBuffer.data());
    m_Preview.bShowsRaw = false;
}

int CDevice::StopPreviewParallel(bool bRestoreCapture) {
    const auto unchanged = [this] { return m_Preview.nStatus == PreviewState::kStopped; };
    return ControlledChange(unchanged, [&] {
        PreviewState::Buffers freed;
        return StopParallelEngine(bRestoreCapture, freed);
    });
}

int CDevice::StopParallelEngine(bool bRestoreCapture, PreviewState::Buffers& kept) {
    if (m_Preview.nStatus == PreviewState::kStopped) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--StopPreviewParallel. ( Has Stop )");
        return RET_SUCCESS;
    }
    if (!m_Preview.bParallel) {
        // The serial engine runs: only its stop ends its thread before its
        // buffers are freed.
        return StopSerialEngine(bRestoreCapture, kept);
    }
    RecordStop();
    SaveCallbacksForStop();
    m_Preview.captureThread.RequestStop();
    m_Preview.pause.Resume();
    if (!m_Preview.captureThread.Join(kCaptureExitWaitMs)) {
        m_Vendor.VendorCmd_SendPktEnd();
    }
    JoinPreviewThread(m_Preview.captureThread, kThreadExitWaitMs,
                      L"ZDQAPI::m_hThreadPreviewExCapture TerminateThread!");
    m_Preview.showThread.RequestStop();
    JoinPreviewThread(m_Preview.showThread, kThreadExitWaitMs,
                      L"ZDQAPI::m_hThreadPreviewExShow TerminateThread!");
    TakePreviewBuffers(kept);
    EndPreviewRun(bRestoreCapture);
    return RET_SUCCESS;
}

int CDevice::PausePreview() {
    return Controlled([this] {
        // Asked while captures read: the preview stays paused after them.
        m_bResumeAfterCaptures = false;
        return PauseEngine();
    });
}

int CDevice::PauseEngine() {
    if (m_Preview.nStatus == PreviewState::kPaused) {
        return RET_SUCCESS;
    }
    if (m_Preview.nStatus != PreviewState::kRunning) {
        return RET_ILLEGALOPERATION;
    }
    // The catching thread parks between two frames; a frame read and its
    // recovery run with no lock held that this call holds or waits for. A
    // frame that is slow to come (a trigger that does not come, a long
    // exposure) is not waited for: the read ends short, the preview drops
    // the frame and the last one stays shown. A camera that cannot end a
    // read is waited for, as long as its read and recovery take.
    const uint32_t nBoundMs = ReadWaitBoundMs();
    const uint32_t dwStart = plat::TickCount();
    bool bAcknowledged = m_Preview.pause.Pause(std::min(kPauseFrameGraceMs, nBoundMs));
    for (uint32_t nWaitedMs = plat::TickCount() - dwStart; !bAcknowledged && nWaitedMs < nBoundMs;
         nWaitedMs = plat::TickCount() - dwStart) {
        if (m_Preview.bCatching) {
            m_Vendor.VendorCmd_SendPktEnd();
        }
        bAcknowledged = m_Preview.pause.Pause(std::min(kPauseFrameGraceMs, nBoundMs - nWaitedMs));
    }
    m_Preview.nStatus = PreviewState::kPaused;
    if (!bAcknowledged) {
        ResumeEngine();
        return RET_FAIL;
    }
    return RET_SUCCESS;
}

uint32_t CDevice::ReadWaitBoundMs() const {
    // A read keeps the time-out it began with: a lower one set meanwhile
    // does not shorten the wait for it.
    const uint64_t nReadMs = std::max(CaptureTimeOut(), m_Transport.PendingReadTimeOut());
    return static_cast<uint32_t>(
        std::min<uint64_t>(2 * nReadMs + kPauseSlackMs, std::numeric_limits<uint32_t>::max()));
}

int CDevice::ResumePreview() {
    return Controlled([this] {
        if (m_Preview.nStatus != PreviewState::kPaused) {
            return RET_ILLEGALOPERATION;
        }
        if (m_nCapturesReading > 0) {
            // Captures read: the preview runs on after the last of them.
            m_bResumeAfterCaptures = true;
            return RET_SUCCESS;
        }
        return ResumeEngine();
    });
}

int CDevice::ResumeEngine() {
    m_Preview.pause.Resume();
    m_Preview.nStatus = PreviewState::kRunning;
    return RET_SUCCESS;
}

int CDevice::SetPreviewCallback(PreviewCallback pfCallback, void* pContext) {
    plat::CriticalSectionLock callbacks(m_CallbackLock);
    m_Preview.pfCallback = pfCallback;
    m_Preview.pfCallbackSaved = pfCallback;
    m_Preview.pContext = pContext;
    return RET_SUCCESS;
}

int CDevice::SetPreviewCallbackEx(PreviewCallbackEx pfCallback, void* pContext) {
    plat::CriticalSectionLock callbacks(m_CallbackLock);
    m_Preview.pfCallbackEx = pfCallback;
    m_Preview.pfCallbackExSaved = pfCallback;
    m_Preview.pContextEx = pContext;
    return RET_SUCCESS;
}

void CDevice::SetPreviewPlacement(PlatWindow hWnd, int x, int y, int nWidth, int nHeight) {
    std::lock_guard<std::mutex> lock(m_Preview.placementMutex);
    m_Preview.placement = PreviewState::Placement{hWnd, x, y, nWidth, nHeight};
}

PreviewState::Placement CDevice::PreviewPlacement() const {
    std::lock_guard<std::mutex> lock(m_Preview.placementMutex);
    return m_Preview.placement;
}

int CDevice::SetBufferCount(int nCount) {
    const int n = nCount <= 0                              ? PreviewState::kDefaultBufferCount
                  : nCount > PreviewState::kMaxBufferCount ? PreviewState::kMaxBufferCount
                                                           : nCount;
    // The ring as asked already: nothing changes.
    const auto unchanged = [&] { return n == m_Preview.nBufferCount; };
    return ControlledChange(unchanged, [&] {
        if (unchanged()) {
            return RET_SUCCESS;
        }
        const bool bKeepPreview = LosesRegistersWhenStreamStops(m_nDeviceType);
        const int nStatus = m_Preview.nStatus;
        auto setCount = [&] {
            const bool bStopAcquisition = SupportsStreamMode() && m_Transport.StreamStarted();
            if (bStopAcquisition) {
                m_Transport.SetStreamStarted(false);
                m_Vendor.VendorCmd_StopAcq();
            }
            m_Preview.nBufferCount = n;
            if (bStopAcquisition && !m_Transport.StreamStarted() &&
                m_Vendor.VendorCmd_StartAcq() == RET_SUCCESS) {
                m_Transport.SetStreamStarted(true);
            }
            return RET_SUCCESS;
        };
        if (nStatus == PreviewState::kRunning && !bKeepPreview) {
            // The running preview goes on to a ring of the new size, or,
            // when that cannot be, on its own with the count as it was.
            const int nCountBefore = m_Preview.nBufferCount;
            const int nRet = ChangePreviewFrames(n, m_Fov[kPreviewFov], setCount,
                                                 [&] { m_Preview.nBufferCount = nCountBefore; });
            plat::SleepMs(kRestartPauseMs);
            return nRet;
        }
        setCount();
        if (bKeepPreview && nStatus == PreviewState::kStopped) {
            SensorRestoreRegs();
            m_Bus.ResetDeviceAndHost();
            plat::SleepMs(kRestartPauseMs);
        }
        return RET_SUCCESS;
    });
}

int CDevice::PreviewGetPausedData(uint8_t* pData) {
    // The shown frame's buffers are made and freed under the Bayer lock: the
    // state is checked and the frame copied with it held, so a stop and a
    // new start cannot fall between them.
    plat::CriticalSectionLock bayer(m_BayerLock);
    if (m_Preview.nStatus != PreviewState::kPaused) {
        return RET_FAIL;
    }
    if (pData == nullptr) {
        return RET_PARAMERROR;
    }
    const size_t nBytes =
        static_cast<size_t>(GetOutputBitCount() / 8) * Fov(kPreviewFov).ulTotalPixels;
    const std::vector<uint8_t>& shown = m_Preview.ShownFrame(nBytes);
    if (shown.empty()) {
        return RET_FAIL;
    }
    std::memcpy(pData, shown.data(), std::min(nBytes, shown.size()));
    return RET_SUCCESS;
}
