#pragma once

#include "EventRoadServices.h"
#include "EventStatus.h"
#include "Wiring.h"

#include <QString>

enum class TOpenResult {
    Opened,     // the card shows the event (taken for the new and active lists)
    LateTest,   // a late test: the test-time dialog follows, no card
    Ignored,    // nothing to do (no right, already shown, busy, no row ...)
    Refused,    // the server refused or did not answer; nothing changed
    Requested,  // the event is held by another operator: the request path ran
    Forwarding, // a forward notice exists for the object or event
    NotTaken,   // the database refused the take (someone was quicker) or it failed
    NoLink,     // the server link is down
    CardFailed, // the card could not be filled: a taken event went back to the active list
};

// The three openers of the event lists, free of widgets: the desk, the session, the server link,
// the lists and the notices are handed in.
class TEventOpener {
public:
    enum TSource { FromNew, FromActive, FromArchive };

    TEventOpener(TEventStatusChanger* changer, IEventDesk* desk,
                 const TEventRoadServices& services);

    // Opening an event another operator holds: the forwarding between operators.
    TPort<IEventRequester> Requests{"EventOpener.Requests"};

    // byMouse: a double click (else Enter or the automatic opening).
    // The row is taken by value: it is the caller's snapshot before any wait.
    TOpenResult Open(TSource source, TEventRow row, bool byMouse);

    bool OpeningEvent = false; // one opening at a time, whichever list
    QString LastError;

    // "1 - 2 - 3 - 0" -> "1 - 2 - 3"
    static QString ObjectNumberWithoutSubgroup(const QString& objectNr);

private:
    TOpenResult OpenNew(const TEventRow& row, bool byMouse);
    TOpenResult OpenActive(const TEventRow& row);
    TOpenResult OpenArchive(const TEventRow& row);
    // The open card closed (Repeat for a live event, Finish for an archived one) and no card
    // left in its place.
    bool CardFree();
    // "CanRead_", then the card freed and the event taken; Opened when this operator holds it.
    TOpenResult ReadAndTake(const TEventRow& row);
    TOpenResult GiveBack(const TEventRow& row);

    // Operators only: a double click silences, Enter and the automatic opening make the opened
    // event's own alarm repeat.
    void Sound(const TEventRow& row, bool byMouse);

    TEventStatusChanger* Changer;
    IEventDesk* Desk;
    TEventRoadServices Services;
};
