/*
 * Turns the camera's vendor control requests into typed methods over a CUsbTransport, with
 * DeviceCapability flags deciding which of them may be sent. Most reads and simple writes go
 * through StatusRequest, which sends a device-to-host request and reads the first reply byte as
 * the device's status, with any value after it. Most host-to-device transfers that carry a data
 * stage go through VendorCmdLocked, and the rest through VendorCmd. Capability gates return
 * RET_NOTSUPPORT before any bus traffic. EEPROM blocks are split at page boundaries by
 * EepromBlock, which serves both the block read and the block write.
 */
#include "usb/VendorRequests.h"

#include <cstring>
#include <mutex>

namespace {

// These are bmRequestType values in the standard USB layout: 0xC0 is a device-to-host vendor
// request to the device, and 0x40 is its host-to-device counterpart. Every request in this file
// uses one of the two.
constexpr uint8_t kIn = 0xC0;
constexpr uint8_t kOut = 0x40;
constexpr uint16_t kCpuControlRegister = 0xE600;

// Bytes {0x12, 0x34} give 0x1234 here and 0x3412 from LittleEndian16. Sensor and FPGA values use
// this order, while working mode and trigger delay use the little-endian one.
uint16_t BigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint16_t LittleEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

CVendorRequests::CVendorRequests(CUsbTransport& transport, const DeviceCapability& capability)
    : m_Transport(transport), m_Capability(capability) {}

// Any transport error is returned unchanged. A non-zero status byte becomes RET_FAIL. pReply must
// hold wLength bytes and wLength must be at least 1, because pReply[0] is read. Callers prefill
// the reply with 0xFF, so a status byte left unwritten reads as a failure.
int CVendorRequests::StatusRequest(uint8_t byRequest, uint16_t wValue, uint16_t wIndex,
                                   uint8_t* pReply, uint16_t wLength) {
    const int nRet =
        m_Transport.VendorCmd(SetupPacket{kIn, byRequest, wValue, wIndex, wLength}, pReply);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return pReply[0] == 0 ? RET_SUCCESS : RET_FAIL;
}

// ---- Sensor registers -------------------------------------------------------

int CVendorRequests::VendorCmd_RdSensor(uint16_t wAddress, uint16_t* pValue) {
    // Only the low byte of wAddress is sent, in wValue. The three-byte reply is a status byte
    // followed by a big-endian value, so 0x00 0x01 0x2C yields 300.
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    const int nRet =
        m_Transport.VendorCmd(SetupPacket{kIn, 0xC2, uint16_t(wAddress & 0xFF), 0, 3}, reply);
    if (nRet != RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_RdSensor Error! ( Return = %d )",
                 nRet);
        return nRet;
    }
    if (reply[0] != 0) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_RdSensor Error! ( Status = %d )",
                 reply[0]);
        return RET_FAIL;
    }
    *pValue = BigEndian16(reply + 1);
    LogPrint(Log(), LOGLEVEL_NORMAL,
             L"ZDQAPI::--VendorCmd_RdSensor Success. ( Address = 0x%02x(%03d), Value = "
             L"0x%04x(%05d)",
             wAddress & 0xFF, wAddress & 0xFF, *pValue, *pValue);
    return RET_SUCCESS;
}

// Works like VendorCmd_RdSensor but sends all 16 address bits. Address 0x1234 goes out whole,
// where VendorCmd_RdSensor would send only 0x34.
int CVendorRequests::VendorCmd_RdSensorX(uint16_t wAddress, uint16_t* pValue) {
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    const int nRet = m_Transport.VendorCmd(SetupPacket{kIn, 0xC2, wAddress, 0, 3}, reply);
    if (nRet != RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_RdSensorX Error! ( Return = %d )",
                 nRet);
        return nRet;
    }
    if (reply[0] != 0) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_RdSensorX Error! ( Status = %d )",
                 reply[0]);
        return RET_FAIL;
    }
    *pValue = BigEndian16(reply + 1);
    LogPrint(Log(), LOGLEVEL_NORMAL,
             L"ZDQAPI::--VendorCmd_RdSensorX Success. ( Address = 0x%04x(%05d), Value = "
             L"0x%04x(%05d)",
             wAddress, wAddress, *pValue, *pValue);
    return RET_SUCCESS;
}

// Sends the low address byte in wValue and the value in wIndex. Of the three reply bytes, only the
// status byte is checked.
int CVendorRequests::VendorCmd_WrSensor(uint16_t wAddress, uint16_t wValue) {
    LogPrint(Log(), LOGLEVEL_NORMAL,
             L"ZDQAPI::++VendorCmd_WrSensor Success. ( Address = 0x%02x(%03d), Value = "
             L"0x%04x(%05d)",
             wAddress & 0xFF, wAddress & 0xFF, wValue, wValue);
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    const int nRet =
        m_Transport.VendorCmd(SetupPacket{kIn, 0xC3, uint16_t(wAddress & 0xFF), wValue, 3}, reply);
    if (nRet != RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_WrSensor Error! ( Return = %d )",
                 nRet);
        return nRet;
    }
    if (reply[0] != 0) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_WrSensor Error! ( Status = %d )",
                 reply[0]);
        return RET_FAIL;
    }
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_WrSensor Success.");
    return RET_SUCCESS;
}

// The 16-bit-address form of VendorCmd_WrSensor. The reply is judged by its status byte alone.
int CVendorRequests::VendorCmd_WrSensorX(uint16_t wAddress, uint16_t wValue) {
    LogPrint(Log(), LOGLEVEL_NORMAL,
             L"ZDQAPI::++VendorCmd_WrSensorX ( Address = 0x%04x(%05d), Value = 0x%04x(%05d)",
             wAddress, wAddress, wValue, wValue);
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    const int nRet = m_Transport.VendorCmd(SetupPacket{kIn, 0xC3, wAddress, wValue, 3}, reply);
    if (nRet != RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_WrSensorX Error! ( Return = %d )",
                 nRet);
        return nRet;
    }
    if (reply[0] != 0) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_WrSensorX Error! ( Status = %d )",
                 reply[0]);
        return RET_FAIL;
    }
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_WrSensorX Success.");
    return RET_SUCCESS;
}

// ---- FPGA registers ---------------------------------------------------------

int CVendorRequests::VendorCmd_RdFpga(uint8_t byReadAddress, uint16_t* pValue) {
    // The output is cleared first, so every failing return leaves 0 in a supplied pointer,
    // including RET_NOTSUPPORT and transport errors.
    if (pValue != nullptr) {
        *pValue = 0;
    }
    // The capability gate runs before the null check, so an unsupported read reports
    // RET_NOTSUPPORT even when pValue is null. bmReadFpgaDead blocks every register. Registers 128
    // and 241 each also need their own version-status capability.
    if (m_Capability.Has(FirmwareCap::bmReadFpgaDead) ||
        (byReadAddress == 128 && !m_Capability.Has(FirmwareCap::bmGetVersionStatus)) ||
        (byReadAddress == 241 && !m_Capability.Has(FirmwareCap::bmGetVersionStatusEx))) {
        return RET_NOTSUPPORT;
    }
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    // The register goes in wValue. The reply is a status byte and then a big-endian value, the
    // same layout as a sensor read.
    const int nRet = StatusRequest(0x2A, byReadAddress, 0, reply, 3);
    if (nRet != RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_RdFpga Error! ( Return = %d )", nRet);
        return nRet;
    }
    *pValue = BigEndian16(reply + 1);
    LogPrint(Log(), LOGLEVEL_NORMAL,
             L"ZDQAPI::--VendorCmd_RdFpga Success. ( Address = 0x%02x(%03d), Value = "
             L"0x%04x(%05d)",
             byReadAddress, byReadAddress, *pValue, *pValue);
    return RET_SUCCESS;
}

// The register goes in wValue and the value in wIndex. Unlike VendorCmd_RdFpga, no capability is
// checked before sending.
int CVendorRequests::VendorCmd_WrFpga(uint8_t byRegister, uint16_t wValue) {
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    const int nRet = m_Transport.VendorCmd(SetupPacket{kIn, 0x2B, byRegister, wValue, 3}, reply);
    if (nRet != RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_WrFpga Error! ( Return = %d )", nRet);
        return nRet;
    }
    if (reply[0] != 0) {
        // A write the FPGA refused is a failure, so the caller's shadow keeps
        // the value the camera still holds.
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmd_WrFpga Error! ( Status = %d )",
                 reply[0]);
        return RET_FAIL;
    }
    LogPrint(Log(), LOGLEVEL_NORMAL,
             L"ZDQAPI::--VendorCmd_WrFpga Success. ( Address = 0x%02x(%03d), Value = "
             L"0x%04x(%05d)",
             byRegister, byRegister, wValue, wValue);
    return RET_SUCCESS;
}

int CVendorRequests::VendorCmd_ResetFpga(int bFlag) {
    // A host-to-device request with no data stage. Any non-zero flag is sent as 1 in wIndex, so
    // bFlag 5 sends 1.
    return m_Transport.VendorCmd(SetupPacket{kOut, 0x29, 0, uint16_t(bFlag != 0 ? 1 : 0), 0},
                                 nullptr);
}

// ---- USB controller ---------------------------------------------------------

int CVendorRequests::VendorCmd_RdFx2Reg(uint16_t wAddress, uint8_t* pValue) {
    // The reply is the status byte and then the register byte. *pValue is written only on success
    // and otherwise keeps its previous content.
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[2] = {0xFF, 0xFF};
    const int nRet = StatusRequest(0xC0, wAddress, 0, reply, 2);
    if (nRet == RET_SUCCESS) {
        *pValue = reply[1];
    }
    return nRet;
}

// The byte travels in wIndex, and the reply is the status byte alone.
int CVendorRequests::VendorCmd_WrFx2Reg(uint16_t wAddress, uint8_t byValue) {
    uint8_t reply[1] = {0xFF};
    return StatusRequest(0xC1, wAddress, byValue, reply, 1);
}

// Uses the same reply layout as VendorCmd_RdFx2Reg, with the 8-bit register number in wValue.
int CVendorRequests::VendorCmd_RdFx2Sfr(uint8_t bySfr, uint8_t* pValue) {
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[2] = {0xFF, 0xFF};
    const int nRet = StatusRequest(0xCA, bySfr, 0, reply, 2);
    if (nRet == RET_SUCCESS) {
        *pValue = reply[1];
    }
    return nRet;
}

// Uses the same form as VendorCmd_WrFx2Reg: the register goes in wValue, the byte in wIndex, and
// only the status comes back.
int CVendorRequests::VendorCmd_WrFx2Sfr(uint8_t bySfr, uint8_t byValue) {
    uint8_t reply[1] = {0xFF};
    return StatusRequest(0xCB, bySfr, byValue, reply, 1);
}

int CVendorRequests::VendorCmd_ResetFx2(bool bHold) {
    uint8_t byHold = bHold ? 1 : 0;
    // Request 0xA0 writes one data byte to kCpuControlRegister, which is given in wValue. The byte
    // is 1 when bHold is set and 0 otherwise. No status is read back.
    return m_Transport.VendorCmd(SetupPacket{kOut, 0xA0, kCpuControlRegister, 0, 1}, &byHold);
}

int CVendorRequests::VendorCmd_ResetFx3() {
    // Returns RET_DEVICECLOSED without touching the bus when the transport is not open. No other
    // method in this file checks IsOpen.
    if (!m_Transport.IsOpen()) {
        return RET_DEVICECLOSED;
    }
    LogPrint(Log(), LOGLEVEL_ERROR, L"+++++ VendorCmd_ResetFx3 +++++");
    const int nRet = m_Transport.VendorCmd(SetupPacket{kOut, 0xD7, 0, 0, 0}, nullptr);
    LogPrint(Log(), LOGLEVEL_ERROR, L"----- VendorCmd_ResetFx3 nRet=%d -----", nRet);
    return nRet;
}

// ---- EEPROM -----------------------------------------------------------------

int CVendorRequests::VendorCmd_RdEEPROM(uint16_t wAddress, uint8_t* pValue) {
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[2] = {0xFF, 0xFF};
    // The address goes in wValue. The reply is the status byte and then the data byte, and the
    // output is written only on success.
    const int nRet = StatusRequest(0xC4, wAddress, 0, reply, 2);
    if (nRet == RET_SUCCESS) {
        *pValue = reply[1];
    }
    return nRet;
}

int CVendorRequests::VendorCmd_WrEEPROM(uint16_t wAddress, uint8_t byValue) {
    uint8_t reply[1] = {0xFF};
    // The address goes in wValue and the byte in wIndex. Only the status byte comes back.
    return StatusRequest(0xC5, wAddress, byValue, reply, 1);
}

int CVendorRequests::VendorCmd_RdEEPROMEx(uint32_t nAddress, uint8_t* pValue) {
    if (pValue == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[2] = {0xFF, 0xFF};
    // The 32-bit address is split, with the high half in wValue and the low half in wIndex. For
    // example, 0x00012345 sends wValue 0x0001 and wIndex 0x2345.
    const int nRet =
        StatusRequest(0xD2, uint16_t(nAddress >> 16), uint16_t(nAddress & 0xFFFF), reply, 2);
    if (nRet == RET_SUCCESS) {
        *pValue = reply[1];
    }
    return nRet;
}

int CVendorRequests::VendorCmd_WrEEPROMEx(uint32_t nAddress, uint8_t byValue) {
    // Here the address travels big-endian in a four-byte data stage and the value in wIndex, so
    // 0x00012345 is sent as 00 01 23 45. The transfer goes under the locked path, and no status is
    // read back.
    uint8_t address[4] = {uint8_t(nAddress >> 24), uint8_t(nAddress >> 16), uint8_t(nAddress >> 8),
                          uint8_t(nAddress)};
    return m_Transport.VendorCmdLocked(SetupPacket{kOut, 0xD3, 0, byValue, 4}, address);
}

// Splits the block so that no single transfer crosses an EEPROM page boundary. The page address is
// split into wValue and wIndex as in VendorCmd_RdEEPROMEx. Every chunk except the last ends
// exactly on a boundary, and each chunk is at most kEepromPageBytes long.
int CVendorRequests::EepromBlock(uint32_t nAddress, uint8_t* pBuffer, uint32_t nLength,
                                 bool bWrite) {
    // A null buffer is accepted only with zero length. That case sends no loop transfers, and the
    // final call then transfers zero bytes.
    if (pBuffer == nullptr && nLength != 0) {
        return RET_PARAMERROR;
    }
    // Read pages go unlocked; every write page goes under the bus lock with
    // its data passed through the record.
    auto transfer = [&](uint32_t nAt, uint8_t* pAt, uint32_t nCount) {
        const SetupPacket packet{uint8_t(bWrite ? kOut : kIn), uint8_t(bWrite ? 0xD5 : 0xD4),
                                 uint16_t(nAt >> 16), uint16_t(nAt & 0xFFFF), uint16_t(nCount)};
        return bWrite ? m_Transport.VendorCmdLocked(packet, pAt)
                      : m_Transport.VendorCmd(packet, pAt);
    };
    // The block ends at the last address (0xFFFFFFFF) at most; its pages are
    // counted past 32 bits, so none wraps around to address 0.
    const uint64_t nEnd = uint64_t{nAddress} + nLength;
    // nAddress 0xFFFFFF00 with nLength 0x100 ends exactly at 2^32 and passes. One more byte of
    // length is rejected.
    if (nEnd > uint64_t{0xFFFFFFFF} + 1) {
        return RET_PARAMERROR;
    }
    uint64_t nAt = nAddress;
    // nNext is the first page boundary after nAt. If kEepromPageBytes were 64, nAt 100 would give
    // nNext 128.
    uint64_t nNext = (nAt / kEepromPageBytes + 1) * kEepromPageBytes;
    // With 64-byte pages, address 100 and length 100 (so nEnd is 200) go as 28 bytes (100..127),
    // then 64 (128..191), then a final 8 (192..199).
    while (nNext < nEnd) {
        const uint32_t nChunk = static_cast<uint32_t>(nNext - nAt);
        const int nRet = transfer(static_cast<uint32_t>(nAt), pBuffer, nChunk);
        // A failed page returns RET_FAIL rather than the transport's code. Pages already
        // transferred stay done, and the caller learns nothing of how far the loop got.
        if (nRet != RET_SUCCESS) {
            return RET_FAIL;
        }
        pBuffer += nChunk;
        nAt = nNext;
        nNext += kEepromPageBytes;
    }
    // The last piece runs from the final boundary reached, or from the start, up to nEnd. A block
    // ending on a boundary sends a full page here, and a block inside one page is sent by this
    // call alone. Its result is returned unchanged.
    return transfer(static_cast<uint32_t>(nAt), pBuffer, static_cast<uint32_t>(nEnd - nAt));
}

int CVendorRequests::VendorCmd_RdEEPROMExEx(uint32_t nAddress, uint32_t nLength, uint8_t* pBuffer) {
    // The argument order differs from EepromBlock: here the length comes before the buffer.
    return EepromBlock(nAddress, pBuffer, nLength, false);
}

int CVendorRequests::VendorCmd_WrEEPROMExEx(uint32_t nAddress, const uint8_t* pBuffer,
                                            uint32_t nLength) {
    // The driver only reads a host-to-device data stage.
    return EepromBlock(nAddress, const_cast<uint8_t*>(pBuffer), nLength, true);
}

// ---- Working mode and trigger delay ---------------------------------------

int CVendorRequests::VendorCmd_SetWorkingMode(uint16_t wMode) {
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::++VendorCmd_SetWorkingMode.");
    uint8_t reply[1] = {0xFF};
    // The mode travels in wValue, and the reply is the status byte alone. Success is only logged.
    const int nRet = StatusRequest(0xCE, wMode, 0, reply, 1);
    if (nRet == RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_SetWorkingMode Success. ( WorkingMode = 0x%04x )", wMode);
    }
    return nRet;
}

int CVendorRequests::VendorCmd_GetWorkingMode(uint16_t* pMode) {
    if (pMode == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    // The reply is the status byte followed by a little-endian mode, the opposite order to sensor
    // values, so 0x00 0x34 0x12 gives 0x1234.
    const int nRet = StatusRequest(0xCF, 0, 0, reply, 3);
    if (nRet == RET_SUCCESS) {
        *pMode = LittleEndian16(reply + 1);
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_GetWorkingMode Success. ( WorkingMode = 0x%04x )", *pMode);
    }
    return nRet;
}

int CVendorRequests::VendorCmd_SetTriggerDelay(uint16_t wDelay) {
    uint8_t reply[1] = {0xFF};
    // The delay travels in wValue, and the reply is the status byte alone.
    return StatusRequest(0xD6, wDelay, 0, reply, 1);
}

int CVendorRequests::VendorCmd_GetTriggerDelay(uint16_t* pDelay) {
    if (pDelay == nullptr) {
        return RET_PARAMERROR;
    }
    uint8_t reply[3] = {0xFF, 0xFF, 0xFF};
    // Uses the same reply layout and byte order as VendorCmd_GetWorkingMode.
    const int nRet = StatusRequest(0xD8, 0, 0, reply, 3);
    if (nRet == RET_SUCCESS) {
        *pDelay = LittleEndian16(reply + 1);
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_GetTriggerDelay. ( TriggerDelay = 0x%04x )", *pDelay);
    }
    return nRet;
}

// ---- Frames and streaming -------------------------------------------------

int CVendorRequests::VendorCmd_StartFrame() {
    uint8_t reply[1] = {0xFF};
    // A status-only request with no capability gate.
    return StatusRequest(0xC8, 0, 0, reply, 1);
}

int CVendorRequests::VendorCmd_FrameAck() {
    const int nType = m_Transport.Identity().nDeviceType;
    // Only device types 46 through 51, as given by the transport's identity, get this request. Any
    // other type gets RET_NOTSUPPORT with no bus traffic.
    if (nType < 46 || nType > 51) {
        return RET_NOTSUPPORT;
    }
    uint8_t reply[1] = {0xFF};
    return StatusRequest(0xDA, 0, 0, reply, 1);
}

int CVendorRequests::VendorCmd_StartAcq() {
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::++VendorCmd_StartAcq");
    uint8_t reply[1] = {0};
    // Sends the request directly and judges its one-byte reply the way StatusRequest would,
    // logging the transport's return code in between.
    const int nRet = m_Transport.VendorCmd(SetupPacket{kIn, 0xEC, 0, 0, 1}, reply);
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_StartAcq! ( Return = %d )", nRet);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return reply[0] == 0 ? RET_SUCCESS : RET_FAIL;
}

int CVendorRequests::VendorCmd_StopAcq() {
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::++VendorCmd_StopAcq");
    uint8_t reply[1] = {0};
    // Mirrors VendorCmd_StartAcq with request 0xED.
    const int nRet = m_Transport.VendorCmd(SetupPacket{kIn, 0xED, 0, 0, 1}, reply);
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_StopAcq! ( Return = %d )", nRet);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return reply[0] == 0 ? RET_SUCCESS : RET_FAIL;
}

// ---- Identity, state and resets --------------------------------------------

int CVendorRequests::VendorCmd_GetDeviceInformation(int* pDeviceType, int* pSerial,
                                                    uint16_t* pFirmware) {
    DeviceIdentity identity;
    // Each output pointer is optional. Non-null ones receive their field only after a successful
    // query, so none of them is written on failure.
    const int nRet = m_Transport.QueryIdentity(identity);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    if (pDeviceType != nullptr) {
        *pDeviceType = identity.nDeviceType;
    }
    if (pSerial != nullptr) {
        *pSerial = identity.nSerial;
    }
    if (pFirmware != nullptr) {
        *pFirmware = identity.wFirmwareVersion;
    }
    return RET_SUCCESS;
}

int CVendorRequests::VendorCmd_UsbState(int* pState) {
    if (pState == nullptr) {
        return RET_PARAMERROR;
    }
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::++VendorCmd_UsbState");
    uint8_t reply[2] = {0, 0};
    // The state is reply[1]. reply[0] is not checked as a status here, so any successful transfer
    // reports reply[1] as the state.
    const int nRet = m_Transport.VendorCmd(SetupPacket{kIn, 0xEE, 0, 0, 2}, reply);
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_UsbState ! ( Return = %d Value = %d )",
             nRet, reply[1]);
    if (nRet == RET_SUCCESS) {
        *pState = reply[1];
    }
    return nRet;
}

int CVendorRequests::VendorCmd_ResetDevice() {
    // Without bmResetDevice, the method only logs and returns RET_NOTSUPPORT, and nothing is sent.
    if (!m_Capability.Has(FirmwareCap::bmResetDevice)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_ResetDevice Success. ( Not Support! )");
        return RET_NOTSUPPORT;
    }
    uint8_t reply[1] = {0xFF};
    const int nRet = StatusRequest(0xDB, 0, 0, reply, 1);
    if (nRet == RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_ResetDevice Success.");
    }
    return nRet;
}

int CVendorRequests::VendorCmd_SendPktEnd() {
    // Without bmSendPktEnd, the method only logs and returns RET_NOTSUPPORT, and nothing is sent.
    if (!m_Capability.Has(FirmwareCap::bmSendPktEnd)) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_SendPktEnd Success. ( Not Support! )");
        return RET_NOTSUPPORT;
    }
    uint8_t reply[1] = {0xFF};
    const int nRet = StatusRequest(0xE2, 0, 0, reply, 1);
    if (nRet == RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_SendPktEnd Success.");
    }
    return nRet;
}

int CVendorRequests::VendorCmd_ReconnectDevice() {
    if (!m_Capability.Has(FirmwareCap::bmReconnect)) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_ReconnectDevice. ( Not Support! )");
        return RET_NOTSUPPORT;
    }
    uint8_t reply[1] = {0xFF};
    int nRet;
    {
        // The transport's bus lock is held for the whole request and released at the end of the
        // block, before the success log.
        plat::CriticalSectionLock lock(m_Transport.BusLock());
        nRet = StatusRequest(0xE8, 0, 0, reply, 1);
    }
    if (nRet == RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmd_ReconnectDevice Success.");
    }
    return nRet;
}

// ---- LUT downloads and the CCD front end -----------------------------------

int CVendorRequests::VendorCmd_WriteLut(uint16_t wOffset, const uint8_t* pData, uint32_t nLength) {
    if (!m_Capability.Has(FpgaCap::bmLutDownload)) {
        return RET_NOTSUPPORT;
    }
    // The length must be between 1 and kLutChunkBytes. The data is copied into a stack buffer of
    // that size and sent with wOffset in wValue.
    if (pData == nullptr || nLength == 0 || nLength > kLutChunkBytes) {
        return RET_PARAMERROR;
    }
    uint8_t data[kLutChunkBytes];
    std::memcpy(data, pData, nLength);
    return m_Transport.VendorCmdLocked(SetupPacket{kOut, 0xDD, wOffset, 0, uint16_t(nLength)},
                                       data);
}

int CVendorRequests::VendorCmd_WriteGammaLut(uint16_t wEntryOffset, const uint16_t* pEntries,
                                             uint32_t nEntries) {
    if (!m_Capability.Has(FpgaCap::bmGammaLutDownload)) {
        return RET_NOTSUPPORT;
    }
    // Each entry takes two bytes, so at most kLutChunkBytes / 2 entries fit in one call.
    if (pEntries == nullptr || nEntries == 0 || nEntries * 2 > kLutChunkBytes) {
        return RET_PARAMERROR;
    }
    uint8_t data[kLutChunkBytes];
    for (uint32_t i = 0; i < nEntries; ++i) {
        // Each entry is stored little-endian, so 0x0ABC becomes BC 0A.
        data[2 * i] = static_cast<uint8_t>(pEntries[i]);
        data[2 * i + 1] = static_cast<uint8_t>(pEntries[i] >> 8);
    }
    return m_Transport.VendorCmdLocked(
        SetupPacket{kOut, 0xE9, wEntryOffset, 0, uint16_t(nEntries * 2)}, data);
}

int CVendorRequests::VendorCmd_WrAD9923AReg(uint16_t wAddress, uint32_t nValue) {
    // The six-byte data stage holds a little-endian 16-bit address and then a little-endian 32-bit
    // value. Address 0x0012 with value 0x00001234 is sent as 12 00 34 12 00 00.
    uint8_t data[6] = {uint8_t(wAddress),    uint8_t(wAddress >> 8), uint8_t(nValue),
                       uint8_t(nValue >> 8), uint8_t(nValue >> 16),  uint8_t(nValue >> 24)};
    const int nRet = m_Transport.VendorCmdLocked(SetupPacket{kOut, 0x27, 0, 0, 6}, data);
    if (nRet == RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_NORMAL,
                 L"ZDQAPI::--VendorCmd_WrAD9923AReg Success. ( Address = 0x%04x(%05d), Value = "
                 L"0x%04x(%05d)",
                 wAddress, wAddress, nValue, nValue);
    }
    return nRet;
}

int CVendorRequests::VendorCmdEx(uint8_t byRequest, uint16_t wValue, uint16_t wIndex,
                                 uint16_t wLength, uint8_t* pData) {
    // A raw device-to-host request. The caller picks every setup field and gets the reply in pData
    // unread, with no status-byte check. pData must hold wLength bytes and may be null only when
    // wLength is 0.
    if (pData == nullptr && wLength != 0) {
        return RET_PARAMERROR;
    }
    LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::++VendorCmdEx.");
    const int nRet =
        m_Transport.VendorCmd(SetupPacket{kIn, byRequest, wValue, wIndex, wLength}, pData);
    if (nRet == RET_SUCCESS) {
        LogPrint(Log(), LOGLEVEL_NORMAL, L"ZDQAPI::--VendorCmdEx Success.");
    } else {
        LogPrint(Log(), LOGLEVEL_ERROR, L"ZDQAPI::--VendorCmdEx Error! ( Return = %d )", nRet);
    }
    return nRet;
}
