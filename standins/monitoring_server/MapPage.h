#pragma once
// The HTTP port's map page: Leaflet over the stand-in's own tiles, showing what the operator's
// client sent (MapBoard), read again every second as JSON from /markers?id=<user id>.

#include <QByteArray>
#include <QString>

namespace monitoring_server {

class MapBoard;

namespace mappage {

// Where Debian's libjs-leaflet puts the library.
inline QString defaultLeafletDir() {
    return QStringLiteral("/usr/share/javascript/leaflet");
}

// The whole HTTP answer to a request path that is not a tile: the page ("/", "/?id=7"), the
// board's JSON ("/markers?id=7"), a file of the Leaflet folder ("/leaflet/leaflet.js",
// "/leaflet/images/marker-icon.png"), or 404.
QByteArray httpResponse(const QByteArray& path, const MapBoard& board, const QString& leafletDir);

} // namespace mappage
} // namespace monitoring_server
