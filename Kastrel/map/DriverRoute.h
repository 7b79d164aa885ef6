#pragma once
// Each driver's recent track: the positions of his GPS history, in time order, kept in memory
// only. All routes share one lock, and all history managers another; the history lock is always
// taken first.

#include "MapProjection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>

struct RoutePoint {
    QDateTime PointTime; // local time of the position
    PointLatLng Point;
    qint64 Msecs = 0; // the same time as milliseconds since the epoch: cheap to compare
};

struct PointComparer {
    bool operator()(const RoutePoint& a, const RoutePoint& b) const { return a.Msecs < b.Msecs; }
};

class DriverRoute {
public:
    // Kept in time order: a point that comes late goes to its place.
    void AddPoint(const QDateTime& time, double latitude, double longitude);
    // Drops every point older than `seconds` before `now`; how many went.
    int RemoveOlderThan(int seconds, const QDateTime& now = QDateTime::currentDateTime());
    QList<PointLatLng> GetPoints() const;
    bool IsEmpty() const;
    int Count() const;

    static QMutex& RouteLock();

private:
    QList<RoutePoint> FPoints;
};

class HistoryManager {
public:
    void AddPointFor(int driverId, const QDateTime& time, double latitude, double longitude);
    // Trims the driver's route; a route left empty is dropped. How many points went.
    int RemoveOlderThanFor(int seconds, int driverId,
                           const QDateTime& now = QDateTime::currentDateTime());
    QList<PointLatLng> GetRouteFor(int driverId) const;
    bool HasRoute(int driverId) const;
    void RemoveRoute(int driverId);
    // Every driver's route goes (a reload of the history starts afresh).
    void Clear();
    QList<int> Drivers() const;

    static QMutex& HistoryLock();

private:
    QHash<int, DriverRoute> FRoutes;
};
