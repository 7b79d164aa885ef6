#pragma once
// What the event road asks of the rest of the program, grouped by who serves it. The program's
// assembly hands one implementation of each to the road and its parts.

#include <QDateTime>
#include <QString>

#include <vector>

namespace sql {
class Connection;
}

// The list row an opener works on, copied before any wait: a refresh that runs during the
// server's answer must not change which event is taken.
struct TEventRow {
    QString Id;             // id_
    int Status = 0;         // status_
    bool Locked = false;    // locked_
    QString LockedBy;       // LockedBy_ / lockedby_
    QString ObjectNr;       // objectnr
    QString ObjectNrNoSub;  // objectnr_no_sub_
    QString EventCode;      // eventcode
    QString ObjectId;       // objectid_
    int EventSource = 0;    // eventsource_
    bool PlaySound = false; // playsound_ = "Yes"
    QString Sound;          // sound_
};

enum class TFormState { Empty = 0, ActiveEvent = 1, ArchiveEvent = 2, Settings = 3, Closing = 4 };

// The operator logged in at this desk and the station's options that shape his work.
class IDeskSession {
public:
    virtual ~IDeskSession() = default;
    // The right to see and open events of the lists.
    virtual bool MayOpenEvents() const = 0;
    // 0 operator, 1 technician.
    virtual int UserType() const = 0;
    virtual QString UserId() const = 0;
    // Only the taken event is held, not every event of its object.
    virtual bool LockSingleEvent() const = 0;
    // The top free new event opens by itself once the card has stood empty this long.
    virtual bool AutoOpenEnabled() const = 0;
    virtual int AutoOpenIdleSeconds() const = 0;
};

// The monitoring server as the road talks to it.
class IEventServerLink {
public:
    virtual ~IEventServerLink() = default;
    virtual bool Connected() const = 0;
    // "CanRead_" with its wait: true when the server lets this operator have the event.
    virtual bool CanRead(const QString& eventId) = 0;
    // A plain command; false when it could not be written.
    virtual bool Send(const QString& line) = 0;
    // A command resent until the server confirms it.
    virtual void SendConfirmed(const QString& command) = 0;
    // The server's clock; the workstation's until it has been read.
    virtual QDateTime ServerNow() const = 0;
};

// What the operator is told, and the program log.
class IEventWarnings {
public:
    virtual ~IEventWarnings() = default;
    // The translation of key in a message box, "%s" replaced by the argument (or the argument
    // appended when the text has none).
    virtual void Warn(const QString& key, const QString& argument) = 0;
    virtual void Log(const QString& line) = 0;
};

// The event lists of the desk, their database and their alarm sound.
class IEventLists {
public:
    virtual ~IEventLists() = default;
    // The desk's main connection; nullptr while the database is down.
    virtual sql::Connection* MainConnection() = 0;
    // The main connection is open.
    virtual bool DatabaseOpen() = 0;
    // The new list's rows, in list order.
    virtual std::vector<TEventRow> NewRows() const = 0;
    // Moves the new list to the row.
    virtual void SelectNewRow(int index) = 0;
    // Re-reads the new and active lists.
    virtual void RefreshOpenLists() = 0;
    virtual void StopSound() = 0;
    // The sound repeats until it is stopped.
    virtual void ArmSound(const QString& sound) = 0;
};

// The row of notices of pending conversations with other operators (forwards, requests).
class IForwardNotices {
public:
    virtual ~IForwardNotices() = default;
    // A notice keyed by this object number or event id is pending.
    virtual bool Contains(const QString& key) const = 0;
};

// The side of the desk that shows the opened event: the card and the state of the window.
class IEventDesk {
public:
    virtual ~IEventDesk() = default;
    virtual TFormState FormState() const = 0;
    // Every change is logged.
    virtual void SetFormState(TFormState state) = 0;
    // The card's event, empty when none.
    virtual QString ShownEventId() const = 0;
    // The open card closes (Repeat for a live event, Finish for an archived one); false when
    // it stays.
    virtual bool CloseOpenEvent() = 0;
    // Fills the card from the database (prefix "nedu.dbo." or "nedu_archive.dbo."); false,
    // the operator told, when the event could not be read.
    virtual bool ShowEvent(const QString& id, const QString& prefix) = 0;
    // A late test: the test-time dialog follows once the events tab is shown.
    virtual void StartLateTest(const QString& id) = 0;
    // The operator is editing the object card.
    virtual bool ObjectCardEditing() const = 0;
    // The new list's opener, as Enter would open the row.
    virtual void OpenNewEvent(const TEventRow& row) = 0;
};

// Opening an event another operator holds: he is asked to hand it over.
class IEventRequester {
public:
    virtual ~IEventRequester() = default;
    virtual void RequestPath(const TEventRow& row) = 0;
};

// The patrol dispatch as the card's event needs it.
class IDriverDispatch {
public:
    virtual ~IDriverDispatch() = default;
    // An event just opened into the card: Finish stays off while a driver of the dispatch
    // library holds it.
    virtual void UpdateDriverButtons(const QString& eventId) = 0;
};

// The main window as the road uses it.
class IEventWindow {
public:
    virtual ~IEventWindow() = default;
    virtual TFormState FormState() const = 0;
    virtual void SetFormState(TFormState state) = 0;
    virtual void WidenEventPanel() = 0;
    virtual void NarrowEventPanel() = 0;
    // The events tab is the one shown.
    virtual bool EventsPageShown() const = 0;
    // The late test waits in the window until the events tab is shown.
    virtual void StartLateTest(const QString& id) = 0;
    virtual QString LateTestEventId() const = 0;
    virtual void ClearLateTest() = 0;
    // The test-time dialog, when one is connected.
    virtual void ShowChangeTestTime(const QString& id, const QString& text) = 0;
};

// The services the road's parts share, handed in by the program's assembly.
struct TEventRoadServices {
    IDeskSession* Session = nullptr;
    IEventServerLink* Link = nullptr;
    IEventWarnings* Messages = nullptr;
    IEventLists* Lists = nullptr;
    IForwardNotices* Notices = nullptr;
};
