// Says in the log how many bytes of one kind the dark-room controller sent:
// bytes that are no status, or statuses that were passed on coalesced. A
// noisy line can deliver thousands of such bytes a second, so the first one
// of a burst is logged at once and the rest at most once a second, as one
// line with their number.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class StatusCountLog : public QObject {
    Q_OBJECT
  public:
    // Lines read `text` and come at least `intervalMs` apart (a second in the
    // program).
    explicit StatusCountLog(QString text, int intervalMs = 1000, QObject* parent = nullptr);

    // Counts `count` bytes: `text` at once when no line was written within
    // the interval, else in the line that ends the interval, "`text` (N
    // bytes)". Runs on the thread of this object (its timer's).
    void add(qint64 count);

  private:
    void write(qint64 count);
    void intervalEnded();

    QString m_text;
    QTimer m_interval;     // running while the last line is younger than the interval
    qint64 m_pending = 0;  // counted since the last line
};
