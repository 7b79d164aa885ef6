#pragma once
// A dispatch map set up the way the window sets it up, over the monitoring-server stand-in's
// generated tiles on 127.0.0.1, with drivers that drive along the tiles' streets.

#include "KastrelTranslator.h"
#include "KastrelManager.h"
#include "ManagerContext.h"
#include "MapControl.h"
#include "MonitoringServer.h"
#include "SettingsManager.h"
#include "TileLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QWindow>

#include <functional>

namespace scene {

inline const PointLatLng Centre{54.6872, 25.2797};

// The stand-in's HTTP port alone (no station, every other port chosen by the system).
inline std::unique_ptr<monitoring_server::Server> StartTileServer() {
    monitoring_server::Options options;
    options.port = 0;
    options.discoveryPort = 0;
    options.timePort = 0;
    options.httpPort = 0;
    auto server = std::make_unique<monitoring_server::Server>(options);
    QString error;
    if (!server->start(&error))
        qFatal("the tile server did not start: %s", qPrintable(error));
    return server;
}

inline MapProviderList Providers(quint16 port) {
    MapProviderList list = MapProviderList::BuiltIn();
    MapProvider provider = *list.ByIndex(MapProviderList::OpenStreetMap);
    provider.UrlTemplate = QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(port);
    for (MapProvider& p : list.Providers)
        if (p.Index == provider.Index)
            p = provider;
    return list;
}

// The map's services over a manager's state, with a clock the harness sets (none: the
// system's).
class SceneServices : public MapClock {
public:
    explicit SceneServices(KastrelManager& kastrel) : FKastrel(kastrel) {}
    QDateTime Time;
    QDateTime Now() const override {
        return Time.isValid() ? Time : QDateTime::currentDateTime();
    }
    MapServices Services() {
        MapServices services = FKastrel.Context().ForMap();
        services.Clock = this;
        return services;
    }

private:
    KastrelManager& FKastrel;
};

// English texts and tooltips with the driver's name and speed, the object's name and number.
inline void UseEnglishTooltips(KastrelManager& kastrel) {
    Translator& t = kastrel.Translation();
    t.SetFile(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel"), QStringLiteral("Language"),
              QStringLiteral("Kastrel.csv"));
    t.LoadLanguage(QStringLiteral("English"));
    ManagerConfig& c = kastrel.CreateSettings()->Settings;
    c.ShowDriverTooltip = true;
    c.DriverTooltipElements = {true, true, false, false};
    c.ShowObjectTooltip = true;
    c.ObjectTooltipElements = {true, true, true, false, false};
}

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

inline bool WaitForExposed(QWidget& widget) {
    widget.show();
    return WaitFor(
        [&widget] { return widget.windowHandle() && widget.windowHandle()->isExposed(); }, 5000);
}

// Paints until no visible tile is missing and nothing is on its way.
inline bool WaitForTiles(MapControl& map, int timeoutMs = 20000) {
    return WaitFor(
        [&map] {
            map.MainMap()->repaint();
            QCoreApplication::processEvents();
            return map.MainMap()->Loader().RequestsInFlight() == 0 &&
                   map.MainMap()->MissingTiles() == 0;
        },
        timeoutMs);
}

// A drive along the streets of the generated tiles (a street every 1/65536 of the world),
// `blocks` blocks long, a point every quarter block, the last one now and the others 5 s apart.
struct Track {
    QList<PointLatLng> Points;
    QList<QDateTime> Times;
};

inline Track StreetTrack(QRandomGenerator& random, int blocks, int spread = 8) {
    const double street = 1.0 / 65536.0;
    const QPointF centre = MapProjection::ToUnit(Centre);
    double u = (std::round(centre.x() / street) + random.bounded(2 * spread + 1) - spread) * street;
    double v = (std::round(centre.y() / street) + random.bounded(2 * spread + 1) - spread) * street;
    Track track;
    int dx = 1, dy = 0;
    for (int b = 0; b < blocks; ++b) {
        if (random.bounded(3) == 0) {
            std::swap(dx, dy);
            if (random.bounded(2) == 0) {
                dx = -dx;
                dy = -dy;
            }
        }
        for (int q = 0; q < 4; ++q) {
            track.Points << MapProjection::FromWorld(QPointF(u, v) * MapProjection::TileSize, 0);
            u += dx * street / 4;
            v += dy * street / 4;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < track.Points.size(); ++i)
        track.Times << now.addSecs(-5LL * (track.Points.size() - 1 - i));
    return track;
}

} // namespace scene
