/*
 * Checks zone polygons at two levels: a map widget driven by pixel positions and mouse events, and
 * the zone editor working on a station database in a temporary directory. The map tests put
 * polygons or clicks at known pixels and read back the overlays and what a recording listener
 * heard. The editor tests select a row in a grid, edit through the editor or the grid's model,
 * save, and then read the tables with SQL over the test's own connection. The fixture's rows are
 * put back before each test, so edits and saves do not carry over from one to the next.
 */
#include "KastrelManager.h"
#include "ManagerDatabase.h"
#include "MapControl.h"
#include "ZoneManager.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/StationSupport.h"
#include "kastrel/map/MapTestServices.h"
#include "sql/Connection.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Zones: the map's polygons (hit-testing, points added by a click, a point marker dragged)
// and the zone editor on an embedded station (load, add, rename, delete, and the save in one
// transaction).
namespace {

// The map's clicks as the zone editor would hear them; accepts points while Accept is on.
struct FakeZoneListener : PolygonEditListener {
    // The answer given to the map for an offered point; false makes the map leave the point out.
    bool Accept = true;
    // Holds refused points as well, so its size counts how often the map asked, not how many
    // points were drawn.
    QList<PointLatLng> Offered;
    QStringList Selected;
    // Latitude, longitude and the point's position in its polygon, counted from 1.
    QList<std::tuple<double, double, int>> Moved;
    bool OnAddPolygonPoint(const PointLatLng& point) override {
        Offered << point;
        return Accept;
    }
    void OnPolygonSelect(const QString& name) override { Selected << name; }
    void OnPolygonPointChange(double lat, double lng, int position) override {
        Moved << std::tuple{lat, lng, position};
    }
};

} // namespace

// QtTest runs initTestCase once and init before each test function, and again before each data row
// of polygonHitTesting. Members are destroyed in reverse order, which the placing of the fields
// relies on.
class TestZoneEditor : public QObject {
    Q_OBJECT
    kastrel_test::MapTestServices services;
    // Declared before db, so it is destroyed after it: the connection is closed before the
    // directory with the station's files is removed.
    QTemporaryDir dir;
    // The test's own connection, used to set up rows and to read back what the editor saved.
    std::unique_ptr<sql::Connection> db;

    // A map 400 x 300 around (54.70, 25.30) at zoom 14.
    std::unique_ptr<MapControl> NewMap() {
        auto map = std::make_unique<MapControl>(services.Services());
        map->resize(400, 300);
        map->MainMap()->SetPositionAndZoom({54.70, 25.30}, 14);
        return map;
    }
    // Pixels are those of the inner map widget, the same one that receives the mouse events, so a
    // polygon built here and a click at the same numbers meet.
    static PointLatLng At(MapControl& map, QPointF pixel) {
        return map.MainMap()->FromLocalToLatLng(pixel);
    }
    // A square polygon with corners at these pixels.
    static QList<PointLatLng> Square(MapControl& map, QRectF pixels) {
        // QRectF's right and bottom edges are x + width and y + height, so QRectF(50, 50, 200,
        // 200) gives corners at exactly 50 and 250. The corners go round in order; swapping two
        // would make the outline cross itself.
        return {At(map, pixels.topLeft()), At(map, pixels.topRight()),
                At(map, pixels.bottomRight()), At(map, pixels.bottomLeft())};
    }
    // The table name is joined into the statement because SQL takes no bound parameter in that
    // place; callers pass fixed names.
    int Count(const QString& table) {
        return db->queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
            .value(0, "n")
            .toInt();
    }
    QList<QVariantList> Rows(const QString& statement) { return db->queryFirst(statement).rowLists(); }

    // An editor on the station with its grid.
    struct Editor {
        // Declared before Zones so that it outlives it: the editor holds only a plain pointer to
        // this view. Returning an Editor by value moves the two owners, not the objects, so that
        // pointer stays valid.
        std::unique_ptr<QTableView> Grid = std::make_unique<QTableView>();
        std::unique_ptr<KastrelZoneManager> Zones;
    };
    // The grid is attached before the load, so a test gets an editor whose list is already in the
    // view, with no row selected yet.
    Editor Open() {
        Editor e;
        e.Zones = std::make_unique<KastrelZoneManager>(manager.Context());
        e.Zones->SetListGrid(e.Grid.get());
        e.Zones->LoadZoneList();
        return e;
    }
    // Takes the index in Zones() as the grid's row, which holds while the view is not sorted apart
    // from the list. Gives -1 when no zone has the id.
    static int RowOf(const Editor& e, int zoneId) {
        for (int row = 0; row < e.Zones->Zones().size(); ++row)
            if (e.Zones->Zones().at(row).ID == zoneId)
                return row;
        return -1;
    }

private slots:
    void initTestCase() {
        kastrel_test::UseEnglish(manager);
        kastrel_test::CreateDemoStation(dir.filePath(QStringLiteral("station")));
        ManagerConfig& c = kastrel_test::Settings(manager, dir.filePath(QStringLiteral("library")));
        QDir().mkpath(dir.filePath(QStringLiteral("library")));
        c.SQLServer = QStringLiteral("file:") + dir.filePath(QStringLiteral("station"));
        // Has to follow the setting of SQLServer and come before the connection is opened, since
        // the connection details are built from the settings.
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
    }

    void init() {
        // Rows left by an earlier test's save would collide with the fixed ids below, so all three
        // tables are emptied first.
        db->exec(QStringLiteral("DELETE FROM NavigatorZonePoints"));
        db->exec(QStringLiteral("DELETE FROM NavigatorZones"));
        db->exec(QStringLiteral("DELETE FROM NavigatorZoneRelations"));
        // Zone 1 "North" (a triangle), zone 2 "South" without points; driver 1 in zone 2.
        db->exec(QStringLiteral("INSERT INTO NavigatorZones (id, Name) VALUES (1, 'North'), "
                                "(2, 'South')"));
        db->exec(QStringLiteral(
            "INSERT INTO NavigatorZonePoints (id, ZoneId, latitude, longitude, position) VALUES "
            "(10, 1, 54.70, 25.30, 1), (11, 1, 54.71, 25.30, 2), (12, 1, 54.71, 25.32, 3)"));
        // Refers to zone 2, so that deleting that zone shows what becomes of its drivers.
        db->exec(QStringLiteral("INSERT INTO NavigatorZoneRelations (DriverId, ZoneId) VALUES (1, 2)"));
        services.Lines.clear();
    }

    // ---- The map ----

    void polygonHitTesting_data() {
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<QString>("polygon");
        // "Big" covers 50..250 x 50..250; "Small" 100..150 x 100..150 lies on top of it;
        // "Far" 300..380 x 20..80.
        QTest::newRow("inside the small one on top") << QPointF(120, 120) << "Small_2";
        // Also outside "Small", which ends at 150 in both directions.
        QTest::newRow("inside the big one only") << QPointF(200, 200) << "Big_1";
        QTest::newRow("between the two") << QPointF(75, 240) << "Big_1";
        QTest::newRow("the far one") << QPointF(340, 50) << "Far_3";
        QTest::newRow("outside all") << QPointF(280, 280) << "";
        QTest::newRow("left of the big one") << QPointF(40, 120) << "";
    }
    void polygonHitTesting() {
        QFETCH(QPointF, pixel);
        QFETCH(QString, polygon);
        auto map = NewMap();
        map->AddPolygon(QStringLiteral("Big"), 1, Square(*map, QRectF(50, 50, 200, 200)));
        map->AddPolygon(QStringLiteral("Small"), 2, Square(*map, QRectF(100, 100, 50, 50)));
        map->AddPolygon(QStringLiteral("Far"), 3, Square(*map, QRectF(300, 20, 80, 60)));
        // At (120, 120) both "Big" and "Small" contain the pixel; the one added later has to win.
        MapPolygon* hit = map->MainMap()->PolygonAt(pixel);
        // No hit is a null pointer, turned into an empty string to match the rows that expect no
        // polygon. A hit carries the name and the id joined by "_".
        QCOMPARE(hit ? hit->Name : QString(), polygon);
    }

    void polygonOperationsKeepZonesApartByTheirIds() {
        auto map = NewMap();
        MapOverlay* zones = map->Overlay(MapControl::ZonesOverlay);
        // Two zones named alike, and a name holding "_".
        map->AddPolygon(QStringLiteral("Park"), 4, Square(*map, QRectF(10, 10, 40, 40)));
        // A zone without points still gets a polygon, which the count of three below includes.
        map->AddPolygon(QStringLiteral("Park"), 5, {});
        map->InitializePolygon(QStringLiteral("Old_town"), 6);
        QCOMPARE(zones->Polygons().size(), 3);
        QCOMPARE(map->CurrentPolygon()->Name, QStringLiteral("Old_town_6"));
        QCOMPARE(map->CurrentPolygon()->Tag.toInt(), 6);
        // Making an existing one current shows its points, numbered from 1.
        map->InitializePolygon(QStringLiteral("Park"), 4);
        QCOMPARE(map->CurrentPolygon()->Points().size(), 4);
        const auto points = map->Overlay(MapControl::CustomZoomOverlay)->Markers();
        QCOMPARE(points.size(), 4);
        // IDs run from 1 while the list runs from 0: marker 0 has ID 1 and marker 3 has ID 4.
        QCOMPARE(static_cast<GMapMarkerImage*>(points.at(0).get())->ID, 1);
        QCOMPARE(static_cast<GMapMarkerImage*>(points.at(3).get())->ID, 4);
        // The first point has an image of its own, which tells where the outline starts.
        QVERIFY(static_cast<GMapMarkerImage*>(points.at(0).get())->MarkerImage() !=
                static_cast<GMapMarkerImage*>(points.at(1).get())->MarkerImage());
        // The id picks which "Park" is renamed: 5 becomes "Garden_5" and 4 keeps its name.
        map->RenamePolygon(QStringLiteral("Park"), QStringLiteral("Garden"), 5);
        QVERIFY(zones->FindPolygon(QStringLiteral("Garden_5")));
        QVERIFY(zones->FindPolygon(QStringLiteral("Park_4")));
        // Deleting the current one takes its point markers too.
        map->DeletePolygon(QStringLiteral("Park"), 4);
        QVERIFY(!map->CurrentPolygon());
        QVERIFY(map->Overlay(MapControl::CustomZoomOverlay)->Markers().isEmpty());
        // Three polygons less "Park_4" leaves "Garden_5" and "Old_town_6".
        QCOMPARE(zones->Polygons().size(), 2);
        map->ClearPolygons();
        QVERIFY(zones->Polygons().isEmpty());
    }

    void clicksAddPointsAndAPointMarkerDrags() {
        auto map = NewMap();
        map->show();
        QVERIFY(QTest::qWaitForWindowExposed(map.get()));
        FakeZoneListener listener;
        map->SetPolygonEditListener(&listener);
        QWidget* surface = map->MainMap();
        // Outside drawing mode a click adds nothing.
        map->InitializePolygon(QStringLiteral("Zone"), 1);
        // A current polygon alone is not enough for a click to count; the listener is not even
        // asked.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(listener.Offered.isEmpty());
        map->PolygonDrawingMode(true);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 100));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(map->CurrentPolygon()->Points().size(), 3);
        QCOMPARE(map->Overlay(MapControl::CustomZoomOverlay)->Markers().size(), 3);
        // A refused point is not drawn.
        listener.Accept = false;
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 200));
        // The listener is asked before the point is added: four offers, but still three points.
        QCOMPARE(listener.Offered.size(), 4);
        QCOMPARE(map->CurrentPolygon()->Points().size(), 3);
        listener.Accept = true;
        // A click on a point marker reports it where it is and adds no point.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(listener.Offered.size(), 4);
        QCOMPARE(listener.Moved.size(), 1);
        // The marker at (200, 100) came from the second accepted click, hence position 2.
        QCOMPARE(std::get<2>(listener.Moved.last()), 2);
        // Dragging the second point moves it, not the map.
        const PointLatLng centre = map->MainMap()->Position();
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(200, 100));
        // Built by hand to state the left button as held during the move. The button argument is
        // NoButton because a move is not caused by a button.
        QMouseEvent move(QEvent::MouseMove, QPointF(250, 60), surface->mapToGlobal(QPointF(250, 60)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(surface, &move);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(250, 60));
        QCOMPARE(map->MainMap()->Position(), centre);
        QCOMPARE(listener.Offered.size(), 4);
        // One more than after the plain click: the whole drag, from press to release, is reported
        // once.
        QCOMPARE(listener.Moved.size(), 2);
        const PointLatLng moved = At(*map, QPointF(250, 60));
        QCOMPARE(std::get<2>(listener.Moved.last()), 2);
        // The tolerance, in degrees, only absorbs rounding in the conversion from pixels; it is
        // far less than one pixel at this zoom.
        QVERIFY(qAbs(std::get<0>(listener.Moved.last()) - moved.Lat) < 1e-9);
        // Index 1 here is the point reported as position 2.
        QVERIFY(qAbs(map->CurrentPolygon()->Points().at(1).Lng - moved.Lng) < 1e-9);
        // A click on the polygon (inside it) selects it.
        map->AddPolygon(QStringLiteral("Other"), 2, Square(*map, QRectF(20, 220, 60, 60)));
        // The centre of "Other", which covers 20..80 x 220..280 and so lies clear of the point
        // markers.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 250));
        QCOMPARE(listener.Selected, QStringList{"Other_2"});
        QCOMPARE(map->CurrentPolygon()->Name, QStringLiteral("Other_2"));
        // Drawing mode off: the point markers go.
        map->PolygonDrawingMode(false);
        QVERIFY(map->Overlay(MapControl::CustomZoomOverlay)->Markers().isEmpty());
    }

    // ---- The editor on the station ----

    void loadShowsTheZonesAndHandsTheMapTheirPolygons() {
        Editor e = Open();
        // Filled by the lambda below, which is connected after Open() has already loaded once;
        // only the second load is recorded.
        QList<QPair<QString, int>> loaded;
        QCOMPARE(e.Zones->Zones().size(), 2);
        QCOMPARE(e.Zones->Zones().at(0).Name, QStringLiteral("North"));
        QCOMPARE(e.Zones->Zones().at(0).PointCount, 3);
        QCOMPARE(e.Zones->Zones().at(1).PointCount, 0);
        QCOMPARE(e.Grid->model()->rowCount(), 2);
        QCOMPARE(e.Grid->model()->index(1, 0).data().toString(), QStringLiteral("South"));
        // Loaded again with a listener: only zones with points reach the map.
        connect(e.Zones.get(), &KastrelZoneManager::ZoneLoaded, this,
                [&](const QString& name, int id, const QList<PointLatLng>& points) {
                    loaded << qMakePair(name, id);
                    // A failed comparison returns from the lambda only; the test is marked as
                    // failed but runs on.
                    QCOMPARE(points.size(), 3);
                });
        e.Zones->LoadZoneList();
        // The outer parentheses keep the commas of the type and the braces inside one macro
        // argument.
        QCOMPARE(loaded, (QList<QPair<QString, int>>{{"North", 1}}));
    }

    void noSelectionAddsNoPoint() {
        Editor e = Open();
        QVERIFY(!e.Zones->AddPoint({54.7, 25.3}));
        e.Grid->selectRow(1);
        // Points go to the zone of the selected row: "South" goes from 0 points to 1. Nothing is
        // saved here.
        QVERIFY(e.Zones->AddPoint({54.7, 25.3}));
        QCOMPARE(e.Zones->Zones().at(1).PointCount, 1);
    }

    void saveWritesTheDifference() {
        Editor e = Open();
        // North: one point dragged; South: renamed, two points added; a new zone with three.
        e.Grid->selectRow(0);
        // The last argument is the position, so this moves the point with row id 11.
        e.Zones->SetPointLocation(54.705, 25.305, 2);
        // Renames by editing the cell, as a user would in the grid; the row need not be selected,
        // and "North" still is.
        e.Grid->model()->setData(e.Grid->model()->index(1, 0), QStringLiteral("South bank"));
        e.Grid->selectRow(1);
        e.Zones->AddPoint({54.60, 25.20});
        e.Zones->AddPoint({54.61, 25.21});
        // Adding a zone also selects it: the three points that follow land in it without a
        // selectRow call.
        e.Zones->AddZone();
        const int added = e.Zones->Zones().last().ID;
        // A zone not yet saved has a negative id, which cannot clash with a stored one; the save
        // replaces it, here with 3.
        QVERIFY(added < 0);
        e.Zones->AddPoint({54.80, 25.40});
        e.Zones->AddPoint({54.81, 25.40});
        e.Zones->AddPoint({54.81, 25.41});
        QVERIFY(e.Zones->SaveZones());
        QCOMPARE(Rows("SELECT id, Name FROM NavigatorZones ORDER BY id"),
                 (QList<QVariantList>{{1, "North"}, {2, "South bank"}, {3, "Zone"}}));
        // Row ids 10 to 12 are unchanged, so the dragged point was updated in place rather than
        // deleted and inserted again.
        QCOMPARE(Rows("SELECT id, ZoneId, latitude, position FROM NavigatorZonePoints "
                      "WHERE ZoneId = 1 ORDER BY position"),
                 (QList<QVariantList>{{10, 1, 54.70, 1}, {11, 1, 54.705, 2}, {12, 1, 54.71, 3}}));
        // Positions start at 1 in each zone, whether the zone was stored before or is new.
        QCOMPARE(Rows("SELECT ZoneId, latitude, position FROM NavigatorZonePoints WHERE ZoneId "
                      "IN (2, 3) ORDER BY ZoneId, position"),
                 (QList<QVariantList>{{2, 54.60, 1},
                                      {2, 54.61, 2},
                                      {3, 54.80, 1},
                                      {3, 54.81, 2},
                                      {3, 54.81, 3}}));
    }

    // Deleting the zone with the highest id and adding one: the new zone is a new row, and the
    // drivers of the deleted zone are not carried over to it.
    void newZoneNeverTakesADeletedZonesId() {
        Editor e = Open();
        e.Grid->selectRow(RowOf(e, 2));
        e.Zones->DeleteZone();
        e.Zones->AddZone();
        QVERIFY(e.Zones->SaveZones());
        const QList<QVariantList> zones = Rows("SELECT id, Name FROM NavigatorZones ORDER BY id");
        QCOMPARE(zones.size(), 2);
        QCOMPARE(zones.at(0), (QVariantList{1, "North"}));
        // Taking the highest remaining id plus one would give 1 + 1 = 2, the deleted zone's id,
        // and a relation left behind would then put driver 1 in the new zone.
        QVERIFY(zones.at(1).at(0).toInt() > 2);
        QCOMPARE(Count("NavigatorZoneRelations"), 0);
    }

    void deleteTakesTheZonesPoints() {
        Editor e = Open();
        e.Zones->DeleteZone(); // nothing selected: nothing happens
        QCOMPARE(e.Zones->Zones().size(), 2);
        e.Grid->selectRow(RowOf(e, 1));
        e.Zones->DeleteZone();
        // All three points of the station belonged to "North", so none remain in memory even
        // before the save.
        QCOMPARE(e.Zones->Points().size(), 0);
        QVERIFY(e.Zones->SaveZones());
        QCOMPARE(Rows("SELECT id FROM NavigatorZones"), (QList<QVariantList>{{2}}));
        QCOMPARE(Count("NavigatorZonePoints"), 0);
    }

    // A save that fails late (at the points' update) leaves every table as it was.
    void failedSaveWritesNothing() {
        // Fires only when a stored point is updated, so inserts and deletes pass and the save gets
        // part of the way before it fails. The statement is in SQLite's own dialect, hence
        // nativeQuery.
        db->nativeQuery(QStringLiteral("CREATE TRIGGER zone_point_update_fails BEFORE UPDATE ON "
                                       "NavigatorZonePoints BEGIN SELECT RAISE(ABORT, "
                                       "'the disk is full'); END"));
        const auto zonesBefore = Rows("SELECT id, Name FROM NavigatorZones ORDER BY id");
        const auto pointsBefore =
            Rows("SELECT id, ZoneId, latitude, longitude, position FROM NavigatorZonePoints ORDER BY id");
        Editor e = Open();
        // The edits mix a rename, a deletion, an insertion and a moved point, so each kind of
        // change has something to undo.
        e.Grid->model()->setData(e.Grid->model()->index(0, 0), QStringLiteral("Renamed"));
        e.Grid->selectRow(RowOf(e, 2));
        e.Zones->DeleteZone();
        e.Zones->AddZone();
        e.Zones->AddPoint({54.9, 25.9});
        e.Grid->selectRow(RowOf(e, 1));
        // The edit that makes the save fail: it moves a stored point, which needs the UPDATE the
        // trigger rejects.
        e.Zones->SetPointLocation(54.0, 25.0, 1);
        QVERIFY(!e.Zones->SaveZones());
        db->nativeQuery(QStringLiteral("DROP TRIGGER zone_point_update_fails"));
        QCOMPARE(Rows("SELECT id, Name FROM NavigatorZones ORDER BY id"), zonesBefore);
        QCOMPARE(Rows("SELECT id, ZoneId, latitude, longitude, position FROM NavigatorZonePoints "
                      "ORDER BY id"),
                 pointsBefore);
        // Zone 2 was deleted in the editor, but its driver relation is still stored because the
        // failed save was undone as a whole.
        QCOMPARE(Count("NavigatorZoneRelations"), 1);
        // The edits are still there: the same save goes through now.
        QVERIFY(e.Zones->SaveZones());
        // Zone 1 has the lowest id, so its new name comes first.
        QCOMPARE(Rows("SELECT Name FROM NavigatorZones ORDER BY id").first(), (QVariantList{"Renamed"}));
    }

private:
    // Last: it goes first, before anything of the test its logger may use.
    KastrelManager manager;
};

// Supplies a main with a QApplication, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestZoneEditor)
#include "tst_ZoneEditor.moc"
