/*
 * Implements SDK logging. A CLog owns one append-mode file, or routes text to a message box or the
 * debug channel, and serializes writes and file changes under its critical section. LogPrint and
 * VLogPrint format a wide printf-style text, cut it to LOG_TEXT_LENGTH and hand it to CLog::Write,
 * which stamps file lines with local time and flushes them. ApiLog feeds the process-wide
 * user-call log g_pLog, which ZDQLOG_Init creates in the module's ZDQApiLog folder or deletes. The
 * naming helpers build time-stamped file names, and LogPathInFolder records the chosen folder in
 * g_szLogFolder as a side effect.
 */
#include "common/Log.h"

#include <cwchar>
#include <new>

#include "common/Library.h"
#include "platform/DebugOutput.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/WideText.h"

#include "ZDQApi.h"

// Null until ZDQLOG_Init(true) succeeds; while null, VLogPrint's null check turns every ApiLog
// into a no-op.
CLog* g_pLog = nullptr;
unsigned char g_bLogEnable = 0;
wchar_t g_szLogFolder[LOG_FOLDER_LENGTH] = L"";

CLog::CLog(const std::wstring& szPath, bool bFileMode, bool bMessageBoxMode)
    : m_szPath(szPath), m_nFileMode(bFileMode ? 1 : 0), m_nMessageBoxMode(bMessageBoxMode ? 1 : 0) {
    // A file log with an empty path opens nothing. Write then returns 1 until Reopen gives it a
    // file.
    if (m_nFileMode && !m_szPath.empty()) {
        // Append, binary, and not inherited by programs the host starts.
        m_pFile = std::fopen(plat::Utf8FromWide(m_szPath).c_str(), "ab+e");
    }
}

// No lock is taken here, so destruction must not overlap a Write on another thread.
CLog::~CLog() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
    }
}

void CLog::Close() {
    plat::CriticalSectionLock lock(m_Lock);
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

bool CLog::Reopen(const std::wstring& szPath) {
    plat::CriticalSectionLock lock(m_Lock);
    // The old file is closed first, so a failed open leaves the log with no file at all. Outside
    // file mode, only the path changes and false is returned.
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_szPath = szPath;
    if (m_nFileMode) {
        m_pFile = std::fopen(plat::Utf8FromWide(m_szPath).c_str(), "ab+e");
    }
    return m_pFile != nullptr;
}

std::wstring CLog::Path() const {
    plat::CriticalSectionLock lock(m_Lock);
    return m_szPath;
}

bool CLog::IsOpen() const {
    plat::CriticalSectionLock lock(m_Lock);
    return m_pFile != nullptr;
}

// Callers must hold m_Lock and have checked that m_pFile is non-null; both Write and
// WriteStamped's other caller do. Fields are zero-padded, and milliseconds take four digits, so 7
// ms prints as 0007.
void CLog::WriteStamped(const std::wstring& szText) {
    const plat::LocalTime t = plat::GetLocalTime();
    std::wstring line = plat::FormatWide(64, L"%04d-%02d-%02d %02d-%02d-%02d-%04d: ", t.year,
                                         t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    line += szText;
    const std::string bytes = plat::Utf8FromWide(line);
    std::fwrite(bytes.data(), 1, bytes.size(), m_pFile);
    // At once, so the log survives a crash of the host.
    std::fflush(m_pFile);
}

int CLog::Write(const wchar_t* pszText, int nLevel) noexcept {
    // Negative levels such as LOGLEVEL_FRAME return 1 before any copy or lock is made.
    if (nLevel < 0) {
        return 1;
    }
    try {
        // A null text becomes an empty line. The copy is made before locking, so an allocation
        // failure never happens with the lock held.
        const std::wstring szText = pszText != nullptr ? pszText : L"";
        // The file is looked at under the lock: a close may come from
        // another thread.
        plat::CriticalSectionLock lock(m_Lock);
        // Only file mode depends on m_pFile; message-box and debug modes write regardless of it.
        if (m_nFileMode && m_pFile == nullptr) {
            return 1;
        }
        if (m_nFileMode) {
            WriteStamped(szText + L"\r\n");
        } else if (m_nMessageBoxMode) {
            plat::ShowMessageBox(szText, L"Error");
        } else {
            plat::DebugOutput(szText);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the line is lost, the caller goes on.
    }
    // 0 is also returned after a caught bad_alloc, so 0 does not prove that the line was written.
    return 0;
}

int CLog::WriteSystemError(uint32_t nCode, int nLevel) noexcept {
    if (nLevel < 0) {
        return 1;
    }
    try {
        // The system text is fetched before the lock is taken, and no line ending is appended to
        // it.
        const std::wstring szText = plat::SystemErrorText(nCode);
        plat::CriticalSectionLock lock(m_Lock);
        if (m_nFileMode && m_pFile == nullptr) {
            return 1;
        }
        if (m_nFileMode) {
            WriteStamped(szText);
        } else if (m_nMessageBoxMode) {
            plat::ShowMessageBox(szText, L"Error");
        } else {
            plat::DebugOutput(szText);
        }
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

int VLogPrint(CLog* pLog, int nLevel, const wchar_t* pszFormat, va_list args) noexcept {
    if (pLog == nullptr) {
        return 1;
    }
    if (nLevel < 0) {
        return pLog->Write(L"", nLevel);  // dropped; no need to format it
    }
    try {
        // Cut to LOG_TEXT_LENGTH - 2 = 1022 characters, then a '\n' is added, giving 1023 plus the
        // terminator. A 1500-character text loses its last 478 characters.
        std::wstring szText = plat::FormatWideV(LOG_TEXT_LENGTH, pszFormat, args);
        // Room for the line feed and the terminator.
        if (szText.size() > LOG_TEXT_LENGTH - 2) {
            szText.resize(LOG_TEXT_LENGTH - 2);
        }
        szText += L'\n';
        return pLog->Write(szText.c_str(), nLevel);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

int LogPrint(CLog* pLog, int nLevel, const wchar_t* pszFormat, ...) noexcept {
    va_list args;
    va_start(args, pszFormat);
    const int nRet = VLogPrint(pLog, nLevel, pszFormat, args);
    va_end(args);
    return nRet;
}

int LogLastError(CLog* pLog, int nLevel) noexcept {
    if (pLog == nullptr) {
        return 1;
    }
    // The thread's last error is read only now, so this must be called before anything else that
    // could overwrite it.
    return pLog->WriteSystemError(plat::GetLastError(), nLevel);
}

void DebugPrint(bool bMessageBox, int nLevel, const wchar_t* pszFormat, ...) noexcept {
    // The threshold is LOGLEVEL_NORMAL (10). Levels 0 to 9, which CLog would still write, are
    // dropped here, as is LOGLEVEL_FRAME.
    if (nLevel < LOGLEVEL_NORMAL) {
        return;
    }
    try {
        va_list args;
        va_start(args, pszFormat);
        const std::wstring szText = plat::FormatWideV(DEBUG_TEXT_LENGTH, pszFormat, args);
        va_end(args);
        if (bMessageBox) {
            plat::ShowMessageBox(szText, L"ZDQDBG OUTPUT");
        } else {
            plat::DebugOutput(szText);
        }
    } catch (const std::bad_alloc&) {
    }
}

std::wstring UserCallLogName(const plat::LocalTime& t) {
    // No year is included. Milliseconds take four digits, so 42 ms prints as 0042.
    return plat::FormatWide(LOG_FOLDER_LENGTH, L"ZDQLOG_USERCALL_%02d%02d%02d%02d%02d%04d.log",
                            t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

std::wstring DeviceLogName(int nDeviceType, int nSerial, uint16_t wFirmwareVersion,
                           const plat::LocalTime& t) {
    // The firmware version prints as four hex digits, so 0x12 becomes 0x0012.
    return plat::FormatWide(LOG_FOLDER_LENGTH, L"ZDQLOG_%d_%d_0x%04x_%02d%02d%02d%02d%02d%04d.log",
                            nDeviceType, nSerial, static_cast<unsigned>(wFirmwareVersion), t.month,
                            t.day, t.hour, t.minute, t.second, t.millisecond);
}

std::wstring DefaultLogFolder() {
    // No separator is inserted, so the folder lands inside the module directory only if
    // GetModuleDirectory's result ends with one.
    return GetModuleDirectory() + L"ZDQApiLog";
}

bool CreateLogFolder(const std::wstring& szFolder) {
    const uint32_t nResult = plat::CreateDirectoryRecursive(plat::Utf8FromWide(szFolder));
    // A folder that already exists counts as success, so repeated initialization does not fail.
    return nResult == plat::kErrorSuccess || nResult == plat::kErrorAlreadyExists;
}

void SetLogFolder(const wchar_t* pszFolder) {
    // wcsncpy leaves no terminator when the source fills all 259 characters, so the last slot is
    // terminated explicitly.
    std::wcsncpy(g_szLogFolder, pszFolder, LOG_FOLDER_LENGTH - 1);
    g_szLogFolder[LOG_FOLDER_LENGTH - 1] = L'\0';
}

std::wstring LogPathInFolder(const std::wstring& szFolder, const std::wstring& szFileName) {
    SetLogFolder(szFolder.c_str());
    // The folder and file name are joined with '/'.
    return szFolder + L"/" + szFileName;
}

CLog* OpenLogInFolder(const std::wstring& szFolder, const std::wstring& szFileName) {
    const std::wstring szPath = LogPathInFolder(szFolder, szFileName);
    // nothrow new turns an allocation failure into a null result. A file that fails to open still
    // yields a non-null log that drops its lines.
    CLog* pLog = new (std::nothrow) CLog(szPath);
    if (pLog != nullptr) {
        DebugPrint(false, LOGLEVEL_ERROR, L"ZDQAPI::ZDQLOG_Init = %ls Success", szPath.c_str());
    }
    return pLog;
}

int ZDQLOG_Init(bool bEnable) {
    // Stopping is repeatable because deleting null does nothing. Afterwards ApiLog becomes a
    // no-op.
    if (!bEnable) {
        delete g_pLog;
        g_pLog = nullptr;
        return RET_SUCCESS;
    }
    // Enabling again keeps the existing log and its file; no new file is started.
    if (g_pLog != nullptr) {
        return RET_SUCCESS;
    }
    const std::wstring szFileName = UserCallLogName(plat::GetLocalTime());
    const std::wstring szFolder = DefaultLogFolder();
    if (!CreateLogFolder(szFolder)) {
        return RET_FAIL;
    }
    g_pLog = OpenLogInFolder(szFolder, szFileName);
    return g_pLog != nullptr ? RET_SUCCESS : RET_FAIL;
}

void ApiLog(const wchar_t* pszFormat, ...) noexcept {
    va_list args;
    va_start(args, pszFormat);
    // Every ApiLog line goes out at LOGLEVEL_NORMAL, so DebugPrint's threshold does not apply to
    // it.
    VLogPrint(g_pLog, LOGLEVEL_NORMAL, pszFormat, args);
    va_end(args);
}
