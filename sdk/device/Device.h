// CDevice: one opened camera. The device manager constructs it on the first
// use of a device index and keeps it only when construction reports success;
// it destroys it through the virtual destructor at ZDQ_DeviceClose and
// ZDQ_UnInit, also after a failed construction, so the destructor copes with
// a partly built object. Its members are defined in the files of device/,
// one group a file; ../README.md maps the groups to the files.
//
// Locks. When they nest, they are taken in this order, and a lock further
// up is never taken while one further down is held (no lock of the device
// is taken while the plain mutexes at the end are held; the others are
// recursive):
//   control      ControlLock(): the device's one order for changes of its
//                state. The calls that start, stop, pause or resume the
//                preview or stop it around their work take their turn here
//                (captures, dark and flat-field frame making, both window
//                sets, the 16-bit switch, trigger and frame-stream writes,
//                the fixed frame rate, the ring size), and so do the calls
//                that change what a capture hands out or how the flat field
//                is made (the Bayer and output modes, the flat-field window,
//                switches and file). The preview's own threads never take it
//                (Controlled). The stored windows are written only with it
//                held. Callers get it in the order they asked for it. After
//                ZDQ_Close the calls that need the camera give
//                RET_DEVICECLOSED in their turn (ControlledOnCamera).
//                A capture or stream read takes two turns: one to set up (a
//                running preview pauses, the capture window is programmed,
//                the capture copies the record, modes and bit count its
//                read and conversion go by) and one to wind down (after the
//                last of the captures that read at once the preview window
//                comes back and a preview they paused runs on). It holds
//                none while its frame is read and a failed read recovers,
//                so no call waits here for its time-out or recovery. The
//                calls that change the frames the camera sends or end a
//                read (preview start and stop, window sets, the 16-bit
//                switch, trigger writes, the ring size, frame making) wait
//                for the captures that read, with their turn given up
//                meanwhile, at most two read time-outs and a second (the
//                pending read's time-out as it began, or the capture
//                time-out when that is longer); captures still reading when
//                the wait runs out hand out no frame (m_nFrameLayout). Such
//                a call that finds in its turn it would change nothing (the
//                mode set already, a stop without a preview) neither waits
//                nor costs the captures their frames. A
//                capture that would set up while such a call waits lets it
//                go first (ControlledChange). A pause (the caller's or a
//                capture's) waits in its turn for the preview's catching
//                thread to park; a frame that thread has not received
//                within half a second has its read ended (on cameras that
//                can end one), so the turn is not held for a read time-out.
//                Dark and flat-field frame
//                making and the clipboard capture keep their turn from the
//                first capture to the last, the reads included, so their
//                window and sizes stay theirs.
//   E callback   CallbackLock(): the preview callbacks and their contexts,
//                the recording object.
//   C Bayer      BayerLock(): raw to RGB conversion, the bitmap record (frame
//                format), the output and Bayer modes (written in the control
//                order as well), and the preview's RGB and shown buffers: a
//                start makes them, the preview's threads fill and draw them,
//                a stop frees them and the paused frame is checked and copied
//                out of them, each under this lock.
//   B raw post   RawPostLock(): the raw post chain of a frame that has
//                arrived, the stored windows as that chain sees them, the
//                dark and flat-field frames, window and switches. C is never
//                taken while B is held. It is not held while a frame is read
//                or a failed read recovers: a frame read holds no lock of the
//                device but the read lock for the read itself and its reset
//                or recovery.
//   read         ReadLock(), the transport's: frame reads (one read, at
//                most a capture time-out; the reads of captures, of the
//                preview and of a line sensor's calibration take turns
//                here, in the order they asked), each with the reset or recovery its failure calls
//                for, so that no read meets another's and one recovery
//                serves the reads that waited for it. Nothing but reads
//                waits for it: the camera answers
//                control requests while a read is pending. A line sensor's
//                calibration holds it from its first step to its last and
//                takes the sensor lock inside it for each sensor step, not
//                while a frame is awaited.
//   sensor       SensorLock(): the sensor operations of the device, which the
//                application may call from several threads (exposure, gains,
//                flip and mirror among them). Never held while a frame is
//                awaited.
//   LUT          m_LutLock: the LUT copies and their downloads.
//   A bus        BusLock(), the transport's: locked vendor requests, EEPROM
//                pages, the 16-bit switch's register write, the emptying of
//                the camera's frame buffer and the sensors' register
//                sequences. Never held while a frame is awaited.
//   records      m_FovMutex: the stored windows as the getters copy them;
//                their writers take it inside B.
//   Bayer mode   m_BayerModeMutex: the effective Bayer mode as it is worked
//                out from the chosen mode and the flip and mirror flags.
//   capture gate m_CaptureGateMutex: the captures that read and the changes
//                that wait for them (taken with or without the control turn).
// The 3D family's order (In3DOrder) comes before every lock above: a call of
// that family holds it throughout, and nothing that holds a lock of the
// device takes it.
// The transport's handle mutex guards the driver handle and the claim: the
// open, the close, and the recovery's release and find of a camera that fell
// off the bus hold it and take the read lock inside it (to reset the frame
// read state); none of them is called with the read lock held. A close
// completes a pending read first, so it never waits for a read's time-out.
// Inside the FPGA register layer its write and shadow mutexes come last:
// every store of a register copy holds both, every read holds one, and bits
// of a shared register change only through its one locked read-modify-write
// (Fpga_SetRelateRegBits), so the writers of different bits never undo each
// other.
// The follow-up of a working-mode write, SensorResyncAfterFpgaCtrl, runs on
// the writing thread with the sensor lock: the writers that hold the bus
// lock (the 16-bit switch, the frame-buffer emptying, a line sensor's
// calibration) take the sensor lock before it.
// Held while the application is called back: E and C around the preview
// callbacks (the drawing thread); B around the AE and focus callbacks (the
// raw post chain of the thread that catches the frame: a preview thread, or
// the caller's thread in a capture, which holds no control turn there unless
// it is one of dark or flat-field frame making or of the clipboard capture).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ZDQApi.h"
#include "acquisition/AutoExposure.h"
#include "acquisition/BadPixelCorrection.h"
#include "acquisition/CalibrationMap.h"
#include "acquisition/ColourAdjustments.h"
#include "acquisition/ColourCamera.h"
#include "acquisition/ColourCorrectTables.h"
#include "acquisition/ColourMatrix.h"
#include "acquisition/FlatField.h"
#include "acquisition/FocusMeasure.h"
#include "acquisition/Laser3DState.h"
#include "acquisition/ParamBlock.h"
#include "acquisition/PreviewState.h"
#include "acquisition/ProcessTables.h"
#include "acquisition/WhiteBalance.h"
#include "acquisition/recording/AviRecording.h"
#include "capability/DeviceCapability.h"
#include "common/Log.h"
#include "common/TurnLock.h"
#include "device/BusControl.h"
#include "device/CameraMemory.h"
#include "device/FpgaRegisters.h"
#include "device/Gpio.h"
#include "platform/CriticalSection.h"
#include "sensors/FieldOfView.h"
#include "sensors/SensorHost.h"
#include "sensors/SensorState.h"
#include "sensors/SensorUnit.h"
#include "usb/UsbTransport.h"
#include "usb/VendorRequests.h"
#include "window/PlatWindow.h"

class CDevice : private IAutoExposureCamera, private ISensorHost, private IColourCamera {
  public:
    // Opens a camera for device index nIndex; bSuccess tells whether it did.
    CDevice(int nIndex, bool& bSuccess);
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
    virtual ~CDevice();

    // Starts or stops the device log. Starting creates a new file
    // ZDQLOG_<type>_<serial>_0x<firmware>_<time>.log in pszFolder (null or
    // empty: the default log folder), which becomes the process-wide log
    // folder. A device that logs already keeps its file. 1, or RET_FAIL when
    // the folder or the log cannot be created.
    int LogSet(bool bEnable, const wchar_t* pszFolder);

    // Identity as the camera reports it now (re-read, the stored identity is
    // kept); each output may be null. A boot-loader camera answers 85, 0, 0.
    // 1, RET_DEVICECLOSED or the request's failure.
    int DDeviceGetInformation(int* pType, int* pSerial, uint16_t* pFirmware);
    // As DDeviceGetInformation plus the FPGA version (0 for a boot-loader
    // camera; a failed FPGA read leaves 0 and does not fail the call).
    int DDeviceGetInformationEx(int* pType, int* pSerial, uint16_t* pFirmware,
                                uint16_t* pFpgaVersion);
    // FPGA version, major in the high byte: RET_DEVICECLOSED, RET_PARAMERROR
    // for a null out, else the result of the version register reads.
    int Fpga_GetVersion(uint16_t* pVersion);

    // Sensor operations, dispatched to the sensor unit of the device type;
    // RET_NOTSUPPORT for a type whose unit does not serve the operation.
    // The sensor's initialisation at open: the unit's result.
    int SensorInit();
    // Writes the FPGA registers and then the sensor's registers back from
    // their shadows: RET_RECOVERY_SUCCESS when the sensor's were written,
    // RET_RECOVERY_FAIL when they were not.
    int SensorRestoreRegs();
    // Exposure in sensor lines or ms; the line setter makes the requested
    // time the one it gave, the time setter remembers the request.
    int SensorSetExposureLines(int nLines);
    int SensorSetExposureTime(float fMs);
    int SensorGetExposureLines(int* pLines);
    int SensorGetExposureLinesRange(int* pMin, int* pMax);
    // Conversions with the line time now in the sensor; 0 for a type
    // without them.
    float SensorExposureLinesToTime(int nLines);
    int64_t SensorExposureTimeToLines(float fMs);
    int SensorGetExposureTimeRange(float* pMin, float* pMax);
    int SensorGetExposureTime(float* pMs);
    // The strobe output.
    int SensorFlashEnableSet(bool bOn);
    int SensorFlashEnableGet(bool* pbOn);
    // Strobe polarity and strobe mode, where the sensor offers them; the
    // getters set their out to 0 first. SensorFlashControlGet runs the three
    // getters and gives 1 only when all three did.
    int SensorFlashInvertSet(bool bInvert);
    int SensorFlashInvertGet(bool* pbInvert);
    int SensorFlashSetMode(int nMode);
    int SensorFlashGetMode(int* pMode);
    int SensorFlashControlGet(bool* pbOn, bool* pbInvert, int* pMode);
    // The sensor's own automatic exposure: on/off (the getter sets its out
    // to false first), its bounds in lines, the lines it runs with now and
    // its target grey level.
    int SensorAECSetEnable(bool bEnable);
    int SensorAECGetEnable(bool* pbEnable);
    int SensorAECSetRange(uint16_t wMinLines, uint16_t wMaxLines);
    int SensorAECGetRange(uint16_t* pMinLines, uint16_t* pMaxLines);
    int SensorAECGetCur(uint16_t* pLines);
    int SensorAECSetTarget(int nTarget);
    int SensorAECGetTarget(int* pTarget);
    // The window the sensor's own AE measures (x, y, width, height).
    int SensorAECSetWindow(int x, int y, int nWidth, int nHeight);
    int SensorAECGetWindow(int* x, int* y, int* pWidth, int* pHeight);
    // The sensor's own automatic gain: on/off, its upper gain step and the
    // step it runs with now.
    int SensorAGCSetEnable(bool bEnable);
    int SensorAGCGetEnable(bool* pbEnable);
    int SensorAGCSetMax(uint16_t wMaxStep);
    int SensorAGCGetMax(uint16_t* pMaxStep);
    int SensorAGCGetCur(uint16_t* pStep);
    // Companding of the sensor's ADC and the gains of a CCD's front end;
    // RET_NOTSUPPORT on sensors without them.
    int SensorSetCompanding(bool bOn);
    int SensorGetCompanding(int* pbOn);
    int SensorGetFrontEndRange(CSensorUnit::FrontEnd which, int* pMin, int* pMax);
    int SensorSetFrontEnd(CSensorUnit::FrontEnd which, int nValue);
    int SensorGetFrontEnd(CSensorUnit::FrontEnd which, int* pValue);
    // Black-level setting of the sensor (RET_PARAMERROR for a null level).
    int SensorGetBlackLevelRange(int* pMin, int* pMax);
    int SensorGetBlackLevel(int* pLevel);
    int SensorSetBlackLevel(int nLevel);
    // MT9M001 black-level calibration thresholds: automatic, lower (0-63),
    // upper (0-127); RET_NOTSUPPORT for other sensors and while the
    // calibration is forced.
    int BlackLevelThresholdRange(int nParam, int* pMin, int* pMax);
    int BlackLevelThresholdGet(int nParam, int* pValue);
    int BlackLevelThresholdSet(int nParam, int nValue);
    // Vertical flip: in the sensor when it can flip, else only remembered
    // (the frame is then flipped in software). SensorGetFlip: RET_PARAMERROR
    // for a null out.
    int SensorSetFlip(bool bFlip);
    int SensorGetFlip(bool* pbFlip);
    // Horizontal mirror, the same way (no sensor unit here mirrors itself).
    int SensorSetMirror(bool bMirror);
    int SensorGetMirror(bool* pbMirror);
    // The Bayer mode the raw-to-RGB step uses, from the chosen mode and the
    // flip and mirror flags.
    void UpdateBayerModeForFlipMirror();
    bool FlipOn() const { return m_bFlip; }
    bool MirrorOn() const { return m_bMirror; }
    // Blanking in the sensor, clamped to the unit's range; the getters read
    // what the chip uses. MT9M001 and the 2592 and 2048 families.
    int SensorGetHorizontalBlankRange(int* pMin, int* pMax);
    int SensorSetHorizontalBlank(int nClocks);
    int SensorGetHorizontalBlank(int* pClocks);
    int SensorGetVerticalBlankRange(int* pMin, int* pMax);
    int SensorSetVerticalBlank(int nRows);
    int SensorGetVerticalBlank(int* pRows);
    // Sensor mode of the 2592 family (0, 1, 2); RET_NOTSUPPORT elsewhere and
    // for a mode the register does not encode.
    int SensorModeSet(int nMode);
    int SensorModeGet(int* pMode);
    // Binning of the 2592 and 2048 families (0 or 1); SensorGetBin:
    // RET_PARAMERROR for a null out.
    int SensorGetBinRange(int* pMin, int* pMax);
    int SensorGetBin(int* pbOn);
    int SensorSetBin(bool bOn);
    // Gain steps per colour.
    int SensorGetGainRange(int* pMin, int* pMax);
    int SensorSetRedGain(int nGain);
    int SensorSetGreenGain(int nGain);
    int SensorSetBlueGain(int nGain);
    int SensorGetRedGain(int* pGain);
    int SensorGetGreenGain(int* pGain);
    int SensorGetBlueGain(int* pGain);

    // Field of view of the sensor (FieldOfView.h). SensorGetFovLimits fills
    // a record with the window now in the chip; SensorCheckFov aligns and
    // clamps a window in place by the unit's rule (pMultiFrames, may be null,
    // is cut so one transfer stays within the driver's limit);
    // SensorSetFov writes it; SensorFovChanged tells whether going from one
    // record to another changes the frame the camera sends.
    int SensorGetFovLimits(FieldOfView& fov);
    int SensorCheckFov(int& nColStart, int& nRowStart, int& nColSize, int& nRowSize, int nAmCol,
                       int nAmRow, uint16_t* pMultiFrames);
    int SensorSetFov(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                     int nAmRow, uint8_t* pbChanged);
    bool SensorFovChanged(const FieldOfView& a, const FieldOfView& b) const;
    // Follow-up of a write of the FPGA's working-mode register for sensors
    // that keep state tied to it: 1 or the first failure.
    int SensorResyncAfterFpgaCtrl();

    // Fields of view (capture record 0, preview record 1; one of them is
    // programmed into the camera, the active one).
    // 1 when the window is acceptable as given, RET_FAIL when it would be
    // adjusted, else the sensor's refusal. Changes nothing.
    int CheckFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                         int nAmRow);
    // Adjust a window by the sensor's rule and store it; the camera gets it
    // only while its record is the active one.
    int CaptureSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                              int nAmRow, uint16_t usMultiFrameNum);
    int PreviewSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                              int nAmRow, uint16_t usMultiFrameNum);
    // The same with the frame count the record has when the set runs.
    int CaptureSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                              int nAmRow);
    int PreviewSetFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize, int nAmCol,
                              int nAmRow);
    // The members of a record into the non-null outputs; 1.
    int GetFieldOfView(int nWhich, int* pColStart, int* pRowStart, int* pColSize, int* pRowSize,
                       int* pAmCol, int* pAmRow, uint16_t* pMultiFrameNum) const;
    // Programs a record into the camera and makes it the active one; a
    // changed sensor window costs one dropped frame, which the next frame
    // read of a capture or the preview drops (not in triggered modes), so
    // no turn is held while it is awaited.
    int SelectFieldOfView(int nWhich);
    // Writes a record with its derived sizes (the preview record also sizes
    // the output format) and logs it.
    void StoreFieldOfView(int nWhich, int nColStart, int nRowStart, int nColSize, int nRowSize,
                          int nAmCol, int nAmRow, uint16_t usMultiFrameNum);
    // A copy of a record as it is now, for any thread.
    FieldOfView Fov(int nWhich) const;
    int ActiveFov() const { return m_nActiveFov; }
    // A window and frame count as the sensor and the FPGA can take them:
    // adjusted in place by the sensor's rule; RET_NOTSUPPORT for a frame
    // count the FPGA cannot send, else the sensor's result.
    int AdjustFieldOfView(int& nColStart, int& nRowStart, int& nColSize, int& nRowSize, int nAmCol,
                          int nAmRow, uint16_t& usMultiFrameNum);
    // 16-bit pixel data: the FPGA can send it and its working mode asks for it.
    bool Data16BitsOn() const;
    // Whether the byte sizes of both records are those of the sample depth
    // the camera is set to; SizeFrameRecordsToDepth makes them so (the
    // caller holds the raw-post lock, or no other thread of the device
    // runs).
    bool FrameRecordsFollowDepth() const;
    void SizeFrameRecordsToDepth();

    // Output format of the frames handed out: raw bytes or colour.
    // ApplyOutputFormat sets the bit count and image size of the bitmap
    // record from the output mode and the effective Bayer mode.
    void CreateOutputFormat();
    int ApplyOutputFormat();
    int GetOutputBitCount() const;
    const PlatBitmapInfo* BitmapInfo() const { return m_pBitmapInfo.get(); }
    int SetOutputMode(int nMode);
    // Bayer pattern (0-23) and demosaic algorithm (0-5) of the colour path.
    int BayerSetMode(int nMode);
    int FilterSetMode(int nMode);
    int BayerDefaultMode() const { return m_nBayerDefaultMode; }
    int BayerMode() const { return m_nBayerMode; }
    int BayerModeEffective() const { return m_nBayerModeEffective; }
    int FilterMode() const { return m_nFilterMode; }

    // The raw post chain of an 8-bit frame (rows of nWidth bytes) and of a
    // 16-bit frame (packed to 8 bits in place when bPack), run while frames
    // are caught.
    int RawPostProcess(uint8_t* pFrame, int nWidth, int nHeight, uint32_t nBytes);
    int RawPostProcess16(uint8_t* pFrame, int nWidth, int nHeight, bool bPack);
    // 16-bit samples to one byte each, in place: through the LUT while the
    // camera's LUT is on, else by the ADC resolution and sensitivity mode.
    void Pack16To8(uint8_t* pFrame, uint32_t nPixels) const;
    // A captured raw frame of record fov to colour output by a Bayer mode and
    // bit count, all as the capture took them in its turn: demosaiced and
    // post-processed under the Bayer lock (16-bit samples by the record).
    int RawToRgb(const uint8_t* pRaw, const FieldOfView& fov, int nBayerMode, int nBitCount,
                 uint8_t* pOut);
    // An 8-bit raw frame to the output format as it is now (the caller holds
    // the Bayer lock): copied in raw output, else demosaiced and
    // post-processed.
    int RawToRgb8(const uint8_t* pRaw, int nWidth, int nHeight, int nBitCount, uint8_t* pOut);
    // The colour post chain of a demosaiced frame.
    int RgbPostProcess(uint8_t* pRgb, int nWidth, int nHeight, int nBitCount);
    // Contrast, brightness and gamma of the raw chain.
    CProcessTables& ProcessTables() { return m_ProcessTables; }

    // Camera parameters by identifier (ZDQ_PARAM): RET_NOTSUPPORT for an
    // identifier outside 0-32 or one the camera lacks.
    int GetParamRange(int nParam, int* pMin, int* pMax);
    int GetParam(int nParam, int* pValue);
    int SetParam(int nParam, int nValue);
    // 16-bit pixel data on or off (the preview restarts around it).
    int SetData16Bits(bool bOn);
    int GetData16Bits(bool* pbOn);
    // Capability query by function number (0-57).
    int QueryFunction(int nFunction, int* pValue);
    // Global-reset shutter and pre-exposure of the global-reset sensors.
    int GlobalResetShutterSet(bool bOn);
    int GlobalResetShutterGet(bool* pbOn);
    int SensorPreExposureRangeGet(int* pMin, int* pMax);
    int SensorPreExposureLinesSet(int nLines);
    int SensorPreExposureLinesGet(int* pLines);
    int SensorPreExposureTimeSet(float fMs);
    int SensorPreExposureTimeGet(float* pMs);
    // Trigger mode (0 free run .. 4) and trigger method (edge or level) in
    // the working-mode register, written with the frame stream stopped.
    int TriggerModeSet(int nMode);
    int TriggerModeGet(int* pMode) const;
    int TriggerMethodSet(int nMethod);
    // Trigger and strobe delays (FPGA registers 3 and 4): RET_DEVICECLOSED on
    // a closed driver handle, else the register write.
    int TriggerDelaySet(int nDelay);
    int StrobeDelaySet(int nDelay);
    // Fixed frame rate in frames per second, encoded for the FPGA's step
    // kind (50 us, 1 us, or the 132 MHz count over registers 28 and 69).
    int SetFixedFrameRate(float fFps);
    int GetFixedFrameRate(float* pFps);
    void GetFixedFrameRateRange(float* pMin, float* pMax) const;
    // Trigger signal period in units (register 53: whole units, 1/256 units).
    int TriggerSignalPeriodSet(float fPeriod);
    int TriggerSignalPeriodGet(float* pPeriod) const;
    // Line-scan start controls (registers 65-68), written with the frame
    // stream stopped; RET_NOTSUPPORT without the FPGA's capture registers.
    int StartEndModeSet(int nMode);
    int StartEndModeGet(int* pMode) const;
    int CaptureStartDelaySet(int nValue);
    int CaptureStartFilterSet(int nValue);
    int CaptureMultiLineSet(int nValue);
    // Register 67, 66 or 68 (FPGAREG_CAP_XXX + 2, + 1, + 3) from its shadow.
    int CaptureStartRegisterGet(int nRegister, uint16_t* pValue) const;
    int CaptureSoftwareStart();
    // The camera's LUT (2^ADC-resolution bytes) and gamma LUT (as many 16-bit
    // entries), downloaded in chunks; LutWrite sends one chunk of at most 64
    // bytes at a byte offset. The switches are bits of FPGA registers 0 and 33.
    int LutDataDownload(const uint8_t* pData, int nLength);
    int LutWrite(int nOffset, const uint8_t* pData, int nLength);
    int GammaLutDataDownload(const uint16_t* pEntries, int nEntries);
    int LutFileDownload(const wchar_t* pszFile);
    // The register write-back's follow-up: the LUT (or gamma LUT) sent again
    // when one was downloaded, else 1.
    int ReloadLookUpTable(bool bGamma);
    int GammaLutFileDownload(const wchar_t* pszFile);
    int LutSetEnable(bool bOn);
    int LutGetEnable(bool* pbOn) const;
    int GammaLutSetEnable(bool bOn);
    int GammaLutGetEnable(bool* pbOn) const;
    // Which 8 bits of a wider sample are sent (register 0 bits 5-7).
    int SensitivitySetMode(int nMode);
    int SensitivityGetMode(int* pMode) const;
    // Bad-pixel correction: in the FPGA where it has it, else in software
    // (step 3 of the raw chain) with the near and far thresholds.
    int BadPixelCorrectionSet(bool bOn, int nMode);
    int BadPixelCorrectionGet(bool* pbOn, int* pMode) const;
    int BadPixelCorrectionSetThreshold(int nNear, int nFar);
    int BadPixelCorrectionGetThreshold(uint8_t* pNear, uint8_t* pFar) const;
    // Flat-field correction of the frames of one window: the record, the dark
    // and flat frames made from captures of it, the preview and capture
    // switches, and the file of record, dark frame and gain table.
    int SetFlatFieldFieldOfView(int nColStart, int nRowStart, int nColSize, int nRowSize,
                                int nAmCol, int nAmRow, uint16_t usMultiFrameNum);
    FieldOfView FlatFieldFov();
    int MakeDarkFrame(int nFrames);
    int MakeFlatFieldFrame(int nFrames);
    int SetFlatFieldCorrection(bool bPreview, bool bOn);
    bool FlatFieldCorrection(bool bPreview);
    int SaveFlatFieldCorrection(const wchar_t* pszFile);
    int LoadFlatFieldCorrection(const wchar_t* pszFile);
    // Red, green and blue shifts of the colour-correction tables.
    int ColorShiftSet(int nChannel, int nShift);
    int ColorShiftGet(int nChannel) const { return m_nColorShift[nChannel]; }
    int ProcessSaturationSet(int nValue);
    int ProcessSaturation() const { return m_ProcessSaturation.Value(); }

    // The colour path of colour cameras (ColourDevice.cpp): white balance,
    // colour-correct tables and matrix, hue-saturation and the calibration
    // map. The raw chain runs the statistics and the raw remap; the colour
    // post chain the rest.
    CWhiteBalance& WhiteBalance() { return m_WhiteBalance; }
    CColourCorrectTables& ColourCorrectTables() { return m_ColourCorrectTables; }
    CColourMatrix& ColourMatrix() { return m_ColourMatrix; }
    CHueSaturation& HueSaturation() { return m_HueSaturation; }
    bool IsMonochrome() const { return IsMono(); }
    // The model group of the colour presets.
    ColourGroup ColourPresetGroup() const;
    // Hue-saturation on or off, the cube allocated under the Bayer lock.
    int HueSaturationSetEnable(bool bOn);
    // The calibration map: replaced or released from a file (null: released)
    // under the Bayer and raw post locks; its mode and flags.
    int LoadCalibrationMapFile(const wchar_t* pszFile);
    CCalibrationMap& CalibrationMap() { return m_CalibrationMap; }
    // The calibration record in the camera's memory (CalibrationRecord.cpp):
    // the 56-byte camera model written with the capture size; read back into
    // a buffer of 56 bytes (the stored count of 4-byte entries; the header's
    // size and count through the optional outs). RET_NOTSUPPORT for a memory
    // kind without the record.
    int CalibrationProgram(const void* pData);
    int CalibrationReadout(uint8_t* pData, uint32_t* pWidth = nullptr, uint32_t* pHeight = nullptr,
                           uint32_t* pCount = nullptr);

    // The parameter block in the camera's memory (ParamStorage.cpp): every
    // feature's settings gathered and programmed, erased, or read back and
    // applied. LoadParamFromCamera: RET_FATALERROR for a block that is not
    // valid; the setters' results do not count (each failure is logged).
    // RET_NOTSUPPORT on memory kind 0.
    int ParamProgram();
    int ParamErase();
    int LoadParamFromCamera();
    // The LUT and gamma LUT kept in the camera's memory (StoredTables.cpp):
    // written there, then loaded into the camera; from a table of
    // 2^(ADC bits) entries or a LUT file of that many.
    int LutDataProgram(const uint8_t* pData, int nLength);
    int LutFileProgram(const wchar_t* pszFile);
    int GammaLutDataProgram(const uint16_t* pEntries, int nEntries);
    int GammaLutFileProgram(const wchar_t* pszFile);
    // Line sensors (DR2K, DR4K; LineSensorDevice.cpp): per-segment gain and
    // black level, RET_NOTSUPPORT for another sensor or a segment beyond
    // the count; the black-level calibration of one segment or of all (then
    // the whole register set is written back and no calibration is pending);
    // the split-segment switch of the raw chain.
    int AwaibaSegmentCount() const;
    int AwaibaSetGain(int nSegment, int nGain);
    int AwaibaGetGain(int nSegment, int* pGain);
    int AwaibaSetBlackLevel(int nSegment, uint16_t wLevel);
    int AwaibaGetBlackLevel(int nSegment, int* pLevel);
    int AwaibaAutoBlackLevelSeg(int nSegment);
    int AwaibaAutoBlackLevelAllSeg();
    void AwaibaSetSplitSegment(uint8_t bySplit) { m_bySplitSegment = bySplit; }
    uint8_t AwaibaSplitSegment() const { return m_bySplitSegment; }

    // The 3D laser-profile family (Laser3DDevice.cpp, Laser3DAcquisition.cpp).
    // Init3D puts the camera into 3D mode from the parameter block in its
    // memory; Release3D leaves it (stopping an acquisition first).
    int Init3D();
    void Release3D();
    bool Is3D() const { return m_3D.bIs3D; }
    bool Acquiring3D() const { return m_3D.bAcquiring; }
    // Runs a call of the 3D family in the family's order, so no setting
    // changes under a start, a stop or a getter. A callback on the run's
    // processing thread runs it at once: a stop holds the order while it
    // waits for that thread, and nothing changes the settings during a run.
    template <typename Operation>
    int In3DOrder(Operation&& operation) {
        if (m_3D.processingThreadId.load() == std::this_thread::get_id()) {
            return operation();
        }
        std::lock_guard<std::recursive_mutex> order(m_3D.order);
        return operation();
    }
    Laser3DState& State3D() { return m_3D; }
    // The 3D area of the block (width, height) and the ROI within it.
    int Get3DRoiMax(int* pWidth, int* pHeight) const;
    int Set3DRoi(int nX, int nY, int nWidth, int nHeight);
    int Get3DRoi(int* pX, int* pY, int* pWidth, int* pHeight) const;
    // Laser off (0), on (1) or driven by the strobe output (2).
    int LaserModeSet(int nMode);
    int Get3DMeasurementRange(float* pXFrom, float* pXTo, float* pZFrom, float* pZTo);
    // The two threads: 1 also when already running (or stopped); the start
    // gives RET_3DINITFAIL without profiles or memory, RET_ILLEGALOPERATION
    // with 16-bit data.
    int StartAcquisition3D();
    int StopAcquisition3D();

    // Still capture into the caller's buffer (raw bytes, or the output
    // format for the Rgb forms): a running preview pauses around it.
    // bEmptyFirst empties the camera's frame buffer just before the catch.
    enum class CaptureKind { Raw, Rgb };
    int Capture(CaptureKind kind, uint8_t* pBuffer, bool bEmptyFirst);
    int StreamCapture(CaptureKind kind, uint8_t* pBuffer, int* pBytesRead);
    // One frame of a record (the one pBuffer was sized for: it holds
    // fov.ulTotalBytes): read and raw post chain.
    int CatchRawData(uint8_t* pBuffer, const FieldOfView& fov, bool bPreview8);
    int EmptyFrameBuffer();
    // Frame-read time-out (ms) and whether a failed frame runs the recovery.
    void SetCaptureTimeOut(uint32_t nMs) { m_Transport.SetCaptureTimeOut(nMs); }
    uint32_t CaptureTimeOut() const { return m_Transport.CaptureTimeOut(); }
    void SetRecover(bool bRecover) { m_Transport.SetRecoverEnabled(bRecover); }
    bool Recover() const { return m_Transport.RecoverEnabled(); }
    // Stream mode: the camera sends frames continuously after a start.
    bool SupportsStreamMode() const;
    int StreamStart();
    int StreamStop();
    bool StreamStarted() const { return m_Transport.StreamStarted(); }

    // Starts or stops the preview with the parallel or the serial engine; a
    // stop with bRestoreCapture makes the capture record active again.
    int StartPreview(bool bParallel);
    int StopPreview(bool bParallel, bool bRestoreCapture);
    int StartPreviewSerial();
    int StopPreviewSerial(bool bRestoreCapture);
    int StartPreviewParallel();
    int StopPreviewParallel(bool bRestoreCapture);
    // True on one of the threads of the running preview (its callbacks).
    bool OnPreviewThread() const;
    // Preview state: 0 stopped, 1 running, 2 paused.
    int PreviewStatus() const { return m_Preview.nStatus; }
    bool PreviewParallel() const { return m_Preview.bParallel; }
    // Callbacks of the preview's drawing thread; set while the preview is
    // stopped they take effect at its next start.
    int SetPreviewCallback(PreviewCallback pfCallback, void* pContext);
    int SetPreviewCallbackEx(PreviewCallbackEx pfCallback, void* pContext);
    // The window and the rectangle frames are drawn into.
    void SetPreviewPlacement(PlatWindow hWnd, int x, int y, int nWidth, int nHeight);
    PreviewState::Placement PreviewPlacement() const;
    // Ring size of the parallel preview (1 .. 4096; 0 or less: 5).
    int SetBufferCount(int nCount);
    int BufferCount() const { return m_Preview.nBufferCount; }
    // The frame shown while paused, (bit count / 8) x pixels bytes.
    int PreviewGetPausedData(uint8_t* pData);
    // Frame counts and rates of the running preview.
    const PreviewState& Preview() const { return m_Preview; }
    // Asks the catching thread of a running preview to stop catching and
    // waits for it to park between two frames (two capture time-outs and a
    // second at most; RET_FAIL and the preview runs on when it did not); a
    // frame that has not come within half a second has its read ended, on
    // cameras that can end one;
    // ResumePreview lets it run on. While captures read, a resume takes
    // effect after the last of them, and a pause keeps the preview paused
    // after them.
    int PausePreview();
    int ResumePreview();

    // AVI recording (Recording.cpp): of the shown frames of the running
    // preview, or of frames the caller hands over in a format of its own.
    // A start while recording, and a preview recording without a running
    // preview, give RET_ILLEGALOPERATION. Every preview stop ends a
    // recording.
    int RecordStartPreview(float fRate, const wchar_t* pszFile, CAviRecording::Options options);
    int RecordStartExplicit(float fRate, int nWidth, int nHeight, int nBitCount,
                            const wchar_t* pszFile, bool bDialog);
    int RecordStop();
    // RET_NOTSUPPORT without a recording, RET_FAIL (nothing changed) for a
    // preview recording; see CAviRecording::AddFrame.
    int RecordAddOneFrame(const void* pData, int nPosition, int nWidth, int nHeight, int nBitCount);
    // A recording runs, or one that ended by itself is still closing its
    // file.
    bool Recording() const;
    // Shown frames the running or the last preview recording left out
    // because its writer was behind.
    uint32_t RecordLeftOut() const { return m_nRecordLeftOut; }

    // Automatic exposure and focus measure. The raw post steps call the two
    // hooks, AE first, for every 8-bit raw frame of nWidth x nHeight pixels
    // with the raw post lock held; the preview's drawing darkens the shown
    // regions in the frame it draws (nBitCount 8, 24 or 32).
    CAutoExposure& AutoExposure() { return m_AutoExposure; }
    CFocusMeasure& FocusMeasure() { return m_FocusMeasure; }
    void RawData8_Do_3A_AE(const uint8_t* pData, int nWidth, int nHeight);
    void RawData8_Do_3A_AF(const uint8_t* pData, int nWidth, int nHeight);
    void DarkenShownRegions(uint8_t* pFrame, int nWidth, int nHeight, int nBitCount);
    // The raw frame holds the picture's rows bottom-up: raw output, or colour
    // output whose effective Bayer mode is one of 4-7 or 12-15.
    bool RawRowsBottomUp() const;

    // The device log, null while it is off.
    CLog* Log() const { return m_pLog; }
    int Index() const { return m_nIndex; }
    int DeviceType() const { return m_nDeviceType; }
    int Serial() const { return m_nSerial; }
    uint16_t FirmwareVersion() const { return m_wFirmwareVersion; }
    uint16_t FpgaVersion() const { return m_wFpgaVersion; }
    bool IsBootLoader() const { return m_bBootLoader; }
    // How frames leave the device: raw as they come, or converted to colour.
    enum OutputMode { kOutputRaw = 0, kOutputColour = 1 };
    int OutputMode() const { return m_nOutputMode; }
    float ExposureTime() const { return m_Sensor.fExposureTime; }
    const SensorState& Sensor() const { return m_Sensor; }

    // The layers below the device: driver link, vendor requests, FPGA
    // registers, frame reads and recovery.
    CUsbTransport& Transport() { return m_Transport; }
    // ZDQ_Close and ZDQ_Open: the owner's close of the driver link, after
    // which the calls that need the camera give RET_DEVICECLOSED (a camera
    // that fell off the bus is not closed: its recovery finds it again), and
    // the open that ends it, which takes this camera again (its identity) and
    // no other (the transport's result).
    int OwnerClose();
    int OwnerOpen();
    CVendorRequests& Vendor() { return m_Vendor; }
    CFpgaRegisters& Fpga() { return m_Fpga; }
    CBusControl& Bus() { return m_Bus; }
    CGpio& Gpio() { return m_Gpio; }
    CCameraMemory& Memory() { return m_Memory; }
    DeviceCapability& Capability() { return m_Capability; }

    plat::CriticalSection& BusLock() { return m_Transport.BusLock(); }
    plat::CriticalSection& RawPostLock() { return m_RawPostLock; }
    plat::CriticalSection& BayerLock() { return m_BayerLock; }
    plat::CriticalSection& CallbackLock() { return m_CallbackLock; }
    plat::CriticalSection& SensorLock() { return m_SensorLock; }
    CTurnLock& ControlLock() { return m_ControlLock; }

  private:
    // Runs a call the control lock serialises: RET_STREAMNOTSTOP, without
    // running it, on the device's own preview threads (a call holding the
    // lock may be waiting for that very thread to end or to pause).
    template <typename Operation>
    int Controlled(Operation&& operation) {
        if (OnPreviewThread()) {
            return RET_STREAMNOTSTOP;
        }
        TurnLockGuard control(m_ControlLock);
        return operation();
    }
    // The same for a call that needs the camera (a preview start, a capture,
    // dark or flat-field frame making): after ZDQ_Close it gives
    // RET_DEVICECLOSED without running, so it neither starts nor changes
    // anything.
    template <typename Operation>
    int ControlledOnCamera(Operation&& operation) {
        return Controlled([&] { return m_bClosedByOwner ? RET_DEVICECLOSED : operation(); });
    }
    // The same for a call that changes the frames the camera sends or ends a
    // frame read (preview starts and stops, window sets, the 16-bit switch,
    // trigger writes, the ring size, frame making): it runs after the
    // captures that read have read. It waits for them without holding its
    // turn, at most two capture time-outs and a second (then it runs
    // anyway), and captures that would set up meanwhile wait for it.
    // unchanged, asked in the turn, tells that the call would change nothing
    // (the operation then returns as it finds): such a call neither waits
    // for the captures nor costs them their frames.
    template <typename Operation>
    int ControlledChange(const std::function<bool()>& unchanged, Operation&& operation) {
        if (OnPreviewThread()) {
            return RET_STREAMNOTSTOP;
        }
        std::unique_lock<CTurnLock> control(m_ControlLock, std::defer_lock);
        TakeTurnAfterReads(control, unchanged);
        return operation();
    }
    template <typename Operation>
    int ControlledChange(Operation&& operation) {
        return ControlledChange(std::function<bool()>(), std::forward<Operation>(operation));
    }
    template <typename Operation>
    int ControlledChangeOnCamera(Operation&& operation) {
        return ControlledChange([&] { return m_bClosedByOwner ? RET_DEVICECLOSED : operation(); });
    }
    // Takes the turn into control: for a change, once no capture reads (or
    // the wait ended; at once when unchanged tells it changes nothing); for a
    // capture's set-up, once no change waits for reads to end (or the wait
    // ended). A thread that holds the turn already takes it at once: its
    // outer call waited.
    void TakeTurnAfterReads(std::unique_lock<CTurnLock>& control,
                            const std::function<bool()>& unchanged);
    void TakeTurnForCapture(std::unique_lock<CTurnLock>& control);
    // Two capture time-outs and a second: how long a pause waits for the
    // preview's read, a change for the captures' reads.
    uint32_t ReadWaitBoundMs() const;
    // A change of the frames of a running or paused preview (their size,
    // the ring), which runs on other buffers after it: the buffers for
    // frames of fov (nSlots ring slots for the parallel engine) are made
    // while the preview runs on its own; when they do not fit (see
    // CPreviewMemory) or cannot be made, RET_MALLOCFAIL and nothing stops or
    // changes. Then the preview stops, keeping the buffers it ran on, the
    // change is made and the preview starts on the new buffers; a preview
    // that was paused (nStatusBefore) is paused again once a frame of the new
    // stream is shown. When the change fails or the preview cannot start on
    // the new buffers, the change is taken back (undoChange, which copes with
    // a change that was not made) and the preview starts on the buffers it
    // ran on; the failure is returned.
    int ChangePreviewFrames(int nSlots, const FieldOfView& fov, const std::function<int()>& change,
                            const std::function<void()>& undoChange);
    int PauseLikeBefore(int nStatusBefore);
    // The bytes of the buffers of this device's preview engine with nSlots
    // ring slots for frames of fov.
    uint64_t PreviewBuffersBytes(int nSlots, const FieldOfView& fov) const;
    // RET_MALLOCFAIL when buffers of nBytes, held at once, would not fit in
    // place of the preview's own (a check ahead of changes that make them),
    // else 1.
    int CheckPreviewBuffers(uint64_t nBytes);
    // Claims and makes the buffers of a preview of engine bParallel, with
    // nSlots ring slots, for frames of fov; RET_MALLOCFAIL, with nothing
    // claimed or made, when they do not fit beside every preview's (this
    // one's included) or cannot be made.
    int MakePreviewBuffers(bool bParallel, int nSlots, const FieldOfView& fov,
                           PreviewState::Buffers& buffers);
    // Gives the preview the buffers (false, keeping them, when they are too
    // small for the preview record's frames), or takes its buffers out into
    // an empty set.
    bool InstallPreviewBuffers(PreviewState::Buffers& buffers);
    void TakePreviewBuffers(PreviewState::Buffers& buffers);
    // Undoes what a start did before its thread failed to start; its
    // buffers go back to the caller's set.
    void AbandonPreviewStart(int nActiveFovBefore, PreviewState::Buffers& buffers);
    // Preview engines: the threads' bodies, the drawing of one frame and the
    // steps shared by the starts and stops.
    void SerialPreviewThread();
    // The bodies of the starts, the stops and the pause, with the control
    // lock held. A start runs on the buffers given (which it takes; on a
    // failure they are left with the caller); a stop hands the preview's
    // buffers to `kept`.
    int StartSerialEngine(PreviewState::Buffers& buffers);
    int StartParallelEngine(PreviewState::Buffers& buffers);
    int StartEngine(bool bParallel, PreviewState::Buffers& buffers);
    int StopSerialEngine(bool bRestoreCapture, PreviewState::Buffers& kept);
    int StopParallelEngine(bool bRestoreCapture, PreviewState::Buffers& kept);
    int StopEngine(bool bParallel, bool bRestoreCapture, PreviewState::Buffers& kept);
    int PauseEngine();
    int ResumeEngine();
    void ParallelCaptureThread();
    void ParallelShowThread();
    // Catches a frame of the preview window into pBuffer, marked as catching
    // so that a pause can end the read (catching threads only).
    int CatchPreviewFrame(uint8_t* pBuffer);
    // Makes a caught preview frame the shown one: converted into the RGB
    // buffer, or, raw, taken whole in exchange for the buffer shown before.
    void TakeCaughtFrame(std::vector<uint8_t>& frame);
    void DrawFrame();
    void BeginPreviewRun();
    void EndPreviewRun(bool bRestoreCapture);
    void SaveCallbacksForStop();
    void StartFrameRateTimer();
    void FrameRateTick();
    void JoinPreviewThread(plat::Thread& thread, uint32_t nTimeOutMs,
                           const wchar_t* pszTimeOutLine);
    // The recording's side of drawing: hands it over, and appends a shown
    // frame to a preview recording (lock E held).
    int RecordInstall(std::unique_ptr<CAviRecording> pRecording);
    void RecordShownFrame(const uint8_t* pFrame, int nWidth, int nHeight, int nBitCount);

    // Which driver read catches a frame: the plain read, the stream read, or
    // the stream read that reports the bytes received.
    enum class FrameRead { Plain, Stream, StreamCounted };
    // What a capture reads and converts by, taken in its turn: the record
    // its buffer was sized for, the output mode, the effective Bayer mode and
    // the output bit count.
    struct CaptureFrame {
        FieldOfView fov = {};
        int nOutputMode = kOutputRaw;
        int nBayerMode = 0;
        int nBitCount = 8;
        // The device's frame layout count at the set-up (m_nFrameLayout).
        uint32_t nLayout = 0;
        // The owner's close count when the capture began: its frame reads
        // are of the camera as it was open then.
        uint32_t nOwnerCloses = 0;
    };
    // A capture or stream read with the capture record active. It takes its
    // turn in the control order to set up (BeginCapture: a running preview
    // pauses, the capture record is programmed, the frame's copy taken) and
    // to wind down (EndCapture), not while the frame is read and a failed
    // read recovers.
    int CaptureInCaptureWindow(CaptureKind kind, uint8_t* pBuffer, FrameRead read, int* pBytesRead,
                               bool bEmptyFirst);
    int BeginCapture(bool bEmptyFirst, CaptureFrame& frame);
    // After the last of the captures that read at once: the preview record
    // is active again under a preview that is not stopped, and a preview
    // that a capture paused (or that was asked to resume meanwhile) runs on.
    void EndCapture();
    int CatchForCapture(CaptureKind kind, uint8_t* pBuffer, FrameRead read, int* pBytesRead,
                        const CaptureFrame& frame);
    // The frame reads of a capture or preview read of the camera as its
    // owner had it open at the close count nOwnerCloses.
    int CatchRawData(uint8_t* pBuffer, const FieldOfView& fov, bool bPreview8, FrameRead read,
                     int* pBytesRead, uint32_t nOwnerCloses);
    int CatchFrame(uint8_t* pBuffer, uint32_t nBytes, FrameRead read, int* pBytesRead,
                   uint32_t nOwnerCloses);
    // Whether the owner has closed the camera, now or since the transport
    // counted nOwnerCloses closes.
    bool ClosedByOwnerSince(uint32_t nOwnerCloses) const;
    // Open, and not found gone from the bus by a request.
    bool CameraReadyForRead() const;
    // The recovery of a read begun at nOwnerCloses (the read lock held):
    // RET_DEVICECLOSED when the owner closed the camera since, else the
    // recovery's result. Counted in m_nRecoveries.
    int RecoverForRead(uint32_t nOwnerCloses);
    // Before a read begun at nOwnerCloses: 1 when the camera is open (found
    // again by a recovery when it was away, or when a request found its
    // handle's camera gone), RET_DEVICECLOSED when its owner closed it,
    // RET_RECOVERY_FAIL when it cannot be found. Reads that find it away
    // take turns on the read lock: the first recovers it, and the others go
    // by that recovery's outcome.
    int FindCameraForRead(uint32_t nOwnerCloses);
    // The same with the read lock held; nRecoveries is m_nRecoveries as the
    // read saw it before it waited for the lock.
    int FindCameraWithReadLock(uint32_t nOwnerCloses, uint32_t nRecoveries);
    // The software corrections of an 8-bit frame: bad pixels (step 3) and
    // the flat field (step 6), under the raw-post lock.
    void CorrectBadPixelsInSoftware(uint8_t* pFrame, int nWidth, int nHeight);
    void ApplyFlatField(uint8_t* pFrame, uint32_t nBytes);
    bool AnyFlatFieldCorrectionOn();
    // Averages nFrames raw captures of the flat-field window into one frame.
    int CaptureFlatFieldAverage(int nFrames, std::vector<uint8_t>& average);
    // Writes the bits wMask of an FPGA register that changes the frame
    // stream to wBits (the others kept, in one locked read-modify-write): the
    // preview and the stream stop around it (bSkipWhenEqual: nothing when
    // those bits are already wBits).
    int ModeChangeWrite(int nRegister, uint16_t wMask, uint16_t wBits, bool bSkipWhenEqual);
    // General-purpose pins the camera offers.
    int GeneralPurposePinCount() const;

    // The camera as the automatic exposure reaches it.
    int AEGetExposureLines() override;
    void AESetExposureLines(int nLines) override;
    int AEGetExposureMs() override;
    int AECSetEnable(bool bEnable) override;
    int AECGetEnable(bool* pbEnable) override;
    int AECSetRange(uint16_t wMinLines, uint16_t wMaxLines) override;
    int AECGetRange(uint16_t* pMinLines, uint16_t* pMaxLines) override;
    int AECSetTarget(int nTarget) override;
    int AECGetTarget(int* pTarget) override;
    int AECSetWindow(const FrameRegion& window) override;
    int AECGetWindow(FrameRegion* pWindow) override;
    int AEGetExposureTimeRange(float* pMinMs, float* pMaxMs) override;
    float AEExposureLinesToTime(int nLines) override;
    int64_t AEExposureTimeToLines(float fMs) override;
    CLog* AELog() override;
    // The device as its sensor unit reaches it (SensorHost.cpp).
    int FpgaWrite(int nRegister, uint16_t wValue, uint8_t* pbChanged) override;
    int FpgaSetBits(int nRegister, uint16_t wSet, uint16_t wClear) override;
    uint16_t FpgaShadow(int nRegister) const override;
    int EmptyCameraFrameBuffer() override { return EmptyFrameBuffer(); }
    uint16_t FirmwareVersionWord() const override { return m_wFirmwareVersion; }
    uint16_t FpgaVersionWord() const override { return m_wFpgaVersion; }
    void SettleSensor(uint32_t nMs) override;
    // AE and focus measure of the opened camera, at the end of the opening.
    void InitAutoExposureAndFocus();
    // The colour path of the opened camera, after AE and focus, and the
    // calibration map from the camera's record.
    void InitColour();
    void InitCalibrationMap();
    // The opening's reads of the camera's memory: the stored LUT and gamma
    // LUT (else the identity tables), and the stored working mode that
    // switches 16-bit data, sensitivity and triggering off.
    void LoadLookUpTablesFromCamera();
    void ApplyStoredWorkingMode();
    // The parameter block's side of the device: every setting gathered, and
    // a valid block's settings applied up to the fields its version has.
    StoredParams GatherParams();
    // RET_MALLOCFAIL when a setting was refused because the preview's
    // buffers would not fit; the code of the first setting that left a
    // preview that ran stopped (RET_FAIL when it gave 1); else 1 (other
    // refusals are logged).
    int ApplyParams(const StoredParams& params);
    // Before a block is applied: RET_MALLOCFAIL when the buffers a running
    // preview would go on to, each beside the ones it runs on then, do not
    // fit, else 1.
    int CheckLoadedPreview(const StoredParams& params);
    void LogParamApplyFailure(const wchar_t* pszStep, int nRet) const;
    // The colour steps of the raw chain: the colour-correct statistics and
    // (output mode 0) the calibration map.
    void ColourCorrectStatistics(const uint8_t* pFrame, int nWidth, int nHeight);
    void CalibrationMapRaw(uint8_t* pFrame, int nWidth, int nHeight);

    // The camera as the colour steps reach it.
    int FpgaWhiteBalanceOff() override;
    int FpgaWhiteBalancePreset(int nPreset) override;
    int FpgaWhiteBalanceAuto(bool bContinuous) override;
    int FpgaWhiteBalanceWriteGains(const float fGains[3]) override;
    int FpgaWhiteBalanceReadGains(float fGains[3]) override;
    int FpgaMatrixOff() override;
    int FpgaMatrixPreset(int nPreset) override;
    int FpgaMatrixWrite(const float fMatrix[9]) override;
    int FpgaMatrixRead(float fMatrix[9]) override;
    int GetColourGain(int nChannel, int* pGain) override;
    int SetColourGain(int nChannel, int nGain) override;
    CLog* ColourLog() override { return m_pLog; }

    // The opening steps after the claim; false stops the opening.
    bool OpenCamera();
    void LogIdentity() const;
    void LogCapabilities() const;
    bool IsMono() const;

    int m_nIndex;
    // The device's log, kept until the device goes; ZDQ_LogSet opens and
    // closes its file. Before the layers, which hold the pointer.
    CLog m_Log{std::wstring()};
    CLog* const m_pLog = &m_Log;
    // Identity read from the camera when it opens.
    bool m_bBootLoader = false;
    // The capability record holds the camera's presets (the ini sections are
    // written back at close only then).
    bool m_bCapabilitiesSet = false;
    int m_nDeviceType = 0;
    int m_nSerial = 0;
    uint16_t m_wFirmwareVersion = 0;
    uint16_t m_wFpgaVersion = 0;
    SensorState m_Sensor;
    // Set by the sensor's flip and mirror setters, read by the raw chain.
    std::atomic<bool> m_bFlip{false};
    std::atomic<bool> m_bMirror{false};
    // Colour path: the sensor's pattern, the chosen one, the one used after
    // flip and mirror, and the demosaic algorithm (FastBilinear).
    int m_nBayerDefaultMode = 0;
    // Read by the catching and drawing threads; a change of the chosen mode
    // and of the output format it implies is made in the control order and
    // under the Bayer lock. The effective mode is worked out from the chosen
    // one and the flip and mirror flags under m_BayerModeMutex, so the last
    // change of any of them sets it (flip and mirror keep the bit count).
    std::atomic<int> m_nBayerMode{0};
    std::atomic<int> m_nBayerModeEffective{0};
    std::mutex m_BayerModeMutex;
    std::atomic<int> m_nFilterMode{5};  // read by the preview per frame
    // Written in the control order and under the Bayer lock; a capture takes
    // it in its turn, the preview threads read it under the Bayer lock, once
    // per frame.
    std::atomic<int> m_nOutputMode{kOutputRaw};
    std::unique_ptr<PlatBitmapInfo> m_pBitmapInfo;
    FieldOfView m_Fov[2] = {};
    mutable std::mutex m_FovMutex;
    // Changed only while no preview thread catches (stopped or paused).
    std::atomic<int> m_nActiveFov{kCaptureFov};
    // The preview record as the running preview's buffers were sized for it
    // at its start; its threads read their frames by it.
    FieldOfView m_PreviewFrame = {};
    CProcessTables m_ProcessTables;
    // The camera's 8-bit LUT as last downloaded (entry i = i / 16 until then).
    // The tables and flags change under the LUT lock (or before any thread
    // of the device runs).
    static constexpr uint32_t kLutEntries = 4096;
    std::array<uint8_t, kLutEntries> m_ucLut{};
    // Look-up tables as last downloaded.
    uint8_t m_bLutDownloaded = 0;
    uint8_t m_bGammaLutDownloaded = 0;
    std::array<uint16_t, kLutEntries> m_usGammaLut{};
    // Bad-pixel correction, read by the catching thread.
    std::atomic<bool> m_bBadPixelCorrection{false};
    std::atomic<int> m_nBadPixelMode{0};
    std::atomic<uint8_t> m_ucBadPixelThresholdNear{BadPixelThresholds::kNear};
    std::atomic<uint8_t> m_ucBadPixelThresholdFar{BadPixelThresholds::kFar};
    // Flat field: its window, switches and frames (switches and frames
    // change under the raw-post lock).
    FieldOfView m_FlatFieldFov = {};
    bool m_bPreviewFlatField = false;
    bool m_bCaptureFlatField = false;
    CFlatFieldFrames m_FlatField;
    // The fixed frame rate last set, in frames per second.
    float m_fFixedFrameRate = 0.0f;
    int m_nColorShift[3] = {};
    uint8_t m_byGlobalResetRequest = 0;
    // The last frame read failed with RET_FAIL; a line sensor calibrates its
    // black level before the next frame.
    std::atomic<bool> m_bFrameFailed{false};
    // Line sensors: split the interleaved segments of each row.
    std::atomic<uint8_t> m_bySplitSegment{0};
    PreviewState m_Preview;
    // Captures between their set-up and their wind-down (changed in the
    // control order and under the gate mutex), changes that wait for them
    // to end (under the gate mutex), and whether the preview runs on after
    // the last capture (in the control order).
    std::mutex m_CaptureGateMutex;
    std::condition_variable m_CaptureGateChanged;
    int m_nCapturesReading = 0;
    int m_nChangesWaiting = 0;
    // Counts the changes of the frames that went ahead of captures still
    // reading (their wait ran out): a capture set up before such a change
    // hands out no frame (changed in the turn; read by any thread).
    std::atomic<uint32_t> m_nFrameLayout{0};
    // Recoveries that frame reads have run (counted under the read lock,
    // read by any thread).
    std::atomic<uint32_t> m_nRecoveries{0};
    // A changed sensor window was programmed: the next frame read of a
    // capture or the preview drops its first frame.
    std::atomic<bool> m_bDropNextFrame{false};
    bool m_bResumeAfterCaptures = false;
    float m_fPreviousExposureTime = SensorState::kDefaultExposureTimeMs;
    DeviceCapability m_Capability;
    CUsbTransport m_Transport{m_pLog};
    CVendorRequests m_Vendor{m_Transport, m_Capability};
    CFpgaRegisters m_Fpga{m_Vendor, m_Transport, m_Capability};
    CBusControl m_Bus{m_Transport, m_Vendor, m_Fpga, m_Capability};
    CGpio m_Gpio{m_Fpga, m_Vendor, m_Capability};
    CCameraMemory m_Memory{m_Vendor, m_Transport, m_Capability};
    // The sensor unit of the device type, made by SensorInit; until then
    // one that supports nothing.
    std::unique_ptr<CSensorUnit> m_pSensorUnit = std::make_unique<CSensorUnit>();
    plat::CriticalSection m_RawPostLock;   // B
    plat::CriticalSection m_BayerLock;     // C
    plat::CriticalSection m_CallbackLock;  // E
    plat::CriticalSection m_SensorLock;
    CTurnLock m_ControlLock;
    mutable plat::CriticalSection m_LutLock;
    // Automatic exposure and focus measure.
    CAutoExposure m_AutoExposure{*this};
    CFocusMeasure m_FocusMeasure;
    // The threads that share the per-pixel passes of the raw and colour
    // chains; then the colour path.
    CFrameWorkers m_FrameWorkers;
    CColourCorrectTables m_ColourCorrectTables;
    CWhiteBalance m_WhiteBalance{*this, m_ColourCorrectTables};
    CColourMatrix m_ColourMatrix{*this};
    CProcessSaturation m_ProcessSaturation;
    CHueSaturation m_HueSaturation;
    CCalibrationMap m_CalibrationMap;
    // 3D laser-profile state: settings, block and run handle, the run.
    Laser3DState m_3D;
    void CaptureThread3D();
    void ProcessingThread3D();
    // One profile and, when it completes a cloud, the cloud, with their
    // callbacks; false when a stop was asked for during a callback.
    bool ProcessProfile3D(Laser3DRun& run, const uint8_t* pFrame, int nDivider,
                          uint32_t& nFirstMark, uint32_t& nPreviousMark, int& nProfileIndex,
                          int& nCompacted, CRateMeter& rates);
    // The running AVI recording, or one that ended by itself and is being
    // closed, under lock E; the flags (a recording runs, one that ended is
    // closing its file) are read without it. The closing flag is cleared by
    // the recording's own thread: it outlives the recording.
    std::atomic<bool> m_bRecordClosing{false};
    std::shared_ptr<CAviRecording> m_pRecording;
    std::atomic<bool> m_bRecording{false};
    std::atomic<uint32_t> m_nRecordLeftOut{0};
    // Set by ZDQ_Close, cleared by a ZDQ_Open that succeeds.
    std::atomic<bool> m_bClosedByOwner{false};
};
