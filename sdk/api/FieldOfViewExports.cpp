// Exports of the fields of view and frame sizes.
#include "ZDQApi.h"
#include "api/ExportFrame.h"
#include "common/OutParam.h"

namespace {
// The sensor's whole frame, as a window at 0, 0 with full addressing.
int DefaultFieldOfView(CDevice& device, int* pColStart, int* pRowStart, int* pColSize,
                       int* pRowSize, int* pAmCol, int* pAmRow) {
    // Only the sensor's maximum width and height come from the device. The start, position and
    // addressing members of the default window are all zero.
    const RoiLimits& roi = device.Sensor().roi;
    const struct {
        int* pOut;
        int nValue;
    } kMembers[] = {
        {pColStart, 0}, {pRowStart, 0}, {pColSize, roi.nMaxWidth}, {pRowSize, roi.nMaxHeight},
        {pAmCol, 0},    {pAmRow, 0}};
    // Each out-pointer is paired with its value, so one loop can skip the null ones. A caller may
    // ask only for pColSize and pRowSize and leave the other four pointers null.
    for (const auto& member : kMembers) {
        if (member.pOut != nullptr) {
            *member.pOut = member.nValue;
        }
    }
    // This is answered without any device I/O, so it succeeds even when every pointer is null.
    return RET_SUCCESS;
}

// What a window set answers before it runs: RET_STREAMNOTSTOP on the
// camera's own preview threads, as every call of the control order (also on
// a 3D camera), RET_3DNOTSUPPORT on a 3D camera; RET_SUCCESS to go on.
int WindowSetRefusal(const CDevice& device) {
    if (device.OnPreviewThread()) {
        return RET_STREAMNOTSTOP;
    }
    // The 3D test runs only after the thread test has passed, which gives the order of the two
    // refusals.
    return device.Is3D() ? RET_3DNOTSUPPORT : RET_SUCCESS;
}

}  // namespace

// Validates a window without applying it. Its order differs from the setters: the 3D test comes
// before the stream test, and there is no preview-thread test. A 3D camera with a started stream
// therefore answers RET_3DNOTSUPPORT here.
int ZDQ_CheckFieldOfView(int nIndex, int nColStart, int nRowStart, int nColSize, int nRowSize,
                         int nAmCol, int nAmRow) {
    ApiLog(L"ZDQAPI::++ZDQ_CheckFieldOfView(%d, %d, %d, %d, %d, %d, %d).", nIndex, nColStart,
           nRowStart, nColSize, nRowSize, nAmCol, nAmRow);
    // nRet keeps whatever WithDevice yields, refusals included, so the exit log line records the
    // same value the caller gets.
    const int nRet = WithDevice(nIndex, [&](CDevice& device) {
        if (device.Is3D()) {
            return RET_3DNOTSUPPORT;
        }
        if (device.StreamStarted()) {
            return RET_STREAMNOTSTOP;
        }
        return device.CheckFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow);
    });
    ApiLog(L"ZDQAPI::--ZDQ_CheckFieldOfView.Ret(%d, %d)", nIndex, nRet);
    return nRet;
}

// Reports the sensor's full window, not the window currently set. Unlike the check and set
// exports, it writes no exit log line.
int ZDQ_CaptureGetDefaultFieldOfView(int nIndex, int* pColStart, int* pRowStart, int* pColSize,
                                     int* pRowSize, int* pAmCol, int* pAmRow) {
    ApiLog(L"ZDQAPI::++ZDQ_CaptureGetDefaultFieldOfView(%d)", nIndex);
    return WithDevice(nIndex, [&](CDevice& device) {
        return DefaultFieldOfView(device, pColStart, pRowStart, pColSize, pRowSize, pAmCol, pAmRow);
    });
}

int ZDQ_PreviewGetDefaultFieldOfView(int nIndex, int* pColStart, int* pRowStart, int* pColSize,
                                     int* pRowSize, int* pAmCol, int* pAmRow) {
    // Preview has no default of its own and forwards to the capture form. Its entry log line
    // therefore carries the capture export's name.
    return ZDQ_CaptureGetDefaultFieldOfView(nIndex, pColStart, pRowStart, pColSize, pRowSize,
                                            pAmCol, pAmRow);
}

// A window is applied only after three tests pass in turn: preview thread, 3D camera, then a
// started stream.
int ZDQ_CaptureSetFieldOfView(int nIndex, int nColStart, int nRowStart, int nColSize, int nRowSize,
                              int nAmCol, int nAmRow) {
    ApiLog(L"ZDQAPI::++ZDQ_CaptureSetFieldOfView(%d, %d, %d, %d, %d, %d, %d).", nIndex, nColStart,
           nRowStart, nColSize, nRowSize, nAmCol, nAmRow);
    const int nRet = WithDevice(nIndex, [&](CDevice& device) {
        const int nRefusal = WindowSetRefusal(device);
        if (nRefusal != RET_SUCCESS) {
            return nRefusal;
        }
        // ZDQ_CaptureSetFieldOfViewEx has no StreamStarted test of its own; this plain form
        // refuses while the stream is started.
        if (device.StreamStarted()) {
            return RET_STREAMNOTSTOP;
        }
        return device.CaptureSetFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol,
                                            nAmRow);
    });
    ApiLog(L"ZDQAPI::--ZDQ_CaptureSetFieldOfView.Ret(%d, %d)", nIndex, nRet);
    return nRet;
}

int ZDQ_CaptureGetFieldOfView(int nIndex, int* pColStart, int* pRowStart, int* pColSize,
                              int* pRowSize, int* pAmCol, int* pAmRow) {
    ApiLog(L"ZDQAPI::++ZDQ_CaptureGetFieldOfView(%d)", nIndex);
    return WithDevice(nIndex, [&](CDevice& device) {
        // Passing nullptr for the frame count asks GetFieldOfView for the six window members only.
        return device.GetFieldOfView(kCaptureFov, pColStart, pRowStart, pColSize, pRowSize, pAmCol,
                                     pAmRow, nullptr);
    });
}

// Same path as ZDQ_CaptureSetFieldOfView, with usMultiFrameNum passed through to the device. The
// only refusals made here are those of WindowSetRefusal.
int ZDQ_CaptureSetFieldOfViewEx(int nIndex, int nColStart, int nRowStart, int nColSize,
                                int nRowSize, int nAmCol, int nAmRow,
                                unsigned short usMultiFrameNum) {
    ApiLog(L"ZDQAPI::++ZDQ_CaptureSetFieldOfViewEx(%d, %d, %d, %d, %d, %d, %d, %d).", nIndex,
           nColStart, nRowStart, nColSize, nRowSize, nAmCol, nAmRow, usMultiFrameNum);
    const int nRet = WithDevice(nIndex, [&](CDevice& device) {
        const int nRefusal = WindowSetRefusal(device);
        if (nRefusal != RET_SUCCESS) {
            return nRefusal;
        }
        return device.CaptureSetFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol,
                                            nAmRow, usMultiFrameNum);
    });
    // This exit line logs only the result, without nIndex.
    ApiLog(L"ZDQAPI::--ZDQ_CaptureSetFieldOfViewEx.Ret(%d)", nRet);
    return nRet;
}

// Reads the capture window together with its frame count. The plain getter passes nullptr for that
// count.
int ZDQ_CaptureGetFieldOfViewEx(int nIndex, int* pColStart, int* pRowStart, int* pColSize,
                                int* pRowSize, int* pAmCol, int* pAmRow,
                                unsigned short* pMultiFrameNum) {
    ApiLog(L"ZDQAPI::++ZDQ_CaptureGetFieldOfViewEx(%d)", nIndex);
    return WithDevice(nIndex, [&](CDevice& device) {
        return device.GetFieldOfView(kCaptureFov, pColStart, pRowStart, pColSize, pRowSize, pAmCol,
                                     pAmRow, pMultiFrameNum);
    });
}

// Preview counterpart of ZDQ_CaptureSetFieldOfView with the same three refusals, but it writes no
// log lines.
int ZDQ_PreviewSetFieldOfView(int nIndex, int nColStart, int nRowStart, int nColSize, int nRowSize,
                              int nAmCol, int nAmRow) {
    return WithDevice(nIndex, [&](CDevice& device) {
        const int nRefusal = WindowSetRefusal(device);
        if (nRefusal != RET_SUCCESS) {
            return nRefusal;
        }
        if (device.StreamStarted()) {
            return RET_STREAMNOTSTOP;
        }
        return device.PreviewSetFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol,
                                            nAmRow);
    });
}

int ZDQ_PreviewGetFieldOfView(int nIndex, int* pColStart, int* pRowStart, int* pColSize,
                              int* pRowSize, int* pAmCol, int* pAmRow) {
    return WithDevice(nIndex, [&](CDevice& device) {
        // kPreviewFov selects the preview window in the same GetFieldOfView that serves capture.
        return device.GetFieldOfView(kPreviewFov, pColStart, pRowStart, pColSize, pRowSize, pAmCol,
                                     pAmRow, nullptr);
    });
}

// Like the capture Ex setter, it has no StreamStarted test of its own, and it writes no log lines.
int ZDQ_PreviewSetFieldOfViewEx(int nIndex, int nColStart, int nRowStart, int nColSize,
                                int nRowSize, int nAmCol, int nAmRow,
                                unsigned short usMultiFrameNum) {
    return WithDevice(nIndex, [&](CDevice& device) {
        const int nRefusal = WindowSetRefusal(device);
        if (nRefusal != RET_SUCCESS) {
            return nRefusal;
        }
        return device.PreviewSetFieldOfView(nColStart, nRowStart, nColSize, nRowSize, nAmCol,
                                            nAmRow, usMultiFrameNum);
    });
}

int ZDQ_PreviewGetFieldOfViewEx(int nIndex, int* pColStart, int* pRowStart, int* pColSize,
                                int* pRowSize, int* pAmCol, int* pAmRow,
                                unsigned short* pMultiFrameNum) {
    return WithDevice(nIndex, [&](CDevice& device) {
        return device.GetFieldOfView(kPreviewFov, pColStart, pRowStart, pColSize, pRowSize, pAmCol,
                                     pAmRow, pMultiFrameNum);
    });
}

// The shorter size queries pass nullptr for the members they lack, so all three share one body.
int ZDQ_CaptureGetSize(int nIndex, int* pWidth, int* pHeight) {
    return ZDQ_CaptureGetSizeExEx(nIndex, pWidth, pHeight, nullptr, nullptr);
}

int ZDQ_CaptureGetSizeEx(int nIndex, int* pWidth, int* pHeight, int* pBitCount) {
    return ZDQ_CaptureGetSizeExEx(nIndex, pWidth, pHeight, pBitCount, nullptr);
}

// Width and height come from the current capture window, not from the sensor maximum. Bits per
// sample depends only on the 16-bit data switch. For example, a 640 by 480 window with 16-bit data
// on reports 640, 480 and 16 as bits per sample, whatever GetOutputBitCount returns.
int ZDQ_CaptureGetSizeExEx(int nIndex, int* pWidth, int* pHeight, int* pBitCount,
                           int* pBitsPerSample) {
    return WithDevice(nIndex, [&](CDevice& device) {
        // fov is a local copy taken once, so width and height come from the same read of the
        // window.
        const FieldOfView fov = device.Fov(kCaptureFov);
        SetOut(pWidth, fov.nWidth);
        SetOut(pHeight, fov.nHeight);
        SetOut(pBitCount, device.GetOutputBitCount());
        SetOut(pBitsPerSample, device.Data16BitsOn() ? 16 : 8);
        return RET_SUCCESS;
    });
}
