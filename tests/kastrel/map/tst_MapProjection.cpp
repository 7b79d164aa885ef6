#include "MapProjection.h"
#include "SlippyMapWidget.h"

#include <QtTest>

Q_DECLARE_METATYPE(RectLatLng)

// Web Mercator: positions go to pixels and back at every zoom the map allows, latitude is held
// within the projection's range, and the widget's pixel <-> position conversions agree.
class TestMapProjection : public QObject {
    Q_OBJECT

    static void Positions() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("zoom");
        const QList<std::pair<const char*, PointLatLng>> points{
            {"Vilnius", {54.6872, 25.2797}},    {"equator", {0.0, 0.0}},
            {"south west", {-33.8688, -70.65}}, {"far north", {84.9, 179.99}},
            {"far south", {-84.9, -179.99}},    {"dateline", {12.5, -180.0}},
        };
        for (int zoom = 2; zoom <= 18; ++zoom)
            for (const auto& [name, p] : points)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 z%2").arg(QLatin1String(name)).arg(zoom)))
                    << p.Lat << p.Lng << double(zoom);
        QTest::newRow("fractional zoom") << 54.6872 << 25.2797 << 12.37;
    }

private slots:
    void roundTrip_data() { Positions(); }
    void roundTrip() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        const QPointF pixel = MapProjection::ToWorld({lat, lng}, zoom);
        QVERIFY(pixel.x() >= 0 && pixel.x() <= MapProjection::WorldSize(zoom));
        QVERIFY(pixel.y() >= 0 && pixel.y() <= MapProjection::WorldSize(zoom));
        const PointLatLng back = MapProjection::FromWorld(pixel, zoom);
        QVERIFY2(std::abs(back.Lat - lat) < 1e-9, qPrintable(QString::number(back.Lat, 'g', 17)));
        QVERIFY2(std::abs(back.Lng - lng) < 1e-9, qPrintable(QString::number(back.Lng, 'g', 17)));
        // One pixel further is a different position: the projection keeps pixel precision.
        const PointLatLng next = MapProjection::FromWorld(pixel + QPointF(1, 1), zoom);
        QVERIFY(next.Lng > back.Lng || back.Lng >= 180.0);
    }

    void knownPixels_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pixel");
        QTest::newRow("centre of the world") << 0.0 << 0.0 << 2.0 << QPointF(512, 512);
        QTest::newRow("north west corner")
            << MapProjection::MaxLatitude << -180.0 << 3.0 << QPointF(0, 0);
        QTest::newRow("south east corner")
            << MapProjection::MinLatitude << 180.0 << 3.0 << QPointF(2048, 2048);
    }
    void knownPixels() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        QFETCH(QPointF, pixel);
        const QPointF got = MapProjection::ToWorld({lat, lng}, zoom);
        QVERIFY(std::abs(got.x() - pixel.x()) < 1e-6);
        QVERIFY(std::abs(got.y() - pixel.y()) < 1e-6);
    }

    // Vilnius lies in tile 2335/1301 at zoom 12, as OpenStreetMap's tile arithmetic has it.
    void tileOfAPosition() {
        const QPointF got = MapProjection::ToWorld({54.6872, 25.2797}, 12);
        QCOMPARE(int(got.x() / 256), 2335);
        QCOMPARE(int(got.y() / 256), 1301);
    }

    void latitudeIsClamped_data() {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("expected");
        QTest::newRow("north pole") << 90.0 << MapProjection::MaxLatitude;
        QTest::newRow("south pole") << -90.0 << MapProjection::MinLatitude;
        QTest::newRow("beyond") << 123.0 << MapProjection::MaxLatitude;
        QTest::newRow("just inside") << 85.0 << 85.0;
    }
    void latitudeIsClamped() {
        QFETCH(double, lat);
        QFETCH(double, expected);
        QCOMPARE(MapProjection::ClampLatitude(lat), expected);
        // Pixels stay on the world image, and come back as the clamped latitude.
        const QPointF pixel = MapProjection::ToWorld({lat, 10.0}, 5);
        QVERIFY(pixel.y() >= -1e-6 && pixel.y() <= MapProjection::WorldSize(5) + 1e-6);
        QVERIFY(std::abs(MapProjection::FromWorld(pixel, 5).Lat - expected) < 1e-9);
        // Pixels above the world's top give the top latitude, not a wrong one.
        QCOMPARE(MapProjection::FromWorld(QPointF(10, -500), 5).Lat, MapProjection::MaxLatitude);
    }

    void widgetPixelsAndPositionsAgree_data() { Positions(); }
    void widgetPixelsAndPositionsAgree() {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, zoom);
        SlippyMapWidget map;
        map.resize(640, 480);
        map.SetPositionAndZoom({lat, lng}, zoom);
        const PointLatLng shown = map.Position();
        // The centre pixel is the map's position.
        const QPointF centre = map.FromLatLngToLocal(shown);
        QVERIFY(std::abs(centre.x() - 320) < 1e-6 && std::abs(centre.y() - 240) < 1e-6);
        for (const QPointF pixel : {QPointF(0, 0), QPointF(639, 0), QPointF(17.5, 411.25)}) {
            const QPointF back = map.FromLatLngToLocal(map.FromLocalToLatLng(pixel));
            if (std::abs(shown.Lat) < 80) // near the poles pixels fall off the world image
                QVERIFY2((back - pixel).manhattanLength() < 1e-6,
                         qPrintable(QStringLiteral("%1,%2").arg(back.x()).arg(back.y())));
        }
    }

    void zoomIsHeldWithinTheLimits() {
        SlippyMapWidget map;
        map.SetZoomLimits(2, 18);
        map.SetZoom(25);
        QCOMPARE(map.Zoom(), 18.0);
        map.SetZoom(0.5);
        QCOMPARE(map.Zoom(), 2.0);
        map.SetZoom(12.25);
        QCOMPARE(map.Zoom(), 12.25);
    }

    void zoomToFit_data() {
        QTest::addColumn<RectLatLng>("rect");
        QTest::addColumn<double>("expected");
        // 0.01 degree of latitude at 54.7 N is 0.0123 pixels of the world at zoom 0; the
        // 352 pixels the view's height leaves hold it at zoom 14 (28600 times).
        QTest::newRow("town") << RectLatLng{54.69, 25.27, 54.68, 25.28} << 14.0;
        QTest::newRow("one point") << RectLatLng{54.69, 25.27, 54.69, 25.27} << 18.0;
        QTest::newRow("the world") << RectLatLng{80, -179, -80, 179} << 2.0;
    }
    void zoomToFit() {
        QFETCH(RectLatLng, rect);
        QFETCH(double, expected);
        const double zoom = MapProjection::ZoomToFit(rect, QSizeF(600, 400), 2, 18, 24);
        QCOMPARE(zoom, expected);
        if (zoom < 18 && zoom > 2) {
            // It fits at this zoom and not at the next.
            const QPointF a = MapProjection::ToWorld({rect.North, rect.West}, zoom);
            const QPointF b = MapProjection::ToWorld({rect.South, rect.East}, zoom);
            QVERIFY(b.x() - a.x() <= 600 - 48 && b.y() - a.y() <= 400 - 48);
            const QPointF c = MapProjection::ToWorld({rect.North, rect.West}, zoom + 1);
            const QPointF d = MapProjection::ToWorld({rect.South, rect.East}, zoom + 1);
            QVERIFY(d.x() - c.x() > 600 - 48 || d.y() - c.y() > 400 - 48);
        }
    }
};

QTEST_MAIN(TestMapProjection)
#include "tst_MapProjection.moc"
