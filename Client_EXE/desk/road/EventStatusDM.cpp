// The event data module's status changes and server requests: thin bindings of the status
// engine to the program's connection, server link and session.
#include "EventsControlDM.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "Session.h"
#include "ConnectionsModule.h"
#include "Options.h"
#include "SQLHelpers.h"
#include "WireText.h"

#include "crash/crash.h"

TEventStatusChanger& TEventsControlDM::StatusChanger() {
    if (!FStatusChanger) {
        TEventStatusChanger::TContext c;
        c.Connection = [this] { return MainConnection ? MainConnection() : nullptr; };
        c.Send = [](const QString& line) {
            return ConnectionsModule && ConnectionsModule->SendCommand(line);
        };
        c.UserId = [this] { return CurrentUserId ? CurrentUserId() : ::CurrentUserId; };
        c.UserName = [] { return CurrentUserName; };
        c.LockSingleEvent = [] { return LockSingleEvent; };
        c.Report = [](const QString& kind, const QString& message) {
            crash::reportHandled(kind, message);
        };
        c.KeptLocks = [this] { return KeptLocks ? KeptLocks() : QList<qint64>(); };
        FStatusChanger = std::make_unique<TEventStatusChanger>(std::move(c));
    }
    return *FStatusChanger;
}

TStatusResult TEventsControlDM::SetEventStatus(const QString& eventId, int status,
                                               int refreshBits) {
    return StatusChanger().SetEventStatus(eventId, status, refreshBits);
}

void TEventsControlDM::SendRefreshCommand(int refreshBits) {
    StatusChanger().SendRefreshCommand(refreshBits);
}

TStatusResult TEventsControlDM::SetEventsToArchive(const QString& classifier,
                                                   const QString& eventCode, const QString& zone) {
    return StatusChanger().SetEventsToArchive(classifier, eventCode, zone);
}

TStatusResult TEventsControlDM::SetObjectEventsToArchive(const QString& objectId) {
    return StatusChanger().SetObjectEventsToArchive(objectId);
}

TStatusResult TEventsControlDM::SetObjectEventsToArchive(const QString& receiver,
                                                         const QString& line,
                                                         const QString& subgroup,
                                                         const QString& objectNr) {
    return StatusChanger().SetObjectEventsToArchive(receiver, line, subgroup, objectNr);
}

void TEventsControlDM::ReloadEventLocking() {
    LoadEventLocking(MainConnection ? MainConnection() : nullptr);
    RefreshNewEvents(true);
    RefreshActiveEvents(true);
}

bool TEventsControlDM::CanRead(const QString& eventId) {
    return ConnectionsModule && ConnectionsModule->CanRead(eventId);
}

void TEventsControlDM::FinishedReading(const QString& eventId, const QString& how) {
    if (ConnectionsModule)
        ConnectionsModule->SendCommand(
            QStringLiteral("FinishedReading_") + WireField::Plain(eventId) + u'_' +
            WireField::Plain(CurrentUserId ? CurrentUserId() : ::CurrentUserId) + u'_' + how);
}
