// The 3D laser-profile family's device side: the 3D initialisation from the
// parameter block in the camera's memory, leaving 3D mode, the 3D ROI, the
// laser mode and the measurement range.
#include <algorithm>
#include <cstring>

#include "ZDQApi.h"
#include "common/OutParam.h"
#include "device/Device.h"

namespace {

// FPGA register 29: bits 8-9 the output pins' mode, 01 for general-purpose
// output. GPIO bit 1 is the laser's output pin.
constexpr uint16_t kOutputModeMask = 0x0300;
// kOutputModeMask & ~kOutputModeGpio is 0x0200, the field's other bit, which LaserModeSet passes
// alongside this value.
constexpr uint16_t kOutputModeGpio = 0x0100;
// On the FPGA route, this is the bit that CGpio's SetStatus takes as the output level and
// GetDirection reports as output mode 1.
constexpr uint8_t kLaserPin = 0x02;
// Watermark register: bit 0 header on, bits 1-2 its kind.
constexpr uint16_t kWaterMarkOn = 0x0001;
// Init3D clears these kind bits before setting kWaterMarkOn, which leaves the kind at 00.
constexpr uint16_t kWaterMarkKind = 0x0006;
// Fields of the parameter block.
constexpr int kAtColumn = 4, kAtRow = 8, kAtWidth = 12, kAtHeight = 16, kAtFlip = 32;

// Copies four bytes at byte offset nAt in host byte order; memcpy avoids an unaligned load. The
// offset is not checked here: Init3D bounds the block length before reading, and the other readers
// first require bIs3D.
int32_t BlockInt(const std::vector<uint8_t>& block, int nAt) {
    int32_t nValue = 0;
    std::memcpy(&nValue, block.data() + nAt, sizeof nValue);
    return nValue;
}

}  // namespace

// Stops any acquisition first, so no thread uses the run handle while the library releases it.
// Assigning an empty vector also gives back the block's storage. pLibrary is kept, and a second
// call finds nothing to release.
void CDevice::Release3D() {
    StopAcquisition3D();
    if (m_3D.bHandle && m_3D.pLibrary != nullptr) {
        m_3D.pLibrary->UninitRunParam(m_3D.ullRunHandle);
    }
    m_3D.bHandle = false;
    m_3D.ullRunHandle = 0;
    m_3D.paramBlock = std::vector<uint8_t>();
    m_3D.bIs3D = false;
}

int CDevice::Init3D() {
    if (m_3D.bIs3D) {
        return RET_SUCCESS;
    }
    // Checked before Release3D, which would otherwise stop the running acquisition.
    if (m_3D.bAcquiring) {
        return RET_ILLEGALOPERATION;
    }
    Release3D();
    const Laser3DEntries* pLibrary = Laser3DLibrary().Load();
    if (pLibrary == nullptr) {
        return RET_FAIL;
    }
    m_3D.pLibrary = pLibrary;
    // Every failure after the library loads goes through Release3D, so bIs3D stays false and the
    // handle is released if InitRunParam succeeded.
    const auto fail = [this](int nRet) {
        Release3D();
        return nRet;
    };
    const int nLength = pLibrary->GetParamLength();
    if (nLength <= 0) {
        return fail(RET_NOTSUPPORT);
    }
    // The block must hold the fields read here and stay within its limit.
    if (nLength < Laser3DState::kMinParamLength || nLength > Laser3DState::kMaxParamLength) {
        return fail(RET_FATALERROR);
    }
    if (m_Capability.Get(HardwareCap::bmE2PRomType) != 1) {
        return fail(RET_NOTSUPPORT);
    }
    m_3D.paramBlock.assign(static_cast<size_t>(nLength), 0);
    int nRet = m_Memory.Read(MemoryItem::Laser3DBlock, 0, m_3D.paramBlock.data(),
                             static_cast<uint32_t>(nLength));
    if (nRet != RET_SUCCESS) {
        return fail(nRet);
    }
    // A block of another kind never reaches the library.
    if (m_3D.paramBlock[0] != Laser3DState::kParamMagic) {
        return fail(RET_FATALERROR);
    }
    uint64_t ullHandle = 0;
    nRet = pLibrary->InitRunParam(m_3D.paramBlock.data(), &ullHandle);
    if (nRet != RET_SUCCESS) {
        // Negative library codes pass through unchanged; any positive code becomes RET_FAIL.
        return fail(nRet < 0 ? nRet : RET_FAIL);
    }
    m_3D.bHandle = true;
    m_3D.ullRunHandle = ullHandle;

    const std::vector<uint8_t>& block = m_3D.paramBlock;
    // The block's column, row, width and height give the full 3D area; Set3DRoi and Get3DRoi work
    // in coordinates relative to its column and row.
    nRet = CaptureSetFieldOfView(BlockInt(block, kAtColumn), BlockInt(block, kAtRow),
                                 BlockInt(block, kAtWidth), BlockInt(block, kAtHeight), 0, 0, 1);
    if (nRet != RET_SUCCESS) {
        return fail(nRet);
    }
    SensorSetFlip(block[kAtFlip] != 0);
    // 3D counts as initialised from here on: the results of the laser, watermark and timeout
    // settings below are not checked.
    m_3D.bIs3D = true;

    // The laser follows a general-purpose output pin, or the strobe.
    if ((m_Fpga.Shadow(FPGAREG_IO_MODE) & kOutputModeMask) == kOutputModeGpio) {
        uint8_t byStatus = 0;
        if (m_Gpio.GetStatus(&byStatus) == RET_SUCCESS) {
            m_3D.nLaserMode = (byStatus & kLaserPin) != 0 ? 1 : 0;
        } else {
            LaserModeSet(m_3D.nLaserMode);
        }
    } else {
        m_3D.nLaserMode = 2;
        bool bOn = false;
        bool bInvert = false;
        SensorFlashEnableGet(&bOn);
        SensorFlashInvertGet(&bInvert);
        if (!(bOn && bInvert)) {
            LaserModeSet(2);
        }
    }
    // Every frame carries the header with the trigger signal counter.
    m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WATERMARK_MODE, 0, kWaterMarkKind);
    m_Fpga.Fpga_SetRelateRegBits(FPGAREG_WATERMARK_MODE, kWaterMarkOn, 0);
    // Frames wait for their trigger without limit.
    SetCaptureTimeOut(plat::kInfinite);
    return RET_SUCCESS;
}

int CDevice::Get3DRoiMax(int* pWidth, int* pHeight) const {
    if (!m_3D.bIs3D) {
        return RET_3DNOTINIT;
    }
    SetOut(pWidth, BlockInt(m_3D.paramBlock, kAtWidth));
    SetOut(pHeight, BlockInt(m_3D.paramBlock, kAtHeight));
    return RET_SUCCESS;
}

int CDevice::Set3DRoi(int nX, int nY, int nWidth, int nHeight) {
    if (!m_3D.bIs3D) {
        return RET_3DNOTINIT;
    }
    if (m_3D.bAcquiring) {
        return RET_ILLEGALOPERATION;
    }
    const int nMaxWidth = BlockInt(m_3D.paramBlock, kAtWidth);
    const int nMaxHeight = BlockInt(m_3D.paramBlock, kAtHeight);
    // A start outside the area becomes 0; the size is cut to the area.
    const auto fit = [](int& nStart, int& nSize, int nMax) {
        if (nStart < 0 || nStart >= nMax) {
            nStart = 0;
        }
        nSize = static_cast<int>(std::min<int64_t>(nSize, int64_t{nMax} - nStart));
    };
    fit(nX, nWidth, nMaxWidth);
    fit(nY, nHeight, nMaxHeight);
    if (nWidth <= 0 || nHeight <= 0) {
        return RET_FAIL;
    }
    const int nRet =
        CaptureSetFieldOfView(BlockInt(m_3D.paramBlock, kAtColumn) + nX,
                              BlockInt(m_3D.paramBlock, kAtRow) + nY, nWidth, nHeight, 0, 0, 1);
    // The field-of-view call's own error code is replaced by RET_FAIL.
    if (nRet != RET_SUCCESS) {
        return RET_FAIL;
    }
    // The library sees the window the camera now sends.
    const FieldOfView& fov = m_Fov[kCaptureFov];
    // Example: a block column of 64 and nX of 100 ask for window column 164; if the window is kept
    // as asked, the library is given 164 - 64 = 100.
    m_3D.pLibrary->SetRoi(m_3D.ullRunHandle, fov.nColStart - BlockInt(m_3D.paramBlock, kAtColumn),
                          fov.nRowStart - BlockInt(m_3D.paramBlock, kAtRow), fov.nColSize,
                          fov.nRowSize);
    return RET_SUCCESS;
}

int CDevice::Get3DRoi(int* pX, int* pY, int* pWidth, int* pHeight) const {
    if (!m_3D.bIs3D) {
        return RET_3DNOTINIT;
    }
    const FieldOfView& fov = m_Fov[kCaptureFov];
    if (fov.AmCol != 0 || fov.AmRow != 0) {
        return RET_FATALERROR;
    }
    // Undoes Set3DRoi's offset, reporting the window relative to the block's column and row.
    SetOut(pX, fov.nColStart - BlockInt(m_3D.paramBlock, kAtColumn));
    SetOut(pY, fov.nRowStart - BlockInt(m_3D.paramBlock, kAtRow));
    SetOut(pWidth, fov.nColSize);
    SetOut(pHeight, fov.nRowSize);
    return RET_SUCCESS;
}

int CDevice::LaserModeSet(int nMode) {
    if (m_3D.bAcquiring) {
        return RET_ILLEGALOPERATION;
    }
    // Mode 2 hands the laser to the strobe: output mode 00 with the flash enabled and inverted.
    // Any other mode drives the laser pin as an output and keeps the other direction and level
    // bits; 0 sets the pin low and every other value sets it high. The chain stops at the first
    // failure, leaving earlier steps applied and nLaserMode unchanged.
    if (nMode == 2) {
        if (m_Fpga.Fpga_SetRelateRegBits(FPGAREG_IO_MODE, 0, kOutputModeMask) != RET_SUCCESS ||
            SensorFlashEnableSet(true) != RET_SUCCESS ||
            SensorFlashInvertSet(true) != RET_SUCCESS) {
            return RET_FAIL;
        }
    } else {
        uint8_t byDirection = 0;
        uint8_t byStatus = 0;
        const bool bOk =
            m_Fpga.Fpga_SetRelateRegBits(
                FPGAREG_IO_MODE, kOutputModeGpio,
                static_cast<uint16_t>(kOutputModeMask & ~kOutputModeGpio)) == RET_SUCCESS &&
            m_Gpio.GetDirection(&byDirection) == RET_SUCCESS &&
            m_Gpio.SetDirection(byDirection | kLaserPin) == RET_SUCCESS &&
            m_Gpio.GetStatus(&byStatus) == RET_SUCCESS &&
            m_Gpio.SetStatus(nMode == 0 ? (byStatus & ~kLaserPin) : (byStatus | kLaserPin)) ==
                RET_SUCCESS;
        if (!bOk) {
            return RET_FAIL;
        }
    }
    m_3D.nLaserMode = nMode;
    return RET_SUCCESS;
}

int CDevice::Get3DMeasurementRange(float* pXFrom, float* pXTo, float* pZFrom, float* pZTo) {
    if (!m_3D.bIs3D) {
        return RET_3DNOTINIT;
    }
    // The library call's outcome is not checked; success is returned whenever 3D is initialised.
    m_3D.pLibrary->GetMeasurementRange(m_3D.ullRunHandle, pXFrom, pXTo, pZFrom, pZTo);
    return RET_SUCCESS;
}
