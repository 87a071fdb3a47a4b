/*
 * Maps each option number from 3 to 30 onto a key of the UserOption group and onto one typed
 * member, and moves values between those members and Ini/userOption.ini of the station folder.
 * fieldOf picks the member and keyOf the key. Saves gather the chosen members into one IniValues
 * and hand it to writeIniValues, and loads read one key through a fresh StationSettings. Saves and
 * loads take mutex_, which is recursive so that loadExpTimeList can call loadUserOpt while holding
 * it.
 */
#include "settings/UserOpts.h"

#include "base/StationDir.h"
#include "base/StationSettings.h"

#include "settings/IniWrite.h"

#include <QtGlobal>

namespace {

// The range of valid numbers is 3 to 30, and kKeys is indexed by the number minus kFirstUserOpt,
// so its order must follow UserOptType.
constexpr int kFirstUserOpt = UserOpt_AlreadyRun;
constexpr int kLastUserOpt = UserOpt_isCheckLogin;

// There are 28 names, one per number: UserOpt_ExpTime_1 (8) gives index 5, "ExpTime_1". A new
// number needs its name at the same place here and kLastUserOpt moved with it.
const char* const kKeys[] = {
    "AlreadyRun",         "WbMarker",     "LanguageID",     "ExpTime",
    "CapCount",           "ExpTime_1",    "ExpTime_2",      "ExpTime_3",
    "ExpTime_4",          "ExpTime_5",    "ExpTime_6",      "ExpTime_7",
    "ExpTime_8",          "ExpTime_9",    "ExpTime_10",     "MainTitle",
    "SubTitle",           "shutDownTime", "imageShowMode",  "storagePath",
    "sampleImageBkColor", "para1",        "para2",          "curDate",
    "curExpNum",          "comNum",       "isAddWaterMark", "isCheckLogin"};

bool isUserOpt(int type) {
    return type >= kFirstUserOpt && type <= kLastUserOpt;
}

}  // namespace

UserOpts::UserOpts(QObject* parent) : QObject(parent) {}

QString UserOpts::filePath() {
    return stationFilePath(QStringLiteral("Ini/userOption.ini"));
}

QString UserOpts::keyOf(int type) {
    return isUserOpt(type) ? QLatin1String(kKeys[type - kFirstUserOpt]) : QString();
}

bool UserOpts::isStored(int type) {
    if (!isUserOpt(type)) {
        return false;
    }
    // A new StationSettings on each call reads the file as it is now; saveMissing opens it once
    // per number it is given.
    StationSettings settings(filePath());
    settings.beginGroup(QStringLiteral("UserOption"));
    return settings.contains(keyOf(type));
}

// Sets exactly one pointer of the Field to the member of the number, and the readers below test
// the pointers in a fixed order, taking the list pointer when the others are null. Callers check
// the range first, so the default case is reached only by UserOpt_isCheckLogin.
UserOpts::Field UserOpts::fieldOf(int type) {
    Field f;
    switch (type) {
        case UserOpt_AlreadyRun:
            f.b = &AlreadyRun;
            break;
        case UserOpt_WbMarker:
            f.b = &WbMarker;
            break;
        case UserOpt_LanguageID:
            f.i = &LanguageID;
            break;
        case UserOpt_ExpTime:
            f.i = &ExpTime;
            break;
        case UserOpt_CapCount:
            f.i = &CapCount;
            break;
        case UserOpt_ExpTime_1:
            f.l = &ExpTime_1;
            break;
        case UserOpt_ExpTime_2:
            f.l = &ExpTime_2;
            break;
        case UserOpt_ExpTime_3:
            f.l = &ExpTime_3;
            break;
        case UserOpt_ExpTime_4:
            f.l = &ExpTime_4;
            break;
        case UserOpt_ExpTime_5:
            f.l = &ExpTime_5;
            break;
        case UserOpt_ExpTime_6:
            f.l = &ExpTime_6;
            break;
        case UserOpt_ExpTime_7:
            f.l = &ExpTime_7;
            break;
        case UserOpt_ExpTime_8:
            f.l = &ExpTime_8;
            break;
        case UserOpt_ExpTime_9:
            f.l = &ExpTime_9;
            break;
        case UserOpt_ExpTime_10:
            f.l = &ExpTime_10;
            break;
        case UserOpt_MainTitle:
            f.s = &MainTitle;
            break;
        case UserOpt_SubTitle:
            f.s = &SubTitle;
            break;
        case UserOpt_shutDownTime:
            f.i = &shutDownTime;
            break;
        case UserOpt_imageShowMode:
            f.i = &imageShowMode;
            break;
        case UserOpt_storagePath:
            f.s = &storagePath;
            break;
        case UserOpt_sampleImageBkColor:
            f.i = &sampleImageBkColor;
            break;
        case UserOpt_para1:
            f.d = &para1;
            break;
        case UserOpt_para2:
            f.d = &para2;
            break;
        case UserOpt_curDate:
            f.s = &curDate;
            break;
        case UserOpt_curExpNum:
            f.i = &curExpNum;
            break;
        case UserOpt_comNum:
            f.s = &comNum;
            break;
        case UserOpt_isAddWaterMark:
            f.i = &isAddWaterMark;
            break;
        default:
            f.i = &isCheckLogin;
            break;
    }
    return f;
}

bool UserOpts::saveUserOpt(int type) {
    return saveUserOpts({type});
}

bool UserOpts::saveUserOpts(std::initializer_list<int> types) {
    return saveValues(types, false);
}

bool UserOpts::saveMissing(std::initializer_list<int> types) {
    return saveValues(types, true);
}

bool UserOpts::saveValues(std::initializer_list<int> types, bool missingOnly) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    IniValues values;
    // A number outside the range ends the program before writeIniValues is reached, so the valid
    // numbers earlier in the same call are not written either.
    for (int type : types) {
        if (!isUserOpt(type)) {
            qFatal("Unknow UserOptType.");
        }
        if (missingOnly && isStored(type)) {
            continue;
        }
        const Field f = fieldOf(type);
        QVariant value;
        if (f.b != nullptr) {
            value = *f.b;
        } else if (f.i != nullptr) {
            value = *f.i;
        } else if (f.d != nullptr) {
            value = *f.d;
        } else if (f.s != nullptr) {
            value = *f.s;
        } else {
            value = *f.l;
        }
        values.append({keyOf(type), value});
    }
    // An empty list (no numbers, or every key already stored) counts as success without writing
    // the file; otherwise all keys go into one write that stores all of them or none.
    return values.isEmpty() || writeIniValues(filePath(), QStringLiteral("UserOption"), values);
}

void UserOpts::loadUserOpt(int type) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!isUserOpt(type)) {
        qFatal("Unknow UserOptType.");
    }
    StationSettings settings(filePath());
    settings.beginGroup(QStringLiteral("UserOption"));
    // A missing key gives an invalid QVariant, so the member becomes false, 0, 0.0, an empty text
    // or an empty list.
    const QVariant value = settings.value(keyOf(type));
    settings.endGroup();
    const Field f = fieldOf(type);
    if (f.b != nullptr) {
        *f.b = value.toBool();
    } else if (f.i != nullptr) {
        *f.i = value.toInt();
    } else if (f.d != nullptr) {
        *f.d = value.toDouble();
    } else if (f.s != nullptr) {
        *f.s = value.toString();
    } else {
        *f.l = value.toStringList();
    }
}

QList<QStringList> UserOpts::loadExpTimeList() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // mutex_ is recursive, so the nested loadUserOpt calls take it again; holding it here keeps
    // the other operations of this object out until the whole list is built.
    loadUserOpt(UserOpt_CapCount);
    QList<QStringList> result;
    for (int i = 1; i <= CapCount; ++i) {
        // The list numbers directly follow CapCount (7): i = 1 gives 8 (ExpTime_1), i = 10 gives
        // 17 (ExpTime_10), and i = 12 falls back to ExpTime_10 again.
        const int type = i <= 10 ? UserOpt_CapCount + i : static_cast<int>(UserOpt_ExpTime_10);
        loadUserOpt(type);
        result.append(*fieldOf(type).l);
    }
    return result;
}
