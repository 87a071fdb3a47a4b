/*
 * Runs one capture job on its own thread. run resets the per-job state, loads the experiment row,
 * optionally takes the marker picture, dispatches on the controller's curFuncFrameType, and, once
 * the row is loaded, ends in finishRecord. Three vectors hold the bookkeeping: recordExposure must
 * come before takePicture so that each frameList index maps to its values, savePicture marks
 * pictures unstored and their values dropped, and finishRecord deletes unstored frames and writes
 * the remaining values. After the first failed write, m_writeFailed makes ended() true and every
 * later savePicture refuses.
 */
#include "camera/TucsenCapThread.h"

#include "camera/PictureCopies.h"
#include "camera/TucsenCamCtrl.h"
#include "camera/TucsenImageHeader.h"
#include "camera/TucsenPictureFiles.h"
#include "camera/TucsenPictureOps.h"
#include "controller/CI_MainControl.h"
#include "database/Westblot_ExperimentDB.h"
#include "pictures/PictureFileWrite.h"
#include "serial/LightCtrl.h"
#include "settings/StoragePathDefault.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QtDebug>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Pictures are written at 600 dpi.
constexpr int kPictureDpi = 600;
constexpr int kBlotLightCommand = 0xF2;
const QList<int> kBlotLightOn = {0x01, 0x02};
const QList<int> kBlotLightOff = {0xC1};
// A picture whose frame has not come this long after its exposure ends
// without a picture (the camera stopped answering).
constexpr qint64 kFrameMarginMs = 10000;
// Pause between failed frame reads while pictureCap waits for a frame.
constexpr unsigned long kRetryPauseMs = 5;

// The values run compares with the controller's curFuncFrameType.
enum FuncsFrameType { SingleCapture = 0, ManualCapture = 1 };

}  // namespace

TucsenCapThread::TucsenCapThread(QObject* parent)
    : QThread(parent),
      m_mainControl(CI_MainControl::getInstance()),
      m_lightCtrl(LightCtrl::getInstance()),
      m_camCtrl(TucsenCamCtrl::getInstance()) {}

TucsenCapThread::~TucsenCapThread() = default;

void TucsenCapThread::setStopFlag(bool stop) {
    // Atomic, because the owner sets it while pictureCap's loop and captureSeries read it on this
    // thread.
    stopFlag = stop;
}

size_t TucsenCapThread::pictureBytes() const {
    return m_camCtrl->imageBufferSize();
}

// Every member a job uses is reset here, so a thread object that runs again starts from an empty
// job.
void TucsenCapThread::run() {
    qDebug() << "TucsenCapThread start.";
    TucsenCamCtrl* camera = m_camCtrl;
    camera->resumeDevice();
    camera->clearFrameList();
    m_markerTaken = false;
    m_noFrame = false;
    m_values.clear();
    m_valuesOfPicture.clear();
    m_unstored.clear();
    m_picturesStored = 0;
    m_writeFailed = false;
    m_writeFailure.clear();
    // Without a row the job ends before finishRecord, which dereferences curExperiment.
    curExperiment = m_mainControl->westblotExperimentDB->loadByName(camera->curExpName);
    if (!curExperiment) {
        qWarning() << "TucsenCapThread: no experiment named" << camera->curExpName;
        camera->suspendDevice();
        return;
    }
    // Both copies of the pictures go below the experiment's own date.
    m_folderDate = curExperiment->dateTime.date().isValid() ? curExperiment->dateTime.date()
                                                            : QDate::currentDate();
    m_storagePath = storagePathOrDefault(m_userOpt);

    m_camOpt.loadCamOpt(TucsenCurrent_Resolution);
    m_userOpt.loadUserOpt(UserOpt_WbMarker);
    // A cleared WbMarker option means the marker picture is taken.
    const bool takeMarker = !m_userOpt.WbMarker;
    if (takeMarker) {
        int command = kBlotLightCommand;
        m_lightCtrl->sendCmd(command, kBlotLightOn);
        m_camOpt.loadTucsenCurrentCamSet();
        const TucsenCamSet& set = m_camOpt.tucsenCurrentCamSet;
        const int exposure = set.ExposurePre;
        const int gain = set.GainPre;
        // Recorded before takePicture, which maps the new picture to the last entry of m_values.
        recordExposure(exposure, gain);
        camera->setResolution(set.Resolution);
        camera->setCapturePara(exposure, gain,
                               TucsenPictureOps::pixelClockFor(exposure, set.PixelClock));
        // The marker picture is not inverted; the later pictures are.
        invertFlag = false;
        m_markerTaken = takePicture();
        if (m_markerTaken && !stopFlag) {
            savePicture(camera->frameList.size() - 1);
        }
    }
    camera->suspendDevice();
    camera->resumeDevice();
    int command = kBlotLightCommand;
    m_lightCtrl->sendCmd(command, kBlotLightOff);

    // Reloaded because only the marker branch loaded it, and both capture paths read it.
    m_camOpt.loadTucsenCurrentCamSet();
    switch (camera->curFuncFrameType) {
        case ManualCapture: {
            const TucsenCamSet& set = m_camOpt.tucsenCurrentCamSet;
            if (set.TimeAcc && set.InteAcc) {
                qDebug() << "timeAcc and inteAcc cap.";
                timeAndInteAccCap();
            } else if (set.TimeAcc) {
                qDebug() << "timeAcc cap.";
                timeAccCap();
            } else if (set.InteAcc) {
                qDebug() << "inteAcc cap";
                inteAccCap();
            } else {
                qDebug() << "normal cap.";
                normalCap();
            }
            break;
        }
        case SingleCapture:
            singleCap();
            break;
        default:
            // Any other frame type ends the program.
            qFatal("Unknow WesternBlot_FuncsFrameType.");
    }
    // Runs after a stop, a missing frame or a failed write too, so the row is completed or
    // removed.
    finishRecord();
    camera->suspendDevice();
}

void TucsenCapThread::singleCap() {
    // A failed marker write already ends the job here.
    if (m_writeFailed) {
        return;
    }
    TucsenCamCtrl* camera = m_camCtrl;
    const TucsenCamSet& set = m_camOpt.tucsenCurrentCamSet;
    m_userOpt.loadUserOpt(UserOpt_ExpTime);
    const int exposure = m_userOpt.ExpTime;
    const int gain = set.GainCap;
    recordExposure(exposure, gain);
    camera->setResolution(set.Resolution);
    camera->setCapturePara(exposure, gain,
                           TucsenPictureOps::pixelClockFor(exposure, set.PixelClock));
    invertFlag = true;
    if (!takePicture() || stopFlag) {
        return;
    }
    // The blend is made only when this picture was stored and a marker exists. frameList was
    // cleared in run, so its first frame is the marker.
    if (!savePicture(camera->frameList.size() - 1) || !m_markerTaken) {
        return;
    }
    const size_t bytes = pictureBytes();
    std::unique_ptr<uchar[]> blend(new uchar[bytes]);
    std::unique_ptr<uchar[]> picture(new uchar[bytes]);
    // The blend buffer starts as a copy of the marker. It is the buffer appended and saved, while
    // the picture copy is freed at scope end.
    std::memcpy(blend.get(), camera->frameList.first(), bytes);
    std::memcpy(picture.get(), camera->frameList.last(), bytes);
    blendWithMarker(blend.get(), picture.get());
    camera->frameList.append(blend.release());
    // -1 marks the blend as having no values of its own. noteValuesBeforeWrite then lists every
    // value, and markUnstored drops none.
    m_valuesOfPicture.append(-1);
    savePicture(camera->frameList.size() - 1);
}

bool TucsenCapThread::takePicture() {
    if (!pictureCap()) {
        return false;
    }
    // m_values.size() - 1 is the entry the caller recorded just before this picture.
    m_valuesOfPicture.append(m_values.size() - 1);
    return true;
}

bool TucsenCapThread::pictureCap() {
    TucsenCamCtrl* camera = m_camCtrl;
    const float exposure = camera->getExposure();
    qDebug() << "pictureCap:" << exposure;
    camera->setFlatfieldState(1);
    camera->setDefectCorrectionState(1);
    camera->calcDefectCorrection();
    // A camera with no raw size, or a job already ended, yields no picture.
    if (camera->rawSize <= 0 || ended()) {
        qDebug() << "pictureCap quit.";
        return false;
    }
    const size_t bytes = pictureBytes();
    std::unique_ptr<uchar[]> raw(new uchar[static_cast<size_t>(camera->rawSize)]);
    // Zero-filled, so a partly decoded buffer holds no leftover bytes.
    std::unique_ptr<uchar[]> picture(new uchar[bytes]());
    m_userOpt.loadUserOpt(UserOpt_sampleImageBkColor);
    // An exposure of 3000 gives a bound of 13000 ms. A negative exposure counts as 0.
    const qint64 boundMs = static_cast<qint64>(exposure > 0 ? exposure : 0) + kFrameMarginMs;
    QElapsedTimer waited;
    waited.start();
    while (!stopFlag) {
        TucsenImageHeader header;
        const bool read = camera->getRawData(raw.get(), camera->rawSize) == 0;
        if (read && camera->calcFlatfield(raw.get(), 1) != 0) {
            // The frame is worth more than its correction: keep it as read.
            qWarning() << "pictureCap: flat-field correction refused; the picture is kept "
                          "uncorrected.";
        }
        // A failed read, decode or header read is retried every kRetryPauseMs until the bound
        // passes. m_noFrame then makes ended() true, so no later picture is attempted.
        if (!read || camera->decodeRaw2Image(raw.get(), picture.get()) != 0 ||
            !TucsenImageHeader::read(picture.get(), bytes, &header)) {
            if (waited.elapsed() > boundMs) {
                qWarning() << "pictureCap: no frame from the camera.";
                m_noFrame = true;
                break;
            }
            QThread::msleep(kRetryPauseMs);
            continue;
        }
        qDebug() << "GetRawData success.";
        {
            // The frame size is shared through the controller, so it is written under the
            // controller's mutex.
            QMutexLocker lock(&camera->mutex);
            camera->frameWidth = header.width;
            camera->frameHeight = header.height;
        }
        dataOffset = header.dataOffset;
        // Inversion needs both the picture's invertFlag and background colour setting 0.
        if (invertFlag && m_userOpt.sampleImageBkColor == 0) {
            TucsenPictureOps::invertSamples(picture.get(), bytes);
        }
        medianFilter(picture.get());
        // frameList takes ownership of the buffer. finishRecord frees the unstored buffers with
        // delete[].
        camera->frameList.append(picture.release());
        return true;
    }
    qDebug() << "pictureCap quit.";
    return false;
}

void TucsenCapThread::medianFilter(uchar* picture) {
    qDebug() << "medianFilter.";
    TucsenPictureOps::medianFilter(picture, pictureBytes());
}

void TucsenCapThread::recordExposure(int exposure, int gain) {
    m_values.append({exposure, gain, false});
}

// Rebuilt from scratch on each call. Values (1000,2), (2000,2, dropped), (3000,2) with lastValue 2
// give "1000,3000," and "2,2,".
void TucsenCapThread::writeValueTexts(int lastValue) {
    curExperiment->exposureTime.clear();
    curExperiment->gain.clear();
    for (int i = 0; i <= lastValue && i < m_values.size(); ++i) {
        if (!m_values.at(i).dropped) {
            curExperiment->exposureTime +=
                QString::number(m_values.at(i).exposure) + QLatin1Char(',');
            curExperiment->gain += QString::number(m_values.at(i).gain) + QLatin1Char(',');
        }
    }
}

bool TucsenCapThread::noteValuesBeforeWrite(int index) {
    // The blend's -1, or an index beyond the vector, writes every value recorded so far.
    const int values = m_valuesOfPicture.value(index, -1);
    writeValueTexts(values >= 0 ? values : m_values.size() - 1);
    if (!m_mainControl->westblotExperimentDB->notePicturesBeingWritten(*curExperiment)) {
        qWarning() << "capture: the values of" << curExperiment->name
                   << "could not be written before its picture; the picture is not written.";
        return false;
    }
    return true;
}

void TucsenCapThread::finishRecord() {
    TucsenCamCtrl* camera = m_camCtrl;
    // Descending order keeps takeAt from shifting indices still to be removed: for {1,3}, frame 3
    // goes first, then frame 1.
    std::sort(m_unstored.begin(), m_unstored.end(), std::greater<int>());
    for (int index : m_unstored) {
        delete[] camera->frameList.takeAt(index);
    }
    writeValueTexts(m_values.size() - 1);
    Westblot_ExperimentDB* store = m_mainControl->westblotExperimentDB;
    // The row is removed only after a failed write that left nothing stored. A stop without
    // pictures still completes the row.
    if (m_writeFailed && m_picturesStored == 0) {
        qWarning() << "capture: no picture of" << curExperiment->name
                   << "was stored; its row is removed.";
        store->deleteExperiment(curExperiment->uuid);
        return;
    }
    store->finishCapture(*curExperiment);
}

void TucsenCapThread::captureSeries(bool differences, bool save) {
    TucsenCamCtrl* camera = m_camCtrl;
    const TucsenCamSet& set = m_camOpt.tucsenCurrentCamSet;
    // With differences, entries 1000, 3000 and 6000 give exposures 1000, 2000 and 3000.
    int previous = 0;
    for (const QStringList& entry : m_userOpt.loadExpTimeList()) {
        if (m_writeFailed) {
            break;
        }
        const int time = TucsenPictureOps::entryTimeMs(entry);
        const int exposure = differences ? time - previous : time;
        previous = time;
        const int gain = set.GainCap;
        recordExposure(exposure, gain);
        camera->setCapturePara(exposure, gain,
                               TucsenPictureOps::pixelClockFor(exposure, set.PixelClock));
        camera->resetDevice();
        invertFlag = true;
        const bool taken = takePicture();
        if (stopFlag || !taken) {
            break;
        }
        // The integral modes pass save false, and combineIntegral saves the pictures afterwards.
        if (save && !savePicture(camera->frameList.size() - 1)) {
            break;
        }
    }
}

void TucsenCapThread::normalCap() {
    captureSeries(false, true);
}

void TucsenCapThread::timeAccCap() {
    captureSeries(true, true);
}

void TucsenCapThread::inteAccCap() {
    captureSeries(false, false);
    combineIntegral();
}

void TucsenCapThread::timeAndInteAccCap() {
    captureSeries(true, false);
    combineIntegral();
}

void TucsenCapThread::combineIntegral() {
    TucsenCamCtrl* camera = m_camCtrl;
    // The marker, when taken, is frame 0 and is left out of the combination.
    const int first = m_markerTaken ? 1 : 0;
    for (int i = first; i < camera->frameList.size(); ++i) {
        if (i > first) {
            TucsenImageHeader header;
            // The previous picture, already combined in the step before, supplies the size and
            // data offset. Each picture thus combines with the running result.
            if (TucsenImageHeader::read(camera->frameList.at(i - 1), pictureBytes(), &header)) {
                QMutexLocker lock(&camera->mutex);
                camera->frameWidth = header.width;
                camera->frameHeight = header.height;
                dataOffset = header.dataOffset;
            }
            TucsenPictureOps::multiplyHighBytes(camera->frameList.at(i),
                                                camera->frameList.at(i - 1), pictureBytes());
        }
        // After a failed write, savePicture only marks the remaining frames unstored, so the loop
        // still covers them all.
        savePicture(i);
    }
}

void TucsenCapThread::blendWithMarker(uchar* marker, uchar* picture) {
    m_userOpt.loadUserOpt(UserOpt_sampleImageBkColor);
    TucsenImageHeader header;
    if (TucsenImageHeader::read(picture, pictureBytes(), &header)) {
        QMutexLocker lock(&m_camCtrl->mutex);
        m_camCtrl->frameWidth = header.width;
        m_camCtrl->frameHeight = header.height;
        dataOffset = header.dataOffset;
    }
    // The last argument is true only for background colour setting 1.
    TucsenPictureOps::blendWithMarker(marker, picture, pictureBytes(),
                                      m_userOpt.sampleImageBkColor == 1);
}

bool TucsenCapThread::savePicture(int index) {
    // After any failed write, later pictures are not written, and their values drop out of the
    // row.
    if (m_writeFailed) {
        markUnstored(index);
        return false;
    }
    // Read once, so every name the retry loop proposes derives from the same time.
    const QTime now = QTime::currentTime();
    const QString& experiment = m_camCtrl->curExpName;
    const QString folder1 = TucsenPictureFiles::stationFolder(m_folderDate, experiment);
    const QString folder2 =
        TucsenPictureFiles::storageFolder(m_storagePath, m_folderDate, experiment);
    const cv::Mat image =
        TucsenPictureOps::storedImage(m_camCtrl->frameList.at(index), pictureBytes());
    // The row's folder is there before the row is noted as written into: a
    // start that finds it without a picture knows that nothing was written.
    QDir().mkpath(folder1);
    PictureCopies copies;
    if (noteValuesBeforeWrite(index)) {
        copies = writePictureCopies(folder1, folder2, image, kPictureDpi, [&] {
            return TucsenPictureFiles::freeFileName(folder1, folder2, now);
        });
    } else {
        copies.failedFolder = folder1;
        copies.failureCause = QStringLiteral("the experiment row could not be written");
    }
    // A station copy counts as stored even when the storage copy failed. The job still ends, but
    // that picture keeps its frame and values.
    if (copies.stationCopy) {
        ++m_picturesStored;
    } else {
        markUnstored(index);
    }
    if (copies.complete()) {
        return true;
    }
    qWarning() << "capture: the picture could not be written to" << copies.failedFolder
               << copies.failureCause;
    m_writeFailed = true;
    // The message writeFailure returns to the owner once the thread has finished.
    m_writeFailure = tr("The picture could not be written to the folder %1.")
                         .arg(QDir::toNativeSeparators(copies.failedFolder)) +
                     QLatin1Char('\n') + pictures::causeLine(copies.failureCause);
    return false;
}

void TucsenCapThread::markUnstored(int index) {
    m_unstored.append(index);
    const int values = m_valuesOfPicture.value(index, -1);
    // The blend's -1 leaves every value in place.
    if (values >= 0) {
        m_values[values].dropped = true;
    }
}
