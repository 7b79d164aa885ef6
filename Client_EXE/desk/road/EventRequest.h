#pragma once

#include "EventOpener.h"
#include "InfoStackPanel.h"

// What asking for an event another operator holds needs: the request dialog, the message box,
// the server link and the notice row. The forwarding between operators serves it.
class IEventRequestHost {
public:
    virtual ~IEventRequestHost() = default;
    virtual QString Translate(const QString& key) const = 0;
    // The request dialog for the row (objectNumber: without its subgroup); true when the
    // operator asked for the event.
    virtual bool ShowRequest(const TEventRow& row, const QString& objectNumber) = 0;
    // icon 1 error, 3 confirmation; buttons 1 Yes | 2 No, 4 OK; 6 = Yes.
    virtual int Ask(const QString& text, int icon, int buttons) = 0;
    // "ForwardEvent_" ... "requesting"; true when the server confirmed it within its wait.
    virtual bool SendRequest(const QString& holder, const QString& objectNumber,
                             const QString& eventCode, const QString& eventId) = 0;
    // The notice row: is a conversation with this key pending, and add one.
    virtual bool NoticeExists(const QString& key) const = 0;
    virtual void AddNotice(const QString& text, const TForwardInfo& info) = 0;
};

// Opening an event another operator holds: the operator is told who holds it and may ask the
// holder to hand it over. A request the server relayed waits as a notice on the main window
// until the holder answers or the operator cancels it. Widget-free.
class TEventRequest {
public:
    explicit TEventRequest(IEventRequestHost* host) : Host(host) {}

    enum TResult {
        NotAsked,     // the operator did not ask
        NotRelayed,   // the server did not confirm within its wait: nothing shown
        AlreadyAsked, // a request with the same key is pending: "alreadyRequestingEvents"
        Requested,    // sent, confirmed and the notice shows
    };
    TResult Run(const TEventRow& row, bool singleEventLocking) const;

private:
    QString Tr(const char* key) const;

    IEventRequestHost* Host;
};
