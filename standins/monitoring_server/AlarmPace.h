#pragma once

#include <QtGlobal>

namespace monitoring_server {

// Paces the demo alarms: at any moment the alarms owed are the rate times the time since the
// start, less those already written, so the rate holds however the timer's ticks fall. A
// station that falls far behind is not asked to catch up in one burst: alarms beyond two
// seconds' worth (and at least ten) are given up and counted.
class AlarmPace {
public:
    void start(double perMinute, qint64 nowMs);
    void stop();
    bool running() const { return m_perMinute > 0; }
    double perMinute() const { return m_perMinute; }

    // Alarms to write now; never more than `backlog()`.
    int owed(qint64 nowMs);
    void wrote(int count) { m_written += count; }

    qint64 written() const { return m_written; }
    qint64 dropped() const { return m_dropped; }
    // The most alarms a tick may owe: two seconds' worth, at least ten.
    qint64 backlog() const;

private:
    double m_perMinute = 0;
    qint64 m_startMs = 0;
    qint64 m_written = 0;
    qint64 m_dropped = 0;
};

} // namespace monitoring_server
