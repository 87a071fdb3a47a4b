/*
 * Keeps remembered-login tokens in a station ini file, one key per user uuid (written without
 * braces) in the Tokens group. tokenFor reads a token back, empty when there is none, and store
 * and forget write the file owner-only.
 */
#include "login/RememberedLogins.h"

#include "base/StationDir.h"
#include "base/StationSettings.h"
#include "settings/IniWrite.h"

namespace {

const QString kGroup = QStringLiteral("Tokens");

QString keyOf(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces);
}

}  // namespace

namespace RememberedLogins {

QString filePath() {
    return stationFilePath(QStringLiteral("Ini/rememberedLogins.ini"));
}

QString tokenFor(const QUuid& uuid) {
    StationSettings settings(filePath());
    return settings.value(kGroup + QLatin1Char('/') + keyOf(uuid)).toString();
}

bool store(const QUuid& uuid, const QString& token) {
    return writeIniValues(filePath(), kGroup, {{keyOf(uuid), token}}, IniFileAccess::OwnerOnly);
}

bool forget(const QUuid& uuid) {
    StationSettings settings(filePath());
    // Nothing is stored for this user, so forgetting succeeds without touching the file.
    if (!settings.contains(kGroup + QLatin1Char('/') + keyOf(uuid))) {
        return true;
    }
    return writeIniValues(filePath(), kGroup, {{keyOf(uuid), QVariant()}},
                          IniFileAccess::OwnerOnly);
}

}  // namespace RememberedLogins
