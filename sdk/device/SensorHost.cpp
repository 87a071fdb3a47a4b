// CDevice as its sensor unit reaches it: the FPGA registers, the frame buffer
// and the identity.
#include "ZDQApi.h"
#include "device/Device.h"
#include "platform/Time.h"

int CDevice::FpgaWrite(int nRegister, uint16_t wValue, uint8_t* pbChanged) {
    return m_Fpga.Fpga_WrRelateReg(nRegister, wValue, pbChanged);
}

int CDevice::FpgaSetBits(int nRegister, uint16_t wSet, uint16_t wClear) {
    return m_Fpga.Fpga_SetRelateRegBits(nRegister, wSet, wClear);
}

uint16_t CDevice::FpgaShadow(int nRegister) const {
    return m_Fpga.CameraValue(nRegister);
}

void CDevice::SettleSensor(uint32_t nMs) {
    plat::SleepMs(nMs);
}
