#include "CheckRefresh.h"

TCheckRefresh::TCheckRefresh(int listKind, QObject* parent) : QObject(parent), ListKind(listKind) {
    Timer.setInterval(DefaultIntervalMs);
    connect(&Timer, &QTimer::timeout, this, &TCheckRefresh::TimerTick);
}

void TCheckRefresh::SwitchOn() {
    // Switching on a running timer must not move its next tick.
    if (!Timer.isActive())
        Timer.start();
}

void TCheckRefresh::Request() {
    if (ListKind == 2) {
        // The archive list only looks at the timer: its tick runs the direct refresh.
        if (Timer.isActive()) {
            Pending = true;
            return;
        }
        SwitchOn();
        emit DirectRefresh();
        return;
    }
    if (Timer.isActive() && !Ticking) {
        Pending = true;
        return;
    }
    if (Ticking)
        Rearm = true;
    SwitchOn();
    emit DirectRefresh();
}

void TCheckRefresh::Defer() {
    Pending = true;
    SwitchOn();
}

void TCheckRefresh::TimerTick() {
    Ticking = true;
    // Cleared before the refresh runs, so a refresh that defers itself stays pending.
    const bool serve = Pending;
    Pending = false;
    if (serve) {
        if (ListKind == 2)
            emit DirectRefresh();
        else
            emit ThrottledRefresh();
    }
    Ticking = false;
    if (!Rearm && !Pending)
        Timer.stop();
    Rearm = false;
}
