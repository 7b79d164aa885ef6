/*
 * Keeps GPS tracks as lists sorted by millisecond stamp, one per driver in a hash. A manager call
 * locks the history, looks the driver up and calls the route, which takes the route lock by
 * itself. Neither mutex is recursive, so code that holds one must not call a method that takes it
 * again.
 */
#include "DriverRoute.h"

#include <algorithm>

QMutex& DriverRoute::RouteLock() {
    static QMutex lock;
    return lock;
}

QMutex& HistoryManager::HistoryLock() {
    static QMutex lock;
    return lock;
}

void DriverRoute::AddPoint(const QDateTime& time, double latitude, double longitude) {
    QMutexLocker lock(&RouteLock());
    const RoutePoint point{time, {latitude, longitude}, time.toMSecsSinceEpoch()};
    // A point with a stamp already present goes after its equals and is not merged: 5 added to 3,
    // 5, 9 gives 3, 5, 5, 9.
    FPoints.insert(std::upper_bound(FPoints.begin(), FPoints.end(), point, PointComparer()), point);
}

int DriverRoute::RemoveOlderThan(int seconds, const QDateTime& now) {
    QMutexLocker lock(&RouteLock());
    // The cast comes before the multiplication because an int product would overflow above 2147483
    // seconds. A point exactly at the limit stays.
    const qint64 oldest = now.toMSecsSinceEpoch() - qint64(seconds) * 1000;
    return int(FPoints.removeIf([oldest](const RoutePoint& p) { return p.Msecs < oldest; }));
}

QList<PointLatLng> DriverRoute::GetPoints() const {
    QMutexLocker lock(&RouteLock());
    QList<PointLatLng> points;
    points.reserve(FPoints.size());
    for (const RoutePoint& p : FPoints)
        points << p.Point;
    return points;
}

bool DriverRoute::IsEmpty() const {
    QMutexLocker lock(&RouteLock());
    return FPoints.isEmpty();
}

int DriverRoute::Count() const {
    QMutexLocker lock(&RouteLock());
    return int(FPoints.size());
}

void HistoryManager::AddPointFor(int driverId, const QDateTime& time, double latitude,
                                 double longitude) {
    QMutexLocker lock(&HistoryLock());
    // The first point of an unknown driver creates his route here.
    FRoutes[driverId].AddPoint(time, latitude, longitude);
}

int HistoryManager::RemoveOlderThanFor(int seconds, int driverId, const QDateTime& now) {
    QMutexLocker lock(&HistoryLock());
    const auto it = FRoutes.find(driverId);
    if (it == FRoutes.end())
        return 0;
    const int removed = it->RemoveOlderThan(seconds, now);
    // The history lock is still held, so no point can arrive through the manager between this test
    // and the erase.
    if (it->IsEmpty())
        FRoutes.erase(it);
    return removed;
}

QList<PointLatLng> HistoryManager::GetRouteFor(int driverId) const {
    QMutexLocker lock(&HistoryLock());
    const auto it = FRoutes.constFind(driverId);
    return it == FRoutes.cend() ? QList<PointLatLng>() : it->GetPoints();
}

bool HistoryManager::HasRoute(int driverId) const {
    QMutexLocker lock(&HistoryLock());
    return FRoutes.contains(driverId);
}

void HistoryManager::RemoveRoute(int driverId) {
    QMutexLocker lock(&HistoryLock());
    FRoutes.remove(driverId);
}

void HistoryManager::Clear() {
    QMutexLocker lock(&HistoryLock());
    FRoutes.clear();
}

QList<int> HistoryManager::Drivers() const {
    QMutexLocker lock(&HistoryLock());
    return FRoutes.keys();
}
