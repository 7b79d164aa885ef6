// Writes pictures of the dispatch map (drivers on the stand-in's generated tiles, their routes,
// an assigned event's object with its full tooltip), of the states dialog, and of the whole
// dispatch window opened the way the host opens it, against the two stand-ins on a demo
// station, after its drivers have driven for a while: docs/screenshots/kastrel-map.png,
// kastrel-states.png and kastrel-window.png are made this way.
//
//   kastrel_map_screenshot [DIR]
#include "ManageStatesFrm.h"
#include "ManagerServer.h"
#include "MapScene.h"
#include "Station.h"
#include "sql/ResultSet.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills a map from scene data alone and saves one picture of it. The tile server and the cache
// folder are declared before the map, so they are destroyed after it and the map never outlives
// what its tiles come from.
void DrawMap(KastrelManager& kastrel, const QDir& out) {
    const auto server = scene::StartTileServer();
    QTemporaryDir cache;
    MapControl map(kastrel.Context().ForMap());
    map.resize(1100, 700);
    // The provider addresses need the port the server is listening on, so the server has to be
    // started first.
    map.SetProviders(scene::Providers(server->httpPort()));
    // The cache folder is new and empty on each run, so no tile from an earlier run can get into
    // the picture.
    map.MainMap()->SetTileCache(cache.path(), 64LL * 1024 * 1024);
    map.SetMaxHistoryTime(3600);
    map.Start();
    map.ApplyLocationAndSave(scene::Centre.Lat, scene::Centre.Lng, 14.0);
    map.show();

    // A fixed seed makes the generator give the same numbers on every run, so pictures from two
    // runs can be compared.
    QRandomGenerator random(7);
    const QStringList names{"Ekipažas 1", "Ekipažas 2", "Ekipažas 3", "Ekipažas 4",
                            "Ekipažas 5", "Ekipažas 6", "Ekipažas 7"};
    // Priorities and speeds run parallel to the names and are read by the same index without a
    // bounds check: a new name needs an entry in both. Index 3, for example, is driver 4 with
    // priority 5 and speed 61.2.
    const int priorities[] = {1, 3, 1, 5, 2, 4, 1};
    const float speeds[] = {42.5f, 0.0f, 35.0f, 61.2f, 18.4f, 0.0f, 27.9f};
    for (int d = 0; d < names.size(); ++d) {
        const scene::Track track = scene::StreetTrack(random, 8, 5);
        // Times and points are parallel lists, one time for each point. The route goes in first
        // and the marker is then put on its last point, so each car stands at the end of its own
        // route.
        for (int i = 0; i < track.Points.size(); ++i)
            map.UpdateDriverHistory(d + 1, track.Times.at(i), track.Points.at(i).Lat,
                                    track.Points.at(i).Lng, 3600);
        const PointLatLng last = track.Points.last();
        map.UpdateDriverMarker(d + 1, priorities[d], last.Lat, last.Lng, names.at(d), speeds[d]);
    }
    // The view must be final before a pixel is turned into coordinates below: a later zoom or move
    // would carry the object away from (420, 330) in the picture.
    map.MainMap()->ZoomAndCenterMarkers(MapControl::DriversOverlay);
    // An alarm event's object, its full tooltip open as after a click.
    const PointLatLng middle = map.MainMap()->FromLocalToLatLng(QPointF(420, 330));
    // A result set made by hand in place of a query. The values of the row must stand in the order
    // of these column names.
    sql::ResultSet events;
    events.columns = {"ObjectDbId", "Latitude",      "Longitude",
                      "ObjectName", "ObjectAddress", "ObjectID"};
    events << QVariantList{
        12, middle.Lat, middle.Lng, "UAB Saulėtekis", "Saulėtekio al. 15, Vilnius", "1-2-1A-0"};
    map.DrawObjectMarkers(events);
    // 12 is the ObjectDbId of the row above, the key by which the marker is found again.
    const auto object = map.FindObjectMarker(12);
    object->Enter();
    object->Click();

    // Tiles arrive while events are processed, and grab() paints only what is there at that
    // moment, so the wait has to come first.
    scene::WaitForTiles(map);
    const QString file = out.filePath(QStringLiteral("kastrel-map.png"));
    map.grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

// Shows the states dialog on a temporary demo station, with one custom state filled in. The folder
// is declared before the dialog and so is removed only after the dialog is gone.
void DrawStates(KastrelManager& kastrel, const QDir& out) {
    QTemporaryDir dir;
    stationdb::CreateOptions options;
    options.demo = true;
    stationdb::createStation(dir.path(), options);
    // The settings are changed in place through a reference, and the connection string is built
    // only afterwards so that it can take in the new station. A folder /tmp/x gives "file:/tmp/x".
    ManagerConfig& c = kastrel.CreateSettings()->Settings;
    c.SQLServer = QStringLiteral("file:") + dir.path();
    kastrel.BuildConnectionString();
    ManageStatesFrm dialog(kastrel.Context());
    kastrel.Translation().TranslateWindow(&dialog);
    dialog.LoadStates();
    // The edits below address row 0 of the custom list, so they count on the added state being
    // there.
    dialog.AddState();
    dialog.CustomStates().setData(dialog.CustomStates().index(0, StatesListModel::NameCol),
                                  QStringLiteral("Refuelling"));
    dialog.CustomStates().setData(dialog.CustomStates().index(0, StatesListModel::PriorityCol),
                                  QStringLiteral("3"));
    dialog.CustomStates().setData(dialog.CustomStates().index(0, StatesListModel::TimeCol),
                                  QStringLiteral("00:20:00"));
    dialog.resize(700, 480);
    dialog.show();
    // Lets the events that show() posted be handled before the picture is taken.
    QCoreApplication::processEvents();
    const QString file = out.filePath(QStringLiteral("kastrel-states.png"));
    dialog.grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

// The window the entry points open, on a demo station of its own: settings file and
// translation beside the library (here the harness), tile servers in a file of the demo's.
void DrawWindow(KastrelManager& kastrel, const QDir& out) {
    QTemporaryDir dir;
    // These variables lead into the temporary folder and are set before the station is made and
    // the window opened, because a value read earlier would still name the user's own files. They
    // stay set for the rest of the process.
    qputenv("ORVEX_KASTREL_MAPS_FILE", dir.filePath("KastrelMaps.xml").toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    qputenv("ORVEX_SECRET_KEY_FILE", dir.filePath("secret.key").toUtf8());
    qputenv("ORVEX_REGISTRY_FILE", dir.filePath("registry.ini").toUtf8());
    stationdb::CreateOptions demo;
    demo.demo = true;
    stationdb::createStation(dir.filePath("station"), demo);
    const auto tiles = scene::StartTileServer();
    manager_server::Options options;
    // Port 0 leaves the choice of a free port to the system. The real number is read back with
    // port() for the settings file, so the server must be running before that file is written.
    options.port = 0;
    options.stationDir = dir.filePath("station");
    // With a position every 400 ms, the 30 s wait below covers about 75 intervals.
    options.positionIntervalMs = 400;
    manager_server::Server manager(options);
    QString error;
    if (!manager.start(&error))
        qFatal("the manager-server stand-in did not start: %s", qPrintable(error));

    // The path must be the one given in ORVEX_KASTREL_MAPS_FILE above, and Index 1 must match
    // MapProviderIndex in the settings below. Only %1 is replaced here; {z}, {x} and {y} stay in
    // the text for the map to fill.
    QFile maps(dir.filePath("KastrelMaps.xml"));
    maps.open(QIODevice::WriteOnly);
    maps.write(QStringLiteral("<MapProviders><Provider Index=\"1\" "
                              "Url=\"http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png\"/></MapProviders>")
                   .arg(tiles->httpPort())
                   .toUtf8());
    maps.close();
    const QDir library(kastrel.LibraryFolder());
    library.mkpath("Language");
    // QFile::copy does not overwrite, so a table left by an earlier run has to go first or it
    // would be used again.
    QFile::remove(library.filePath("Language/Kastrel.csv"));
    QFile::copy(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv",
                library.filePath("Language/Kastrel.csv"));
    QFile settings(library.filePath("Kastrel.xml"));
    settings.open(QIODevice::WriteOnly);
    // The first arg() fills %1 with the port and the second fills %2 with the folder. Port 40001
    // and /tmp/x/station give ServerPort 40001 and SQLServer file:/tmp/x/station.
    settings.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><ManagerConfig>"
                       "<ServerPort>%1</ServerPort><ServerIP>127.0.0.1</ServerIP>"
                       "<SQLServer>file:%2</SQLServer><HistoryTime>900</HistoryTime>"
                       "<InactiveTime>10</InactiveTime><Language>English</Language>"
                       "<MapLatitude>54.70</MapLatitude><MapLongitude>25.30</MapLongitude>"
                       "<MapZoom>12</MapZoom><ShowDriverTooltip>true</ShowDriverTooltip>"
                       "<DriverTooltipElements><ShowName>true</ShowName><ShowSpeed>true</ShowSpeed>"
                       "</DriverTooltipElements><MapProviderIndex>1</MapProviderIndex>"
                       "</ManagerConfig>")
            .arg(manager.port())
            .arg(dir.filePath("station"))
            .toUtf8());
    // Closing writes out what is still buffered, so the file is complete before the manager is
    // opened.
    settings.close();

    kastrel.OpenManager(1, nullptr, nullptr, nullptr, 0, false);
    WindowMain* window = kastrel.mainWindow();
    window->resize(1100, 760);
    // The drivers drive for half a minute; their routes grow. Then the view takes them all in,
    // as the operator would zoom out to see every car.
    scene::WaitFor([] { return false; }, 30000);
    SlippyMapWidget* map = window->MainMap()->MainMap();
    map->ZoomAndCenterMarkers(MapControl::DriversOverlay);
    // Cars close together can make the fit zoom in very far. The cap keeps the streets around them
    // in view: a fit of 16 becomes 14, while 12 stays 12.
    map->SetZoom(std::min(map->Zoom(), 14.0));
    scene::WaitForTiles(*window->MainMap());
    const QString file = out.filePath(QStringLiteral("kastrel-window.png"));
    window->grab().save(file);
    std::printf(
        "%s (%lld driver markers)\n", qPrintable(file),
        qlonglong(window->MainMap()->Overlay(MapControl::DriversOverlay)->Markers().size()));
    // Shut down while both servers and the station folder still exist; they go when this function
    // returns.
    kastrel.ShutDown();
    // The settings file lies in the library's folder, not in the temporary one, so nothing else
    // removes it.
    QFile::remove(library.filePath("Kastrel.xml"));
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is made, so this must come before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    KastrelManager kastrel;
    scene::UseEnglishTooltips(kastrel);
    // The three pictures share one manager. The window comes last because that step ends by
    // shutting the manager down.
    DrawMap(kastrel, out);
    DrawStates(kastrel, out);
    DrawWindow(kastrel, out);
    return 0;
}
