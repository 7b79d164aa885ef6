/*
 * Shows a pannable, zoomable tile map with overlays, its view held as a centre position and a
 * fractional zoom from which each paint works out all pixel places. Changes to the view, provider,
 * cache or overlays end in Invalidate, which repaints at once or after the last ResumeLayout. A
 * paint draws what the memory cache holds, notes the missing tiles and queues one request to the
 * loader, whose TileReady signal leads to the next paint. Mouse events either pan the view or look
 * up the marker or polygon under the pointer with the same projection that painting uses.
 */
#include "SlippyMapWidget.h"

#include "TileCache.h"
#include "TileLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

const QColor SlippyMapWidget::NeutralTileColor(232, 232, 230);

namespace {
const QColor OutsideWorldColor(210, 210, 208);
const QColor NeutralTileEdge(220, 220, 218);
constexpr int DragThreshold = 3; // pixels a press may move and still be a click
} // namespace

SlippyMapWidget::SlippyMapWidget(QWidget* parent, MapLog* log)
    : QWidget(parent), FCache(std::make_unique<TileCache>(QString(), 0)),
      FLoader(new TileLoader(FCache.get(), log, this)) {
    // Without tracking, move events come only while a button is down and hovering would not be
    // noticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background, so PaintTiles has to cover the whole widget, the area
    // outside the world included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(FLoader, &TileLoader::TileReady, this, &SlippyMapWidget::Invalidate);
}

// Overlays are held by shared handles and can outlive the widget, so their pointers back to it are
// cleared.
SlippyMapWidget::~SlippyMapWidget() {
    for (const MapOverlayPtr& overlay : FOverlays)
        overlay->FMap = nullptr;
}

// ---- View ---------------------------------------------------------------------------------------

void SlippyMapWidget::SetPosition(const PointLatLng& position) {
    // The signal follows even when the position stays the same, unlike SetZoom, which is silent
    // when the clamped zoom does not change.
    FPosition = {MapProjection::ClampLatitude(position.Lat),
                 MapProjection::ClampLongitude(position.Lng)};
    Invalidate();
    emit PositionChanged();
}

void SlippyMapWidget::SetZoom(double zoom) {
    const double clamped = std::clamp(zoom, FMinZoom, FMaxZoom);
    if (clamped == FZoom)
        return;
    FZoom = clamped;
    Invalidate();
    emit PositionChanged();
}

// The suspension merges the repaints but not the signals: when the zoom changes, PositionChanged
// comes twice, the first time with the new zoom and the old position.
void SlippyMapWidget::SetPositionAndZoom(const PointLatLng& position, double zoom) {
    SuspendLayout();
    SetZoom(zoom);
    SetPosition(position);
    ResumeLayout();
}

void SlippyMapWidget::SetZoomLimits(double minZoom, double maxZoom) {
    FMinZoom = minZoom;
    // std::clamp needs its lower limit not above the upper one; limits of 5 and 3 become 5 and 5.
    FMaxZoom = std::max(minZoom, maxZoom);
    // Brings the present zoom inside the new limits, and repaints only if it had to move.
    SetZoom(FZoom);
}

QPointF SlippyMapWidget::CenterWorld() const {
    return MapProjection::ToWorld(FPosition, FZoom);
}

// Scales to world pixels, then shifts so that the view's centre falls on the widget's middle,
// (400, 300) in a widget of 800 by 600. FromLocalToLatLng is the reverse path.
QPointF SlippyMapWidget::UnitToLocal(const QPointF& unit) const {
    const double size = MapProjection::WorldSize(FZoom);
    return unit * size - CenterWorld() + QPointF(width() / 2.0, height() / 2.0);
}

PointLatLng SlippyMapWidget::FromLocalToLatLng(const QPointF& pixel) const {
    const QPointF world = CenterWorld() + pixel - QPointF(width() / 2.0, height() / 2.0);
    return MapProjection::FromWorld(world, FZoom);
}

QPointF SlippyMapWidget::FromLatLngToLocal(const PointLatLng& position) const {
    return UnitToLocal(MapProjection::ToUnit(position));
}

std::optional<RectLatLng> SlippyMapWidget::GetRectOfAllMarkers(const QString& overlayId) const {
    const MapOverlay* overlay = Overlay(overlayId);
    if (!overlay)
        return std::nullopt;
    std::optional<RectLatLng> rect;
    for (const MapMarkerPtr& marker : overlay->Markers()) {
        if (!marker->IsVisible())
            continue;
        // The first visible marker starts the rectangle as a single point, so no made-up corner
        // can widen it.
        if (!rect)
            rect = RectLatLng::FromPoints(marker->Position(), marker->Position());
        else
            rect->Extend(marker->Position());
    }
    return rect;
}

bool SlippyMapWidget::ZoomAndCenterMarkers(const QString& overlayId) {
    const auto rect = GetRectOfAllMarkers(overlayId);
    return rect && SetZoomToFitRect(*rect);
}

bool SlippyMapWidget::SetZoomToFitRect(const RectLatLng& rect) {
    const double zoom =
        MapProjection::ZoomToFit(rect, QSizeF(size()), FMinZoom, FMaxZoom, FitMargin);
    SetPositionAndZoom(rect.Center(), zoom);
    return true;
}

void SlippyMapWidget::SuspendLayout() {
    ++FSuspended;
}

void SlippyMapWidget::ResumeLayout() {
    // Suspensions nest, and only the last resume paints, if anything asked for it meanwhile. The
    // first test keeps a surplus resume from taking the count below zero.
    if (FSuspended > 0 && --FSuspended == 0 && FPendingPaint) {
        FPendingPaint = false;
        update();
    }
}

void SlippyMapWidget::Invalidate() {
    if (FSuspended > 0)
        FPendingPaint = true;
    else
        update();
}

// ---- Overlays and hit-testing -------------------------------------------------------------------

void SlippyMapWidget::AddOverlay(const MapOverlayPtr& overlay) {
    overlay->FMap = this;
    FOverlays << overlay;
    Invalidate();
}

MapOverlay* SlippyMapWidget::Overlay(const QString& id) const {
    for (const MapOverlayPtr& overlay : FOverlays)
        if (overlay->Id() == id)
            return overlay.get();
    return nullptr;
}

// Walks backwards through the drawing order, so the marker painted last is found first where
// images overlap.
MapMarker* SlippyMapWidget::MarkerAt(const QPointF& pixel) const {
    for (auto overlay = FOverlays.crbegin(); overlay != FOverlays.crend(); ++overlay) {
        if (!(*overlay)->IsVisible())
            continue;
        const QList<MapMarkerPtr>& markers = (*overlay)->Markers();
        for (auto marker = markers.crbegin(); marker != markers.crend(); ++marker)
            if ((*marker)->IsVisible() &&
                (*marker)->Area(UnitToLocal((*marker)->FUnit)).contains(pixel))
                return marker->get();
    }
    return nullptr;
}

MapPolygon* SlippyMapWidget::PolygonAt(const QPointF& pixel) const {
    for (auto overlay = FOverlays.crbegin(); overlay != FOverlays.crend(); ++overlay) {
        if (!(*overlay)->IsVisible())
            continue;
        const QList<MapPolygonPtr>& polygons = (*overlay)->Polygons();
        for (auto polygon = polygons.crbegin(); polygon != polygons.crend(); ++polygon) {
            QPolygonF shape;
            for (const QPointF& unit : (*polygon)->UnitPoints())
                shape << UnitToLocal(unit);
            // Fewer than three points enclose no area. With the odd-even rule, a part that the
            // outline encloses twice counts as outside.
            if (shape.size() >= 3 && shape.containsPoint(pixel, Qt::OddEvenFill))
                return polygon->get();
        }
    }
    return nullptr;
}

// Keeps FHovered from pointing at a marker that is gone. The overlay must have dropped the marker
// before this call, or the search below still finds it there. MarkerLeave is not emitted on this
// path.
void SlippyMapWidget::MarkerRemoved(MapMarker* marker) {
    if (marker != FHovered)
        return;
    for (const MapOverlayPtr& overlay : FOverlays)
        if (overlay->Contains(marker))
            return; // still shown by another overlay
    FHovered->FMouseOver = false;
    FHovered = nullptr;
}

void SlippyMapWidget::SetHovered(MapMarker* marker) {
    if (marker == FHovered)
        return;
    // FHovered is emptied before the signal, so a slot that asks MarkerUnderMouse during
    // MarkerLeave gets null; during MarkerEnter it gets the new marker.
    if (MapMarker* left = std::exchange(FHovered, nullptr)) {
        left->SetMouseOver(false);
        emit MarkerLeave(left);
    }
    if (marker) {
        FHovered = marker;
        marker->SetMouseOver(true);
        emit MarkerEnter(marker);
    }
}

// ---- Mouse --------------------------------------------------------------------------------------

void SlippyMapWidget::mousePressEvent(QMouseEvent* event) {
    emit MapMouseDown(event);
    if (event->button() == Qt::LeftButton) {
        FPressed = true;
        FDragging = false;
        FPressPixel = event->position();
        // The drag is measured from this centre and not from the previous move, so rounding does
        // not add up over many small moves.
        FPressCenterWorld = CenterWorld();
    }
}

void SlippyMapWidget::mouseMoveEvent(QMouseEvent* event) {
    emit MapMouseMove(event);
    if (FPressed && (event->buttons() & Qt::LeftButton)) {
        const QPointF moved = event->position() - FPressPixel;
        // The horizontal and vertical distances are added: a move of (2, 1) gives 3 and is still a
        // click, (2, 2) gives 4 and starts a drag. Once started, a drag stays one even if the
        // pointer returns.
        if (!FDragging && moved.manhattanLength() > DragThreshold)
            FDragging = true;
        // The centre moves against the pointer: dragging 10 pixels right takes it 10 world pixels
        // left. With CanDragMap off the map stays put, but the release still does not count as a
        // click.
        if (FDragging && CanDragMap)
            SetPosition(MapProjection::FromWorld(FPressCenterWorld - moved, FZoom));
        // The hovered marker is left as it is while the left button is held; the release looks it
        // up again.
        return;
    }
    SetHovered(MarkerAt(event->position()));
}

// A press and release without a drag is a click: the marker or polygon under the pointer
// hears of it first, then the map; the release follows.
void SlippyMapWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button can start a drag, so a release of another button is a click unless a
    // left drag is under way.
    const bool click = !FDragging;
    if (click) {
        const QPointF at = event->position();
        if (MapMarker* marker = MarkerAt(at))
            emit MarkerClick(marker, event->button());
        else if (MapPolygon* polygon = PolygonAt(at))
            emit PolygonClick(polygon, event->button());
        emit MapClick(at, event->button());
    }
    emit MapMouseUp(event);
    if (event->button() == Qt::LeftButton) {
        FPressed = false;
        FDragging = false;
    }
    SetHovered(MarkerAt(event->position()));
}

// The window zooms on the wheel: the turn goes on to it.
void SlippyMapWidget::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void SlippyMapWidget::leaveEvent(QEvent* event) {
    SetHovered(nullptr);
    QWidget::leaveEvent(event);
}

// ---- Painting -----------------------------------------------------------------------------------

void SlippyMapWidget::SetMapProvider(const MapProvider& provider) {
    if (provider == FProvider)
        return;
    FProvider = provider;
    FLoader->SetProvider(provider);
    // Tile keys carry the provider's CacheKey, so the old provider's images would only take up
    // memory.
    FCache->ClearMemory();
    Invalidate();
}

void SlippyMapWidget::SetTileCache(const QString& folder, qint64 maxDiskBytes) {
    auto cache = std::make_unique<TileCache>(folder, maxDiskBytes);
    // The loader holds a plain pointer to the cache, so it must get the new one before the
    // assignment below destroys the old.
    FLoader->SetCache(cache.get());
    FCache = std::move(cache);
    Invalidate();
}

void SlippyMapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTiles(painter);
    // Switched on only after the tiles, which are placed on whole pixels and need no smoothed
    // edges.
    painter.setRenderHint(QPainter::Antialiasing);
    for (const MapOverlayPtr& overlay : FOverlays)
        if (overlay->IsVisible())
            PaintOverlay(painter, *overlay);
    // Tooltips get a second pass over the overlays, so that no marker of a later overlay covers
    // them.
    const QRectF view = rect();
    for (const MapOverlayPtr& overlay : FOverlays) {
        if (!overlay->IsVisible())
            continue;
        for (const MapMarkerPtr& marker : overlay->Markers()) {
            if (!marker->IsVisible() || !marker->ToolTipShown())
                continue;
            const QPointF at = UnitToLocal(marker->FUnit);
            // The marker itself may be up to 400 pixels left of or below the view, but only 50
            // right of or above it, since its balloon can still reach in.
            if (view.adjusted(-400, -50, 50, 400).contains(at))
                PaintToolTip(painter, *marker, at);
        }
    }
}

void SlippyMapWidget::PaintTiles(QPainter& painter) {
    const bool server = FProvider.HasServer();
    // The small addition keeps a zoom such as 15.9999999999 from dropping to level 15. Beyond the
    // provider's levels the nearest one is stretched: zoom 17 with MaxZoom 15 gives a scale of 4.
    const int tileZoom = std::clamp(int(std::floor(FZoom + 1e-9)), server ? FProvider.MinZoom : 0,
                                    server ? FProvider.MaxZoom : 22);
    const double scale = std::exp2(FZoom - tileZoom);
    const QPointF center = MapProjection::ToWorld(FPosition, tileZoom);
    const double halfWidth = width() / 2.0, halfHeight = height() / 2.0;
    const double tile = MapProjection::TileSize;
    const int count = 1 << tileZoom;
    // The view's half size is divided by the scale because centre and tiles are in pixels of the
    // tile level. Floor, unlike a plain cast, turns -0.3 into -1, so the strip left of the world
    // gets its own column.
    const int x0 = int(std::floor((center.x() - halfWidth / scale) / tile));
    const int x1 = int(std::floor((center.x() + halfWidth / scale) / tile));
    const int y0 = int(std::floor((center.y() - halfHeight / scale) / tile));
    const int y1 = int(std::floor((center.y() + halfHeight / scale) / tile));
    const QString provider = FProvider.CacheKey();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(scale - 1.0) > 1e-6);
    // The list is built anew at each paint, so tiles that have left the view are no longer asked
    // for.
    FMissingTiles.clear();
    // The tiles nearest the centre are asked for first.
    const QPointF middle = center / tile;
    QList<std::pair<double, TileKey>> missing;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // All four edges are rounded, not the size: a tile's right edge comes from the same
            // formula as its neighbour's left, so no gap or overlap shows at fractional zooms.
            const double left = std::round((x * tile - center.x()) * scale + halfWidth);
            const double top = std::round((y * tile - center.y()) * scale + halfHeight);
            const double right = std::round(((x + 1) * tile - center.x()) * scale + halfWidth);
            const double bottom = std::round(((y + 1) * tile - center.y()) * scale + halfHeight);
            const QRectF target(left, top, right - left, bottom - top);
            if (x < 0 || y < 0 || x >= count || y >= count) {
                painter.fillRect(target, OutsideWorldColor);
                continue;
            }
            const TileKey key{provider, tileZoom, x, y};
            if (server) {
                if (const QImage* image = FCache->FromMemory(key)) {
                    painter.drawImage(target, *image);
                    continue;
                }
                // The half tile measures the distance from the tile's middle, in tiles. The tile
                // counts as missing even if an ancestor fills its place below.
                missing.push_back({std::hypot(x + 0.5 - middle.x(), y + 0.5 - middle.y()), key});
                bool drawn = false;
                // Nearest ancestor first, as it is the sharpest; the search stops at level 0.
                for (int levels = 1; levels <= 4 && levels <= tileZoom && !drawn; ++levels) {
                    const QImage* image = FCache->FromMemory(key.Ancestor(levels));
                    if (!image)
                        continue;
                    // The ancestor is cut into 2^levels parts a side and the low bits of x and y
                    // pick one. For x = 13 two levels up, the mask is 3 and 13 & 3 is 1, so the
                    // second quarter from the left is drawn.
                    const double part = tile / (1 << levels);
                    const int mask = (1 << levels) - 1;
                    painter.drawImage(target, *image,
                                      QRectF((x & mask) * part, (y & mask) * part, part, part));
                    drawn = true;
                }
                if (drawn)
                    continue;
            }
            painter.fillRect(target, NeutralTileColor);
            painter.setPen(NeutralTileEdge);
            // An outline drawn with a one-pixel pen reaches one pixel past its rectangle, so it is
            // shrunk to stay inside the tile.
            painter.drawRect(target.adjusted(0, 0, -1, -1));
        }
    }
    if (!missing.isEmpty()) {
        std::sort(missing.begin(), missing.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : missing)
            FMissingTiles << entry.second;
        // The request waits for the event loop, so the loader is not called in the middle of a
        // paint, and several paints before it runs share one request.
        if (!FRequestQueued) {
            FRequestQueued = true;
            QTimer::singleShot(0, this, &SlippyMapWidget::RequestMissingTiles);
        }
    }
}

void SlippyMapWidget::RequestMissingTiles() {
    FRequestQueued = false;
    // Hands over the list of the latest paint, which may be newer than the one that queued the
    // call.
    FLoader->Want(FMissingTiles);
}

void SlippyMapWidget::PaintOverlay(QPainter& painter, const MapOverlay& overlay) {
    const double size = MapProjection::WorldSize(FZoom);
    // The same mapping as UnitToLocal, worked out once for the whole overlay.
    const QPointF shift = QPointF(width() / 2.0, height() / 2.0) - CenterWorld();
    // A marker's image can reach into the view when its point lies just outside, hence the 64
    // pixels around it.
    const QRectF view = QRectF(rect()).adjusted(-64, -64, 64, 64);
    for (const MapPolygonPtr& polygon : overlay.Polygons()) {
        QPolygonF shape;
        shape.reserve(polygon->UnitPoints().size());
        for (const QPointF& unit : polygon->UnitPoints())
            shape << unit * size + shift;
        painter.setPen(polygon->Stroke);
        painter.setBrush(polygon->Fill);
        painter.drawPolygon(shape);
    }
    painter.setBrush(Qt::NoBrush);
    if (!overlay.Routes().isEmpty())
        PaintRoutes(painter, overlay, size, shift);
    for (const MapMarkerPtr& marker : overlay.Markers()) {
        if (!marker->IsVisible())
            continue;
        const QPointF at = marker->FUnit * size + shift;
        if (!view.contains(at))
            continue;
        marker->OnRender(painter, at);
    }
}

namespace {
// The routes' parts within `area` (local pixels of `painter`), the world shifted by `shift`.
void DrawRoutes(QPainter& painter, const MapOverlay& overlay, double worldSize,
                const QPointF& shift, const QRectF& area) {
    for (const MapRoutePtr& route : overlay.Routes()) {
        // Widens the area by the pen's width and a little more, so that a line running just
        // outside still shows its edge and cut ends stay out of sight.
        const double edge = route->Stroke.widthF() + 2.0;
        const QList<QPolygonF>& runs =
            route->VisibleRuns(worldSize, shift, area.adjusted(-edge, -edge, edge, edge));
        if (runs.isEmpty())
            continue;
        painter.setPen(route->Stroke);
        for (const QPolygonF& run : runs) {
            if (run.size() == 1)
                painter.drawPoint(run.first()); // a route of one point: its round end shows it
            else
                painter.drawPolyline(run);
        }
    }
}
} // namespace

void SlippyMapWidget::PaintRoutes(QPainter& painter, const MapOverlay& overlay, double worldSize,
                                  const QPointF& shift) {
    // Sums up which routes there are, their order, versions and pens; a change in any of these
    // gives a new signature.
    size_t signature = 0;
    for (const MapRoutePtr& route : overlay.Routes()) {
        const QPen& pen = route->Stroke;
        signature = qHashMulti(signature, quintptr(route.get()), route->Version(), pen.widthF(),
                               pen.color().rgba(), int(pen.capStyle()), int(pen.joinStyle()),
                               int(pen.style()));
    }
    RouteLayer& layer = FRouteLayers[&overlay];
    // The first paint after a change draws directly and drops the picture; the next one with the
    // same signature builds it, and later ones reuse it.
    if (std::exchange(layer.LastPainted, signature) != signature) {
        layer.Image = QImage();
        DrawRoutes(painter, overlay, worldSize, shift, QRectF(rect()));
        return;
    }
    // Floor keeps the fraction within 0 to 1 for negative shifts too: -100.25 gives 0.75. Panning
    // by whole pixels leaves it unchanged, so the picture still fits the pixel grid.
    const QPointF fraction(shift.x() - std::floor(shift.x()), shift.y() - std::floor(shift.y()));
    // Local is world plus shift, so the widget's top left corner lies at minus shift in the world.
    const QRectF view(-shift, QSizeF(size()));
    const qreal ratio = devicePixelRatioF();
    if (layer.Image.isNull() || layer.WorldSize != worldSize || layer.Signature != signature ||
        layer.ShiftFraction != fraction || !layer.World.contains(view) ||
        layer.Image.devicePixelRatio() != ratio) {
        // The margin's corner lands on a whole pixel, so that the picture is drawn unscaled.
        const QSizeF margin(std::ceil(width() / 4.0), std::ceil(height() / 4.0));
        // For a width of 801 the margin is 201, so the corner falls on local -201 and the picture
        // is 1203 wide.
        const QPointF corner(std::floor(view.left() - margin.width() + shift.x()) - shift.x(),
                             std::floor(view.top() - margin.height() + shift.y()) - shift.y());
        const QSize pixels(int(std::ceil(width() + 2 * margin.width())),
                           int(std::ceil(height() + 2 * margin.height())));
        layer.World = QRectF(corner, QSizeF(pixels));
        layer.WorldSize = worldSize;
        layer.Signature = signature;
        layer.ShiftFraction = fraction;
        // The buffer is sized in device pixels, 2400 for a width of 1200 at ratio 2; setting the
        // ratio keeps the drawing below in logical units.
        layer.Image = QImage(pixels * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.Image.setDevicePixelRatio(ratio);
        layer.Image.fill(Qt::transparent);
        QPainter out(&layer.Image);
        out.setRenderHint(QPainter::Antialiasing);
        out.setBrush(Qt::NoBrush);
        // Shifting by minus the corner puts the corner at the picture's origin.
        DrawRoutes(out, overlay, worldSize, -corner, QRectF(QPointF(), QSizeF(pixels)));
    }
    // With an equal fraction the sum is whole but for floating-point error, which the rounding
    // removes.
    painter.drawImage(QPointF(std::round(layer.World.left() + shift.x()),
                              std::round(layer.World.top() + shift.y())),
                      layer.Image);
}

void SlippyMapWidget::PaintToolTip(QPainter& painter, const MapMarker& marker, const QPointF& at) {
    // The picture is asked for at the screen's pixel ratio, and its Origin is the offset from the
    // marker's point to the picture's top left corner.
    const MapMarker::ToolTipPicture& picture = marker.ToolTipImage(devicePixelRatioF());
    painter.drawImage(at + picture.Origin, picture.Image);
}
