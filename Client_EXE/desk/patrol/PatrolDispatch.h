#pragma once

#include "EventRoadServices.h"
#include "OrvexNavManager.h"
#include "Wiring.h"
#include "modalBlockerFrm.h"

#include <QObject>
#include <QSet>

class TEventRoad;
class TEventsControlDM;
namespace sql {
class Connection;
}

// The event desk's side of dispatching a patrol driver through the patrol-dispatch library:
// the card's send-driver button with its wait box, Finish held back while a driver is assigned
// in the library, and the library's three callbacks.
class TPatrolDispatch : public QObject, public IDriverDispatch {
    Q_OBJECT
public:
    TPatrolDispatch(TEventRoad* road, TEventsControlDM* events);

    // The dispatch window that picks the driver.
    TPort<IPatrolAssignment> Assignment{"PatrolDispatch.Assignment"};
    // The wait box while the dispatch window picks.
    TModalBlocker Blocker;

    // The card's send-driver button: the dispatch window picks a driver for the open event
    // while the wait box keeps the desk waiting.
    void SendDriverBtnClick();
    // An event just opened into the card (or its assignment given up): Finish stays off while
    // a driver of the library holds the event.
    void UpdateDriverButtons(const QString& eventId) override;

    // The library's callbacks (through TOrvexNavManager).
    void NavEventAssigned(int EventId);
    void NavEventCancelled(int EventId);
    void NavEventFinished(int EventId);

private:
    bool IsOpenEvent(int eventId) const;
    // The event has a driver assignment in the library's table.
    bool AssignedToDriver(qint64 eventId) const;
    sql::Connection* Connection() const;
    void NavCancelAssignmentProc();
    void NavReEnableWindowProc();

    TEventRoad* Road;
    TEventsControlDM* Events;
    // Events this desk saw assigned to a driver: the library's early finish removes the
    // assignment before it reports the event finished.
    QSet<qint64> SeenAssigned;
    // Callbacks so far: one arriving while AssignEvent still runs needs no wait box.
    int Callbacks = 0;
};
