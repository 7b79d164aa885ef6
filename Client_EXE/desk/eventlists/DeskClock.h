#pragma once

#include <QDateTime>

// The clocks the desk reads; tests hand in one they move by hand.
class IDeskClock {
public:
    virtual ~IDeskClock() = default;
    // The wall-clock time.
    virtual QDateTime Now() const = 0;
    // A monotonic millisecond count.
    virtual qint64 TickMs() const = 0;
};
