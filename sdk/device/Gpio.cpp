/*
 * Drives the camera's general-purpose I/O and snap button by one of two routes. SetDirection,
 * GetDirection, SetStatus, GetStatus and SnapButtonStatus use the FPGA registers when the board
 * has bmGpioNormal, and otherwise the USB controller's port registers through vendor SFR reads and
 * writes. The mode, filter and In/Out status calls always use the FPGA registers. Mode reads come
 * from the register object's shadow copy, and setting a level on the FPGA route needs output mode
 * 1 first. On the port route, the layout table maps board capability bits to a data register, an
 * enable register and a bit shift.
 */
#include "device/Gpio.h"

namespace {

constexpr uint8_t kPortA = 0x80;
constexpr uint8_t kPortC = 0xA0;
constexpr uint8_t kPortD = 0xB0;
constexpr uint8_t kPortE = 0xB1;
constexpr uint8_t kPortDEnable = 0xB5;
constexpr uint8_t kPortEEnable = 0xB6;

}  // namespace

// FirstLayout takes the earliest entry whose bit the board has, so this order decides the one
// layout that GetDirection, SetStatus and GetStatus use. With bmSnapIo0 the GPIO bits sit at
// nShiftWithSnap, one above the bit SnapButtonStatus reads, except in the PD6 entry, where both
// are 6.
const CGpio::PinLayout CGpio::kLayouts[7] = {
    {&HardwareCap::bmPD0_7, kPortD, kPortDEnable, 0, 1},
    {&HardwareCap::bmPD2_3, kPortD, kPortDEnable, 2, 3},
    {&HardwareCap::bmPD0_3, kPortD, kPortDEnable, 0, 1},
    {&HardwareCap::bmPE0_3, kPortE, kPortEEnable, 0, 1},
    {&HardwareCap::bmPD2_5, kPortD, kPortDEnable, 2, 3},
    {&HardwareCap::bmPD2_7, kPortD, kPortDEnable, 2, 3},
    {&HardwareCap::bmPD6, kPortD, kPortDEnable, 6, 6},
};

CGpio::CGpio(CFpgaRegisters& fpga, CVendorRequests& vendor, const DeviceCapability& capability)
    : m_Fpga(fpga), m_Vendor(vendor), m_Capability(capability) {}

// Returns nullptr when the board has none of the seven layout bits; callers then touch no register
// and report success.
const CGpio::PinLayout* CGpio::FirstLayout() const {
    for (const PinLayout& layout : kLayouts) {
        if (m_Capability.Has(*layout.pField)) {
            return &layout;
        }
    }
    return nullptr;
}

int CGpio::Shift(const PinLayout& layout) const {
    return m_Capability.Has(HardwareCap::bmSnapIo0) ? layout.nShiftWithSnap : layout.nShift;
}

int CGpio::SetDirection(int nDirection) {
    if (FpgaGpio()) {
        // When bit 0 is set, input mode 0 is asked for; when it is clear, mode 1 is. The two masks
        // split bits 0-1 between them, so the whole field is written, and GetDirection reports any
        // mode but 1 as bit 0 set.
        const uint16_t wInput = (nDirection & 1) != 0 ? 0 : 1;
        const int nRet = m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_MODE, wInput,
                                                      static_cast<uint16_t>(3 & ~wInput));
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        const uint16_t wOutput = (nDirection & 2) != 0 ? 0x100 : 0;
        return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_MODE, wOutput,
                                            static_cast<uint16_t>(0x300 & ~wOutput));
    }
    if (!m_Capability.Has(HardwareCap::bmIo)) {
        return RET_NOTSUPPORT;
    }
    // Every layout the board has, each shift on top of the previous ones.
    int nValue = nDirection;
    int nRet = RET_SUCCESS;
    for (const PinLayout& layout : kLayouts) {
        if (!m_Capability.Has(*layout.pField)) {
            continue;
        }
        // Example without bmSnapIo0, on a board with bmPD2_3 and bmPD2_5: direction 3 is written
        // as 0x0C, then as 0x30, both to the port D enable register. Bits shifted past bit 7 are
        // cut by the cast. With no layout bit, nothing is written and success is returned.
        nValue <<= Shift(layout);
        nRet = m_Vendor.VendorCmd_WrFx2Sfr(layout.bySfrEnable, static_cast<uint8_t>(nValue));
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
    }
    return nRet;
}

int CGpio::GetDirection(uint8_t* pDirection) {
    if (pDirection == nullptr) {
        return RET_PARAMERROR;
    }
    if (FpgaGpio()) {
        *pDirection =
            static_cast<uint8_t>((InputMode() != 1 ? 1 : 0) | (OutputMode() == 1 ? 2 : 0));
        return RET_SUCCESS;
    }
    if (!m_Capability.Has(HardwareCap::bmIo)) {
        return RET_NOTSUPPORT;
    }
    const PinLayout* pLayout = FirstLayout();
    if (pLayout == nullptr) {
        *pDirection = 0;
        return RET_SUCCESS;
    }
    uint8_t byValue = 0;
    // Only the first layout's enable register is read, and only its own shift is undone; for
    // example, 0x0C with shift 2 gives 3.
    const int nRet = m_Vendor.VendorCmd_RdFx2Sfr(pLayout->bySfrEnable, &byValue);
    if (nRet == RET_SUCCESS) {
        *pDirection = static_cast<uint8_t>(byValue >> Shift(*pLayout));
    }
    return nRet;
}

int CGpio::SetStatus(int nStatus) {
    if (FpgaGpio()) {
        if (OutputMode() != 1) {
            return RET_ILLEGALOPERATION;
        }
        // Only bit 1 of nStatus, the output level, counts here; it sets or clears bit 8 of the
        // status register.
        const bool bHigh = (nStatus & 2) != 0;
        return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_STATUS, bHigh ? 0x100 : 0,
                                            bHigh ? 0 : 0x100);
    }
    if (!m_Capability.Has(HardwareCap::bmIo)) {
        return RET_NOTSUPPORT;
    }
    const PinLayout* pLayout = FirstLayout();
    if (pLayout == nullptr) {
        return RET_SUCCESS;
    }
    return m_Vendor.VendorCmd_WrFx2Sfr(pLayout->bySfrData,
                                       static_cast<uint8_t>(nStatus << Shift(*pLayout)));
}

int CGpio::GetStatus(uint8_t* pStatus) {
    if (pStatus == nullptr) {
        return RET_PARAMERROR;
    }
    if (FpgaGpio()) {
        return m_Fpga.Fpga_IoStatusGet(pStatus);
    }
    if (!m_Capability.Has(HardwareCap::bmIo)) {
        return RET_NOTSUPPORT;
    }
    const PinLayout* pLayout = FirstLayout();
    // With no layout, the call succeeds and leaves *pStatus as it was.
    if (pLayout == nullptr) {
        return RET_SUCCESS;
    }
    uint8_t byValue = 0;
    const int nRet = m_Vendor.VendorCmd_RdFx2Sfr(pLayout->bySfrData, &byValue);
    if (nRet == RET_SUCCESS) {
        *pStatus = static_cast<uint8_t>(byValue >> Shift(*pLayout));
    }
    return nRet;
}

int CGpio::InModeSet(int nMode) {
    const uint16_t wBits = static_cast<uint16_t>(nMode & 3);
    return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_MODE, wBits, static_cast<uint16_t>(3 & ~wBits));
}

// Reports the shadow copy, not a hardware read, and returns success even when pMode is null.
int CGpio::InModeGet(int* pMode) const {
    if (pMode != nullptr) {
        *pMode = InputMode();
    }
    return RET_SUCCESS;
}

int CGpio::OutModeSet(int nMode) {
    const uint16_t wBits = static_cast<uint16_t>((nMode & 3) << 8);
    return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_MODE, wBits,
                                        static_cast<uint16_t>(0x300 & ~wBits));
}

// Only mode 1 is reported as 1; modes 0, 2 and 3 all read as 0.
int CGpio::OutModeGet(int* pMode) const {
    if (pMode != nullptr) {
        *pMode = OutputMode() == 1 ? 1 : 0;
    }
    return RET_SUCCESS;
}

int CGpio::OutStatusSet(int nLevel) {
    if (OutputMode() != 1) {
        return RET_ILLEGALOPERATION;
    }
    // The level comes from bit 0 here, whereas SetStatus takes it from bit 1.
    const bool bHigh = (nLevel & 1) != 0;
    return m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_STATUS, bHigh ? 0x100 : 0, bHigh ? 0 : 0x100);
}

int CGpio::InStatusGet(uint8_t* pStatus) {
    uint8_t byStatus = 0;
    const int nRet = m_Fpga.Fpga_IoStatusGet(&byStatus);
    if (nRet == RET_SUCCESS && pStatus != nullptr) {
        *pStatus = byStatus;
    }
    return nRet;
}

int CGpio::FilterSet(uint16_t wValue) {
    return m_Fpga.Fpga_WrRelateReg(FPGAREG_IO_FILTER, wValue);
}

int CGpio::FilterGet(uint16_t* pValue) const {
    if (pValue != nullptr) {
        *pValue = m_Fpga.Shadow(FPGAREG_IO_FILTER);
    }
    return RET_SUCCESS;
}

int CGpio::SnapButtonStatus(int* pPressed) {
    if (pPressed == nullptr) {
        return RET_PARAMERROR;
    }
    // On the FPGA route, the button is bit 0 of the status register and can be read only in input
    // mode 1. The port route below tries pins C2, A1 and then the layouts' pins.
    if (FpgaGpio()) {
        if (InputMode() != 1) {
            return RET_ILLEGALOPERATION;
        }
        uint8_t byStatus = 0;
        const int nRet = m_Fpga.Fpga_IoStatusGet(&byStatus);
        if (nRet == RET_SUCCESS) {
            *pPressed = byStatus & 1;
        }
        return nRet;
    }
    // The button pulls its pin low while pressed.
    auto readPin = [&](uint8_t bySfr, int nBit) {
        uint8_t byValue = 0;
        const int nRet = m_Vendor.VendorCmd_RdFx2Sfr(bySfr, &byValue);
        if (nRet == RET_SUCCESS) {
            *pPressed = ((byValue >> nBit) & 1) == 0 ? 1 : 0;
        }
        return nRet;
    };
    // Separates a board whose snap pins all failed to read (RET_FAIL) from a board with no snap
    // pin (RET_NOTSUPPORT).
    bool bAnyPin = false;
    if (m_Capability.Has(HardwareCap::bmSnapPC2)) {
        bAnyPin = true;
        if (readPin(kPortC, 2) == RET_SUCCESS) {
            return RET_SUCCESS;
        }
    }
    if (m_Capability.Has(HardwareCap::bmSnapPA1)) {
        bAnyPin = true;
        if (readPin(kPortA, 1) == RET_SUCCESS) {
            return RET_SUCCESS;
        }
    }
    if (m_Capability.Has(HardwareCap::bmSnapIo0)) {
        bAnyPin = true;
        // Pin 0 of each layout the board has; the last one read counts.
        int nRet = RET_FAIL;
        for (const PinLayout& layout : kLayouts) {
            if (m_Capability.Has(*layout.pField)) {
                // Reads bit nShift, below the GPIO bits when bmSnapIo0 is set; if no layout bit is
                // present, nRet stays RET_FAIL.
                nRet = readPin(layout.bySfrData, layout.nShift);
            }
        }
        if (nRet == RET_SUCCESS) {
            return RET_SUCCESS;
        }
    }
    return bAnyPin ? RET_FAIL : RET_NOTSUPPORT;
}
