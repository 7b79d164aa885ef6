/*
 * Sends requests through a throttle and counts the refreshes that come out: the first at once, the
 * rest gathered into later ones. In the burst tests ThrottledRefresh is wired back to Request, so
 * a delayed refresh passes the same gate as a new push, and DirectRefresh stands for the query.
 * The final count is taken only after Active() has turned false, since until then a refresh may
 * still be due.
 */
#include "CheckRefresh.h"

#include <QtTest>

// The throttle alone, on a short interval: what a burst of requests costs.
class TestCheckRefresh : public QObject {
    Q_OBJECT
private slots:
    void burstCosts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("expected");
        QTest::newRow("new, single push") << 0 << 1 << 1;
        // The first of the ten requests is served at once and the other nine share one refresh at
        // the end of the interval, which makes two.
        QTest::newRow("new, burst") << 0 << 10 << 2;
        QTest::newRow("active, burst") << 1 << 50 << 2;
        QTest::newRow("archive, single push") << 2 << 1 << 1;
        QTest::newRow("archive, burst") << 2 << 10 << 2;
    }
    void burstCosts() {
        QFETCH(int, kind);
        QFETCH(int, requests);
        QFETCH(int, expected);
        int queries = 0;
        TCheckRefresh throttle(kind);
        connect(&throttle, &TCheckRefresh::ThrottledRefresh, &throttle, &TCheckRefresh::Request);
        connect(&throttle, &TCheckRefresh::DirectRefresh, this, [&] { ++queries; });
        throttle.SetInterval(100);
        for (int i = 0; i < requests; ++i)
            throttle.Request();
        QCOMPARE(queries, 1); // the first one at once
        QTRY_VERIFY_WITH_TIMEOUT(!throttle.Active(), 2000);
        QCOMPARE(queries, expected);
    }

    void pushDuringLongBurstServedEveryInterval() {
        int queries = 0;
        TCheckRefresh throttle(0);
        connect(&throttle, &TCheckRefresh::ThrottledRefresh, &throttle, &TCheckRefresh::Request);
        connect(&throttle, &TCheckRefresh::DirectRefresh, this, [&] { ++queries; });
        throttle.SetInterval(50);
        QElapsedTimer t;
        t.start();
        // Requests come about every 5 ms for 400 ms, which is eight intervals of 50 ms. The bounds
        // of 4 and 11 leave room for late timers.
        while (t.elapsed() < 400) {
            throttle.Request();
            QTest::qWait(5);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!throttle.Active(), 2000);
        // One at once and at most one per interval; the last push is served.
        QVERIFY2(queries >= 4 && queries <= 11, qPrintable(QString::number(queries)));
    }

    void deferredRefreshIsServedByTheTick() {
        int queries = 0;
        bool deferOnce = true;
        TCheckRefresh throttle(2);
        // ThrottledRefresh is not connected here, so the second DirectRefresh has to come from the
        // tick itself.
        connect(&throttle, &TCheckRefresh::DirectRefresh, this, [&] {
            if (deferOnce) {
                deferOnce = false;
                throttle.Defer();
                return;
            }
            ++queries;
        });
        throttle.SetInterval(50);
        throttle.Request(); // deferred at once
        QCOMPARE(queries, 0);
        QVERIFY(throttle.Active());
        QTRY_COMPARE_WITH_TIMEOUT(queries, 1, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!throttle.Active(), 2000);
    }
};

QTEST_MAIN(TestCheckRefresh)
#include "tst_CheckRefresh.moc"
