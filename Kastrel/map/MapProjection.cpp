/*
 * Converts between degrees, fractions of the world and pixels, and picks the zoom at which a
 * rectangle fits a view. ToUnit holds the Mercator formula; ToWorld and ZoomToFit scale its
 * result, and FromWorld inverts it. y grows southwards, from 0 at MaxLatitude to 1 at MinLatitude.
 */
#include "MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

RectLatLng RectLatLng::FromPoints(const PointLatLng& a, const PointLatLng& b) {
    return {std::max(a.Lat, b.Lat), std::min(a.Lng, b.Lng), std::min(a.Lat, b.Lat),
            std::max(a.Lng, b.Lng)};
}

void RectLatLng::Extend(const PointLatLng& p) {
    North = std::max(North, p.Lat);
    South = std::min(South, p.Lat);
    West = std::min(West, p.Lng);
    East = std::max(East, p.Lng);
}

bool RectLatLng::Contains(const PointLatLng& p) const {
    return p.Lat <= North && p.Lat >= South && p.Lng >= West && p.Lng <= East;
}

RectLatLng RectLatLng::Inflated(double dLat, double dLng) const {
    return {North + dLat, West - dLng, South - dLat, East + dLng};
}

namespace MapProjection {

double ClampLatitude(double lat) {
    return std::clamp(lat, MinLatitude, MaxLatitude);
}

double ClampLongitude(double lng) {
    return std::clamp(lng, -180.0, 180.0);
}

double WorldSize(double zoom) {
    return TileSize * std::exp2(zoom);
}

// Clamping the latitude keeps the sine away from 1 and -1, where the logarithm has no finite
// value. Longitude is not clamped, so x leaves 0..1 beyond 180 degrees. Latitude 0, longitude 90
// gives (0.75, 0.5).
QPointF ToUnit(const PointLatLng& p) {
    const double lat = ClampLatitude(p.Lat) * std::numbers::pi / 180.0;
    const double x = (p.Lng + 180.0) / 360.0;
    const double sinLat = std::sin(lat);
    const double y = 0.5 - std::log((1.0 + sinLat) / (1.0 - sinLat)) / (4.0 * std::numbers::pi);
    return {x, y};
}

QPointF ToWorld(const PointLatLng& p, double zoom) {
    return ToUnit(p) * WorldSize(zoom);
}

PointLatLng FromWorld(const QPointF& pixel, double zoom) {
    const double size = WorldSize(zoom);
    const double x = pixel.x() / size;
    const double y = std::clamp(pixel.y() / size, 0.0, 1.0);
    const double n = std::numbers::pi * (1.0 - 2.0 * y);
    return {ClampLatitude(std::atan(std::sinh(n)) * 180.0 / std::numbers::pi), x * 360.0 - 180.0};
}

double ZoomToFit(const RectLatLng& rect, const QSizeF& view, double minZoom, double maxZoom,
                 double margin) {
    const QPointF a = ToUnit({rect.North, rect.West});
    const QPointF b = ToUnit({rect.South, rect.East});
    const double dx = std::abs(b.x() - a.x()) * TileSize;
    const double dy = std::abs(b.y() - a.y()) * TileSize;
    // At least one pixel is left when the margins use up the view, so the logarithm below stays
    // defined.
    const double width = std::max(1.0, view.width() - 2 * margin);
    const double height = std::max(1.0, view.height() - 2 * margin);
    double zoom = maxZoom;
    if (dx > 0 || dy > 0) {
        // The tighter direction decides: a rectangle of 64 x 32 pixels at zoom 0 in 600 x 400 free
        // pixels gives min(9.375, 12.5), and log2 of that, 3.23, is floored to 3. A single point
        // skips this and gets maxZoom.
        const double scale =
            std::min(dx > 0 ? width / dx : INFINITY, dy > 0 ? height / dy : INFINITY);
        zoom = std::floor(std::log2(scale));
    }
    return std::clamp(zoom, minZoom, maxZoom);
}

} // namespace MapProjection

double ParseDegrees(const QString& text) {
    QString value = text;
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    return value.trimmed().toDouble();
}
