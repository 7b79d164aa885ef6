#include "MapControl.h"
#include "MonitoringServer.h"
#include "TileCache.h"
#include "TileLoader.h"
#include "TileServer.h"

#include <QApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// Tiles, on 127.0.0.1 only: the monitoring-server stand-in draws them; the map fetches them a
// few at a time with its own User-Agent, keeps them on disk under a size cap, and once the
// server is gone shows what it kept (or an ancestor scaled up, or a neutral tile), waits
// before asking again, and never shows a message box.
class TestTiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static std::unique_ptr<monitoring_server::Server> TileServer() {
        monitoring_server::Options options;
        options.port = options.discoveryPort = options.timePort = options.httpPort = 0;
        auto server = std::make_unique<monitoring_server::Server>(options);
        if (!server->start())
            return nullptr;
        return server;
    }
    static MapProvider Provider(quint16 port) {
        MapProvider p;
        p.Index = 1;
        p.Name = QStringLiteral("Open street map");
        p.UrlTemplate = QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(port);
        return p;
    }
    // A map at zoom 12 over Vilnius: tiles 2334..2336 by 1300..1302 are in view.
    static void Prepare(SlippyMapWidget& map, const MapProvider& provider, const QString& cache) {
        map.resize(400, 300);
        map.SetPositionAndZoom({54.6872, 25.2797}, 12);
        map.SetTileCache(cache, 32LL * 1024 * 1024);
        map.SetMapProvider(provider);
        map.Loader().SetRetryDelays(200, 400);
    }
    static bool WaitForTiles(SlippyMapWidget& map) {
        return QTest::qWaitFor(
            [&map] {
                map.repaint();
                return map.MissingTiles() == 0 && map.Loader().RequestsInFlight() == 0;
            },
            15000);
    }
    static bool NoMessageBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w))
                return false;
        return true;
    }
    // A pixel of the picture in `area` whose neighbours 4 pixels around have its colour, so a
    // scaled or shifted drawing of it shows that colour there; (-1, -1) when there is none.
    static QPoint UniformPoint(const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                bool same = true;
                for (int dy = -4; dy <= 4 && same; ++dy)
                    for (int dx = -4; dx <= 4 && same; ++dx)
                        same = image.pixel(x + dx, y + dy) == image.pixel(x, y);
                if (same)
                    return {x, y};
            }
        return {-1, -1};
    }
    // The screen pixel of a pixel of a tile at the map's (whole) zoom.
    static QPoint ScreenOf(const SlippyMapWidget& map, int x, int y, QPointF inTile) {
        const QPointF world = (QPointF(x, y) * 256 + inTile);
        const PointLatLng p = MapProjection::FromWorld(world, map.Zoom());
        return map.FromLatLngToLocal(p).toPoint();
    }

private slots:
    void standInDrawsTiles() {
        const auto server = TileServer();
        QVERIFY(server);
        QNetworkAccessManager network;
        const auto get = [&](const QString& path) {
            QNetworkReply* reply = network.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->httpPort()).arg(path))));
            if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
                qWarning("no answer in time");
            reply->deleteLater();
            return reply;
        };
        QNetworkReply* tile = get(QStringLiteral("/tiles/12/2335/1301.png"));
        QCOMPARE(tile->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(tile->header(QNetworkRequest::ContentTypeHeader).toString(),
                 QStringLiteral("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(tile->readAll()));
        QCOMPARE(image.size(), QSize(256, 256));
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
                 monitoring_server::tiles::drawTile(12, 2335, 1301));
        // Not every tile looks the same.
        QVERIFY(monitoring_server::tiles::drawTile(15, 18683, 10413) !=
                monitoring_server::tiles::drawTile(15, 18684, 10413));
        QCOMPARE(get(QStringLiteral("/tiles/2/4/0.png"))
                     ->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                     .toInt(),
                 404);
        QCOMPARE(get(QStringLiteral("/tiles/x/1/1.png"))
                     ->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                     .toInt(),
                 404);
        // The map page is still there.
        QNetworkReply* page = get(QStringLiteral("/?id=7"));
        QVERIFY(page->readAll().contains("Map of user 7"));
    }

    // A server that holds every request until told, and notes their headers.
    void fewRequestsAtATimeWithTheProgramsName() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> waiting;
        QList<QByteArray> requests;
        int mostWaiting = 0; // requests asked and not yet answered
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [&, s] {
                    requests << s->readAll();
                    waiting << s;
                    mostWaiting = std::max(mostWaiting, int(waiting.size()));
                });
            }
        });
        const auto answer = [&] {
            for (QTcpSocket* s : std::exchange(waiting, {})) {
                s->write(monitoring_server::tiles::httpResponse("/tiles/12/2335/1301.png"));
                s->disconnectFromHost();
            }
        };
        QTemporaryDir cache;
        SlippyMapWidget map;
        Prepare(map, Provider(server.serverPort()), cache.path());
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QTRY_COMPARE(requests.size(), TileLoader::MaxParallelRequests);
        QTest::qWait(200);
        QCOMPARE(requests.size(), TileLoader::MaxParallelRequests); // no more until answered
        QVERIFY(requests.first().startsWith("GET /tiles/12/"));
        QVERIFY(requests.first().contains("User-Agent: " + TileLoader::UserAgent()));
        // The nearest to the centre first.
        QVERIFY(requests.first().startsWith("GET /tiles/12/2335/1301.png"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                answer();
                map.repaint();
                return map.MissingTiles() == 0;
            },
            15000));
        QVERIFY(mostWaiting <= TileLoader::MaxParallelRequests);
        // The six tiles in view (2334..2336 by 1301..1302), each asked for once.
        QSet<QByteArray> paths;
        for (const QByteArray& request : requests)
            paths.insert(request.split(' ').value(1));
        QCOMPARE(paths.size(), 6);
        QCOMPARE(requests.size(), 6);
        QCOMPARE(int(map.Loader().RequestsSent()), 6);
    }

    // The tiles the map has seen stay on disk: with the server gone a new map shows them, and
    // the markers over them; one level closer it shows them scaled up; beyond them, neutral.
    // It tries the server again only after a wait, and says nothing on screen.
    void serverGoneMapStillPaints() {
        QTemporaryDir cache;
        quint16 port = 0;
        {
            const auto server = TileServer();
            QVERIFY(server);
            port = server->httpPort();
            SlippyMapWidget map;
            Prepare(map, Provider(port), cache.path());
            map.show();
            QVERIFY(QTest::qWaitForWindowExposed(&map));
            QVERIFY(WaitForTiles(map));
        }
        const MapProvider provider = Provider(port); // nothing listens there any more
        QVERIFY(QFileInfo::exists(
            TileCache(cache.path(), 0).PathOf({provider.CacheKey(), 12, 2335, 1301})));

        SlippyMapWidget map;
        Prepare(map, provider, cache.path());
        auto overlay = std::make_shared<MapOverlay>(QStringLiteral("Drivers"));
        map.AddOverlay(overlay);
        QImage dot(12, 12, QImage::Format_ARGB32);
        dot.fill(QColor(255, 0, 255));
        overlay->AddMarker(std::make_shared<GMapMarkerImage>(map.Position(), dot, 1));
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QVERIFY(WaitForTiles(map)); // all from the disk
        QCOMPARE(map.Loader().RequestsSent(), 0);
        const QImage tile = monitoring_server::tiles::drawTile(12, 2335, 1301);
        const QImage shot = map.grab().toImage();
        QCOMPARE(QColor(shot.pixel(200, 150)), QColor(255, 0, 255)); // the marker
        const QPoint inTile = UniformPoint(tile, QRect(140, 130, 100, 100));
        QVERIFY(inTile.x() >= 0);
        QCOMPARE(QColor(shot.pixel(ScreenOf(map, 2335, 1301, QPointF(inTile) + QPointF(0.5, 0.5)))),
                 QColor(tile.pixel(inTile)));

        // One level closer: the level-12 tile scaled up stands in; the server is asked and does
        // not answer, and for a while it is not asked again.
        map.SetZoom(13);
        QVERIFY(QTest::qWaitFor([&] { return map.Loader().Offline(); }, 10000));
        const QImage closer = map.grab().toImage();
        // The child tile 4671/2603 is the lower right quarter of 2335/1301.
        const QPoint inParent = UniformPoint(tile, QRect(150, 130, 100, 60));
        QVERIFY(inParent.x() >= 0);
        const QPointF inChild = (QPointF(inParent) + QPointF(0.5, 0.5) - QPointF(128, 128)) * 2;
        QCOMPARE(QColor(closer.pixel(ScreenOf(map, 2335 * 2 + 1, 1301 * 2 + 1, inChild))),
                 QColor(tile.pixel(inParent)));
        const qint64 sent = map.Loader().RequestsSent();
        map.SetPosition(map.FromLocalToLatLng({260, 150}));
        map.repaint();
        QTest::qWait(100);
        QCOMPARE(map.Loader().RequestsSent(), sent); // waiting before the next try
        QVERIFY(QTest::qWaitFor([&] { return map.Loader().RequestsSent() > sent; }, 5000));

        // Far away, nothing cached at all: neutral tiles under the markers.
        map.SetPositionAndZoom({-30.0, -60.0}, 12);
        const QImage far = map.grab().toImage();
        QCOMPARE(QColor(far.pixel(50, 50)), SlippyMapWidget::NeutralTileColor);
        QVERIFY(NoMessageBox());
    }

    void diskCacheKeepsToItsCap() {
        QTemporaryDir cache;
        const QByteArray data(1000, 'x');
        TileCache tiles(cache.path(), 10 * 1000);
        const auto key = [](int i) { return TileKey{QStringLiteral("1_test"), 10, i, 0}; };
        for (int i = 0; i < 10; ++i) {
            QVERIFY(tiles.PutDisk(key(i), data));
            QThread::msleep(3); // file times count milliseconds: one tile after the other
        }
        QCOMPARE(tiles.DiskBytes(), 10 * 1000);
        QTest::qWait(20);
        // Tile 0 is used again: it is the youngest now, though written first.
        QFile used(tiles.PathOf(key(0)));
        QVERIFY(used.open(QIODevice::ReadOnly));
        QVERIFY(used.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileAccessTime));
        used.close();
        QTest::qWait(20);
        QVERIFY(tiles.PutDisk(key(10), data)); // over the cap: down to nine tenths
        QVERIFY(tiles.DiskBytes() <= 9 * 1000);
        QVERIFY(QFileInfo::exists(tiles.PathOf(key(0))));
        QVERIFY(!QFileInfo::exists(tiles.PathOf(key(1))));
        QVERIFY(!QFileInfo::exists(tiles.PathOf(key(2))));
        QVERIFY(QFileInfo::exists(tiles.PathOf(key(3))));
        QVERIFY(QFileInfo::exists(tiles.PathOf(key(10))));
        // A new cache over the same folder counts what is there.
        TileCache again(cache.path(), 10 * 1000);
        QCOMPARE(again.DiskBytes(), tiles.DiskBytes());
    }

    void providersFromTheFile() {
        QString error;
        const auto list = MapProviderList::FromXml(
            "<?xml version=\"1.0\"?><MapProviders CacheSizeMB=\"10\">"
            "<Provider Index=\"38\" Url=\"http://127.0.0.1:1/{z}/{x}/{y}.png\" MaxZoom=\"17\"/>"
            "<Provider Index=\"1\" Url=\"http://127.0.0.1:2/{s}/{z}/{x}/{y}.png\" "
            "Subdomains=\"a,b\"/><Unknown/></MapProviders>",
            &error);
        QVERIFY2(list, qPrintable(error));
        QCOMPARE(list->CacheBytes, 10LL * 1024 * 1024);
        QCOMPARE(list->Providers.size(), 9); // the settings' nine, by their indexes
        QCOMPARE(list->ProviderFor(38).MaxZoom, 17);
        QCOMPARE(list->ProviderFor(38).Name, QStringLiteral("Lithuanian"));
        QCOMPARE(list->ProviderFor(1).TileUrl(3, 1, 2),
                 QUrl(QStringLiteral("http://127.0.0.1:2/b/3/1/2.png")));
        // An index without a server, or an unknown one, is OpenStreetMap.
        QCOMPARE(list->ProviderFor(17).Index, 1);
        QCOMPARE(list->ProviderFor(99).Index, 1);
        // Without a file: the indexes, and no server at all.
        QVERIFY(!MapProviderList::BuiltIn().ProviderFor(1).HasServer());
        QVERIFY(!MapProviderList::FromXml("<Other/>"));
        QVERIFY(!MapProviderList::FromXml(
            "<MapProviders><Provider Index=\"1\" Url=\"file:///etc/passwd\"/></MapProviders>"));
        QVERIFY(!MapProviderList::FromXml(
            "<MapProviders><Provider Url=\"http://a/\"/></MapProviders>"));
        MapProvider bing;
        bing.UrlTemplate = QStringLiteral("http://127.0.0.1:3/{q}.png");
        QCOMPARE(bing.TileUrl(3, 3, 5), QUrl(QStringLiteral("http://127.0.0.1:3/213.png")));
        // The delivered file names OpenStreetMap's server for index 1.
        const auto delivered =
            MapProviderList::FromFile(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/KastrelMaps.xml"));
        QVERIFY(delivered);
        QCOMPARE(delivered->ProviderFor(1).TileUrl(1, 0, 1).host(),
                 QStringLiteral("tile.openstreetmap.org"));
    }
};

QTEST_MAIN(TestTiles)
#include "tst_Tiles.moc"
