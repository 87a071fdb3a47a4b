#include "DeadShare.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

DeadShare::DeadShare(const QString& mountPoint) : m_mountPoint(mountPoint) {
    if (!QDir().mkpath(mountPoint)) {
        m_problem = QStringLiteral("cannot make ") + mountPoint;
        return;
    }
    const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        m_problem = QStringLiteral("/dev/fuse: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The kernel asks the server to begin and waits for the answer before any
    // other call; nobody ever reads the request.
    const QByteArray options =
        QStringLiteral("fd=%1,rootmode=40000,user_id=0,group_id=0").arg(fd).toLatin1();
    if (mount("deadshare", QFile::encodeName(mountPoint).constData(), "fuse.deadshare",
              MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_problem = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        close(fd);
        return;
    }
    m_fd = fd;
}

DeadShare::~DeadShare() {
    cut();
}

void DeadShare::cut() {
    if (m_fd < 0) {
        return;
    }
    close(m_fd);  // the last descriptor of the connection: it is cut
    m_fd = -1;
    umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}
