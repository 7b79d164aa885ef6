// The server clock and its Time protocol client.
#include "ProgramLog.h"
#include "ServerClock.h"
#include "TimeService.h"

#include <QtTest>

using monitoring_server::TimeService;

class TestClock : public QObject {
    Q_OBJECT
    std::unique_ptr<TimeService> service;
    std::unique_ptr<TIdTime> client;

private slots:
    void init() {
        service = std::make_unique<TimeService>();
        service->plainWaitMs = 20;
        QVERIFY(service->listen(QHostAddress::LocalHost, 0));
        client = std::make_unique<TIdTime>();
        client->Host = QStringLiteral("127.0.0.1");
        client->Port = service->port();
        client->ReadTimeout = 400;
    }
    void cleanup() {
        client.reset();
        service.reset();
    }

    void timeProtocolValues_data() {
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<qint64>("roundTripMs");
        QTest::addColumn<QDateTime>("utc");
        QTest::newRow("no answer") << quint32(0) << qint64(0) << QDateTime();
        QTest::newRow("2024") << monitoring_server::timeProtocolSeconds(1718000000) << qint64(0)
                              << QDateTime::fromSecsSinceEpoch(1718000000, Qt::UTC);
        QTest::newRow("whole seconds of the delay")
            << monitoring_server::timeProtocolSeconds(1718000000) << qint64(1999)
            << QDateTime::fromSecsSinceEpoch(1718000001, Qt::UTC);
        QTest::newRow("last second of the first era")
            << quint32(0xFFFFFFFF) << qint64(0)
            << QDateTime(QDate(2036, 2, 7), QTime(6, 28, 15), Qt::UTC);
        QTest::newRow("next era") << quint32(1) << qint64(0)
                                  << QDateTime(QDate(2036, 2, 7), QTime(6, 28, 17), Qt::UTC);
        QTest::newRow("upper half stays in the first era")
            << quint32(0x80000000) << qint64(0)
            << QDateTime(QDate(1968, 1, 20), QTime(3, 14, 8), Qt::UTC);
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
        QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTimeUtc()) + 120) <= 2);
        service->offsetSeconds = 3600;
        QVERIFY(qAbs(client->MyGetTime().secsTo(first) + 3480) <= 2); // not a stale answer
    }

    void roundTripIsCompensated() {
        service->fixedValue = monitoring_server::timeProtocolSeconds(1718000000);
        service->delayMs = 2100;
        client->ReadTimeout = 2500;
        QCOMPARE(client->MyGetTime(), QDateTime::fromSecsSinceEpoch(1718000001, Qt::UTC));
        QVERIFY(client->RoundTripDelay >= 1000);
    }

    void silentServerGivesNoReading() {
        service->silent = true;
        QVERIFY(!client->MyGetTime().isValid());
        QVERIFY(!client->GetDateTime().isValid());
    }

    void clockRunsOnTheMonotonicClock() {
        qint64 mono = 5000;
        TServerClock clock([&mono] { return mono; });
        QVERIFY(!clock.Now().isValid());
        const QDateTime t(QDate(2024, 6, 1), QTime(12, 0, 0), Qt::UTC);
        clock.Set(t);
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
        clock.RereadPauseMs = 5;
        bool failure = false;
        clock.OnSyncFailed = [&] {
            failure = true;
            QVERIFY(clock.ClockSyncBusy);
        };
        clock.Set(QDateTime::currentDateTime()); // as at the end of start-up
        clock.ClockTickCounter = 0;
        clock.Tick(); // counter becomes 1: read
        QCOMPARE(failure, failed);
        const qint64 diff = QDateTime::currentDateTime().secsTo(clock.Now());
        QVERIFY2(qAbs(diff - expectedOffset) <= 2, qPrintable(QString::number(diff)));
    }

    void noReadWhileTheLinkIsDown() {
        service->offsetSeconds = 7200;
        TServerClock clock;
        clock.TimeClient = client.get();
        clock.ReadAllowed = [] { return false; };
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
        QCOMPARE(clock.ClockTickCounter, 1);
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(clock.Now()) - 60) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
