/*
 * Opens and closes one camera. The constructor wires the layers' callbacks back into the device
 * and opens the transport, then OpenCamera reads the identity. OpenCamera builds the capability
 * record in two stages, each from the model presets and then from the ini: the base stage first,
 * then the FPGA stage once the FPGA version is known. Only after that does it read the FPGA
 * registers, initialise the sensor, set up the output format and both fields of view, load the
 * tables and start the colour path. The destructor undoes this in reverse: it ends the 3D family,
 * writes the ini back, drops the callbacks, stops the preview and closes the transport.
 */
#include "device/Device.h"

#include <optional>
#include <string>

#include "ZDQApi.h"
#include "capability/CapabilityIni.h"
#include "capability/CapabilityLog.h"
#include "capability/CapabilityPresets.h"
#include "capability/DeviceType.h"
#include "common/Library.h"
#include "common/Log.h"
#include "platform/WideText.h"
#include "sensors/LineSensor.h"

namespace {

// The FPGA version byte (bits 8-15 of register 128) holds the version while
// it is below this value; from it on the version is in register 241.
constexpr unsigned kFpgaVersionByteLimit = 224;
// One model whose FPGA reports version 7.4 with a version byte of its own.
constexpr int kTypeWithFixedFpgaVersion = 37;
constexpr uint16_t kFixedFpgaVersion = 0x0704;

// Types whose FPGA drives the output pins; at close the pins are set back to
// output mode 3 (register 29 bits 8-9).
bool DrivesOutputPins(int nType) {
    switch (nType) {
        case 96:
        case 97:
        case 102:
        case 103:
        case 122:
        case 123:
            return true;
        default:
            return false;
    }
}

// The SDK's ini file for the capability sections, if the library has one.
std::optional<plat::Ini> CapabilityIniFile() {
    if (g_pIni == nullptr) {
        return std::nullopt;
    }
    // The ini path is held as wide text and is opened here as UTF-8.
    return plat::Ini(plat::Utf8FromWide(g_pIni->Path()));
}

}  // namespace

CDevice::CDevice(int nIndex, bool& bSuccess) : m_nIndex(nIndex) {
    // Set to false first, so every early return reports a failed construction; the destructor
    // still runs on such a partly built object.
    bSuccess = false;
    // Wired before the transport opens, since the opening steps below already reach these hooks
    // through the bus and FPGA layers.
    m_Bus.restoreRegisters = [this] { return SensorRestoreRegs(); };
    m_Fpga.onWorkingModeWritten = [this] { SensorResyncAfterFpgaCtrl(); };
    m_Fpga.reloadLut = [this] { return ReloadLookUpTable(false); };
    m_Fpga.reloadGammaLut = [this] { return ReloadLookUpTable(true); };
    if (m_Transport.Open() != RET_SUCCESS) {
        return;
    }
    bSuccess = OpenCamera();
}

bool CDevice::OpenCamera() {
    uint8_t descriptor[18] = {};
    if (m_Transport.GetDeviceDescriptor(descriptor) != RET_SUCCESS) {
        return false;
    }
    // A boot-loader camera gets a zero identity and no capability record. m_bCapabilitiesSet stays
    // false, so the destructor does not write its ini sections.
    if (CUsbTransport::IsBootLoaderDescriptor(descriptor)) {
        // Without firmware the camera answers nothing but its descriptor.
        m_bBootLoader = true;
        m_nDeviceType = kDeviceTypeBootLoader;
        m_nSerial = 0;
        m_wFirmwareVersion = 0;
        m_Transport.SetIdentity(DeviceIdentity{m_nDeviceType, m_nSerial, m_wFirmwareVersion});
        return true;
    }
    if (DDeviceGetInformation(&m_nDeviceType, &m_nSerial, &m_wFirmwareVersion) != RET_SUCCESS) {
        return false;
    }
    m_Transport.SetIdentity(DeviceIdentity{m_nDeviceType, m_nSerial, m_wFirmwareVersion});
    // The log starts only now, because its file name is built from the type, serial and firmware
    // just read.
    LogSet(g_bLogEnable != 0, g_szLogFolder);

    SetModelCapability(m_Capability, m_nDeviceType, CapVersion::FromWord(m_wFirmwareVersion));
    const std::optional<plat::Ini> ini = CapabilityIniFile();
    if (ini) {
        ReadCapBaseFromIni(m_Capability, *ini, m_nDeviceType,
                           CapVersion::FromWord(m_wFirmwareVersion));
    }
    // The clock period is derived after the ini is read, so a pixel clock set in the ini is the
    // one that counts.
    m_Capability.T = DeviceCapability::ClockPeriod(m_Capability.fPixClkMHz);

    // The version must be known before SetFpgaCapability below, which selects presets by it. Its
    // result is ignored, so a failed read leaves version 0.0.
    Fpga_GetVersion(&m_wFpgaVersion);  // a camera without FPGA version keeps 0.0
    m_Fpga.SetVersions(m_wFpgaVersion);
    LogIdentity();

    SetFpgaCapability(m_Capability, m_nDeviceType, CapVersion::FromWord(m_wFirmwareVersion),
                      CapVersion::FromWord(m_wFpgaVersion));
    if (ini) {
        ReadCapFpgaFromIni(m_Capability, *ini, m_nDeviceType, CapVersion::FromWord(m_wFpgaVersion));
    }
    // Set only once both stages have filled the record; the destructor writes ini sections back
    // only then.
    m_bCapabilitiesSet = true;
    LogCapabilities();

    const int nReadAll = m_Fpga.Fpga_ReadRelateRegValue();
    // A camera that cannot read its registers back (RET_NOTSUPPORT) still opens; any other failure
    // ends the opening.
    if (nReadAll != RET_SUCCESS && nReadAll != RET_NOTSUPPORT) {
        return false;
    }
    if (SensorInit() != RET_SUCCESS) {
        return false;
    }
    m_fPreviousExposureTime = m_Sensor.fExposureTime;
    // The chosen and the effective Bayer modes both start at the sensor's own pattern.
    m_nBayerDefaultMode = static_cast<int>(m_Capability.Get(SensorCap::bmBayerMode));
    m_nBayerMode = m_nBayerDefaultMode;
    m_nBayerModeEffective = m_nBayerDefaultMode;
    if (IsMono()) {
        // A monochrome frame is passed on as it comes, with the sensor flipped.
        m_nOutputMode = kOutputRaw;
        SensorSetFlip(true);
    } else {
        m_nOutputMode = kOutputColour;
    }
    m_Transport.GetDriveVersion(nullptr);
    // Stream control needs both the FPGA capability and the newer driver; the stream is then
    // stopped before the format is set up.
    const bool bStreamControl = m_Capability.Has(FpgaCap::bmStreamMode) && m_Transport.NewDriver();
    if (bStreamControl) {
        m_Transport.SetStreamStarted(false);
        m_Vendor.VendorCmd_StopAcq();
    }
    CreateOutputFormat();
    ApplyOutputFormat();
    // Both fields of view start as the window now in the sensor.
    for (int nWhich : {kCaptureFov, kPreviewFov}) {
        FieldOfView fov{};
        SensorGetFovLimits(fov);
        StoreFieldOfView(nWhich, fov.nColStart, fov.nRowStart, fov.nColSize, fov.nRowSize,
                         fov.AmCol, fov.AmRow, fov.usMultiFrameNum);
    }
    m_nActiveFov = kCaptureFov;
    // Applied a second time because storing the preview record sizes the output format.
    ApplyOutputFormat();
    InitCalibrationMap();
    LoadLookUpTablesFromCamera();
    m_Vendor.VendorCmd_ResetDevice();  // not every camera has it
    // The opening ends in one of three ways: cameras that lose registers get them rewritten and
    // the bus reset, stream cameras get their stream stopped, and the others get a USB reset.
    if (LosesRegistersWhenStreamStops(m_nDeviceType)) {
        SensorRestoreRegs();
        m_Bus.ResetDeviceAndHost();
    } else if (bStreamControl) {
        m_Vendor.VendorCmd_StopAcq();
    } else {
        m_Transport.UsbdCmd_Reset();
    }
    if (IsLineSensorType(m_nDeviceType)) {
        AwaibaAutoBlackLevelAllSeg();  // a failed calibration leaves the levels read
    }
    InitAutoExposureAndFocus();
    InitColour();
    // The camera comes up with the settings stored in it; a camera without
    // (valid) stored parameters keeps the defaults.
    ApplyStoredWorkingMode();
    LoadParamFromCamera();
    return true;
}

void CDevice::LogIdentity() const {
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++++Base Information++++.");
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::Api Version     = %d.%d.%d.%d", kApiVersionMajor,
             kApiVersionMinor, kApiVersionRevision, kApiVersionBuild);
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::Device Type     = %ls",
             DeviceTypeName(m_nDeviceType));
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::Serial          = %d", m_nSerial);
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::FirmwareVersion = %d.%d", m_wFirmwareVersion >> 8,
             m_wFirmwareVersion & 0xFF);
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::FpgaVersion     = %d.%d", m_wFpgaVersion >> 8,
             m_wFpgaVersion & 0xFF);
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::----Base Information----.");
}

void CDevice::LogCapabilities() const {
    // Skips building the dump lines when no log file is open.
    if (!m_pLog->IsOpen()) {
        return;
    }
    for (const std::wstring& szLine : CapabilityDumpLines(m_Capability)) {
        LogPrint(m_pLog, LOGLEVEL_NORMAL, L"%ls", szLine.c_str());
    }
}

CDevice::~CDevice() {
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++Device UnInit.");
    // The 3D threads end before anything they use goes.
    In3DOrder([this] {
        Release3D();
        return RET_SUCCESS;
    });
    // Written only when ini output is on and the record was filled, so a boot-loader camera or a
    // failed opening writes nothing.
    const std::optional<plat::Ini> ini =
        g_bIniOutput != 0 && m_bCapabilitiesSet ? CapabilityIniFile() : std::nullopt;
    if (ini) {
        // Users get complete sections to edit.
        WriteCapFpgaToIni(m_Capability, *ini, m_nDeviceType, CapVersion::FromWord(m_wFpgaVersion));
        WriteCapBaseToIni(m_Capability, *ini, m_nDeviceType,
                          CapVersion::FromWord(m_wFirmwareVersion));
    }
    {
        // The live and saved callbacks and their contexts are cleared under lock E before the
        // preview stops, so no later start can reinstate them.
        plat::CriticalSectionLock callbacks(m_CallbackLock);
        m_Preview.pfCallback = m_Preview.pfCallbackSaved = nullptr;
        m_Preview.pContext = nullptr;
        m_Preview.pfCallbackEx = m_Preview.pfCallbackExSaved = nullptr;
        m_Preview.pContextEx = nullptr;
    }
    {
        TurnLockGuard control(m_ControlLock);
        // A paused preview is resumed and marked running first, so the stop below deals with a
        // running one.
        if (m_Preview.nStatus == PreviewState::kPaused) {
            m_Preview.pause.Resume();
            m_Preview.nStatus = PreviewState::kRunning;
        }
        if (m_Preview.nStatus != PreviewState::kStopped) {
            StopPreview(m_Preview.bParallel, false);
        }
    }
    m_pBitmapInfo.reset();
    // Register bits 8-9 are set and none cleared. This happens only while the transport is still
    // open, before it closes.
    if (DrivesOutputPins(m_nDeviceType) && m_Transport.IsOpen()) {
        m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_MODE, 0x0300, 0);
    }
    m_Transport.Close();
    LogPrint(m_pLog, LOGLEVEL_NORMAL, L"ZDQAPI::--Device UnInit.");
}

int CDevice::DDeviceGetInformation(int* pType, int* pSerial, uint16_t* pFirmware) {
    ApiLog(L"ZDQAPI::++DDeviceGetInformation.");
    if (!m_Transport.IsOpen()) {
        ApiLog(L"ZDQAPI::--DDeviceGetInformation Fail! ( RET_DEVICECLOSED )");
        return RET_DEVICECLOSED;
    }
    // A boot-loader camera answers with fixed values and sends no request.
    if (m_bBootLoader) {
        if (pType != nullptr) {
            *pType = kDeviceTypeBootLoader;
        }
        if (pSerial != nullptr) {
            *pSerial = 0;
        }
        if (pFirmware != nullptr) {
            *pFirmware = 0;
        }
        return RET_SUCCESS;
    }
    const int nRet = m_Vendor.VendorCmd_GetDeviceInformation(pType, pSerial, pFirmware);
    ApiLog(L"ZDQAPI::--DDeviceGetInformation Success!");
    return nRet;
}

int CDevice::DDeviceGetInformationEx(int* pType, int* pSerial, uint16_t* pFirmware,
                                     uint16_t* pFpgaVersion) {
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    if (m_bBootLoader) {
        if (pFpgaVersion != nullptr) {
            *pFpgaVersion = 0;
        }
        // The FPGA version is zeroed here; the other outputs come from the boot-loader branch of
        // DDeviceGetInformation.
        return DDeviceGetInformation(pType, pSerial, pFirmware);
    }
    const int nRet = DDeviceGetInformation(pType, pSerial, pFirmware);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    Fpga_GetVersion(pFpgaVersion);  // its failure leaves 0 and is not the call's
    return RET_SUCCESS;
}

int CDevice::OwnerClose() {
    // The flag is set before the close and stays set even if the close fails, so calls that need
    // the camera give RET_DEVICECLOSED from here on.
    m_bClosedByOwner = true;
    return m_Transport.Close();
}

int CDevice::OwnerOpen() {
    const int nRet = m_Transport.Open();
    if (nRet == RET_SUCCESS) {
        // The flag is cleared only when the open succeeds; a failed open leaves the camera closed
        // by its owner.
        m_bClosedByOwner = false;
    }
    return nRet;
}

int CDevice::Fpga_GetVersion(uint16_t* pVersion) {
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    if (pVersion == nullptr) {
        return RET_PARAMERROR;
    }
    *pVersion = 0;
    uint16_t wStatus = 0;
    int nRet = m_Vendor.VendorCmd_RdFpga(FpgaReadAddress(FPGAREG_VERSION_STATUS), &wStatus);
    if (nRet != RET_SUCCESS) {
        // The register layer's copy is zeroed on failure rather than left holding an older value.
        m_Fpga.StoreVersion(FPGAREG_VERSION_STATUS, 0);
        return nRet;
    }
    m_Fpga.StoreVersion(FPGAREG_VERSION_STATUS, wStatus);
    // For version bytes below the limit, bits 5-7 of h give the major number and bits 2-4 the
    // minor. Example: status 0x4C00 gives h = 76, major 76 / 32 = 2, minor (76 >> 2) & 7 = 3, so
    // the result is 0x0203.
    const unsigned h = wStatus >> 8;
    if (h < kFpgaVersionByteLimit) {
        // Bits 2-4 equal to 4 on this type select the fixed version in place of the decoded one.
        if (m_nDeviceType == kTypeWithFixedFpgaVersion && (h & 0x1C) == 0x10) {
            *pVersion = kFixedFpgaVersion;
        } else {
            *pVersion = static_cast<uint16_t>((h / 32) << 8 | ((h >> 2) & 7));
        }
        return RET_SUCCESS;
    }
    uint16_t wExtended = 0;
    nRet = m_Vendor.VendorCmd_RdFpga(FpgaReadAddress(FPGAREG_VERSION_STATUS_EX), &wExtended);
    // RET_NOTSUPPORT is accepted: the value read is stored and handed out, and that code is
    // returned.
    if (nRet != RET_SUCCESS && nRet != RET_NOTSUPPORT) {
        m_Fpga.StoreVersion(FPGAREG_VERSION_STATUS_EX, 0);
        return nRet;
    }
    m_Fpga.StoreVersion(FPGAREG_VERSION_STATUS_EX, wExtended);
    *pVersion = wExtended;
    return nRet;
}

int CDevice::LogSet(bool bEnable, const wchar_t* pszFolder) {
    // The log object lives as long as the device: the preview's threads and
    // the calls of other threads may be writing to it. Turning the log off
    // closes its file; turning it on again opens a new one.
    if (!bEnable) {
        m_pLog->Close();
        return RET_SUCCESS;
    }
    if (m_pLog->IsOpen()) {
        return RET_SUCCESS;  // an open log is never moved
    }
    // The name combines the identity with the local time, so each start of the log makes a new
    // file.
    const std::wstring szFileName =
        DeviceLogName(m_nDeviceType, m_nSerial, m_wFirmwareVersion, plat::GetLocalTime());
    std::wstring szFolder;
    // A folder the caller named that cannot be created is reported through the debug output. The
    // default folder fails with no message.
    if (pszFolder != nullptr && pszFolder[0] != L'\0') {
        szFolder = pszFolder;
        if (!CreateLogFolder(szFolder)) {
            DebugPrint(false, LOGLEVEL_ERROR, L"ZDQAPI::Create Log Folder = %ls Fail!", pszFolder);
            return RET_FAIL;
        }
        DebugPrint(false, LOGLEVEL_ERROR, L"ZDQAPI::Create Log Folder = %ls Success", pszFolder);
    } else {
        szFolder = DefaultLogFolder();
        if (!CreateLogFolder(szFolder)) {
            return RET_FAIL;
        }
    }
    const std::wstring szPath = LogPathInFolder(szFolder, szFileName);
    // Reopen opens the log object's new file; a failure leaves the log off and returns RET_FAIL.
    if (!m_pLog->Reopen(szPath)) {
        return RET_FAIL;
    }
    DebugPrint(false, LOGLEVEL_ERROR, L"ZDQAPI::ZDQLOG_Init = %ls Success", szPath.c_str());
    return RET_SUCCESS;
}
