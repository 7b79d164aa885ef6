#pragma once

#include <QObject>
#include <QTimer>

// The refresh throttle of one event list: a burst of refresh requests costs one query at once
// and at most one more per interval while the burst lasts; the last request of a burst is
// always served by the next tick.
class TCheckRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 1000;

    // listKind: 0 new, 1 active, 2 archive.
    explicit TCheckRefresh(int listKind, QObject* parent = nullptr);

    // A throttled refresh request: runs the direct refresh now or marks it pending.
    void Request();
    // Marks a refresh as pending and makes sure the timer will serve it (a refresh that had
    // to wait, for example one that came too soon after the previous one).
    void Defer();
    void TimerTick();

    void SetInterval(int ms) { Timer.setInterval(ms); }
    int Interval() const { return Timer.interval(); }
    bool Active() const { return Timer.isActive(); }

    const int ListKind;
    bool Pending = false;
    bool Ticking = false;
    bool Rearm = false;

signals:
    // The list's throttled refresh is due again (the tick, for the new and active lists).
    void ThrottledRefresh();
    // The list's direct refresh runs now.
    void DirectRefresh();

private:
    void SwitchOn();

    QTimer Timer;
};
