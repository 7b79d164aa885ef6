#pragma once
// Forwarding an event to another operator and requesting one another operator holds, as the
// main window does it: the card's forward button, the questions other operators put to this
// one, the notes they write on events held here, and the desk's part in accepting.

#include "ConnectedUsersFrm.h"
#include "ConnectionsModule.h"
#include "EventOpener.h"
#include "EventRequest.h"
#include "ForwardLocks.h"
#include "ForwardRequestFrm.h"
#include "addedNotesFrm.h"

#include <QObject>

class TEventRoad;
class TEventsControlDM;
class TMainFrm;
struct TForwardInfo;

class TEventForwarding : public QObject,
                         public IForwardAcceptance,
                         public IForwardLocks,
                         public IEventRequester,
                         private IEventRequestHost {
    Q_OBJECT
public:
    TEventForwarding(TMainFrm* window, TEventRoad* road, TEventsControlDM* events);

    // The card's forward button: the operator chooses a connected operator, who is asked; the
    // event goes back to the active list and a notice waits for the answer.
    void ForwardThisEventBtnClick();
    // Opening an event another operator holds: the request dialog, then the request.
    void RequestPath(const TEventRow& row) override;

    // ---- the server's lines ----
    // "ForwardEvent_" for this operator: queued, asked once the handler has returned.
    void ForwardRequested(const QStringList& fields, const QString& sender, const QString& key);
    // "ForwardEventCanceled_": the question goes, or the dialog asking it closes.
    void ForwardRequestRemoved(const QString& key);
    // "ConnectedUsers_": the chooser's list while it is open.
    void ConnectedUsersReceived(const QStringList& names);
    // "EventNoteAdded_" for this operator: the added-notes window.
    void EventNoteAdded(const QString& eventId);
    // The queued questions, one after the other.
    void ShowRequests();

    // A request is accepted: the open event goes back first when it is the one asked for.
    bool RepeatOpenEvent(const QString& eventId, const QString& objectNumberText) override;
    // The events this operator keeps locked for his pending forwards (single-event locking).
    QList<qint64> KeptLocks() const override;

    // The questions waiting for this operator, the chooser and the added-notes window of this
    // desk.
    const TForwardRequestQueue& Requests() const { return FRequests; }
    TConnectedUsersFrm* ShowingChooser() const { return FChooser.Showing(); }
    TaddedNotesFrm* NotesWindow() const { return FNotes.Instance(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asking the holder of an event for it.
    QString Translate(const QString& key) const override;
    bool ShowRequest(const TEventRow& row, const QString& objectNumber) override;
    int Ask(const QString& text, int icon, int buttons) override;
    bool SendRequest(const QString& holder, const QString& objectNumber, const QString& eventCode,
                     const QString& eventId) override;
    bool NoticeExists(const QString& key) const override;
    void AddNotice(const QString& text, const TForwardInfo& info) override;

    // Single-event locking, as the lists' options say now.
    bool SingleEvent() const;

    TMainFrm* Window;
    TEventRoad* Road;
    TEventsControlDM* Events;
    TForwardRequestQueue FRequests;
    TConnectedUsersChooser FChooser;
    TAddedNotesWindow FNotes;
};
