/*
 * Drives zone drawing through real widgets, with a station database in a temporary folder and a
 * manager server inside the test process. initTestCase builds all of it once, and both tests then
 * share the same window, server and database. They run in declaration order: the first leaves one
 * saved zone behind and the second expects to load it. Input goes in through named actions,
 * buttons and mouse clicks. Results are read from the window, from the server's received messages
 * and zone load count, and from the test's own database connection.
 */
#include "ManagerServer.h"
#include "MapControl.h"
#include "SettingsManager.h"
#include "WindowMain.h"
#include "ZoneManager.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The zone-drawing mode of the opened dispatch window against the manager-server stand-in on
// 127.0.0.1: Manage -> Zones, a zone drawn and saved, the stand-in told and reading the zones
// again; a save that fails keeps the mode and the edits and tells nobody.
class TestZoneNotice : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Members are destroyed in reverse order, so db, server and tiles go before the temporary
    // folder whose path they were given.
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    std::unique_ptr<manager_server::Server> server;
    std::unique_ptr<sql::Connection> db;
    // Borrowed from manager in initTestCase, null until then, and not deleted here.
    WindowMain* window = nullptr;

    QAction* Item(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }
    QPushButton* Button(const char* name) {
        return window->findChild<QPushButton*>(QLatin1String(name));
    }
    // Message boxes are top-level widgets, not found through window's named children. Null means
    // no visible box yet, which lets a caller poll for one.
    static QMessageBox* Box() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    // A new zone with three points clicked on the map.
    void DrawZone() {
        // The editor exists only while the drawing mode is on, so the mode must be entered first.
        QVERIFY(window->ZoneEditor());
        Button("addZoneBtn")->click();
        // The first MainMap() gives the map control, the second the widget that takes the clicks.
        // The points are pixels of that widget.
        QWidget* surface = window->MainMap()->MainMap();
        for (const QPoint& p : {QPoint(60, 80), QPoint(260, 120), QPoint(150, 300)})
            QTest::mouseClick(surface, Qt::LeftButton, {}, p);
    }

private slots:
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        kastrel_test::UseOwnRegistry(dir);
        const QString station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        db = kastrel_test::OpenStation(station);
        manager_server::Options options;
        // Port 0 lets the system pick a free port; the real one is read from the server after
        // start.
        options.port = 0;
        options.stationDir = station;
        options.drivers = 0;
        server = std::make_unique<manager_server::Server>(options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        QCOMPARE(server->zoneLoads(), 1); // read once at start
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Language")));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"),
                            dir.filePath(QStringLiteral("Language/Kastrel.csv"))));
        // A reference, so the assignments below change the manager's own settings. They are saved
        // before OpenManager.
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        c.ServerIP = QStringLiteral("127.0.0.1");
        c.ServerPort = server->port();
        c.SQLServer = QStringLiteral("file:") + station;
        c.Language = QStringLiteral("English");
        QVERIFY(manager.Settings()->SaveSettings());
        manager.OpenManager(1, nullptr, nullptr, nullptr, 1, false);
        window = manager.mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->Ready());
        // The connection comes up asynchronously. Waiting for it here means a later notice has a
        // client link to travel over.
        QTRY_COMPARE(server->clientCount(), 1);
    }
    void cleanupTestCase() { manager.ShutDown(); }

    void savedZoneReachesTheManagerServer() {
        Item("manageZonesMnu")->trigger();
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::DrawZone);
        QVERIFY(window->MainMap()->InPolygonDrawingMode());
        QVERIFY(window->ZoneGrid()->isVisible());
        window->findChild<QSplitter*>(QStringLiteral("mainSplitter"))->setSizes({520, 276});
        DrawZone();
        QCOMPARE(window->MainMap()->CurrentPolygon()->Points().size(), 3);
        QCOMPARE(window->ZoneEditor()->Points().size(), 3);
        if (const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QTest::qWait(1500); // the loopback tiles
            QVERIFY(window->grab().save(QDir(shots).filePath(QStringLiteral("dispatch-zones.png"))));
        }
        // The click does the whole save before it returns, so the window's state is checked at
        // once, without polling.
        Button("saveZonesBtn")->click();
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::Free);
        QVERIFY(!window->ZoneEditor());
        QVERIFY(!window->MainMap()->InPolygonDrawingMode());
        QVERIFY(window->MainMap()->Overlay(MapControl::ZonesOverlay)->Polygons().isEmpty());
        // The notice crosses a socket, so these two are polled. The load count goes from 1 at
        // start to 2, and only then do zones() hold the saved zone.
        QTRY_COMPARE(server->received("ZoneListChanged").size(), 1);
        QTRY_COMPARE(server->zoneLoads(), 2);
        QCOMPARE(server->zones().size(), 1);
        QCOMPARE(server->zones().first().name, QStringLiteral("Zone"));
        QCOMPARE(server->zones().first().points.size(), 3);
    }

    void failedSaveStaysAndTellsNobody() {
        // Drops the notice from the previous save, so the count of 0 below speaks of this save
        // alone.
        server->clearLog();
        Item("manageZonesMnu")->trigger();
        KastrelZoneManager* editor = window->ZoneEditor();
        QVERIFY(editor);
        QCOMPARE(editor->Zones().size(), 1);
        // The loaded zone's polygon is on the map.
        QCOMPARE(window->MainMap()->Overlay(MapControl::ZonesOverlay)->Polygons().size(), 1);
        DrawZone();
        // The trigger aborts the insert of points, not of the zone itself. A zone row written
        // before its points must therefore be undone too: the editor keeps 2 zones, the loaded and
        // the drawn one, while the table still holds 1.
        db->nativeQuery(QStringLiteral("CREATE TRIGGER zone_insert_fails BEFORE INSERT ON "
                                       "NavigatorZonePoints BEGIN SELECT RAISE(ABORT, "
                                       "'the disk is full'); END"));
        Button("saveZonesBtn")->click();
        db->nativeQuery(QStringLiteral("DROP TRIGGER zone_insert_fails"));
        // The click returned with the box still open, so the test has to find and close it itself.
        QTRY_VERIFY(Box());
        Box()->close();
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::DrawZone);
        QCOMPARE(window->ZoneEditor()->Zones().size(), 2);
        QCOMPARE(db->queryFirst(QStringLiteral("SELECT COUNT(*) FROM NavigatorZones")).value(0, 0).toInt(),
                 1);
        // An absent message cannot be polled for, so a stray notice gets 100 ms to arrive before
        // the count.
        QTest::qWait(100);
        QCOMPARE(server->received("ZoneListChanged").size(), 0);
        // Cancel drops the edits.
        Button("cancelZonesBtn")->click();
        QCOMPARE(manager.CurrentManagerMode(), ManagerMode::Free);
        QVERIFY(!window->ZoneEditor());
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestZoneNotice)
#include "tst_ZoneNotice.moc"
