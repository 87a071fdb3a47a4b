/*
 * Drives exposure, strobe, flip, mirror, gain and window of a byte-register sensor through the
 * register map it is given. Exposure is a count of lines split across the SHS and VIRTUAL_SVS
 * fields. A time in ms becomes lines at the current HMAX, is clamped and split, then written,
 * under the bus lock when the map asks for it. OnRegisterWritten keeps derived registers in step:
 * a width or height write recomputes HMAX or VMAX, a line or frame length write re-applies the
 * requested time, and a shutter write refreshes the strobe pulse and the current exposure time.
 * Getters read back through Value and Byte without writing.
 */
#include "sensors/MultiFrameShutterUnit.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "ZDQApi.h"
#include "common/OutParam.h"

CMultiFrameShutterUnit::CMultiFrameShutterUnit(CVendorRequests& vendor,
                                               const DeviceCapability& capability,
                                               CLog* const& rpLog, SensorState& state,
                                               plat::CriticalSection& busLock, int32_t nDeviceType,
                                               Layout layout, const Map& map)
    : CByteRegisterUnit(vendor, capability, rpLog, state, busLock, nDeviceType, std::move(layout)),
      m_Map(map) {}

// A failed register read returns at once, before the strobe pulse or exposure time is touched.
// Otherwise Init returns the strobe pulse write's result, but logging and the exposure time update
// run whether that write succeeded or not.
int CMultiFrameShutterUnit::Init() {
    m_State.roi = m_Map.roi;
    const int nRet = ReadRegisters();
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    const int nPulse = UpdateStrobePulse();
    LogRegisters();
    UpdateCurrentExposureTime();
    return nPulse;
}

// Exposure spans VIRTUAL_SVS whole frames plus the part of the last frame after SHS. With VMAX
// 1000, SVS 2 and SHS 300, this gives 3 x 1000 - 300 = 2700 lines.
int64_t CMultiFrameShutterUnit::Lines() const {
    return (int64_t{Value(m_Map.svs)} + 1) * Vmax() - Value(m_Map.shs);
}

void CMultiFrameShutterUnit::UpdateCurrentExposureTime() {
    m_State.fExposureTime = static_cast<float>(LineTime(Hmax()) * static_cast<double>(Lines()));
}

// Splits a line count so that (SVS + 1) x VMAX - SHS gives it back. With VMAX 1000 and 2700 lines,
// the remainder 700 gives SHS 300 and SVS 2. With 3000 lines, the remainder 0 gives SHS 0 and SVS
// 2, not 3. The clamp to VMAX x 65536 keeps SVS at most 0xFFFF, so the SVS cap never cuts a count
// that passed the clamp.
int CMultiFrameShutterUnit::WriteExposure(int64_t nLines) {
    // A frame length of 0 (a chip not yet programmed) counts as one line.
    const int64_t nFrame = std::max<uint32_t>(Vmax(), 1);
    const int64_t n = std::max<int64_t>(std::min(nLines, nFrame * 65536), 1);
    const int64_t nRest = n % nFrame;
    const int64_t nShs = nRest == 0 ? 0 : nFrame - nRest;
    const int64_t nSvs = std::min<int64_t>(nRest == 0 ? n / nFrame - 1 : n / nFrame, 0xFFFF);
    // The time handed on is that of the clamped count, not of what the caller asked for.
    const float fMs = static_cast<float>(LineTime(Hmax()) * static_cast<double>(n));
    // SVS is written first; when it fails, SHS is not written and the SVS error is returned.
    return WriteRequestedExposure(m_State, fMs, [&] {
        const int nRet = WriteValue(m_Map.svs, static_cast<uint32_t>(nSvs));
        return nRet != RET_SUCCESS ? nRet : WriteValue(m_Map.shs, static_cast<uint32_t>(nShs));
    });
}

int CMultiFrameShutterUnit::SetExposureLines(int64_t nLines) {
    if (!m_Map.bExposureUnderBusLock) {
        return WriteExposure(nLines);
    }
    // The guard is released only on return, after the leave message, so both log lines fall inside
    // the locked span.
    plat::CriticalSectionLock bus(m_BusLock);
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::++%ls_SetExposureLines EnterCriticalSection",
             UnitName());
    const int nRet = WriteExposure(nLines);
    LogPrint(m_rpLog, LOGLEVEL_NORMAL, L"ZDQAPI::--%ls_SetExposureLines LeaveCriticalSection",
             UnitName());
    return nRet;
}

int CMultiFrameShutterUnit::SetExposureTime(float fMs) {
    // The request is kept as whole lines (SetExposureLines).
    return SetExposureLines(ExposureTimeToLines(fMs));
}

// Uses the last requested time, not the current one, so a changed HMAX or VMAX keeps the ms value
// and changes the line count instead.
int CMultiFrameShutterUnit::ReapplyExposureTime() {
    return SetExposureLines(ExposureTimeToLines(m_State.fRequestedExposureTime));
}

int CMultiFrameShutterUnit::GetExposureLines(int* pLines) const {
    // Capped because a count can reach VMAX x 65536, more than an int holds.
    SetOut(pLines, std::min<int64_t>(Lines(), INT32_MAX));
    return RET_SUCCESS;
}

int CMultiFrameShutterUnit::GetExposureLinesRange(int* pMin, int* pMax) const {
    SetOut(pMin, 1);
    // The maximum follows VMAX, so it moves whenever the frame length does.
    SetOut(pMax, std::min<int64_t>(MaxLines(), INT32_MAX));
    return RET_SUCCESS;
}

float CMultiFrameShutterUnit::ExposureLinesToTime(int64_t nLines) const {
    return static_cast<float>(LineTime(Hmax()) * static_cast<double>(nLines));
}

int64_t CMultiFrameShutterUnit::ExposureTimeToLines(float fMs) const {
    return TimeToLines(fMs, Hmax(), 1);
}

int CMultiFrameShutterUnit::GetExposureTimeRange(float* pMin, float* pMax) const {
    SetOut(pMin, ExposureLinesToTime(1));
    SetOut(pMax, ExposureLinesToTime(MaxLines()));
    return RET_SUCCESS;
}

// The pulse length is clamped to 0 .. 0xFFFF lines, so an exposure longer than that gets a shorter
// pulse.
int CMultiFrameShutterUnit::UpdateStrobePulse() {
    return WriteValue(m_Map.pulse1Dn,
                      static_cast<uint32_t>(std::clamp<int64_t>(Lines(), 0, 0xFFFF)));
}

int CMultiFrameShutterUnit::UpdateVMAX() {
    return WriteValue(m_Map.vmax, Value(m_Map.height) + FrameOverheadLines());
}

// Only the first matching check acts. A VMAX or HMAX write re-applies the requested time. SHS or
// SVS writes refresh the pulse and the current time. A width write recomputes HMAX and a height
// write VMAX. Any other address does nothing.
int CMultiFrameShutterUnit::OnRegisterWritten(uint16_t wAddress) {
    if (Covers(m_Map.hmax, wAddress) || Covers(m_Map.vmax, wAddress)) {
        // The exposure time stays what was asked for.
        return ReapplyExposureTime();
    }
    if (Covers(m_Map.shs, wAddress) || Covers(m_Map.svs, wAddress)) {
        const int nRet = UpdateStrobePulse();
        UpdateCurrentExposureTime();
        return nRet;
    }
    if (Covers(m_Map.width, wAddress)) {
        return UpdateHMAX();
    }
    return Covers(m_Map.height, wAddress) ? UpdateVMAX() : RET_SUCCESS;
}

// All three shadow bytes are read before any write. On sets TOUT_SEL bits 0 and 1, sets the
// trigger TOUT select's low three bits to 1, and sets PULSE1 set bit 1; off clears them. Writes
// stop at the first failure, and earlier writes stay.
int CMultiFrameShutterUnit::SetStrobeEnable(bool bOn) {
    const uint8_t byTout = Byte(m_Map.wToutSel);
    const uint8_t byTrig = Byte(m_Map.wTrigToutSel);
    const uint8_t byPulse = Byte(m_Map.wPulse1Set);
    int nRet =
        WriteRegister(m_Map.wToutSel, static_cast<uint8_t>(bOn ? byTout | 0x03 : byTout & ~0x03));
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    nRet = WriteRegister(m_Map.wTrigToutSel,
                         static_cast<uint8_t>((byTrig & ~0x07) | (bOn ? 0x01 : 0x00)));
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    return WriteRegister(m_Map.wPulse1Set,
                         static_cast<uint8_t>(bOn ? byPulse | 0x02 : byPulse & ~0x02));
}

// Reads as on only when all three registers hold exactly the pattern SetStrobeEnable writes for
// on.
int CMultiFrameShutterUnit::GetStrobeEnable(bool* pbOn) const {
    SetOut(pbOn, (Byte(m_Map.wToutSel) & 0x03) == 0x03 && (Byte(m_Map.wTrigToutSel) & 0x07) == 1 &&
                     (Byte(m_Map.wPulse1Set) & 0x02) != 0);
    return RET_SUCCESS;
}

int CMultiFrameShutterUnit::SetStrobeInvert(bool bInvert) {
    // Inversion is bit 2 of the PULSE1 set register; the other bits keep their shadowed values.
    const uint8_t byPulse = Byte(m_Map.wPulse1Set);
    return WriteRegister(m_Map.wPulse1Set,
                         static_cast<uint8_t>(bInvert ? byPulse | 0x04 : byPulse & ~0x04));
}

int CMultiFrameShutterUnit::GetStrobeInvert(bool* pbInvert) const {
    SetOut(pbInvert, (Byte(m_Map.wPulse1Set) & 0x04) != 0);
    return RET_SUCCESS;
}

int CMultiFrameShutterUnit::SetReverseBit(uint8_t byBit, bool bOn) {
    // Read-modify-write of the reverse register: bit 0 flips, bit 1 mirrors.
    const uint8_t byReverse = Byte(m_Map.wReverse);
    return WriteRegister(m_Map.wReverse,
                         static_cast<uint8_t>(bOn ? byReverse | byBit : byReverse & ~byBit));
}

int CMultiFrameShutterUnit::GetFlip(bool* pbFlip) const {
    SetOut(pbFlip, (Byte(m_Map.wReverse) & 0x01) != 0);
    return RET_SUCCESS;
}

int CMultiFrameShutterUnit::GetMirror(bool* pbMirror) const {
    SetOut(pbMirror, (Byte(m_Map.wReverse) & 0x02) != 0);
    return RET_SUCCESS;
}

int CMultiFrameShutterUnit::GetGainRange(int* pMin, int* pMax) const {
    SetOut(pMin, 0);
    SetOut(pMax, kMaxGain);
    return RET_SUCCESS;
}

int CMultiFrameShutterUnit::SetGain(GainColour /*colour*/, int nGain) {
    // The colour is ignored; values outside 0 .. kMaxGain are clamped, not rejected.
    return WriteValue(m_Map.gain, static_cast<uint32_t>(std::clamp(nGain, 0, kMaxGain)));
}

int CMultiFrameShutterUnit::GetGain(GainColour /*colour*/, int* pGain) const {
    SetOut(pGain, Value(m_Map.gain));
    return RET_SUCCESS;
}

// Joins the kept bits of each byte, low byte first. For two bytes keeping 0xFF and 0x0F, the
// result is 0x0FFF = 4095.
uint32_t CMultiFrameShutterUnit::FieldMax(Quantity quantity) const {
    uint32_t nMax = 0;
    for (int i = 0; i < quantity.nBytes; ++i) {
        nMax |= uint32_t{KeptBits(static_cast<uint16_t>(quantity.wLow + i))} << (8 * i);
    }
    return nMax;
}

int CMultiFrameShutterUnit::SetFov(int nColStart, int nRowStart, int nWidth, int nHeight,
                                   int /*nAmCol*/, int /*nAmRow*/, uint8_t* pbChanged) {
    SetOut(pbChanged, 0);
    // Each value is clamped to 0 .. FieldMax of its own quantity, so a negative start becomes 0
    // and an oversize width becomes the field's maximum.
    const auto field = [this](int nValue, Quantity quantity) {
        return static_cast<uint32_t>(
            std::clamp<int64_t>(nValue, 0, static_cast<int64_t>(FieldMax(quantity))));
    };
    // Writes the starts, then the sizes, stopping at the first failure. Only the size writes are
    // given pbChanged.
    int nRet = WriteValue(m_Map.colStart, field(nColStart, m_Map.colStart));
    if (nRet == RET_SUCCESS) {
        nRet = WriteValue(m_Map.rowStart, field(nRowStart, m_Map.rowStart));
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteValue(m_Map.width, field(nWidth, m_Map.width), pbChanged);
    }
    if (nRet == RET_SUCCESS) {
        nRet = WriteValue(m_Map.height, field(nHeight, m_Map.height), pbChanged);
    }
    return nRet;
}

int CMultiFrameShutterUnit::GetFovLimits(FieldOfView& fov, uint16_t usMultiFrameNum,
                                         bool b16BitData) const {
    // Built from the shadowed window registers, with both address modes passed as 0.
    fov = MakeFieldOfView(static_cast<int>(Value(m_Map.colStart)),
                          static_cast<int>(Value(m_Map.rowStart)),
                          static_cast<int>(Value(m_Map.width)),
                          static_cast<int>(Value(m_Map.height)), 0, 0, usMultiFrameNum, b16BitData);
    return RET_SUCCESS;
}
