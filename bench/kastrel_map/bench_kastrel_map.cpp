// Figures of the dispatch map on the offscreen platform (a timing harness, never a test):
// - frames a second while the map pans with 500 driver markers (tooltips on) and 50 routes
//   drawn, over the stand-in's tiles once they are in memory, and over neutral tiles;
// - the cost of one refresher tick with 200 drivers queued, each with a route to redraw.
//
//   bench_kastrel_map [SECONDS_PER_FIGURE]
#include "MapScene.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void AddDrivers(MapControl& map, int markers, int routes, int pointsPerRoute) {
    QRandomGenerator random(11);
    for (int d = 1; d <= routes; ++d) {
        const scene::Track track = scene::StreetTrack(random, pointsPerRoute / 4, 24);
        for (int i = 0; i < track.Points.size(); ++i)
            map.UpdateDriverHistory(d, track.Times.at(i), track.Points.at(i).Lat,
                                    track.Points.at(i).Lng, 3600);
    }
    for (int d = 1; d <= markers; ++d) {
        const PointLatLng at{scene::Centre.Lat + (random.generateDouble() - 0.5) * 0.05,
                             scene::Centre.Lng + (random.generateDouble() - 0.5) * 0.08};
        map.UpdateDriverMarker(d, 1 + d % 5, at.Lat, at.Lng, QStringLiteral("Ekipažas %1").arg(d),
                               float(d % 70));
    }
}

// Pans 4 pixels a frame to the east and back, painting each frame as the screen would.
double PanFramesPerSecond(MapControl& map, double seconds) {
    SlippyMapWidget* widget = map.MainMap();
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    int direction = 1;
    while (clock.elapsed() < seconds * 1000) {
        if (frames % 200 == 0)
            direction = -direction;
        const QPointF centre(widget->width() / 2.0 + 4 * direction, widget->height() / 2.0);
        widget->SetPosition(widget->FromLocalToLatLng(centre));
        widget->repaint();
        ++frames;
    }
    return frames / (clock.elapsed() / 1000.0);
}

void Pan(double seconds) {
    const auto server = scene::StartTileServer();
    QTemporaryDir cache;
    MapControl map;
    map.resize(1280, 800);
    map.SetMaxHistoryTime(3600);
    map.MainMap()->SetTileCache(cache.path(), 256LL * 1024 * 1024);
    map.ApplyLocationAndSave(scene::Centre.Lat, scene::Centre.Lng, 14.0);
    scene::WaitForExposed(map);
    AddDrivers(map, 500, 50, 120);
    map.RefresherTick(); // nothing is old enough yet: the routes keep their first style
    for (int d = 1; d <= 50; ++d)
        map.UpdateDriverHistory(d); // round joins and ends, as after the refresher's redraw

    std::printf("Panning 1280x800 at zoom 14, 500 driver markers with tooltips, 50 routes of "
                "120 points:\n");
    std::printf("  neutral tiles (no tile server): %.1f frames/s\n",
                PanFramesPerSecond(map, seconds));
    map.SetProviders(scene::Providers(server->httpPort()));
    map.SetProvider();
    // Every tile the pan passes over, in memory first.
    SlippyMapWidget* widget = map.MainMap();
    const PointLatLng start = widget->Position();
    for (int step = -3; step <= 3; ++step) {
        widget->SetPosition(widget->FromLocalToLatLng(QPointF(640 + step * 400, 400)));
        scene::WaitForTiles(map);
        widget->SetPosition(start);
    }
    scene::WaitForTiles(map);
    std::printf("  generated tiles, in memory:     %.1f frames/s\n",
                PanFramesPerSecond(map, seconds));
    ManagerClass::CreateSettings()->Settings.ShowDriverTooltip = false;
    for (const MapMarkerPtr& m : map.Overlay(MapControl::DriversOverlay)->Markers())
        static_cast<DriverMarker*>(m.get())->Refresh();
    std::printf("  the same without tooltips:      %.1f frames/s\n",
                PanFramesPerSecond(map, seconds));
    ManagerClass::CreateSettings()->Settings.ShowDriverTooltip = true;
}

void Tick(double seconds) {
    MapControl map;
    map.resize(1280, 800);
    map.SetMaxHistoryTime(600);
    map.SetMaxInactiveTime(30);
    QDateTime now = QDateTime::currentDateTime();
    map.Clock = [&now] { return now; };
    AddDrivers(map, 200, 200, 120); // every driver queued with a route of 120 points
    now = now.addSecs(3);           // all of them due for a redraw
    QList<double> costs;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < seconds * 1000) {
        QElapsedTimer clock;
        clock.start();
        map.RefresherTick();
        costs << clock.nsecsElapsed() / 1e6;
    }
    std::sort(costs.begin(), costs.end());
    std::printf("Refresher tick with 200 drivers queued (routes of 120 points redrawn): median "
                "%.2f ms, 95th percentile %.2f ms over %lld ticks (the tick comes every %d ms)\n",
                costs.at(costs.size() / 2), costs.at(costs.size() * 95 / 100),
                qlonglong(costs.size()), MapControl::RefresherIntervalMs);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 3.0;
    scene::UseEnglishTooltips();
    Pan(seconds);
    Tick(seconds);
    return 0;
}
