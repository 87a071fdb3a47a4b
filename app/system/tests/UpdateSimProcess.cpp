/*
 * Drives the update simulator as a child process: start() launches it with the reply file and
 * waits for the line that gives its listening address. Stdout is turned into lines by
 * readOutput(), which each query calls first. m_lines only grows for the life of the object, so
 * requests() and streamsEnded() return everything seen so far, and command() counts "ok" lines
 * against the total before its write. The destructor calls stop().
 */
#include "UpdateSimProcess.h"

#include "SystemTestSupport.h"

#include <QRegularExpression>

UpdateSimProcess::UpdateSimProcess(const QString& replyFile) : m_replyFile(replyFile) {}

UpdateSimProcess::~UpdateSimProcess() {
    stop();
}

bool UpdateSimProcess::start() {
    m_process.start(QStringLiteral(UPDATE_SIM_PATH), {QStringLiteral("--reply"), m_replyFile});
    if (!m_process.waitForStarted(5000)) {
        return false;
    }
    const QString prefix = QStringLiteral("update-sim listening on ");
    // The result of waitFor is not used; the filter below decides, so start() returns false if no
    // address line arrives within 5 s.
    waitFor(
        [&] {
            readOutput();
            return !m_lines.filter(prefix).isEmpty();
        },
        5000);
    const QStringList said = m_lines.filter(prefix);
    if (said.isEmpty()) {
        return false;
    }
    // The URL is everything after the prefix on the first matching line.
    m_url = said.first().mid(prefix.size());
    return true;
}

void UpdateSimProcess::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        // The process is asked to exit first, and is killed only if it has not finished within 3
        // s.
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

void UpdateSimProcess::readOutput() {
    // An unfinished line waits in m_pending for its newline. For example, "req" then "uest a\nok"
    // gives the line "request a" and keeps "ok" pending.
    m_pending += m_process.readAllStandardOutput();
    int newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(newline));
        m_pending.remove(0, newline + 1);
    }
}

bool UpdateSimProcess::command(const QString& line) {
    // Counting before the write keeps earlier "ok" lines from satisfying the wait; the result is
    // false if no new "ok" arrives within 5 s.
    const int before = m_lines.count(QStringLiteral("ok"));
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    return waitFor(
        [&] {
            readOutput();
            return m_lines.count(QStringLiteral("ok")) > before;
        },
        5000);
}

QStringList UpdateSimProcess::requests() {
    readOutput();
    return m_lines.filter(QRegularExpression(QStringLiteral("^request ")));
}

QList<qint64> UpdateSimProcess::streamsEnded() {
    readOutput();
    QList<qint64> sizes;
    // For example, "stream ended after 4096 bytes" adds 4096; sizes come in the order of their
    // lines.
    const QRegularExpression line(QStringLiteral("^stream ended after (\\d+) bytes$"));
    for (const QString& said : qAsConst(m_lines)) {
        const QRegularExpressionMatch match = line.match(said);
        if (match.hasMatch()) {
            sizes << match.captured(1).toLongLong();
        }
    }
    return sizes;
}
