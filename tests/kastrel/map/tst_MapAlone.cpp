#include "ImageButton.h"
#include "MapControl.h"
#include "TileLoader.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/map/MapTestServices.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The dispatch map built and driven on its own, with no dispatch window and no plug-in state:
// only the services the test hands it and the loopback tiles. Markers come and go, the view
// moves, a route is drawn, and what the map logs, translates and reads goes through the
// services it was given.
class TestMapAlone : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    const QDateTime Now = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0));
    const PointLatLng Centre{54.6872, 25.2797};

    static bool WaitForTiles(MapControl& map) {
        return QTest::qWaitFor(
            [&map] {
                map.MainMap()->repaint();
                return map.MainMap()->MissingTiles() == 0 &&
                       map.MainMap()->Loader().RequestsInFlight() == 0;
            },
            15000);
    }
    static QImage Shot(MapControl& map) { return map.MainMap()->grab().toImage(); }
    static QPoint Pixel(MapControl& map, const PointLatLng& at) {
        return map.MainMap()->FromLatLngToLocal(at).toPoint();
    }

    // A started map over the loopback tiles, fully painted.
    std::unique_ptr<MapControl> StartedMap(kastrel_test::MapTestServices& services) {
        auto map = std::make_unique<MapControl>(services.Services());
        map->resize(400, 300);
        const auto providers = MapProviderList::FromFile(tiles->File());
        if (!providers)
            return nullptr;
        map->SetProviders(*providers);
        map->MainMap()->SetTileCache(QDir(dir.path()).filePath(QStringLiteral("tiles")), 0);
        map->ApplyLocationAndSave(Centre.Lat, Centre.Lng, 15);
        map->Start();
        map->show();
        if (!QTest::qWaitForWindowExposed(map.get()) || !WaitForTiles(*map))
            return nullptr;
        return map;
    }

    static void DriverTexts(kastrel_test::MapTestServices& services) {
        services.Texts = {{"driverMarkerFormat", "[driverMarkerElement_Name]"},
                          {"driverMarkerFormat_compact", "[driverMarkerElement_Name]"},
                          {"driverMarkerElement_Name", "Patrol {0}"}};
        services.Settings.ShowDriverTooltip = true;
        services.Settings.DriverTooltipElements = {true, false, false, false};
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        QVERIFY(tiles->Started());
    }
    void cleanupTestCase() { tiles.reset(); }

    // The tiles come from the server the settings' index names, and the map's own log lines
    // reach the log it was handed.
    void tilesFromTheChosenServer() {
        kastrel_test::MapTestServices services;
        services.Settings.ProviderIndex = 1;
        const auto map = StartedMap(services);
        QVERIFY(map);
        QVERIFY(map->MainMap()->Provider().HasServer());
        QVERIFY(map->MainMap()->Loader().RequestsSent() > 0);
        QVERIFY(services.Has(QStringLiteral("Starting map refresher.")));
        const QImage shot = Shot(*map);
        int neutral = 0;
        for (int y = 0; y < shot.height(); y += 10)
            for (int x = 0; x < shot.width(); x += 10)
                neutral += shot.pixelColor(x, y) == SlippyMapWidget::NeutralTileColor;
        QCOMPARE(neutral, 0);
    }

    // A marker painted over the tiles, with the tooltip its texts and settings make, and
    // nothing left behind once it is removed.
    void driverMarkerAddedAndRemoved() {
        kastrel_test::MapTestServices services;
        DriverTexts(services);
        const auto map = StartedMap(services);
        QVERIFY(map);
        const QImage before = Shot(*map);
        map->UpdateDriverMarker(7, 5, Centre.Lat, Centre.Lng, QStringLiteral("Alpha"), 0);
        const auto marker = map->FindDriverMarker(7);
        QVERIFY(marker);
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Patrol Alpha"));
        QVERIFY(marker->ToolTipShown());
        const QImage with = Shot(*map);
        QVERIFY(with.pixelColor(Pixel(*map, Centre)) != before.pixelColor(Pixel(*map, Centre)));
        QCOMPARE(map->MainMap()->MarkerAt(Pixel(*map, Centre)), marker.get());
        map->RemoveDriverMarker(7);
        QVERIFY(!map->FindDriverMarker(7));
        QCOMPARE(Shot(*map), before);
    }

    // Settings read when the tooltip is made: switched off, no tooltip; the name element off,
    // nothing left to show.
    void tooltipFollowsTheSettings_data() {
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown with the name") << true << true << true;
        QTest::newRow("tooltips off") << false << true << false;
        QTest::newRow("no element on") << true << false << false;
    }
    void tooltipFollowsTheSettings() {
        QFETCH(bool, show);
        QFETCH(bool, name);
        QFETCH(bool, shown);
        kastrel_test::MapTestServices services;
        DriverTexts(services);
        services.Settings.ShowDriverTooltip = show;
        services.Settings.DriverTooltipElements.ShowName = name;
        MapControl map(services.Services());
        map.UpdateDriverMarker(3, 1, Centre.Lat, Centre.Lng, QStringLiteral("Bravo"), 0);
        QCOMPARE(map.FindDriverMarker(3)->ToolTipShown(), shown);
    }

    // The view moves and zooms; the tiles of the new view are fetched and painted.
    void viewChanges() {
        kastrel_test::MapTestServices services;
        const auto map = StartedMap(services);
        QVERIFY(map);
        QSignalSpy moved(map->MainMap(), &SlippyMapWidget::PositionChanged);
        const qint64 sent = map->MainMap()->Loader().RequestsSent();
        const QImage before = Shot(*map);
        map->ApplyLocationAndSave(54.70, 25.30, 14);
        QVERIFY(moved.size() > 0);
        QCOMPARE(map->MainMap()->Zoom(), 14.0);
        QCOMPARE(map->MainMap()->Position().Lat, 54.70);
        QCOMPARE(map->MainMap()->Position().Lng, 25.30);
        QVERIFY(WaitForTiles(*map));
        QVERIFY(map->MainMap()->Loader().RequestsSent() > sent);
        QVERIFY(Shot(*map) != before);
        // The plus button zooms in one level; back to the saved place afterwards.
        QTest::mouseClick(map->ZoomPlusButton(), Qt::LeftButton);
        QCOMPARE(map->MainMap()->Zoom(), 15.0);
        map->RestoreLocation();
        QCOMPARE(map->MainMap()->Zoom(), 14.0);
    }

    // Live points make a route on the map, by the clock handed in; once they are older than
    // the history time, the route is gone from the picture.
    void routeDrawnAndAgedOut() {
        kastrel_test::MapTestServices services;
        services.Time = Now;
        const auto map = StartedMap(services);
        QVERIFY(map);
        map->SetMaxHistoryTime(60);
        const QImage before = Shot(*map);
        const PointLatLng from{Centre.Lat - 0.002, Centre.Lng - 0.004};
        const PointLatLng to{Centre.Lat + 0.002, Centre.Lng + 0.004};
        map->UpdateDriverHistory(7, Now.addSecs(-20), from.Lat, from.Lng, 0);
        map->UpdateDriverHistory(7, Now, to.Lat, to.Lng, 0);
        const MapRoutePtr route = map->Overlay(MapControl::HistoryOverlay)->FindRoute("7");
        QVERIFY(route);
        QCOMPARE(route->Points().size(), 2);
        const PointLatLng middle{(from.Lat + to.Lat) / 2, (from.Lng + to.Lng) / 2};
        QVERIFY(Shot(*map).pixelColor(Pixel(*map, middle)) !=
                before.pixelColor(Pixel(*map, middle)));
        services.Time = Now.addSecs(90);
        map->RefresherTick();
        QVERIFY(!map->Overlay(MapControl::HistoryOverlay)->FindRoute("7"));
        QCOMPARE(Shot(*map), before);
    }

    // Handed no services at all, the map still works: keys for texts, fresh settings (no
    // tooltips), no log.
    void withoutServices() {
        MapControl map{MapServices{}};
        map.resize(200, 150);
        map.Start();
        map.UpdateDriverMarker(1, 2, Centre.Lat, Centre.Lng, QStringLiteral("Charlie"), 0);
        QVERIFY(map.FindDriverMarker(1));
        QVERIFY(!map.FindDriverMarker(1)->ToolTipShown());
        QVERIFY(!map.MainMap()->Provider().HasServer());
        map.RemoveDriverMarker(1);
        QVERIFY(!map.FindDriverMarker(1));
    }
};

QTEST_MAIN(TestMapAlone)
#include "tst_MapAlone.moc"
