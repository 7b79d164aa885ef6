/*
 * Answers requests for map tiles with PNG pictures painted on demand, without any map data behind
 * them. httpResponse() parses the path and checks the range, then tilePng() encodes what
 * drawTile() paints. The scenery comes from hashed grid cells and fixed formulas in world
 * coordinates, so a tile looks the same on each request and fits its neighbours.
 */
#include "TileServer.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace monitoring_server::tiles {

namespace {

constexpr int Size = 256;

const QColor Land(242, 239, 233);
const QColor Park(205, 235, 176);
const QColor Forest(186, 218, 166);
const QColor Water(170, 211, 223);
const QColor Block(228, 222, 214);

// A fixed mixing of two integers: the same cell always gets the same look.
quint32 mix(qint64 a, qint64 b, quint32 salt) {
    // Unsigned arithmetic wraps by definition, so overflow is part of the mixing. The salt is the
    // grid level, which gives equal cell numbers a different look on another level.
    quint64 h = quint64(a) * 0x9E3779B97F4A7C15ULL ^ (quint64(b) + 0x632BE59BD9B4E019ULL + salt);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    return quint32(h);
}

// Converts between world fractions and pixels of one tile; u() and v() undo px() and py(). At zoom
// 2 the world is 1024 pixels wide, so in tile x = 1 the fraction 0.375 lies at 384 - 256 = 128,
// the middle.
struct Tile {
    int z, x, y;
    double world() const { return double(Size) * std::exp2(z); }
    // Pixel of the tile for a point of the world given as a fraction 0..1.
    double px(double u) const { return u * world() - double(x) * Size; }
    double py(double v) const { return v * world() - double(y) * Size; }
    double u(double px) const { return (px + double(x) * Size) / world(); }
    double v(double py) const { return (py + double(y) * Size) / world(); }
};

// Blocks of the grid of level `level` (cells 2^-level of the world wide) that fall in the tile,
// each filled by `colour` when its hash says so.
template <typename Pick> void drawCells(QPainter& p, const Tile& t, int level, Pick pick) {
    const double cell = std::exp2(-level);
    const double cellPx = cell * t.world();
    // Also limits the work per tile. Cell sizes are powers of two, so the first size drawn is 8
    // pixels: level 11 appears from zoom 6 and level 16 from zoom 11.
    if (cellPx < 6)
        return;
    const qint64 i0 = qint64(std::floor(t.u(0) / cell)), i1 = qint64(std::floor(t.u(Size) / cell));
    const qint64 j0 = qint64(std::floor(t.v(0) / cell)), j1 = qint64(std::floor(t.v(Size) / cell));
    // The gap is 8 % of the cell, at most 6 pixels: 2.56 for a 32-pixel cell, 6 for a 128-pixel
    // one.
    const double inset = std::min(cellPx * 0.08, 6.0);
    for (qint64 i = i0; i <= i1; ++i)
        for (qint64 j = j0; j <= j1; ++j) {
            const QColor colour = pick(mix(i, j, quint32(level)));
            if (!colour.isValid())
                continue;
            p.fillRect(QRectF(t.px(i * cell) + inset, t.py(j * cell) + inset, cellPx - 2 * inset,
                              cellPx - 2 * inset),
                       colour);
        }
}

// The lines of the grid of `level`, as roads of the given colours and widths.
void drawRoads(QPainter& p, const Tile& t, int level, const QColor& fill, const QColor& casing,
               double maxWidth) {
    const double step = std::exp2(-level);
    const double stepPx = step * t.world();
    if (stepPx < 24)
        return;
    const double width = std::clamp(stepPx / 24.0, 1.0, maxWidth);
    const qint64 i0 = qint64(std::floor(t.u(0) / step)), i1 = qint64(std::ceil(t.u(Size) / step));
    const qint64 j0 = qint64(std::floor(t.v(0) / step)), j1 = qint64(std::ceil(t.v(Size) / step));
    // All casings are drawn before the fills, 1.5 pixels wider, which leaves 0.75 on each side.
    // Drawn road by road, a casing would cut across the roads it crosses.
    for (const auto& [colour, extra] : {std::pair{casing, 1.5}, std::pair{fill, 0.0}}) {
        p.setPen(QPen(colour, width + extra, Qt::SolidLine, Qt::FlatCap));
        for (qint64 i = i0; i <= i1; ++i) {
            const double x = t.px(i * step);
            p.drawLine(QPointF(x, -4), QPointF(x, Size + 4));
        }
        for (qint64 j = j0; j <= j1; ++j) {
            const double y = t.py(j * step);
            p.drawLine(QPointF(-4, y), QPointF(Size + 4, y));
        }
    }
}

// A river winding west to east at about 54.69 degrees north.
void drawRiver(QPainter& p, const Tile& t) {
    const double width = std::max(2.0, 0.0000045 * t.world());
    const auto centre = [](double u) {
        return 0.31768 + 0.00004 * std::sin(u * 2 * std::numbers::pi * 900) +
               0.00002 * std::sin(u * 2 * std::numbers::pi * 3100 + 1.0);
    };
    // The two waves add up to at most 0.00006, so this band of 0.00007 holds the whole curve, and
    // tiles it misses are skipped before a path is built.
    const double top = t.py(0.31768 - 0.00007), bottom = t.py(0.31768 + 0.00007);
    if (bottom < -width || top > Size + width)
        return;
    QPainterPath path;
    // Tile width is a multiple of the 4-pixel step, so neighbouring tiles sample the same world
    // points and the river joins at the edge.
    for (int px = -8; px <= Size + 8; px += 4) {
        const QPointF at(px, t.py(centre(t.u(px))));
        if (px == -8)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Water, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

} // namespace

std::optional<TileId> parsePath(const QByteArray& path) {
    // The digit limits keep toInt() within range. Whether the tile exists at that zoom is left to
    // httpResponse().
    static const QRegularExpression pattern(
        QStringLiteral("^/tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(path));
    if (!match.hasMatch())
        return std::nullopt;
    return TileId{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

// Tests the prefix only; such a path can still fail in parsePath() and get a 404.
bool isTilePath(const QByteArray& path) {
    return path.startsWith("/tiles/");
}

QImage drawTile(int z, int x, int y) {
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Land);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Tile t{z, x, y};
    // Far out: forests and lakes; nearer: parks, ponds and built blocks between the streets.
    drawCells(p, t, 11,
              [](quint32 h) { return h % 11 == 0 ? Forest : (h % 37 == 0 ? Water : QColor()); });
    // The first match wins: a hash of 369 divides by both 9 and 41 and becomes a park.
    drawCells(p, t, 16, [](quint32 h) {
        return h % 9 == 0 ? Park : (h % 41 == 0 ? Water : (h % 3 == 0 ? Block : QColor()));
    });
    // Painting order is stacking order: the river covers the cells, and the roads cover the river,
    // coarser grids on top.
    drawRiver(p, t);
    drawRoads(p, t, 16, Qt::white, QColor(205, 200, 192), 5);
    drawRoads(p, t, 14, QColor(247, 250, 191), QColor(200, 190, 140), 7);
    drawRoads(p, t, 12, QColor(252, 214, 164), QColor(210, 160, 110), 9);
    drawRoads(p, t, 10, QColor(232, 146, 162), QColor(190, 100, 115), 11);
    p.end();
    return image;
}

QByteArray tilePng(int z, int x, int y) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    drawTile(z, x, y).save(&buffer, "PNG");
    return data;
}

QByteArray httpResponse(const QByteArray& path) {
    const auto id = parsePath(path);
    // The zoom test must come first, because it keeps the shift count small. At zoom 3, x and y
    // may run from 0 to 7; negative numbers cannot get through the pattern.
    if (!id || id->z > MaxZoom || id->x >= (1 << id->z) || id->y >= (1 << id->z)) {
        const QByteArray body = "No such tile.\n";
        return "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    const QByteArray png = tilePng(id->z, id->x, id->y);
    return "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
           QByteArray::number(png.size()) +
           "\r\nCache-Control: max-age=86400\r\nConnection: close\r\n\r\n" + png;
}

} // namespace monitoring_server::tiles
