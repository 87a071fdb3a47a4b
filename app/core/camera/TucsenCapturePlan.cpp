/*
 * Builds the two comma-ended lists of a western-blot row in picture order, one append per picture,
 * with the marker first when it is asked for.
 */
#include "camera/TucsenCapturePlan.h"

#include "camera/TucsenPictureOps.h"
#include "settings/CamOpts.h"

namespace {

void append(TucsenCaptureValues* values, int exposure, int gain) {
    values->exposureTime += QString::number(exposure) + QLatin1Char(',');
    values->gain += QString::number(gain) + QLatin1Char(',');
}

}  // namespace

TucsenCaptureValues plannedCaptureValues(const TucsenCamSet& set, bool manual, bool withMarker,
                                         int singleExposureMs, const QList<QStringList>& series) {
    TucsenCaptureValues values;
    if (withMarker) {
        append(&values, set.ExposurePre, set.GainPre);
    }
    if (!manual) {
        append(&values, singleExposureMs, set.GainCap);
        return values;
    }
    int previous = 0;
    for (const QStringList& entry : series) {
        const int time = TucsenPictureOps::entryTimeMs(entry);
        // With TimeAcc, entries of 1000, 3000 and 6000 ms give exposures of 1000, 2000 and 3000
        // ms, so exposureTime reads "1000,2000,3000,"; without TimeAcc, the times are used as
        // listed.
        append(&values, set.TimeAcc ? time - previous : time, set.GainCap);
        previous = time;
    }
    return values;
}
