/*
 * Strobe enable and polarity live in FPGA register 29, shared by any sensor unit that drives the
 * strobe from the FPGA. Each call first checks the device capability and returns RET_NOTSUPPORT
 * without it. Setters change bits through the host, and getters read the host's shadow of that
 * register.
 */
#include "sensors/FpgaStrobe.h"

#include "ZDQApi.h"
#include "common/OutParam.h"

namespace {
constexpr int kIoMode = 29;
// The strobe is on when both bits are clear; the getter reads any set bit as off.
constexpr uint16_t kStrobeOff = 0x0300;
constexpr uint16_t kStrobeInvert = 0x4000;
}  // namespace

int FpgaStrobeEnableSet(ISensorHost& host, const DeviceCapability& capability, bool bOn) {
    if (!capability.Has(SensorCap::bmFlashEnable)) {
        return RET_NOTSUPPORT;
    }
    // The getters show that the second argument sets bits and the third clears them, so "on"
    // clears 0x0300.
    return bOn ? host.FpgaSetBits(kIoMode, 0, kStrobeOff)
               : host.FpgaSetBits(kIoMode, kStrobeOff, 0);
}

int FpgaStrobeEnableGet(const ISensorHost& host, const DeviceCapability& capability, bool* pbOn) {
    if (!capability.Has(SensorCap::bmFlashEnable)) {
        return RET_NOTSUPPORT;
    }
    SetOut(pbOn, (host.FpgaShadow(kIoMode) & kStrobeOff) == 0);
    return RET_SUCCESS;
}

int FpgaStrobeInvertSet(ISensorHost& host, const DeviceCapability& capability, bool bInvert) {
    if (!capability.Has(SensorCap::bmFlashInvert)) {
        return RET_NOTSUPPORT;
    }
    // Inverted polarity is bit 0x4000 set, and normal polarity clears it.
    return bInvert ? host.FpgaSetBits(kIoMode, kStrobeInvert, 0)
                   : host.FpgaSetBits(kIoMode, 0, kStrobeInvert);
}

int FpgaStrobeInvertGet(const ISensorHost& host, const DeviceCapability& capability,
                        bool* pbInvert) {
    if (!capability.Has(SensorCap::bmFlashInvert)) {
        return RET_NOTSUPPORT;
    }
    SetOut(pbInvert, (host.FpgaShadow(kIoMode) & kStrobeInvert) != 0);
    return RET_SUCCESS;
}
