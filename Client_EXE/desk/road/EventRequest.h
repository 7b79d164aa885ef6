#pragma once

#include "EventOpener.h"
#include "InfoStackPanel.h"

#include <functional>

// Opening an event another operator holds: the operator is told who holds it and may ask the
// holder to hand it over. A request the server relayed waits as a notice on the main window
// until the holder answers or the operator cancels it. Widget-free: the window gives the
// request dialog, the message box, the server link and the notice row.
struct TEventRequest {
    std::function<QString(const QString& key)> Translate;
    // The request dialog for the row (objectNumber: without its subgroup); true when the
    // operator asked for the event.
    std::function<bool(const TEventRow& row, const QString& objectNumber)> ShowRequest;
    // icon 1 error, 3 confirmation; buttons 1 Yes | 2 No, 4 OK; 6 = Yes.
    std::function<int(const QString& text, int icon, int buttons)> Ask;
    // "ForwardEvent_" ... "requesting"; true when the server confirmed it within its wait.
    std::function<bool(const QString& holder, const QString& objectNumber, const QString& eventCode,
                       const QString& eventId)>
        Send;
    // The notice row: is a conversation with this key pending, and add one.
    std::function<bool(const QString& key)> NoticeExists;
    std::function<void(const QString& text, const TForwardInfo& info)> AddNotice;

    enum TResult {
        NotAsked,     // the operator did not ask
        NotRelayed,   // the server did not confirm within its wait: nothing shown
        AlreadyAsked, // a request with the same key is pending: "alreadyRequestingEvents"
        Requested,    // sent, confirmed and the notice shows
    };
    TResult Run(const TEventRow& row, bool singleEventLocking) const;

private:
    QString Tr(const char* key) const;
};
