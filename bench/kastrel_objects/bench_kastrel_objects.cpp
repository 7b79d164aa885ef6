// Figures of the guarded-object layer on the offscreen platform (a timing harness, never a
// test): frames a second while the map pans with 5 000 guarded objects shown, beside the same
// map without them; the cost of the load; and of one refresher tick that reads all states
// (every object changed) and of one that finds nothing to change.
//
//   bench_kastrel_objects [SECONDS_PER_FIGURE]
#include "MapControl.h"
#include "sql/ResultSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QWindow>

#include <cstdio>

namespace {

// Both the table and the state readings number their objects from 1 to this value, so each marker
// has a reading.
constexpr int Objects = 5000;
const PointLatLng Centre{54.6872, 25.2797};

// A clock that stands still until the harness moves it, so the time between ticks does not depend
// on how long the measuring took.
struct Clock : MapClock {
    QDateTime Time = QDateTime::currentDateTime();
    QDateTime Now() const override { return Time; }
};

// The full read's answer: every object in one state, which the harness changes.
struct States : ObjectStateSource {
    TObjectState State = TObjectState::Open;
    // No alarms and no single states are reported, so state changes reach the map only through the
    // full read below.
    QList<int> OnRequestObjectAlarms() override { return {}; }
    ObjectStateReadings OnRequestObjectStates(const QList<int>&) override { return {}; }
    // The answer is built anew on each call, so its 5000 inserts are part of the tick time that is
    // measured.
    ObjectStateReadings OnRequestSimplifiedObjectStates() override {
        ObjectStateReadings all;
        for (int id = 1; id <= Objects; ++id)
            all.insert(id, {State, false});
        return all;
    }
    QList<int> OnRequestObjectStateColors() override { return {0x00A000, 0xC08000, 0x808080}; }
};

// Scatters the objects around the centre with a fixed seed, the same places on every run. Latitude
// differs from the centre by at most 0.025 and longitude by at most 0.04. Every 17th object has an
// alarm, 294 of the 5000.
sql::ResultSet Table() {
    QRandomGenerator random(5);
    sql::ResultSet t;
    t.columns = {"id",         "latitude", "longitude", "name",   "address",
                 "receivernr", "linenr",   "objectid2", "status", "alarms"};
    for (int id = 1; id <= Objects; ++id)
        t << QVariantList{id,
                          Centre.Lat + (random.generateDouble() - 0.5) * 0.05,
                          Centre.Lng + (random.generateDouble() - 0.5) * 0.08,
                          QStringLiteral("Object %1").arg(id),
                          QStringLiteral("Street %1").arg(id % 300),
                          "1",
                          "1",
                          id,
                          id % 3,
                          id % 17 == 0 ? 1 : 0};
    return t;
}

// Shows the widget and runs the event loop until its window is exposed. The window handle can be
// null at first, hence the double test. After 5 s it goes on regardless, so a platform that never
// exposes the window cannot hang the run.
void ShowExposed(QWidget& widget) {
    widget.show();
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Moves the centre 4 pixels a frame and counts the frames. repaint() paints at once, where
// update() could merge several requests into one, so one pass of the loop is one painted frame.
double PanFramesPerSecond(MapControl& map, double seconds) {
    SlippyMapWidget* widget = map.MainMap();
    QElapsedTimer clock;
    clock.start();
    int frames = 0, direction = 1;
    while (clock.elapsed() < seconds * 1000) {
        // True at frame 0 as well, so the first run goes with direction -1. The view then swings
        // 200 frames, or 800 pixels, one way and the same way back, and stays near the objects
        // however long it runs.
        if (frames % 200 == 0)
            direction = -direction;
        // The point beside the middle becomes the new centre: at a width of 1280 and direction -1
        // that is x = 636 instead of 640.
        widget->SetPosition(widget->FromLocalToLatLng(
            QPointF(widget->width() / 2.0 + 4 * direction, widget->height() / 2.0)));
        widget->repaint();
        ++frames;
    }
    // Divides by the time really spent, since the last frame may end past the limit: 1000 frames
    // in 5.02 s are 199.2 a second.
    return frames / (clock.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5.0;
    Clock clock;
    States states;
    MapServices services;
    // The maps get plain pointers to the clock and the states, so both are declared before the
    // maps and outlive them.
    services.Clock = &clock;

    MapControl empty(services);
    empty.resize(1280, 800);
    empty.MainMap()->SetPositionAndZoom(Centre, 14);
    ShowExposed(empty);
    const double emptyFps = PanFramesPerSecond(empty, seconds);
    // Hidden so that its painting takes no time from the second measurement.
    empty.hide();

    MapControl map(services);
    map.SetObjectStateSource(&states);
    map.resize(1280, 800);
    map.MainMap()->SetPositionAndZoom(Centre, 14);
    // All four states are made visible before the load, so the pan is measured with the objects
    // shown.
    map.SetObjectMarkerVisibility({TObjectState::Alarmed, TObjectState::Close, TObjectState::Open,
                                   TObjectState::Unknown});
    map.RefresherTick();
    // The table is made before the timer starts and the map is shown after it is read, so the
    // figure covers neither.
    const sql::ResultSet table = Table();
    QElapsedTimer timer;
    timer.start();
    map.DrawBaseObjectMarkers(table);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    ShowExposed(map);
    const double objectsFps = PanFramesPerSecond(map, seconds);

    map.RefresherTick(); // the first full read: every object open
    // Without this step the next tick would see the same time as the last one.
    clock.Time = clock.Time.addSecs(5);
    // Changed before the timer restarts, so each reading in the next full read differs from the
    // one before.
    states.State = TObjectState::Close;
    timer.restart();
    map.RefresherTick(); // every object closed now
    const double changedTickMs = timer.nsecsElapsed() / 1e6;
    clock.Time = clock.Time.addSecs(5);
    timer.restart();
    map.RefresherTick(); // nothing changed since the last full read
    const double quietTickMs = timer.nsecsElapsed() / 1e6;

    // The shown and hidden counts tell whether the pan really had the objects to draw.
    std::printf("guarded objects on the map: %d (%lld shown, %lld hidden)\n", Objects,
                static_cast<long long>(map.ShownObjectMarkers().size()),
                static_cast<long long>(map.HiddenObjectMarkers().size()));
    std::printf("pan, empty map:           %8.1f frames/s\n", emptyFps);
    // The ratio sets the two maps side by side: 45 frames against 60 print as 0.75.
    std::printf("pan, with the objects:    %8.1f frames/s (%.2f of the empty map)\n", objectsFps,
                objectsFps / emptyFps);
    std::printf("load of the layer:        %8.1f ms\n", loadMs);
    std::printf("tick, all states changed: %8.1f ms\n", changedTickMs);
    std::printf("tick, nothing changed:    %8.1f ms\n", quietTickMs);
    return 0;
}
