// ISensorHost: what a sensor unit asks of its device beyond the sensor's own
// registers: the FPGA registers that carry the sensor's timing or window,
// the camera's frame buffer and the identity the unit's rules depend on.
#pragma once

#include <cstdint>

#include "ZDQApi.h"

class ISensorHost {
  public:
    // An FPGA register through its shadow (nothing sent when equal):
    // 1 or the failure; *pbChanged (may be null) set to 1 on a write.
    virtual int FpgaWrite(int nRegister, uint16_t wValue, uint8_t* pbChanged = nullptr) = 0;
    // Sets and clears bits of an FPGA register in one locked
    // read-modify-write of its shadow, so the other bits stay as other
    // threads set them: 1 or the failure.
    virtual int FpgaSetBits(int nRegister, uint16_t wSet, uint16_t wClear) = 0;
    // The shadow of an FPGA register as the camera has it: with the bits of
    // a hold over it while one lasts (a line sensor's calibration); 0 for a
    // register without a shadow.
    virtual uint16_t FpgaShadow(int nRegister) const = 0;
    // Empties the camera's frame buffer: 1 or the failure.
    virtual int EmptyCameraFrameBuffer() = 0;
    // The same after a window change: a camera that cannot empty its buffer
    // (no such command, or in software trigger) has nothing to empty then.
    int EmptyFrameBufferAfterWindow() {
        const int nRet = EmptyCameraFrameBuffer();
        return nRet == RET_NOTSUPPORT ? RET_SUCCESS : nRet;
    }
    // Firmware and FPGA version, major << 8 | minor.
    virtual uint16_t FirmwareVersionWord() const = 0;
    virtual uint16_t FpgaVersionWord() const = 0;
    // Waits while a sensor mode settles.
    virtual void SettleSensor(uint32_t nMs) = 0;

  protected:
    ~ISensorHost() = default;
};
