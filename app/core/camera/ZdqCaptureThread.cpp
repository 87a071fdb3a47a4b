/*
 * run drives one capture. connectCamera loads the settings and sets frameWidth, frameHeight and
 * m_exposureTaken. picCapture or accPicCapture fills a buffer of width x height bytes and counts
 * m_framesTaken, and ZDQ_UnInit closes the camera. savePicture then writes the copies and calls
 * noteRecord from the naming callback, so the row holds each name before its file exists.
 * updateRecord completes the row. The buffer passes to ZdqCameraCtrl only once a station copy
 * exists; every earlier failure frees it.
 */
#include "camera/ZdqCaptureThread.h"

#include "camera/GelPictureFiles.h"
#include "camera/PictureCopies.h"
#include "camera/ScreenBlend.h"
#include "camera/ZdqCameraCtrl.h"
#include "camera/ZdqFieldOfView.h"
#include "controller/CI_MainControl.h"
#include "database/Varnu_ExperimentDB.h"
#include "pictures/PictureFileWrite.h"
#include "settings/SettingsNotSaved.h"
#include "settings/StoragePathDefault.h"

#include <QDir>
#include <QRegularExpression>
#include <QtDebug>

#include <opencv2/core.hpp>

#include <vector>

namespace {

constexpr int kPictureDpi = 600;

// The resolution list's text of the nominal size ("266*212", "1296x972")
// written with the picture's own size.
QString sizeText(const QString& nominal, int width, int height) {
    // The pattern captures the non-digit text between the two numbers: "266*212" with a 1296 x 972
    // picture gives "1296*972", and "1296x972" keeps its "x"; any text of another form gets "*".
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\D+)\\d+$"));
    const QRegularExpressionMatch match = pattern.match(nominal);
    const QString separator = match.hasMatch() ? match.captured(1) : QStringLiteral("*");
    return QString::number(width) + separator + QString::number(height);
}

}  // namespace

ZdqCaptureThread::ZdqCaptureThread(QObject* parent)
    : QThread(parent),
      controller(CI_MainControl::getInstance()),
      m_experimentDate(QDate::currentDate()) {}

ZdqCaptureThread::~ZdqCaptureThread() {
    // The stop flag ends an accumulation before its next frame; wait() then blocks until run has
    // returned, so no member is freed while the thread still uses it.
    setStopFlag(true);
    wait();
}

void ZdqCaptureThread::setAccCapture(bool accumulate) {
    accCapture = accumulate;
}

void ZdqCaptureThread::setExpTime(int milliseconds) {
    expTime = milliseconds;
}

void ZdqCaptureThread::setStopFlag(bool stop) {
    stopRequested = stop;
}

void ZdqCaptureThread::setExperiment(const QUuid& uuid, const QDate& date) {
    m_experimentUuid = uuid;
    m_experimentDate = date;
}

int ZdqCaptureThread::exposureUsed() const {
    // An expTime of 0 falls back to the stored exposure, which connectCamera has just reloaded
    // before it calls this.
    return expTime != 0 ? expTime : controller->camOpt.zdqCurrentCamSet.Exposure;
}

bool ZdqCaptureThread::connectCamera() {
    ZdqCameraCtrl* camera = controller->zdqCameraCtrl;
    m_access = camera->cameraAccess();
    if (m_access != ZdqCameraCtrl::Access::Ready) {
        return false;
    }
    // The settings are reloaded on every connection, including each reconnection of an
    // accumulation.
    controller->camOpt.loadZdqCurrentCamSet();
    const ZdqCamSet set = controller->camOpt.zdqCurrentCamSet;
    camera->ZDQ_SetParam(0, ZDQ_EXPOSURE, exposureUsed());
    camera->ZDQ_SetParam(0, ZDQ_RED, set.Gain);
    camera->ZDQ_SetParam(0, ZDQ_BRIGHTNESS, set.BrightNess);
    camera->ZDQ_SetParam(0, ZDQ_CONTRAST, set.Contrast);
    camera->ZDQ_SetParam(0, ZDQ_GAMMA, set.Gamma);
    camera->ZDQ_SetParam(0, ZDQ_MIRROR, set.Mirror ? 1 : 0);
    camera->ZDQ_SetParam(0, ZDQ_FLIP, set.Flip ? 1 : 0);
    // Pictures are 8 bits a sample, one byte a pixel in the frame buffer,
    // also from a camera whose stored settings send 16-bit data (a camera
    // without 16-bit data refuses the switch).
    camera->ZDQ_SetData16Bits(0, false);
    // The field of view is set before the exposure is read back and the frame size is asked for,
    // so both belong to the field of view that is used.
    setCaptureFieldOfView(0, set.Resolution);
    // What the camera takes at this field of view may be less than was asked.
    int exposure = 0;
    m_exposureTaken =
        camera->ZDQ_GetParam(0, ZDQ_EXPOSURE, &exposure) == 1 ? exposure : exposureUsed();
    if (m_exposureTaken != exposureUsed()) {
        qDebug() << "exposure asked" << exposureUsed() << "ms, taken" << m_exposureTaken << "ms.";
    }
    int width = 0;
    int height = 0;
    camera->ZDQ_CaptureGetSize(0, &width, &height);
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Every frame of one picture has the size of the first.
    if (m_framesTaken > 0 && (width != frameWidth || height != frameHeight)) {
        return false;
    }
    frameWidth = width;
    frameHeight = height;
    return true;
}

void ZdqCaptureThread::setCaptureFieldOfView(int deviceIndex, int resolution) {
    controller->camOpt.loadZdqCurrentCamSet();
    const int machine = controller->machineName;
    const QSize window = ZdqFieldOfView::window(machine);
    const int mode = ZdqFieldOfView::addressingMode(machine, resolution);
    controller->zdqCameraCtrl->ZDQ_CaptureSetFieldOfView(deviceIndex, ZdqFieldOfView::kColumnStart,
                                                         ZdqFieldOfView::kRowStart, window.width(),
                                                         window.height(), mode, mode);
}

bool ZdqCaptureThread::picCapture(uchar* buffer) {
    qDebug() << "picCapture.";
    if (controller->zdqCameraCtrl->ZDQ_CaptureRawData(0, buffer) != 1) {
        return false;
    }
    // Set only after the frame arrived, so a failed first frame leaves it at 0.
    m_framesTaken = 1;
    return true;
}

bool ZdqCaptureThread::accPicCapture(uchar* accumulated) {
    qDebug() << "accPicCapture.";
    ZdqCameraCtrl* camera = controller->zdqCameraCtrl;
    const size_t count = static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight);
    std::vector<uchar> fresh(count);
    if (camera->ZDQ_CaptureRawData(0, accumulated) != 1) {
        return false;
    }
    m_framesTaken = 1;
    controller->camOpt.loadCamOpt(ZdqCurrent_SignalAccNum);
    const int frames = controller->camOpt.zdqCurrentCamSet.SignalAccNum;
    // Frame 1 is already in `accumulated`, so SignalAccNum 4 takes frames 2 to 4; a count of 1 or
    // less takes no further frame, and stopRequested is checked before each one.
    for (int i = 1; i < frames && !stopRequested; ++i) {
        // The camera is closed and opened again before every further frame; a failed reconnection
        // ends the loop but keeps the frames blended so far.
        camera->ZDQ_UnInit();
        if (!connectCamera()) {
            qWarning() << "accPicCapture: the camera is gone after" << m_framesTaken << "frames.";
            break;
        }
        if (camera->ZDQ_CaptureRawData(0, fresh.data()) != 1) {
            qWarning() << "accPicCapture: frame" << i + 1 << "failed; left out.";
            continue;
        }
        screenBlend(accumulated, fresh.data(), count);
        // Only frames that were blended count, so a left-out frame does not raise framesTaken.
        ++m_framesTaken;
    }
    return true;
}

PictureCopies ZdqCaptureThread::savePicture(const uchar* buffer, int* number) {
    UserOpts& options = controller->userOpt;
    options.loadUserOpt(UserOpt_curExpNum);
    const int counter = options.curExpNum;
    // The Mat wraps the buffer without copying it; flip code -1 reverses rows and columns into a
    // new matrix, a 180-degree turn that leaves `buffer` as it was captured.
    const cv::Mat frame(frameHeight, frameWidth, CV_8UC1, const_cast<uchar*>(buffer));
    cv::Mat rotated;
    cv::flip(frame, rotated, -1);
    const QString folder1 = GelPictureFiles::stationFolder(m_experimentDate);
    const QString folder2 =
        GelPictureFiles::storageFolder(storagePathOrDefault(options), m_experimentDate);
    lastRecord = controller->varnuExperimentDB->loadByUuid(m_experimentUuid);
    if (!lastRecord) {
        qWarning() << "no experiment row for" << controller->zdqCameraCtrl->curExpName;
    }
    // The day's number, or the next one whose name no picture has (another
    // station may keep the same storage path); this thread looks, as the
    // storage path may answer slowly. The row names each name before it is
    // written, so that whatever is found after a program that ended in the
    // write, the row and the picture agree; the station's folder is there
    // before, so that a start that finds it without the picture knows that
    // nothing was written.
    QDir().mkpath(folder1);
    // The lambda changes both by reference: `next` is where the next search starts, and `noted`
    // turns false when the row could not be written.
    int next = counter;
    bool noted = true;
    PictureCopies copies =
        writePictureCopies(folder1, folder2, rotated, kPictureDpi, [&]() -> QString {
            *number = GelPictureFiles::freeNumber(folder1, folder2, next);
            if (*number < 0) {
                return QString();
            }
            // A later call of the callback starts past this number: with counter 7 and pictures 7
            // and 8 present, number is 9 and next becomes 10.
            next = *number + 1;
            noted = noteRecord(*number);
            return noted ? GelPictureFiles::fileName(*number) : QString();
        });
    if (!noted) {
        copies.failureCause = QStringLiteral("the experiment row could not be written");
    }
    // The counter is saved only when a station copy exists and the number moved past it: counter 7
    // and number 9 make curExpNum 9.
    if (copies.stationCopy && *number > counter) {
        options.curExpNum = *number;
        if (!options.saveUserOpt(UserOpt_curExpNum)) {
            postSettingsNotSaved();
        }
    }
    return copies;
}

void ZdqCaptureThread::reportWriteFailure(const PictureCopies& copies) {
    qWarning() << "capture: the picture could not be written to" << copies.failedFolder
               << copies.failureCause;
    m_writeFailure = tr("The picture could not be written to the folder %1.")
                         .arg(QDir::toNativeSeparators(copies.failedFolder)) +
                     QLatin1Char('\n') + pictures::causeLine(copies.failureCause);
    controller->zdqCameraCtrl->postWarning(m_writeFailure);
}

bool ZdqCaptureThread::noteRecord(int number) {
    if (!lastRecord) {
        // Without a row, the picture is still written, under its number alone.
        return true;
    }
    lastRecord->name = QStringLiteral("Varnu") + GelPictureFiles::numberText(number);
    lastRecord->resolution = sizeText(lastRecord->resolution, frameWidth, frameHeight);
    // The exposure the camera took, not the one asked for, with a trailing comma: 500 becomes
    // "500,".
    lastRecord->exposureTime = QString::number(m_exposureTaken) + QStringLiteral(",");
    lastRecord->gain =
        QString::number(controller->camOpt.zdqCurrentCamSet.Gain) + QStringLiteral(",");
    if (!controller->varnuExperimentDB->notePictureBeingWritten(*lastRecord)) {
        qWarning() << "the experiment row could not be given the name" << lastRecord->name
                   << "before its picture is written; the picture is not written.";
        return false;
    }
    return true;
}

void ZdqCaptureThread::updateRecord() {
    // A failed completion is only logged; the picture and m_captured stand.
    if (lastRecord && !controller->varnuExperimentDB->updateCapturedPicture(*lastRecord)) {
        qWarning() << "the experiment row" << lastRecord->name << "could not be completed.";
    }
}

void ZdqCaptureThread::run() {
    ZdqCameraCtrl* camera = controller->zdqCameraCtrl;
    m_captured = false;
    // Reset so that connectCamera takes the size of this run's first frame instead of holding it
    // to an earlier run's.
    m_framesTaken = 0;
    m_writeFailure.clear();
    const bool connected = connectCamera();
    // The controller's earlier frame is freed before the capture, so on any failure below the
    // controller holds no frame.
    delete[] camera->frameBuffer;
    camera->frameBuffer = nullptr;
    camera->frameWidth = 0;
    camera->frameHeight = 0;

    uchar* buffer = nullptr;
    bool taken = false;
    if (connected) {
        // One byte a pixel, as ZDQ_SetData16Bits(0, false) set in connectCamera.
        buffer = new uchar[static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight)];
        taken = accCapture ? accPicCapture(buffer) : picCapture(buffer);
    }
    camera->ZDQ_UnInit();

    if (!taken) {
        delete[] buffer;
        controller->varnuExperimentDB->deleteExperiment(m_experimentUuid);
        // If connected is false while the access was Ready, the camera was reachable but
        // connectCamera failed later, for instance on an empty frame size.
        camera->postWarning(connected ? tr("ZdqCamera capture error.")
                            : m_access == ZdqCameraCtrl::Access::Ready
                                ? tr("ZdqCamera connect error.")
                                : ZdqCameraCtrl::accessWarning(m_access));
        return;
    }
    int number = 0;
    const PictureCopies copies = savePicture(buffer, &number);
    if (!copies.stationCopy) {
        // No picture the row could name: the capture did not happen.
        delete[] buffer;
        controller->varnuExperimentDB->deleteExperiment(m_experimentUuid);
        reportWriteFailure(copies);
        return;
    }
    camera->frameWidth = frameWidth;
    // The controller now owns the buffer; the next run frees it with delete[] before its capture.
    camera->frameBuffer = buffer;
    camera->frameHeight = frameHeight;
    updateRecord();
    m_captured = true;
    if (!copies.complete()) {
        reportWriteFailure(copies);
    }
}
