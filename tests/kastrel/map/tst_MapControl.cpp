/*
 * Drives the dispatch map through driver and event tables, live positions, mouse clicks and
 * location calls, and reads the outcome back from its overlays, markers, view and log. The slots
 * that need a map build their own, so markers and views do not carry over, but the services object
 * is shared by the whole class. Its tooltip settings are made once at the start, while its log
 * lines and clock are cleared before each slot and data row. A slot that depends on the age of a
 * position must therefore set the clock before it hands the map a driver table.
 */
#include "ImageButton.h"
#include "MapControl.h"
#include "Pictures.h"
#include "kastrel/KastrelTestSupport.h"
#include "sql/ResultSet.h"

#include <QtTest>

// The dispatch map: its overlays and buttons, driver markers from the active driver list and
// from live positions, objects of assigned events, the saved location, and the two dispatch
// zooms.
class TestMapControl : public QObject {
    Q_OBJECT
    kastrel_test::EnglishMapServices services;
    // The fixed moment that the ages in the driver rows are measured from: a position stamped
    // 11:59:00 is one minute old, one stamped 11:49:59 is ten minutes and one second old.
    const QDateTime Now = QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0));

    // Rows added to this table must give their values in this column order. LastGPS is a single
    // text of four parts joined by underscores: date, time, latitude, longitude.
    static sql::ResultSet Drivers() {
        sql::ResultSet t;
        t.columns = {"ID", "DriverName", "StatePriority", "GSM", "LastGPS"};
        return t;
    }
    // Rows give the object's id first and its number last, with the coordinates ahead of the name
    // and address.
    static sql::ResultSet Events() {
        sql::ResultSet t;
        t.columns = {"ObjectDbId", "latitude",      "longitude",
                     "ObjectName", "ObjectAddress", "ObjectID"};
        return t;
    }
    // Returns the ids in the order the overlay holds its markers, so a comparison with a list also
    // checks that order. The cast is unchecked and relies on the drivers overlay holding nothing
    // but driver markers.
    static QList<int> DriverIds(MapControl& map) {
        QList<int> ids;
        for (const MapMarkerPtr& m : map.Overlay(MapControl::DriversOverlay)->Markers())
            ids << static_cast<DriverMarker*>(m.get())->ID;
        return ids;
    }
    // A point `km` kilometres east of `from` (along its parallel).
    static PointLatLng East(const PointLatLng& from, double km) {
        // A degree of longitude shrinks with the cosine of the latitude, from about 111.195 km at
        // the equator. At latitude 54.6872 the cosine is about 0.578, so a degree is some 64 km
        // and 5 km east adds about 0.078 degrees.
        return {from.Lat, from.Lng + km / (111.195 * std::cos(from.Lat * M_PI / 180))};
    }

private slots:
    void initTestCase() {
        MapSettings& c = services.Settings;
        c.ShowDriverTooltip = true;
        // Name and speed are on, latitude and longitude off. The two-line tooltips expected
        // further down, a name and then a speed, depend on this.
        c.DriverTooltipElements = {true, true, false, false};
    }

    // Qt Test runs this before each test function and again before each data row. Without the
    // clearing, a check for a log line could be met by a line that an earlier slot left behind.
    void init() {
        services.Lines.clear();
        services.Time = QDateTime();
    }

    void overlaysButtonsAndStart() {
        MapControl map(services.Services());
        map.resize(400, 300);
        QStringList ids;
        // Hidden overlays get a suffix, so one list comparison covers the names, the order and the
        // visibility together.
        for (const MapOverlayPtr& o : map.MainMap()->Overlays())
            ids << o->Id() + (o->IsVisible() ? QString() : QStringLiteral(" (hidden)"));
        QCOMPARE(ids, (QStringList{"History", "Drivers", "Objects", "BaseObjects (hidden)", "Zones",
                                   "CustomZoom"}));
        QCOMPARE(map.MainMap()->Zoom(), 16.0);
        QCOMPARE(map.MainMap()->MinZoom(), 2.0);
        QCOMPARE(map.MainMap()->MaxZoom(), 18.0);
        // The buttons meet at the top edge's middle, 4 pixels apart, after every resize.
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // The map is 400 wide, so its middle is at 200: the plus button starts at 202 and the
        // minus button ends at 168 + 30 = 198. At a width of 600 the middle is 300 and the plus
        // button moves to 302.
        QCOMPARE(map.ZoomPlusButton()->geometry(), QRect(202, 0, 30, 20));
        QCOMPARE(map.ZoomMinusButton()->geometry(), QRect(168, 0, 30, 20));
        map.resize(600, 300);
        QCOMPARE(map.ZoomPlusButton()->x(), 302);
        QTest::mouseClick(map.ZoomPlusButton(), Qt::LeftButton);
        QCOMPARE(map.MainMap()->Zoom(), 17.0);
        // Two clicks take the zoom from 17 to 15, one level below where the map started, which
        // shows that the minus button is not just undoing the plus.
        QTest::mouseClick(map.ZoomMinusButton(), Qt::LeftButton);
        QTest::mouseClick(map.ZoomMinusButton(), Qt::LeftButton);
        QCOMPARE(map.MainMap()->Zoom(), 15.0);
        QCOMPARE(map.ZoomPlusButton()->ImageNormal(), Pictures::Image("zoomPlus_normal"));
        // No provider handed in: the map shows no tiles and asks no server.
        auto& log = services;
        map.Start();
        QVERIFY(log.Has(QStringLiteral("Starting map refresher.")));
        QVERIFY(!map.MainMap()->Provider().HasServer());
        QVERIFY(map.RefresherRunning());
        map.SetEnabledMapRefresh(false);
        // Polled while events are processed, because the refresher is not required to have stopped
        // by the time the switch-off call returns.
        QTRY_VERIFY(!map.RefresherRunning());
    }

    void iconByPriority_data() {
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("icon");
        QTest::newRow("1") << 1 << "green";
        QTest::newRow("2") << 2 << "l_green";
        QTest::newRow("3") << 3 << "yellow";
        QTest::newRow("4") << 4 << "orange";
        QTest::newRow("5") << 5 << "red";
        // Priorities outside 1 to 5, here 0 and 9, fall back to the icon of priority 1.
        QTest::newRow("0") << 0 << "green";
        QTest::newRow("9") << 9 << "green";
    }
    void iconByPriority() {
        QFETCH(int, priority);
        QFETCH(QString, icon);
        QCOMPARE(MapControl::IconNameByPriority(priority), icon);
        QCOMPARE(MapControl::IconByPriority(priority).size(), QSize(16, 16));
    }

    // The inactive column is the age limit in minutes, and the expected latitude is compared only
    // in rows where the marker is shown.
    void driverMarkersFromTheDriverList_data() {
        QTest::addColumn<QString>("gsm");
        QTest::addColumn<QString>("lastGps");
        QTest::addColumn<int>("inactive");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("lat");
        QTest::newRow("recent") << "ON"
                                << "2026.12.16_11:59:00_54.7_25.3" << 10 << true << 54.7;
        // Two variations in one row: milliseconds set off by a colon, and a latitude with a
        // decimal comma, which must be read as 54.71.
        QTest::newRow("milliseconds after a colon")
            << "ON"
            << "2026.12.16_11:59:00:250_54,71_25.3" << 10 << true << 54.71;
        QTest::newRow("fraction of a second")
            << "ON"
            << "2026.12.16_11:59:00.250_54.72_25.3" << 10 << true << 54.72;
        QTest::newRow("GSM off") << "OFF"
                                 << "2026.12.16_11:59:00_54.7_25.3" << 10 << false << 0.0;
        QTest::newRow("no GSM") << ""
                                << "2026.12.16_11:59:00_54.7_25.3" << 10 << false << 0.0;
        QTest::newRow("no position") << "ON"
                                     << "" << 10 << false << 0.0;
        // The position text counts only with exactly four parts, so a missing longitude and a
        // surplus fifth part both leave the driver without a marker.
        QTest::newRow("three parts") << "ON"
                                     << "2026.12.16_11:59:00_54.7" << 10 << false << 0.0;
        QTest::newRow("five parts") << "ON"
                                    << "2026.12.16_11:59:00_54.7_25.3_1" << 10 << false << 0.0;
        // Ten minutes and one second before the clock, so one second past the limit of ten
        // minutes.
        QTest::newRow("older than the limit")
            << "ON"
            << "2026.12.16_11:49:59_54.7_25.3" << 10 << false << 0.0;
        // A limit of 0 turns the age check off, and a position nearly two years old still gets its
        // marker.
        QTest::newRow("old but no limit") << "ON"
                                          << "2025.01.01_00:00:00_54.7_25.3" << 0 << true << 54.7;
    }
    void driverMarkersFromTheDriverList() {
        QFETCH(QString, gsm);
        QFETCH(QString, lastGps);
        QFETCH(int, inactive);
        QFETCH(bool, shown);
        QFETCH(double, lat);
        MapControl map(services.Services());
        // Must come before the table is drawn, because the age of each position is taken against
        // this clock.
        services.Time = Now;
        // The driver had a marker before: a row that does not show him takes it away.
        map.UpdateDriverMarker(4, 1, 54.0, 25.0, QStringLiteral("Delta"), 0);
        sql::ResultSet t = Drivers();
        // The row carries priority 5 while the existing marker was made with 1, so the icon and
        // outline checks below can pass only if the row restyles the marker as well as moving it.
        t << QVariantList{4, "Delta", 5, gsm, lastGps};
        map.DrawDriverMarkers(t, inactive);
        const auto marker = map.FindDriverMarker(4);
        // The explicit conversion gives both sides of the comparison the same type, as QCOMPARE
        // requires.
        QCOMPARE(bool(marker), shown);
        if (shown) {
            QCOMPARE(marker->Position().Lat, lat);
            QCOMPARE(marker->MarkerImage(), MapControl::IconByPriority(5));
            QCOMPARE(marker->ToolTip().Stroke.color(), QColor(237, 31, 36));
        }
    }

    // The three passes build on each other: the markers 1 and 2 left by the first table are what
    // the empty table and the failing table must leave alone.
    void driverListPass() {
        auto& log = services;
        MapControl map(services.Services());
        services.Time = Now;
        // Driver 9 is in none of the tables, so the first pass has to remove this marker.
        map.UpdateDriverMarker(9, 1, 54.0, 25.0, QStringLiteral("Gone"), 0);
        sql::ResultSet t = Drivers();
        // The first row has no priority and the second no id; only the third is complete. All
        // three have usable positions, so the missing values alone decide the result.
        t << QVariantList{1, "Alpha", QVariant(), "ON", "2026.12.16_11:59:00_54.7_25.3"}
               << QVariantList{QVariant(), "Nobody", 1, "ON", "2026.12.16_11:59:00_54.7_25.3"}
               << QVariantList{2, "Bravo", 3, "ON", "2026.12.16_11:58:00_54.8_25.4"};
        map.DrawDriverMarkers(t, 0);
        // Drivers not in the list are taken away; a row without an id is passed over.
        QCOMPARE(DriverIds(map), (QList<int>{1, 2}));
        const auto alpha = map.FindDriverMarker(1);
        QCOMPARE(alpha->MarkerImage(), MapControl::IconByPriority(1)); // no priority: 1
        // A new marker has its formats before its first tooltip.
        QCOMPARE(alpha->ToolTipText(), QStringLiteral(" Alpha\n Speed: -- km/h"));
        QVERIFY(log.Has(QStringLiteral("GPS string is 2026.12.16_11:59:00_54.7_25.3")));
        // An empty list changes nothing.
        map.DrawDriverMarkers(Drivers(), 0);
        QCOMPARE(DriverIds(map), (QList<int>{1, 2}));
        // A bad date stops the pass where it is, with its log line.
        sql::ResultSet bad = Drivers();
        // Month 13 and day 45 make no date. The pass ends at this row, so Echo gets no marker
        // although his own row is good. Drivers 1 and 2 also stay although this table lacks them,
        // so a failed pass does not clear away absent drivers.
        bad << QVariantList{3, "Charlie", 1, "ON", "2026.13.45_11:59:00_54.7_25.3"}
                 << QVariantList{5, "Echo", 1, "ON", "2026.12.16_11:59:00_54.7_25.3"};
        map.DrawDriverMarkers(bad, 10);
        QVERIFY(log.Has(QStringLiteral("Error occured while trying to draw driver markers. ")));
        QCOMPARE(DriverIds(map), (QList<int>{1, 2}));
    }

    void livePositionMovesOrMakesAMarker() {
        MapControl map(services.Services());
        map.UpdateDriverMarker(3, 2, 54.1, 25.1, QStringLiteral("Charlie"), 0);
        // The same id again with a new priority, position and speed: the marker is changed in
        // place, which is why the list below still holds a single 3.
        map.UpdateDriverMarker(3, 5, 54.2, 25.2, QStringLiteral("Charlie"), 33.3f);
        QCOMPARE(DriverIds(map), QList<int>{3});
        const auto marker = map.FindDriverMarker(3);
        QCOMPARE(marker->Position(), (PointLatLng{54.2, 25.2}));
        QCOMPARE(marker->Speed(), 33.3f);
        QCOMPARE(marker->MarkerImage(), MapControl::IconByPriority(5));
        // No refresh is called here, so the update itself has to rebuild the tooltip with the new
        // speed, written with one decimal.
        QCOMPARE(marker->ToolTipText(), QStringLiteral(" Charlie\n Speed: 33.3 km/h"));
        map.RemoveDriverMarker(3);
        map.RemoveDriverMarker(3); // already gone: nothing happens
        QVERIFY(DriverIds(map).isEmpty());
    }

    void panToDriver() {
        auto& log = services;
        MapControl map(services.Services());
        map.resize(400, 300);
        map.UpdateDriverMarker(1, 1, 54.9, 25.9, QStringLiteral("Alpha"), 0);
        // Coordinates of 0, 0 count as no position: the driver has a marker, yet panning to him is
        // refused.
        map.UpdateDriverMarker(2, 1, 0.0, 0.0, QStringLiteral("Zero"), 0);
        map.PanToDriver(1);
        QCOMPARE(map.MainMap()->Position(), (PointLatLng{54.9, 25.9}));
        QCOMPARE(map.MainMap()->Zoom(), 16.0);
        map.PanToDriver(2);
        QVERIFY(log.Has(QStringLiteral("Cannot pan. Invalid coordinates.")));
        map.PanToDriver(7);
        QVERIFY(log.Has(QStringLiteral("No marker on the map. Cannot pan to driver 7")));
        // Both refused calls must leave the view on driver 1, where the only successful pan put
        // it.
        QCOMPARE(map.MainMap()->Position(), (PointLatLng{54.9, 25.9}));
    }

    void oneObjectMarkerPerObject() {
        MapControl map(services.Services());
        sql::ResultSet t = Events();
        // Of these four rows two share id 5, one lacks a latitude and one lacks an id, which
        // leaves exactly one marker.
        t << QVariantList{5, 54.5, 25.25, "Shop", "Main st. 1", "1-2-1A-0"}
               << QVariantList{5, 54.51, 25.26, "Shop", "Main st. 1", "1-2-1A-0"}
               << QVariantList{6, QVariant(), 25.3, "Bank", "Main st. 2", "1-2-1B-0"}
               << QVariantList{QVariant(), 54.6, 25.3, "None", "", ""};
        map.DrawObjectMarkers(t);
        const QList<MapMarkerPtr>& objects = map.Overlay(MapControl::ObjectsOverlay)->Markers();
        QCOMPARE(objects.size(), 1);
        const auto shop = map.FindObjectMarker(5);
        QCOMPARE(shop->Position(), (PointLatLng{54.51, 25.26})); // the later row moves it
        QCOMPARE(shop->MarkerImage(), Pictures::Image("target"));
        QCOMPARE(shop->Size(), QSize(32, 32));
        QCOMPARE(shop->Record().Number, QStringLiteral("1-2-1A-0"));
        QVERIFY(shop->TooltipCompact);
        // An empty event table clears the object markers, unlike an empty driver list, which
        // leaves the driver markers as they are.
        map.DrawObjectMarkers(Events());
        QVERIFY(map.Overlay(MapControl::ObjectsOverlay)->Markers().isEmpty());
    }

    // The saved location is what the window stores, not the view the operator panned to.
    void savedLocation() {
        MapControl map(services.Services());
        map.resize(400, 300);
        // The values start at -1 so that the zoom of 0 checked below must have been written by the
        // call.
        double lat = -1, lng = -1, zoom = -1;
        map.GetCurrentLocation(lat, lng, zoom);
        QCOMPARE(zoom, 0.0); // nothing saved yet
        map.ApplyLocationAndSave(54.7, 25.3, 12.5);
        QCOMPARE(map.MainMap()->Zoom(), 12.5);
        // This goes straight to the map widget and moves only the view; the saved location is
        // changed by ApplyLocationAndSave, so the values read back are still the earlier ones.
        map.MainMap()->SetPositionAndZoom({55.0, 24.0}, 9);
        map.GetCurrentLocation(lat, lng, zoom);
        QCOMPARE(lat, 54.7);
        QCOMPARE(lng, 25.3);
        QCOMPARE(zoom, 12.5);
        // A marker is planted here because restoring the location must also empty the custom zoom
        // overlay.
        map.Overlay(MapControl::CustomZoomOverlay)
            ->AddMarker(std::make_shared<MapMarker>(PointLatLng{55, 24}));
        map.RestoreLocation();
        QCOMPARE(map.MainMap()->Position(), (PointLatLng{54.7, 25.3}));
        QCOMPARE(map.MainMap()->Zoom(), 12.5);
        QVERIFY(map.Overlay(MapControl::CustomZoomOverlay)->Markers().isEmpty());
    }

    // Drivers at 5, 1 and 3 km: the two nearest are shown with the object, at most at zoom 16.
    void zoomToObjectAndClosestDrivers() {
        MapControl map(services.Services());
        map.resize(800, 600);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        OrvexObject object;
        object.DbId = 40;
        object.Name = QStringLiteral("Shop");
        object.Latitude = 54.6872;
        object.Longitude = 25.2797;
        const PointLatLng at{object.Latitude, object.Longitude};
        // The distances are deliberately out of step with the ids: taking the first two drivers
        // added would give 1 and 2, while the two nearest are 2 and 3.
        map.UpdateDriverMarker(1, 1, East(at, 5).Lat, East(at, 5).Lng, "Five", 0);
        map.UpdateDriverMarker(2, 1, East(at, 1).Lat, East(at, 1).Lng, "One", 0);
        map.UpdateDriverMarker(3, 1, East(at, 3).Lat, East(at, 3).Lng, "Three", 0);
        map.ZoomToObjectAndClosestDrivers(object, 2);
        const QList<MapMarkerPtr>& zoom = map.Overlay(MapControl::CustomZoomOverlay)->Markers();
        QCOMPARE(zoom.size(), 3);
        // The object marker comes first and the drivers follow. The unchecked casts here and below
        // depend on that order.
        QCOMPARE(static_cast<ObjectMarker*>(zoom.at(0).get())->ID, 40);
        QList<int> chosen{static_cast<DriverMarker*>(zoom.at(1).get())->ID,
                          static_cast<DriverMarker*>(zoom.at(2).get())->ID};
        // Sorted because only the choice of drivers matters here, not the order in which the two
        // were added.
        std::sort(chosen.begin(), chosen.end());
        QCOMPARE(chosen, (QList<int>{2, 3}));
        // The drivers stay in their overlay; the made object marker goes nowhere else.
        QCOMPARE(DriverIds(map).size(), 3);
        QVERIFY(map.Overlay(MapControl::ObjectsOverlay)->Markers().isEmpty());
        // All of them on screen, as close as the view allows.
        for (const MapMarkerPtr& m : zoom)
            QVERIFY(QRectF(map.rect()).contains(map.MainMap()->FromLatLngToLocal(m->Position())));
        QVERIFY(map.MainMap()->Zoom() <= 16.0);
        // Drivers close together: no closer than zoom 16.
        map.Overlay(MapControl::DriversOverlay)->ClearMarkers();
        // Ten metres from the object. Fitting so small a span would call for a much closer view,
        // so the limit of 16 decides. Five drivers are asked for and one exists, which is
        // accepted.
        map.UpdateDriverMarker(4, 1, East(at, 0.01).Lat, East(at, 0.01).Lng, "Near", 0);
        map.ZoomToObjectAndClosestDrivers(object, 5);
        QCOMPARE(map.MainMap()->Zoom(), 16.0);
        // With no driver on the map the view stays.
        map.Overlay(MapControl::DriversOverlay)->ClearMarkers();
        map.MainMap()->SetPositionAndZoom({50, 20}, 7);
        map.ZoomToObjectAndClosestDrivers(object, 5);
        QCOMPARE(map.MainMap()->Zoom(), 7.0);
        // The object is still placed even with no driver to show, and the count of 1 proves that
        // the markers of the two earlier zooms were dropped and not added to.
        QCOMPARE(map.Overlay(MapControl::CustomZoomOverlay)->Markers().size(), 1);
    }

    void centerObjectAndDriver() {
        auto& log = services;
        MapControl map(services.Services());
        map.resize(800, 600);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        sql::ResultSet t = Events();
        t << QVariantList{5, 54.68, 25.27, "Shop", "Main st. 1", "1-2-1A-0"};
        map.DrawObjectMarkers(t);
        // A view far from both markers, so that any movement by the refused calls would show.
        map.MainMap()->SetPositionAndZoom({50, 20}, 7);
        // The driver has no marker (no recent position): the view stays.
        map.CenterObjectAndDriver(5, 1);
        QVERIFY(log.Has(QStringLiteral("Cannot center. No driver marker on the map.")));
        QCOMPARE(map.MainMap()->Zoom(), 7.0);
        QVERIFY(map.Overlay(MapControl::CustomZoomOverlay)->Markers().isEmpty());
        // Object 6 was never drawn and driver 1 still has no marker, so both are missing here; the
        // object's own message must be among the log lines.
        map.CenterObjectAndDriver(6, 1);
        QVERIFY(log.Has(QStringLiteral("Cannot center. No object marker on the map.")));
        map.UpdateDriverMarker(1, 1, 54.70, 25.31, "Alpha", 0);
        map.CenterObjectAndDriver(5, 1);
        QCOMPARE(map.Overlay(MapControl::CustomZoomOverlay)->Markers().size(), 2);
        // Both inside the view with room around them.
        for (const PointLatLng p : {PointLatLng{54.68, 25.27}, PointLatLng{54.70, 25.31}}) {
            const QPointF pixel = map.MainMap()->FromLatLngToLocal(p);
            // Shrinks the 800 by 600 area by 20 pixels on each side, so a marker touching the edge
            // of the view would fail.
            QVERIFY(QRectF(map.rect()).adjusted(20, 20, -20, -20).contains(pixel));
        }
        // The margin check alone would also pass at a very distant zoom; this makes sure the view
        // really closed in from 7.
        QVERIFY(map.MainMap()->Zoom() > 10);
    }

    // A click on a zone polygon names it to the zone editor.
    void polygonClickCallsTheEditor() {
        MapControl map(services.Services());
        map.resize(400, 300);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // The polygon is built around the view's centre, which lies at pixel 200, 150 of a 400 by
        // 300 map. That is where the first click goes.
        const PointLatLng c = map.MainMap()->Position();
        map.Overlay(MapControl::ZonesOverlay)
            ->AddPolygon(std::make_shared<MapPolygon>(
                QStringLiteral("Old town_4"), QList<PointLatLng>{{c.Lat + 0.001, c.Lng - 0.001},
                                                                 {c.Lat + 0.001, c.Lng + 0.001},
                                                                 {c.Lat - 0.001, c.Lng + 0.001},
                                                                 {c.Lat - 0.001, c.Lng - 0.001}}));
        QStringList selected;
        // Names are collected in a list so that a signal from the second click, outside the
        // polygon, would show up as an extra entry.
        connect(&map, &MapControl::PolygonSelected,
                [&selected](const QString& name) { selected << name; });
        QTest::mouseClick(map.MainMap(), Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseClick(map.MainMap(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(selected, QStringList{QStringLiteral("Old town_4")});
    }
};

// Supplies a main function with a QApplication, which the widgets need before the first one is
// built.
QTEST_MAIN(TestMapControl)
#include "tst_MapControl.moc"
