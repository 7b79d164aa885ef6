#pragma once

#include "EventOpener.h"

#include <QtGlobal>

// Opens the top new event nobody else holds once the card has stood empty long enough.
// Widget-free: the main window's 500 ms timer calls Tick, so a test drives the count itself.
class TEventAutoOpen {
public:
    static constexpr int IntervalMs = 500;

    // The desk opens the event; it, the session and the lists say when.
    TEventAutoOpen(IEventDesk* desk, const TEventRoadServices& services)
        : Desk(desk), Services(services) {}

    void Tick();

    qint64 IdleMs() const { return AutoOpenIdleMs; }

private:
    // Permission to open events and the database up.
    bool Ready() const;

    IEventDesk* Desk;
    TEventRoadServices Services;
    qint64 AutoOpenIdleMs = 0;
    bool AutoOpenCounting = false;
};
