/*
 * Closes the event on the card in one of two ways: archived, with or without a reminder, or handed
 * back as repeated. Both ways mix direct updates of the events table, a status change through the
 * shared changer and text messages over the server link, and the order of these steps matters.
 * Reminder columns are written before the archive move and put back if that move fails. The
 * outcome is the return value, while LastError carries the error text for the caller to show.
 */
#include "EventFinish.h"

#include "sql/Connection.h"

namespace {

// Surrounding blanks are accepted, so " 42 " gives 42, while "", "abc", "0" and "-5" are refused.
// The target is overwritten even on refusal, so use it only after a true result.
bool IsId(const QString& text, qint64* id) {
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    return ok && *id > 0;
}

} // namespace

QDateTime ReminderTime(const TReminderChoice& choice, const QDateTime& serverNow) {
    if (choice.After) {
        qint64 delay = 0;
        // Negative parts count as zero, and the cast comes before the multiplication so that the
        // product is reckoned in 64 bits. One hour and 30 minutes give 3600 + 1800 = 5400 seconds.
        if (choice.Hours > 0)
            delay += qint64(choice.Hours) * 3600;
        if (choice.Minutes > 0)
            delay += qint64(choice.Minutes) * 60;
        // An empty delay gives an invalid time, which Finish turns into WrongTime.
        return delay < 1 ? QDateTime() : serverNow.addSecs(delay);
    }
    // The comparison is strict: a time equal to the server clock is refused as well.
    return choice.At.isValid() && choice.At > serverNow ? choice.At : QDateTime();
}

TEventCloser::TEventCloser(TEventStatusChanger* changer, const TEventRoadServices& services)
    : Changer(changer), Services(services) {}

void TEventCloser::FinishedReading(const QString& eventId, const QString& how) {
    qint64 id = 0;
    if (!IsId(eventId, &id))
        return;
    // The last two values are filled in together, so a percent sign in the user id is not taken
    // for a place marker. Event 42, user 7 and "Finish" give "FinishedReading_42_7_Finish".
    Services.Link->Send(
        QStringLiteral("FinishedReading_%1_%2_%3").arg(id).arg(Services.Session->UserId(), how));
}

void TEventCloser::SetAction(const QString& eventId, int action) {
    sql::Connection* db = Services.Lists->MainConnection();
    qint64 id = 0;
    // A negative action leaves the stored one untouched, while 0 is written like any other value.
    if (action < 0 || !db || !IsId(eventId, &id))
        return;
    try {
        db->exec(QStringLiteral("UPDATE events SET action = :action WHERE id = :id"),
                 {{QStringLiteral("action"), action}, {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        // The failure is only noted here and not returned, so the closing goes on without the
        // action.
        LastError = QString::fromUtf8(e.what());
    }
}

bool TEventCloser::WriteReminder(const QString& eventId, const QDateTime& at,
                                 QVariantList* previous) {
    sql::Connection* db = Services.Lists->MainConnection();
    qint64 id = 0;
    if (!db || !IsId(eventId, &id))
        return false;
    const sql::Params key = {{QStringLiteral("id"), id}};
    // The old values must be read before the update overwrites them. RestoreReminder picks them by
    // position, 0 to 5, so the column order here and there must change together.
    try {
        *previous = db->queryFirst(QStringLiteral("SELECT remindattime, Reminder, Remind, "
                                                  "RemindFromTime, addedtoarchivetime, selectable "
                                                  "FROM events WHERE id = :id"),
                                   key)
                        .row(0).toList();
        // The status stays as it is: the move writes 2, and a failed move must leave the
        // event in the lists.
        db->exec(QStringLiteral("UPDATE events SET remindattime = :at, Reminder = 'Yes', "
                                "Remind = 'Yes', RemindFromTime = GETDATE(), "
                                "addedtoarchivetime = GETDATE(), selectable = 1 WHERE id = :id"),
                 {{QStringLiteral("at"), at}, {QStringLiteral("id"), id}});
        return true;
    } catch (const std::exception& e) {
        LastError = QString::fromUtf8(e.what());
        return false;
    }
}

void TEventCloser::RestoreReminder(const QString& eventId, const QVariantList& previous) {
    sql::Connection* db = Services.Lists->MainConnection();
    qint64 id = 0;
    // The size check protects the fixed indexes below.
    if (!db || !IsId(eventId, &id) || previous.size() < 6)
        return;
    try {
        db->exec(QStringLiteral("UPDATE events SET remindattime = :a, Reminder = :b, Remind = :c, "
                                "RemindFromTime = :d, addedtoarchivetime = :e, selectable = :f "
                                "WHERE id = :id"),
                 {{QStringLiteral("a"), previous[0]},
                  {QStringLiteral("b"), previous[1]},
                  {QStringLiteral("c"), previous[2]},
                  {QStringLiteral("d"), previous[3]},
                  {QStringLiteral("e"), previous[4]},
                  {QStringLiteral("f"), previous[5]},
                  {QStringLiteral("id"), id}});
    } catch (const std::exception&) {
        // The event row may be gone; nothing more to restore.
    }
}

TCloseResult TEventCloser::Finish(const QString& eventId, const QString& status, int action,
                                  const TReminderChoice& reminder, bool driverHeld) {
    // Both results describe the current call only, so what an earlier Finish left must go first.
    LastError.clear();
    DriverReleased = false;
    // The action has to be written before the move: afterwards the event has no row in events and
    // the update would match nothing.
    SetAction(eventId, action);
    if (status.trimmed() != QLatin1String("3"))
        return TCloseResult::Closed;

    QVariantList previous;
    bool reminded = false;
    if (reminder.On) {
        // Delay and comparison both use the server clock, so a desk clock that runs wrong does not
        // shift the reminder.
        const QDateTime at = ReminderTime(reminder, Services.Link->ServerNow());
        if (!at.isValid())
            return TCloseResult::WrongTime;
        if (!WriteReminder(eventId, at, &previous))
            return TCloseResult::Failed;
        reminded = true;
    }
    qint64 id = 0;
    if (driverHeld && IsId(eventId, &id)) {
        Services.Link->Send(QStringLiteral("ReleaseDriver_%1").arg(id));
        DriverReleased = true;
    }

    const TStatusResult moved = Changer->SetEventStatus(eventId, esArchived, rlAll);
    if (moved == TStatusResult::NotAvailable) {
        // Already gone from the list (archived elsewhere): nothing is left to hold open.
        LastError = Changer->LastError;
        return TCloseResult::Closed;
    }
    if (moved != TStatusResult::Ok) {
        LastError = Changer->LastError;
        // Only values this call has overwritten are put back; without a reminder the saved list is
        // empty.
        if (reminded)
            RestoreReminder(eventId, previous);
        return TCloseResult::Failed;
    }
    // The server reminds of an event only once it is in the archive.
    if (reminded && IsId(eventId, &id))
        Services.Link->SendConfirmed(QStringLiteral("AddToRemindersList_%1").arg(id));
    FinishedReading(eventId, reminder.On ? QStringLiteral("Remind") : QStringLiteral("Finish"));
    return TCloseResult::Closed;
}

TCloseResult TEventCloser::Repeat(const QString& eventId, int action) {
    LastError.clear();
    qint64 id = 0;
    if (!IsId(eventId, &id))
        return TCloseResult::Closed;
    const TStatusResult result = Changer->SetEventStatus(eventId, esRepeated, rlNew | rlActive);
    if (result != TStatusResult::Ok) {
        LastError = Changer->LastError;
        if (result != TStatusResult::NotAvailable)
            return TCloseResult::Failed;
        // An event that left the list or went to another operator is no longer this card's, and
        // the server must not keep this desk as its reader: the new holder could not open it.
        FinishedReading(eventId, QStringLiteral("Repeat"));
        return TCloseResult::Closed;
    }
    // Unlike in Finish, the action follows the status change: the event stays in events, and a
    // failed change leaves its action as it was.
    SetAction(eventId, action);
    FinishedReading(eventId, QStringLiteral("Repeat"));
    return TCloseResult::Closed;
}
