/*
 * Builds a throwaway station and feeds the window's library from it. Constructing a Folder sets
 * the environment, fills the station, starts the tile server and then writes the map list with
 * that server's port, so it has to come before the window is opened. AddDrivers puts rows into the
 * station databases, while WriteSettings puts the configuration into the manager's library folder,
 * outside the temporary one. WaitFor keeps the calling thread's event loop turning until a
 * condition holds.
 */
#pragma once
// The dispatch window the way the host opens it, on a demo station of its own in a temporary
// folder: the monitoring-server stand-in's tiles and the manager-server stand-in on 127.0.0.1,
// the settings file and the translation beside the library (here the harness).

#include "KastrelManager.h"
#include "MonitoringServer.h"
#include "Station.h"
#include "sql/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace dispatch_scene {

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout, and one met during the last turn still counts. It runs once per turn, so it should be
// cheap and bear repeating.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Members are destroyed in reverse order: the tile server goes first and the temporary directory
// last, so the server is gone before its folder is deleted.
struct Folder {
    QTemporaryDir dir;
    QString station;
    std::unique_ptr<monitoring_server::Server> tiles;

    // A demo station (or a copy of the station in `from`), the tile server and the environment
    // every opening reads.
    explicit Folder(const QString& from = {}) {
        // These variables hold for the whole process, so a second Folder redirects them to its own
        // directory. The map list is named here but written only once the tile port is known.
        qputenv("ORVEX_KASTREL_MAPS_FILE", dir.filePath("KastrelMaps.xml").toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("ORVEX_SECRET_KEY_FILE", dir.filePath("secret.key").toUtf8());
        qputenv("ORVEX_REGISTRY_FILE", dir.filePath("registry.ini").toUtf8());
        station = dir.filePath("station");
        if (from.isEmpty()) {
            stationdb::CreateOptions demo;
            demo.demo = true;
            stationdb::createStation(station, demo);
        } else {
            // Only the *.db files directly in the source are copied, and the window works on the
            // copies, so the kept station stays as it was.
            const QDir source(from);
            QDir().mkpath(station);
            for (const QString& file : source.entryList({QStringLiteral("*.db")}, QDir::Files))
                if (!QFile::copy(source.filePath(file), QDir(station).filePath(file)))
                    qFatal("cannot copy %s", qPrintable(source.filePath(file)));
        }
        monitoring_server::Options options;
        options.port = options.discoveryPort = options.timePort = options.httpPort = 0;
        tiles = std::make_unique<monitoring_server::Server>(options);
        QString error;
        if (!tiles->start(&error))
            qFatal("the tile server did not start: %s", qPrintable(error));
        // Written after the start because httpPort() is read from the running server. Only %1 is
        // replaced; {z}, {x} and {y} stay in the address for the map to fill. Index 1 matches
        // MapProviderIndex in WriteSettings.
        QFile maps(dir.filePath("KastrelMaps.xml"));
        maps.open(QIODevice::WriteOnly);
        maps.write(QStringLiteral("<MapProviders><Provider Index=\"1\" "
                                  "Url=\"http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png\"/>"
                                  "</MapProviders>")
                       .arg(tiles->httpPort())
                       .toUtf8());
    }

    // Each call makes a new connection that the caller owns; nothing is shared between calls.
    std::unique_ptr<sql::Connection> Open() const {
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + station;
        settings.name = QStringLiteral("Scene");
        return std::make_unique<sql::Connection>(settings);
    }

    // Kastrel.xml and the translation in the manager's library folder, pointing at this station
    // and at a manager server on `managerPort`.
    void WriteSettings(const KastrelManager& kastrel, quint16 managerPort,
                       const QString& language = QStringLiteral("English"),
                       int historySeconds = 900) const {
        const QDir library(kastrel.LibraryFolder());
        library.mkpath("Language");
        // QFile::copy refuses to overwrite, so a translation left by an earlier run has to go
        // first.
        QFile::remove(library.filePath("Language/Kastrel.csv"));
        QFile::copy(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv",
                    library.filePath("Language/Kastrel.csv"));
        QFile settings(library.filePath("Kastrel.xml"));
        settings.open(QIODevice::WriteOnly);
        settings.write(
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><ManagerConfig>"
                "<ServerPort>%1</ServerPort><ServerIP>127.0.0.1</ServerIP>"
                "<SQLServer>file:%2</SQLServer><HistoryTime>%3</HistoryTime>"
                "<InactiveTime>10</InactiveTime><Language>%4</Language>"
                "<MapLatitude>54.70</MapLatitude><MapLongitude>25.28</MapLongitude>"
                "<MapZoom>12</MapZoom><ShowDriverTooltip>true</ShowDriverTooltip>"
                "<DriverTooltipElements><ShowName>true</ShowName><ShowSpeed>true</ShowSpeed>"
                "</DriverTooltipElements><MapProviderIndex>1</MapProviderIndex>"
                "</ManagerConfig>")
                .arg(managerPort)
                .arg(station)
                .arg(historySeconds)
                .arg(language)
                .toUtf8());
    }

    // Active drivers up to `total`, on line, each in one or two of the demo's cities, with
    // `positions` stored positions each (the last a minute ago).
    void AddDrivers(int total, int positions) const {
        const auto db = Open();
        // New ids continue from the row count, which relies on the existing ids running from 1
        // without gaps. A total at or below the count adds no drivers.
        const int known = db->queryFirst(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers"))
                              .value(0, 0)
                              .toInt();
        // One transaction around all the inserts spares SQLite a commit for each row.
        db->exec(QStringLiteral("BEGIN TRANSACTION Drivers"));
        for (int id = known + 1; id <= total; ++id) {
            db->exec(QStringLiteral("INSERT INTO NavigatorDrivers (id, Name, Password, Active, "
                                    "Object, EventId, State, GPS, GSM) VALUES (:id, :name, '', "
                                    "1, '', NULL, 1, 1, 1)"),
                     {{"id", id},
                      {"name", QStringLiteral("Ekipažas %1").arg(id, 3, 10, QLatin1Char('0'))}});
            // Driver 7 gets cities 3 and 5. For multiples of five both formulas give city 1, and
            // NOT EXISTS drops the second row.
            for (int city : {1 + id % 5, 1 + (id * 7) % 5})
                db->exec(QStringLiteral(
                             "INSERT INTO NavigatorRegionRelations (DriverID, RegionID) "
                             "SELECT :d, :c WHERE NOT EXISTS (SELECT 1 FROM "
                             "NavigatorRegionRelations WHERE DriverID = :d AND RegionID = :c)"),
                         {{"d", id}, {"c", city}});
        }
        // Read once, so all drivers' times count back from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        // Starts at 1, so drivers already in the station get positions too. They are stored oldest
        // first, ten seconds apart: with 30 positions, from 360 to 70 seconds before now. The id
        // spreads drivers over a grid 20 wide: driver 47 starts at 54.694, 25.274, and each later
        // position moves 0.0001 degrees both ways.
        for (int id = 1; id <= total; ++id)
            for (int p = 0; p < positions; ++p)
                db->exec(
                    QStringLiteral(
                        "INSERT INTO nedu_archive.dbo.NavigatorDriverGPS (DriverId, "
                        "TimeOfRecord, Latitude, Longitude) VALUES (:d, :t, :lat, :lng)"),
                    {{"d", id},
                     {"t", sql::ResultSet::fromDateTime(now.addSecs(-60 - 10LL * (positions - p)))},
                     {"lat", 54.68 + (id % 20) * 0.002 + p * 1e-4},
                     {"lng", 25.27 + (id / 20) * 0.002 + p * 1e-4}});
        db->exec(QStringLiteral("COMMIT TRANSACTION Drivers"));
    }

    // Kastrel.xml lies in the library folder, so it outlives the temporary directory unless
    // removed here.
    static void RemoveSettings(const KastrelManager& kastrel) {
        QFile::remove(QDir(kastrel.LibraryFolder()).filePath("Kastrel.xml"));
    }
};

} // namespace dispatch_scene
