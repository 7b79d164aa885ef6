/*
 * Decides whether an event picked from the new, active or archive list may be opened, and opens
 * it. A live event passes the checks of rights, link, locks and forward notices, then needs the
 * server's approval and the change to taken before the card is filled; an archived one is only
 * shown. OpeningEvent stays set while a live event is being opened, so that a second attempt
 * during a wait is dropped. If the card cannot be filled after a successful take, the event is
 * given back.
 */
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
    // Refers to the opener's own flag, so the guard must not outlive the opener.
    bool& Flag;
    bool Keep = false;
};

} // namespace

TEventOpener::TEventOpener(TEventStatusChanger* changer, IEventDesk* desk,
                           const TEventRoadServices& services)
    : Changer(changer), Desk(desk), Services(services) {}

// The spacing is made uniform because the result serves as a key for forward notices: "12-3- 4-0"
// becomes "12 - 3 - 4". A number with fewer than three parts keeps those it has.
QString TEventOpener::ObjectNumberWithoutSubgroup(const QString& objectNr) {
    QStringList parts = objectNr.split(u'-');
    for (QString& part : parts)
        part = part.trimmed();
    return parts.mid(0, 3).join(QStringLiteral(" - "));
}

TOpenResult TEventOpener::Open(TSource source, TEventRow row, bool byMouse) {
    LastError.clear();
    // An Enter or double click that arrives while another opening is waiting ends here, before it
    // can touch the card or the desk state.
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
    // CloseOpenEvent must run first because it changes the state tested after it. Its result alone
    // is not enough: for an archived card it returns true without looking at the state.
    return Desk->CloseOpenEvent() && Desk->FormState() != TFormState::ActiveEvent &&
           Desk->FormState() != TFormState::ArchiveEvent;
}

TOpenResult TEventOpener::ReadAndTake(const TEventRow& row) {
    // The row was copied before this wait; what the server approves is what is taken.
    if (!Services.Link->CanRead(row.Id))
        return TOpenResult::Refused;
    // The open card is closed only after the server has agreed, so a refusal leaves the operator's
    // current event undisturbed.
    if (!CardFree())
        return TOpenResult::Ignored;
    // The desk counts as occupied during the status change; a failed take sets it back to empty
    // below.
    Desk->SetFormState(TFormState::ActiveEvent);
    const TStatusResult result = Changer->SetEventStatus(row.Id, esTaken, rlNew | rlActive);
    if (result == TStatusResult::Ok)
        return TOpenResult::Opened;
    LastError = Changer->LastError;
    Desk->SetFormState(TFormState::Empty);
    // When another operator was quicker the message names the event code; otherwise it carries the
    // error text of the status change.
    Services.Messages->Warn(result == TStatusResult::NotAvailable
                                ? QStringLiteral("EventTakenByOther")
                                : QStringLiteral("EventTakeFailed"),
                            result == TStatusResult::NotAvailable ? row.EventCode : LastError);
    Services.Lists->RefreshOpenLists();
    return TOpenResult::NotTaken;
}

TOpenResult TEventOpener::OpenNew(const TEventRow& row, bool byMouse) {
    if (!Services.Session->MayOpenEvents()) {
        Services.Messages->Log(
            QStringLiteral("Tried to open event (NEW) without activated user right."));
        return TOpenResult::Ignored;
    }
    if (Services.Session->UserType() == 1) {
        Services.Messages->Log(QStringLiteral("Technician tried to open the event (NEW)."));
        return TOpenResult::Ignored;
    }
    if (!Services.Link->Connected())
        return TOpenResult::NoLink;
    // Opening the event already on the card would first close it through CardFree and so hand it
    // back.
    if (row.Id.isEmpty() || row.Id == Desk->ShownEventId())
        return TOpenResult::Ignored;
    // From here on each return clears the flag through the destructor, except for a late test,
    // which sets Keep.
    TBusy busy(OpeningEvent);

    const QString number = ObjectNumberWithoutSubgroup(row.ObjectNr);
    // New events are checked by object number, whatever the locking mode.
    if (Services.Notices->Contains(number)) {
        Services.Messages->Warn(QStringLiteral("ObjectIsBeingForwarded"), number);
        return TOpenResult::Forwarding;
    }
    if (row.Locked) {
        // The requester is optional; with none connected nobody is asked, and the event is still
        // not opened.
        if (IEventRequester* requests = Requests.Get())
            requests->RequestPath(row);
        return TOpenResult::Requested;
    }
    if (const TOpenResult taken = ReadAndTake(row); taken != TOpenResult::Opened)
        return taken;
    // A late test fills no card: the test-time dialog follows once the events tab is shown,
    // and the opening stays busy until that dialog has closed (the window clears the flag).
    const bool lateTest = row.EventSource == 6;
    if (lateTest) {
        busy.Keep = true;
        Desk->StartLateTest(row.Id);
    } else if (!Desk->ShowEvent(row.Id, CurrentDb)) {
        return GiveBack(row);
    }
    // User type 0 is the operator; other users and events not marked for sound leave the alarm as
    // it is.
    if (Services.Session->UserType() == 0 && row.PlaySound)
        Sound(row, byMouse);
    return lateTest ? TOpenResult::LateTest : TOpenResult::Opened;
}

TOpenResult TEventOpener::OpenActive(const TEventRow& row) {
    if (!Services.Link->Connected()) {
        Services.Messages->Warn(QStringLiteral("ConnectToServerToContinue"), QString());
        return TOpenResult::NoLink;
    }
    if (!Services.Session->MayOpenEvents()) {
        Services.Messages->Log(
            QStringLiteral("Tried to open event (Active) without activated user right."));
        return TOpenResult::Ignored;
    }
    if (Services.Session->UserType() == 1) {
        Services.Messages->Log(QStringLiteral("Technician tried to open the event (Active)."));
        return TOpenResult::Ignored;
    }
    if (row.Id.isEmpty() || row.Id == Desk->ShownEventId())
        return TOpenResult::Ignored;
    TBusy busy(OpeningEvent);
    if (row.Locked) {
        if (IEventRequester* requests = Requests.Get())
            requests->RequestPath(row);
        return TOpenResult::Requested;
    }
    // Notices are keyed by event id under single-event locking and by object number otherwise, the
    // same choice TEventRequest makes when it adds one. With single-event locking, a notice for
    // one event therefore does not block others of the same object.
    const bool single = Services.Session->LockSingleEvent();
    if (!single && Services.Notices->Contains(row.ObjectNrNoSub)) {
        Services.Messages->Warn(QStringLiteral("ObjectIsBeingForwarded"), row.ObjectNr);
        return TOpenResult::Forwarding;
    }
    if (single && Services.Notices->Contains(row.Id)) {
        Services.Messages->Warn(QStringLiteral("EventIsBeingForwarded"), row.EventCode);
        return TOpenResult::Forwarding;
    }
    // An event shown as taken is left alone, before the server is asked or the open card is
    // closed.
    if (row.Status == esTaken)
        return TOpenResult::Ignored;
    if (const TOpenResult taken = ReadAndTake(row); taken != TOpenResult::Opened)
        return taken;
    if (!Desk->ShowEvent(row.Id, CurrentDb))
        return GiveBack(row);
    return TOpenResult::Opened;
}

TOpenResult TEventOpener::OpenArchive(const TEventRow& row) {
    if (!Services.Link->Connected()) {
        Services.Messages->Warn(QStringLiteral("ConnectToServerToContinue"), QString());
        return TOpenResult::NoLink;
    }
    if (row.Id.isEmpty() || !CardFree())
        return TOpenResult::Ignored;
    // Nothing is taken from the archive, so a card that cannot be filled needs only the state
    // reset and no give-back.
    Desk->SetFormState(TFormState::ArchiveEvent);
    if (!Desk->ShowEvent(row.Id, ArchiveDb)) {
        Desk->SetFormState(TFormState::Empty);
        return TOpenResult::CardFailed;
    }
    return TOpenResult::Opened;
}

TOpenResult TEventOpener::GiveBack(const TEventRow& row) {
    // Taken but not shown: nobody could work it, so it goes back to the active list (as
    // Repeat would) and the desk is free again.
    if (Changer->SetEventStatus(row.Id, esRepeated, rlNew | rlActive) == TStatusResult::Failed)
        Services.Messages->Log(
            QStringLiteral("Event %1 could not be given back: %2").arg(row.Id, Changer->LastError));
    // Runs even if the give-back failed, so the desk is not left occupied by an event it does not
    // show.
    Desk->SetFormState(TFormState::Empty);
    Services.Lists->RefreshOpenLists();
    return TOpenResult::CardFailed;
}

void TEventOpener::Sound(const TEventRow& row, bool byMouse) {
    if (byMouse)
        Services.Lists->StopSound();
    else
        Services.Lists->ArmSound(row.Sound);
}
