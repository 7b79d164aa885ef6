// The event data module's status changes and server requests: thin bindings of the status
// engine to the program's connection, server link and session.
#include "EventsControlDM.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "WireText.h"

#include "crash/crash.h"

namespace {
// The desk the data module's status engine works for: the module's connection and kept locks,
// the server link, the session, and the crash reporter for failures nobody is shown.
class TDMStatusDesk : public IEventStatusDesk {
public:
    // Keeps nothing but the module pointer. Connection, options, user and kept locks are asked for
    // at each call, so an engine created once works with their current values.
    explicit TDMStatusDesk(TEventsControlDM* events) : Events(events) {}
    sql::Connection* Connection() override {
        return Events->MainConnection();
    }
    bool Send(const QString& line) override {
        TConnectionsModule* module = Events->Module();
        // Without a connections module the send counts as failed, the same answer as a command
        // that could not be sent.
        return module && module->SendCommand(line);
    }
    QString UserId() const override {
        return Events->CurrentUserId();
    }
    QString UserName() const override { return Events->UserName(); }
    bool LockSingleEvent() const override { return Events->Options().LockSingleEvent(); }
    QList<qint64> KeptLocks() const override {
        return Events->KeptLocks();
    }
    void Report(const QString& kind, const QString& message) override {
        crash::reportHandled(kind, message);
    }

private:
    TEventsControlDM* Events;
};

// The status engine with the desk it works for.
class TDMStatusChanger : private TDMStatusDesk, public TEventStatusChanger {
public:
    // The order of the bases matters: the desk is constructed first, so the engine receives a
    // pointer to a finished object, and it is destroyed last, after the engine that uses it.
    explicit TDMStatusChanger(TEventsControlDM* events)
        : TDMStatusDesk(events), TEventStatusChanger(this) {}
};
} // namespace

TEventStatusChanger& TEventsControlDM::StatusChanger() {
    // Created at first use and then kept, so all status calls of this module go through one engine
    // and one desk.
    if (!FStatusChanger)
        FStatusChanger = std::make_unique<TDMStatusChanger>(this);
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

// For callers that know the object by receiver, line, subgroup and number instead of its id. All
// four are strings, so the compiler does not notice arguments in the wrong order.
TStatusResult TEventsControlDM::SetObjectEventsToArchive(const QString& receiver,
                                                         const QString& line,
                                                         const QString& subgroup,
                                                         const QString& objectNr) {
    return StatusChanger().SetObjectEventsToArchive(receiver, line, subgroup, objectNr);
}

void TEventsControlDM::ReloadEventLocking() {
    // The locking option must be loaded before the two refreshes, or the lists would be read again
    // under the previous mode.
    Options().LoadEventLocking(MainConnection());
    RefreshNewEvents(true);
    RefreshActiveEvents(true);
}

bool TEventsControlDM::CanRead(const QString& eventId) {
    // With no connections module the answer is false, so the event counts as refused rather than
    // free to open.
    return FModule && FModule->CanRead(eventId);
}

void TEventsControlDM::FinishedReading(const QString& eventId, const QString& how) {
    if (FModule)
        FModule->SendCommand(QStringLiteral("FinishedReading_") + WireField::Plain(eventId) + u'_' +
                             WireField::Plain(CurrentUserId()) + u'_' + how);
}
