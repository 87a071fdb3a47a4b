// The device's fields of view: the capture and the preview record, which of
// them is programmed into the camera, their checks, sets and switches.
#include <cstdlib>
#include <mutex>

#include "ZDQApi.h"
#include "device/Device.h"

namespace {
bool SameFieldOfView(const FieldOfView& a, const FieldOfView& b) {
    return a.nColStart == b.nColStart && a.nRowStart == b.nRowStart && a.nColSize == b.nColSize &&
           a.nRowSize == b.nRowSize && a.AmCol == b.AmCol && a.AmRow == b.AmRow &&
           a.nWidth == b.nWidth && a.nHeight == b.nHeight && a.ulTotalPixels == b.ulTotalPixels &&
           a.ulTotalBytes == b.ulTotalBytes && a.usMultiFrameNum == b.usMultiFrameNum;
}

}  // namespace

bool CDevice::Data16BitsOn() const {
    return m_Capability.Has(FpgaCap::bm16BitsTransfer) &&
           (m_Fpga.WorkingMode() & WORKINGMODE_16BIT_DATA) != 0;
}

void CDevice::StoreFieldOfView(int nWhich, int nColStart, int nRowStart, int nColSize, int nRowSize,
                               int nAmCol, int nAmRow, uint16_t usMultiFrameNum) {
    // The catching threads read the record under the raw-post lock, the
    // getters under the records' own lock, the drawing thread the bitmap
    // record under the Bayer lock (one after the other: the Bayer lock is
    // never taken with the raw-post lock held).
    const FieldOfView fov = MakeFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol,
                                            nAmRow, usMultiFrameNum, Data16BitsOn());
    // A record that already holds this window is left alone: a caller that
    // sets the window it has (a page shown again) does not wait for the raw
    // post chain of the frame being caught. Every writer of the records holds the control lock (or
    // runs before any thread of the device does), so the record can be read here without B.
    if (!SameFieldOfView(m_Fov[nWhich], fov)) {
        plat::CriticalSectionLock rawPost(m_RawPostLock);
        std::lock_guard<std::mutex> records(m_FovMutex);
        m_Fov[nWhich] = fov;
    }
    if (nWhich == kPreviewFov && m_pBitmapInfo) {
        plat::CriticalSectionLock bayer(m_BayerLock);
        PlatDibHeader& header = m_pBitmapInfo->bmiHeader;
        header.biWidth = fov.nWidth;
        header.biHeight = fov.nHeight;
        header.biSizeImage = static_cast<uint32_t>(header.biBitCount / 8) *
                             static_cast<uint32_t>(fov.nHeight) * static_cast<uint32_t>(fov.nWidth);
    }
    LogFieldOfView(m_pLog, nWhich, fov);
}

int CDevice::CheckFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                              int nAmRow) {
    int nCol = nColStart, nRow = nRowStart, nWidth = nColSize, nHeight = nRowSize;
    const int nRet = SensorCheckFov(nCol, nRow, nWidth, nHeight, nAmCol, nAmRow, nullptr);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    const bool bAsGiven =
        nCol == nColStart && nRow == nRowStart && nWidth == nColSize && nHeight == nRowSize;
    return bAsGiven ? RET_SUCCESS : RET_FAIL;
}

int CDevice::AdjustFieldOfView(int& nColStart, int& nRowStart, int& nColSize, int& nRowSize,
                               int nAmCol, int nAmRow, uint16_t& usMultiFrameNum) {
    const int nRet =
        SensorCheckFov(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow, &usMultiFrameNum);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    // A camera whose FPGA cannot change the frames per transfer sends the
    // count it has: a record with another count would expect frames it never
    // gets.
    const bool bCountPossible = usMultiFrameNum == m_Fpga.Shadow(FPGAREG_MULTIFRAMES_NUM) ||
                                m_Capability.Has(FpgaCap::bmSetMultiFramesNum);
    return bCountPossible ? RET_SUCCESS : RET_NOTSUPPORT;
}

int CDevice::CaptureSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize,
                                   int nAmCol, int nAmRow) {
    return ControlledChange([&] {
        return CaptureSetFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow,
                                     m_Fov[kCaptureFov].usMultiFrameNum);
    });
}

int CDevice::PreviewSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize,
                                   int nAmCol, int nAmRow) {
    return ControlledChange([&] {
        return PreviewSetFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow,
                                     m_Fov[kPreviewFov].usMultiFrameNum);
    });
}

int CDevice::CaptureSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize,
                                   int nAmCol, int nAmRow, uint16_t usMultiFrameNum) {
    return ControlledChange([&] {
        int nRet = AdjustFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow,
                                     usMultiFrameNum);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        if (m_nActiveFov == kCaptureFov) {
            nRet = SensorSetFov(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow, nullptr);
            if (nRet == RET_SUCCESS) {
                nRet = m_Fpga.Fpga_WrRelateReg(FPGAREG_MULTIFRAMES_NUM, usMultiFrameNum);
            }
            if (nRet != RET_SUCCESS) {
                return nRet;
            }
        }
        StoreFieldOfView(kCaptureFov, nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow,
                         usMultiFrameNum);
        return RET_SUCCESS;
    });
}

int CDevice::PreviewSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize,
                                   int nAmCol, int nAmRow, uint16_t usMultiFrameNum) {
    return ControlledChange([&] {
        int nRet = AdjustFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow,
                                     usMultiFrameNum);
        if (nRet != RET_SUCCESS) {
            return nRet;
        }
        const bool bStopped = m_Preview.nStatus == PreviewState::kStopped;
        if (m_nActiveFov != kPreviewFov && bStopped) {
            StoreFieldOfView(kPreviewFov, nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow,
                             usMultiFrameNum);
            return RET_SUCCESS;
        }
        if (m_Preview.nStatus == PreviewState::kPaused) {
            return RET_NOTSUPPORT;
        }
        const FieldOfView wanted = MakeFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol,
                                                   nAmRow, usMultiFrameNum, Data16BitsOn());
        auto program = [this](const FieldOfView& w) {
            const int nSet = SensorSetFov(w.nColStart, w.nRowStart, w.nColSize, w.nRowSize, w.AmCol,
                                          w.AmRow, nullptr);
            return nSet != RET_SUCCESS
                       ? nSet
                       : m_Fpga.Fpga_WrRelateReg(FPGAREG_MULTIFRAMES_NUM, w.usMultiFrameNum);
        };
        auto store = [this](const FieldOfView& w) {
            StoreFieldOfView(kPreviewFov, w.nColStart, w.nRowStart, w.nColSize, w.nRowSize, w.AmCol,
                             w.AmRow, w.usMultiFrameNum);
        };
        // The preview's buffers are sized for its frames: a window that
        // changes them is set with the running preview going on to buffers
        // for the new frames. So is any window of a preview that runs with
        // the capture record programmed (its own could not be programmed back
        // after a capture): the start programs it. A window the camera does
        // not take, or a preview that cannot start on the new buffers, leaves
        // the preview running on the window and the buffers it had.
        const bool bRestart = !bStopped && (m_nActiveFov != kPreviewFov ||
                                            SensorFovChanged(wanted, m_Fov[kPreviewFov]));
        if (!bRestart) {
            nRet = program(wanted);
            if (nRet == RET_SUCCESS || nRet == RET_NOTSUPPORT) {
                store(wanted);
            }
            return nRet;
        }
        const FieldOfView before = m_Fov[kPreviewFov];
        return ChangePreviewFrames(
            m_Preview.nBufferCount, wanted,
            [&] {
                const int nSet = program(wanted);
                if (nSet != RET_SUCCESS && nSet != RET_NOTSUPPORT) {
                    return nSet;
                }
                store(wanted);
                return RET_SUCCESS;
            },
            [&] {
                // The camera gets back the window of the record that was
                // active (the stop left it so).
                store(before);
                program(m_Fov[m_nActiveFov]);
            });
    });
}

FieldOfView CDevice::Fov(int nWhich) const {
    std::lock_guard<std::mutex> records(m_FovMutex);
    return m_Fov[nWhich];
}

int CDevice::GetFieldOfView(int nWhich, int* pColStart, int* pRowStart, int* pColSize,
                            int* pRowSize, int* pAmCol, int* pAmRow,
                            uint16_t* pMultiFrameNum) const {
    const FieldOfView fov = Fov(nWhich);
    const struct {
        int* pOut;
        int nValue;
    } kMembers[] = {{pColStart, fov.nColStart}, {pRowStart, fov.nRowStart},
                    {pColSize, fov.nColSize},   {pRowSize, fov.nRowSize},
                    {pAmCol, fov.AmCol},        {pAmRow, fov.AmRow}};
    for (const auto& member : kMembers) {
        if (member.pOut != nullptr) {
            *member.pOut = member.nValue;
        }
    }
    if (pMultiFrameNum != nullptr) {
        *pMultiFrameNum = fov.usMultiFrameNum;
    }
    return RET_SUCCESS;
}

int CDevice::SelectFieldOfView(int nWhich) {
    if (nWhich == m_nActiveFov) {
        return RET_SUCCESS;
    }
    const FieldOfView& fov = m_Fov[nWhich];
    uint8_t bChanged = 0;
    int nRet = SensorSetFov(fov.nColStart, fov.nRowStart, fov.nColSize, fov.nRowSize, fov.AmCol,
                            fov.AmRow, &bChanged);
    if (nRet != RET_SUCCESS) {
        return nRet;
    }
    nRet = m_Fpga.Fpga_WrRelateReg(FPGAREG_MULTIFRAMES_NUM, fov.usMultiFrameNum);
    if (nRet != RET_SUCCESS && nRet != RET_NOTSUPPORT) {
        return nRet;
    }
    m_nActiveFov = nWhich;
    if (bChanged != 0) {
        // Dropped by the next read (CatchRawData), outside the turn.
        m_bDropNextFrame = true;
    }
    return nRet;
}
