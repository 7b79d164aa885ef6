/*
 * Holds what is painted over the tiles and passes change notices up to the map: a changed marker
 * tells each overlay it stands in, and an overlay asks its map, if it has one, to repaint.
 * Positions are projected to fractions of the world when they are set, so painting at a zoom needs
 * only a multiplication. Routes and polygons have no link back to an overlay, so after changing
 * one the caller must call MapOverlay::Invalidate. A marker's balloon picture and a route's
 * visible runs are cached in mutable members and rebuilt when their inputs differ.
 */
#include "MapOverlay.h"

#include "SlippyMapWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// ---- MapMarker ----------------------------------------------------------------------------------

MapMarker::MapMarker(const PointLatLng& position)
    : FPosition(position), FUnit(MapProjection::ToUnit(position)) {}

MapMarker::~MapMarker() = default;

void MapMarker::SetPosition(const PointLatLng& position) {
    FPosition = position;
    FUnit = MapProjection::ToUnit(position);
    Changed();
}

// Setting the same text again returns early, so regenerating an unchanged tooltip asks for no
// repaint.
void MapMarker::SetToolTipText(const QString& text) {
    if (text == FToolTipText)
        return;
    FToolTipText = text;
    Changed();
}

// An empty text shows no balloon in any mode, so clearing the text is enough to hide it.
bool MapMarker::ToolTipShown() const {
    if (FToolTipText.isEmpty())
        return false;
    return FToolTipMode == TooltipMode::Always ||
           (FToolTipMode == TooltipMode::OnMouseOver && FMouseOver);
}

// A white box above and right of the marker, its tail pointing at the top of the marker's
// picture; one outline around both.
const MapMarker::ToolTipPicture& MapMarker::ToolTipImage(qreal devicePixelRatio) const {
    // The last picture is reused while everything it was drawn from is equal, including the
    // marker's top edge, which the tail points at. ToolTip() hands out a changeable reference, so
    // this comparison also catches changes to the look that went through no setter. The returned
    // reference is to the member, which the next redraw overwrites.
    const ToolTipPicture& last = FToolTipPicture;
    if (!last.Image.isNull() && last.Text == FToolTipText && last.MarkerTop == FOffset.y() &&
        last.Ratio == devicePixelRatio && last.Look.Stroke == FToolTip.Stroke &&
        last.Look.Fill == FToolTip.Fill && last.Look.Offset == FToolTip.Offset &&
        last.Look.TextPadding == FToolTip.TextPadding && last.Look.Font == FToolTip.Font)
        return last;
    const QFontMetrics metrics(FToolTip.Font);
    const QRect text =
        metrics.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, FToolTipText);
    const QSizeF box = QSizeF(text.size() + FToolTip.TextPadding);
    // In coordinates from the marker's position.
    const double left = FToolTip.Offset.x(), bottom = FToolTip.Offset.y();
    // y grows downwards, so the top is the smaller number. With the default offset (-7, -28), a
    // text of 90 x 20 and padding 10 x 10, the box is 100 x 30: left -7, right 93, bottom -28, top
    // -58.
    const double right = left + box.width(), top = bottom - box.height();
    const double radius = 4, tip = FOffset.y();
    QPainterPath path;
    path.moveTo(left + radius, top);
    path.lineTo(right - radius, top);
    // The outline runs clockwise from the top left; arcTo counts angles counter-clockwise, hence
    // the sweeps of -90.
    path.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
    path.lineTo(right, bottom - radius);
    path.arcTo(QRectF(right - 2 * radius, bottom - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    // The tail is drawn only when the marker's top lies below the box; otherwise the bottom edge
    // stays straight.
    if (tip > bottom) {
        // Keeps the 12-pixel base of the tail between the rounded corners. For a box from -7 to 93
        // the limits are -3 and 77, so the base starts at -2 and ends at 10.
        const double baseLeft = std::clamp(-2.0, left + radius, right - radius - 12);
        path.lineTo(baseLeft + 12, bottom);
        path.lineTo(0, tip);
        path.lineTo(baseLeft, bottom);
    }
    path.lineTo(left + radius, bottom);
    path.arcTo(QRectF(left, bottom - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.lineTo(left, top + radius);
    path.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    path.closeSubpath();

    // The outline is centred on the path, so part of it falls outside the path's bounds and would
    // be cut off without this margin.
    const double margin = FToolTip.Stroke.widthF() + 1;
    const QRectF area = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    // The size is in device pixels. toSize rounds to the nearest whole number, so 100.4 becomes
    // 100; the extra pixel makes up for that.
    QImage image((area.size() * devicePixelRatio).toSize() + QSize(1, 1),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lets the drawing below keep using coordinates from the marker's position. The same corner is
    // stored as Origin, which tells where to put the finished picture.
    painter.translate(-area.topLeft());
    painter.setPen(FToolTip.Stroke);
    painter.setBrush(FToolTip.Fill);
    painter.drawPath(path);
    painter.setFont(FToolTip.Font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(left + FToolTip.TextPadding.width() / 2.0,
                            top + FToolTip.TextPadding.height() / 2.0, text.width() + 1,
                            text.height() + 1),
                     Qt::AlignLeft | Qt::AlignTop, FToolTipText);
    painter.end();
    FToolTipPicture = {image,    area.topLeft(), FToolTipText,
                       FToolTip, FOffset.y(),    devicePixelRatio};
    return FToolTipPicture;
}

void MapMarker::OnRender(QPainter&, const QPointF&) const {}

// The overlay pointers are not owned. They stay valid because an overlay takes itself out of this
// list when it drops the marker or is destroyed.
void MapMarker::Changed() {
    for (MapOverlay* overlay : FOverlays)
        overlay->Invalidate();
}

// ---- MapRoute and MapPolygon --------------------------------------------------------------------

namespace {
QList<QPointF> Units(const QList<PointLatLng>& points) {
    QList<QPointF> units;
    units.reserve(points.size());
    for (const PointLatLng& p : points)
        units << MapProjection::ToUnit(p);
    return units;
}
} // namespace

MapRoute::MapRoute(QString name, QList<PointLatLng> points)
    : Name(std::move(name)), Stroke(DefaultStroke()) {
    SetPoints(std::move(points));
}

// The painted path must be reset here: VisibleRuns compares only world size, shift and view, and
// would go on returning the runs of the old points.
void MapRoute::SetPoints(QList<PointLatLng> points) {
    FPoints = std::move(points);
    FUnits = Units(FPoints);
    FPainted = {};
    ++FVersion;
}

namespace {
// Liang-Barsky: cuts the segment a-b to the rectangle; false when none of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    // For left, right, top and bottom in turn, the point at fraction t is inside while t * p <= q.
    // A negative p means the segment enters across that edge, a positive one that it leaves. From
    // (-10, 5) to (30, 5) in a rectangle 0..20 by 0..10, left gives t0 = 10/40 = 0.25 and right t1
    // = 30/40 = 0.75, so the cut segment is (0, 5) to (20, 5).
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to divide for, and the segment is either
        // wholly beyond the edge or not limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // An end already inside is left exactly as passed, which VisibleRuns relies on when it
    // compares points to see whether an end was cut.
    const QPointF start = a;
    if (t1 < 1.0)
        b = start + QPointF(dx, dy) * t1;
    if (t0 > 0.0)
        a = start + QPointF(dx, dy) * t0;
    return true;
}
} // namespace

const QList<QPolygonF>& MapRoute::VisibleRuns(double worldSize, const QPointF& shift,
                                              const QRectF& view) const {
    // Two stages are cached: the thinned points depend on the zoom alone, the runs also on shift
    // and view. Panning therefore repeats only the cutting.
    PaintedPath& c = FPainted;
    if (c.WorldSize != worldSize) {
        c.WorldSize = worldSize;
        c.HasRuns = false;
        c.World.clear();
        c.World.reserve(FUnits.size());
        for (qsizetype i = 0; i < FUnits.size(); ++i) {
            const QPointF p = FUnits.at(i) * worldSize;
            const bool last = i + 1 == FUnits.size();
            // The distance is taken from the last point kept, not the last one read, so many tiny
            // steps still add up: x = 0, 0.4, 0.8, 1.2, 5 keeps 0, 1.2 and 5. The final point is
            // kept at any distance so the line reaches its end.
            if (c.World.isEmpty() || last || (p - c.World.last()).manhattanLength() >= 1.0)
                c.World << p;
        }
    }
    if (c.HasRuns && c.Shift == shift && c.View == view)
        return c.Runs;
    c.HasRuns = true;
    c.Shift = shift;
    c.View = view;
    c.Runs.clear();
    // A single point has no segment for the loop below, so it is returned as a run of one point
    // when inside the view. An empty route gives no runs.
    if (c.World.size() == 1) {
        const QPointF p = c.World.first() + shift;
        if (view.contains(p))
            c.Runs << QPolygonF{p};
        return c.Runs;
    }
    QPolygonF run;
    for (qsizetype i = 1; i < c.World.size(); ++i) {
        QPointF a = c.World.at(i - 1) + shift;
        QPointF b = c.World.at(i) + shift;
        const QPointF end = b;
        if (!ClipSegment(a, b, view)) {
            if (!run.isEmpty())
                c.Runs << std::exchange(run, {});
            continue;
        }
        // A run continues while this start equals its last point; a line coming in from outside
        // starts at the view's edge and begins a new run.
        if (run.isEmpty() || run.last() != a) {
            if (!run.isEmpty())
                c.Runs << std::exchange(run, {});
            run << a;
        }
        run << b;
        // The end was cut, so the line leaves the view here and the run is closed. Outside,
        // inside, outside gives one run of three points: entry, inner point, exit.
        if (b != end)
            c.Runs << std::exchange(run, {});
    }
    if (!run.isEmpty())
        c.Runs << run;
    return c.Runs;
}

QPen MapRoute::DefaultStroke() {
    QPen pen(QColor(25, 25, 112, 144), 4.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QPen MapRoute::RoundStroke() {
    QPen pen = DefaultStroke();
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

MapPolygon::MapPolygon(QString name, QList<PointLatLng> points) : Name(std::move(name)) {
    SetPoints(std::move(points));
}

void MapPolygon::SetPoints(QList<PointLatLng> points) {
    FPoints = std::move(points);
    FUnits = Units(FPoints);
}

void MapPolygon::AddPoint(const PointLatLng& point) {
    FPoints << point;
    FUnits << MapProjection::ToUnit(point);
}

// FPoints and FUnits must stay the same length and order, since the one range check covers both.
// An index out of range is ignored.
void MapPolygon::SetPoint(int index, const PointLatLng& point) {
    if (index < 0 || index >= FPoints.size())
        return;
    FPoints[index] = point;
    FUnits[index] = MapProjection::ToUnit(point);
}

// ---- MapOverlay ---------------------------------------------------------------------------------

MapOverlay::MapOverlay(QString id) : FId(std::move(id)) {}

// Markers are shared and may outlive the overlay, so each must forget this pointer before it
// dangles.
MapOverlay::~MapOverlay() {
    for (const MapMarkerPtr& marker : FMarkers)
        marker->FOverlays.removeOne(this);
}

void MapOverlay::SetVisible(bool visible) {
    if (FVisible == visible)
        return;
    FVisible = visible;
    Invalidate();
}

// Adding a marker twice lists it twice on both sides; each removal takes out one entry on each
// side, so the two lists stay in step.
void MapOverlay::AddMarker(const MapMarkerPtr& marker) {
    if (!marker)
        return;
    FMarkers << marker;
    marker->FOverlays << this;
    Invalidate();
}

void MapOverlay::RemoveMarkerAt(int index) {
    if (index < 0 || index >= FMarkers.size())
        return;
    // The local pointer keeps the marker alive until the map has been told, even if the overlay
    // held the last reference.
    const MapMarkerPtr marker = FMarkers.takeAt(index);
    marker->FOverlays.removeOne(this);
    if (FMap)
        FMap->MarkerRemoved(marker.get());
    Invalidate();
}

// Searches from the end and stops at the first hit, so a marker added twice loses only its latest
// entry.
void MapOverlay::RemoveMarker(const MapMarker* marker) {
    for (int i = int(FMarkers.size()) - 1; i >= 0; --i)
        if (FMarkers.at(i).get() == marker) {
            RemoveMarkerAt(i);
            return;
        }
}

void MapOverlay::ClearMarkers() {
    // The list is emptied before the map is told, so the overlay no longer contains the markers
    // during those calls, while the local list keeps them alive.
    const QList<MapMarkerPtr> markers = std::exchange(FMarkers, {});
    for (const MapMarkerPtr& marker : markers) {
        marker->FOverlays.removeOne(this);
        if (FMap)
            FMap->MarkerRemoved(marker.get());
    }
    Invalidate();
}

bool MapOverlay::Contains(const MapMarker* marker) const {
    for (const MapMarkerPtr& m : FMarkers)
        if (m.get() == marker)
            return true;
    return false;
}

void MapOverlay::AddRoute(const MapRoutePtr& route) {
    if (!route)
        return;
    FRoutes << route;
    Invalidate();
}

void MapOverlay::RemoveRoute(const MapRoute* route) {
    for (int i = 0; i < FRoutes.size(); ++i)
        if (FRoutes.at(i).get() == route) {
            FRoutes.removeAt(i);
            Invalidate();
            return;
        }
}

// Names need not be unique: the route added first wins, and null means there is none.
MapRoutePtr MapOverlay::FindRoute(const QString& name) const {
    for (const MapRoutePtr& route : FRoutes)
        if (route->Name == name)
            return route;
    return nullptr;
}

void MapOverlay::ClearRoutes() {
    FRoutes.clear();
    Invalidate();
}

void MapOverlay::AddPolygon(const MapPolygonPtr& polygon) {
    if (!polygon)
        return;
    FPolygons << polygon;
    Invalidate();
}

void MapOverlay::RemovePolygon(const MapPolygon* polygon) {
    for (int i = 0; i < FPolygons.size(); ++i)
        if (FPolygons.at(i).get() == polygon) {
            FPolygons.removeAt(i);
            Invalidate();
            return;
        }
}

MapPolygonPtr MapOverlay::FindPolygon(const QString& name) const {
    for (const MapPolygonPtr& polygon : FPolygons)
        if (polygon->Name == name)
            return polygon;
    return nullptr;
}

void MapOverlay::ClearPolygons() {
    FPolygons.clear();
    Invalidate();
}

void MapOverlay::Clear() {
    ClearMarkers();
    ClearRoutes();
    ClearPolygons();
}

// Does nothing without a map, so an overlay can be filled before it is put on one.
void MapOverlay::Invalidate() {
    if (FMap)
        FMap->Invalidate();
}
