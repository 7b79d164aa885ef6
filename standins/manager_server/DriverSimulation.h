#pragma once

#include "ManagerMessages.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRandomGenerator>
#include <QTimer>

namespace manager_server {

class ManagerStation;

// Patrol cars that drive from object to object around the station's objects and report their
// positions; a car given an active assignment confirms it after a moment, drives to the alarm's
// object and reports its arrival.
class DriverSimulation : public QObject {
    Q_OBJECT
public:
    enum class Mode { Patrol, Accepting, ToObject, AtObject };
    struct Driver {
        int id = 0;
        QString name;
        QPointF position; // latitude, longitude
        QPointF target;
        float speed = 0; // km/h
        Mode mode = Mode::Patrol;
    };

    // `count`: the first N active drivers of the station, -1 all of them.
    DriverSimulation(ManagerStation& station, int count, int intervalMs, int acceptDelayMs,
                     quint32 seed, QObject* parent = nullptr);

    // Takes the drivers from the station, marks them online and starts driving.
    void start();
    void stop();
    // The station's driver list changed: drivers that came are added, those that went removed.
    void reload();
    // One position step of every driver.
    void tick();

    // The driver has a new active assignment (also one moved up from his queue).
    void assigned(int driverId);
    // His active assignment ended; the station tells whether another one follows.
    void released(int driverId);

    QList<Driver> drivers() const { return m_drivers; }

signals:
    void positionChanged(const ManagerMessages::DriverGPSChanged& message);
    void stateChanged(int driverId);
    // The driver reached the object of his active assignment.
    void arrivedAtObject(int driverId);

private:
    Driver* find(int driverId);
    void accept(int driverId);
    QPointF nextPatrolTarget(const QPointF& from);
    static double distanceKm(const QPointF& a, const QPointF& b);

    ManagerStation& m_station;
    int m_count;
    int m_acceptDelayMs;
    QRandomGenerator m_random;
    QList<QPointF> m_objects;
    QList<Driver> m_drivers;
    QTimer m_timer;
};

} // namespace manager_server
