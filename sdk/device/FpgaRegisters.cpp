/*
 * Keeps a shadow copy of the camera's FPGA registers and passes every read and write of them
 * through capability checks and vendor requests. The relate writers (Fpga_WrRelateReg and the bit
 * setters) send a register only when its value changes and then update the shadow. Holds overlay
 * fixed bits on what the camera gets without touching the shadow. Fpga_ReadRelateRegValue refills
 * the shadows from the camera, and Fpga_WriteRelateRegValue sends them back with any holds
 * applied. Writers take m_WriteMutex and then m_ShadowMutex; readers of the shadow or the hold
 * list take only m_ShadowMutex. The colour, trigger, I/O and watermark helpers are built on these
 * paths.
 */
#include "device/FpgaRegisters.h"

#include <cmath>
#include <cstring>

namespace {

// A register (or a run of them) whose direct access needs FpgaCapability
// bits. A null gate means no test.
struct RegisterGate {
    // An inclusive range of register numbers. For example, 19 to 27 covers all nine CCM registers
    // with one entry.
    int nFirst, nLast;
    const wchar_t* pszName;
    const CapField* pReadGate;
    const CapField* pWriteGate;
};

// No two ranges in the table overlap, so the first entry GateOf finds for a register is the only
// one.
const RegisterGate kGates[] = {
    {0, 0, L"FPGAREG_WORKING_MODE", &FpgaCap::bmGetWorkingMode, nullptr},
    {3, 3, L"FPGAREG_TRIGGER_DELAY", &FpgaCap::bmGetTriggerDelay, &FpgaCap::bmSetTriggerDelay},
    {4, 4, L"FPGAREG_STROBE_DELAY", &FpgaCap::bmStrobeDelay, &FpgaCap::bmStrobeDelay},
    {8, 8, L"FPGAREG_MULTIFRAMES_NUM", &FpgaCap::bmGetMultiFramesNum,
     &FpgaCap::bmSetMultiFramesNum},
    {9, 9, L"FPGAREG_COLOR_MODE", &FpgaCap::bmGetColorMode, &FpgaCap::bmSetColorMode},
    {16, 18, L"FPGAREG_AWB", &FpgaCap::bmGetAwbMatrix, &FpgaCap::bmSetAwbMatrix},
    {19, 27, L"FPGAREG_CCM", &FpgaCap::bmGetCcmMatrix, &FpgaCap::bmSetCcmMatrix},
    {28, 28, L"FPGAREG_FIXED_FRAME_RATE", &FpgaCap::bmGetTriggerFixFrameRate,
     &FpgaCap::bmSetTriggerFixFrameRate},
    {29, 29, L"FPGAREG_IO_MODE", &FpgaCap::bmGpioNormal, &FpgaCap::bmGpioNormal},
    {30, 30, L"FPGAREG_IO_STATUS", &FpgaCap::bmGpioNormal, &FpgaCap::bmGpioNormal},
    {31, 31, L"FPGAREG_IO_FILTER", &FpgaCap::bmIoFilter, &FpgaCap::bmIoFilter},
    {33, 33, L"FPGAREG_WORKING_MODE_EX", &FpgaCap::bmWorkingModeEx, &FpgaCap::bmWorkingModeEx},
    {34, 34, L"FPGAREG_WATERMARK_MODE", &FpgaCap::bmWaterMarkMode, &FpgaCap::bmWaterMarkMode},
    {35, 35, L"FPGAREG_EXP_LINE_LSB", &FpgaCap::bmExposureLine, &FpgaCap::bmExposureLine},
    {36, 36, L"FPGAREG_EXP_LINE_MSB", &FpgaCap::bmExposureLine, &FpgaCap::bmExposureLine},
    {69, 69, L"FPGAREG_FIXED_FRAME_RATE_EXT", &FpgaCap::bmFixFrameRateWide,
     &FpgaCap::bmFixFrameRateWide},
};

// A linear scan. Registers with no entry, such as 1, 2 or 43, get null and pass without a
// capability test.
const RegisterGate* GateOf(int nRegister) {
    for (const RegisterGate& gate : kGates) {
        if (nRegister >= gate.nFirst && nRegister <= gate.nLast) {
            return &gate;
        }
    }
    return nullptr;
}

// Registers 65 to 68 are gated by bm3DRegisters instead of by the table, and are shadowed in
// wCap[0..3].
bool IsCapRegister(int nRegister) {
    return nRegister >= 65 && nRegister <= 68;
}

uint16_t ToFixed(float fValue) {
    // 4.12 fixed point, truncated toward zero; out-of-range values saturate.
    const double dScaled = static_cast<double>(fValue) * 4096.0;
    // The negated comparison also catches NaN, which fails every comparison, so NaN saturates to
    // 0x8000. As an example, 1.5 scales to 6144 (0x1800), and -0.5 scales to -2048, whose uint16
    // pattern is 0xF800.
    if (!(dScaled > -32768.0)) {
        return static_cast<uint16_t>(static_cast<int16_t>(-32768));
    }
    if (dScaled >= 65535.0) {
        return 65535;
    }
    return static_cast<uint16_t>(static_cast<int32_t>(dScaled));
}

}  // namespace

// The address sent for a read. Register 0 uses 0xFF, registers below 112 get bit 7 set (register
// 16 becomes 0x90), and other numbers pass through truncated to 8 bits.
uint8_t FpgaReadAddress(int nRegister) {
    if (nRegister == 0) {
        return 0xFF;
    }
    if (nRegister < 112) {
        return static_cast<uint8_t>(nRegister | 0x80);
    }
    return static_cast<uint8_t>(nRegister);
}

CFpgaRegisters::CFpgaRegisters(CVendorRequests& vendor, CUsbTransport& transport,
                               const DeviceCapability& capability)
    : m_Vendor(vendor), m_Transport(transport), m_Capability(capability) {
    // The multi-frame shadow starts at 1, the same default that read-all restores and that zero
    // reads are reported as.
    m_Shadow.wMultiFrameNum = 1;
}

// One snapshot taken under the shadow mutex, so every field in it comes from the same moment.
FpgaRelateRegValue CFpgaRegisters::ShadowCopy() const {
    std::lock_guard<std::mutex> lock(m_ShadowMutex);
    return m_Shadow;
}

// A register with no shadow reads as 0. The field's address is computed without the lock, and the
// value is read only under it.
uint16_t CFpgaRegisters::Shadow(int nRegister) const {
    const uint16_t* pShadow = ShadowOf(nRegister);
    if (pShadow == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_ShadowMutex);
    return *pShadow;
}

// The hold list changes only while both mutexes are held. Callers therefore need either
// m_WriteMutex or m_ShadowMutex to search it.
const CFpgaRegisters::Hold* CFpgaRegisters::HoldOf(int nRegister) const {
    for (const Hold& hold : m_Holds) {
        if (hold.nRegister == nRegister) {
            return &hold;
        }
    }
    return nullptr;
}

// The value the camera should have: the shadow with any hold laid over it. The write-back sends
// this value.
uint16_t CFpgaRegisters::CameraValue(int nRegister) const {
    const uint16_t* pShadow = ShadowOf(nRegister);
    if (pShadow == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_ShadowMutex);
    const Hold* pHold = HoldOf(nRegister);
    return pHold != nullptr ? pHold->Over(*pShadow) : *pShadow;
}

// The caller already holds m_WriteMutex. This takes the shadow mutex, keeping the
// write-then-shadow lock order used throughout the file.
void CFpgaRegisters::StoreShadowLocked(uint16_t& wShadow, uint16_t wValue) {
    std::lock_guard<std::mutex> lock(m_ShadowMutex);
    wShadow = wValue;
}

// Takes the write mutex before the shadow mutex, the same order as every other path, so the two
// locks cannot deadlock.
void CFpgaRegisters::StoreShadow(uint16_t& wShadow, uint16_t wValue) {
    std::lock_guard<std::mutex> write(m_WriteMutex);
    StoreShadowLocked(wShadow, wValue);
}

void CFpgaRegisters::MarkTableLoaded(bool bGamma) {
    std::lock_guard<std::mutex> write(m_WriteMutex);
    std::lock_guard<std::mutex> lock(m_ShadowMutex);
    (bGamma ? m_Shadow.bLoadGammaLut : m_Shadow.bLoadLut) = 1;
}

// Register FPGAREG_VERSION_STATUS_EX goes to VersionEx. Any other number goes to Version.
void CFpgaRegisters::StoreVersion(int nRegister, uint16_t wValue) {
    StoreShadow(nRegister == FPGAREG_VERSION_STATUS_EX ? m_Shadow.VersionEx : m_Shadow.Version,
                wValue);
}

// Maps a register number to its shadow field. 19 to 27 index wCcmGain (21 gives wCcmGain[2]), and
// 65 to 68 index wCap. Any register not listed has no shadow and gets null.
uint16_t* CFpgaRegisters::ShadowOf(int nRegister) {
    FpgaRelateRegValue& s = m_Shadow;
    switch (nRegister) {
        case 0:
            return &s.WorkingMode;
        case 1:
            return &s.usXSize;
        case 2:
            return &s.usYSize;
        case 3:
            return &s.wTriggerDelay;
        case 4:
            return &s.wStrobeDelay;
        case 8:
            return &s.wMultiFrameNum;
        case 9:
            return &s.ColorMode;
        case 16:
            return &s.wAwbR;
        case 17:
            return &s.wAwbG;
        case 18:
            return &s.wAwbB;
        case 28:
            return &s.wFixedFrameRate;
        case 29:
            return &s.IoMode;
        case 30:
            return &s.IoStatus;
        case 31:
            return &s.wIoFilter;
        case 33:
            return &s.WorkingModeEx;
        case 34:
            return &s.WaterMark;
        case 35:
            return &s.wExpLineLow;
        case 36:
            return &s.wExpLineHigh;
        case 37:
            return &s.wReg37;
        case 38:
            return &s.wReg38;
        case 43:
            return &s.usXStart;
        case 44:
            return &s.usYStart;
        case 48:
            return &s.wReg48;
        case 50:
            return &s.wReg50;
        case 51:
            return &s.wReg51;
        case 52:
            return &s.wReg52;
        case 53:
            return &s.wReg53;
        case 69:
            return &s.wFixedFrameRateExt;
        default:
            break;
    }
    if (nRegister >= 19 && nRegister <= 27) {
        return &s.wCcmGain[nRegister - 19];
    }
    if (IsCapRegister(nRegister)) {
        return &s.wCap[nRegister - 65];
    }
    return nullptr;
}

int CFpgaRegisters::Fpga_RdReg(int nRegister, uint16_t* pValue) {
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    // A null output, a closed device or dead FPGA reads return before *pValue is touched. Every
    // later refusal reports 0, except the multi-frame register, which reports 1.
    if (!m_Transport.IsOpen()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg Error! ( Device Closed! )");
        return RET_DEVICECLOSED;
    }
    // When FPGA reads are marked dead, only the version status register is still read.
    if (m_Capability.Has(FirmwareCap::bmReadFpgaDead) && nRegister != FPGAREG_VERSION_STATUS) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support READ_FPGA! )");
        return RET_NOTSUPPORT;
    }
    *pValue = 0;
    if (nRegister == FPGAREG_VERSION_STATUS && !m_Capability.Has(FirmwareCap::bmGetVersionStatus)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_VERSION_STATUS! Set to 0x0000 )");
        return RET_NOTSUPPORT;
    }
    // Whether VersionEx can be read depends on the shadow Version, which is why read-all reads
    // Version first.
    if (nRegister == FPGAREG_VERSION_STATUS_EX && (ShadowCopy().Version >> 8) < 224) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_VERSION_STATUS_EX! Set to 0x0000 )");
        return RET_NOTSUPPORT;
    }
    const RegisterGate* pGate = GateOf(nRegister);
    // A gated read is refused, but the working mode and the trigger delay fall back to vendor
    // commands when those commands succeed.
    if (pGate != nullptr && !m_Capability.Has(*pGate->pReadGate)) {
        if (nRegister == FPGAREG_MULTIFRAMES_NUM) {
            LogPrint(Log(), LOGLEVEL_NORMAL,
                     L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_MULTIFRAMES_NUM! Set to 1 )");
            *pValue = 1;
            return RET_NOTSUPPORT;
        }
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support %ls! )",
                 pGate->pszName);
        if (nRegister == FPGAREG_WORKING_MODE) {
            // The working-mode vendor command is tried only for device types above 1.
            if (m_Transport.Identity().nDeviceType > 1) {
                return m_Vendor.VendorCmd_GetWorkingMode(pValue) == RET_SUCCESS ? RET_SUCCESS
                                                                                : RET_NOTSUPPORT;
            }
            return RET_NOTSUPPORT;
        }
        if (nRegister == FPGAREG_TRIGGER_DELAY) {
            return m_Vendor.VendorCmd_GetTriggerDelay(pValue) == RET_SUCCESS ? RET_SUCCESS
                                                                             : RET_NOTSUPPORT;
        }
        // Register 28 without its read-back included: a read never writes.
        return RET_NOTSUPPORT;
    }
    if (IsCapRegister(nRegister) && !m_Capability.Has(FpgaCap::bm3DRegisters)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_CAP_XXX setting! )");
        return RET_NOTSUPPORT;
    }
    const int nRet = m_Vendor.VendorCmd_RdFpga(FpgaReadAddress(nRegister), pValue);
    // A zero multi-frame count is reported as 1, consistent with the shadow's default.
    if (nRegister == FPGAREG_MULTIFRAMES_NUM && nRet == RET_SUCCESS && *pValue == 0) {
        *pValue = 1;
    }
    // Any failure of the version read is turned into RET_NOTSUPPORT, which read-all treats as a
    // reason to go on.
    if (nRegister == FPGAREG_VERSION_STATUS && nRet != RET_SUCCESS && nRet != RET_NOTSUPPORT) {
        return RET_NOTSUPPORT;
    }
    return nRet;
}

// Writes the camera only. Shadows and holds are left to the relate writers.
int CFpgaRegisters::Fpga_WrReg(int nRegister, uint16_t wValue) {
    if (!m_Transport.IsOpen()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_WrReg Error! ( Device Closed! )");
        return RET_DEVICECLOSED;
    }
    // The working mode always goes through the vendor command, without any gate test.
    if (nRegister == FPGAREG_WORKING_MODE) {
        return m_Vendor.VendorCmd_SetWorkingMode(wValue) == RET_SUCCESS ? RET_SUCCESS
                                                                        : RET_NOTSUPPORT;
    }
    // Without a direct trigger-delay write, the vendor command is used instead.
    if (nRegister == FPGAREG_TRIGGER_DELAY && !m_Capability.Has(FpgaCap::bmSetTriggerDelay)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_WrReg. ( Not Support FPGAREG_TRIGGER_DELAY Directly! )");
        return m_Vendor.VendorCmd_SetTriggerDelay(wValue) == RET_SUCCESS ? RET_SUCCESS
                                                                         : RET_NOTSUPPORT;
    }
    const RegisterGate* pGate = GateOf(nRegister);
    // A null write gate means no test for that register.
    if (pGate != nullptr && pGate->pWriteGate != nullptr && !m_Capability.Has(*pGate->pWriteGate)) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_WrReg. ( Not Support %ls! )",
                 pGate->pszName);
        return RET_NOTSUPPORT;
    }
    // Without the wide frame-rate capability, a fixed frame rate of 0 is sent as 1.
    if (nRegister == FPGAREG_FIXED_FRAME_RATE && wValue == 0 &&
        !m_Capability.Has(FpgaCap::bmFixFrameRateWide)) {
        wValue = 1;
    }
    if (IsCapRegister(nRegister) && !m_Capability.Has(FpgaCap::bm3DRegisters)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_CAP_XXX setting! )");
        return RET_NOTSUPPORT;
    }
    // Writes use the register number as the address, without the read mapping of FpgaReadAddress.
    return m_Vendor.VendorCmd_WrFpga(static_cast<uint8_t>(nRegister), wValue);
}

// The callbacks in AfterRelateWrite run after the write mutex is released. They run only when the
// camera was actually written, and that path returns RET_SUCCESS.
int CFpgaRegisters::Fpga_WrRelateReg(int nRegister, uint16_t wValue, uint8_t* pbChanged) {
    bool bWritten = false;
    int nRet;
    {
        std::lock_guard<std::mutex> write(m_WriteMutex);
        nRet = WriteRelateLocked(nRegister, wValue, bWritten);
    }
    return bWritten ? AfterRelateWrite(nRegister, pbChanged) : nRet;
}

// The read, modify and write all happen under the write mutex, so two bit changes cannot lose each
// other. For example, a shadow of 0x0105 with set 0 and clear 1 is written as 0x0104.
int CFpgaRegisters::Fpga_SetRelateRegBits(int nRegister, uint16_t wSet, uint16_t wClear) {
    const uint16_t* pShadow = ShadowOf(nRegister);
    if (pShadow == nullptr) {
        return RET_PARAMERROR;
    }
    bool bWritten = false;
    int nRet;
    {
        std::lock_guard<std::mutex> write(m_WriteMutex);
        nRet = WriteRelateLocked(nRegister, static_cast<uint16_t>((*pShadow | wSet) & ~wClear),
                                 bWritten);
    }
    return bWritten ? AfterRelateWrite(nRegister, nullptr) : nRet;
}

// The camera gets the kept value with the pulse bits added, then the shadow is put back to the
// kept value. The pulse bits are never resent by later writes or the write-back. If the pulse bits
// are already set, nothing is sent.
int CFpgaRegisters::Fpga_PulseRelateRegBits(int nRegister, uint16_t wPulse) {
    uint16_t* pShadow = ShadowOf(nRegister);
    if (pShadow == nullptr) {
        return RET_PARAMERROR;
    }
    bool bWritten = false;
    int nRet;
    {
        std::lock_guard<std::mutex> write(m_WriteMutex);
        const uint16_t wKept = *pShadow;
        nRet = WriteRelateLocked(nRegister, static_cast<uint16_t>(wKept | wPulse), bWritten);
        StoreShadowLocked(*pShadow, wKept);
    }
    return bWritten ? AfterRelateWrite(nRegister, nullptr) : nRet;
}

// A register can have only one hold, and a second one is refused. The camera is written only when
// the overlay changes its value. If that write fails, the hold is not recorded. The shadow keeps
// the callers' value.
int CFpgaRegisters::Fpga_HoldRelateRegBits(int nRegister, uint16_t wMask, uint16_t wBits) {
    const uint16_t* pShadow = ShadowOf(nRegister);
    if (pShadow == nullptr) {
        return RET_PARAMERROR;
    }
    const Hold hold{nRegister, wMask, wBits};
    bool bSent = false;
    {
        std::lock_guard<std::mutex> write(m_WriteMutex);
        if (HoldOf(nRegister) != nullptr) {
            return RET_ILLEGALOPERATION;
        }
        bSent = hold.Over(*pShadow) != *pShadow;
        if (bSent) {
            const int nRet = Fpga_WrReg(nRegister, hold.Over(*pShadow));
            if (nRet != RET_SUCCESS) {
                return nRet;
            }
        }
        std::lock_guard<std::mutex> lock(m_ShadowMutex);
        m_Holds.push_back(hold);
    }
    return bSent ? AfterRelateWrite(nRegister, nullptr) : RET_SUCCESS;
}

int CFpgaRegisters::Fpga_ReleaseRelateReg(int nRegister) {
    int nRet = RET_SUCCESS;
    {
        std::lock_guard<std::mutex> write(m_WriteMutex);
        const Hold* pHold = HoldOf(nRegister);
        if (pHold == nullptr) {
            return RET_SUCCESS;
        }
        // Hold refuses any register without a shadow, so a recorded hold always has one to read.
        const uint16_t wShadow = *ShadowOf(nRegister);
        const bool bSend = pHold->Over(wShadow) != wShadow;
        {
            std::lock_guard<std::mutex> lock(m_ShadowMutex);
            // pHold points into the contiguous storage of m_Holds, so subtracting data() from it
            // gives the element's index.
            m_Holds.erase(m_Holds.begin() + (pHold - m_Holds.data()));
        }
        if (!bSend) {
            return RET_SUCCESS;
        }
        // A failed write leaves the camera as the hold had it; the shadow
        // keeps what the calls set, which a recovery's write-back sends.
        nRet = Fpga_WrReg(nRegister, wShadow);
    }
    return nRet == RET_SUCCESS ? AfterRelateWrite(nRegister, nullptr) : nRet;
}

// A value equal to the shadow sends nothing and leaves bWritten false. A register without a shadow
// is always sent. A held register is sent only when its overlaid value changes.
int CFpgaRegisters::WriteRelateLocked(int nRegister, uint16_t wValue, bool& bWritten) {
    uint16_t* pShadow = ShadowOf(nRegister);
    if (pShadow != nullptr && *pShadow == wValue) {
        return RET_SUCCESS;
    }
    // A held register: the camera gets the value with the held bits, and
    // only when that changes what it has.
    const Hold* pHold = HoldOf(nRegister);
    const uint16_t wSend = pHold != nullptr ? pHold->Over(wValue) : wValue;
    const bool bSend = pHold == nullptr || pShadow == nullptr || wSend != pHold->Over(*pShadow);
    const int nRet = bSend ? Fpga_WrReg(nRegister, wSend) : RET_SUCCESS;
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    bWritten = bSend;
    // Bit 8 of the working mode is a one-shot command, never remembered. A
    // shadow that keeps its value is not written: the command alone (the
    // frame buffer emptied) leaves the shadow to the mode writers' reads.
    const uint16_t wStored = nRegister == FPGAREG_WORKING_MODE ? (wValue & 0xFEFF) : wValue;
    if (pShadow != nullptr && *pShadow != wStored) {
        StoreShadowLocked(*pShadow, wStored);
    }
    return RET_SUCCESS;
}

// Sets *pbChanged to 1 but never clears it, so the caller supplies its initial value. Each
// callback runs only if one is set.
int CFpgaRegisters::AfterRelateWrite(int nRegister, uint8_t* pbChanged) {
    if (pbChanged != nullptr) {
        *pbChanged = 1;
    }
    if (nRegister == FPGAREG_WORKING_MODE && onWorkingModeWritten) {
        onWorkingModeWritten();
    }
    if (nRegister == FPGAREG_MULTIFRAMES_NUM && onMultiFramesWritten) {
        onMultiFramesWritten();
    }
    return RET_SUCCESS;
}

bool CFpgaRegisters::ReadAllowed() const {
    return !m_Capability.Has(FirmwareCap::bmReadFpgaDead);
}

// One step of the read-all through Fpga_RdReg into a shadow: 1, -3 or the
// error that ends the sequence.
int CFpgaRegisters::ReadStep(int nRegister, uint16_t& wShadow) {
    // ReadStep checks the handle itself, so a closed device ends read-all with RET_DEVICECLOSED.
    if (!m_Transport.IsOpen()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg Error! ( Device Closed! )");
        return RET_DEVICECLOSED;
    }
    uint16_t wValue = 0;
    const int nRet = Fpga_RdReg(nRegister, &wValue);
    if (nRet == RET_SUCCESS) {
        StoreShadow(wShadow, wValue);
    } else if (nRegister == FPGAREG_MULTIFRAMES_NUM) {
        StoreShadow(wShadow, 1);
    }
    return nRet;
}

// Depends on the device type and on the major FPGA version, which is the high byte of
// m_wFpgaVersion.
bool CFpgaRegisters::HasModelWindowRegisters() const {
    const int nType = m_Transport.Identity().nDeviceType;
    const int nFpgaMajor = m_wFpgaVersion >> 8;
    return nType == 111 || nType == 112 || nType == 117 || nType == 118 || nType == 123 ||
           ((nType == 102 || nType == 103) && nFpgaMajor > 19);
}

bool CFpgaRegisters::HasModelExtraRegisters() const {
    const int nType = m_Transport.Identity().nDeviceType;
    const uint16_t wFirmware = m_Transport.Identity().wFirmwareVersion;
    return nType == 121 || nType == 122 || (wFirmware >> 8) >= 20 || nType == 123 ||
           ((nType == 102 || nType == 103) && wFirmware >= 0x1414);
}

// Resets every shadow, then reads the registers in a fixed order. The sequence stops at the first
// result other than success or RET_NOTSUPPORT. It returns the last result and dumps the shadows to
// the log. Holds are left as they are.
int CFpgaRegisters::Fpga_ReadRelateRegValue() {
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::++Fpga_ReadRelateRegValue");
    {
        std::lock_guard<std::mutex> write(m_WriteMutex);
        std::lock_guard<std::mutex> lock(m_ShadowMutex);
        m_Shadow = FpgaRelateRegValue{};
        m_Shadow.wMultiFrameNum = 1;
    }
    FpgaRelateRegValue& s = m_Shadow;
    int nRet = RET_SUCCESS;
    auto step = [&](int nRegister, uint16_t& wShadow) {
        nRet = ReadStep(nRegister, wShadow);
        return nRet == RET_SUCCESS || nRet == RET_NOTSUPPORT;
    };
    auto finish = [&]() {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_ReadRelateRegValue");
        Fpga_DumpRelateRegValue();
        return nRet;
    };
    // Version: a failed read counts as not supported and the sequence goes on.
    if (!m_Transport.IsOpen()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg Error! ( Device Closed! )");
        nRet = RET_DEVICECLOSED;
        return finish();
    }
    // Version is read first because the gate on VersionEx reads the shadow Version.
    nRet = ReadStep(FPGAREG_VERSION_STATUS, s.Version);
    if (nRet != RET_SUCCESS) {
        nRet = RET_NOTSUPPORT;
    }
    if (!ReadAllowed()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support READ_FPGA! )");
        // With FPGA reads dead, only Version has been refreshed, and the result stays that of the
        // version read.
        return finish();
    }
    const int kDirect[] = {FPGAREG_VERSION_STATUS_EX, 0, 3, 4, 8, 9, 16, 17, 18};
    for (int nRegister : kDirect) {
        if (!step(nRegister,
                  nRegister == FPGAREG_VERSION_STATUS_EX ? s.VersionEx : *ShadowOf(nRegister))) {
            return finish();
        }
    }
    for (int nRegister = 19; nRegister <= 27; ++nRegister) {
        if (!step(nRegister, *ShadowOf(nRegister))) {
            return finish();
        }
    }
    // Register 28's result does not end the sequence.
    ReadStep(FPGAREG_FIXED_FRAME_RATE, s.wFixedFrameRate);
    for (int nRegister : {69, 29, 30, 31, 33, 34, 35, 36}) {
        if (!step(nRegister, *ShadowOf(nRegister))) {
            return finish();
        }
    }
    if (HasModelWindowRegisters()) {
        for (int nRegister : {1, 2, 43, 44}) {
            if (!step(nRegister, *ShadowOf(nRegister))) {
                return finish();
            }
        }
    }
    if (HasModelExtraRegisters()) {
        // When both model tests pass, registers 1 and 2 are read twice, and the second read is the
        // one kept.
        for (int nRegister : {1, 2, 38, 37, 50, 51, 52, 48}) {
            if (!step(nRegister, *ShadowOf(nRegister))) {
                return finish();
            }
        }
    }
    if (m_Capability.Has(FpgaCap::bm3DRegisters)) {
        for (int nRegister : {65, 66, 67, 68, 53}) {
            if (!step(nRegister, *ShadowOf(nRegister))) {
                return finish();
            }
        }
    }
    return finish();
}

// One register of the write-back: 1, -3 (gate, logged) or the error.
int CFpgaRegisters::WriteBack(int nRegister, uint16_t wValue) {
    const RegisterGate* pGate = GateOf(nRegister);
    if (pGate != nullptr && pGate->pWriteGate != nullptr && !m_Capability.Has(*pGate->pWriteGate)) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_WrReg. ( Not Support %ls! )",
                 pGate->pszName);
        return RET_NOTSUPPORT;
    }
    if (IsCapRegister(nRegister) && !m_Capability.Has(FpgaCap::bm3DRegisters)) {
        return RET_NOTSUPPORT;
    }
    if (nRegister == FPGAREG_FIXED_FRAME_RATE && wValue == 0 &&
        !m_Capability.Has(FpgaCap::bmFixFrameRateWide)) {
        wValue = 1;
    }
    return m_Vendor.VendorCmd_WrFpga(static_cast<uint8_t>(nRegister), wValue);
}

int CFpgaRegisters::Fpga_WriteRelateRegValue() {
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    // The shadows as they are when the write-back starts.
    const FpgaRelateRegValue s = ShadowCopy();
    // Every register is written back even when one is refused, so one bad
    // register does not leave all those after it lost; the first failure is
    // the result. A closed handle ends the sequence.
    int nRet = RET_SUCCESS;
    int nFirstFailure = RET_SUCCESS;
    auto step = [&](int nResult) {
        nRet = nResult;
        if (nRet != RET_SUCCESS && nRet != RET_NOTSUPPORT && nFirstFailure == RET_SUCCESS) {
            nFirstFailure = nRet;
        }
        return nRet != RET_DEVICECLOSED;
    };
    auto writeList = [&](std::initializer_list<int> registers) {
        for (int nRegister : registers) {
            if (!step(WriteBack(nRegister, CameraValue(nRegister)))) {
                return false;
            }
        }
        return true;
    };
    // The working mode goes first, then the trigger delay, the register list, the LUT reloads and
    // the model-specific groups. step returns false only for a closed handle, so only that can
    // break the && chain. Values come from CameraValue, which means held bits are applied.
    const bool bOpen = step(m_Vendor.VendorCmd_SetWorkingMode(CameraValue(FPGAREG_WORKING_MODE))) &&
                       step(m_Capability.Has(FpgaCap::bmSetTriggerDelay)
                                ? m_Vendor.VendorCmd_WrFpga(FPGAREG_TRIGGER_DELAY, s.wTriggerDelay)
                                : m_Vendor.VendorCmd_SetTriggerDelay(s.wTriggerDelay)) &&
                       writeList({4,  8,  9,  16, 17, 18, 19, 20, 21, 22, 23, 24,
                                  25, 26, 27, 28, 69, 29, 30, 31, 33, 34, 35, 36}) &&
                       (!reloadLut || step(reloadLut())) &&
                       (!reloadGammaLut || step(reloadGammaLut())) &&
                       (!HasModelWindowRegisters() || writeList({43, 1, 44, 2})) &&
                       (!HasModelExtraRegisters() || writeList({1, 2, 38, 37, 50, 51, 52, 48})) &&
                       (!m_Capability.Has(FpgaCap::bm3DRegisters) || writeList({65, 66, 67, 68}));
    if (!bOpen) {
        return RET_DEVICECLOSED;
    }
    // For example, if register 9 fails with RET_FAIL and everything after it succeeds, the result
    // is RET_FAIL. Without any failure, the result is the last step's, which may be
    // RET_NOTSUPPORT.
    return nFirstFailure != RET_SUCCESS ? nFirstFailure : nRet;
}

void CFpgaRegisters::Fpga_DumpRelateRegValue() const {
    CLog* pLog = Log();
    // Without a log, nothing is read or printed.
    if (pLog == nullptr) {
        return;
    }
    const FpgaRelateRegValue s = ShadowCopy();
    LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::++++ZDQLOG_OUTPUT_FPGA_RELATE_REG_VALUE++++.");
    auto hex = [&](const wchar_t* pszName, unsigned nValue) {
        LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::%-30ls0x%04x", pszName, nValue);
    };
    auto dec = [&](const wchar_t* pszName, unsigned nValue) {
        LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::%-30ls%d", pszName, nValue);
    };
    hex(L"Version:", s.Version);
    hex(L"VersionEx:", s.VersionEx);
    hex(L"WorkingMode:", s.WorkingMode);
    dec(L"wTriggerDelay:", s.wTriggerDelay);
    dec(L"wMultiFrameNum:", s.wMultiFrameNum);
    hex(L"ColorMode:", s.ColorMode);
    hex(L"wAwbR:", s.wAwbR);
    hex(L"wAwbG:", s.wAwbG);
    hex(L"wAwbB:", s.wAwbB);
    const wchar_t* const kCcmNames[9] = {L"wCcmGain00:", L"wCcmGain01:", L"wCcmGain02:",
                                         L"wCcmGain10:", L"wCcmGain11:", L"wCcmGain12:",
                                         L"wCcmGain20:", L"wCcmGain21:", L"wCcmGain22:"};
    for (int i = 0; i < 9; ++i) {
        hex(kCcmNames[i], s.wCcmGain[i]);
    }
    dec(L"wFixedFrameRate:", s.wFixedFrameRate);
    hex(L"IoMode:", s.IoMode);
    hex(L"IoStatus:", s.IoStatus);
    dec(L"wIoFilter:", s.wIoFilter);
    hex(L"WorkingModeEx:", s.WorkingModeEx);
    hex(L"WaterMark:", s.WaterMark);
    // The exposure line is 32 bits made from two registers: a high part of 1 and a low part of
    // 0x2000 print as 73728.
    dec(L"ExpLine:", static_cast<unsigned>(s.wExpLineHigh) << 16 | s.wExpLineLow);
    dec(L"bLoadLut:", s.bLoadLut);
    dec(L"bLoadGammaLut:", s.bLoadGammaLut);
    dec(L"usXStart:", s.usXStart);
    dec(L"usYStart:", s.usYStart);
    dec(L"usXSize:", s.usXSize);
    dec(L"usYSize:", s.usYSize);
    LogPrint(pLog, LOGLEVEL_NORMAL, L"ZDQAPI::----ZDQLOG_OUTPUT_FPGA_RELATE_REG_VALUE----.");
    LogPrint(pLog, LOGLEVEL_NORMAL, L"===========================================================");
}

// ---- Colour processing ------------------------------------------------------

bool CFpgaRegisters::IsColourCamera() const {
    // Any camera without the mono sensor bit counts as colour.
    return !m_Capability.Has(SensorCap::bmMono);
}

int CFpgaRegisters::Fpga_AwbDisable() {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetColorMode)) {
        return RET_NOTSUPPORT;
    }
    // Clears bit 0 of the colour mode and leaves the other bits as they are.
    return Fpga_SetRelateRegBits(FPGAREG_COLOR_MODE, 0, 1);
}

int CFpgaRegisters::Fpga_AwbSetPresetting(int nPreset) {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetColorMode) ||
        !m_Capability.Has(FpgaCap::bmAwbPresettings)) {
        return RET_NOTSUPPORT;
    }
    // The low byte becomes preset*8+1. Preset 2 gives 0x11, so 0x11 is set and 0xEE cleared, which
    // leaves exactly 0x11 in the low byte and the high byte unchanged.
    const uint16_t wLow = static_cast<uint16_t>((nPreset * 8 + 1) & 0xFF);
    return Fpga_SetRelateRegBits(FPGAREG_COLOR_MODE, wLow, static_cast<uint16_t>(0xFF & ~wLow));
}

int CFpgaRegisters::Fpga_AwbSetMatrix(float fR, float fG, float fB) {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetColorMode) ||
        !m_Capability.Has(FpgaCap::bmSetAwbMatrix)) {
        return RET_NOTSUPPORT;
    }
    // Bits 0 to 2 are set first. The gains follow and stop at the first failure, and gains already
    // written stay in the camera. As an example, a gain of 1.25 is sent as 5120.
    int nRet = Fpga_SetRelateRegBits(FPGAREG_COLOR_MODE, 7, 0);
    const float fGains[3] = {fR, fG, fB};
    for (int i = 0; i < 3 && nRet == RET_SUCCESS; ++i) {
        nRet = Fpga_WrRelateReg(FPGAREG_AWB + i, ToFixed(fGains[i]));
    }
    return nRet;
}

int CFpgaRegisters::Fpga_AwbGetMatrix(float* pR, float* pG, float* pB) {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetAwbMatrix)) {
        return RET_NOTSUPPORT;
    }
    int nRet = RET_NOTSUPPORT;
    if (!ReadAllowed()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support READ_FPGA! )");
    } else if (!m_Capability.Has(FpgaCap::bmGetAwbMatrix)) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_AWB! )");
    } else {
        // Each read result is stored in the shadow even when the read fails, and nRet is the
        // result of the last read.
        for (int i = 0; i < 3; ++i) {
            uint16_t wValue = 0;
            nRet = m_Vendor.VendorCmd_RdFpga(FpgaReadAddress(FPGAREG_AWB + i), &wValue);
            StoreShadow(*ShadowOf(FPGAREG_AWB + i), wValue);
        }
    }
    // The outputs always come from the shadow, even when the camera was not read and the result is
    // RET_NOTSUPPORT. The AWB shadows are converted unsigned: 0x1800 gives 1.5.
    float* const pOut[3] = {pR, pG, pB};
    for (int i = 0; i < 3; ++i) {
        if (pOut[i] != nullptr) {
            *pOut[i] = Shadow(FPGAREG_AWB + i) / 4096.0f;
        }
    }
    return nRet;
}

int CFpgaRegisters::Fpga_CcmDisable() {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetColorMode)) {
        return RET_NOTSUPPORT;
    }
    // Clears bit 8 of the colour mode and leaves the other bits as they are.
    return Fpga_SetRelateRegBits(FPGAREG_COLOR_MODE, 0, 0x100);
}

int CFpgaRegisters::Fpga_CcmSetPresetting(int nPreset) {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetColorMode) ||
        !m_Capability.Has(FpgaCap::bmCcmPresettings)) {
        return RET_NOTSUPPORT;
    }
    // The high byte is the preset and bit 8; the low byte is kept.
    const uint16_t wHigh = static_cast<uint16_t>(((nPreset << 11) | 0x100) & 0xFF00);
    // Preset 3 gives 0x1900, so 0x1900 is set and 0xE600 cleared. Only presets 0 to 31 fit into
    // the high byte after the mask.
    return Fpga_SetRelateRegBits(FPGAREG_COLOR_MODE, wHigh, static_cast<uint16_t>(0xFF00 & ~wHigh));
}

int CFpgaRegisters::Fpga_CcmSetMatrix(const float fMatrix[9]) {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetColorMode) ||
        !m_Capability.Has(FpgaCap::bmSetCcmMatrix)) {
        return RET_NOTSUPPORT;
    }
    if (fMatrix == nullptr) {
        return RET_PARAMERROR;
    }
    // Bits 8 to 10 are set first. The nine gains follow, row by row, and stop at the first
    // failure.
    int nRet = Fpga_SetRelateRegBits(FPGAREG_COLOR_MODE, 0x700, 0);
    for (int i = 0; i < 9 && nRet == RET_SUCCESS; ++i) {
        nRet = Fpga_WrRelateReg(FPGAREG_CCM + i, ToFixed(fMatrix[i]));
    }
    return nRet;
}

int CFpgaRegisters::Fpga_CcmGetMatrix(float fMatrix[9]) {
    if (!IsColourCamera() || !m_Capability.Has(FpgaCap::bmSetCcmMatrix)) {
        return RET_NOTSUPPORT;
    }
    int nRet = RET_NOTSUPPORT;
    if (!ReadAllowed()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support READ_FPGA! )");
    } else if (!m_Capability.Has(FpgaCap::bmGetCcmMatrix)) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_CCM! )");
    } else {
        for (int i = 0; i < 9; ++i) {
            uint16_t wValue = 0;
            nRet = m_Vendor.VendorCmd_RdFpga(FpgaReadAddress(FPGAREG_CCM + i), &wValue);
            StoreShadow(*ShadowOf(FPGAREG_CCM + i), wValue);
        }
    }
    if (fMatrix != nullptr) {
        for (int i = 0; i < 9; ++i) {
            // The CCM shadows are converted signed: 0xF800 gives -2048 and so -0.5.
            fMatrix[i] = static_cast<int16_t>(Shadow(FPGAREG_CCM + i)) / 4096.0f;
        }
    }
    return nRet;
}

// ---- Trigger and I/O status ------------------------------------------------

int CFpgaRegisters::TriggerStatusGet(int* pStatus) {
    if (pStatus == nullptr) {
        return RET_PARAMERROR;
    }
    // A zero FPGA version is refused before the device is asked.
    if (m_wFpgaVersion == 0) {
        return RET_NOTSUPPORT;
    }
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    if (!m_Capability.Has(FirmwareCap::bmGetVersionStatus)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_VERSION_STATUS! )");
        return RET_NOTSUPPORT;
    }
    uint16_t wValue = 0;
    if (m_Vendor.VendorCmd_RdFpga(FPGAREG_VERSION_STATUS, &wValue) != RET_SUCCESS) {
        return RET_NOTSUPPORT;
    }
    *pStatus = (wValue & 0x0C) != 0 ? 1 : 0;
    return RET_SUCCESS;
}

int CFpgaRegisters::Fpga_IoStatusGet(uint8_t* pStatus) {
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    if (!ReadAllowed()) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--Fpga_RdReg. ( Not Support READ_FPGA! )");
        return RET_NOTSUPPORT;
    }
    if (!m_Capability.Has(FpgaCap::bmGpioNormal)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_IO_STATUS! )");
        return RET_NOTSUPPORT;
    }
    uint16_t wValue = 0;
    const int nRet = m_Vendor.VendorCmd_RdFpga(FpgaReadAddress(FPGAREG_IO_STATUS), &wValue);
    if (nRet == RET_SUCCESS && pStatus != nullptr) {
        *pStatus = static_cast<uint8_t>((wValue & 1) | ((Shadow(FPGAREG_IO_STATUS) >> 8) & 1) << 1);
    }
    return nRet;
}

// ---- Watermark --------------------------------------------------------------

int CFpgaRegisters::WaterMarkSetEnable(int bEnable) {
    // Only bit 0 changes.
    return Fpga_SetRelateRegBits(FPGAREG_WATERMARK_MODE, bEnable != 0 ? 1 : 0,
                                 bEnable != 0 ? 0 : 1);
}

int CFpgaRegisters::WaterMarkSetMode(int nMode) {
    // The mode goes into bits 1 and 2. Mode 2 sets 0x4 and clears 0x2.
    const uint16_t wBits = static_cast<uint16_t>((nMode & 3) << 1);
    return Fpga_SetRelateRegBits(FPGAREG_WATERMARK_MODE, wBits, static_cast<uint16_t>(6 & ~wBits));
}

// Read from the shadow only, with no camera request, and always successful.
int CFpgaRegisters::WaterMarkGetEnable(uint8_t* pbEnable) const {
    if (pbEnable != nullptr) {
        *pbEnable = Shadow(FPGAREG_WATERMARK_MODE) & 1;
    }
    return RET_SUCCESS;
}

int CFpgaRegisters::WaterMarkGetMode(int* pMode) const {
    if (pMode != nullptr) {
        *pMode = (Shadow(FPGAREG_WATERMARK_MODE) >> 1) & 3;
    }
    return RET_SUCCESS;
}

// Copies the first kSize bytes of a frame. A null or shorter frame leaves the head stored before
// it.
void CFpgaRegisters::StoreWaterMarkHead(const uint8_t* pFrame, uint32_t nBytes) {
    if (pFrame == nullptr || nBytes < WaterMarkInfo::kSize) {
        return;
    }
    std::memcpy(m_WaterMark.byHead, pFrame, WaterMarkInfo::kSize);
}

namespace {
constexpr uint8_t kWaterMarkMagic[6] = {0x2A, 0x4D, 0x41, 0x52, 0x4B, 0x2A};  // "*MARK*"
uint32_t Le32(const uint8_t* p) {
    // p[3] is widened to uint32_t before the shift, so its top bit does not shift into the sign of
    // an int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
}  // namespace

// Needs the enable bit in the shadow, then the six magic bytes at the start of the stored head.
// The number sits at bytes 6 and 7, and the two values at bytes 8 to 11 and 12 to 15.
int CFpgaRegisters::WaterMarkGetInfo(uint16_t* pNumber, int* pValue2, int* pValue3) const {
    if ((Shadow(FPGAREG_WATERMARK_MODE) & 1) == 0) {
        return RET_NOTSUPPORT;
    }
    const uint8_t* p = m_WaterMark.byHead;
    if (std::memcmp(p, kWaterMarkMagic, sizeof(kWaterMarkMagic)) != 0) {
        return RET_FAIL;
    }
    if (pNumber != nullptr) {
        *pNumber = Le16(p + 6);
    }
    if (pValue2 != nullptr) {
        *pValue2 = static_cast<int>(Le32(p + 8));
    }
    if (pValue3 != nullptr) {
        *pValue3 = static_cast<int>(Le32(p + 12));
    }
    return RET_SUCCESS;
}

int CFpgaRegisters::WaterMarkGetInfoEx(int* pNumber, int* pValue2, int* pValue3, int* pValue4,
                                       uint16_t* pValue5) const {
    uint16_t wLow = 0;
    const int nRet = WaterMarkGetInfo(&wLow, pValue2, pValue3);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    const uint8_t* p = m_WaterMark.byHead;
    const bool bEx = m_Capability.Has(FpgaCap::bmWaterMarkInfoEx);
    // With the extended capability, bytes 16 and 17 give the high half of the number: a high part
    // of 1 and a low part of 2 give 65538. Without it, the 16-bit number is returned, and the
    // fourth and fifth values are 0.
    if (pNumber != nullptr) {
        *pNumber = bEx ? static_cast<int>(uint32_t(Le16(p + 16)) << 16 | wLow) : wLow;
    }
    if (pValue4 != nullptr) {
        *pValue4 = bEx ? static_cast<int>(Le32(p + 18)) : 0;
    }
    if (pValue5 != nullptr) {
        *pValue5 = bEx ? Le16(p + 22) : 0;
    }
    return RET_SUCCESS;
}
