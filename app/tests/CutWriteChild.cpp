// varnu-cut-write-child: a station program cut off in the middle of a write,
// for the start-up tests, in the station named by VARNU_HOME. It ends by
// SIGKILL at the moment its first argument names:
//   export <target>     while it writes the picture export <target> (its
//                       temporary file half filled) on a file system without
//                       unnamed temporary files, with the temporary files
//                       noted as the station notes them
//   lock-removal <lock> while it removes the stale lock file <lock>: holding
//                       the ".rmlock" beside it that guards the removal
// A child that cannot get to that moment ends with exit code 2, or 3 when
// this system takes no filter of its calls.

#include "NoUnnamedTemporaryFiles.h"
#include "pictures/PictureFileWrite.h"
#include "startup/TemporaryFileJournal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLockFile>

#include <sys/resource.h>
#include <csignal>

namespace {

// Bytes written before the file-size limit ends the process.
constexpr rlim_t kWrittenBeforeTheKill = 64 * 1024;

int cutExport(const QString& target) {
    startTemporaryFileJournal();
    if (!testutil::WithoutUnnamedTemporaryFiles()) {
        return 3;
    }
    const struct rlimit fileSize = {kWrittenBeforeTheKill, kWrittenBeforeTheKill};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        return 2;
    }
    signal(SIGXFSZ, SIG_DFL);
    pictures::writeWholeFile(target, QByteArray(4 * kWrittenBeforeTheKill, 'p'));
    return 2;
}

int cutLockRemoval(const QString& lock) {
    QLockFile guard(lock + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0)) {
        return 2;
    }
    raise(SIGKILL);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        return 2;
    }
    if (args.at(1) == QLatin1String("export")) {
        return cutExport(args.at(2));
    }
    if (args.at(1) == QLatin1String("lock-removal")) {
        return cutLockRemoval(args.at(2));
    }
    return 2;
}
