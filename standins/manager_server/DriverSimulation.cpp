/*
 * Moves a set of cars in timed steps and keeps the station informed of where they are. start()
 * loads the objects and drivers; each tick() then moves the driving cars in a straight line,
 * stores all positions in one call and emits them. assigned() and released() switch a car between
 * patrol and alarm duty, with accept() running after a delay. All of them work on m_drivers, and a
 * car's mode decides whether tick() moves it and what an arrival means.
 */
#include "DriverSimulation.h"

#include "ManagerStation.h"

#include <QtMath>

#include <algorithm>

namespace manager_server {

namespace {
constexpr double KmPerDegree = 111.32;
// A car this close counts as arrived even when its step is shorter: at 30 km/h and a 2000 ms
// interval a step is only about 0.017 km.
constexpr double ArrivedKm = 0.02;
// Where the cars drive when the station has no object with coordinates (Vilnius).
const QPointF DefaultCentre(54.687, 25.28);

enum StateId { Idle = 1, WaitingForConfirmation = 2, MovingToObject = 3, ArrivedToObject = 4 };
} // namespace

DriverSimulation::DriverSimulation(ManagerStation& station, int count, int intervalMs,
                                   int acceptDelayMs, quint32 seed, QObject* parent)
    : QObject(parent), m_station(station), m_count(count), m_acceptDelayMs(acceptDelayMs),
      m_random(seed) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DriverSimulation::tick);
}

// Flat approximation that suits distances within a town. A degree of longitude shrinks with the
// cosine of the latitude, so near 54.687 it counts as about 64 km against 111.32 km for latitude;
// x must therefore be the latitude.
double DriverSimulation::distanceKm(const QPointF& a, const QPointF& b) {
    const double dLat = (b.x() - a.x()) * KmPerDegree;
    const double dLon = (b.y() - a.y()) * KmPerDegree * std::cos(qDegreesToRadians(a.x()));
    return std::hypot(dLat, dLon);
}

void DriverSimulation::start() {
    // Without readable objects the cars drive around DefaultCentre. The objects are read here
    // only, so a later change needs another start().
    try {
        m_objects = m_station.objectPositions();
    } catch (const std::exception&) {
        m_objects.clear();
    }
    reload();
    m_timer.start();
}

void DriverSimulation::stop() {
    m_timer.stop();
}

void DriverSimulation::reload() {
    QList<ManagerStation::Driver> active;
    // If the station cannot be read, the old driver list stays in use.
    try {
        active = m_station.activeDrivers();
    } catch (const std::exception&) {
        return;
    }
    if (m_count >= 0 && active.size() > m_count)
        active.resize(m_count);
    QList<Driver> drivers;
    for (const ManagerStation::Driver& row : active) {
        // A known car keeps its position, target and mode; only the name is refreshed.
        if (Driver* known = find(row.id)) {
            known->name = row.name;
            drivers << *known;
            continue;
        }
        Driver d;
        d.id = row.id;
        d.name = row.name;
        const QPointF base = m_objects.isEmpty()
                                 ? DefaultCentre
                                 : m_objects[m_random.bounded(int(m_objects.size()))];
        // The offsets run from -0.001 to 0.00099 degrees, at most about 111 m north or south,
        // which spreads cars that start at the same object.
        d.position = base + QPointF((m_random.bounded(200) - 100) / 100000.0,
                                    (m_random.bounded(200) - 100) / 100000.0);
        d.target = nextPatrolTarget(d.position);
        d.speed = float(30 + m_random.bounded(30));
        drivers << d;
        m_station.setOnline(d.id, true);
        // Deferred because assigned() looks in m_drivers, which receives this car only after the
        // loop.
        if (row.assignment)
            QTimer::singleShot(0, this, [this, id = d.id] { assigned(id); });
    }
    m_drivers = drivers;
}

// The pointer leads into m_drivers and holds only until reload() replaces the list.
DriverSimulation::Driver* DriverSimulation::find(int driverId) {
    for (Driver& d : m_drivers)
        if (d.id == driverId)
            return &d;
    return nullptr;
}

// One of the few objects nearest to `from`, so the cars stay in their part of town.
QPointF DriverSimulation::nextPatrolTarget(const QPointF& from) {
    if (m_objects.isEmpty())
        return DefaultCentre + QPointF((m_random.bounded(400) - 200) / 10000.0,
                                       (m_random.bounded(400) - 200) / 10000.0);
    QList<QPointF> near;
    // Leaving out objects within 100 m keeps a car from choosing the one it stands at.
    for (const QPointF& p : m_objects)
        if (distanceKm(from, p) > 0.1)
            near << p;
    if (near.isEmpty())
        return m_objects.first();
    std::sort(near.begin(), near.end(), [&](const QPointF& a, const QPointF& b) {
        return distanceKm(from, a) < distanceKm(from, b);
    });
    // With 10 candidates one of the nearest 6 is drawn, with 3 one of those 3.
    return near[m_random.bounded(int(std::min<qsizetype>(near.size(), 6)))];
}

void DriverSimulation::tick() {
    const double hours = m_timer.interval() / 3600000.0;
    QList<ManagerMessages::DriverGPSChanged> messages;
    QList<ManagerStation::Position> positions;
    for (Driver& d : m_drivers) {
        float speed = d.speed;
        if (d.mode == Mode::AtObject || d.mode == Mode::Accepting) {
            speed = 0;
        } else {
            const double left = distanceKm(d.position, d.target);
            const double step = d.speed * hours;
            // Snapping to the target prevents overshooting and keeps left above zero for the
            // division below.
            if (left <= std::max(step, ArrivedKm)) {
                d.position = d.target;
                if (d.mode == Mode::ToObject) {
                    d.mode = Mode::AtObject;
                    // Stored before the signal, because the server's slot reads the state back
                    // from the station. A slot must not call reload() here, as that would replace
                    // m_drivers during this loop.
                    m_station.setState(d.id, ArrivedToObject);
                    emit stateChanged(d.id);
                } else {
                    d.target = nextPatrolTarget(d.position);
                    d.speed = float(30 + m_random.bounded(30));
                }
            } else {
                // At 60 km/h and 2000 ms a step is about 0.033 km, so with 0.333 km left the car
                // covers a tenth of the way.
                d.position += (d.target - d.position) * (step / left);
            }
        }
        positions << ManagerStation::Position{d.id, d.position.x(), d.position.y()};
        ManagerMessages::DriverGPSChanged message;
        message.DriverID = d.id;
        message.DriverName = d.name;
        message.NewLocation.Latitude = d.position.x();
        message.NewLocation.Longitude = d.position.y();
        message.NewLocation.Speed = speed;
        message.NewLocation.Quality = 2;
        messages << message;
    }
    // Stored before they are told, as a manager server would.
    m_station.addPositions(positions);
    for (const ManagerMessages::DriverGPSChanged& message : std::as_const(messages))
        emit positionChanged(message);
}

void DriverSimulation::assigned(int driverId) {
    Driver* d = find(driverId);
    if (!d)
        return;
    d->mode = Mode::Accepting;
    QTimer::singleShot(m_acceptDelayMs, this, [this, driverId] { accept(driverId); });
}

void DriverSimulation::accept(int driverId) {
    Driver* d = find(driverId);
    // A release or an earlier acceptance may have changed the mode while the timer ran.
    if (!d || d->mode != Mode::Accepting)
        return;
    std::optional<QPointF> object;
    try {
        object = m_station.activeAssignmentPosition(driverId);
    } catch (const std::exception&) {
    }
    if (!object) {
        d->mode = Mode::Patrol; // released meanwhile, or an object without coordinates
        return;
    }
    d->mode = Mode::ToObject;
    d->target = *object;
    d->speed = 60;
    m_station.setState(driverId, MovingToObject);
    emit stateChanged(driverId);
}

void DriverSimulation::released(int driverId) {
    Driver* d = find(driverId);
    if (!d)
        return;
    std::optional<ManagerStation::Driver> row;
    try {
        row = m_station.driver(driverId);
    } catch (const std::exception&) {
    }
    // A queued assignment that moved up starts a new acceptance; a failed read counts as none and
    // sends the car on patrol.
    if (row && row->assignment) {
        assigned(driverId);
        return;
    }
    d->mode = Mode::Patrol;
    d->target = nextPatrolTarget(d->position);
}

} // namespace manager_server
