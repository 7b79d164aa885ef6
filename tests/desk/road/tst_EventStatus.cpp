// Taking, repeating and finishing events on a real station: locks, the archive move and its
// failure paths, the bulk moves, and two operators racing for one event.
#include "Options.h"
#include "Session.h"
#include "EventsControlDM.h"
#include "RoadFixture.h"

#include <QtTest>

#include <atomic>
#include <barrier>
#include <thread>

// Drives the status changer against station copies and checks its effects in the database, in the
// lines it sends and in its result codes. The statuses used are 0 for new, 1 for repeated, 3 for
// taken and 2 for finished, where finishing moves the row out of events into nedu_archive. The
// desk acts as operator 2 unless told otherwise, so a lockedby of 1 stands for somebody else and 0
// for nobody. Data-driven tests seed a row, call the changer once and read the row back. The race
// test adds threads with a desk each, and the last two tests cover the data module and relocking.
class TestEventStatus : public QObject {
    Q_OBJECT
private slots:
    // The station is built once for the whole class; each test, and each data row of a test, then
    // works on its own copy. Tests can therefore rewrite rows without affecting one another.
    void initTestCase() { fixture.create(); }
    void take_data();
    void take();
    void takeKeepsFirstTake();
    void locks_data();
    void locks();
    void finishMovesEventAndNotes();
    void finishOfArchivedIdRollsBack();
    void finishOfVanishedEvent();
    void bulkMoves_data();
    void bulkMoves();
    void raceForOneEvent();
    void dataModuleBinding();
    void relockAfterModeChange();

private:
    StationFixture fixture;
};

// Each row seeds one event and, when relatedStatus is not -1, a second one on the same object.
// Operator 2 then tries to take the first, and the last column says whether that may succeed.
void TestEventStatus::take_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("status");        // of the event before the take
    QTest::addColumn<int>("lockedBy");      // its holder before the take
    QTest::addColumn<int>("relatedStatus"); // -1: no related event
    QTest::addColumn<int>("relatedHolder");
    QTest::addColumn<bool>("taken");
    QTest::newRow("new, free") << false << 0 << 0 << -1 << 0 << true;
    // A repeated event can still carry a lock. The holder may take it again, while the next row
    // has the same status under holder 1 and is refused.
    QTest::newRow("repeated, own") << false << 1 << 2 << -1 << 0 << true;
    QTest::newRow("repeated, another's") << false << 1 << 1 << -1 << 0 << false;
    QTest::newRow("taken by another") << false << 3 << 1 << -1 << 0 << false;
    // Taking is not idempotent: status 3 refuses a new take even from the operator who holds the
    // event, so a second call reports NotAvailable instead of Ok.
    QTest::newRow("taken by me already") << false << 3 << 2 << -1 << 0 << false;
    // With whole-object locking, another operator's lock on a related event blocks the take,
    // whether that event is taken (3) or only repeated (1). Locks of the same operator, or a free
    // new event, do not block.
    QTest::newRow("whole object: related held by another") << false << 0 << 0 << 3 << 1 << false;
    QTest::newRow("whole object: related repeated by another")
        << false << 0 << 0 << 1 << 1 << false;
    QTest::newRow("whole object: related held by me") << false << 0 << 0 << 3 << 2 << true;
    QTest::newRow("whole object: related new") << false << 0 << 0 << 0 << 0 << true;
    // Same data as the first whole-object row, but with single set. Only the flag differs, which
    // shows that the related lock is ignored in this mode.
    QTest::newRow("single event: related held by another") << true << 0 << 0 << 3 << 1 << true;
}

void TestEventStatus::take() {
    QFETCH(bool, single);
    QFETCH(int, status);
    QFETCH(int, lockedBy);
    QFETCH(int, relatedStatus);
    QFETCH(int, relatedHolder);
    QFETCH(bool, taken);
    RoadDesk desk(fixture.copy());
    desk.Single = single;
    const qint64 id = InsertEvent(desk.Db, status, lockedBy);
    // The related event shares object 9001 but sits in subgroup 1, so the relation has to be found
    // through the object and not through identical keys.
    if (relatedStatus >= 0)
        InsertEvent(desk.Db, relatedStatus, relatedHolder, 9001, 1);
    const TStatusResult result = desk.Changer.SetEventStatus(QString::number(id), 3, 3);
    QCOMPARE(result == TStatusResult::Ok, taken);
    const sql::ResultSet row = desk.Db.queryFirst(
        QStringLiteral("SELECT status, lockedby, selectable FROM events WHERE id = :id"),
        {{"id", id}});
    if (taken) {
        QCOMPARE(row.value(0, 0).toInt(), 3);
        QCOMPARE(row.value(0, 1).toInt(), 2);
        QCOMPARE(row.value(0, 2).toInt(), 0);
        // The last argument picks the lists to refresh: 3 gives Refresh0 and Refresh1 here, and
        // the finishing tests pass 7 and get Refresh2 as well.
        QCOMPARE(desk.Sent, QStringList({"Refresh0", "Refresh1"}));
    } else {
        // A refused take must leave no trace: status and holder stay as seeded and nobody is told
        // to refresh. The reason is available only through LastError.
        QCOMPARE(result, TStatusResult::NotAvailable);
        QCOMPARE(row.value(0, 0).toInt(), status); // untouched
        QCOMPARE(row.value(0, 1).toInt(), lockedBy);
        QVERIFY(desk.Sent.isEmpty());
        QVERIFY(!desk.Changer.LastError.isEmpty());
    }
}

// Takes an event, puts it back as repeated and takes it again. The first reaction time and name
// must survive, so the second take may fill these columns only when they are empty.
void TestEventStatus::takeKeepsFirstTake() {
    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db);
    const QString eid = QString::number(id);
    QCOMPARE(desk.Changer.SetEventStatus(eid, 3, 3), TStatusResult::Ok);
    const QVariantList first =
        desk.Db
            .queryFirst(QStringLiteral("SELECT reactedtime, reactedby FROM events WHERE id = :id"),
                        {{"id", id}})
            .row(0).toList();
    QVERIFY(!first.value(0).isNull());
    QCOMPARE(first.value(1).toString(), QStringLiteral("operator"));
    QCOMPARE(desk.Changer.SetEventStatus(eid, 1, 3), TStatusResult::Ok);
    QCOMPARE(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), 1);
    // The name changes but the user id does not, so the second take is still allowed. If it
    // overwrote reactedby, the new name would show up even when both times happened to be equal.
    desk.UserName = QStringLiteral("someone else");
    QCOMPARE(desk.Changer.SetEventStatus(eid, 3, 3), TStatusResult::Ok);
    const QVariantList again =
        desk.Db
            .queryFirst(QStringLiteral("SELECT reactedtime, reactedby FROM events WHERE id = :id"),
                        {{"id", id}})
            .row(0).toList();
    QCOMPARE(again, first);
}

// Each row places one other event beside the one being taken and gives the holder expected for it
// afterwards. Object 9001 with subgroup 1 makes it related, object 9002 makes it unrelated.
void TestEventStatus::locks_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("otherStatus");
    QTest::addColumn<int>("otherHolder");
    QTest::addColumn<int>("otherSubgroup");
    QTest::addColumn<int>("otherObject");
    QTest::addColumn<int>("expectedHolder"); // of the other event after the take
    // Whole-object locking also claims the free repeated event of the object, so its holder goes
    // from 0 to 2. New events and other objects are left alone, as the next two rows show.
    QTest::newRow("whole: related repeated, free") << false << 1 << 0 << 1 << 9001 << 2;
    QTest::newRow("whole: related new stays free") << false << 0 << 0 << 1 << 9001 << 0;
    QTest::newRow("whole: unrelated repeated stays free") << false << 1 << 0 << 0 << 9002 << 0;
    // Another operator's lock may be his pending forward: only the taker's own stale locks go.
    QTest::newRow("single: another's repeated lock is kept") << true << 1 << 1 << 0 << 9002 << 1;
    // In single mode a take also clears the operator's own lock on another repeated event: holder
    // 2 becomes 0, even though that event belongs to a different object.
    QTest::newRow("single: own repeated lock is freed") << true << 1 << 2 << 0 << 9002 << 0;
    QTest::newRow("single: related repeated not locked") << true << 1 << 0 << 1 << 9001 << 0;
    QTest::newRow("single: another's taken event kept") << true << 3 << 1 << 0 << 9002 << 1;
}

void TestEventStatus::locks() {
    QFETCH(bool, single);
    QFETCH(int, otherStatus);
    QFETCH(int, otherHolder);
    QFETCH(int, otherSubgroup);
    QFETCH(int, otherObject);
    QFETCH(int, expectedHolder);
    RoadDesk desk(fixture.copy());
    desk.Single = single;
    const qint64 other = InsertEvent(desk.Db, otherStatus, otherHolder, otherObject, otherSubgroup);
    const qint64 id = InsertEvent(desk.Db);
    QCOMPARE(desk.Changer.SetEventStatus(QString::number(id), 3, 3), TStatusResult::Ok);
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", other}}),
             expectedHolder);
    // Changing the other event's lock is a side step of the take, so a failure there might not
    // show in the result. An empty report list rules out such an error.
    QVERIFY(desk.Reports.isEmpty());
}

void TestEventStatus::finishMovesEventAndNotes() {
    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db);
    const QString eid = QString::number(id);
    QCOMPARE(desk.Changer.SetEventStatus(eid, 3, 3), TStatusResult::Ok);
    // Five notes with types 0, 1, 0, 1, 0 make the later comparison sensitive to lost rows,
    // changed order and a dropped type column.
    for (int i = 0; i < 5; ++i)
        desk.Db.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, UserName, "
                                    "type) VALUES (:id, NULL, :note, 'operator', :type)"),
                     {{"id", id}, {"note", QStringLiteral("note %1").arg(i)}, {"type", i % 2}});
    const QList<QVariantList> notes =
        desk.Db
            .queryFirst(QStringLiteral("SELECT id, note, type FROM eventsnotes WHERE eventid = "
                                       ":id ORDER BY id"),
                        {{"id", id}})
            .rowLists();
    // The take has already sent its own refresh lines; without clearing them the exact comparison
    // after the finish would fail.
    desk.Sent.clear();
    QCOMPARE(desk.Changer.SetEventStatus(eid, 2, 7), TStatusResult::Ok);
    QCOMPARE(desk.Sent, QStringList({"Refresh0", "Refresh1", "Refresh2"}));
    // The move must close its transaction before returning, since a count above 0 would pull later
    // statements on this connection into it.
    QCOMPARE(desk.Db.transactionCount(), 0);
    QCOMPARE(Count(desk.Db, "SELECT COUNT(*) FROM events WHERE id = :id", {{"id", id}}), 0);
    QCOMPARE(Count(desk.Db, "SELECT COUNT(*) FROM eventsnotes WHERE eventid = :id", {{"id", id}}),
             0);
    const sql::ResultSet moved = desk.Db.queryFirst(
        QStringLiteral("SELECT status, selectable, closedby, addedtoarchivetime, reactedby, "
                       "eventname FROM nedu_archive.dbo.events WHERE id = :id"),
        {{"id", id}});
    QCOMPARE(moved.rowCount(), 1);
    QCOMPARE(moved.value(0, 0).toInt(), 2);
    // A taken event has selectable 0; the archived copy must be set back to 1. Meanwhile reactedby
    // and eventname are carried over from the live row, and closedby is filled by the finish.
    QCOMPARE(moved.value(0, 1).toInt(), 1);
    QCOMPARE(moved.value(0, 2).toString(), QStringLiteral("operator"));
    QVERIFY(sql::ResultSet::toDateTime(moved.value(0, 3)).isValid());
    QCOMPARE(moved.value(0, 4).toString(), QStringLiteral("operator"));
    QCOMPARE(moved.value(0, 5).toString(), QStringLiteral("Test alarm"));
    // Ids are part of the comparison, so the notes must keep their original ids in the archive and
    // not receive fresh ones.
    QCOMPARE(desk.Db
                 .queryFirst(QStringLiteral("SELECT id, note, type FROM "
                                            "nedu_archive.dbo.eventsnotes WHERE eventid = :id "
                                            "ORDER BY id"),
                             {{"id", id}})
                 .rowLists(),
             notes);
}

// The archive already holds a row with this id, so the move fails on its insert. The whole step
// must then be undone: event and note stay live, and no note is left in the archive.
void TestEventStatus::finishOfArchivedIdRollsBack() {
    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db, 3, 2);
    desk.Db.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, note) VALUES (:id, 'kept')"),
                 {{"id", id}});
    desk.Db.exec(QStringLiteral("INSERT INTO nedu_archive.dbo.events (id, status) VALUES (:id, 2)"),
                 {{"id", id}});
    QCOMPARE(desk.Changer.SetEventStatus(QString::number(id), 2, 7), TStatusResult::DuplicateId);
    // The repair request goes out ahead of the refreshes. The refresh lines are still sent
    // although the move failed, unlike a refused take, which sends nothing.
    QCOMPARE(desk.Sent, QStringList({"FixDuplicateEventIDs", "Refresh0", "Refresh1", "Refresh2"}));
    QVERIFY(desk.Changer.LastError.startsWith("Failed to move event to archive with an exception"));
    QCOMPARE(desk.Reports.size(), 1);
    QCOMPARE(desk.Db.transactionCount(), 0);
    QCOMPARE(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), 3);
    QCOMPARE(Count(desk.Db, "SELECT COUNT(*) FROM eventsnotes WHERE eventid = :id", {{"id", id}}),
             1);
    QCOMPARE(Count(desk.Db, "SELECT COUNT(*) FROM nedu_archive.dbo.eventsnotes WHERE eventid = :id",
                   {{"id", id}}),
             0);
}

// An id with no row and a text that is not a number both end as NotAvailable, not as an error. The
// first case must also leave no transaction open.
void TestEventStatus::finishOfVanishedEvent() {
    RoadDesk desk(fixture.copy());
    QCOMPARE(desk.Changer.SetEventStatus(QStringLiteral("987654"), 2, 7),
             TStatusResult::NotAvailable);
    QCOMPARE(desk.Db.transactionCount(), 0);
    QCOMPARE(desk.Changer.SetEventStatus(QStringLiteral("not a number"), 2, 7),
             TStatusResult::NotAvailable);
}

void TestEventStatus::bulkMoves_data() {
    QTest::addColumn<int>("kind"); // 0 by event code, 1 by object row id, 2 by object number
    QTest::newRow("by event code") << 0;
    QTest::newRow("by object row id") << 1;
    QTest::newRow("by object number") << 2;
}

void TestEventStatus::bulkMoves() {
    QFETCH(int, kind);
    RoadDesk desk(fixture.copy());
    sql::Connection& c = desk.Db;
    // Bulk moves pick new events, so rows already in the station with status 0 are set to 3 first.
    // This has to happen before the inserts below, or it would change a and b too.
    c.exec(QStringLiteral("UPDATE events SET status = 3 WHERE status = 0")); // keep demo rows out
    const qint64 a = InsertEvent(c, 0, 0, 9001, 0, "777");
    const qint64 b = InsertEvent(c, 0, 0, 9001, 0, "777");
    // This event matches the code and the object of a and b and differs by being taken, so it
    // proves that bulk moves skip events somebody is working on.
    const qint64 taken = InsertEvent(c, 3, 2, 9001, 0, "777");
    const qint64 otherCode = InsertEvent(c, 0, 0, 9002, 1, "778");
    // Moving by object row id needs objectdbid, so it is set to 1 for these three. The event with
    // code 778 on object 9002 is left out and must stay live.
    c.exec(QStringLiteral("UPDATE events SET objectdbid = 1 WHERE id IN (:a, :b, :t)"),
           {{"a", a}, {"b", b}, {"t", taken}});
    for (qint64 id : {a, b, taken, otherCode})
        c.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, note) VALUES (:id, 'n')"),
               {{"id", id}});
    TStatusResult result;
    if (kind == 0)
        result = desk.Changer.SetEventsToArchive("E", "777", "001");
    else if (kind == 1)
        result = desk.Changer.SetObjectEventsToArchive("1");
    else
        result = desk.Changer.SetObjectEventsToArchive("1", "1", "0", "9001");
    QCOMPARE(result, TStatusResult::Ok);
    QVERIFY2(desk.Reports.isEmpty(), qPrintable(desk.Reports.join('\n')));
    // In contrast to SetEventStatus, the bulk calls send no refresh lines themselves; a caller
    // that needs the lists updated has to see to it.
    QVERIFY(desk.Sent.isEmpty());
    QCOMPARE(Count(c,
                   "SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE id IN (:a, :b) AND "
                   "status = 2 AND closedby = 'operator'",
                   {{"a", a}, {"b", b}}),
             2);
    QCOMPARE(Count(c, "SELECT COUNT(*) FROM nedu_archive.dbo.eventsnotes WHERE eventid IN (:a, :b)",
                   {{"a", a}, {"b", b}}),
             2);
    QCOMPARE(Count(c, "SELECT COUNT(*) FROM events WHERE id IN (:t, :o)",
                   {{"t", taken}, {"o", otherCode}}),
             2);
    QCOMPARE(Count(c, "SELECT COUNT(*) FROM eventsnotes WHERE eventid IN (:t, :o)",
                   {{"t", taken}, {"o", otherCode}}),
             2);
    // Nobody took event a before it was archived, so reactedby must stay NULL; only closedby names
    // the operator.
    if (kind == 0)
        QVERIFY(Count(c,
                      "SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE id = :a AND "
                      "reactedby IS NULL",
                      {{"a", a}}) == 1);
}

// Two operators on their own sessions (each opened in its own thread) try to take the same new
// event at the same moment, 200 times.
void TestEventStatus::raceForOneEvent() {
    const QString path = fixture.copy();
    RoadDesk referee(path, 5, "referee");
    constexpr int rounds = 200;
    // Three parties meet here: two workers and the main thread. Each round has two meetings, one
    // once the event exists and one when both attempts are over.
    std::barrier sync(3);
    std::atomic<qint64> current{0};
    // The arrays need no lock. Each worker writes only its own slot, and the main thread reads
    // them after the second meeting, while the workers wait for the next round or have left the
    // loop.
    TStatusResult results[2] = {TStatusResult::Failed, TStatusResult::Failed};
    QString errors[2];
    auto worker = [&](int slot, int userId) {
        RoadDesk desk(path, userId, QStringLiteral("user%1").arg(userId));
        for (int round = 0; round < rounds; ++round) {
            sync.arrive_and_wait(); // the event is there
            results[slot] = desk.Changer.SetEventStatus(QString::number(current.load()), 3, 3);
            errors[slot] = desk.Changer.LastError;
            sync.arrive_and_wait(); // both have tried
        }
    };
    std::thread t1(worker, 0, 2);
    std::thread t2(worker, 1, 1);
    // Failures are counted, not asserted inside the loop. A failing QCOMPARE returns at once,
    // which would leave the workers stuck at the barrier and destroy joinable threads, ending the
    // process.
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        current = InsertEvent(referee.Db);
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        const int winners =
            int(results[0] == TStatusResult::Ok) + int(results[1] == TStatusResult::Ok);
        const int holder = Count(referee.Db, "SELECT lockedby FROM events WHERE id = :id",
                                 {{"id", current.load()}});
        // Slot 0 runs as user 2 and slot 1 as user 1, so the stored holder must match the worker
        // that got Ok. With one winner, a result of Ok in slot 1 means lockedby 1.
        const int expectedHolder = results[0] == TStatusResult::Ok ? 2 : 1;
        if (winners != 1 || holder != expectedHolder) {
            if (++failures == 1)
                qWarning("round %d: %d holders, lockedby %d; %s / %s", round, winners, holder,
                         qPrintable(errors[0]), qPrintable(errors[1]));
        }
        // The event leaves, so each round starts with a clean object.
        referee.Changer.SetEventStatus(QString::number(current.load()), 2, 0);
    }
    t1.join();
    t2.join();
    QCOMPARE(failures, 0);
    // A last look for events marked as taken without a holder, a state that an interleaved take
    // and lock could leave behind.
    QCOMPARE(Count(referee.Db, "SELECT COUNT(*) FROM events WHERE status = 3 AND lockedby = 0"), 0);
}

// The event data module reads the locking mode and changes statuses on its main connection.
void TestEventStatus::dataModuleBinding() {
    RoadDesk desk(fixture.copy());
    TEventsControlDM dm(TEventListsContext{&desk.Db});
    TFixedListSession session;
    session.UserId = QStringLiteral("2");
    session.Name = QStringLiteral("operator");
    dm.Operator.Connect(&session);
    desk.Db.exec("UPDATE variables SET text = '1' WHERE title = 'lockSingleEvent'");
    // The setting must be in the variables table before this call, which is what brings it into
    // Options. Single mode matters here because that is where a take releases the operator's other
    // locks.
    dm.ReloadEventLocking();
    QVERIFY(dm.Options().LockSingleEvent());
    // Both events start alike, repeated and held by operator 2. The only difference is that one id
    // is returned by KeptLocks, so the take must free this one and leave the other at 2.
    const qint64 other = InsertEvent(desk.Db, 1, 2, 9002);
    // An event this operator keeps for his pending forward stays his.
    const qint64 kept = InsertEvent(desk.Db, 1, 2, 9003);
    struct : IForwardLocks {
        qint64 Kept = 0;
        QList<qint64> KeptLocks() const override { return {Kept}; }
    } locks;
    locks.Kept = kept;
    dm.ForwardLocks.Connect(&locks);
    const qint64 id = InsertEvent(desk.Db);
    QCOMPARE(dm.SetEventStatus(QString::number(id), 3, 0), TStatusResult::Ok);
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}), 2);
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", other}}), 0);
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", kept}}), 2);
    QCOMPARE(dm.SetEventStatus(QString::number(id), 2, 0), TStatusResult::Ok);
    QCOMPARE(StationFixture::scalar(desk.Db,
                                    "SELECT closedby FROM nedu_archive.dbo.events WHERE id = :id",
                                    {{"id", id}})
                 .toString(),
             QStringLiteral("operator"));
}

// Back to whole-object locking while an event is open: its object's repeated events are held
// again, another operator's are not taken over.
void TestEventStatus::relockAfterModeChange() {
    // The take has to run in single mode, because operator 1 already holds an event of the same
    // object and whole-object locking would refuse it.
    RoadDesk desk(fixture.copy());
    desk.Single = true;
    const qint64 mine = InsertEvent(desk.Db, 1, 0, 9001, 1);
    const qint64 theirs = InsertEvent(desk.Db, 3, 1, 9001, 2);
    const qint64 id = InsertEvent(desk.Db);
    QCOMPARE(desk.Changer.SetEventStatus(QString::number(id), 3, 0), TStatusResult::Ok);
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", mine}}), 0);
    desk.Single = false;
    // The mode flag alone changes no rows. This call does the relocking: the free repeated event
    // goes from 0 to 2, and the event held by operator 1 stays at 1.
    desk.Changer.LockRelatedEvents(QString::number(id));
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", mine}}), 2);
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", theirs}}), 1);
}

// These tests need no window, so a core application is enough. The moc include below is required
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestEventStatus)
#include "tst_EventStatus.moc"
