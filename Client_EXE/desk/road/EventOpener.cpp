#include "EventOpener.h"

#include <QStringList>

namespace {

const QString CurrentDb = QStringLiteral("nedu.dbo.");
const QString ArchiveDb = QStringLiteral("nedu_archive.dbo.");

// Clears the busy flag however the opener ends, unless told to keep it.
struct TBusy {
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() {
        if (!Keep)
            Flag = false;
    }
    bool& Flag;
    bool Keep = false;
};

} // namespace

TEventOpener::TEventOpener(TContext context) : Ctx(std::move(context)) {}

QString TEventOpener::ObjectNumberWithoutSubgroup(const QString& objectNr) {
    QStringList parts = objectNr.split(u'-');
    for (QString& part : parts)
        part = part.trimmed();
    return parts.mid(0, 3).join(QStringLiteral(" - "));
}

TOpenResult TEventOpener::Open(TSource source, TEventRow row, bool byMouse) {
    LastError.clear();
    if (OpeningEvent)
        return TOpenResult::Ignored;
    switch (source) {
    case FromNew:
        return OpenNew(row, byMouse);
    case FromActive:
        return OpenActive(row);
    case FromArchive:
        return OpenArchive(row);
    }
    return TOpenResult::Ignored;
}

// Status 3 for this operator. A refused take leaves the card empty and the lists re-read.
bool TEventOpener::CardFree() {
    return Ctx.CloseOpenEvent() && Ctx.GetFormState() != TFormState::ActiveEvent &&
           Ctx.GetFormState() != TFormState::ArchiveEvent;
}

TOpenResult TEventOpener::ReadAndTake(const TEventRow& row) {
    // The row was copied before this wait; what the server approves is what is taken.
    if (!Ctx.CanRead(row.Id))
        return TOpenResult::Refused;
    if (!CardFree())
        return TOpenResult::Ignored;
    Ctx.SetFormState(TFormState::ActiveEvent);
    const TStatusResult result = Ctx.Changer->SetEventStatus(row.Id, esTaken, rlNew | rlActive);
    if (result == TStatusResult::Ok)
        return TOpenResult::Opened;
    LastError = Ctx.Changer->LastError;
    Ctx.SetFormState(TFormState::Empty);
    Ctx.Warn(result == TStatusResult::NotAvailable ? QStringLiteral("EventTakenByOther")
                                                   : QStringLiteral("EventTakeFailed"),
             result == TStatusResult::NotAvailable ? row.EventCode : LastError);
    if (Ctx.ListsChanged)
        Ctx.ListsChanged();
    return TOpenResult::NotTaken;
}

TOpenResult TEventOpener::OpenNew(const TEventRow& row, bool byMouse) {
    if (!Ctx.MayOpen()) {
        Ctx.Log(QStringLiteral("Tried to open event (NEW) without activated user right."));
        return TOpenResult::Ignored;
    }
    if (Ctx.UserType() == 1) {
        Ctx.Log(QStringLiteral("Technician tried to open the event (NEW)."));
        return TOpenResult::Ignored;
    }
    if (!Ctx.LinkConnected())
        return TOpenResult::NoLink;
    if (row.Id.isEmpty() || row.Id == Ctx.ShownEventId())
        return TOpenResult::Ignored;
    TBusy busy(OpeningEvent);

    const QString number = ObjectNumberWithoutSubgroup(row.ObjectNr);
    if (Ctx.NoticeExists(number)) {
        Ctx.Warn(QStringLiteral("ObjectIsBeingForwarded"), number);
        return TOpenResult::Forwarding;
    }
    if (row.Locked) {
        Ctx.RequestPath(row);
        return TOpenResult::Requested;
    }
    if (const TOpenResult taken = ReadAndTake(row); taken != TOpenResult::Opened)
        return taken;
    // A late test fills no card: the test-time dialog follows once the events tab is shown,
    // and the opening stays busy until that dialog has closed (the window clears the flag).
    const bool lateTest = row.EventSource == 6;
    if (lateTest) {
        busy.Keep = true;
        Ctx.StartLateTest(row.Id);
    } else if (!Ctx.PrepareEventData(row.Id, CurrentDb)) {
        return GiveBack(row);
    }
    if (Ctx.UserType() == 0 && row.PlaySound && Ctx.Sound)
        Ctx.Sound(row, byMouse);
    return lateTest ? TOpenResult::LateTest : TOpenResult::Opened;
}

TOpenResult TEventOpener::OpenActive(const TEventRow& row) {
    if (!Ctx.LinkConnected()) {
        Ctx.Warn(QStringLiteral("ConnectToServerToContinue"), QString());
        return TOpenResult::NoLink;
    }
    if (!Ctx.MayOpen()) {
        Ctx.Log(QStringLiteral("Tried to open event (Active) without activated user right."));
        return TOpenResult::Ignored;
    }
    if (Ctx.UserType() == 1) {
        Ctx.Log(QStringLiteral("Technician tried to open the event (Active)."));
        return TOpenResult::Ignored;
    }
    if (row.Id.isEmpty() || row.Id == Ctx.ShownEventId())
        return TOpenResult::Ignored;
    TBusy busy(OpeningEvent);
    if (row.Locked) {
        Ctx.RequestPath(row);
        return TOpenResult::Requested;
    }
    const bool single = Ctx.LockSingleEvent();
    if (!single && Ctx.NoticeExists(row.ObjectNrNoSub)) {
        Ctx.Warn(QStringLiteral("ObjectIsBeingForwarded"), row.ObjectNr);
        return TOpenResult::Forwarding;
    }
    if (single && Ctx.NoticeExists(row.Id)) {
        Ctx.Warn(QStringLiteral("EventIsBeingForwarded"), row.EventCode);
        return TOpenResult::Forwarding;
    }
    if (row.Status == esTaken)
        return TOpenResult::Ignored;
    if (const TOpenResult taken = ReadAndTake(row); taken != TOpenResult::Opened)
        return taken;
    if (!Ctx.PrepareEventData(row.Id, CurrentDb))
        return GiveBack(row);
    return TOpenResult::Opened;
}

TOpenResult TEventOpener::OpenArchive(const TEventRow& row) {
    if (!Ctx.LinkConnected()) {
        Ctx.Warn(QStringLiteral("ConnectToServerToContinue"), QString());
        return TOpenResult::NoLink;
    }
    if (row.Id.isEmpty() || !CardFree())
        return TOpenResult::Ignored;
    Ctx.SetFormState(TFormState::ArchiveEvent);
    if (!Ctx.PrepareEventData(row.Id, ArchiveDb)) {
        Ctx.SetFormState(TFormState::Empty);
        return TOpenResult::CardFailed;
    }
    return TOpenResult::Opened;
}

TOpenResult TEventOpener::GiveBack(const TEventRow& row) {
    // Taken but not shown: nobody could work it, so it goes back to the active list (as
    // Repeat would) and the desk is free again.
    if (Ctx.Changer->SetEventStatus(row.Id, esRepeated, rlNew | rlActive) == TStatusResult::Failed)
        Ctx.Log(QStringLiteral("Event %1 could not be given back: %2")
                    .arg(row.Id, Ctx.Changer->LastError));
    Ctx.SetFormState(TFormState::Empty);
    if (Ctx.ListsChanged)
        Ctx.ListsChanged();
    return TOpenResult::CardFailed;
}
