#pragma once

#include <QString>

// A folder on a file system whose server never answers, as a share whose
// server is gone: a FUSE mount that no program serves, so that every call on
// a path in it (a stat, an opendir) waits, in this process or any other, until
// cut() or the destructor cuts the connection; the calls then fail. Mounting
// needs the right to mount (root); the connection also goes with this
// process, so no call waits for good after a crash.
class DeadShare {
  public:
    // Mounts on the empty folder `mountPoint`, which it makes.
    explicit DeadShare(const QString& mountPoint);
    ~DeadShare();

    DeadShare(const DeadShare&) = delete;
    DeadShare& operator=(const DeadShare&) = delete;

    bool mounted() const { return m_fd >= 0; }
    QString problem() const { return m_problem; }  // why it is not mounted

    // Cuts the connection (every call that waits fails) and unmounts.
    void cut();

  private:
    QString m_mountPoint;
    QString m_problem;
    int m_fd = -1;
};
