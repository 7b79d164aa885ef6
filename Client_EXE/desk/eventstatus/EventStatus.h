#pragma once

#include <QList>
#include <QString>

namespace sql {
class Connection;
}

// What happened to one status change or archive move.
enum class TStatusResult {
    Ok,
    NotAvailable, // another operator holds the event (or a related one), or it left the list
    Failed,       // the status statement failed; nothing was changed
    StartFailed,  // the archive transaction could not start; nothing was changed or sent
    MoveFailed,   // the move was rolled back; the event stays where it was
    DuplicateId,  // the id already exists in the archive; rolled back, "FixDuplicateEventIDs" sent
};

// Every status change this client makes to an event: taking (3) and repeating (1) with the
// event locks, and finishing (2), which moves the row and its notes to the archive in one
// serializable transaction. UI-free: the desk it works for is handed in.
// Event status values of events.status.
enum TEventStatus { esNew = 0, esRepeated = 1, esArchived = 2, esTaken = 3 };
// The lists whose refresh commands a status change sends ("Refresh0", "Refresh1", "Refresh2").
enum TRefreshLists { rlNew = 1, rlActive = 2, rlArchive = 4, rlAll = 7 };

// What the status engine needs from the desk it works for.
class IEventStatusDesk {
public:
    virtual ~IEventStatusDesk() = default;
    // The main connection; nullptr while the database is down.
    virtual sql::Connection* Connection() = 0;
    // A plain server command; false when it could not be written.
    virtual bool Send(const QString& line) = 0;
    virtual QString UserId() const = 0;
    virtual QString UserName() const = 0;
    virtual bool LockSingleEvent() const = 0;
    // Events this operator keeps locked while another operator is asked to take them
    // (single-event locking frees every other lock of his on each take and repeat).
    virtual QList<qint64> KeptLocks() const = 0;
    // Failures nobody is shown (the crash reporter's handled reports).
    virtual void Report(const QString& kind, const QString& message) = 0;
};

class TEventStatusChanger {
public:
    explicit TEventStatusChanger(IEventStatusDesk* desk) : Desk(desk) {}
    virtual ~TEventStatusChanger() = default;
    TEventStatusChanger(const TEventStatusChanger&) = default;
    TEventStatusChanger& operator=(const TEventStatusChanger&) = default;

    // Changes the event's status, then sends the refresh commands of refreshBits. A take
    // (status 3) succeeds only when the event is new or repeated and neither it nor (with
    // whole-object locking) a related event is held by another operator; the database decides
    // that in one statement, so two operators can never both hold it.
    TStatusResult SetEventStatus(const QString& eventId, int status, int refreshBits);
    // Holds the events related to eventId again with the whole-object rule (after the station
    // went back to whole-object locking while the event is open here).
    void LockRelatedEvents(const QString& eventId);
    // Single-event locking: this operator's locks of new and repeated events go, but for the
    // kept ones (also when the station switches to single-event locking).
    void ReleaseOwnLocks();
    // Bit 1 "Refresh0", bit 2 "Refresh1", bit 4 "Refresh2", in that order.
    void SendRefreshCommand(int refreshBits);

    // Bulk moves of new (status 0) events with their notes; no refresh command.
    TStatusResult SetEventsToArchive(const QString& classifier, const QString& eventCode,
                                     const QString& zone);
    TStatusResult SetObjectEventsToArchive(const QString& objectId);
    TStatusResult SetObjectEventsToArchive(const QString& receiver, const QString& line,
                                           const QString& subgroup, const QString& objectNr);

    // The last failure's message (empty after a success).
    QString LastError;

    static constexpr int RefreshNew = 1;
    static constexpr int RefreshActive = 2;
    static constexpr int RefreshArchive = 4;

private:
    TStatusResult ChangeStatus(sql::Connection& db, const QString& eventId, int status);
    void LockEvents(sql::Connection& db, const QString& eventId, bool single);
    void UnlockOwnEvents(sql::Connection& db);
    // The seven steps of a move: procedure, start, move, commit or rollback, end, duplicate
    // test. callProc names the ToTempTable procedure call; moveSql is the move script.
    TStatusResult Move(sql::Connection& db, const QString& callProc, const QVariantMap& procParams,
                       const QString& moveSql, const QVariantMap& moveParams);
    IEventStatusDesk* Desk;
};
