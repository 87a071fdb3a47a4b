// The camera's look-up tables and sensitivity: the 8-bit LUT and the 16-bit
// gamma LUT downloaded into the FPGA in chunks (from memory or from LUT
// files), their switches (register 0 bit 11, register 33 bit 0) and the
// sensitivity mode (register 0 bits 5-7).
#include <algorithm>
#include <cstring>

#include "ZDQApi.h"
#include "acquisition/LutFile.h"
#include "device/Device.h"

namespace {
// The 8-bit table goes to the camera in chunks of this many bytes, and LutWrite refuses any longer
// write; a 256-byte table takes four writes, at offsets 0, 64, 128 and 192.
constexpr uint32_t kLutChunkBytes = 64;
// The gamma table's chunks are counted in 16-bit entries, not bytes, and so is the offset each
// chunk is written at.
constexpr uint32_t kGammaChunkEntries = 32;
// Bit 0 of FPGAREG_WORKING_MODE_EX is the switch for the gamma table.
constexpr uint16_t kGammaLutOn = 0x0001;
// This is what SensitivityGetMode reports when the FPGA has no sensitivity mode; the call still
// returns RET_NOTSUPPORT.
constexpr int kSensitivityWhenMissing = 4;

// The table length the sensor's ADC needs: 2 to the power of its resolution.
uint32_t AdcTableLength(const DeviceCapability& capability) {
    // A 10-bit ADC gives 1 << 10 = 1024 entries. A resolution of 32 bits or more gives 0 rather
    // than an undefined shift, and no positive length can match 0, so both downloads refuse it.
    const uint64_t nBits = capability.Get(SensorCap::bmResolution);
    return nBits < 32 ? (1u << nBits) : 0;
}

// The table in chunks; the first failing chunk's result.
int SendLut(CVendorRequests& vendor, const uint8_t* pData, uint32_t nBytes) {
    // The last chunk may be short: 100 bytes go as 64 and then 36. On a failure the loop stops,
    // and the chunks already sent stay in the camera.
    for (uint32_t nOffset = 0; nOffset < nBytes; nOffset += kLutChunkBytes) {
        const uint32_t nChunk = std::min(kLutChunkBytes, nBytes - nOffset);
        const int nRet =
            vendor.VendorCmd_WriteLut(static_cast<uint16_t>(nOffset), pData + nOffset, nChunk);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

int SendGammaLut(CVendorRequests& vendor, const uint16_t* pEntries, uint32_t nEntries) {
    for (uint32_t nOffset = 0; nOffset < nEntries; nOffset += kGammaChunkEntries) {
        const uint32_t nChunk = std::min(kGammaChunkEntries, nEntries - nOffset);
        const int nRet = vendor.VendorCmd_WriteGammaLut(static_cast<uint16_t>(nOffset),
                                                        pEntries + nOffset, nChunk);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return RET_SUCCESS;
}

}  // namespace

int CDevice::LutDataDownload(const uint8_t* pData, int nLength) {
    // Unlike GammaLutDataDownload, this checks the pointer before the capability.
    if (pData == nullptr) {
        return RET_PARAMERROR;
    }
    if (!m_Capability.Has(FpgaCap::bmLutDownload)) {
        return RET_NOTSUPPORT;
    }
    const uint32_t nTable = AdcTableLength(m_Capability);
    // The length must equal the ADC's table length exactly, and it must fit in the kLutEntries
    // copy that m_ucLut keeps.
    if (nLength <= 0 || static_cast<uint32_t>(nLength) != nTable || nTable > kLutEntries) {
        return RET_PARAMERROR;
    }
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    // One download at a time: the camera's table and the copy are the same.
    plat::CriticalSectionLock lut(m_LutLock);
    const int nRet = SendLut(m_Vendor, pData, nTable);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // The flag and the copy change only after every chunk is sent, so ReloadLookUpTable never
    // resends a partial table.
    m_bLutDownloaded = 1;
    std::memcpy(m_ucLut.data(), pData, nTable);
    // A reset loses the FPGA's table: the register write-back sends it again.
    m_Fpga.MarkTableLoaded(false);
    return RET_SUCCESS;
}

// This resends the kept copy of one table, at the length the ADC needs now. A table never
// downloaded succeeds with no bus traffic.
int CDevice::ReloadLookUpTable(bool bGamma) {
    plat::CriticalSectionLock lut(m_LutLock);
    const uint32_t nTable = AdcTableLength(m_Capability);
    if (bGamma) {
        return m_bGammaLutDownloaded != 0 ? SendGammaLut(m_Vendor, m_usGammaLut.data(), nTable)
                                          : RET_SUCCESS;
    }
    return m_bLutDownloaded != 0 ? SendLut(m_Vendor, m_ucLut.data(), nTable) : RET_SUCCESS;
}

// This is one raw chunk straight to the camera: no copy is kept and no flag is set, so a reload
// does not repeat it.
int CDevice::LutWrite(int nOffset, const uint8_t* pData, int nLength) {
    if (!m_Capability.Has(FpgaCap::bmLutDownload)) {
        return RET_NOTSUPPORT;
    }
    if (pData == nullptr || nLength <= 0 || nLength > static_cast<int>(kLutChunkBytes) ||
        nOffset < 0 || nOffset > 0xFFFF) {
        return RET_PARAMERROR;
    }
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    return m_Vendor.VendorCmd_WriteLut(static_cast<uint16_t>(nOffset), pData,
                                       static_cast<uint32_t>(nLength));
}

int CDevice::GammaLutDataDownload(const uint16_t* pEntries, int nEntries) {
    // Here the capability is checked before the pointer, so a null pointer on a camera without
    // gamma support gives RET_NOTSUPPORT.
    if (!m_Capability.Has(FpgaCap::bmGammaLutDownload)) {
        return RET_NOTSUPPORT;
    }
    if (pEntries == nullptr) {
        return RET_PARAMERROR;
    }
    const uint32_t nTable = AdcTableLength(m_Capability);
    if (nEntries <= 0 || static_cast<uint32_t>(nEntries) != nTable || nTable > kLutEntries) {
        return RET_PARAMERROR;
    }
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    plat::CriticalSectionLock lut(m_LutLock);
    const int nRet = SendGammaLut(m_Vendor, pEntries, nTable);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    m_bGammaLutDownloaded = 1;
    std::copy(pEntries, pEntries + nTable, m_usGammaLut.begin());
    m_Fpga.MarkTableLoaded(true);
    return RET_SUCCESS;
}

int CDevice::LutFileDownload(const wchar_t* pszFile) {
    LutFileTable table;
    // The file's entry count still has to match the ADC's table length; LutDataDownload checks
    // that.
    const int nRet = ReadLutFile(pszFile, 'A', table);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return LutDataDownload(table.bytes.data(), static_cast<int>(table.nEntries));
}

int CDevice::GammaLutFileDownload(const wchar_t* pszFile) {
    LutFileTable table;
    const int nRet = ReadLutFile(pszFile, 'C', table);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return GammaLutDataDownload(table.entries.data(), static_cast<int>(table.nEntries));
}

int CDevice::LutSetEnable(bool bOn) {
    if (!m_Capability.Has(FpgaCap::bmLutEnable)) {
        return RET_NOTSUPPORT;
    }
    // The first mask is set and the second is cleared. Switching on sets LUT_ON and clears
    // nothing; switching off clears LUT_ON.
    return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, bOn ? WORKINGMODE_LUT_ON : 0,
                                        bOn ? 0 : WORKINGMODE_LUT_ON);
}

int CDevice::LutGetEnable(bool* pbOn) const {
    // Without the capability, the flag is written as false and RET_NOTSUPPORT is returned.
    const bool bHas = m_Capability.Has(FpgaCap::bmLutEnable);
    if (pbOn != nullptr) {
        *pbOn = bHas && (m_Fpga.WorkingMode() & WORKINGMODE_LUT_ON) != 0;
    }
    return bHas ? RET_SUCCESS : RET_NOTSUPPORT;
}

int CDevice::GammaLutSetEnable(bool bOn) {
    if (!m_Capability.Has(FpgaCap::bmGammaLutEnable)) {
        return RET_NOTSUPPORT;
    }
    return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE_EX, bOn ? kGammaLutOn : 0,
                                        bOn ? 0 : kGammaLutOn);
}

int CDevice::GammaLutGetEnable(bool* pbOn) const {
    // There is no capability check: this reports the shadow's bit, and it always succeeds.
    if (pbOn != nullptr) {
        *pbOn = (m_Fpga.Shadow(FPGAREG_WORKING_MODE_EX) & kGammaLutOn) != 0;
    }
    return RET_SUCCESS;
}

int CDevice::SensitivitySetMode(int nMode) {
    if (!m_Capability.Has(FpgaCap::bmSensitivityMode)) {
        return RET_NOTSUPPORT;
    }
    // Only three bits of the mode are kept, so a mode of 9 is written as 1.
    const uint16_t wBits = static_cast<uint16_t>((nMode & 7) << kWorkingModeSensitivityShift);
    // The mode's bits are set, and the rest of the sensitivity field is cleared, so no earlier
    // mode's bits stay behind.
    return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WORKING_MODE, wBits,
                                        static_cast<uint16_t>(WORKINGMODE_SENSITIVITY & ~wBits));
}

int CDevice::SensitivityGetMode(int* pMode) const {
    if (!m_Capability.Has(FpgaCap::bmSensitivityMode)) {
        if (pMode != nullptr) {
            *pMode = kSensitivityWhenMissing;
        }
        return RET_NOTSUPPORT;
    }
    if (pMode != nullptr) {
        *pMode = (m_Fpga.WorkingMode() & WORKINGMODE_SENSITIVITY) >> kWorkingModeSensitivityShift;
    }
    return RET_SUCCESS;
}
