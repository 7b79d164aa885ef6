#pragma once
// Web Mercator (EPSG:3857) with 256-pixel tiles: latitude/longitude <-> pixels of the world
// image at a zoom level (the world is 256 * 2^zoom pixels wide and high).

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

struct PointLatLng {
    double Lat = 0.0;
    double Lng = 0.0;
    bool operator==(const PointLatLng&) const = default;
};

// A latitude/longitude rectangle: North >= South, East >= West.
struct RectLatLng {
    double North = 0.0;
    double West = 0.0;
    double South = 0.0;
    double East = 0.0;

    static RectLatLng FromPoints(const PointLatLng& a, const PointLatLng& b);
    double HeightLat() const { return North - South; }
    double WidthLng() const { return East - West; }
    PointLatLng Center() const { return {(North + South) / 2.0, (West + East) / 2.0}; }
    void Extend(const PointLatLng& p);
    bool Contains(const PointLatLng& p) const;
    // Grows the rectangle by dLat above and below and by dLng left and right.
    RectLatLng Inflated(double dLat, double dLng) const;
    bool operator==(const RectLatLng&) const = default;
};

namespace MapProjection {

constexpr int TileSize = 256;
constexpr double MaxLatitude = 85.05112877980659;
constexpr double MinLatitude = -MaxLatitude;

double ClampLatitude(double lat);
double ClampLongitude(double lng);
// Width and height of the world image, in pixels.
double WorldSize(double zoom);
// The world image's pixel of a position; latitude is held within the projection's range.
QPointF ToWorld(const PointLatLng& p, double zoom);
PointLatLng FromWorld(const QPointF& pixel, double zoom);
// The world position at zoom 0 as a fraction 0..1 of the world (cheap to scale to any zoom).
QPointF ToUnit(const PointLatLng& p);

// The largest whole zoom level (within the limits) at which the rectangle fits the view with
// `margin` pixels left free on every side.
double ZoomToFit(const RectLatLng& rect, const QSizeF& view, double minZoom, double maxZoom,
                 double margin);

} // namespace MapProjection

// A coordinate as text, with a decimal comma or point; 0 when it holds no number.
double ParseDegrees(const QString& text);
