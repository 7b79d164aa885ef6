#pragma once
// What each operator's map page shows: the markers, followed objects and tracks his client sent
// ("AlarmObjectMarkers_", "ObjectMarkers_", "TrackedObjects_", "ObjectTracks_", each with the
// user id and a payload or "clear"). The line protocol writes it, the HTTP port reads it as JSON
// for the page; both may run on different threads.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace monitoring_server {

struct MapMarker {
    QString label;           // decoded text
    double lat = 0;
    double lon = 0;
    QStringList balloon;     // decoded lines of the balloon
    int status = 0;
    int priority = 1;
    qint64 objectId = 0;
    bool dynamic = false;
};

struct MapTrackPoint {
    qint64 objectId = 0;
    double lat = 0;
    double lon = 0;
    QString date;
};

class MapBoard {
public:
    // Takes a map line; false for any other line. A payload that cannot be read leaves that
    // part of the board as it was.
    bool apply(const QString& line);
    // The page's state for one user: {"alarmMarkers":[...], "objectMarkers":[...],
    // "tracked":[ids], "tracks":[{"objectId","lat","lon","date"}], "version":n}.
    QByteArray json(const QString& userId) const;
    void clear();

    // The map texts' character references ("&#0059", four digits at least, no closing ";").
    static QString decodeText(const QString& text);
    // "label;lat;lon;balloon;status;priority;id;dynamic;" records joined by "|"; false when a
    // record is not whole.
    static bool parseMarkers(const QString& payload, QList<MapMarker>* markers);
    static bool parseTracks(const QString& payload, QList<MapTrackPoint>* points);

private:
    struct UserMap {
        QList<MapMarker> alarmMarkers;
        QList<MapMarker> objectMarkers;
        QList<qint64> tracked;
        QList<MapTrackPoint> tracks;
    };
    mutable QMutex m_lock;
    QHash<QString, UserMap> m_users;
    quint64 m_version = 0;
};

} // namespace monitoring_server
