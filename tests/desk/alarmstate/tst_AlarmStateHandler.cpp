// The alarm-state counter: when an object is in alarm state, how its window slides, what a list
// feeds into it and what a rebuild reads from both event databases.
#include "AlarmStateHandler.h"
#include "EventListModel.h"
#include "Globals.h"
#include "ProgramLogLines.h"
#include "ServerClock.h"
#include "StationFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// It has no zone and so is local time, like the date and time texts Row() makes from it. Whole
// seconds survive that formatting unchanged.
const QDateTime T0(QDate(2026, 12, 17), QTime(10, 0));

// A wall clock the test sets.
struct TestClock : IDeskClock {
    // Tests change this through a reference while the handler holds a pointer to the clock, so
    // time moves without building a new handler.
    QDateTime now;
    explicit TestClock(const QDateTime& time = T0) : now(time) {}
    QDateTime Now() const override { return now; }
    qint64 TickMs() const override { return 0; }
};

// "minutes:relation:id" events fed one by one.
void Feed(TAlarmStateHandler& h, const QStringList& events) {
    // The text has the minutes first, while AddEvent takes relation, id and time. Minutes may be
    // negative, for an event before T0; a missing or unreadable number becomes 0.
    for (const QString& e : events) {
        const QStringList f = e.split(u':');
        h.AddEvent(f.value(1).toLongLong(), f.value(2).toLongLong(),
                   T0.addSecs(f.value(0).toLongLong() * 60));
    }
}

// A list as the desk's queries give it.
sql::ResultSet ListRows(const QList<QVariantList>& rows) {
    sql::ResultSet r;
    // The order here must match the values in Row(), and unreadableRowIsSkipped() reaches the date
    // by its index 3.
    r.columns = {QStringLiteral("id_"), QStringLiteral("relationid_"), QStringLiteral("priority_"),
                 QStringLiteral("receiveddate"), QStringLiteral("receivedtime")};
    r.setRows(rows);
    return r;
}

// The first three values are QVariants so that a row can hold a null relation or numbers as text.
QVariantList Row(QVariant id, QVariant relation, QVariant priority, int minutes) {
    const QDateTime t = T0.addSecs(minutes * 60);
    return {id, relation, priority, t.toString(QStringLiteral("yyyy.MM.dd")),
            t.toString(QStringLiteral("HH:mm:ss"))};
}

} // namespace

// Each test builds its own handler around the shared globals and gives it only the database or
// clock it needs. GetAlarmState returns whether the object is in alarm and writes its count into
// the second argument. That argument is left alone for an object with no counted events, which is
// why tests start it at -1 and expect -1 for "none".
class TestAlarmStateHandler : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Handlers get the raw pointer. They are local to the test functions, so they are gone before
    // cleanupTestCase() frees this.
    std::unique_ptr<TGlobals> globals;
    StationFixture stations;

    void Settings(int priority, int count, int minutes) {
        globals->AlarmStatePriority = priority;
        globals->AlarmStateCount = count;
        globals->AlarmStateTime = minutes;
    }

private slots:
    void initTestCase() {
        globals = std::make_unique<TGlobals>(QString(), dir.path());
        stations.create();
    }
    // Runs before each test function and each data row, so the settings changed by counter() or
    // rebuild() do not leak into the next one.
    void init() { Settings(5, 3, 20); }
    void cleanupTestCase() { globals.reset(); }

    void counter_data();
    void counter();
    void emptiedObjectGoes();
    void feed_data();
    void feed();
    void unreadableRowIsSkipped();
    void windowFollowsTheServerClock();
    void rebuild_data();
    void rebuild();
    void rebuildFailureIsReported();
};

void TestAlarmStateHandler::counter_data() {
    QTest::addColumn<int>("count");   // AlarmStateCount
    QTest::addColumn<int>("minutes"); // AlarmStateTime
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("askedAt"); // minutes after T0
    QTest::addColumn<qint64>("relation");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("counted"); // -1: the count is not set

    const QStringList three = {"0:7:1", "5:7:2", "10:7:3"};
    QTest::newRow("three in the window") << 3 << 20 << three << 10 << qint64(7) << true << 3;
    QTest::newRow("two are not enough")
        << 3 << 20 << QStringList{"0:7:1", "5:7:2"} << 10 << qint64(7) << false << 2;
    QTest::newRow("a lower threshold")
        << 2 << 20 << QStringList{"0:7:1", "5:7:2"} << 10 << qint64(7) << true << 2;
    // Id 1 comes at 0 and again at 5; with id 2 that makes two different events, one short of the
    // threshold.
    QTest::newRow("the same event twice counts once")
        << 3 << 20 << QStringList{"0:7:1", "5:7:1", "6:7:2"} << 10 << qint64(7) << false << 2;
    // Asked at 20 with a window of 20 minutes, the window starts at 0, and the event at exactly 0
    // is still inside.
    QTest::newRow("at the window's very start it still counts")
        << 3 << 20 << three << 20 << qint64(7) << true << 3;
    // Now the window starts at 1, so only the events at 5 and 10 are left.
    QTest::newRow("a minute later the first has expired")
        << 3 << 20 << three << 21 << qint64(7) << false << 2;
    // Five minutes back from 10 is 5: the event at 5 is on the edge and counts, the one at 0 does
    // not.
    QTest::newRow("a shorter window") << 3 << 5 << three << 10 << qint64(7) << false << 2;
    QTest::newRow("every subgroup's events count for the object")
        << 3 << 20 << QStringList{"0:7:1", "1:7:2", "2:8:3", "3:7:4"} << 5 << qint64(7) << true
        << 3;
    QTest::newRow("another object knows nothing of them")
        << 3 << 20 << three << 10 << qint64(8) << false << -1;
    // The first event is fed with the clock at 0, when the window starts at -20, so it is too old
    // on arrival.
    QTest::newRow("older than the window: never counted")
        << 3 << 20 << QStringList{"-30:7:1", "0:7:2", "1:7:3"} << 2 << qint64(7) << false << 2;
    // The oldest event is the second to arrive. Dropping entries in order of arrival would stop at
    // the one from minute 10 and leave the expired one counted.
    QTest::newRow("fed out of order, expired in turn")
        << 3 << 20 << QStringList{"10:7:3", "0:7:1", "5:7:2"} << 21 << qint64(7) << false << 2;
}

void TestAlarmStateHandler::counter() {
    QFETCH(int, count);
    QFETCH(int, minutes);
    QFETCH(QStringList, events);
    QFETCH(int, askedAt);
    QFETCH(qint64, relation);
    QFETCH(bool, alarm);
    QFETCH(int, counted);
    Settings(5, count, minutes);
    TestClock clock(T0.addSecs(10 * 60));
    TAlarmStateHandler h(nullptr, &clock, nullptr, globals.get());
    QDateTime& now = clock.now;
    // Each event arrives while it is new.
    for (const QString& e : events) {
        // The clock follows the event's minute but does not go below T0, so an event at -30
        // arrives thirty minutes late. For events out of order the clock also steps back.
        now = T0.addSecs(qMax(0, e.section(u':', 0, 0).toInt()) * 60);
        Feed(h, {e});
    }
    now = T0.addSecs(askedAt * 60);
    int seen = -1;
    QCOMPARE(h.GetAlarmState(relation, seen), alarm);
    QCOMPARE(seen, counted);
}

void TestAlarmStateHandler::emptiedObjectGoes() {
    TestClock clock(T0);
    TAlarmStateHandler h(nullptr, &clock, nullptr, globals.get());
    QDateTime& now = clock.now;
    Feed(h, {"0:7:1", "0:8:2"});
    QCOMPARE(h.ObjectCount(), 2);
    // One minute past the 20 minute window, both events have expired, but nothing is removed until
    // the handler is called.
    now = T0.addSecs(21 * 60);
    int seen = -1;
    QVERIFY(!h.GetAlarmState(7, seen));
    QCOMPARE(seen, -1);
    // Asking about 7 removed its emptied entry. Object 8 has not been touched yet, so it is the
    // one still held.
    QCOMPARE(h.ObjectCount(), 1);
    // An add for an object finds its old entries expired and drops them too.
    h.AddEvent(8, 3, now);
    // The count is 1 and not 2: event 2 from minute 0 is gone and only the new event 3 is left.
    QVERIFY(!h.GetAlarmState(8, seen));
    QCOMPARE(seen, 1);
}

void TestAlarmStateHandler::feed_data() {
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<int>("counted"); // events of relation 7; -1 none

    // The floor is the priority 5 set by init(), and an event exactly on it counts.
    QTest::newRow("priority at the floor counts")
        << QList<QVariantList>{Row(1, 7, 5, 0), Row(2, 7, 6, 1)} << 2;
    QTest::newRow("below the floor never counts")
        << QList<QVariantList>{Row(1, 7, 4, 0), Row(2, 7, 5, 1)} << 1;
    QTest::newRow("no relation id: left out")
        << QList<QVariantList>{Row(1, QVariant(), 9, 0), Row(2, 7, 9, 1)} << 1;
    // The only row is left out, so no object appears and the count stays unset.
    QTest::newRow("relation id 0: left out") << QList<QVariantList>{Row(1, 0, 9, 0)} << -1;
    QTest::newRow("event id 0: left out")
        << QList<QVariantList>{Row(0, 7, 9, 0), Row(3, 7, 9, 1)} << 1;
    QTest::newRow("the same event in two reads counts once")
        << QList<QVariantList>{Row(1, 7, 9, 0), Row(1, 7, 9, 0)} << 1;
    // Id, relation and priority all arrive as text and must still be compared as numbers.
    QTest::newRow("numbers as text") << QList<QVariantList>{Row("4", "7", "5", 0)} << 1;
}

void TestAlarmStateHandler::feed() {
    QFETCH(QList<QVariantList>, rows);
    QFETCH(int, counted);
    // Five minutes after T0 the rows at minutes 0 and 1 are well inside the window, so only their
    // ids and priorities decide.
    TestClock clock(T0.addSecs(5 * 60));
    TAlarmStateHandler h(nullptr, &clock, nullptr, globals.get());
    TEventListModel list;
    list.ReplaceRows(ListRows(rows));
    h.AddEvents(list);
    int seen = -1;
    h.GetAlarmState(7, seen);
    QCOMPARE(seen, counted);
    QVERIFY(!h.GetAlarmState(0, seen)); // the empty relation id is never an object
}

void TestAlarmStateHandler::unreadableRowIsSkipped() {
    TestClock clock(T0.addSecs(5 * 60));
    TAlarmStateHandler h(nullptr, &clock, nullptr, globals.get());
    QStringList log;
    // The optional lets reset() end the collector before the log is read. The list is declared
    // first because it must outlive the collector.
    std::optional<TProgramLogLines> logLines(std::in_place, log);
    QVariantList bad = Row(2, 7, 9, 1);
    bad[3] = QStringLiteral("yesterday");
    TEventListModel list;
    // The bad row stands in the middle: a loop that gave up on it would count 1 instead of 2.
    list.ReplaceRows(ListRows({Row(1, 7, 9, 0), bad, Row(3, 7, 9, 2)}));
    h.AddEvents(list);
    logLines.reset();
    int seen = -1;
    QVERIFY(!h.GetAlarmState(7, seen));
    QCOMPARE(seen, 2); // the rows around the bad one count
    QCOMPARE(log.filter(QStringLiteral("[AlarmState] 1 event(s) left out")).size(), 1);
}

void TestAlarmStateHandler::windowFollowsTheServerClock() {
    // The workstation's clock is years ahead of the server's: the events of the server's last
    // minutes are in the window all the same.
    const QDateTime server(QDate(2020, 1, 1), QTime(10, 0));
    // The tick source always returns 0, so no time passes between setting the clock and asking.
    TServerClock clock([] { return qint64(0); });
    // Set gets the time as UTC while the events below are in local time; both describe the same
    // instants.
    clock.Set(server.toUTC());
    TAlarmStateHandler h(nullptr, nullptr, &clock, globals.get());
    for (int i = 1; i <= 3; ++i)
        h.AddEvent(7, i, server.addSecs(-60 * i));
    int seen = -1;
    const bool alarm = h.GetAlarmState(7, seen);
    QVERIFY(alarm);
    QCOMPARE(seen, 3);
}

void TestAlarmStateHandler::rebuild_data() {
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("counted7"); // relation 7; -1 none
    QTest::addColumn<int>("counted9");
    // Relation 7: live events at -2 (priority 5), -8 (priority 4); archived at -4 (priority 6)
    // and -30 (priority 9). Relation 9: one live event at -1 without an object.
    QTest::newRow("the station's settings") << 5 << 20 << 2 << -1;
    // The floor of 4 lets in the event at -8, beside those at -2 and -4; the one at -30 is still
    // too old.
    QTest::newRow("a lower priority counts more") << 4 << 20 << 3 << -1;
    // Sixty minutes reach the archived event at -30, while the one at -8 stays below the floor of
    // 5.
    QTest::newRow("a longer window reaches older events") << 5 << 60 << 3 << -1;
    // Only the event at -2 is inside. The next one is at -4, so the edge at -3 leaves a minute on
    // either side for the time the test itself takes.
    QTest::newRow("a shorter window") << 5 << 3 << 1 << -1;
}

void TestAlarmStateHandler::rebuild() {
    QFETCH(int, priority);
    QFETCH(int, minutes);
    QFETCH(int, counted7);
    QFETCH(int, counted9);
    // The inserts go into a copy, so rows of one run are not counted in the next.
    const QString path = stations.copy();
    sql::Connection db = StationFixture::open(path);
    // The handler gets neither clock here, so the events are placed around the real time.
    const QDateTime now = QDateTime::currentDateTime();
    const auto insert = [&](const char* table, int id, int relation, int priority, int minutesAgo,
                            bool object) {
        // The table name is put into the text because a name cannot be a bound value. The
        // underscore in the archive's name selects status 2, and a false object flag stores a null
        // objectdbid.
        db.exec(QStringLiteral("INSERT INTO %1 (id, receivernr, linenr, objectnr, groupnr, "
                               "status, receivedtime, priority, relationid, objectdbid) VALUES "
                               "(:id, 1, 1, 77, 0, :status, :t, :p, :r, :o)")
                    .arg(QLatin1String(table)),
                {{"id", 900000 + id},
                 {"status", QString::fromLatin1(table).contains(u'_') ? 2 : 0},
                 {"t", now.addSecs(-60 * minutesAgo)},
                 {"p", priority},
                 {"r", relation},
                 {"o", object ? QVariant(1) : QVariant()}});
    };
    insert("nedu.dbo.events", 1, 7, 5, 2, true);
    insert("nedu.dbo.events", 2, 7, 4, 8, true);
    insert("nedu_archive.dbo.events", 3, 7, 6, 4, true);
    insert("nedu_archive.dbo.events", 4, 7, 9, 30, true);
    // High enough and recent enough for each data row, so only the missing object can keep it out.
    insert("nedu.dbo.events", 5, 9, 9, 1, false);

    TAlarmStateHandler h(&db, nullptr, nullptr, globals.get());
    // Something counted before the rebuild is gone after it.
    h.AddEvent(11, 1, now);
    // Set after the handler is built, so the rebuild must read the settings when it runs, not keep
    // those from construction.
    Settings(priority, 1, minutes);
    h.Rebuild();
    int seen = -1;
    h.GetAlarmState(7, seen);
    QCOMPARE(seen, counted7);
    // Without this reset the count of 7 would remain in the variable and pass for that of 9.
    seen = -1;
    h.GetAlarmState(9, seen);
    QCOMPARE(seen, counted9);
    seen = -1;
    QVERIFY(!h.GetAlarmState(11, seen));
    QVERIFY(h.MSAlarmStateConnection.isOpen()); // a session of its own
}

void TestAlarmStateHandler::rebuildFailureIsReported() {
    TAlarmStateHandler h(nullptr, nullptr, nullptr, globals.get());
    QStringList log;
    std::optional<TProgramLogLines> logLines(std::in_place, log);
    h.AddEvent(7, 1, QDateTime::currentDateTime());
    // The failure must not escape as an exception. It leaves an empty counter, without the event
    // added above, and one line in the log.
    h.Rebuild(); // no database to read from
    logLines.reset();
    QCOMPARE(h.ObjectCount(), 0);
    QCOMPARE(log.filter(QStringLiteral("TAlarmStateHandler.Rebuild")).size(), 1);
}

QTEST_MAIN(TestAlarmStateHandler)
#include "tst_AlarmStateHandler.moc"
