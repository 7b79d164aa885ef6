#pragma once

#include "EventOpener.h"

#include <functional>

// Opening an event another operator holds: the operator is told who holds it and may ask the
// holder to hand it over. Widget-free: the window gives the message box and the server link.
struct TEventRequest {
    std::function<QString(const QString& key)> Translate;
    // icon 3 confirmation, buttons 1 Yes | 2 No; 6 = Yes.
    std::function<int(const QString& text, int icon, int buttons)> Ask;
    // "ForwardEvent_" ... "requesting"; true when the server confirmed it within its wait.
    std::function<bool(const QString& holder, const QString& objectNumber, const QString& eventCode,
                       const QString& eventId)>
        Send;

    // True when the request went out and was confirmed.
    bool Run(const TEventRow& row, bool singleEventLocking) const;
};
