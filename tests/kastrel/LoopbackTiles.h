#pragma once
// The dispatch map's tiles for a test that opens the dispatch window: the monitoring-server
// stand-in draws them on 127.0.0.1, and ORVEX_KASTREL_MAPS_FILE names them, so the map never
// asks a real tile server (or looks up its name).

#include "MonitoringServer.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace kastrel_test {

class LoopbackTiles {
public:
    // Writes the tile-server file into `folder` and points the window at it.
    explicit LoopbackTiles(const QString& folder) {
        monitoring_server::Options options;
        options.port = options.discoveryPort = options.timePort = options.httpPort = 0;
        FServer = std::make_unique<monitoring_server::Server>(options);
        FStarted = FServer->start();
        FFile = QDir(folder).filePath(QStringLiteral("KastrelMaps.xml"));
        QFile file(FFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("<MapProviders><Provider Index=\"1\" "
                                      "Url=\"http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png\"/>"
                                      "</MapProviders>")
                           .arg(FStarted ? FServer->httpPort() : 9)
                           .toUtf8());
        qputenv("ORVEX_KASTREL_MAPS_FILE", FFile.toUtf8());
        qputenv("XDG_CACHE_HOME", QDir(folder).filePath(QStringLiteral("cache")).toUtf8());
    }
    bool Started() const { return FStarted; }
    QString File() const { return FFile; }

private:
    std::unique_ptr<monitoring_server::Server> FServer;
    bool FStarted = false;
    QString FFile;
};

} // namespace kastrel_test
