/*
 * Drives a real map widget through its public calls and synthetic input, then compares hit tests,
 * signals, positions and grabbed pixels with values worked out by hand. Each test builds its own
 * fixture of one widget and two overlays, so no map state passes from one test to the next. Many
 * places are chosen as widget pixels and turned into latitude and longitude through the current
 * view, so they lie under those pixels only until the view moves. Tests that press or move the
 * mouse, count paints or grab the picture first show the widget and wait until it is exposed.
 */
#include "MapMarkers.h"
#include "SlippyMapWidget.h"

#include <QSignalSpy>
#include <QtTest>

// The map widget on the offscreen platform, without any tile: markers are found at their
// picture, a polygon click names the polygon, the view fits markers, the left button pans, the
// layout can wait, and markers, routes and polygons are painted over neutral tiles.
class TestSlippyMapWidget : public QObject {
    Q_OBJECT

    static QImage Block(QSize size, QColor colour) {
        // A new QImage holds undefined pixels until it is filled. One solid opaque colour lets the
        // paint tests compare a single pixel exactly.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    // The picture's size sets the area in which the marker is found, and the id is what IdAt later
    // reads back to tell markers apart.
    static std::shared_ptr<GMapMarkerImage>
    Marker(const PointLatLng& at, int id, QSize size = QSize(20, 10), QColor colour = Qt::blue) {
        return std::make_shared<GMapMarkerImage>(at, Block(size, colour), id);
    }

    // The overlays are shared pointers, so a test can go on changing them after the widget has
    // been given them. The widget is declared first and is therefore destroyed last, after the
    // fixture's own two pointers are gone.
    struct Map {
        SlippyMapWidget widget;
        MapOverlayPtr lower = std::make_shared<MapOverlay>(QStringLiteral("lower"));
        MapOverlayPtr upper = std::make_shared<MapOverlay>(QStringLiteral("upper"));
        // The order of the AddOverlay calls matters: the overlay added later lies on top, which
        // topmostMarkerWins relies on. Size and position are set here so that At gives usable
        // positions at once; the centre pixel is (200, 150).
        Map() {
            widget.resize(400, 300);
            widget.SetPositionAndZoom({54.6872, 25.2797}, 15);
            widget.AddOverlay(lower);
            widget.AddOverlay(upper);
        }
        // The result depends on the view at the moment of the call. After a pan or zoom the same
        // pixel gives another position, so a test has to take its positions before or after the
        // change on purpose.
        PointLatLng At(double x, double y) const { return widget.FromLocalToLatLng({x, y}); }
        // Gives 0 both when no marker is hit and when the hit marker is of another type, since
        // dynamic_cast turns either into null. Ids in these tests therefore start at 1.
        int IdAt(double x, double y) const {
            auto* m = dynamic_cast<GMapMarkerImage*>(widget.MarkerAt({x, y}));
            return m ? m->ID : 0;
        }
    };

private slots:
    // A 20 x 10 picture centred on (200, 150) covers 190..210 by 145..155.
    void markerIsFoundAtItsPicture_data() {
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<bool>("found");
        QTest::newRow("centre") << QPointF(200, 150) << true;
        QTest::newRow("top left corner") << QPointF(190, 145) << true;
        // Half a pixel inside the right edge at 210 and the bottom edge at 155; the next two rows
        // lie half a pixel outside them.
        QTest::newRow("near bottom right") << QPointF(209.5, 154.5) << true;
        QTest::newRow("right of it") << QPointF(210.5, 150) << false;
        QTest::newRow("below it") << QPointF(200, 155.5) << false;
        QTest::newRow("left of it") << QPointF(189.5, 150) << false;
    }
    void markerIsFoundAtItsPicture() {
        // QFETCH looks a column up by name and type, so both must match the addColumn calls of the
        // _data function.
        QFETCH(QPointF, pixel);
        QFETCH(bool, found);
        Map map;
        const auto marker = Marker(map.At(200, 150), 1);
        QCOMPARE(marker->Size(), QSize(20, 10));
        // The offset leads from the marker's position to the picture's top left corner: minus half
        // of 20 and minus half of 10, which centres the picture.
        QCOMPARE(marker->Offset(), QPoint(-10, -5));
        map.lower->AddMarker(marker);
        QCOMPARE(map.widget.MarkerAt(pixel) != nullptr, found);
    }

    void topmostMarkerWins() {
        Map map;
        // All pictures are 20 wide: marker 1 covers x 190..210, marker 2 195..215 and marker 3
        // 185..205. Pixel 202 lies in all three, so only the stacking order decides which id is
        // found.
        map.lower->AddMarker(Marker(map.At(200, 150), 1));
        map.lower->AddMarker(Marker(map.At(205, 150), 2));
        QCOMPARE(map.IdAt(202, 150), 2); // the later of one overlay
        map.upper->AddMarker(Marker(map.At(195, 150), 3));
        QCOMPARE(map.IdAt(202, 150), 3); // the upper overlay
        map.upper->SetVisible(false);
        QCOMPARE(map.IdAt(202, 150), 2);
        // Index 1 is marker 2, the second one added. With marker 3's overlay hidden as well, only
        // marker 1 is left at this pixel.
        map.widget.Overlay("lower")->Markers().at(1)->SetVisible(false);
        QCOMPARE(map.IdAt(202, 150), 1);
        QCOMPARE(map.IdAt(300, 150), 0);
    }

    void mouseReportsMarkersAndClicks() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        const auto marker = Marker(map.At(200, 150), 1);
        map.lower->AddMarker(marker);
        QSignalSpy enter(&map.widget, &SlippyMapWidget::MarkerEnter);
        QSignalSpy leave(&map.widget, &SlippyMapWidget::MarkerLeave);
        QSignalSpy click(&map.widget, &SlippyMapWidget::MarkerClick);
        QSignalSpy mapClick(&map.widget, &SlippyMapWidget::MapClick);
        // The first move puts the pointer outside the picture, so the second one crosses its edge
        // and gives exactly one enter.
        QTest::mouseMove(&map.widget, QPoint(100, 100));
        QTest::mouseMove(&map.widget, QPoint(200, 150));
        QCOMPARE(enter.size(), 1);
        QVERIFY(marker->IsMouseOver());
        QTest::mouseClick(&map.widget, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(click.size(), 1);
        QCOMPARE(click.first().at(1).value<Qt::MouseButton>(), Qt::LeftButton);
        // A click on a marker is reported twice, as a marker click and as a map click; a listener
        // to both must expect the pair.
        QCOMPARE(mapClick.size(), 1);
        QTest::mouseMove(&map.widget, QPoint(300, 150));
        QCOMPARE(leave.size(), 1);
        QVERIFY(!marker->IsMouseOver());
        // Taken off the map while the mouse is over it: forgotten, no leave for a gone marker.
        QTest::mouseMove(&map.widget, QPoint(200, 150));
        // The local shared pointer still keeps the marker alive here, so the null below comes from
        // the widget letting go of it, not from the marker's destruction.
        map.lower->ClearMarkers();
        QVERIFY(!map.widget.MarkerUnderMouse());
    }

    void polygonClickNamesThePolygon() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        // Four corners of a square covering 150..250 by 100..200 in widget pixels. The first
        // corner is not repeated to close the outline.
        auto zone = std::make_shared<MapPolygon>(
            QStringLiteral("North_3"), QList<PointLatLng>{map.At(150, 100), map.At(250, 100),
                                                          map.At(250, 200), map.At(150, 200)});
        map.lower->AddPolygon(zone);
        QSignalSpy polygons(&map.widget, &SlippyMapWidget::PolygonClick);
        QTest::mouseClick(&map.widget, Qt::LeftButton, {}, QPoint(180, 120));
        QCOMPARE(polygons.size(), 1);
        QCOMPARE(polygons.first().at(0).value<MapPolygon*>()->Name, QStringLiteral("North_3"));
        // x 300 is past the square's right edge at 250, so the count stays at 1.
        QTest::mouseClick(&map.widget, Qt::LeftButton, {}, QPoint(300, 120));
        QCOMPARE(polygons.size(), 1);
        // Asked before the marker is added: this same pixel finds the polygon now, so the
        // unchanged count after the next click is due to the marker alone.
        QCOMPARE(map.widget.PolygonAt({200, 150}), zone.get());
        // A marker over the polygon takes the click.
        map.upper->AddMarker(Marker(map.At(200, 150), 1));
        QTest::mouseClick(&map.widget, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(polygons.size(), 1);
    }

    void fitToMarkers() {
        Map map;
        // With no marker to fit, the call reports false and leaves the zoom at the fixture's 15.
        QVERIFY(!map.widget.ZoomAndCenterMarkers(QStringLiteral("lower")));
        QCOMPARE(map.widget.Zoom(), 15.0);
        // The bounds come from different points: west from the first, south and east from the
        // second, north from the third. The fourth lies inside and must not change the rectangle.
        const QList<PointLatLng> points{
            {54.70, 25.20}, {54.65, 25.35}, {54.72, 25.31}, {54.66, 25.22}};
        for (int i = 0; i < points.size(); ++i)
            map.lower->AddMarker(Marker(points.at(i), i + 1));
        // If this marker were counted, the south and west bounds would both drop to 10.
        map.lower->AddMarker(Marker({10.0, 10.0}, 99));
        map.lower->Markers().last()->SetVisible(false); // a hidden marker does not count
        const auto rect = map.widget.GetRectOfAllMarkers(QStringLiteral("lower"));
        // The rectangle is optional and is dereferenced on the next line; a failed QVERIFY leaves
        // the test before that.
        QVERIFY(rect);
        QCOMPARE(*rect, (RectLatLng{54.72, 25.20, 54.65, 25.35}));
        QVERIFY(map.widget.ZoomAndCenterMarkers(QStringLiteral("lower")));
        // adjusted adds its values to the left, top, right and bottom edges, so the last two are
        // negative to move inwards. Each edge is one pixel looser than the margin, which leaves
        // room for rounding.
        const QRectF inner =
            QRectF(map.widget.rect())
                .adjusted(SlippyMapWidget::FitMargin - 1, SlippyMapWidget::FitMargin - 1,
                          1 - SlippyMapWidget::FitMargin, 1 - SlippyMapWidget::FitMargin);
        for (const PointLatLng& p : points)
            QVERIFY(inner.contains(map.widget.FromLatLngToLocal(p)));
        // One level closer and they would not all fit.
        const double zoom = map.widget.Zoom();
        // One level more doubles every pixel distance from the centre, so at least one point must
        // leave the inner rectangle if the fit chose the closest whole level.
        map.widget.SetZoom(zoom + 1);
        bool outside = false;
        for (const PointLatLng& p : points)
            outside = outside || !inner.contains(map.widget.FromLatLngToLocal(p));
        QVERIFY(outside);
        // A latitude/longitude rectangle: centred on it.
        QVERIFY(map.widget.SetZoomToFitRect({55.0, 24.0, 54.0, 26.0}));
        // Halfway between 24 and 26. Latitude has no such simple middle: Mercator stretches it
        // towards the poles, so the middle in pixels is not 54.5.
        QCOMPARE(map.widget.Position().Lng, 25.0);
    }

    void leftButtonDragPans() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        // Taken before the press. The drag goes 60 pixels right and 30 down, and the position
        // first under (100, 100) must end under the pointer at (160, 130).
        const PointLatLng grabbed = map.At(100, 100);
        QSignalSpy clicks(&map.widget, &SlippyMapWidget::MapClick);
        QSignalSpy releases(&map.widget, &SlippyMapWidget::MapMouseUp);
        QTest::mousePress(&map.widget, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&map.widget, QPoint(130, 115));
        QTest::mouseMove(&map.widget, QPoint(160, 130));
        QTest::mouseRelease(&map.widget, Qt::LeftButton, {}, QPoint(160, 130));
        const QPointF now = map.widget.FromLatLngToLocal(grabbed);
        QVERIFY2((now - QPointF(160, 130)).manhattanLength() < 0.5,
                 qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
        QCOMPARE(clicks.size(), 0); // a drag is no click
        QCOMPARE(releases.size(), 1);
        // Without moving it is a click, heard before the release.
        QList<QString> order;
        // The lambdas refer to the local list; both connections end with the widget when the test
        // returns.
        connect(&map.widget, &SlippyMapWidget::MapClick, this, [&] { order << "click"; });
        connect(&map.widget, &SlippyMapWidget::MapMouseUp, this, [&] { order << "up"; });
        QTest::mouseClick(&map.widget, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(order, (QList<QString>{"click", "up"}));
        // Not allowed to drag: the view stays.
        map.widget.CanDragMap = false;
        const PointLatLng before = map.widget.Position();
        QTest::mousePress(&map.widget, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&map.widget, QPoint(180, 180));
        QTest::mouseRelease(&map.widget, Qt::LeftButton, {}, QPoint(180, 180));
        QCOMPARE(map.widget.Position(), before);
    }

    void theWheelGoesToTheWindow() {
        Map map;
        // An angle delta of 120 is one notch of a common wheel. An event starts out accepted, so
        // the false checked below means that the widget ignored it.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&map.widget, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(map.widget.Zoom(), 15.0);
    }

    void layoutWaitsWhileSuspended() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        int paints = 0;
        // Counts paint events on their way to the widget. Returning false lets them through, so
        // painting itself is not changed. The counter is destroyed before the map, and Qt then
        // drops the filter.
        struct Counter : QObject {
            int* count;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    ++*count;
                return false;
            }
        } counter;
        counter.count = &paints;
        map.widget.installEventFilter(&counter);
        // Delivers the paints still queued from showing the window, so that the count restarted on
        // the next line holds only later ones.
        QCoreApplication::processEvents();
        paints = 0;
        map.widget.SuspendLayout();
        map.widget.SetZoom(12);
        map.lower->AddMarker(Marker(map.At(200, 150), 1));
        map.widget.SetPosition({54.0, 25.0});
        // Queued paints arrive only when events are processed; without this call the count would
        // be 0 even if the changes had asked for painting.
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        map.widget.ResumeLayout();
        // The paint may come through the event loop, so the check retries, and it asks for at
        // least one because the exact number is not fixed.
        QTRY_VERIFY(paints >= 1);
    }

    // No provider, no tile: the overlays are painted over the neutral tiles all the same.
    void overlaysPaintWithoutTiles() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        map.lower->AddPolygon(std::make_shared<MapPolygon>(
            QStringLiteral("zone"),
            QList<PointLatLng>{map.At(20, 20), map.At(80, 20), map.At(80, 80), map.At(20, 80)}));
        auto route = std::make_shared<MapRoute>(
            QStringLiteral("7"), QList<PointLatLng>{map.At(100, 250), map.At(300, 250)});
        route->Stroke = QPen(QColor(0, 0, 255), 6);
        map.lower->AddRoute(route);
        map.upper->AddMarker(Marker(map.At(200, 150), 1, QSize(12, 12), QColor(255, 0, 255)));
        // Widget pixels and image pixels are the same only at a device pixel ratio of 1, which
        // these pixel checks assume.
        const QImage shot = map.widget.grab().toImage();
        QCOMPARE(QColor(shot.pixel(200, 150)), QColor(255, 0, 255));
        QCOMPARE(QColor(shot.pixel(200, 250)), QColor(0, 0, 255));
        QVERIFY(QColor(shot.pixel(50, 50)) != SlippyMapWidget::NeutralTileColor); // zone fill
        // Outside the zone, the line and the marker, so only the tile background can show here.
        QCOMPARE(QColor(shot.pixel(380, 40)), SlippyMapWidget::NeutralTileColor);
    }

    // A route painted once and moved while the map pans is where the map puts it; a change of
    // its points, of its look or of the zoom paints it anew.
    void routesFollowPanningAndChanges() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        auto route = std::make_shared<MapRoute>(
            QStringLiteral("7"), QList<PointLatLng>{map.At(100, 250), map.At(300, 250)});
        route->Stroke = QPen(QColor(0, 0, 255), 6);
        map.lower->AddRoute(route);
        // Each call grabs the widget anew, so it sees every change made up to then.
        const auto colour = [&](int x, int y) {
            return QColor(map.widget.grab().toImage().pixel(x, y));
        };
        QCOMPARE(colour(200, 250), QColor(0, 0, 255));
        // Panned 40 pixels to the east, a pixel at a time: the line moves west with the map.
        for (int step = 0; step < 40; ++step) {
            // Makes the position one pixel right of the centre the new centre, which shifts the
            // line one pixel left. After 40 steps its ends have gone from 100..300 to 60..260.
            map.widget.SetPosition(map.widget.FromLocalToLatLng(
                QPointF(map.widget.width() / 2.0 + 1, map.widget.height() / 2.0)));
            // repaint draws at once, so each step is really painted; queued updates would be
            // merged into one.
            map.widget.repaint();
        }
        QCOMPARE(colour(62, 250), QColor(0, 0, 255));
        // x 280 was on the line before the pan and is past its end at 260 now, so a picture left
        // at its old place would fail here.
        QCOMPARE(colour(280, 250), SlippyMapWidget::NeutralTileColor);
        // New points, then a new colour.
        route->SetPoints(
            {map.widget.FromLocalToLatLng({50, 100}), map.widget.FromLocalToLatLng({250, 100})});
        // Stroke is a plain field and cannot announce a change, so the overlay is invalidated
        // after the route is altered.
        map.lower->Invalidate();
        QCOMPARE(colour(150, 250), SlippyMapWidget::NeutralTileColor);
        QCOMPARE(colour(150, 100), QColor(0, 0, 255));
        route->Stroke = QPen(QColor(255, 0, 0), 6);
        map.lower->Invalidate();
        QCOMPARE(colour(150, 100), QColor(255, 0, 0));
        // Another zoom, about the centre (200, 150): the line at y 100 goes to y 50.
        map.widget.SetZoom(map.widget.Zoom() + 1);
        // The line was 50 pixels above the centre and is now 100 above it. Its ends 50..250 become
        // -100..300, so x 150 is still on it.
        QCOMPARE(colour(150, 50), QColor(255, 0, 0));
        QCOMPARE(colour(150, 100), SlippyMapWidget::NeutralTileColor);
    }

    // A balloon shows the marker's text above it; a tooltip set never to show is not drawn.
    void tooltipBalloonIsPainted() {
        Map map;
        map.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map.widget));
        auto marker = Marker(map.At(100, 200), 1);
        marker->SetToolTipText(QStringLiteral(" Alpha\n Speed: 42.5 km/h"));
        map.lower->AddMarker(marker);
        // The text is already set, so this picture and the next differ only in the tooltip mode.
        const QImage plain = map.widget.grab().toImage();
        marker->SetToolTipMode(TooltipMode::Always);
        const QImage shown = map.widget.grab().toImage();
        // Above and right of the marker: the white of the balloon.
        QCOMPARE(QColor(plain.pixel(110, 160)), SlippyMapWidget::NeutralTileColor);
        // The marker's picture covers 90..110 by 195..205, so this pixel is 30 above its top edge.
        QCOMPARE(QColor(shown.pixel(95, 165)), QColor(Qt::white));
        marker->SetToolTipStroke(QPen(QColor(237, 31, 36), 1));
        const MapMarker::ToolTipPicture& picture = marker->ToolTipImage(1.0);
        QVERIFY(picture.Origin.y() < -28);
        // Only a lower bound, because the width of the text depends on the font in use.
        QVERIFY(picture.Image.width() > 60);
    }
};

// Makes the application object and runs the private slots, pairing each with its _data function by
// name. The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSlippyMapWidget)
#include "tst_SlippyMapWidget.moc"
