#include "ResidentMemory.h"

#include <QFile>
#include <QList>

#include <unistd.h>

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Sizes in pages: the whole program, then its resident part.
    const QList<QByteArray> fields = statm.readLine().simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields.at(1).toLongLong(&ok) : 0;
    return ok ? pages * sysconf(_SC_PAGESIZE) : -1;
}
