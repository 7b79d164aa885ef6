#pragma once

#include "ManagerMessages.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace sql {
class Connection;
}

namespace manager_server {

// The manager server's own session on the embedded station: the rows a manager server keeps
// (assignments, the drivers' states, online flags and positions) and the object coordinates it
// sets from a driver's position.
class ManagerStation {
public:
    ManagerStation();
    ~ManagerStation();

    // Opens the station folder; False with a message when it is no station.
    bool open(const QString& dir, QString* error);
    bool isOpen() const;

    struct Driver {
        int id = 0;
        QString name;
        int state = 1;
        std::optional<int> assignment; // NavigatorEvents.id of the active assignment
    };
    // Active drivers by id.
    QList<Driver> activeDrivers();
    std::optional<Driver> driver(int id);

    // Puts the alarm event in the driver's hands: his active assignment when he has none
    // (state 2, waiting for his confirmation), queued behind it otherwise. An unknown or
    // inactive driver, an unknown event or one he already has is an error.
    ManagerMessages::AssignmentResult assign(int driverId, int eventId);
    // Ends one assignment of the driver; when it was his active one, the next queued one (if
    // any) becomes active. False when there was no such assignment.
    bool unassign(int driverId, int assignmentId);

    // False when the row could not be written.
    bool setState(int driverId, int state);
    bool setOnline(int driverId, bool online);
    // Appends to the driver's GPS history.
    bool addPosition(int driverId, double latitude, double longitude);
    struct Position {
        int driverId = 0;
        double latitude = 0;
        double longitude = 0;
    };
    // Appends one position of each driver, all in one transaction: a round of many drivers
    // costs one commit.
    bool addPositions(const QList<Position>& positions);
    // The driver's last position in his GPS history.
    std::optional<QPointF> lastPosition(int driverId);
    // Where the object of the driver's active assignment is (latitude, longitude), when he has
    // one and the object has coordinates.
    std::optional<QPointF> activeAssignmentPosition(int driverId);
    // Positions of the station's objects (main subgroups with coordinates).
    QList<QPointF> objectPositions();
    // The patrol zones with their points (latitude, longitude) in polygon order.
    struct Zone {
        int id = 0;
        QString name;
        QList<QPointF> points;
    };
    QList<Zone> zones();

    // A state's name and text (empty when the station has no such state).
    QPair<QString, QString> stateNameAndText(int stateId);
    // The first finishing note of the station (its id), when there is one.
    std::optional<int> firstFinishingNote();
    // The note a manager server writes when the operator cancels or ends an assignment early
    // (kind as GenerateEventNote's); false when the event is gone or the row not written.
    bool addEventNote(int kind, int userId, int driverId, int eventId);

    // Moves the event's object to the driver's last position.
    ManagerMessages::SetObjectCoordinatesResponse setObjectCoordinates(int driverId, int eventId);

private:
    bool write(const QString& statement, const QVariantMap& params);

    std::unique_ptr<sql::Connection> m_connection;
};

} // namespace manager_server
