#include "DriverRoute.h"
#include "MapControl.h"
#include "kastrel/map/MapTestServices.h"
#include "sql/ResultSet.h"

#include <QtTest>

// Drivers' routes: kept in time order, trimmed by age, drawn on the map from the history table
// and from live positions, redrawn by the refresher until the driver goes silent.
class TestDriverRoute : public QObject {
    Q_OBJECT
    kastrel_test::MapTestServices services;
    const QDateTime Now = QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0));

    static sql::ResultSet HistoryTable() {
        sql::ResultSet t;
        t.columns = {"Id", "DriverID", "Time", "Latitude", "Longitude"};
        return t;
    }
    static QList<PointLatLng> Route(MapControl& map, int driverId) {
        const MapRoutePtr route =
            map.Overlay(MapControl::HistoryOverlay)->FindRoute(QString::number(driverId));
        return route ? route->Points() : QList<PointLatLng>();
    }

private slots:
    void init() {
        services.Lines.clear();
        services.Time = QDateTime();
    }

    // Ages of the points in seconds before now, the history duration, and the ages left.
    void trimming_data() {
        QTest::addColumn<QList<int>>("ages");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("all young") << QList<int>{30, 20, 10} << 60 << QList<int>{30, 20, 10};
        QTest::newRow("oldest goes") << QList<int>{90, 50, 10} << 60 << QList<int>{50, 10};
        QTest::newRow("exactly at the limit stays") << QList<int>{60, 61} << 60 << QList<int>{60};
        QTest::newRow("all old") << QList<int>{600, 300} << 60 << QList<int>{};
        QTest::newRow("duration 0 keeps only now") << QList<int>{5, 0} << 0 << QList<int>{0};
        // Points that came late are drawn in time order.
        QTest::newRow("out of order") << QList<int>{10, 40, 20, 30} << 35 << QList<int>{30, 20, 10};
    }
    void trimming() {
        QFETCH(QList<int>, ages);
        QFETCH(int, seconds);
        QFETCH(QList<int>, left);
        DriverRoute route;
        for (int age : ages)
            route.AddPoint(Now.addSecs(-age), 54.0 + age / 1000.0, 25.0);
        route.RemoveOlderThan(seconds, Now);
        QList<int> kept;
        for (const PointLatLng& p : route.GetPoints())
            kept << qRound((p.Lat - 54.0) * 1000);
        QCOMPARE(kept, left);
        QCOMPARE(route.IsEmpty(), left.isEmpty());
    }

    void historyManagerDropsEmptyRoutes() {
        HistoryManager history;
        history.AddPointFor(3, Now.addSecs(-100), 54.1, 25.1);
        history.AddPointFor(3, Now.addSecs(-10), 54.2, 25.2);
        QVERIFY(history.HasRoute(3));
        history.RemoveOlderThanFor(60, 3, Now);
        QCOMPARE(history.GetRouteFor(3).size(), 1);
        history.RemoveOlderThanFor(5, 3, Now);
        QVERIFY(!history.HasRoute(3));
        QVERIFY(history.GetRouteFor(3).isEmpty());
        history.RemoveOlderThanFor(5, 4, Now); // no route: nothing happens
        history.RemoveRoute(4);
        QVERIFY(history.Drivers().isEmpty());
    }

    // The reload draws at once in the default style; a repeated reload draws the same points
    // once, and a row without a time is passed over (the others still drawn).
    void historyTableIsDrawnPerDriver() {
        auto& log = services;
        MapControl map(services.Services());
        services.Time = Now;
        map.SetMaxHistoryTime(3600);
        sql::ResultSet t = HistoryTable();
        t << QVariantList{1, 7, "2026-12-16 11:50:00.000", 54.2, 25.2}
               << QVariantList{2, 7, "2026-12-16 11:40:00.000", 54.1, 25.1}
               << QVariantList{3, 8, QVariant(), 54.5, 25.5}
               << QVariantList{4, 8, "2026-12-16 11:55:00.000", "54,6", "25.6"}
               << QVariantList{5, QVariant(), "2026-12-16 11:55:00.000", 54.0, 25.0};
        map.DrawDriverHistory(t);
        map.DrawDriverHistory(t);
        QCOMPARE(map.Overlay(MapControl::HistoryOverlay)->Routes().size(), 2);
        QCOMPARE(Route(map, 7), (QList<PointLatLng>{{54.1, 25.1}, {54.2, 25.2}}));
        QCOMPARE(Route(map, 8), (QList<PointLatLng>{{54.6, 25.6}}));
        QCOMPARE(map.Overlay(MapControl::HistoryOverlay)->FindRoute("7")->Stroke,
                 MapRoute::DefaultStroke());
        QVERIFY(log.Has(QStringLiteral("without a time were passed over")));
        QCOMPARE(map.DriverQueue().size(), 1);
        QCOMPARE(map.DriverQueue().first(), (QList<int>{7, 8}));
        // An empty table empties the overlay.
        map.DrawDriverHistory(HistoryTable());
        QVERIFY(map.Overlay(MapControl::HistoryOverlay)->Routes().isEmpty());
    }

    // What a route paints: only the parts inside the view (cut at its edge, never reaching
    // far beyond it), points closer than a pixel left out, the same parts again until the
    // points or the view change.
    void paintedPartsOfARoute_data() {
        QTest::addColumn<QList<PointLatLng>>("points");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("maxPoints");
        const PointLatLng c{54.6872, 25.2797};
        QTest::newRow("inside") << QList<PointLatLng>{c, {c.Lat + 0.001, c.Lng}} << 1 << 2;
        QTest::newRow("out to latitude 95, longitude 200 and back")
            << QList<PointLatLng>{c, {95.0, 200.0}, {c.Lat + 0.001, c.Lng}} << 2 << 4;
        QTest::newRow("wholly elsewhere")
            << QList<PointLatLng>{{10.0, 10.0}, {10.1, 10.1}} << 0 << 0;
        QList<PointLatLng> standing;
        for (int i = 0; i < 900; ++i)
            standing << PointLatLng{c.Lat + i * 1e-9, c.Lng};
        QTest::newRow("900 points on one spot") << standing << 1 << 2;
    }
    void paintedPartsOfARoute() {
        QFETCH(QList<PointLatLng>, points);
        QFETCH(int, runs);
        QFETCH(int, maxPoints);
        const MapRoute route(QStringLiteral("7"), points);
        const double world = MapProjection::WorldSize(16);
        const QPointF shift = QPointF(640, 400) - MapProjection::ToUnit({54.6872, 25.2797}) * world;
        const QRectF view(-6, -6, 1292, 812);
        const QList<QPolygonF> painted = route.VisibleRuns(world, shift, view);
        QCOMPARE(int(painted.size()), runs);
        int count = 0;
        for (const QPolygonF& run : painted) {
            count += int(run.size());
            for (const QPointF& p : run)
                QVERIFY2(view.adjusted(-1, -1, 1, 1).contains(p),
                         qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        }
        QVERIFY(count <= maxPoints);
        // Kept while nothing changes; another view gives its own parts.
        QCOMPARE(route.VisibleRuns(world, shift, view), painted);
        const QList<QPolygonF> moved = route.VisibleRuns(world, shift + QPointF(5000, 0), view);
        QVERIFY(runs == 0 || moved != painted);
    }

    void livePointsAreDrawnRoundAndAgeOut() {
        MapControl map(services.Services());
        QDateTime& now = services.Time;
        now = Now;
        map.SetMaxHistoryTime(60);
        map.SetMaxInactiveTime(0);
        map.UpdateDriverHistory(7, now.addSecs(-30), 54.1, 25.1, 999);
        map.UpdateDriverHistory(7, now, 54.2, 25.2, 999);
        QCOMPARE(Route(map, 7).size(), 2);
        const QPen stroke = map.Overlay(MapControl::HistoryOverlay)->FindRoute("7")->Stroke;
        QCOMPARE(stroke.joinStyle(), Qt::RoundJoin);
        QCOMPARE(stroke.capStyle(), Qt::RoundCap);
        // Quiet from now on: each tick redraws the route, and its points age out one by one.
        now = now.addSecs(40);
        map.RefresherTick();
        QCOMPARE(Route(map, 7), QList<PointLatLng>{(PointLatLng{54.2, 25.2})});
        now = now.addSecs(30);
        map.RefresherTick();
        QVERIFY(Route(map, 7).isEmpty());
        QVERIFY(!map.History().HasRoute(7));
        // With no inactivity limit the driver stays queued for ever.
        QCOMPARE(map.DriverQueue().size(), 1);
    }

    void zeroHistoryDurationLeavesNoLine() {
        MapControl map(services.Services());
        services.Time = Now;
        map.SetMaxHistoryTime(0);
        map.UpdateDriverHistory(7, Now.addSecs(-1), 54.1, 25.1, 0);
        QVERIFY(Route(map, 7).isEmpty());
    }

    // Gone silent for longer than the inactivity limit: route and marker go, at the next tick.
    void silentDriverGoesWithHisRoute() {
        MapControl map(services.Services());
        QDateTime& now = services.Time;
        now = Now;
        map.SetMaxHistoryTime(3600);
        map.SetMaxInactiveTime(2);
        map.UpdateDriverMarker(7, 1, 54.2, 25.2, QStringLiteral("Alpha"), 10);
        map.UpdateDriverHistory(7, now, 54.2, 25.2, 3600);
        map.UpdateDriverMarker(8, 1, 54.3, 25.3, QStringLiteral("Bravo"), 10);
        now = now.addSecs(100);
        map.UpdateDriverHistory(8, now, 54.3, 25.3, 3600);
        now = now.addSecs(30); // driver 7 silent 130 s, driver 8 for 30 s
        map.RefresherTick();
        QVERIFY(!map.FindDriverMarker(7));
        QVERIFY(Route(map, 7).isEmpty());
        QVERIFY(map.FindDriverMarker(8));
        QCOMPARE(Route(map, 8).size(), 1);
        QCOMPARE(map.DriverQueue().size(), 1);
        QCOMPARE(map.DriverQueue().first(), QList<int>{8});
    }

    // A driver queued again moves to the new time; an entry is handled only once it is at
    // least the redraw time old.
    void queueKeepsOneEntryPerDriver() {
        MapControl map(services.Services());
        QDateTime& now = services.Time;
        now = Now;
        map.SetMaxHistoryTime(3600);
        map.AddDriverToRefreshQueue(7);
        map.AddDriverToRefreshQueue(8);
        now = now.addSecs(1);
        map.AddDriverToRefreshQueue(7);
        QCOMPARE(map.DriverQueue().size(), 2);
        QCOMPARE(map.DriverQueue().value(Now), QList<int>{8});
        QCOMPARE(map.DriverQueue().value(now), QList<int>{7});
        map.SetRedrawAfter(0); // ignored
        QCOMPARE(map.RedrawAfter(), 2);
    }
};

QTEST_MAIN(TestDriverRoute)
#include "tst_DriverRoute.moc"
