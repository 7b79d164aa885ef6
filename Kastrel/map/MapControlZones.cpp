// The zone polygons of the map and their drawing: one polygon per zone in the "Zones" overlay,
// the current polygon's points as numbered markers in "CustomZoom" (green the first, red the
// last), a click adding a point, a point marker dragged to a new place.
#include "MapControl.h"

#include "Pictures.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QImage PointPicture(const QColor& fill) {
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the background has to be cleared before
    // painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill.darker(160), 1.5));
    painter.setBrush(fill);
    // The circle spans 2 to 14 and its 1.5 wide outline reaches 0.75 further, to 1.25 and 14.75,
    // which leaves the smoothed edge inside the 16 pixels.
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return image;
}

// The first point's marker, the last point's, and the others'.
QImage StartPicture() {
    static const QImage image = PointPicture(QColor(40, 170, 60));
    return image;
}
QImage FinishPicture() {
    static const QImage image = PointPicture(QColor(210, 50, 40));
    return image;
}
QImage MiddlePicture() {
    const QImage image = Pictures::Image(QStringLiteral("circle_blue__1_"));
    // If the picture cannot be had, a blue circle is painted in its place, so middle points stay
    // visible and can be picked.
    return image.isNull() ? PointPicture(QColor(40, 90, 210)) : image;
}

} // namespace

QString MapControl::PolygonName(const QString& zoneName, int zoneId) {
    // The id keeps zones of the same name apart: "North" with id 12 becomes "North_12". Adding,
    // finding and renaming all build the name here and must go on doing so.
    return zoneName + QLatin1Char('_') + QString::number(zoneId);
}

// Wires the editing gestures. A press picks a point marker, moves drag it together with its
// polygon corner, and the release reports it and resets the state; FPickedPoint links these steps.
void MapControl::ConnectPolygonMouse() {
    connect(FMap, &SlippyMapWidget::MapMouseDown, this, [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        FMouseDown = true;
        if (FPolygonDrawing)
            FPickedPoint = PointMarkerAt(event->position());
        // A point being dragged takes the map's drag.
        FMap->CanDragMap = !FPickedPoint;
    });
    connect(FMap, &SlippyMapWidget::MapMouseMove, this, [this](QMouseEvent* event) {
        // Unless a point was picked at the press, the move is ignored here.
        if (!FMouseDown || !FPolygonDrawing || !FPickedPoint || !FCurrentPolygon)
            return;
        FDraggingPoint = true;
        const PointLatLng position = FMap->FromLocalToLatLng(event->position());
        FPickedPoint->SetPosition(position);
        // Marker numbers start at 1 and corners at 0, so marker 3 moves corner 2. The range check
        // covers a polygon that no longer has that corner.
        const int index = FPickedPoint->ID - 1;
        if (index >= 0 && index < FCurrentPolygon->Points().size())
            FCurrentPolygon->SetPoint(index, position);
        Overlay(ZonesOverlay)->Invalidate();
    });
    connect(FMap, &SlippyMapWidget::MapMouseUp, this, [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        // The listener hears of the final position once, at the release, not of each step of the
        // drag. This must come before FPickedPoint is reset.
        if (FPickedPoint && FPolygonListener) {
            const PointLatLng at = FPickedPoint->Position();
            FPolygonListener->OnPolygonPointChange(at.Lat, at.Lng, FPickedPoint->ID);
        }
        FPickedPoint.reset();
        FMouseDown = false;
        FDraggingPoint = false;
        FMap->CanDragMap = true;
    });
    connect(FMap, &SlippyMapWidget::PolygonClick, this,
            [this](MapPolygon* polygon, Qt::MouseButton button) {
                if (!FPolygonDrawing || button != Qt::LeftButton)
                    return;
                if (FPolygonListener)
                    FPolygonListener->OnPolygonSelect(polygon->Name);
                // The signal carries a raw pointer, while FCurrentPolygon shares ownership, so the
                // matching shared pointer is looked up in the overlay. The view is not moved, as
                // the polygon was just clicked on.
                for (const MapPolygonPtr& shown : Overlay(ZonesOverlay)->Polygons())
                    if (shown.get() == polygon)
                        MakeCurrentPolygon(shown, false);
            });
    // A click adds a point; a click on a point marker (a press and release without a move)
    // only reports that point where it is.
    connect(FMap, &SlippyMapWidget::MapClick, this, [this](const QPointF& pixel,
                                                          Qt::MouseButton button) {
        if (button != Qt::LeftButton || !FPolygonDrawing || !FCurrentPolygon ||
            !FPolygonListener || FDraggingPoint || FPickedPoint)
            return;
        const PointLatLng point = FMap->FromLocalToLatLng(pixel);
        // The listener may refuse the point, and then neither the polygon nor its markers change.
        if (!FPolygonListener->OnAddPolygonPoint(point))
            return;
        FCurrentPolygon->AddPoint(point);
        Overlay(ZonesOverlay)->Invalidate();
        // The markers are rebuilt after the point is added, because the former last point has to
        // lose its red picture to the new one.
        SetPolygonMarkers();
    });
}

std::shared_ptr<GMapMarkerImage> MapControl::PointMarkerAt(const QPointF& pixel) const {
    // The test is made in screen pixels, so the area to hit stays the picture's size at any zoom.
    // Where pictures overlap, the first in the overlay's order wins.
    for (const MapMarkerPtr& marker : Overlay(CustomZoomOverlay)->Markers()) {
        auto point = std::dynamic_pointer_cast<GMapMarkerImage>(marker);
        if (point && point->Area(FMap->FromLatLngToLocal(point->Position())).contains(pixel))
            return point;
    }
    return nullptr;
}

// Switching off removes the point markers and gives the drag back to the map, in case a point was
// picked at that moment. FCurrentPolygon is kept. Switching on draws no markers; they come with
// the next SetPolygonMarkers.
void MapControl::PolygonDrawingMode(bool on) {
    FPolygonDrawing = on;
    if (!on) {
        Overlay(CustomZoomOverlay)->ClearMarkers();
        FPickedPoint.reset();
        FMap->CanDragMap = true;
    }
}

void MapControl::SetPolygonMarkers() {
    MapOverlay* points = Overlay(CustomZoomOverlay);
    points->ClearMarkers();
    if (!FCurrentPolygon)
        return;
    const QList<PointLatLng> corners = FCurrentPolygon->Points();
    for (int i = 0; i < corners.size(); ++i) {
        const PointLatLng& at = corners.at(i);
        // Points are compared by value and the first test wins. Four different points become
        // green, blue, blue, red; a lone point is green, and so is a last point that repeats the
        // first.
        const QImage picture = at == corners.first()  ? StartPicture()
                               : at == corners.last() ? FinishPicture()
                                                      : MiddlePicture();
        auto marker = std::make_shared<GMapMarkerImage>(at, picture, i + 1);
        points->AddMarker(marker);
    }
}

// A null polygon is allowed: the markers are cleared and nothing is zoomed. The markers must be
// set before the zoom, which fits the view to them, and it takes at least two points.
void MapControl::MakeCurrentPolygon(const MapPolygonPtr& polygon, bool zoomToPoints) {
    FCurrentPolygon = polygon;
    SetPolygonMarkers();
    if (zoomToPoints && polygon && polygon->Points().size() > 1)
        FMap->ZoomAndCenterMarkers(CustomZoomOverlay);
}

// Reuses the zone's polygon if there is one, otherwise adds one without points, ready to take
// clicks. A new one does not move the view, having nothing to fit.
void MapControl::InitializePolygon(const QString& name, int id) {
    MapPolygonPtr polygon = Overlay(ZonesOverlay)->FindPolygon(PolygonName(name, id));
    if (!polygon) {
        polygon = std::make_shared<MapPolygon>(PolygonName(name, id), QList<PointLatLng>());
        polygon->Tag = id;
        Overlay(ZonesOverlay)->AddPolygon(polygon);
    }
    MakeCurrentPolygon(polygon, true);
}

void MapControl::AddPolygon(const QString& name, int id, const QList<PointLatLng>& points) {
    auto polygon = std::make_shared<MapPolygon>(PolygonName(name, id), points);
    polygon->Tag = id;
    Overlay(ZonesOverlay)->AddPolygon(polygon);
}

void MapControl::DeletePolygon(const QString& name, int id) {
    const MapPolygonPtr polygon = Overlay(ZonesOverlay)->FindPolygon(PolygonName(name, id));
    if (!polygon)
        return;
    Overlay(ZonesOverlay)->RemovePolygon(polygon.get());
    // The deleted polygon may be the one being edited; its point markers live in another overlay
    // and would otherwise stay on the map.
    if (polygon == FCurrentPolygon) {
        FCurrentPolygon.reset();
        Overlay(CustomZoomOverlay)->ClearMarkers();
    }
}

void MapControl::RenamePolygon(const QString& oldName, const QString& newName, int id) {
    // The name is changed on the shared object, so FCurrentPolygon stays valid through a rename.
    // An unknown old name does nothing.
    if (const MapPolygonPtr polygon = Overlay(ZonesOverlay)->FindPolygon(PolygonName(oldName, id)))
        polygon->Name = PolygonName(newName, id);
}

void MapControl::ClearPolygons() {
    Overlay(ZonesOverlay)->ClearPolygons();
    FCurrentPolygon.reset();
    // Dropping the picked point also ends a drag under way: further moves are ignored and the
    // release reports nothing.
    FPickedPoint.reset();
    Overlay(CustomZoomOverlay)->ClearMarkers();
}
