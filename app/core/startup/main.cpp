// Entry point of the station program: brings the program up in a fixed order
// (log handler, application, single instance and station lock, start-up
// cleanups, controller, language, machine model and devices, login, main
// window) and runs the event loop.

#include "ReportWordProcessor.h"
#include "base/StationDir.h"
#include "camera/UnfinishedCaptureRows.h"
#include "controller/CI_MainControl.h"
#include "database/Varnu_ExperimentDB.h"
#include "login/LoginDialog.h"
#include "login/RememberedLogins.h"
#include "mainwindow/CI_MainWidget.h"
#include "serial/ASyncSerialPortThread.h"
#include "settings/CamOpts.h"
#include "settings/IniWrite.h"
#include "settings/StoragePathDefault.h"
#include "settings/UserOpts.h"
#include "startup/AuditFailureBox.h"
#include "startup/DamagedStoreBox.h"
#include "startup/LogHandler.h"
#include "startup/SingleInstance.h"
#include "startup/StationLock.h"
#include "startup/StorageLeftovers.h"
#include "startup/TemporaryFileJournal.h"
#include "style/StyleSheet.h"

#include "platform/FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtDebug>

namespace {

// What writes of whole files (reports, captured and exported pictures) left
// in the station folder when the program ended in them, on a file system
// without unnamed temporary files: the reports folder and the station's
// picture folders. The storage path's day and experiment folders are left to
// StorageLeftoverRemoval.
void removeStationWriteLeftovers() {
    struct Folder {
        QString path;
        int depth;
    };
    const Folder folders[] = {{reportsFolderPath(), 0},
                              {stationFilePath(QStringLiteral("Pictures")), 2}};
    for (const Folder& folder : folders) {
        for (const std::string& removed : plat::RemoveWholeFileLeftovers(
                 QFile::encodeName(folder.path).toStdString(), folder.depth)) {
            qDebug().noquote()
                << QStringLiteral("Removed %1, left by a write that ended before it was done.")
                       .arg(QDir::toNativeSeparators(QFile::decodeName(removed.c_str())));
        }
    }
}

// The storage path of the settings, without touching it.
QString storagePath() {
    UserOpts options;
    options.loadUserOpt(UserOpt_storagePath);
    return options.storagePath.isEmpty() ? defaultStoragePath(fixedDriveRoots(), desktopLocation())
                                         : options.storagePath;
}

// Runs the login dialog modally; true when a user logged in.
bool loginCheck() {
    LoginDialog dialog;
    if (dialog.exec() == QDialog::Accepted) {
        qDebug() << "login success.";
        return true;
    }
    qDebug() << "login failed.";
    return false;
}

// Ends the serial link before the program leaves, so that its thread is not
// cut off inside a port operation when the process ends.
void closeSerialLink(CI_MainControl* mainControl) {
    ASyncSerialPortThread* link = mainControl->serialPortThread;
    if (link != nullptr && link->isRunning()) {
        link->closePort();
        link->wait(3000);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(outputMessage);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tessaly"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnu"));

    if (!checkSingleInstance()) {
        qDebug() << "program already start.";
        return -1;
    }
    // One program per station folder, whatever session, user or environment
    // it was started from; every cleanup below assumes no other program
    // works in the folder.
    const StationLockResult stationLock = takeStationLock();
    if (stationLock.state == StationLockState::InUse) {
        qDebug() << "program already start.";
        return -1;
    }
    if (stationLock.state == StationLockState::Failed) {
        qCritical().noquote()
            << QStringLiteral("The station folder cannot be used: %1.").arg(stationLock.reason);
        QMessageBox::critical(nullptr, QStringLiteral("Varnu"),
                              stationLockFailureText(stationLock.reason), QMessageBox::Ok);
        return -1;
    }

    // What a settings write that was cut off (the program ended in it) left
    // beside its file; no write of this run has begun yet.
    for (const QString& file :
         {CamOpts::filePath(), UserOpts::filePath(), RememberedLogins::filePath()}) {
        removeIniWriteLeftovers(file);
    }
    removeStationWriteLeftovers();
    // The storage path may be a share that answers slowly or not at all: what
    // is left there goes while the start goes on, and the program's end waits
    // for it a short while only.
    const StorageLeftoverRemoval storageLeftovers(storagePath(), startTemporaryFileJournal());

    installDamagedStoreBox();
    installReportWordProcessor(showWithDesktop);
    CI_MainControl* mainControl = CI_MainControl::getInstance();
    installAuditFailureBox(mainControl);
    removeUnfinishedCaptureRows(*mainControl->varnuExperimentDB,
                                *mainControl->westblotExperimentDB);
    mainControl->installTranslators(mainControl->getLanguageID());

    qDebug() << "设备初始化开始";
    mainControl->initMachineName();
    qDebug() << "设备初始化完成";

    if (!mainControl->initDevice()) {
        return -1;
    }
    if (!loginCheck()) {
        closeSerialLink(mainControl);
        return -1;
    }

    const QString styleSheet = readStyleSheet(QStringLiteral(":/Style/base.css"));
    int result = 0;
    {
        CI_MainWidget mainWidget(nullptr);
        mainWidget.setStyleSheet(styleSheet);
        mainWidget.show();
        mainControl->mainWindowShown = true;
        result = app.exec();
        mainControl->mainWindowShown = false;
    }
    closeSerialLink(mainControl);
    return result;
}
