/*
 * Builds the complete HTTP answer for a request path: the map page, a user's board state as JSON,
 * a file of the Leaflet folder or a 404. The page carries the user id in a data attribute; its
 * script reads it from there and asks /markers for that user's state, again one second after each
 * attempt has ended, failed or not. It draws only when the version differs from the last one
 * drawn, starting from -1 so that the first state is always drawn. Balloon lines are set through
 * textContent, so markup in them shows as plain text.
 */
#include "MapPage.h"

#include "MapBoard.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

namespace monitoring_server::mappage {

namespace {
// The length is counted in bytes of the encoded body, not in characters. "no-store" keeps the
// browser from answering the repeated /markers requests out of its cache.
QByteArray answer(const QByteArray& status, const QByteArray& type, const QByteArray& body) {
    return "HTTP/1.0 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

QByteArray notFound() {
    return answer("404 Not Found", "text/plain", "not found\n");
}

// The page's script: Leaflet over /tiles, redrawn whenever the board's version changes.
const char* const Script = R"JS(
(function () {
  var user = document.getElementById('map').dataset.user;
  var map = L.map('map', {zoomAnimation: false, fadeAnimation: false})
    .setView([54.687, 25.28], 12);
  L.tileLayer('/tiles/{z}/{x}/{y}.png', {maxZoom: 19, attribution: 'Orvex stand-in'}).addTo(map);
  L.Icon.Default.imagePath = '/leaflet/images/';
  var layer = L.layerGroup().addTo(map);
  var version = -1;
  function balloon(m) {
    var box = document.createElement('div');
    m.balloon.forEach(function (text) {
      var line = document.createElement('div');
      line.textContent = text;
      box.appendChild(line);
    });
    return box;
  }
  function marker(m, colour) {
    return L.circleMarker([m.lat, m.lon], {radius: 9, color: '#fff', weight: 2,
                                           fillColor: colour, fillOpacity: 0.95})
      .bindPopup(balloon(m)).bindTooltip(m.label, {permanent: true, direction: 'right', offset: [10, 0]});
  }
  function draw(s) {
    layer.clearLayers();
    var points = [];
    s.alarmMarkers.forEach(function (m) {
      marker(m, m.status === 3 ? '#e67e00' : '#d01010').addTo(layer);
      points.push([m.lat, m.lon]);
    });
    s.objectMarkers.forEach(function (m) {
      marker(m, '#1060c0').addTo(layer);
      points.push([m.lat, m.lon]);
    });
    var tracks = {};
    s.tracks.forEach(function (p) {
      (tracks[p.objectId] = tracks[p.objectId] || []).push([p.lat, p.lon]);
    });
    Object.keys(tracks).forEach(function (id) {
      L.polyline(tracks[id], {color: '#8020a0', weight: 3}).addTo(layer);
    });
    document.getElementById('count').textContent =
      s.alarmMarkers.length + ' alarm(s), ' + s.objectMarkers.length + ' object(s)';
    if (points.length)
      map.fitBounds(points, {maxZoom: 15, padding: [60, 60]});
  }
  function poll() {
    fetch('/markers?id=' + encodeURIComponent(user))
      .then(function (r) { return r.json(); })
      .then(function (s) {
        if (s.version !== version) { version = s.version; draw(s); }
      })
      .catch(function (e) { console.log('map state not read: ' + e); })
      .finally(function () { setTimeout(poll, 1000); });
  }
  poll();
})();
)JS";

// The id comes from the request and lands both in a quoted attribute and in the page text, so it
// is escaped, quotes included, before it is put in.
QByteArray page(const QString& userId) {
    const QString id = userId.toHtmlEscaped();
    // Both values go into a single arg() call, which fills the places in one pass: a "%2" inside
    // the id stays text and is not replaced by the script. Chained calls would search the inserted
    // id again.
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvex map</title>"
            "<link rel=\"stylesheet\" href=\"/leaflet/leaflet.css\">"
            "<style>html,body{height:100%;margin:0}#map{position:absolute;inset:0}"
            "#status{position:absolute;z-index:1000;left:50px;top:10px;padding:2px 8px;"
            "background:rgba(255,255,255,.85);font:13px sans-serif;border-radius:4px}</style>"
            "</head><body><div id=\"map\" data-user=\"%1\"></div>"
            "<div id=\"status\">Map of user %1 &middot; <span id=\"count\"></span></div>"
            "<script src=\"/leaflet/leaflet.js\"></script><script>%2</script></body></html>")
            .arg(id, QLatin1String(Script));
    return html.toUtf8();
}

QByteArray typeOf(const QString& name) {
    if (name.endsWith(QLatin1String(".js")))
        return "application/javascript";
    if (name.endsWith(QLatin1String(".css")))
        return "text/css";
    if (name.endsWith(QLatin1String(".png")))
        return "image/png";
    return "application/octet-stream";
}

QByteArray leafletFile(const QString& name, const QString& leafletDir) {
    // Plain names of the folder and of its images only: nothing outside it is served.
    static const QRegularExpression plain(
        QStringLiteral("^(images/)?[A-Za-z0-9_-][A-Za-z0-9_.-]*\\.(js|css|png)$"));
    // The pattern allows a slash only after "images" and no leading dot, but it would let "a..js"
    // through; the second test turns down any name with two dots in a row.
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return notFound();
    // A missing or unreadable file gives the same 404 as a name that is not allowed.
    QFile file(QDir(leafletDir).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return notFound();
    return answer("200 OK", typeOf(name), file.readAll());
}
} // namespace

// Splits the path at the first "?": "/markers?id=7" gives "/markers" and the query "id=7". Without
// a "?" the query is empty, and so is the id.
QByteArray httpResponse(const QByteArray& path, const MapBoard& board, const QString& leafletDir) {
    const qsizetype mark = path.indexOf('?');
    const QByteArray where = mark >= 0 ? path.left(mark) : path;
    const QUrlQuery query(QString::fromLatin1(mark >= 0 ? path.mid(mark + 1) : QByteArray()));
    // Percent codes are decoded before the cut, so the limit is 32 characters of the real id. The
    // page and /markers both pass through here and therefore shorten a long id alike.
    const QString id = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded).left(32);
    // An empty path, as from a request line without a second word, also gets the page.
    if (where == "/" || where.isEmpty())
        return answer("200 OK", "text/html; charset=utf-8", page(id));
    if (where == "/markers")
        return answer("200 OK", "application/json", board.json(id));
    // Nine is the length of "/leaflet/": "/leaflet/images/marker-icon.png" leaves
    // "images/marker-icon.png", relative to the folder.
    if (where.startsWith("/leaflet/"))
        return leafletFile(QString::fromLatin1(where.mid(9)), leafletDir);
    return notFound();
}

} // namespace monitoring_server::mappage
