// The server clock and its Time protocol client.
#include "ProgramLog.h"
#include "ServerClock.h"
#include "TimeService.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The Time protocol counts from 1900 and Unix time from 1970; the 25567 days between them, at
// 86400 seconds each, give this number. Taking it from a 32-bit protocol value leaves the Unix
// second that value stands for in the first era.
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
}

using monitoring_server::TimeService;

// Runs a real TimeService on the loopback address and reads it through a TIdTime client, first
// directly and then through a TServerClock that has been given that client. Tests steer the
// answers by setting fields of the service, such as offsetSeconds, unixNow, fixedValue or silent.
// Qt Test calls init() and cleanup() around every data row too, so no setting leaks into the next
// row.
class TestClock : public QObject {
    Q_OBJECT
    std::unique_ptr<TimeService> service;
    // Clocks under test borrow this as a raw pointer through TimeClient. They are locals of the
    // test functions, so they are gone before cleanup() releases it.
    std::unique_ptr<TIdTime> client;

private slots:
    void init() {
        service = std::make_unique<TimeService>();
        service->plainWaitMs = 20;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The client can
        // be given its port only after this call has succeeded.
        QVERIFY(service->listen(QHostAddress::LocalHost, 0));
        client = std::make_unique<TIdTime>();
        client->Host = QStringLiteral("127.0.0.1");
        client->Port = service->port();
        // Bounds the wait for a server that says nothing. A test that delays the answer for longer
        // has to raise it first.
        client->ReadTimeout = 400;
    }
    // The client goes first, while the service it may still be connected to exists.
    void cleanup() {
        client.reset();
        service.reset();
    }

    void timeProtocolValues_data() {
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<qint64>("roundTripMs");
        QTest::addColumn<QDateTime>("utc");
        // Zero is the value for "no answer", so it has to give an invalid QDateTime and not a
        // date.
        QTest::newRow("no answer") << quint32(0) << qint64(0) << QDateTime();
        QTest::newRow("2024") << monitoring_server::timeProtocolSeconds(1718000000) << qint64(0)
                              << QDateTime::fromSecsSinceEpoch(1718000000, Qt::UTC);
        // Only whole seconds of the delay are added: 1999 ms moves 1718000000 on by one second,
        // with no rounding up to two.
        QTest::newRow("whole seconds of the delay")
            << monitoring_server::timeProtocolSeconds(1718000000) << qint64(1999)
            << QDateTime::fromSecsSinceEpoch(1718000001, Qt::UTC);
        // 4294967295 - 2208988800 = 2085978495, the last Unix second that 32 bits counted from
        // 1900 can hold.
        QTest::newRow("last second of the first era")
            << quint32(0xFFFFFFFF) << qint64(0)
            << QDateTime(QDate(2036, 2, 7), QTime(6, 28, 15), Qt::UTC);
        // The counter wraps after 06:28:15. Value 0 would be 06:28:16 but is taken as no answer,
        // so the first usable value of the next era is 1, at 06:28:17.
        QTest::newRow("next era") << quint32(1) << qint64(0)
                                  << QDateTime(QDate(2036, 2, 7), QTime(6, 28, 17), Qt::UTC);
        // The top bit chooses the era. This is the smallest value with the bit set: 2147483648 -
        // 2208988800 = -61505152, a moment before 1970.
        QTest::newRow("upper half stays in the first era")
            << quint32(0x80000000) << qint64(0)
            << QDateTime(QDate(1968, 1, 20), QTime(3, 14, 8), Qt::UTC);
        // With the top bit clear, 2^32 is added before the shift to 1970: 4294967296 + 2147483647
        // - 2208988800 = 4233462143. The two boundary rows together fix the readable range as 1968
        // to 2104.
        QTest::newRow("lower half is the next era")
            << quint32(0x7FFFFFFF) << qint64(0)
            << QDateTime(QDate(2104, 2, 26), QTime(9, 42, 23), Qt::UTC);
    }
    void timeProtocolValues() {
        QFETCH(quint32, seconds);
        QFETCH(qint64, roundTripMs);
        QFETCH(QDateTime, utc);
        QCOMPARE(TIdTime::FromTimeProtocol(seconds, roundTripMs), utc);
    }

    // In 2040 the seconds since 1900 no longer fit 32 bits, so the service has to send the wrapped
    // value and the client has to put it back into the right era. Both ways of reading the client
    // must agree.
    void serverWrapsIntoTheNextEra() {
        const qint64 after2036 =
            QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        service->unixNow = [after2036] { return after2036; };
        QCOMPARE(client->MyGetTime(), QDateTime::fromSecsSinceEpoch(after2036, Qt::UTC));
        QCOMPARE(client->GetDateTime(), QDateTime::fromSecsSinceEpoch(after2036, Qt::UTC));
    }

    void keptConnectionAnswersEachRequest() {
        service->offsetSeconds = 120;
        const QDateTime first = client->MyGetTime();
        QVERIFY(first.isValid());
        // secsTo() is negative when its argument is earlier. A reading 120 seconds ahead gives
        // about -120 here, and adding 120 leaves only the time the test itself took.
        QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTimeUtc()) + 120) <= 2);
        service->offsetSeconds = 3600;
        // The second reading is 3600 - 120 = 3480 seconds past the first. An answer left over from
        // the first request would give a difference near zero and fail.
        QVERIFY(qAbs(client->MyGetTime().secsTo(first) + 3480) <= 2); // not a stale answer
    }

    void roundTripIsCompensated() {
        service->fixedValue = monitoring_server::timeProtocolSeconds(1718000000);
        service->delayMs = 2100;
        // The 400 ms from init() would run out before the answer that is held back for 2100 ms.
        client->ReadTimeout = 2500;
        // One second is added and not two: half of 2100 ms is 1050 ms, which holds one whole
        // second. Adding the full delay would give 1718000002.
        QCOMPARE(client->MyGetTime(), QDateTime::fromSecsSinceEpoch(1718000001, Qt::UTC));
        QVERIFY(client->RoundTripDelay >= 1000);
    }

    void silentServerGivesNoReading() {
        service->silent = true;
        QVERIFY(!client->MyGetTime().isValid());
        QVERIFY(!client->GetDateTime().isValid());
    }

    // Time passes for the clock only through the function it was built with, so the test can move
    // it by exact milliseconds and compare without a tolerance.
    void clockRunsOnTheMonotonicClock() {
        qint64 mono = 5000;
        TServerClock clock([&mono] { return mono; });
        QVERIFY(!clock.Now().isValid());
        const QDateTime t(QDate(2024, 6, 1), QTime(12, 0, 0), Qt::UTC);
        clock.Set(t);
        // From 5000 to 95500: the clock must show 12:01:30.500, which proves that milliseconds are
        // kept.
        mono += 90500;
        QCOMPARE(clock.Now().toUTC(), t.addMSecs(90500));
        for (int i = 0; i < 25; ++i)
            clock.Tick(); // no time client: ticks only count
        QCOMPARE(clock.Now().toUTC(), t.addMSecs(90500));
    }

    void tickReadsTheServer_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<qint64>("expectedOffset");
        QTest::addColumn<bool>("failed");
        QTest::newRow("two minutes ahead") << qint64(120) << false << qint64(120) << false;
        // A jump this large is not taken from a single answer. The server repeats the same offset
        // when asked again, so the clock accepts it in the same tick.
        QTest::newRow("two hours ahead, confirmed by re-reads")
            << qint64(7200) << false << qint64(7200) << false;
        QTest::newRow("no answer") << qint64(0) << true << qint64(0) << true;
    }
    void tickReadsTheServer() {
        QFETCH(qint64, offset);
        QFETCH(bool, silent);
        QFETCH(qint64, expectedOffset);
        QFETCH(bool, failed);
        service->offsetSeconds = offset;
        service->silent = silent;
        TServerClock clock;
        clock.TimeClient = client.get();
        // Shortens the pause between repeated reads, so that confirming a large jump does not slow
        // the test.
        clock.RereadPauseMs = 5;
        QSignalSpy problems(&clock, &TServerClock::SyncProblem);
        clock.Set(QDateTime::currentDateTime()); // as at the end of start-up
        clock.ClockTickCounter = 0;
        clock.Tick(); // counter becomes 1: read
        // A failed read is reported once, and the clock keeps the time it was set to, so the
        // expected offset in that row is 0.
        QCOMPARE(problems.size(), failed ? 1 : 0);
        const qint64 diff = QDateTime::currentDateTime().secsTo(clock.Now());
        QVERIFY2(qAbs(diff - expectedOffset) <= 2, qPrintable(QString::number(diff)));
    }

    // A clock that once read the server well (two minutes ahead) meets a time server that
    // answers badly: it keeps that offset, says so once without waiting for anybody, and goes
    // on reading, so a good answer later is taken again.
    void badAnswersKeepTheLastGoodOffset_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("reconnected"); // the link came back: the clock was reset
        QTest::addColumn<qint64>("expectedOffset");
        QTest::addColumn<int>("problem"); // -1: none
        const int refused = int(TServerClock::TSyncProblem::Refused);
        const int noAnswer = int(TServerClock::TSyncProblem::NoAnswer);
        QTest::newRow("random bytes") << "random" << false << qint64(120) << refused;
        QTest::newRow("random bytes after a reconnection")
            << "random" << true << qint64(120) << refused;
        QTest::newRow("far off, every answer the same")
            << "2001" << false << qint64(120) << refused;
        QTest::newRow("far off after a reconnection") << "2001" << true << qint64(120) << refused;
        QTest::newRow("two days ahead") << "+2d" << false << qint64(120) << refused;
        // A zero answer counts as no answer and not as a refused one, since zero carries no time.
        QTest::newRow("zero") << "zero" << false << qint64(120) << noAnswer;
        QTest::newRow("zero after a reconnection") << "zero" << true << qint64(120) << noAnswer;
        QTest::newRow("none") << "none" << false << qint64(120) << noAnswer;
        // An hour is within the day limit, so answers that agree are accepted and nothing is
        // reported. This row shows that the clock does not simply hold on to its old offset.
        QTest::newRow("an hour ahead, every answer the same")
            << "+1h" << true << qint64(3600) << -1;
    }
    void badAnswersKeepTheLastGoodOffset() {
        QFETCH(QString, answers);
        QFETCH(bool, reconnected);
        QFETCH(qint64, expectedOffset);
        QFETCH(int, problem);
        auto offsetOf = [](const TServerClock& clock) {
            return QDateTime::currentDateTime().secsTo(clock.Now());
        };
        TServerClock clock;
        clock.TimeClient = client.get();
        clock.RereadPauseMs = 5;
        QSignalSpy problems(&clock, &TServerClock::SyncProblem);
        QSignalSpy restored(&clock, &TServerClock::SyncRestored);
        service->offsetSeconds = 120;
        clock.Set(QDateTime::currentDateTime());
        // Makes the next tick a reading one, so the clock has a good server answer of +120 before
        // the bad ones begin.
        clock.ClockTickCounter = 0;
        clock.Tick();
        QVERIFY(qAbs(offsetOf(clock) - 120) <= 2);

        // The fixed seed gives the same answers on every run, so a failure can be repeated.
        QRandomGenerator random(38);
        if (answers == QLatin1String("random"))
            service->unixNow = [&random] {
                // Takes the generated number back to Unix time, so that the value sent over the
                // protocol can be any 32-bit number.
                return qint64(random.generate()) - SecondsFrom1900To1970;
            };
        else if (answers == QLatin1String("2001"))
            service->unixNow = [] {
                return QDateTime(QDate(2001, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
            };
        else if (answers == QLatin1String("+2d"))
            service->offsetSeconds = 2 * 86400;
        else if (answers == QLatin1String("+1h"))
            service->offsetSeconds = 3600;
        else if (answers == QLatin1String("zero"))
            service->fixedValue = 0;
        else if (answers == QLatin1String("none"))
            service->silent = true;
        // A reset clock is unset and reads on its next tick. The refusing rows show that the last
        // good offset survives the reset.
        if (reconnected)
            clock.Reset();
        // Ten ticks take the clock to its next reading, so the bad server is met twice and a
        // repeated report would show up.
        for (int read = 0; read < 2; ++read) {
            for (int tick = 0; tick < 10; ++tick)
                clock.Tick();
            QVERIFY(clock.IsSet()); // the reminders count from it
            QVERIFY2(qAbs(offsetOf(clock) - expectedOffset) <= 2,
                     qPrintable(QString::number(offsetOf(clock))));
        }
        // Said once over both reads.
        QCOMPARE(problems.size(), problem < 0 ? 0 : 1);
        if (problem >= 0)
            QCOMPARE(int(problems.first().first().value<TServerClock::TSyncProblem>()), problem);

        // The server answers well again: the next reading is taken.
        service->unixNow = {};
        service->fixedValue.reset();
        service->silent = false;
        service->offsetSeconds = 180;
        for (int tick = 0; tick < 10; ++tick)
            clock.Tick();
        QVERIFY2(qAbs(offsetOf(clock) - 180) <= 2, qPrintable(QString::number(offsetOf(clock))));
        // The recovery is announced only if a problem was announced before it; the accepted "+1h"
        // row must stay quiet.
        QCOMPARE(restored.size(), problem < 0 ? 0 : 1);
    }

    void firstReadingWithoutAnswerTakesTheLocalTime() {
        service->silent = true;
        TServerClock clock;
        clock.TimeClient = client.get();
        clock.RereadPauseMs = 5;
        QSignalSpy problems(&clock, &TServerClock::SyncProblem);
        // The clock was never set, so this tick reads at once. With no answer and no earlier
        // reading to keep, it falls back to local time and reports that as a problem of its own
        // kind.
        clock.Tick();
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(clock.Now())) <= 1);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().first().value<TServerClock::TSyncProblem>(),
                 TServerClock::TSyncProblem::NoAnswerLocalTime);
    }

    // The day limit holds the server to its own last answer, never to the workstation's clock:
    // a workstation two days off follows the server once its answers agree.
    void workstationFarOffFollowsTheServer_data() {
        QTest::addColumn<bool>("serverSilentFirst");
        QTest::newRow("set from the workstation at start") << false;
        QTest::newRow("workstation's time after a silent server") << true;
    }
    void workstationFarOffFollowsTheServer() {
        QFETCH(bool, serverSilentFirst);
        TServerClock clock;
        clock.TimeClient = client.get();
        clock.RereadPauseMs = 5;
        if (serverSilentFirst) {
            service->silent = true;
            clock.Tick();
            service->silent = false;
        } else {
            clock.Set(QDateTime::currentDateTime());
        }
        // The same two days are refused in badAnswersKeepTheLastGoodOffset(), where the server had
        // already been read well. Here no server answer came before, so there is nothing to hold
        // it to.
        service->offsetSeconds = 2 * 86400;
        // The clock is already set in both rows, so only the counter can make the next tick read.
        clock.ClockTickCounter = 0;
        clock.Tick();
        const qint64 offset = QDateTime::currentDateTime().secsTo(clock.Now());
        QVERIFY2(qAbs(offset - 2 * 86400) <= 2, qPrintable(QString::number(offset)));
    }

    void noReadWhileTheLinkIsDown() {
        // Makes a forbidden read visible: had the tick asked the server, the clock would be two
        // hours ahead and not on local time.
        service->offsetSeconds = 7200;
        TServerClock clock;
        clock.TimeClient = client.get();
        struct : IClockReadGate {
            bool ClockReadAllowed() override { return false; }
        } linkDown;
        clock.ReadGate.Connect(&linkDown);
        clock.Tick(); // unset clock, no read allowed: local time
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(clock.Now())) <= 1);
    }

    void resetClockReadsAtOnce() {
        service->offsetSeconds = 60;
        TServerClock clock;
        clock.TimeClient = client.get();
        clock.RereadPauseMs = 5;
        clock.ClockTickCounter = 5;
        clock.Tick(); // not set: read regardless of the counter
        // The reading restarts the count at 1 instead of going on from 5 to 6, so the next
        // interval runs from this reading.
        QCOMPARE(clock.ClockTickCounter, 1);
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(clock.Now()) - 60) <= 2);
    }
};

// No window is needed, but the sockets need an application object, which this macro creates
// without the GUI.
QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
