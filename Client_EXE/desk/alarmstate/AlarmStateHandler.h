#pragma once
// The alarm-state counter: an object (all its subgroups, keyed by their shared relation id) is
// in alarm state while it sent at least AlarmStateCount events of at least AlarmStatePriority
// within the last AlarmStateTime minutes.

#include "DeskClock.h"
#include "RBTree.h"

#include "sql/Connection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>

class TEventListModel;
class TGlobals;
class TServerClock;

// One event's received time, as the station's wall clock reads it (kept without a time zone, so
// that comparing two is cheap).
struct TTimeObject {
    QDateTime Time;
};

// The window of one object: times and event ids, index for index, oldest first.
struct TObjectItem {
    qint64 RelationId = 0;
    QList<TTimeObject> Times;
    QList<qint64> EventIds;
};

class TAlarmStateHandler : public QObject {
    Q_OBJECT
public:
    // main: the connection whose parameters the counter's own connection copies when it
    // connects. clock: nullptr for the server's time, since the events' received times are the
    // server's: serverClock's once it is set, else (and without one) the workstation's.
    explicit TAlarmStateHandler(sql::Connection* main = nullptr, const IDeskClock* clock = nullptr,
                                const TServerClock* serverClock = nullptr,
                                const TGlobals* settings = nullptr, QObject* parent = nullptr);
    ~TAlarmStateHandler() override;
    const TGlobals* Settings() const { return FSettings; }

    // Empties the counter and fills it again from both event databases, on a connection of its
    // own. A failure is reported and leaves what was read so far.
    void Rebuild();
    // One event into its object's window; an event already counted, or one older than the
    // window, changes nothing.
    void AddEvent(qint64 relationId, qint64 eventId, const QDateTime& time);
    // Every row of an event list whose priority counts. Rows without a relation id or an event
    // id are left out; a row whose received date and time cannot be read is skipped (and
    // logged), the rest of the list still counts.
    void AddEvents(const TEventListModel& list);
    // True when the object is in alarm state; count: its events in the window (set only when
    // it has any). Expired events are dropped on the way.
    bool GetAlarmState(qint64 relationId, int& count);

    // The thresholds of TGlobals (their defaults while it does not exist).
    int MinPriority() const;
    int StateCount() const;
    int WindowMinutes() const;
    sql::Connection MSAlarmStateConnection;

    int ObjectCount() const;

private:
    // A date-time as wall-clock fields without a time zone.
    static QDateTime Wall(const QDateTime& time);
    QDateTime WallNow() const;
    QDateTime WindowStart() const;
    void AddEventFrom(qint64 relationId, qint64 eventId, const QDateTime& time,
                      const QDateTime& start);
    TObjectItem* Find(qint64 relationId) const;
    // Drops the object's entries older than the window start; false when none are left (the
    // object is then removed from the tree and freed).
    bool Prune(TObjectItem* item, const QDateTime& start);
    static void Insert(TObjectItem* item, qint64 eventId, const QDateTime& time);

    sql::Connection* const FMain;
    const IDeskClock* const FClock;
    const TServerClock* const FServerClock;
    // The thresholds and the window; without them the defaults (5, 3, 20 minutes).
    const TGlobals* const FSettings;
    mutable QDateTime FClockBase;
    mutable QElapsedTimer FClockAge;
    TRBTree<TObjectItem> FTree;
    mutable QMutex FLock;
    bool FDestroying = false;
};
