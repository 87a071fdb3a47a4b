// The exposure and gain of each picture a western-blot capture is to take,
// as its experiment row lists them from the capture's start.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TucsenCamSet;

struct TucsenCaptureValues {
    QString exposureTime;  // "<ms>," a picture
    QString gain;          // "<gain>," a picture
};

// In the order the capture takes its pictures: the marker under the blot
// light (`withMarker`: ExposurePre, GainPre), then the single picture
// (`singleExposureMs`, GainCap) or, for a manual series (`manual`), one
// picture an entry of `series` (its time, or with TimeAcc the time since the
// entry before; GainCap). The blend of marker and picture has none.
TucsenCaptureValues plannedCaptureValues(const TucsenCamSet& set, bool manual, bool withMarker,
                                         int singleExposureMs, const QList<QStringList>& series);
