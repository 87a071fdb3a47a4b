#include "serial/StatusCountLog.h"

#include <QtDebug>

#include <utility>

StatusCountLog::StatusCountLog(QString text, int intervalMs, QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_interval(this) {
    // A precise timer never ends an interval early. Each interval starts at
    // its line: a late line does not shorten the next interval.
    m_interval.setTimerType(Qt::PreciseTimer);
    m_interval.setSingleShot(true);
    m_interval.setInterval(intervalMs);
    connect(&m_interval, &QTimer::timeout, this, &StatusCountLog::intervalEnded);
}

void StatusCountLog::add(qint64 count) {
    if (count <= 0) {
        return;
    }
    if (m_interval.isActive()) {
        m_pending += count;
        return;
    }
    write(count);
    m_interval.start();
}

void StatusCountLog::intervalEnded() {
    // An interval without such bytes ends the burst; the next byte is logged
    // at once again.
    if (m_pending == 0) {
        return;
    }
    write(m_pending);
    m_pending = 0;
    m_interval.start();
}

void StatusCountLog::write(qint64 count) {
    if (count == 1) {
        qDebug().noquote() << m_text;
    } else {
        qDebug().noquote() << QStringLiteral("%1 (%2 bytes)").arg(m_text).arg(count);
    }
}
