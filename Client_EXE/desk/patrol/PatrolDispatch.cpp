/*
 * Links the event card to the patrol-dispatch library reached through Assignment.
 * SendDriverBtnClick checks the open event's id, asks the library for a driver and, unless a
 * callback came during that request, blocks in the wait box. The Nav callbacks count themselves
 * and close that box, which lets the blocked click return. SeenAssigned keeps event ids from one
 * callback to the next, so that a finish can still be matched once the assignment row is gone.
 */
#include "PatrolDispatch.h"

#include "EventRoad.h"
#include "EventsControlDM.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "SQLHelpers.h"
#include "Session.h"

#include "ProgramLog.h"
#include "sql/Connection.h"

#include <limits>

namespace {
// An id the library can carry: a positive 32-bit number.
bool EventIdOf(const QString& text, qint64* id) {
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    // Parsing in 64 bits lets an oversized id be recognised: "2147483648" parses but is one above
    // the limit, so it is refused. Callers can then narrow the id to int without loss.
    return ok && *id > 0 && *id <= std::numeric_limits<int32_t>::max();
}

// The key's text with each "%s" taking the next argument.
QString Fill(const QString& text, const QStringList& arguments) {
    QString result;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's') {
            // value() gives an empty string once the arguments run out. Inserted text is not
            // scanned again, so a "%s" inside an argument stays as it is.
            result += arguments.value(next++);
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}
} // namespace

// The road is also the QObject parent and so deletes this object; Events is only borrowed and may
// be null.
TPatrolDispatch::TPatrolDispatch(TEventRoad* road, TEventsControlDM* events)
    : QObject(road), Road(road), Events(events) {}

sql::Connection* TPatrolDispatch::Connection() const {
    return Events ? Events->MainConnection() : nullptr;
}

bool TPatrolDispatch::IsOpenEvent(int eventId) const {
    return eventId > 0 && Events && Events->Form().Is(TMainFormState::ActiveEvent) &&
           Road->CurrentEventId() == QString::number(eventId);
}

bool TPatrolDispatch::AssignedToDriver(qint64 eventId) const {
    sql::Connection* db = Connection();
    if (!db)
        return false;
    try {
        // The WHERE on NE drops drivers without a matching event row, so the LEFT JOIN works as an
        // inner one: an event whose AssignedDriverId is null finds nothing.
        return SQLHasRecords(QStringLiteral("SELECT ND.[id] FROM nedu.dbo.[NavigatorDrivers] ND\n"
                                            "LEFT JOIN nedu.dbo.[NavigatorEvents] NE ON "
                                            "NE.[AssignedDriverId] = ND.[id]\n"
                                            "WHERE NE.[OrvexEventId] = :id"),
                             db, {{QStringLiteral("id"), eventId}});
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Patrol] Reading the driver assignment of event %1 failed: %2")
                       .arg(eventId)
                       .arg(QString::fromUtf8(e.what())));
        return false;
    }
}

void TPatrolDispatch::NavCancelAssignmentProc() {
    // One press of Cancel can lead here twice: the box emits Cancelled for the click and again in
    // done() while it is still armed.
    if (IPatrolAssignment* library = Assignment.Get())
        library->CancelAssignment();
}

void TPatrolDispatch::NavReEnableWindowProc() {
    if (IPatrolAssignment* library = Assignment.Get())
        library->ReEnableWindow();
}

void TPatrolDispatch::SendDriverBtnClick() {
    TEventCardFra* card = Road->Card();
    const TEventCardData& data = card->Shown();
    qint64 eventId = 0;
    if (data.IsEmpty() || !EventIdOf(data.Field("id_"), &eventId))
        return;
    const QVariant city = data.Event.value(QStringLiteral("CityID"));
    // -1 stands for an event without a city, as 0 below does for a user id that is not a number.
    const int region = city.isNull() ? -1 : city.toInt();
    bool ok = false;
    const int userId = Events->CurrentUserId().toInt(&ok);
    IPatrolAssignment* library = Assignment.Get();
    if (!library)
        return;
    // A callback may run inside AssignEvent. If Callbacks goes from 4 to 5 there, its
    // Blocker.Close() has already passed, and a box shown afterwards would have no answer left to
    // close it.
    const int before = Callbacks;
    if (!library->AssignEvent(int(eventId), ok ? userId : 0, region))
        return;
    if (Callbacks != before)
        return; // the library has answered already: nothing to wait for
    Blocker.Show(Tr(QStringLiteral("selectOrCancelDriver")), Tr(QStringLiteral("cancelEvent")),
                 this, &TPatrolDispatch::NavCancelAssignmentProc,
                 &TPatrolDispatch::NavReEnableWindowProc, card->window());
}

void TPatrolDispatch::UpdateDriverButtons(const QString& eventId) {
    qint64 id = 0;
    if (!EventIdOf(eventId, &id))
        return;
    // An event with a driver assigned in the library is finished through the library.
    if (AssignedToDriver(id)) {
        // Noted while the row still exists, so that NavEventFinished accepts the event later.
        SeenAssigned.insert(id);
        Road->Card()->HoldFinishForDispatch();
    }
}

void TPatrolDispatch::NavEventAssigned(int EventId) {
    ++Callbacks;
    // Close disarms the box first, so this answer is not followed by a CancelAssignment.
    Blocker.Close();
    if (EventId <= 0)
        return;
    SeenAssigned.insert(EventId);
    // The event goes back to the active list; the library has it from now on.
    if (IsOpenEvent(EventId) && Road->Card()->CanRepeat())
        Road->RepeatBtnClick();
}

void TPatrolDispatch::NavEventCancelled(int EventId) {
    ++Callbacks;
    Blocker.Close();
    if (IsOpenEvent(EventId))
        UpdateDriverButtons(QString::number(EventId));
}

void TPatrolDispatch::NavEventFinished(int EventId) {
    ++Callbacks;
    Blocker.Close();
    // Only an event the library has (or had) assigned to a driver is archived on its word.
    if (EventId <= 0 || !(AssignedToDriver(EventId) || SeenAssigned.contains(EventId))) {
        ProgramLog(QStringLiteral("[Patrol] The dispatch window finished event %1, which is not "
                                  "assigned to a driver: it stays as it is.")
                       .arg(EventId));
        return;
    }
    const bool open = IsOpenEvent(EventId);
    const TEventCardData& data = Road->Card()->Shown();
    // Copied before the finish, which may change what the card shows. The names belong to the
    // finished event only when open is true, and only then are they used.
    const QStringList names = {data.Field("objectnr"), data.Field("objectname"),
                               data.Field("eventname")};
    const TCloseResult result = Road->FinishAssignedEvent(QString::number(EventId));
    // Forgotten whatever the result: a repeated report then counts only if the table still shows a
    // driver.
    SeenAssigned.remove(EventId);
    if (open && result == TCloseResult::Closed)
        ShowMessageBox(Road->Card()->Boxes(),
                       Fill(Tr(QStringLiteral("eventFinishedFromManager")), names),
                       Tr(QStringLiteral("attention")), miWarning, Road->Card()->window(), mbOk);
}
