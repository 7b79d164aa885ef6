/*
 * Keeps a sliding time window of events for each object in a tree keyed by relation id, and
 * answers whether an object has enough of them. Rebuild refills the tree from the databases, while
 * AddEvents and AddEvent feed it between rebuilds; these paths meet in Insert, which keeps times
 * and ids sorted side by side. No timer expires anything: Prune drops old entries when an object
 * is fed or asked about. Times are brought to one zone-less wall-clock form before they are
 * compared. FLock guards the tree, and Find, Insert and Prune expect the caller to hold it.
 */
#include "AlarmStateHandler.h"

#include "EventListModel.h"
#include "Globals.h"
#include "ProgramLog.h"
#include "ServerClock.h"

#include "crash.h"
#include "sql/Error.h"

#include <algorithm>

namespace {
// Compared rather than subtracted: the difference of two 64-bit ids need not fit the int returned.
int CompareItems(const TObjectItem* a, const TObjectItem* b) {
    return a->RelationId < b->RelationId ? -1 : a->RelationId > b->RelationId ? 1 : 0;
}

// Gives 0 for whatever is not a whole number, such as a null or "12a", while " 42 " reads as 42.
// Callers treat a relation id of 0 as absent.
qint64 Number(const QVariant& value) {
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Digits of a fixed-width field; -1 when one is not a digit.
int Digits(QStringView text, int from, int count) {
    // For "2024.03.07" from 5, count 2, the digits '0' and '3' give 0 and then 0 * 10 + 3 = 3.
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= text.size() || !text[i].isDigit())
            return -1;
        n = n * 10 + text[i].digitValue();
    }
    return n;
}

// A list's received date ("yyyy.mm.dd") and time ("hh:nn:ss") as one wall-clock time; invalid
// when they do not read so. Every row of every list read goes through here.
QDateTime ReceivedTime(const QVariant& dateValue, const QVariant& timeValue) {
    const QString dateText = dateValue.toString().trimmed();
    const QString timeText = timeValue.toString().trimmed();
    // Lengths and separators are checked first because the fields below are read at fixed
    // positions.
    if (dateText.size() != 10 || timeText.size() != 8 || dateText[4] != u'.' ||
        dateText[7] != u'.' || timeText[2] != u':' || timeText[5] != u':')
        return {};
    const QDate date(Digits(dateText, 0, 4), Digits(dateText, 5, 2), Digits(dateText, 8, 2));
    const QTime time(Digits(timeText, 0, 2), Digits(timeText, 3, 2), Digits(timeText, 6, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    // UTC is just a label here: the fields stay as read and are not converted, which matches the
    // form Wall produces.
    return QDateTime(date, time, Qt::UTC);
}

// The events of both databases that count now, oldest first; an event seen in both counts once.
const char* const BuildQuery =
    R"sql(SELECT relationid, id, receivedtime FROM (
    SELECT relationid, id, receivedtime FROM nedu.dbo.events
    WHERE receivedtime >= :duration AND priority >= :minPriority AND objectdbid IS NOT NULL
    UNION ALL
    SELECT relationid, id, receivedtime FROM nedu_archive.dbo.events
    WHERE receivedtime >= :archiveDuration AND priority >= :archiveMinPriority AND objectdbid IS NOT NULL
) ev
GROUP BY relationid, receivedtime, id
ORDER BY receivedtime)sql";
} // namespace

// The pointers are kept, not owned, so whatever they refer to must outlive the handler. Each may
// be null; a null or closed main connection matters when Rebuild first has to connect.
TAlarmStateHandler::TAlarmStateHandler(sql::Connection* main, const IDeskClock* clock,
                                       const TServerClock* serverClock, const TGlobals* settings,
                                       QObject* parent)
    : QObject(parent), FMain(main), FClock(clock), FServerClock(serverClock), FSettings(settings),
      FTree(&CompareItems) {
    setObjectName(QStringLiteral("AlarmStateHandler"));
    ProgramLog(QStringLiteral("[NEW] Alarm state handler"));
}

// Turns any time into local wall-clock fields labelled UTC. Apply it exactly once: at two hours
// ahead of UTC, 12:00 local becomes "12:00 UTC", and a second pass would take that for real UTC
// and yield 14:00.
QDateTime TAlarmStateHandler::Wall(const QDateTime& time) {
    if (!time.isValid())
        return time;
    if (time.timeSpec() != Qt::LocalTime)
        return Wall(time.toLocalTime());
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

QDateTime TAlarmStateHandler::WallNow() const {
    if (FClock)
        return Wall(FClock->Now());
    // Read once a second and carried on by the monotonic clock: every painted row asks.
    if (!FClockAge.isValid() || FClockAge.elapsed() >= 1000) {
        // Between readings the base is advanced by the elapsed time: a base of 10:00:00.000 asked
        // 350 ms later gives 10:00:00.350. A clock passed to the constructor bypasses this cache.
        FClockBase = Wall(FServerClock && FServerClock->IsSet() ? FServerClock->Now()
                                                                : QDateTime::currentDateTime());
        FClockAge.start();
    }
    return FClockBase.addMSecs(FClockAge.elapsed());
}

TAlarmStateHandler::~TAlarmStateHandler() {
    {
        // The flag is set under the lock, so a caller that was waiting for it finds FDestroying
        // true and leaves the emptied tree alone.
        QMutexLocker lock(&FLock);
        FDestroying = true;
        FTree.Clear();
    }
    MSAlarmStateConnection.close();
    ProgramLog(QStringLiteral("[FREE] Alarm state handler."));
}

int TAlarmStateHandler::MinPriority() const {
    return FSettings ? FSettings->AlarmStatePriority : 5;
}

int TAlarmStateHandler::StateCount() const {
    return FSettings ? FSettings->AlarmStateCount : 3;
}

// Read anew at each call, so a shorter window takes effect at once. A longer one cannot bring back
// events already dropped or refused; that takes a Rebuild.
int TAlarmStateHandler::WindowMinutes() const {
    return FSettings ? FSettings->AlarmStateTime : 20;
}

QDateTime TAlarmStateHandler::WindowStart() const {
    // With 20 minutes this goes back 1200 seconds; the widening to 64 bits comes before the
    // multiplication, so a large setting does not overflow.
    return WallNow().addSecs(-qint64(WindowMinutes()) * 60);
}

// Counts the objects held in the tree, including those whose events have all expired but which no
// call has pruned yet.
int TAlarmStateHandler::ObjectCount() const {
    QMutexLocker lock(&FLock);
    return int(FTree.Count());
}

// The comparison looks at RelationId alone, so a probe with just that field set is enough for the
// search.
TObjectItem* TAlarmStateHandler::Find(qint64 relationId) const {
    TObjectItem probe;
    probe.RelationId = relationId;
    return FTree.Find(&probe);
}

// Relies on the times being sorted: the expired entries are then a prefix. With a start of 10:00,
// the times 9:50, 9:58 and 10:05 lose the first two; an event at exactly 10:00 stays. After a
// false return the item is freed and must not be touched.
bool TAlarmStateHandler::Prune(TObjectItem* item, const QDateTime& start) {
    int expired = 0;
    while (expired < item->Times.size() && item->Times.at(expired).Time < start)
        ++expired;
    item->Times.remove(0, expired);
    item->EventIds.remove(0, expired);
    if (!item->Times.isEmpty())
        return true;
    // Taken out of the tree before it is freed, since the tree is handed the item itself to
    // remove.
    FTree.Delete(item);
    delete item;
    return false;
}

// The caller must already have ruled out a duplicate id. Equal times go behind those present:
// 10:03 put into 10:01 and 10:05 lands at index 1 in both lists.
void TAlarmStateHandler::Insert(TObjectItem* item, qint64 eventId, const QDateTime& time) {
    // Kept in time order, so that an event fed late still expires in its turn.
    const auto at = std::upper_bound(
        item->Times.begin(), item->Times.end(), time,
        [](const QDateTime& t, const TTimeObject& entry) { return t < entry.Time; });
    // The position is turned into an index before inserting, because the insertion may invalidate
    // the iterator and the id list needs the same place.
    const qsizetype index = at - item->Times.begin();
    item->Times.insert(index, TTimeObject{time});
    item->EventIds.insert(index, eventId);
}

void TAlarmStateHandler::AddEvent(qint64 relationId, qint64 eventId, const QDateTime& time) {
    AddEventFrom(relationId, eventId, Wall(time), WindowStart());
}

// Expects a time already in wall-clock form. The window start is passed in so that all rows of one
// list are measured against the same moment.
void TAlarmStateHandler::AddEventFrom(qint64 relationId, qint64 eventId, const QDateTime& time,
                                      const QDateTime& start) {
    QMutexLocker lock(&FLock);
    if (FDestroying)
        return;
    if (TObjectItem* item = Find(relationId)) {
        if (time >= start && !item->EventIds.contains(eventId))
            Insert(item, eventId, time);
        // Runs even when the event was refused, and may free the item, hence the return straight
        // after.
        Prune(item, start);
        return;
    }
    // An outdated event of an unknown object must not create an item with an empty window.
    if (time < start)
        return;
    auto* item = new TObjectItem;
    item->RelationId = relationId;
    Insert(item, eventId, time);
    FTree.Add(item);
}

bool TAlarmStateHandler::GetAlarmState(qint64 relationId, int& count) {
    // One start serves the whole answer. With a threshold of 3 and two events left after pruning,
    // count becomes 2 and the result is false; with none left, count keeps the caller's value.
    const QDateTime start = WindowStart();
    QMutexLocker lock(&FLock);
    if (FDestroying)
        return false;
    TObjectItem* item = Find(relationId);
    if (!item || !Prune(item, start))
        return false;
    count = int(item->Times.size());
    return count >= StateCount();
}

void TAlarmStateHandler::AddEvents(const TEventListModel& list) {
    if (FDestroying || !list.IsOpen())
        return;
    const int relationColumn = list.FieldIndex(QStringLiteral("relationid_"));
    const int idColumn = list.FieldIndex(QStringLiteral("id_"));
    const int priorityColumn = list.FieldIndex(QStringLiteral("priority_"));
    const int dateColumn = list.FieldIndex(QStringLiteral("receiveddate"));
    const int timeColumn = list.FieldIndex(QStringLiteral("receivedtime"));
    // Without all five columns no row can be judged, so the list leaves the counter as it was.
    if (relationColumn < 0 || idColumn < 0 || priorityColumn < 0 || dateColumn < 0 ||
        timeColumn < 0)
        return;
    const int minPriority = MinPriority();
    const QDateTime start = WindowStart();
    int unreadable = 0;
    QString firstUnreadable;
    for (int row = 0; row < list.RowCount(); ++row) {
        if (Number(list.At(row, priorityColumn)) < minPriority)
            continue;
        const qint64 relationId = Number(list.At(row, relationColumn));
        const qint64 eventId = Number(list.At(row, idColumn));
        if (relationId == 0 || eventId == 0)
            continue;
        const QDateTime time = ReceivedTime(list.At(row, dateColumn), list.At(row, timeColumn));
        // Just the first unreadable row is remembered in detail; the log gets one line per list
        // however many rows fail.
        if (!time.isValid()) {
            // One bad row must not keep the rest of the list from counting.
            if (unreadable++ == 0)
                firstUnreadable = QStringLiteral("%1 (\"%2 %3\")")
                                      .arg(eventId)
                                      .arg(list.At(row, dateColumn).toString(),
                                           list.At(row, timeColumn).toString());
            continue;
        }
        // This takes FLock for each row, so the loop must not hold it: the mutex is not recursive
        // and would deadlock.
        AddEventFrom(relationId, eventId, time, start);
    }
    if (unreadable > 0)
        ProgramLog(QStringLiteral("[AlarmState] %1 event(s) left out: received time not "
                                  "readable, first %2")
                       .arg(unreadable)
                       .arg(firstUnreadable));
}

void TAlarmStateHandler::Rebuild() {
    const QDateTime wallStart = WindowStart();
    // The statement takes the station's wall-clock time.
    const QDateTime start(wallStart.date(), wallStart.time());
    const int minPriority = MinPriority();
    // Held through the query and the refill, so other threads wait instead of seeing a half-filled
    // tree. That is also why the rows below go through Find and Insert and not AddEventFrom, which
    // locks for itself.
    QMutexLocker lock(&FLock);
    if (FDestroying)
        return;
    FTree.Clear();
    try {
        // Connected on first need and left open for later rebuilds.
        if (!MSAlarmStateConnection.isOpen()) {
            sql::Connection* main = FMain;
            // Caught below, so a missing main connection is reported in the same way as a failed
            // query.
            if (!main || !main->isOpen())
                throw sql::Error(QStringLiteral("the main database connection is not open"));
            MSAlarmStateConnection.open(main->settings());
        }
        const sql::ResultSet rows =
            MSAlarmStateConnection.queryFirst(QLatin1String(BuildQuery),
                                              {{QStringLiteral("duration"), start},
                                               {QStringLiteral("minPriority"), minPriority},
                                               {QStringLiteral("archiveDuration"), start},
                                               {QStringLiteral("archiveMinPriority"), minPriority}},
                                              {}, QStringLiteral("MSBuildQuery"));
        TObjectItem* item = nullptr;
        for (const sql::ResultSet::Row row : rows.rows()) {
            const qint64 relationId = Number(row.value(0));
            // Events of objects without a relation id are not one object's: they never count.
            if (relationId == 0)
                continue;
            // Rows come in time order, not grouped by object; remembering the last item saves a
            // search just for consecutive rows of the same object.
            if (!item || item->RelationId != relationId) {
                item = Find(relationId);
                if (!item) {
                    item = new TObjectItem;
                    item->RelationId = relationId;
                    FTree.Add(item);
                }
            }
            const qint64 eventId = Number(row.value(1));
            const QDateTime time = Wall(sql::ResultSet::toDateTime(row.value(2)));
            // The statement groups by received time too, so one id with two times arrives as two
            // rows; the earlier one comes first and is the one counted.
            if (time.isValid() && !item->EventIds.contains(eventId))
                Insert(item, eventId, time);
        }
    } catch (const std::exception& e) {
        // The failure ends here and does not reach the caller; the lock is released on return and
        // the counter works on with the rows already inserted.
        const QString text =
            QStringLiteral("TAlarmStateHandler.Rebuild: ") + QString::fromUtf8(e.what());
        ProgramLog(text);
        crash::reportHandled(QStringLiteral("EOrvexAlarmState"), text);
    }
}
