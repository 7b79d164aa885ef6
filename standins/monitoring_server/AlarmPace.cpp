/*
 * Computes the alarms owed from the clock and the counts since start(); callers report what they
 * wrote through wrote().
 */
#include "AlarmPace.h"

#include <cmath>

namespace monitoring_server {

void AlarmPace::start(double perMinute, qint64 nowMs) {
    m_perMinute = perMinute > 0 ? perMinute : 0;
    m_startMs = nowMs;
    m_written = 0;
    m_dropped = 0;
}

void AlarmPace::stop() {
    m_perMinute = 0;
}

int AlarmPace::owed(qint64 nowMs) {
    if (!running() || nowMs <= m_startMs)
        return 0;
    const qint64 due = qint64(std::floor(m_perMinute * double(nowMs - m_startMs) / 60000.0));
    const qint64 owed = due - m_written - m_dropped;
    // At 60 a minute, 90 seconds with 20 written owe 70: ten are returned and 60 dropped.
    if (owed > backlog()) {
        m_dropped += owed - backlog();
        return int(backlog());
    }
    return int(qMax<qint64>(0, owed));
}

qint64 AlarmPace::backlog() const {
    return qMax<qint64>(10, qint64(std::ceil(m_perMinute / 30.0)));
}

} // namespace monitoring_server
