#include "ManageStatesFrm.h"
#include "ManagerDatabase.h"
#include "MapControl.h"
#include "SettingsManager.h"
#include "Station.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "sql/Connection.h"
#include "ui_ManageStatesFrm.h"

#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The dispatch window's map on a demo station: the drivers with a recent position and their
// routes, a position message moving one, the event's object with its nearest drivers while a
// driver is picked, the wheel, the stored map location, and the states dialog from the menu.
class TestWindowMap : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles; // the window's map asks only these
    std::unique_ptr<sql::Connection> db;
    int objectId = 0;
    PointLatLng objectAt;

    static QList<PointLatLng> Route(MapControl& map, int driverId) {
        const MapRoutePtr route =
            map.Overlay(MapControl::HistoryOverlay)->FindRoute(QString::number(driverId));
        return route ? route->Points() : QList<PointLatLng>();
    }
    void Gps(int driver, int secondsAgo, double lat, double lng) {
        db->exec(
            QStringLiteral("INSERT INTO nedu_archive.dbo.NavigatorDriverGPS (DriverId, "
                           "TimeOfRecord, Latitude, Longitude) VALUES (:d, :t, :lat, :lng)"),
            {{"d", driver},
             {"t", sql::ResultSet::fromDateTime(QDateTime::currentDateTime().addSecs(-secondsAgo))},
             {"lat", lat},
             {"lng", lng}});
    }

private slots:
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        kastrel_test::UseEnglish(manager);
        stationdb::CreateOptions options;
        options.demo = true;
        stationdb::createStation(dir.filePath(QStringLiteral("station")), options);
        ManagerConfig& c = kastrel_test::Settings(manager, dir.filePath(QStringLiteral("library")));
        QDir().mkpath(dir.filePath(QStringLiteral("library")));
        c.SQLServer = QStringLiteral("file:") + dir.filePath(QStringLiteral("station"));
        c.HistoryTime = 3600;
        c.ShowDriverTooltip = true;
        c.DriverTooltipElements = {true, true, false, false};
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
        // Drivers 1 and 2 are on line with a track each; driver 3 is off line.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET GPS = 1, GSM = 1 WHERE id IN (1, 2)"));
        Gps(1, 120, 54.680, 25.270);
        Gps(1, 60, 54.682, 25.272);
        Gps(2, 30, 54.700, 25.300);
        Gps(3, 30, 54.710, 25.310);
        const sql::ResultSet object = db->queryFirst(QStringLiteral(
            "SELECT TOP 1 Id, latitude, longitude FROM objects WHERE latitude IS NOT NULL "
            "AND groupid > 0 ORDER BY Id"));
        objectId = object.value(0, "Id").toInt();
        objectAt = {object.value(0, "latitude").toDouble(),
                    object.value(0, "longitude").toDouble()};
        db->exec(QStringLiteral("INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, "
                                "receivedtime, eventname, ObjectName, objectdbid, relationid, "
                                "reactionid, status) VALUES (9001, 1, 1, 256, 0, "
                                "'2026-12-16 10:00:00.000', 'Burglary', 'Shop', :o, :o, 1, 0)"),
                 {{"o", objectId}});
    }

    void freeModeShowsTheStationsDrivers() {
        WindowMain window(manager.Context());
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MapControl& map = *window.MainMap();
        window.SetReady(true);
        window.SetManagerMode(ManagerMode::Free);
        window.RefreshDriverHistory();
        const auto one = map.FindDriverMarker(1);
        QVERIFY(one);
        QCOMPARE(one->Position(), (PointLatLng{54.682, 25.272}));
        QVERIFY(map.FindDriverMarker(2));
        QVERIFY(!map.FindDriverMarker(3)); // off line
        QCOMPARE(Route(map, 1).size(), 2);
        QCOMPARE(Route(map, 2).size(), 1);

        // A position message: the marker moves, the route grows, the speed shows.
        ManagerMessages::DriverGPSChanged message;
        message.DriverID = 1;
        message.DriverName = QStringLiteral("Ekipažas 11");
        message.NewLocation = {54.684, 25.274, 36.5f, 2};
        window.GPSChange(message);
        QCOMPARE(map.FindDriverMarker(1)->Position(), (PointLatLng{54.684, 25.274}));
        QCOMPARE(Route(map, 1).size(), 3);
        QCOMPARE(map.FindDriverMarker(1)->ToolTipText(),
                 QStringLiteral(" Ekipažas 11\n Speed: 36.5 km/h"));
        manager.SetCurrentManagerMode(ManagerMode::None);
    }

    // Picking a driver for an event: the map shows the event's object and its nearest drivers;
    // back in free mode it returns to the free view.
    void driverSelectionShowsTheEventsObject() {
        WindowMain window(manager.Context());
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MapControl& map = *window.MainMap();
        window.SetReady(true);
        window.SetMapLocation(54.9, 24.1, 11);
        window.SetManagerMode(ManagerMode::Free);
        QCOMPARE(map.MainMap()->Zoom(), 11.0);
        manager.SetEventAndRegion(9001, -1);
        window.SetManagerMode(ManagerMode::DriverSelection);
        QCOMPARE(window.windowTitle(), QStringLiteral("Select a driver for the event"));
        // The object (not on the map before) and the two drivers with a position.
        const QList<MapMarkerPtr>& zoom = map.Overlay(MapControl::CustomZoomOverlay)->Markers();
        QCOMPARE(zoom.size(), 3);
        QCOMPARE(static_cast<ObjectMarker*>(zoom.at(0).get())->ID, objectId);
        QCOMPARE(zoom.at(0)->Position(), objectAt);
        for (const MapMarkerPtr& m : zoom)
            QVERIFY(QRectF(map.rect()).contains(map.MainMap()->FromLatLngToLocal(m->Position())));
        QVERIFY(map.MainMap()->Zoom() <= 16.0);
        window.SetManagerMode(ManagerMode::Free);
        QVERIFY(map.Overlay(MapControl::CustomZoomOverlay)->Markers().isEmpty());
        QCOMPARE(map.MainMap()->Position(), (PointLatLng{54.9, 24.1}));
        QCOMPARE(map.MainMap()->Zoom(), 11.0);
        manager.SetCurrentManagerMode(ManagerMode::None);
    }

    // The map leaves the wheel to the window, which zooms when the pointer is over the map.
    void wheelOverTheMapZooms() {
        WindowMain window(manager.Context());
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SlippyMapWidget* map = window.MainMap()->MainMap();
        const double zoom = map->Zoom();
        const auto turn = [&](QPointF at, int delta) {
            QWheelEvent wheel(at, window.mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&window, &wheel);
        };
        const QPointF overMap = map->mapTo(&window, QPointF(map->width() / 2.0, 50));
        turn(overMap, 120);
        QCOMPARE(map->Zoom(), zoom + 1);
        turn(overMap, -120);
        turn(overMap, -120);
        QCOMPARE(map->Zoom(), zoom - 1);
        turn(QPointF(5, 5), 120); // the menu line, not the map
        QCOMPARE(map->Zoom(), zoom - 1);
    }

    // A zero position or zoom moves nothing; the free view goes to the settings file when the
    // window stops.
    void mapLocationIsStored() {
        kastrel_test::LogLines log(manager);
        WindowMain window(manager.Context());
        MapControl& map = *window.MainMap();
        const PointLatLng start = map.MainMap()->Position();
        window.SetMapLocation(0, 0, 12);
        window.SetMapLocation(54.7, 25.3, 0);
        QCOMPARE(map.MainMap()->Position(), start);
        QVERIFY(log.Has(QStringLiteral(
            "[MAP] Cannot set map locaton. Latitude and longitude are pointing to 0.0")));
        QVERIFY(log.Has(QStringLiteral("[MAP] Cannot set map location. Zoom level is 0")));
        window.SetMapLocation(54.7, 25.3, 13.5);
        manager.SetCurrentManagerMode(ManagerMode::Free);
        map.MainMap()->SetPosition({54.75, 25.35}); // panned by the operator
        window.Stop();
        manager.SetCurrentManagerMode(ManagerMode::None);
        QVERIFY(!map.EnabledMapRefresh());
        const ManagerConfig saved = manager.CurrentSettings();
        QCOMPARE(saved.MapLatitude, 54.75);
        QCOMPARE(saved.MapLongitude, 25.35);
        QCOMPARE(saved.MapZoom, 13.5);
        SettingsManager reread(dir.filePath(QStringLiteral("library")), {});
        QVERIFY(reread.LoadSettings());
        QCOMPARE(reread.Settings.MapZoom, 13.5);
        // Opening again starts the refresh again.
        window.StartMap();
        QVERIFY(map.EnabledMapRefresh());
        QVERIFY(map.RefresherRunning());
    }

    void statesMenuOpensTheDialog() {
        kastrel_test::LogLines log(manager);
        WindowMain window(manager.Context());
        manager.Translation().TranslateWindow(&window);
        QAction* states = window.findChild<QAction*>(QStringLiteral("manageStatesMnu"));
        QVERIFY(states);
        QCOMPARE(states->text(), QStringLiteral("States"));
        bool saw = false;
        QTimer::singleShot(0, this, [&saw] {
            auto* dialog = qobject_cast<ManageStatesFrm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            saw = dialog->objectName() == QLatin1String("manageStatesFrm");
            StatesListModel& defaults = dialog->DefaultStates();
            defaults.setData(defaults.index(3, StatesListModel::TimeCol),
                             QStringLiteral("00:07:00"));
            dialog->Form().saveBtn->click();
        });
        states->trigger();
        QVERIFY(saw);
        QVERIFY(log.Has(QStringLiteral("Opening state managment window.")));
        QVERIFY(log.Has(QStringLiteral("State list managment window closed.")));
        QCOMPARE(db->queryFirst(QStringLiteral("SELECT Time FROM NavigatorStates WHERE id = 4"))
                     .value(0, 0)
                     .toInt(),
                 420);
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestWindowMap)
#include "tst_WindowMap.moc"
