#include "ImageButton.h"
#include "KastrelManager.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "Pictures.h"
#include "MapControl.h"
#include "Station.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

// The dispatch window's guarded objects on a demo station: the marker check box, the four state
// filters mirrored between the menu and the bar, the object query from the main program (run
// only as a query), "All", the object layer's reads, and a changed object read again.
namespace {

int filterOpenings = 0;
void KASTREL_CALL CountFilterOpening() {
    ++filterOpenings;
}

} // namespace

class TestWindowObjects : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    std::unique_ptr<sql::Connection> db;
    int objectCount = 0;

    struct Desk {
        std::unique_ptr<WindowMain> Window;
        QCheckBox* Box = nullptr;
        QList<QAction*> Items;        // alarms, opened, closed, unknown
        QList<ImageButton*> Buttons;  // the same order
        QAction* Markers = nullptr;
        MapControl* Map = nullptr;
    };

    Desk Open(KastrelManager& m) {
        Desk d;
        d.Window = std::make_unique<WindowMain>(m.Context());
        d.Window->resize(1100, 650);
        d.Window->SetReady(true);
        d.Box = d.Window->findChild<QCheckBox*>(QStringLiteral("togleShowObjectMarkersChk"));
        for (const char* name : {"showAlarmsMnu", "showOpenedMnu", "showClosedMnu", "showUnknownMnu"})
            d.Items << d.Window->findChild<QAction*>(QLatin1String(name));
        for (const char* name : {"showAlarmedBtn", "showOpenBtn", "showClosedBtn", "showUnknownBtn"})
            d.Buttons << d.Window->findChild<ImageButton*>(QLatin1String(name));
        d.Markers = d.Window->findChild<QMenu*>(QStringLiteral("togleShowObjectMarkersMnu"))
                        ->menuAction();
        d.Map = d.Window->MainMap();
        return d;
    }
    static QList<bool> Ticks(const Desk& d) {
        QList<bool> ticks;
        for (QAction* item : d.Items)
            ticks << item->isChecked();
        return ticks;
    }
    static QList<bool> Looks(const Desk& d) {
        QList<bool> looks;
        for (ImageButton* button : d.Buttons)
            looks << button->isChecked();
        return looks;
    }
    // Objects on the layer: each marker with its sub-objects.
    static int ObjectsOnLayer(const MapControl& map) {
        int count = 0;
        for (const auto& marker : map.ShownObjectMarkers() + map.HiddenObjectMarkers())
            count += 1 + int(marker->SubRecords().size());
        return count;
    }

private slots:
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        kastrel_test::UseEnglish(manager);
        kastrel_test::CreateDemoStation(dir.filePath(QStringLiteral("station")));
        ManagerConfig& c = kastrel_test::Settings(manager, dir.filePath(QStringLiteral("library")));
        QDir().mkpath(dir.filePath(QStringLiteral("library")));
        c.SQLServer = QStringLiteral("file:") + dir.filePath(QStringLiteral("station"));
        c.ShowObjectTooltip = true;
        c.ObjectTooltipElements = {true, true, false, false, false};
        manager.BuildConnectionString();
        db = ManagerDatabase::Open(manager.DatabaseConnection());
        objectCount = db->queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM objects WHERE "
                                                    "latitude IS NOT NULL AND longitude IS NOT NULL"))
                          .value(0, "n")
                          .toInt();
        QVERIFY(objectCount > 10);
    }

    void init() {
        filterOpenings = 0;
        manager.SetShowObjectFilter(&CountFilterOpening);
    }

    void firstDisplayWithNoQueryTicksAllAndOpensTheFilter() {
        kastrel_test::LogLines log(manager);
        Desk d = Open(manager);
        QCOMPARE(Ticks(d), (QList<bool>{false, false, false, false}));
        QCOMPARE(Looks(d), (QList<bool>{false, false, false, false}));
        d.Box->click();
        QCOMPARE(Ticks(d), (QList<bool>{true, true, true, true}));
        QCOMPARE(Looks(d), (QList<bool>{true, true, true, true}));
        QVERIFY(d.Markers->isChecked());
        QVERIFY(d.Window->ShowingBaseObjectMarkers());
        QCOMPARE(filterOpenings, 1);
        QVERIFY(log.Has(QStringLiteral("All object marker states are now checked.")));
        QVERIFY(log.Has(QStringLiteral("Obejct marker query is empty.")));
        // Without the host's filter the opening is logged and nothing else happens.
        manager.SetShowObjectFilter(nullptr);
        d.Window->findChild<QAction*>(QStringLiteral("useObjectFilterMnu"))->trigger();
        QCOMPARE(filterOpenings, 1);
        QVERIFY(log.Has(
            QStringLiteral("Was attempting to show object filter, however filter is not set.")));
    }

    void allDrawsTheStationsObjectsByState() {
        Desk d = Open(manager);
        d.Window->findChild<QAction*>(QStringLiteral("showAllObjectsMnu"))->trigger();
        QCOMPARE(d.Window->BaseObjectMarkerQuery(), ManagerQueries::Query_GetAllBaseObjects);
        QVERIFY(d.Box->isChecked());
        QCOMPARE(Ticks(d), (QList<bool>{true, true, true, true}));
        QCOMPARE(ObjectsOnLayer(*d.Map), objectCount);
        QVERIFY(d.Map->HiddenObjectMarkers().isEmpty());
        QVERIFY(d.Map->Overlay(MapControl::BaseObjectsOverlay)->IsVisible());
        // The station's object colours: open from the first, closed from the second.
        const QImage alarmed = Pictures::Image(QStringLiteral("object_alarmed"));
        QCOMPARE(d.Map->ObjectImages()->Open, ObjectPictures::Recoloured(alarmed, 32768));
        QCOMPARE(d.Map->ObjectImages()->Closed, ObjectPictures::Recoloured(alarmed, 255));

        // Only closed: the other objects wait hidden from the next tick on.
        d.Items.at(1)->trigger(); // opened off
        d.Buttons.at(0)->click(); // alarms off
        d.Items.at(3)->trigger(); // unknown off
        QCOMPARE(Ticks(d), (QList<bool>{false, false, true, false}));
        QCOMPARE(Looks(d), (QList<bool>{false, false, true, false}));
        d.Map->RefresherTick();
        const int closed =
            db->queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM objects WHERE objectstate = 2 "
                                          "AND latitude IS NOT NULL"))
                .value(0, "n")
                .toInt();
        int shownObjects = 0;
        for (const auto& marker : d.Map->ShownObjectMarkers()) {
            QCOMPARE(marker->State(), TObjectState::Close);
            ++shownObjects;
        }
        QVERIFY(shownObjects > 0 && shownObjects <= closed);
        QCOMPARE(ObjectsOnLayer(*d.Map), objectCount);

        if (const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR"); !shots.isEmpty()) {
            d.Items.at(1)->trigger();
            d.Items.at(3)->trigger();
            d.Map->RefresherTick();
            d.Window->setWindowState(Qt::WindowNoState);
            d.Window->resize(1280, 720);
            manager.Translation().TranslateWindow(d.Window.get());
            d.Window->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.Window.get()));
            d.Window->findChild<QSplitter*>(QStringLiteral("mainSplitter"))->setSizes({820, 460});
            d.Map->MainMap()->SetPositionAndZoom({54.70, 25.30}, 12);
            QTest::qWait(1500); // the loopback tiles
            QVERIFY(d.Window->grab().save(QDir(shots).filePath(QStringLiteral("dispatch-objects.png"))));
        }
    }

    void lastFilterOffSwitchesTheMarkersOffAndOneOnAgainShows() {
        Desk d = Open(manager);
        d.Window->ShowAllObjects();
        QVERIFY(d.Window->ShowingBaseObjectMarkers());
        for (QAction* item : d.Items)
            item->trigger();
        QVERIFY(!d.Window->ShowingBaseObjectMarkers());
        QVERIFY(!d.Box->isChecked());
        QVERIFY(!d.Markers->isChecked());
        QVERIFY(!d.Map->Overlay(MapControl::BaseObjectsOverlay)->IsVisible());
        // One filter again: on with the old query, only that state shown after the ticks.
        d.Buttons.at(1)->click(); // opened
        QVERIFY(d.Window->ShowingBaseObjectMarkers());
        QVERIFY(d.Box->isChecked());
        QCOMPARE(Ticks(d), (QList<bool>{false, true, false, false}));
        QCOMPARE(filterOpenings, 0);
        d.Map->RefresherTick();
        d.Map->RefresherTick();
        QVERIFY(d.Map->Overlay(MapControl::BaseObjectsOverlay)->IsVisible());
        QVERIFY(!d.Map->ShownObjectMarkers().isEmpty());
        for (const auto& marker : d.Map->ShownObjectMarkers())
            QCOMPARE(marker->State(), TObjectState::Open);
        // The menu item switches them off and on again too.
        d.Markers->trigger();
        QVERIFY(!d.Box->isChecked());
        QVERIFY(!d.Map->ObjectLayerWanted());
        d.Markers->trigger();
        QVERIFY(d.Box->isChecked());
        QVERIFY(d.Map->ObjectLayerWanted());
    }

    // The main program's query while the markers are off switches them on with every filter.
    void queryFromTheMainProgramSwitchesTheMarkersOn() {
        kastrel_test::LogLines log(manager);
        Desk d = Open(manager);
        d.Window->SetBaseObjectMarkerQuery(
            QStringLiteral("SELECT O.id, O.receivernr, O.linenr, O.objectid AS objectid2,\r\n"
                           " O.latitude, O.longitude, O.name, O.address, O.objectstate AS "
                           "status, 0 AS alarms FROM objects O WHERE O.name LIKE 'UAB%' ORDER BY "
                           "O.latitude, O.longitude"));
        d.Window->ShowObjectsOnMap();
        QVERIFY(d.Box->isChecked());
        QCOMPARE(Ticks(d), (QList<bool>{true, true, true, true}));
        const int shops = db->queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM objects "
                                                        "WHERE name LIKE 'UAB%'"))
                              .value(0, "n")
                              .toInt();
        QVERIFY(shops > 0);
        QCOMPARE(ObjectsOnLayer(*d.Map), shops);
        QVERIFY(log.Has(QStringLiteral("[OB_MARKERS] Query [SELECT O.id, O.receivernr, O.linenr, "
                                       "O.objectid AS objectid2,[n] O.latitude")));
        QVERIFY(d.Window->SQLStatus());
    }

    void queryThatWritesNeverRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("second statement") << "SELECT id FROM objects; DELETE FROM objects";
        QTest::newRow("no semicolon") << "SELECT id FROM objects DELETE FROM objects";
        QTest::newRow("not a query") << "DELETE FROM objects";
        QTest::newRow("select into") << "SELECT * INTO objects2 FROM objects";
        QTest::newRow("empty") << "";
    }
    void queryThatWritesNeverRuns() {
        QFETCH(QString, text);
        kastrel_test::LogLines log(manager);
        Desk d = Open(manager);
        d.Window->ShowAllObjects();
        const int before = ObjectsOnLayer(*d.Map);
        d.Window->SetBaseObjectMarkerQuery(text);
        d.Window->ShowObjectsOnMap();
        QVERIFY(log.Has(QStringLiteral("Error occured while trying to display objects on the map: ")));
        // Nothing written, the markers as they were.
        QCOMPARE(db->queryFirst(QStringLiteral("SELECT COUNT(*) AS n FROM objects WHERE "
                                               "latitude IS NOT NULL AND longitude IS NOT NULL"))
                     .value(0, "n")
                     .toInt(),
                 objectCount);
        QCOMPARE(ObjectsOnLayer(*d.Map), before);
    }

    void readsAnswerTheLayer() {
        kastrel_test::LogLines log(manager);
        Desk d = Open(manager);
        ObjectStateSource& reads = *d.Window;
        // Two objects of their own (not sub-objects) without an alarm event yet.
        const QList<int> alarmedBefore = reads.OnRequestObjectAlarms();
        QVERIFY(!alarmedBefore.isEmpty()); // the station's own alarm events
        const sql::ResultSet mains = db->queryFirst(QStringLiteral(
            "SELECT id, objectstate FROM objects WHERE mainsubgroup = 'Yes' ORDER BY id"));
        QList<int> quiet;
        QHash<int, int> stateOf;
        for (int row = 0; row < mains.rowCount() && quiet.size() < 2; ++row)
            if (const int id = mains.value(row, "id").toInt(); !alarmedBefore.contains(id)) {
                quiet << id;
                stateOf.insert(id, mains.value(row, "objectstate").toInt());
            }
        QCOMPARE(quiet.size(), 2);
        const int a = quiet.at(0), b = quiet.at(1);
        QVERIFY(!reads.OnRequestObjectAlarms().contains(a));
        kastrel_test::AddAlarm(*db, 9101, a);
        QVERIFY(reads.OnRequestObjectAlarms().contains(a));
        const ObjectStateReadings states = reads.OnRequestObjectStates({a, b});
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.value(a).State, TObjectState(stateOf.value(a)));
        QVERIFY(states.value(a).Alarmed);
        QVERIFY(!states.value(b).Alarmed);
        QCOMPARE(reads.OnRequestSimplifiedObjectStates().size(), objectCount);
        QCOMPARE(reads.OnRequestObjectStateColors(), (QList<int>{32768, 255, 8421504}));
        db->exec(QStringLiteral("UPDATE variables SET title = 'ObjectColorsAside' "
                                "WHERE title = 'ObjectColors'"));
        QVERIFY(reads.OnRequestObjectStateColors().isEmpty());
        db->exec(QStringLiteral("UPDATE variables SET title = 'ObjectColors' "
                                "WHERE title = 'ObjectColorsAside'"));
        db->exec(QStringLiteral("DELETE FROM events WHERE id = 9101"));

        // The object reported changed is read at the next tick: its alarm shows.
        d.Window->ShowAllObjects();
        d.Map->RefresherTick(); // the states settle; the first full read
        kastrel_test::AddAlarm(*db, 9102, b);
        d.Window->UpdateObjectMarkerState(b);
        QCOMPARE(d.Map->ObjectUpdateQueue(), QList<int>{b});
        d.Map->RefresherTick();
        bool found = false;
        for (const auto& marker : d.Map->ShownObjectMarkers()) {
            if (marker->ID == b) {
                QVERIFY(marker->AlarmedSelf());
                found = true;
            }
            for (const ObjectTooltipRecord& sub : marker->SubRecords())
                if (sub.ID == b) {
                    QVERIFY(sub.IsAlarmed);
                    found = true;
                }
        }
        QVERIFY(found);
        db->exec(QStringLiteral("DELETE FROM events WHERE id = 9102"));
    }

    void failedReadIsLoggedAndEmpty() {
        kastrel_test::LogLines log(manager);
        KastrelManager other;
        kastrel_test::UseEnglish(other);
        ManagerConfig& c = kastrel_test::Settings(other, dir.filePath(QStringLiteral("other")));
        QDir().mkpath(dir.filePath(QStringLiteral("other")));
        c.SQLServer = QStringLiteral("file:") + dir.filePath(QStringLiteral("no-station"));
        other.BuildConnectionString();
        kastrel_test::LogLines otherLog(other);
        Desk d = Open(other);
        ObjectStateSource& reads = *d.Window;
        QVERIFY(reads.OnRequestObjectAlarms().isEmpty());
        QVERIFY(reads.OnRequestObjectStates({1, 2}).isEmpty());
        QVERIFY(reads.OnRequestObjectStateColors().isEmpty());
        QVERIFY(otherLog.Has(
            QStringLiteral("Error occured while trying to collect object alarm state: ")));
        QVERIFY(otherLog.Has(
            QStringLiteral("Error occured while trying to populate object states: ")));
        QVERIFY(otherLog.Has(
            QStringLiteral("Error occured while trying to retrieve object state colors: ")));
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestWindowObjects)
#include "tst_WindowObjects.moc"
