#include "DriverSimulation.h"
#include "DriverTable.h"
#include "ManagerServer.h"
#include "MapControl.h"
#include "SettingsManager.h"
#include "Station.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Positions of 200 drivers, each moving every second, through the manager-server stand-in to
// the window opened by the library's own opening: every position is applied, and once the
// drivers stop each marker and each row stand at the driver's last position and speed.
// (How far the window stays behind while the positions come is a figure of
// bench/kastrel_dispatch.)
class TestGpsBurst : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    std::unique_ptr<manager_server::Server> server;
    QString station;

    static constexpr int Drivers = 200;

    void AddDrivers() {
        const auto db = kastrel_test::OpenStation(station);
        db->exec(QStringLiteral("BEGIN TRANSACTION Drivers"));
        for (int id = 6; id <= Drivers; ++id)
            db->exec(QStringLiteral("INSERT INTO NavigatorDrivers (id, Name, Password, Active, "
                                    "Object, EventId, State, GPS, GSM) VALUES (:id, :name, '', 1, "
                                    "'', NULL, 1, 0, 0)"),
                     {{"id", id}, {"name", QStringLiteral("Ekipažas %1").arg(id)}});
        db->exec(QStringLiteral("COMMIT TRANSACTION Drivers"));
    }

private slots:
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        QVERIFY(tiles->Started());
        kastrel_test::UseOwnRegistry(dir);
        station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        AddDrivers();
        manager_server::Options options;
        options.port = 0;
        options.stationDir = station;
        options.positionIntervalMs = 1000;
        server = std::make_unique<manager_server::Server>(options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        server->simulation()->stop(); // until the window listens

        // The opening reads its settings and translation from this folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Language")));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"),
                            dir.filePath(QStringLiteral("Language/Kastrel.csv"))));
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        c.ServerIP = QStringLiteral("127.0.0.1");
        c.ServerPort = server->port();
        c.SQLServer = QStringLiteral("file:") + station;
        c.HistoryTime = 300;
        c.InactiveTime = 0;
        c.Language = QStringLiteral("English");
        QVERIFY(manager.Settings()->SaveSettings());
    }

    void everyPositionIsAppliedAndTheMarkersEndAtTheLast() {
        std::atomic<int> received{0};
        manager.SetLogger([&received](const QString& line) {
            if (line.startsWith(QLatin1String("Received [")))
                ++received;
        });
        manager.OpenManager(1, nullptr, nullptr, nullptr, 1, false);
        WindowMain* window = manager.mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->Ready());
        QTRY_COMPARE(server->clientCount(), 1);
        QTRY_COMPARE(window->DriverList()->rowCount(), Drivers);

        int sent = 0;
        QHash<int, ManagerMessages::DriverGPSChanged> lastSent;
        connect(server->simulation(), &manager_server::DriverSimulation::positionChanged, this,
                [&](const ManagerMessages::DriverGPSChanged& m) {
                    ++sent;
                    lastSent.insert(m.DriverID, m);
                });
        server->simulation()->start();
        // Five rounds of every driver, however long a busy machine takes for them.
        QTRY_VERIFY_WITH_TIMEOUT(sent >= 5 * Drivers, 60000);
        server->simulation()->stop();
        QCOMPARE(lastSent.size(), Drivers);
        QTRY_COMPARE_WITH_TIMEOUT(received.load(), sent, 30000);

        MapControl& map = *window->MainMap();
        QCOMPARE(map.Overlay(MapControl::DriversOverlay)->Markers().size(), Drivers);
        DriverListModel& rows = *window->DriverList();
        for (const ManagerMessages::DriverGPSChanged& m : std::as_const(lastSent)) {
            // The positions at hand are applied together, once the last of them is in.
            QTRY_VERIFY(map.FindDriverMarker(m.DriverID) &&
                        map.FindDriverMarker(m.DriverID)->Position() ==
                            (PointLatLng{m.NewLocation.Latitude, m.NewLocation.Longitude}));
            const auto marker = map.FindDriverMarker(m.DriverID);
            QCOMPARE(marker->Speed(), m.NewLocation.Speed);
            const int row = rows.RowOfDriver(m.DriverID);
            QVERIFY(row >= 0);
            QCOMPARE(rows.Value(row, QStringLiteral("Speed")).toFloat(), m.NewLocation.Speed);
            QCOMPARE(rows.Value(row, QStringLiteral("GPS")).toString(), QStringLiteral("ON"));
        }
        manager.ShutDown();
        manager.SetLogger({});
    }

    void cleanupTestCase() {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestGpsBurst)
#include "tst_GpsBurst.moc"
