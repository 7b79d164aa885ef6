// Figures of the dispatch map on the offscreen platform (a timing harness, never a test):
// - frames a second while the map pans with 500 driver markers (tooltips on) and 50 routes
//   drawn, over the stand-in's tiles once they are in memory, and over neutral tiles;
// - the cost of one refresher tick with 200 drivers queued, each with a route of 120 points;
// - with 200 drivers and 15 minutes of routes (a point a second): frames while panning and a
//   tick with the paint it causes, each as a ratio to the empty map, and the processor time
//   of one minute of their positions (200 a second, the ticks and the paints between them).
//
//   bench_kastrel_map [SECONDS_PER_FIGURE [routes]]   (routes: the last three figures only)
#include "MapScene.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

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

void Pan(KastrelManager& kastrel, double seconds) {
    const auto server = scene::StartTileServer();
    QTemporaryDir cache;
    scene::SceneServices services(kastrel);
    MapControl map(services.Services());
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
    kastrel.CreateSettings()->Settings.ShowDriverTooltip = false;
    for (const MapMarkerPtr& m : map.Overlay(MapControl::DriversOverlay)->Markers())
        static_cast<DriverMarker*>(m.get())->Refresh();
    std::printf("  the same without tooltips:      %.1f frames/s\n",
                PanFramesPerSecond(map, seconds));
    kastrel.CreateSettings()->Settings.ShowDriverTooltip = true;
}

void Tick(KastrelManager& kastrel, double seconds) {
    scene::SceneServices services(kastrel);
    MapControl map(services.Services());
    map.resize(1280, 800);
    map.SetMaxHistoryTime(600);
    map.SetMaxInactiveTime(30);
    QDateTime& now = services.Time;
    now = QDateTime::currentDateTime();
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
    std::printf("Refresher tick with 200 drivers queued (routes of 120 points): median "
                "%.2f ms, 95th percentile %.2f ms over %lld ticks (the tick comes every %d ms)\n",
                costs.at(costs.size() / 2), costs.at(costs.size() * 95 / 100),
                qlonglong(costs.size()), MapControl::RefresherIntervalMs);
}

// 200 drivers, each with a point a second for the last 15 minutes; with `offTheGlobe` one of
// them has a point at latitude 95, longitude 200 in the middle of his route.
void AddFifteenMinutes(MapControl& map, const QDateTime& now, bool offTheGlobe) {
    QRandomGenerator random(23);
    for (int d = 1; d <= 200; ++d) {
        const scene::Track track = scene::StreetTrack(random, 225, 24);
        for (int i = 0; i < track.Points.size(); ++i) {
            const PointLatLng p =
                offTheGlobe && d == 1 && i == 450 ? PointLatLng{95.0, 200.0} : track.Points.at(i);
            map.History().AddPointFor(d, now.addSecs(-(track.Points.size() - 1 - i)), p.Lat, p.Lng);
        }
        map.UpdateDriverHistory(d);
        map.AddDriverToRefreshQueue(d);
        const PointLatLng last = track.Points.last();
        map.UpdateDriverMarker(d, 1 + d % 5, last.Lat, last.Lng,
                               QStringLiteral("Ekipažas %1").arg(d), float(d % 70));
    }
}

struct RouteScene {
    scene::SceneServices services;
    QDateTime& now = services.Time;
    MapControl map{services.Services()};
    RouteScene(KastrelManager& kastrel, int drivers, bool offTheGlobe = false) : services(kastrel) {
        now = QDateTime::currentDateTime();
        map.resize(1280, 800);
        map.SetMaxHistoryTime(900);
        map.SetMaxInactiveTime(0);
        map.ApplyLocationAndSave(scene::Centre.Lat, scene::Centre.Lng, 15.0);
        scene::WaitForExposed(map);
        if (drivers > 0)
            AddFifteenMinutes(map, now, offTheGlobe);
        map.MainMap()->repaint();
    }
};

double TickAndPaintMs(RouteScene& s, double seconds) {
    QList<double> costs;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < seconds * 1000) {
        s.now = s.now.addMSecs(MapControl::RefresherIntervalMs);
        QElapsedTimer clock;
        clock.start();
        s.map.RefresherTick();
        QCoreApplication::processEvents(); // the paint the tick asked for, if any
        costs << clock.nsecsElapsed() / 1e6;
    }
    std::sort(costs.begin(), costs.end());
    return costs.at(costs.size() / 2);
}

void Routes(KastrelManager& kastrel, double seconds) {
    std::printf("200 drivers with 15 minutes of routes (900 points each), 1280x800 at zoom 15, "
                "neutral tiles:\n");
    double emptyFps = 0, emptyTick = 0;
    {
        RouteScene empty(kastrel, 0);
        emptyFps = PanFramesPerSecond(empty.map, seconds);
        emptyTick = TickAndPaintMs(empty, seconds);
    }
    {
        RouteScene full(kastrel, 200);
        const double fps = PanFramesPerSecond(full.map, seconds);
        std::printf("  panning: %.1f frames/s, empty map %.1f frames/s (ratio %.2f)\n", fps,
                    emptyFps, fps / emptyFps);
        const double tick = TickAndPaintMs(full, seconds);
        std::printf("  tick with its paint: median %.3f ms, empty map %.3f ms (ratio %.1f)\n", tick,
                    emptyTick, tick / std::max(emptyTick, 1e-3));
    }
    {
        RouteScene bad(kastrel, 200, true);
        std::printf("  panning with one point at latitude 95, longitude 200 in a route: "
                    "%.1f frames/s\n",
                    PanFramesPerSecond(bad.map, seconds));
    }
}

// One minute of positions as the window applies them: every second each driver's marker and
// route take a new point, the refresher ticks twice and the map paints after each tick.
void MinuteOfPositions(KastrelManager& kastrel) {
    RouteScene s(kastrel, 200);
    QRandomGenerator random(5);
    const std::clock_t start = std::clock();
    for (int second = 0; second < 60; ++second) {
        for (int half = 0; half < 2; ++half) {
            s.now = s.now.addMSecs(500);
            for (int d = 1 + half; d <= 200; d += 2) {
                const auto marker = s.map.FindDriverMarker(d);
                const PointLatLng at{
                    marker->Position().Lat + (random.generateDouble() - 0.5) * 1e-4,
                    marker->Position().Lng + (random.generateDouble() - 0.5) * 1e-4};
                s.map.UpdateDriverMarker(d, 1 + d % 5, at.Lat, at.Lng,
                                         QStringLiteral("Ekipažas %1").arg(d), 40.0f);
                s.map.UpdateDriverHistory(d, s.now, at.Lat, at.Lng, 900);
            }
            s.map.RefresherTick();
            QCoreApplication::processEvents();
        }
    }
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("One minute of 200 drivers' positions (12000 positions, 120 ticks, their "
                "paints): %.2f s of processor time\n",
                cpu);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 3.0;
    KastrelManager kastrel;
    scene::UseEnglishTooltips(kastrel);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only.isEmpty()) {
        Pan(kastrel, seconds);
        Tick(kastrel, seconds);
    }
    Routes(kastrel, seconds);
    MinuteOfPositions(kastrel);
    return 0;
}
