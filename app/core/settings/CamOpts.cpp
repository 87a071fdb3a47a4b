/*
 * Moves camera settings between the four in-memory sets and Ini/camOption.ini, one number from 0
 * to 45 per field. keyOf turns a number into "Group/Key" by its range (0 to 9, 10 to 19, 20 to 32,
 * 33 to 45) and an index into the matching name table. fieldOf turns the same number into a
 * pointer to an int or bool field of the matching set. Saves gather a range's pairs into one
 * writeIniValues call, while loads read key by key, all under the recursive mutex, which nested
 * calls lock again on the same thread.
 */
#include "settings/CamOpts.h"

#include "base/StationDir.h"
#include "base/StationSettings.h"

#include "settings/IniWrite.h"

#include <QVariant>
#include <QtGlobal>

namespace {

// The highest valid number, 45; every bounds check compares with it.
constexpr int kLastCamOpt = TucsenCurrent_Depth;

// The index is the number minus the first number of its set, so each table must follow the enum
// order (BrightNess before Gamma) and the cases of fieldOf: 10 names for Zdq, 13 for Tucsen.
const char* const kZdqKeys[] = {"Resolution", "Exposure", "Gain", "Contrast",     "BrightNess",
                                "Gamma",      "Mirror",   "Flip", "SignalAccNum", "SignalAccOpen"};
const char* const kTucsenKeys[] = {"Resolution", "ExposurePre", "GainPre", "GainCap", "BlackLevel",
                                   "Contrast",   "Gamma",       "Stretch", "Flip",    "TimeAcc",
                                   "InteAcc",    "PixelClock",  "Depth"};

}  // namespace

CamOpts::CamOpts(QObject* parent) : QObject(parent) {}

QString CamOpts::filePath() {
    return stationFilePath(QStringLiteral("Ini/camOption.ini"));
}

QString CamOpts::keyOf(int type) {
    if (type < 0 || type > kLastCamOpt) {
        return QString();
    }
    // Example: 24 is not below 20 but is below 33, so it gives "TucsenDefaultCamSet/" plus
    // kTucsenKeys[24 - 20], "BlackLevel".
    if (type < ZdqCurrent_Resolution) {
        return QStringLiteral("ZdqDefaultCamSet/") + QLatin1String(kZdqKeys[type]);
    }
    if (type < TucsenDefault_Resolution) {
        return QStringLiteral("ZdqCurrentCamSet/") +
               QLatin1String(kZdqKeys[type - ZdqCurrent_Resolution]);
    }
    if (type < TucsenCurrent_Resolution) {
        return QStringLiteral("TucsenDefaultCamSet/") +
               QLatin1String(kTucsenKeys[type - TucsenDefault_Resolution]);
    }
    return QStringLiteral("TucsenCurrentCamSet/") +
           QLatin1String(kTucsenKeys[type - TucsenCurrent_Resolution]);
}

bool CamOpts::isStored(int type) {
    // Checked before the file is opened, so an invalid number never reaches keyOf's empty key.
    if (type < 0 || type > kLastCamOpt) {
        return false;
    }
    StationSettings settings(filePath());
    return settings.contains(keyOf(type));
}

CamOpts::Field CamOpts::fieldOf(int type) {
    // The cases follow the enum numbering, not the declaration order of ZdqCamSet, where Gamma
    // precedes BrightNess; exactly one pointer of the returned Field is set.
    auto zdq = [](ZdqCamSet& s, int i) -> Field {
        switch (i) {
            case 0:
                return {&s.Resolution, nullptr};
            case 1:
                return {&s.Exposure, nullptr};
            case 2:
                return {&s.Gain, nullptr};
            case 3:
                return {&s.Contrast, nullptr};
            case 4:
                return {&s.BrightNess, nullptr};
            case 5:
                return {&s.Gamma, nullptr};
            case 6:
                return {nullptr, &s.Mirror};
            case 7:
                return {nullptr, &s.Flip};
            case 8:
                return {&s.SignalAccNum, nullptr};
            // default also takes any index past the last, so callers bound the number first.
            default:
                return {nullptr, &s.SignalAccOpen};
        }
    };
    auto tucsen = [](TucsenCamSet& s, int i) -> Field {
        switch (i) {
            case 0:
                return {&s.Resolution, nullptr};
            case 1:
                return {&s.ExposurePre, nullptr};
            case 2:
                return {&s.GainPre, nullptr};
            case 3:
                return {&s.GainCap, nullptr};
            case 4:
                return {&s.BlackLevel, nullptr};
            case 5:
                return {&s.Contrast, nullptr};
            case 6:
                return {&s.Gamma, nullptr};
            case 7:
                return {&s.Stretch, nullptr};
            case 8:
                return {&s.Flip, nullptr};
            case 9:
                return {nullptr, &s.TimeAcc};
            case 10:
                return {nullptr, &s.InteAcc};
            case 11:
                return {&s.PixelClock, nullptr};
            default:
                return {&s.Depth, nullptr};
        }
    };
    // No bounds check here; callers test 0 to 45 before. Example: 42 falls in the last range at
    // index 9, the bool TimeAcc.
    if (type < ZdqCurrent_Resolution) {
        return zdq(zdqDefaultCamSet, type);
    }
    if (type < TucsenDefault_Resolution) {
        return zdq(zdqCurrentCamSet, type - ZdqCurrent_Resolution);
    }
    if (type < TucsenCurrent_Resolution) {
        return tucsen(tucsenDefaultCamSet, type - TucsenDefault_Resolution);
    }
    return tucsen(tucsenCurrentCamSet, type - TucsenCurrent_Resolution);
}

bool CamOpts::saveCamOpt(int type) {
    return saveRange(type, type);
}

void CamOpts::loadCamOpt(int type) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (type < 0 || type > kLastCamOpt) {
        qFatal("Unknow CamOptType.");
    }
    StationSettings settings(filePath());
    const QVariant value = settings.value(keyOf(type));
    const Field f = fieldOf(type);
    if (f.intField != nullptr) {
        *f.intField = value.toInt();
    } else {
        *f.boolField = value.toBool();
    }
}

bool CamOpts::saveRange(int first, int last, bool missingOnly) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Only the outer ends are checked: first above last runs no iteration and returns true with
    // nothing written.
    if (first < 0 || last > kLastCamOpt) {
        qFatal("Unknow CamOptType.");
    }
    IniValues values;
    for (int t = first; t <= last; ++t) {
        // isStored opens the file anew for each number; keys already present stay out of the write
        // and keep their values.
        if (missingOnly && isStored(t)) {
            continue;
        }
        const Field f = fieldOf(t);
        values.append(
            {keyOf(t), f.intField != nullptr ? QVariant(*f.intField) : QVariant(*f.boolField)});
    }
    // Nothing to write (all keys present, or an empty range) counts as success; otherwise one
    // write with no group, since each key carries its own.
    return values.isEmpty() || writeIniValues(filePath(), QString(), values);
}

void CamOpts::loadRange(int first, int last) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // No check of its own: each loadCamOpt checks its number, and holding the lock across the loop
    // loads a whole set in one turn against other threads.
    for (int t = first; t <= last; ++t) {
        loadCamOpt(t);
    }
}

bool CamOpts::saveZdqDefaultCamSet() {
    return saveRange(ZdqDefault_Resolution, ZdqDefault_SignalAccOpen);
}
bool CamOpts::saveZdqCurrentCamSet() {
    return saveRange(ZdqCurrent_Resolution, ZdqCurrent_SignalAccOpen);
}
bool CamOpts::saveZdqCurrentCamSet(const ZdqCamSet& set) {
    // Locked before the assignment so it and the save form one turn; saveRange locks again on the
    // same thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    zdqCurrentCamSet = set;
    return saveZdqCurrentCamSet();
}
bool CamOpts::saveTucsenDefaultCamSet() {
    return saveRange(TucsenDefault_Resolution, TucsenDefault_Depth);
}
bool CamOpts::saveTucsenCurrentCamSet() {
    return saveRange(TucsenCurrent_Resolution, TucsenCurrent_Depth);
}
bool CamOpts::saveMissing(int first, int last) {
    return saveRange(first, last, true);
}
void CamOpts::loadZdqDefaultCamSet() {
    loadRange(ZdqDefault_Resolution, ZdqDefault_SignalAccOpen);
}
void CamOpts::loadZdqCurrentCamSet() {
    loadRange(ZdqCurrent_Resolution, ZdqCurrent_SignalAccOpen);
}
void CamOpts::loadTucsenDefaultCamSet() {
    loadRange(TucsenDefault_Resolution, TucsenDefault_Depth);
}
void CamOpts::loadTucsenCurrentCamSet() {
    loadRange(TucsenCurrent_Resolution, TucsenCurrent_Depth);
}
