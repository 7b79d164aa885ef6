/*
 * Joins the event lists, the event card and the main window. A key press or click is turned into a
 * snapshot of the list row for the opener, while the card's buttons pass its fields to the closer;
 * the results decide whether the card closes, stays or shows a message. TEventRoad is also the
 * desk the opener calls back, so one opening can close the previous card and fill the next. Card,
 * form state and CardEventId have to change together. A late test bypasses the card and ends in
 * ShowLateTest.
 */
#include "EventRoad.h"

#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventsControlDM.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "StationData.h"

#include "ProgramLog.h"
#include "sql/Connection.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

// Copies the fields by name, so that a list refresh during a later wait cannot change which event
// is opened. A row out of range, such as -1 for no selection, gives a row with an empty Id, which
// the opener does not open.
TEventRow CaptureEventRow(const TEventListModel& list, int row) {
    TEventRow r;
    if (row < 0 || row >= list.RowCount())
        return r;
    const auto text = [&](const char* field) {
        return list.Value(row, QString::fromLatin1(field)).toString();
    };
    r.Id = text("id_");
    r.Status = text("status_").toInt();
    r.Locked = text("locked_") == QLatin1String("1");
    // The lists spell this field in two ways, so the name is chosen by what the list really has.
    r.LockedBy =
        list.FieldIndex(QStringLiteral("LockedBy_")) >= 0 ? text("LockedBy_") : text("lockedby_");
    r.ObjectNr = text("objectnr");
    r.ObjectNrNoSub = text("objectnr_no_sub_");
    r.EventCode = text("eventcode");
    r.ObjectId = text("objectid_");
    r.EventSource = text("eventsource_").toInt();
    r.PlaySound = text("playsound_") == QLatin1String("Yes");
    r.Sound = text("sound_");
    return r;
}

// The opener, the closer and the lists work with the same status changer. The window becomes the
// QObject parent and so owns this object.
TEventRoad::TEventRoad(const TEventRoadParts& parts)
    : QObject(parts.Window), Window(parts.Window), WindowSide(parts.WindowSide),
      Events(parts.Events),
      FCard(parts.Card), FGrids{parts.Grids[0], parts.Grids[1], parts.Grids[2]},
      Services(parts.Services), FLink(parts.Link),
      FOpener(&parts.Events->StatusChanger(), this, parts.Services),
      FCloser(&parts.Events->StatusChanger(), parts.Services), FAutoOpen(this, parts.Services) {
    // Enter opens the grid's event; a double click is connected by the assembly.
    for (TEventGrid* grid : FGrids)
        if (grid)
            grid->installEventFilter(this);
    // The port is looked at once per call: an editor connected later shows its menu item only
    // after another call.
    ShowSMSExamplesItem();
}

TEventRoad::~TEventRoad() = default;

TFormState TEventRoad::FormState() const {
    return WindowSide->FormState();
}

void TEventRoad::SetFormState(TFormState state) {
    WindowSide->SetFormState(state);
}

bool TEventRoad::ShowEvent(const QString& id, const QString& prefix) {
    WindowSide->WidenEventPanel();
    return PrepareEventData(id, prefix);
}

void TEventRoad::OpenNewEvent(const TEventRow& row) {
    FOpener.Open(TEventOpener::FromNew, row, false);
}

// A late test goes to the archive once the test-time dialog has been shown.
void TEventRoad::StartLateTest(const QString& id) {
    WindowSide->StartLateTest(id);
}

bool TEventRoad::ObjectCardEditing() const {
    // Until the object card is built into the window, nothing is being edited.
    const IObjectCardState* card = ObjectCard.Get();
    return card && card->Editing();
}

void TEventRoad::WorkTimeAnswered(const QString& objectId, const QString& eventId, bool yes) {
    FCard->WorkTimeAnswer(objectId, eventId, yes);
}

// The argument is the new setting as text. For "0" the events related to the open one are locked
// before the settings are read again. For "1" the own locks are released after the reload, and
// only if the session then reports single-event locking.
void TEventRoad::ReloadEventLocking(const QString& argument) {
    if (argument.trimmed() == QLatin1String("0") && FormState() == TFormState::ActiveEvent &&
        !CurrentEventId().isEmpty())
        Events->StatusChanger().LockRelatedEvents(CurrentEventId());
    Events->ReloadEventLocking();
    // Single-event locking holds only taken events: this operator's whole-object locks go (his
    // pending forwards keep theirs).
    if (argument.trimmed() == QLatin1String("1") && Services.Session->LockSingleEvent())
        Events->StatusChanger().ReleaseOwnLocks();
}

// An entry for the event on the card goes to the station data, and any mark in the lists is
// cleared. An entry for another event only marks that event with the entry's image and severity.
void TEventRoad::DriverActionReceived(const QString& eventId, const TLogEntry& entry) {
    bool ok = false;
    if (eventId.toLongLong(&ok) <= 0 || !ok) {
        // The id is cut to 32 characters so that malformed text cannot swell the log.
        ProgramLog(QStringLiteral("[Drivers] A driver entry for event \"%1\" was dropped.")
                       .arg(eventId.left(32)));
        return;
    }
    if (eventId != CurrentEventId()) {
        Events->MarkDriverAction(eventId, entry.GetImageIndex(), entry.GetSeverity());
        return;
    }
    Events->ClearDriverActionMark(eventId);
    if (FLink.Station)
        FLink.Station->DoDriverAction(entry);
}

void TEventRoad::ObjectStatusUpdated(const QString& objectIds) {
    const QString objectId = FCard->Shown().Field("objectid_").trimmed();
    if (CurrentEventId().isEmpty() || objectId.isEmpty())
        return;
    // The ids must come with a comma at both ends, as in ",5,112,". Searching with the commas
    // keeps object 12 from matching 112.
    if (objectIds.contains(u',' + objectId + u','))
        FCard->FollowLists();
}

void TEventRoad::ReturnOpenEvent() {
    // Only a live event is handed back; an archived one on the card stays where it is.
    if (FormState() == TFormState::ActiveEvent && !CurrentEventId().isEmpty())
        RepeatBtnClick();
}

QString TEventRoad::CurrentEventId() const {
    // The card's id counts only while the card is visible; otherwise callers get an empty id and
    // treat the desk as showing nothing.
    return FCard->IsEventCardVisible() ? FCard->EventId() : QString();
}

TEventGrid* TEventRoad::Grid(TEventOpener::TSource source) const {
    // The source is used directly as an index, so the grids must be handed in as new, active,
    // archive.
    return FGrids[source];
}

TEventListModel* TEventRoad::List(TEventOpener::TSource source) const {
    switch (source) {
    case TEventOpener::FromNew:
        return Events->NewEvents;
    case TEventOpener::FromActive:
        return Events->ActiveEvents;
    case TEventOpener::FromArchive:
        return Events->ArchiveEvents;
    }
    return nullptr;
}

bool TEventRoad::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the one on the keypad as different keys.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (auto source :
                 {TEventOpener::FromNew, TEventOpener::FromActive, TEventOpener::FromArchive}) {
                if (watched == Grid(source)) {
                    OpenFrom(source, false);
                    // The key press is consumed, so the grid does not handle the same Enter again.
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

TOpenResult TEventRoad::OpenFrom(TEventOpener::TSource source, bool byMouse) {
    TEventListModel* list = List(source);
    if (!list)
        return TOpenResult::Ignored;
    // The row is copied now: the server's answer is awaited with the lists still refreshing.
    const TEventRow row = CaptureEventRow(*list, list->CurrentRow());
    return FOpener.Open(source, row, byMouse);
}

bool TEventRoad::PrepareEventData(const QString& id, const QString& prefix) {
    sql::Connection* db = Services.Lists->MainConnection();
    try {
        // Throwing sends a missing connection down the same path as a failed read: card cleared,
        // message shown, false returned. The opener relies on that false to give a taken event
        // back.
        if (!db)
            throw std::runtime_error("no database connection");
        FCard->ShowEvent(::PrepareEventData(*db, id, prefix));
        Events->CardEventId = id;
        // Status 2 marks an archived event, for which the driver buttons are not updated.
        if (FCard->Shown().Field("status_") != QLatin1String("2"))
            if (IDriverDispatch* drivers = Drivers.Get())
                drivers->UpdateDriverButtons(id);
        emit CardChanged();
        return true;
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Event] The card of event %1 could not be read: %2")
                       .arg(id, QString::fromUtf8(e.what())));
        FCard->Clear();
        emit CardChanged();
        Message(QStringLiteral("EventCardReadFailed"), QString::fromUtf8(e.what()));
        return false;
    }
}

// Leaves the desk ready for the next event. The card is emptied before the state becomes Empty, so
// the desk does not count as free while the old event still shows.
void TEventRoad::CloseCard() {
    FCard->Clear();
    Events->CardEventId.clear();
    emit CardChanged();
    SetFormState(TFormState::Empty);
    TEventGrid* grid = Grid(TEventOpener::FromNew);
    // The new list gets the focus so that Enter opens the next event, but only while the events
    // page is shown; otherwise the operator would lose the focus on another page.
    if (grid && grid->isVisible() && grid->isEnabled() && WindowSide->EventsPageShown())
        grid->setFocus();
    if (Events->Options().HideEventScreen())
        WindowSide->NarrowEventPanel();
    // The top new event calls again, for operators.
    if (Events->NewEvents->RowCount() > 0 && Events->UserType() == 0)
        Events->StartEventSound(false);
}

// A live event is handed back through Repeat and an archived one closed through Finish. After
// Repeat the form state tells whether it worked, since CloseCard sets it to Empty only on success.
// A live card that may not be repeated falls through to the last line and gives false.
bool TEventRoad::CloseOpenEvent() {
    if (FormState() == TFormState::ActiveEvent && FCard->CanRepeat()) {
        RepeatBtnClick();
        return FormState() == TFormState::Empty;
    }
    if (FormState() == TFormState::ArchiveEvent && FCard->CanFinish()) {
        FinishBtnClick();
        return true;
    }
    return FormState() == TFormState::Empty;
}

TCloseResult TEventRoad::FinishBtnClick() {
    Events->StopSound(false);
    const TCloseResult result = FCloser.Finish(
        FCard->EventId(), FCard->Shown().Field("status_"), FCard->SelectedAction(),
        FCard->ReminderChoice(), FLink.Station && !FLink.Station->AcquiredDriver().isEmpty());
    // Looked at before the result, because the closer sends the release ahead of the move: the
    // driver may be released even though the event stays open.
    if (FCloser.DriverReleased)
        FCard->ReleaseDriverControls();
    // A refused reminder time or a failed move keeps the card as it was, a note being written
    // included: the operator corrects it and finishes again.
    if (result == TCloseResult::WrongTime) {
        Message(QStringLiteral("WrongEnteredTime"), QString());
    } else if (result == TCloseResult::Failed) {
        Message(QStringLiteral("EventCloseFailed"), FCloser.LastError);
    } else {
        FCard->CancelNote();
        CloseCard();
    }
    return result;
}

// Archives an event without the operator pressing Finish. Status "3" is passed outright so that
// the closer goes on to the move, and the reminder box is ignored.
TCloseResult TEventRoad::FinishAssignedEvent(const QString& eventId) {
    const TReminderChoice noReminder;
    if (FormState() != TFormState::ActiveEvent || eventId != CurrentEventId()) {
        // The event is not on this card, so no action (-1) and no driver release belong to it, and
        // a failure goes to the log instead of disturbing the operator.
        const TCloseResult result =
            FCloser.Finish(eventId, QStringLiteral("3"), -1, noReminder, false);
        if (result == TCloseResult::Failed)
            ProgramLog(QStringLiteral("[Patrol] Event %1 could not be archived: %2")
                           .arg(eventId, FCloser.LastError));
        return result;
    }
    FCard->CancelNote();
    Events->StopSound(false);
    const TCloseResult result =
        FCloser.Finish(eventId, QStringLiteral("3"), FCard->SelectedAction(), noReminder,
                       FLink.Station && !FLink.Station->AcquiredDriver().isEmpty());
    if (FCloser.DriverReleased)
        FCard->ReleaseDriverControls();
    // WrongTime cannot occur without a reminder, so Failed is the only result that keeps the card
    // open.
    if (result == TCloseResult::Failed)
        Message(QStringLiteral("EventCloseFailed"), FCloser.LastError);
    else
        CloseCard();
    return result;
}

// Hands the event back for others to take. A note being written is dropped before the attempt, so
// it is gone even if the change fails and the card stays.
TCloseResult TEventRoad::RepeatBtnClick() {
    if (FCard->EventId().isEmpty())
        return TCloseResult::Closed;
    FCard->CancelNote();
    Events->StopSound(false);
    const TCloseResult result = FCloser.Repeat(FCard->EventId(), FCard->SelectedAction());
    if (result == TCloseResult::Failed)
        Message(QStringLiteral("EventCloseFailed"), FCloser.LastError);
    else
        CloseCard();
    return result;
}

// Builds the two-line description for the test-time dialog: classifier, code, zone and name above,
// the time received below. No connection, no row or a failed read gives an empty text, and the
// dialog is still shown.
QString TEventRoad::LateTestText(const QString& id) const {
    sql::Connection* db = Services.Lists->MainConnection();
    if (!db)
        return QString();
    try {
        const sql::ResultSet r = db->queryFirst(
            QStringLiteral("SELECT clasificator, eventcode, zonenumber, eventname, receivedtime "
                           "FROM events WHERE id = :id"),
            {{QStringLiteral("id"), id}});
        if (r.rowCount() == 0)
            return QString();
        const auto v = [&](const char* c) {
            return r.value(0, QString::fromLatin1(c)).toString().trimmed();
        };
        // All five values are filled in at once, so a "%1" within an event name is left as it is.
        return QStringLiteral("%1 %2 %3  %4\n%5")
            .arg(v("clasificator"), v("eventcode"), v("zonenumber"), v("eventname"),
                 sql::ResultSet::toDateTime(r.value(0, QStringLiteral("receivedtime")))
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (const std::exception& e) {
        // The dialog still comes: the event goes to the archive all the same.
        ProgramLog(QStringLiteral("[LateTest] Reading event %1 failed: %2")
                       .arg(id, QString::fromUtf8(e.what())));
        return QString();
    }
}

// Finishes what OpenNew began for a late test, which is already taken but has no card. The id is
// fetched first because ClearLateTest follows further down, and the move still needs it.
void TEventRoad::ShowLateTest() {
    const QString id = WindowSide->LateTestEventId();
    WindowSide->ShowChangeTestTime(id, LateTestText(id));
    // The dialog's buttons silence the alarm, whichever is pressed.
    Events->StopSound(false);
    // The test is archived whatever the operator chose, and every list is re-read.
    const TStatusResult moved = Events->SetEventStatus(id, esArchived, rlAll);
    WindowSide->ClearLateTest();
    SetFormState(TFormState::Empty);
    // Ends the busy time that OpenNew left running. It comes after the state is Empty, so the next
    // opening finds a free desk; without it every later opening would be ignored.
    FOpener.OpeningEvent = false;
    // Reported only after the desk is free again. An event that is no longer available needs no
    // message, since it has already left the lists.
    if (moved == TStatusResult::Failed)
        Message(QStringLiteral("EventCloseFailed"), Events->StatusChanger().LastError);
}

void TEventRoad::ShowSMSExamplesItem() {
    // Without an editor the item would only reload the server's templates: it is left out, and
    // the Data menu with it when it holds nothing else on show.
    const bool editor = SMSExamples.IsConnected();
    // The item's visibility must be set before the menu is counted, as the count depends on it.
    if (auto* item = Window->findChild<QAction*>(QStringLiteral("SMSExamplesMmi")))
        item->setVisible(editor);
    if (auto* menu = Window->findChild<QMenu*>(QStringLiteral("DataMmi"))) {
        bool shown = false;
        // Separators do not count: a menu holding nothing else is hidden.
        for (const QAction* action : menu->actions())
            shown = shown || (action->isVisible() && !action->isSeparator());
        menu->menuAction()->setVisible(shown);
    }
}

void TEventRoad::SMSExamplesMmiClick() {
    ProgramLog(QStringLiteral("SMS example form open."));
    bool stored = false;
    // Without an editor the flag stays false, so the server is not told to reload.
    if (ISMSExamplesDialog* editor = SMSExamples.Get())
        stored = editor->ShowSMSExamples();
    ProgramLog(QStringLiteral("SMS example form closed."));
    // A transaction the editor left open on the main connection ends here.
    CommitTransaction(Services.Lists->MainConnection(), true);
    // The server sends with the templates it has read: it reads them again once they changed.
    if (stored && FLink.Module)
        FLink.Module->SendReloadSMS();
}

void TEventRoad::Message(const QString& key, const QString& argument) {
    Services.Messages->Warn(key, argument);
}
