/*
 * Kills the test process with SIGKILL at a chosen moment of writing a .tif picture under a folder,
 * by installing an observer of WriteWholeFile's temporary files. killAtPictureWrite installs it
 * only if WithoutUnnamedTemporaryFiles succeeds, and pictureWriteKillsAvailable tries that check
 * first. renameAfterKill then moves one folder on the picture's path aside.
 */
#include "PictureWriteKill.h"

#include "NoUnnamedTemporaryFiles.h"
#include "platform/FileSystem.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

class KillingObserver : public plat::WholeFileTemporaryObserver {
  public:
    KillingObserver(const QString& folder, WriteMoment moment)
        : m_folder(QDir::cleanPath(folder)), m_moment(moment) {}

    void temporaryNamed(const std::string& path) override {
        // Begun kills as soon as the temporary name appears, before the picture is placed.
        if (m_moment == WriteMoment::Begun && isPicture(path)) {
            ::raise(SIGKILL);
        }
    }
    void temporaryGone(const std::string& path) override {
        // Placed kills when the temporary is gone and the final file already exists.
        if (m_moment == WriteMoment::Placed && isPicture(path) &&
            QFileInfo::exists(QFile::decodeName(finalName(path).c_str()))) {
            ::raise(SIGKILL);
        }
    }

  private:
    // The file a temporary file of WriteWholeFile is written for.
    static std::string finalName(const std::string& temporary) {
        // Cuts at the last marker. With no marker, rfind gives npos and the whole path comes back.
        return temporary.substr(0, temporary.rfind(plat::kWholeFileTemporaryMarker));
    }
    bool isPicture(const std::string& temporary) const {
        const QFileInfo file(QFile::decodeName(finalName(temporary).c_str()));
        const QString folder = QDir::cleanPath(file.absolutePath());
        // Checking for the folder itself or a path under it plus a slash keeps "a/b2" from
        // counting as under "a/b".
        return (folder == m_folder || folder.startsWith(m_folder + QLatin1Char('/'))) &&
               file.fileName().endsWith(QLatin1String(".tif"));
    }

    const QString m_folder;
    const WriteMoment m_moment;
};

}  // namespace

bool killAtPictureWrite(const QString& folder, WriteMoment moment) {
    if (!testutil::WithoutUnnamedTemporaryFiles()) {
        return false;
    }
    // Lives until the process ends.
    plat::SetWholeFileTemporaryObserver(new KillingObserver(folder, moment));
    return true;
}

bool pictureWriteKillsAvailable() {
    // The check runs in a forked child, and only its exit status reaches this process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(testutil::WithoutUnnamedTemporaryFiles() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

QPair<QString, QString> renameAfterKill(const QString& station, Renamed renamed) {
    QString folder;
    switch (renamed) {
        case Renamed::Nothing:
            return {};
        case Renamed::StationDir:
            folder = station;
            break;
        case Renamed::PicturesFolder:
            folder = station + QStringLiteral("/Pictures");
            break;
        case Renamed::DayFolder:
            folder = station + QStringLiteral("/Pictures/") +
                     QDate::currentDate().toString(QStringLiteral("yy-MM-dd"));
            break;
    }
    const QString to = folder + QStringLiteral("-renamed");
    // Clears any folder already at the target so the rename finds it free.
    QDir(to).removeRecursively();
    if (!QDir().rename(folder, to)) {
        return {};
    }
    // For StationDir "/s" the pair is ("/s-renamed", "/s"). It is empty on Nothing or a failed
    // rename.
    return {to, folder};
}
