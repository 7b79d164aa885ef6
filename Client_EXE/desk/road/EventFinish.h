#pragma once

#include "EventRoadServices.h"
#include "EventStatus.h"

#include <QDateTime>
#include <QString>

// The reminder box of the card as the operator left it.
struct TReminderChoice {
    bool On = false;
    bool After = true; // remind after Hours and Minutes; else at At
    int Hours = 0;     // 0..72
    int Minutes = 0;   // 0..59
    QDateTime At;
};

// The reminder time for the choice, reckoned from the server clock; invalid when the delay is
// below one second or the time is not after the server clock ("WrongEnteredTime").
QDateTime ReminderTime(const TReminderChoice& choice, const QDateTime& serverNow);

enum class TCloseResult {
    Closed,    // the card may close
    WrongTime, // the reminder time was refused; nothing written, the card stays open
    Failed,    // the status change or move failed; the card stays open (see LastError)
};

// Finish and Repeat of the event in the card: the action taken, the reminder, the patrol
// driver's release, the status change and the notice to the server.
class TEventCloser {
public:
    // The database, the server link (its clock included) and the operator's id come from the
    // services.
    TEventCloser(TEventStatusChanger* changer, const TEventRoadServices& services);

    // status is the card's status_ ("3" for a taken event; anything else only records the
    // action, which matches no row for an archived event). action < 0: none selected.
    TCloseResult Finish(const QString& eventId, const QString& status, int action,
                        const TReminderChoice& reminder, bool driverHeld);
    TCloseResult Repeat(const QString& eventId, int action);

    // "FinishedReading_" + event id + "_" + user id + "_" + how.
    void FinishedReading(const QString& eventId, const QString& how);

    QString LastError;
    // The last Finish sent "ReleaseDriver_" (the driver's buttons go disabled).
    bool DriverReleased = false;

private:
    void SetAction(const QString& eventId, int action);
    bool WriteReminder(const QString& eventId, const QDateTime& at, QVariantList* previous);
    void RestoreReminder(const QString& eventId, const QVariantList& previous);

    TEventStatusChanger* Changer;
    TEventRoadServices Services;
};
