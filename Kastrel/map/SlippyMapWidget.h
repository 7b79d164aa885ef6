#pragma once
// The map widget of the dispatch window: Web Mercator tiles from one provider (fractional zoom,
// the tiles of the whole level below scaled up), drag panning with the left button, and the
// overlays drawn over the tiles in their order: polygons, routes, markers, then the markers'
// balloon tooltips on top of everything. Markers, routes and polygons need no tile: a tile that
// is neither loaded nor cached shows a part of a cached tile up to four levels above it, or a
// neutral grey square.

#include "MapOverlay.h"
#include "MapProviders.h"
#include "TileCache.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class MapLog;
class TileLoader;

class SlippyMapWidget : public QWidget {
    Q_OBJECT
public:
    // The tile loader writes its failures to `log` (none: not written).
    explicit SlippyMapWidget(QWidget* parent = nullptr, MapLog* log = nullptr);
    ~SlippyMapWidget() override;

    // ---- The view ----
    PointLatLng Position() const { return FPosition; }
    void SetPosition(const PointLatLng& position);
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom); // held within MinZoom..MaxZoom
    void SetPositionAndZoom(const PointLatLng& position, double zoom);
    double MinZoom() const { return FMinZoom; }
    double MaxZoom() const { return FMaxZoom; }
    void SetZoomLimits(double minZoom, double maxZoom);
    bool CanDragMap = true;

    PointLatLng FromLocalToLatLng(const QPointF& pixel) const;
    QPointF FromLatLngToLocal(const PointLatLng& position) const;

    // The rectangle of an overlay's visible markers; nothing when it has none.
    std::optional<RectLatLng> GetRectOfAllMarkers(const QString& overlayId) const;
    // Centres on the overlay's markers at the largest zoom that shows them all; false (and the
    // view unchanged) when the overlay has no visible marker.
    bool ZoomAndCenterMarkers(const QString& overlayId);
    bool SetZoomToFitRect(const RectLatLng& rect);
    static constexpr double FitMargin = 24.0; // pixels left free around fitted markers

    // Changes made while the layout is suspended are painted once, when it is resumed.
    void SuspendLayout();
    void ResumeLayout();
    bool LayoutSuspended() const { return FSuspended > 0; }
    // Paints the map again (later, when the layout is suspended).
    void Invalidate();

    // ---- Overlays, in drawing order ----
    const QList<MapOverlayPtr>& Overlays() const { return FOverlays; }
    void AddOverlay(const MapOverlayPtr& overlay);
    MapOverlay* Overlay(const QString& id) const;

    // The topmost visible marker whose image area holds the pixel; overlays from the top,
    // markers from the last drawn.
    MapMarker* MarkerAt(const QPointF& pixel) const;
    MapPolygon* PolygonAt(const QPointF& pixel) const;
    MapMarker* MarkerUnderMouse() const { return FHovered; }

    // ---- Tiles ----
    // A provider without a server leaves the map with the neutral tiles.
    void SetMapProvider(const MapProvider& provider);
    const MapProvider& Provider() const { return FProvider; }
    // The tile cache: folder (empty: none on disk) and its size cap.
    void SetTileCache(const QString& folder, qint64 maxDiskBytes);
    TileCache& Cache() const { return *FCache; }
    TileLoader& Loader() const { return *FLoader; }
    // Tiles the last paint had no image of (drawn from an ancestor or neutral).
    int MissingTiles() const { return int(FMissingTiles.size()); }
    static const QColor NeutralTileColor;

signals:
    void MapClick(const QPointF& pixel, Qt::MouseButton button);
    void MapMouseDown(QMouseEvent* event);
    void MapMouseMove(QMouseEvent* event);
    void MapMouseUp(QMouseEvent* event);
    void MarkerEnter(MapMarker* marker);
    void MarkerLeave(MapMarker* marker);
    void MarkerClick(MapMarker* marker, Qt::MouseButton button);
    void PolygonClick(MapPolygon* polygon, Qt::MouseButton button);
    void PositionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class MapOverlay;
    void MarkerRemoved(MapMarker* marker);
    void SetHovered(MapMarker* marker);
    QPointF CenterWorld() const; // the view's centre in pixels of the world at the present zoom
    QPointF UnitToLocal(const QPointF& unit) const;
    void PaintTiles(QPainter& painter);
    void PaintOverlay(QPainter& painter, const MapOverlay& overlay);
    void PaintRoutes(QPainter& painter, const MapOverlay& overlay, double worldSize,
                     const QPointF& shift);
    void PaintToolTip(QPainter& painter, const MapMarker& marker, const QPointF& at);
    void RequestMissingTiles();

    PointLatLng FPosition{54.6872, 25.2797};
    double FZoom = 16.0;
    double FMinZoom = 2.0;
    double FMaxZoom = 18.0;
    QList<MapOverlayPtr> FOverlays;
    int FSuspended = 0;
    bool FPendingPaint = false;

    MapProvider FProvider;
    std::unique_ptr<TileCache> FCache;
    TileLoader* FLoader = nullptr;
    QList<TileKey> FMissingTiles;
    bool FRequestQueued = false;

    bool FPressed = false;
    bool FDragging = false;
    QPointF FPressPixel;
    QPointF FPressCenterWorld;
    MapMarker* FHovered = nullptr;

    // An overlay's routes painted once for the view and a margin around it: panning within
    // the margin only moves the picture. Painted again when a route, its look, the zoom or
    // the pixel grid changes; while the routes change from one paint to the next (drivers on
    // the move) they are painted straight onto the map, which costs less.
    struct RouteLayer {
        QImage Image;
        QRectF World; // the part of the world it shows, in world pixels
        double WorldSize = -1;
        QPointF ShiftFraction;
        size_t Signature = 0;
        size_t LastPainted = 0; // the routes' signature at the last paint
    };
    QHash<const MapOverlay*, RouteLayer> FRouteLayers;
};
