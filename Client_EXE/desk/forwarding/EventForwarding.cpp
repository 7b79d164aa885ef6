/*
 * Passes events between this operator and others from the main window. Outward, the forward button
 * has a receiver chosen, asks him through the connections module, puts a notice on the info stack
 * and lets the road's Repeat return the event to the list; requesting an event somebody else holds
 * runs through TEventRequest, which calls back into this object. Inward, forward and request lines
 * fill a queue whose questions are asked later from the event loop. In the button's path the
 * notice must stand before Repeat runs, because KeptLocks derives the locks to keep from the
 * notices.
 */
#include "EventForwarding.h"

#include "ConnectedUsersFrm.h"
#include "EventCardFra.h"
#include "EventNotes.h"
#include "EventRequest.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "ForwardRequestFrm.h"
#include "InfoStackPanel.h"
#include "Language.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "RequestEventFrm.h"
#include "Session.h"
#include "addedNotesFrm.h"

#include "sql/Connection.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>

namespace {
// From the question to its notice: an answer that comes with the acknowledgement is kept, so
// the notice of a question already answered is left out.
class TAsking {
public:
    // Held by QPointer because dialogs can run inside the guarded scope: if the stack is destroyed
    // meanwhile, the destructor skips EndAsking instead of calling into a dead object.
    explicit TAsking(TInfoStackPanel* stack) : Stack(stack) {
        if (Stack)
            Stack->BeginAsking();
    }
    ~TAsking() {
        if (Stack)
            Stack->EndAsking();
    }
    // A copy would end the same asking twice.
    TAsking(const TAsking&) = delete;
    TAsking& operator=(const TAsking&) = delete;

private:
    QPointer<TInfoStackPanel> Stack;
};
} // namespace

// The road becomes the QObject parent and so deletes this object. Without a button of that name
// only the click and its hint are missing; the server's lines are still handled.
TEventForwarding::TEventForwarding(TMainFrm* window, TEventRoad* road, TEventsControlDM* events)
    : QObject(road), Window(window), Road(road), Events(events) {
    if (auto* button = road->Card()->findChild<QPushButton*>(QStringLiteral("ForwardThisEventBtn"))) {
        connect(button, &QPushButton::clicked, this, &TEventForwarding::ForwardThisEventBtnClick);
        button->installEventFilter(this);
    }
}

bool TEventForwarding::eventFilter(QObject* watched, QEvent* event) {
    // ForwardThisEventBtnMouseMove: the hint is the translation of its moment.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        if (auto* button = qobject_cast<QPushButton*>(watched))
            button->setToolTip(Tr(QStringLiteral("ForwardEvent")));
    // The base class's result is passed on, so the button still gets the events watched here.
    return QObject::eventFilter(watched, event);
}

bool TEventForwarding::SingleEvent() const {
    return Events->Options().LockSingleEvent();
}

// Without an info stack no notice is kept, and callers find that out through Contains. The
// callback holds the window by QPointer, so cancelling a notice after the window has gone does
// nothing.
void TEventForwarding::AddNotice(const QString& text, const TForwardInfo& info) {
    if (Window->InfoStack)
        Window->InfoStack->Add(text, info,
                               [window = QPointer<TMainFrm>(Window)](const TForwardInfo& i) {
                                   if (window)
                                       window->CancelForward(i);
                               });
}

// Read from the notices at each call, so a lock counts as kept just as long as its forward's
// notice stands. A notice with event id "4711" yields 4711; an empty, zero or non-numeric id is
// left out, and so are requests, whose event another operator holds. Under object locking the list
// is empty.
QList<qint64> TEventForwarding::KeptLocks() const {
    QList<qint64> ids;
    if (!SingleEvent() || !Window->InfoStack)
        return ids;
    for (const TForwardInfo& info : Window->InfoStack->Infos()) {
        bool ok = false;
        const qint64 id = info.EventId.toLongLong(&ok);
        if (!info.IsRequest && ok && id > 0)
            ids << id;
    }
    return ids;
}

void TEventForwarding::ForwardThisEventBtnClick() {
    TEventCardFra* card = Road->Card();
    if (!Events->Form().Is(TMainFormState::ActiveEvent) || Road->CurrentEventId().isEmpty())
        return;
    const TEventCardData& data = card->Shown();
    // Copied out of the card before the chooser opens: the id is needed again for the UPDATE,
    // after Repeat has taken the event off the card.
    const QString eventId = data.Field("id_");
    const QString eventCode = data.Field("eventcode");
    const QString objectNumber = data.Field("objectnr_no_sub_");
    QString group = data.Field("objgroup").trimmed();
    if (group.isEmpty())
        group = QStringLiteral("0");
    // The event leaves the card by Repeat, which a ticked reminder forbids: nothing is asked.
    if (!card->CanRepeat()) {
        ShowPlainMessage(Road->Card()->Boxes(), Tr(QStringLiteral("HandOverNeedsRepeat")));
        return;
    }
    QString target;
    if (!FChooser.SelectUser(Window, Events->Module(), group, target, {pcSeeEventsWindow},
                             Events->UserName(), Road->Card()->Boxes()))
        return;
    const TForwardInfo info{target, objectNumber, eventCode, eventId, false};
    bool pending = false;
    {
        TAsking asking(Window->InfoStack);
        if (!Events->Module() ||
            !Events->Module()->SendForwardEvent(target, objectNumber, eventCode, eventId)) {
            ShowPlainMessage(Road->Card()->Boxes(), Tr(QStringLiteral("CantForwardEvent")));
            return;
        }
        // The notice comes before Repeat: under single-event locking it keeps the event locked
        // by this operator while Repeat frees his other locks.
        AddNotice(SingleEvent() ? FormatText(Tr(QStringLiteral("EventIsBeingForwardedTo")),
                                             {eventCode, target})
                                : FormatText(Tr(QStringLiteral("ObjectIsBeingForwardedTo")),
                                             {objectNumber, target}),
                  info);
        // Read while the guard still stands. False means there is no stack or the notice did not
        // stay, and then neither a cancel nor a kept lock follows below.
        pending = Window->InfoStack && Window->InfoStack->Contains(info.Key());
    }
    if (Road->RepeatBtnClick() == TCloseResult::Failed) {
        // The event stays here: the other operator's question, if still open, is withdrawn.
        if (pending) {
            Window->InfoStack->Remove(info.Key());
            Events->Module()->SendForwardEventCanceled(target, info.Key());
        }
        return;
    }
    // An answer that came with the acknowledgement ended the conversation: nothing to keep.
    if (!SingleEvent() || !pending)
        return;
    sql::Connection* db = Events->MainConnection();
    if (!db)
        return;
    try {
        // The condition spares a lock another operator took after Repeat: for user 7 a row with
        // lockedby 0 or 7 ends as 7, while one with 12 stays 12.
        db->exec(QStringLiteral("UPDATE events SET lockedby = :uid WHERE id = :id "
                                "AND lockedby IN (0, :uid)"),
                 {{QStringLiteral("uid"), Events->CurrentUserId().toLongLong()},
                  {QStringLiteral("id"), eventId.toLongLong()}},
                 {}, QStringLiteral("MSMainQuery"));
    } catch (const std::exception& e) {
        // The question has already been sent and the event has left the card, so a failure here is
        // only logged and the notice stays.
        ProgramLog(QStringLiteral("[Forward] Event %1 could not be kept locked: %2")
                       .arg(eventId, QString::fromUtf8(e.what())));
    }
}

void TEventForwarding::RequestPath(const TEventRow& row) {
    // The guard spans the whole run, dialogs included. Run reaches the dialog, the message box,
    // the sending and the notice through the private host methods below.
    TAsking asking(Window->InfoStack);
    TEventRequest(this).Run(row, SingleEvent());
}

QString TEventForwarding::Translate(const QString& key) const {
    return Tr(key);
}

// An empty object id goes on as an invalid QVariant, which keeps "no object" apart from an empty
// text.
bool TEventForwarding::ShowRequest(const TEventRow& r, const QString& objectNumber) {
    return ShowRequestEvent(r.EventCode, objectNumber, r.LockedBy, r.Id,
                            r.ObjectId.isEmpty() ? QVariant() : QVariant(r.ObjectId), SingleEvent(),
                            QStringLiteral("nedu.dbo."), Events->UserName(), Events->Module(),
                            Road->Card()->Boxes(), Window);
}

int TEventForwarding::Ask(const QString& text, int icon, int buttons) {
    return ShowMessageBoxFor(Road->Card()->Boxes(), text, icon, buttons, Window);
}

bool TEventForwarding::SendRequest(const QString& holder, const QString& objectNumber,
                                   const QString& eventCode, const QString& eventId) {
    return Events->Module() &&
           Events->Module()->SendRequestEvent(holder, objectNumber, eventCode, eventId);
}

bool TEventForwarding::NoticeExists(const QString& key) const {
    return Window->InfoStack && Window->InfoStack->Contains(key);
}

// The line's field order is not QueueRequest's, hence the shuffled indexes. value() gives an empty
// string for an absent field, so a line of four fields leaves requester id and event id empty.
void TEventForwarding::ForwardRequested(const QStringList& fields, const QString& sender,
                                        const QString& key) {
    Q_UNUSED(key)
    // fields: sender, object number, event code, kind, requester id, event id.
    FRequests.QueueRequest(sender, fields.value(4), fields.value(1), fields.value(2),
                           fields.value(3), fields.value(5));
    // Asked once the line's handler has returned, as a posted message would be.
    QMetaObject::invokeMethod(this, &TEventForwarding::ShowRequests, Qt::QueuedConnection);
}

void TEventForwarding::ShowRequests() {
    FRequests.ShowRequests(Window, Events->Module(), Events->Options(), Road->Card()->Boxes());
}

// The list is read again only when the question on screen was closed; dropping one that was still
// queued changes nothing the operator has seen.
void TEventForwarding::ForwardRequestRemoved(const QString& key) {
    if (FRequests.RemoveRequest(key))
        Events->RefreshActiveEvents(false);
}

// A list that comes after the chooser has closed is dropped.
void TEventForwarding::ConnectedUsersReceived(const QStringList& names) {
    if (TConnectedUsersFrm* chooser = FChooser.Showing())
        chooser->SetUsers(names);
}

void TEventForwarding::EventNoteAdded(const QString& eventId) {
    TConnectionsModule* module = Events->Module();
    FNotes.ShowEventNotes(Window, eventId, module ? &module->MSConnection : nullptr);
}

// True means the acceptance may go on, false that the open event stands in its way. With event 50
// of object A open and event 51 of A asked for, object locking makes the two related and 50 must
// go back first; single-event locking leaves 50 open. An empty object number relates nothing.
bool TEventForwarding::RepeatOpenEvent(const QString& eventId, const QString& objectNumberText) {
    const QString shown = Road->CurrentEventId();
    if (!Events->Form().Is(TMainFormState::ActiveEvent) || shown.isEmpty())
        return true;
    const bool related =
        shown == eventId || (!SingleEvent() && !objectNumberText.isEmpty() &&
                             Road->Card()->Shown().Field("objectnr_no_sub_") == objectNumberText);
    // Another object's event stays open: it is not what was asked for.
    if (!related)
        return true;
    if (!Road->Card()->CanRepeat())
        return false;
    // A Repeat that did not fail is not enough: the form must also have ended empty, or an event
    // would still be open while the locks move.
    return Road->RepeatBtnClick() != TCloseResult::Failed &&
           Events->Form().Is(TMainFormState::Empty);
}
