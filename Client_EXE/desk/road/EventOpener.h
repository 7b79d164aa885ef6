#pragma once

#include "EventStatus.h"

#include <QString>

#include <functional>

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

enum class TOpenResult {
    Opened,     // the card shows the event (taken for the new and active lists)
    LateTest,   // a late test: the test-time dialog follows, no card
    Ignored,    // nothing to do (no right, already shown, busy, no row ...)
    Refused,    // the server refused or did not answer; nothing changed
    Requested,  // the event is held by another operator: the request path ran
    Forwarding, // a forward notice exists for the object or event
    NotTaken,   // the database refused the take (someone was quicker) or it failed
    NoLink,     // the server link is down
    CardFailed, // the card could not be filled: a taken event went back to the active list
};

// The three openers of the event lists, free of widgets: the main window fills the context.
class TEventOpener {
public:
    enum TSource { FromNew, FromActive, FromArchive };
    struct TContext {
        TEventStatusChanger* Changer = nullptr;
        std::function<bool()> MayOpen; // permission 7
        std::function<int()> UserType; // 0 operator, 1 technician
        std::function<bool()> LinkConnected;
        std::function<QString()> ShownEventId; // the card's event, empty when none
        std::function<bool()> LockSingleEvent;
        std::function<bool(const QString& key)> NoticeExists;
        std::function<bool(const QString& id)> CanRead; // "CanRead_" with its 2 s wait
        std::function<bool()> CloseOpenEvent;
        std::function<TFormState()> GetFormState;
        std::function<void(TFormState)> SetFormState; // logs the change
        // Fills the card; false (the operator told) when the event could not be read.
        std::function<bool(const QString& id, const QString& prefix)> PrepareEventData;
        std::function<void(const TEventRow& row)> RequestPath;
        std::function<void(const QString& key, const QString& argument)> Warn; // message box
        std::function<void(const QString& line)> Log;
        std::function<void(const TEventRow& row, bool byMouse)> Sound; // operators only
        std::function<void(const QString& id)> StartLateTest;
        std::function<void()> ListsChanged; // re-read the new and active lists
    };

    explicit TEventOpener(TContext context);

    // byMouse: a double click (else Enter or the automatic opening).
    // The row is taken by value: it is the caller's snapshot before any wait.
    TOpenResult Open(TSource source, TEventRow row, bool byMouse);

    bool OpeningEvent = false; // one opening at a time, whichever list
    QString LastError;

    // "1 - 2 - 3 - 0" -> "1 - 2 - 3"
    static QString ObjectNumberWithoutSubgroup(const QString& objectNr);

private:
    TOpenResult OpenNew(const TEventRow& row, bool byMouse);
    TOpenResult OpenActive(const TEventRow& row);
    TOpenResult OpenArchive(const TEventRow& row);
    // The open card closed (Repeat for a live event, Finish for an archived one) and no card
    // left in its place.
    bool CardFree();
    // "CanRead_", then the card freed and the event taken; Opened when this operator holds it.
    TOpenResult ReadAndTake(const TEventRow& row);
    TOpenResult GiveBack(const TEventRow& row);

    TContext Ctx;
};
