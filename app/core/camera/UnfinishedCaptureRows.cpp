/*
 * Returns the sum of the rows each database removes; each database judges its unfinished rows with
 * the picture-folder test of its own camera's captures.
 */
#include "camera/UnfinishedCaptureRows.h"

#include "camera/GelPictureFiles.h"
#include "camera/TucsenPictureFiles.h"
#include "database/Varnu_ExperimentDB.h"
#include "database/Westblot_ExperimentDB.h"

int removeUnfinishedCaptureRows(Varnu_ExperimentDB& gel, Westblot_ExperimentDB& blot) {
    return gel.removeUnfinishedCaptures(GelPictureFiles::captureWroteNoPicture) +
           blot.removeUnfinishedCaptures(TucsenPictureFiles::captureWroteNoPicture);
}
