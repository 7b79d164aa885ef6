#pragma once
// Map tiles drawn on the spot for the HTTP port, so that the dispatch map has tiles to show
// with no internet: GET /tiles/{z}/{x}/{y}.png answers a 256-pixel PNG of a made-up town
// (streets, parks, a river) that lines up across tiles and zoom levels.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace monitoring_server::tiles {

constexpr int MaxZoom = 19;

// The tile a request path names ("/tiles/12/2335/1301.png"); nothing for another path.
struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;
};
std::optional<TileId> parsePath(const QByteArray& path);
bool isTilePath(const QByteArray& path);

QImage drawTile(int z, int x, int y);
QByteArray tilePng(int z, int x, int y);

// The whole HTTP answer to a tile path: the PNG, or 404 for a tile outside the world.
QByteArray httpResponse(const QByteArray& path);

} // namespace monitoring_server::tiles
