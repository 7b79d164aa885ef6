#pragma once
// What the map draws over its tiles: named overlays, in order, each holding polygons, routes
// and markers. A marker may stand in several overlays at once (a dispatch zoom gathers markers
// that stay in their own overlays too), so overlays share their markers.

#include "MapProjection.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class QPainter;
class MapOverlay;
class SlippyMapWidget;

enum class TooltipMode { Never, OnMouseOver, Always };

// The balloon a marker shows its text in, painted by the map.
struct MapToolTip {
    QPen Stroke{QColor(0, 0, 0), 1.0};
    QBrush Fill{Qt::white};
    QPoint Offset{-7, -28};    // from the marker's position to the balloon's lower left corner
    QSize TextPadding{10, 10}; // added around the text, in all
    QFont Font;
};

class MapMarker {
public:
    explicit MapMarker(const PointLatLng& position);
    virtual ~MapMarker();
    MapMarker(const MapMarker&) = delete;
    MapMarker& operator=(const MapMarker&) = delete;

    PointLatLng Position() const { return FPosition; }
    void SetPosition(const PointLatLng& position);

    // The marker's area on screen: Offset and Size from its position.
    QSize Size() const { return FSize; }
    QPoint Offset() const { return FOffset; }
    void SetSize(const QSize& size) {
        FSize = size;
        Changed();
    }
    void SetOffset(const QPoint& offset) {
        FOffset = offset;
        Changed();
    }
    QRectF Area(const QPointF& screenPosition) const {
        return QRectF(screenPosition + QPointF(FOffset), QSizeF(FSize));
    }

    bool IsVisible() const { return FVisible; }
    void SetVisible(bool visible) {
        FVisible = visible;
        Changed();
    }

    QString ToolTipText() const { return FToolTipText; }
    void SetToolTipText(const QString& text);
    TooltipMode ToolTipMode() const { return FToolTipMode; }
    void SetToolTipMode(TooltipMode mode) {
        FToolTipMode = mode;
        Changed();
    }
    MapToolTip& ToolTip() { return FToolTip; }
    const MapToolTip& ToolTip() const { return FToolTip; }
    void SetToolTipStroke(const QPen& pen) {
        FToolTip.Stroke = pen;
        Changed();
    }
    bool ToolTipShown() const;
    // The balloon as a picture, drawn once per text and look, and where its top left corner
    // lies from the marker's position.
    struct ToolTipPicture {
        QImage Image;
        QPointF Origin;
        // What it was drawn from.
        QString Text;
        MapToolTip Look;
        int MarkerTop = 0;
        qreal Ratio = 0;
    };
    const ToolTipPicture& ToolTipImage(qreal devicePixelRatio) const;

    // Set by the map while the pointer is over the marker.
    bool IsMouseOver() const { return FMouseOver; }
    void SetMouseOver(bool over) {
        FMouseOver = over;
        Changed();
    }

    QVariant Tag;

    // Draws the marker at its on-screen position; the base draws nothing.
    virtual void OnRender(QPainter& painter, const QPointF& screenPosition) const;

    // Asks every map that shows the marker to paint again.
    void Changed();

private:
    friend class MapOverlay;
    PointLatLng FPosition;
    QPointF FUnit; // the position on the world at zoom 0, kept for painting
    QSize FSize{16, 16};
    QPoint FOffset{-8, -8};
    bool FVisible = true;
    QString FToolTipText;
    TooltipMode FToolTipMode = TooltipMode::Never;
    MapToolTip FToolTip;
    bool FMouseOver = false;
    mutable ToolTipPicture FToolTipPicture;
    QList<MapOverlay*> FOverlays;

    friend class SlippyMapWidget;
};
using MapMarkerPtr = std::shared_ptr<MapMarker>;

// A polyline through positions, named (a driver's route carries the driver's id).
class MapRoute {
public:
    MapRoute(QString name, QList<PointLatLng> points);
    QString Name;
    QPen Stroke;
    QList<PointLatLng> Points() const { return FPoints; }
    void SetPoints(QList<PointLatLng> points);
    // The map's default line, and the style with round joins and round ends.
    static QPen DefaultStroke();
    static QPen RoundStroke();
    const QList<QPointF>& UnitPoints() const { return FUnits; }
    // Changes with every new set of points.
    quint64 Version() const { return FVersion; }

    // The parts of the line inside `view` (local pixels, a margin added), for a world of
    // `worldSize` pixels shifted by `shift`: points closer than a pixel to the one before are
    // left out, segments outside the view are dropped and those crossing its edge cut there,
    // so painting costs what is on screen. Kept until the points or the view change.
    const QList<QPolygonF>& VisibleRuns(double worldSize, const QPointF& shift,
                                        const QRectF& view) const;

private:
    QList<PointLatLng> FPoints;
    QList<QPointF> FUnits;
    quint64 FVersion = 0;
    struct PaintedPath {
        double WorldSize = -1; // the zoom the points were thinned for
        QList<QPointF> World;  // thinned, in world pixels
        bool HasRuns = false;
        QPointF Shift;
        QRectF View;
        QList<QPolygonF> Runs;
    };
    mutable PaintedPath FPainted;
};
using MapRoutePtr = std::shared_ptr<MapRoute>;

class MapPolygon {
public:
    MapPolygon(QString name, QList<PointLatLng> points);
    QString Name;
    QVariant Tag;
    QPen Stroke{QColor(155, 0, 0, 200), 2.0};
    QBrush Fill{QColor(155, 0, 0, 50)};
    QList<PointLatLng> Points() const { return FPoints; }
    void SetPoints(QList<PointLatLng> points);
    void AddPoint(const PointLatLng& point);
    void SetPoint(int index, const PointLatLng& point);
    const QList<QPointF>& UnitPoints() const { return FUnits; }

private:
    QList<PointLatLng> FPoints;
    QList<QPointF> FUnits;
};
using MapPolygonPtr = std::shared_ptr<MapPolygon>;

class MapOverlay {
public:
    explicit MapOverlay(QString id);
    ~MapOverlay();
    MapOverlay(const MapOverlay&) = delete;
    MapOverlay& operator=(const MapOverlay&) = delete;

    QString Id() const { return FId; }
    bool IsVisible() const { return FVisible; }
    void SetVisible(bool visible);

    // Markers, in drawing order.
    const QList<MapMarkerPtr>& Markers() const { return FMarkers; }
    void AddMarker(const MapMarkerPtr& marker);
    void RemoveMarker(const MapMarker* marker);
    void RemoveMarkerAt(int index);
    void ClearMarkers();
    bool Contains(const MapMarker* marker) const;

    const QList<MapRoutePtr>& Routes() const { return FRoutes; }
    void AddRoute(const MapRoutePtr& route);
    void RemoveRoute(const MapRoute* route);
    MapRoutePtr FindRoute(const QString& name) const;
    void ClearRoutes();

    const QList<MapPolygonPtr>& Polygons() const { return FPolygons; }
    void AddPolygon(const MapPolygonPtr& polygon);
    void RemovePolygon(const MapPolygon* polygon);
    MapPolygonPtr FindPolygon(const QString& name) const;
    void ClearPolygons();

    // Everything out; the overlay stays on the map.
    void Clear();

    // Repaints the map the overlay is on (also for changes made to a route or a polygon).
    void Invalidate();

private:
    friend class SlippyMapWidget;
    QString FId;
    bool FVisible = true;
    QList<MapMarkerPtr> FMarkers;
    QList<MapRoutePtr> FRoutes;
    QList<MapPolygonPtr> FPolygons;
    SlippyMapWidget* FMap = nullptr;
};
using MapOverlayPtr = std::shared_ptr<MapOverlay>;
