/*
 * Keeps the map state of each user, filled from text lines and given out as JSON. apply() finds
 * the line's key, splits off the user id and hands the payload to a parser, whose result replaces
 * the stored list as a whole. Separators are cut first and character references decoded
 * afterwards, so a decoded text may itself contain a separator. One mutex covers the users and the
 * version number, which goes up with each change taken over and tells a reader that there is
 * something new.
 */
#include "MapBoard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace monitoring_server {

namespace {
const QStringList& mapKeys() {
    static const QStringList keys{QStringLiteral("AlarmObjectMarkers_"),
                                  QStringLiteral("ObjectMarkers_"),
                                  QStringLiteral("TrackedObjects_"),
                                  QStringLiteral("ObjectTracks_")};
    return keys;
}

bool toDouble(const QString& text, double* value) {
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

QJsonArray markersJson(const QList<MapMarker>& markers) {
    QJsonArray list;
    for (const MapMarker& m : markers)
        list.append(QJsonObject{{"label", m.label},
                                {"lat", m.lat},
                                {"lon", m.lon},
                                {"balloon", QJsonArray::fromStringList(m.balloon)},
                                {"status", m.status},
                                {"priority", m.priority},
                                {"objectId", double(m.objectId)},
                                {"dynamic", m.dynamic}});
    return list;
}
} // namespace

// Copies the text between references unchanged and puts one character in place of each: "A&#0059
// B" becomes "A; B", since 59 is the code of the semicolon.
QString MapBoard::decodeText(const QString& text) {
    static const QRegularExpression reference(QStringLiteral("&#(\\d{4,})"));
    QString out;
    qsizetype at = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        bool ok = false;
        const uint code = m.captured(1).toUInt(&ok);
        // Zero, surrogate halves (0xD800 to 0xDFFF), codes above 0x10FFFF and numbers too large
        // for uint are no characters; such a reference stays in the text as it was written.
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
        } else {
            out += m.captured(0);
        }
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// Collects into a list of its own and hands it over only at the end, so one bad record leaves the
// caller's list untouched. An empty payload gives an empty list and true.
bool MapBoard::parseMarkers(const QString& payload, QList<MapMarker>* markers) {
    QList<MapMarker> parsed;
    for (const QString& record : payload.split(u'|', Qt::SkipEmptyParts)) {
        // A record closed by ";" splits into nine parts, the last one empty; only the first eight
        // are read.
        const QStringList f = record.split(u';');
        // Eight fields, each followed by ";".
        if (f.size() < 8)
            return false;
        MapMarker m;
        bool idOk = false;
        m.label = decodeText(f[0]);
        if (!toDouble(f[1], &m.lat) || !toDouble(f[2], &m.lon))
            return false;
        for (const QString& line : f[3].split(QStringLiteral("<br />")))
            m.balloon << decodeText(line);
        // An unreadable status becomes 0 and an unreadable priority 1, while a bad coordinate or
        // object id rejects the whole payload.
        m.status = f[4].toInt();
        bool priorityOk = false;
        m.priority = f[5].toInt(&priorityOk);
        if (!priorityOk)
            m.priority = 1;
        m.objectId = f[6].toLongLong(&idOk);
        m.dynamic = f[7] == QLatin1String("1");
        if (!idOk)
            return false;
        parsed << m;
    }
    *markers = parsed;
    return true;
}

bool MapBoard::parseTracks(const QString& payload, QList<MapTrackPoint>* points) {
    QList<MapTrackPoint> parsed;
    for (const QString& row : payload.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u';');
        MapTrackPoint p;
        bool idOk = false;
        if (f.size() < 4 || !toDouble(f[1], &p.lat) || !toDouble(f[2], &p.lon))
            return false;
        p.objectId = f[0].toLongLong(&idOk);
        if (!idOk)
            return false;
        p.date = f[3];
        parsed << p;
    }
    *points = parsed;
    return true;
}

// True means that the line was a map line, not that it changed something: one without a user id or
// with an unreadable payload also gives true, but leaves the version alone.
bool MapBoard::apply(const QString& line) {
    QString key;
    for (const QString& k : mapKeys())
        if (line.startsWith(k))
            key = k;
    if (key.isEmpty())
        return false;
    const QString rest = line.mid(key.size());
    // The user id ends at the first underscore after the key: "ObjectMarkers_7_clear" gives user
    // "7" and payload "clear".
    const qsizetype us = rest.indexOf(u'_');
    if (us <= 0)
        return true;
    const QString user = rest.left(us);
    const QString payload = rest.mid(us + 1);
    const bool clear = payload == QLatin1String("clear") || payload.isEmpty();
    QMutexLocker lock(&m_lock);
    UserMap& map = m_users[user];
    if (key == QLatin1String("AlarmObjectMarkers_") || key == QLatin1String("ObjectMarkers_")) {
        QList<MapMarker>& target = key == QLatin1String("AlarmObjectMarkers_") ? map.alarmMarkers
                                                                               : map.objectMarkers;
        QList<MapMarker> markers;
        if (clear)
            target.clear();
        else if (parseMarkers(payload, &markers))
            target = markers;
        else
            return true;
    } else if (key == QLatin1String("TrackedObjects_")) {
        // Unlike the other kinds, this list is always replaced and unreadable ids are skipped one
        // by one: "5;x;8" leaves 5 and 8.
        map.tracked.clear();
        if (!clear)
            for (const QString& id : payload.split(u';', Qt::SkipEmptyParts))
                if (bool ok = false; id.toLongLong(&ok), ok)
                    map.tracked << id.toLongLong();
    } else {
        QList<MapTrackPoint> points;
        if (clear)
            map.tracks.clear();
        else if (parseTracks(payload, &points))
            map.tracks = points;
        else
            return true;
    }
    // The version is shared by all users, so a change for one also makes the pages of the others
    // draw again.
    ++m_version;
    return true;
}

// An unknown user gets empty lists with the current version. Ids go out as double, which is exact
// up to 2^53.
QByteArray MapBoard::json(const QString& userId) const {
    QMutexLocker lock(&m_lock);
    const UserMap map = m_users.value(userId);
    QJsonArray tracked, tracks;
    for (qint64 id : map.tracked)
        tracked.append(double(id));
    for (const MapTrackPoint& p : map.tracks)
        tracks.append(QJsonObject{
            {"objectId", double(p.objectId)}, {"lat", p.lat}, {"lon", p.lon}, {"date", p.date}});
    const QJsonObject state{{"alarmMarkers", markersJson(map.alarmMarkers)},
                            {"objectMarkers", markersJson(map.objectMarkers)},
                            {"tracked", tracked},
                            {"tracks", tracks},
                            {"version", double(m_version)}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

// The version goes up instead of back to 0, so a page that shows the old state sees a different
// number and redraws.
void MapBoard::clear() {
    QMutexLocker lock(&m_lock);
    m_users.clear();
    ++m_version;
}

} // namespace monitoring_server
