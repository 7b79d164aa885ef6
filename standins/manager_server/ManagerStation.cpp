/*
 * Runs SQL on the one connection that open() creates and turns the rows into the structs and
 * result codes of the header. Other calls check isOpen() first and give an empty or failing value
 * when there is no session. assign(), unassign() and addPositions() hold a Transaction, so an
 * early return or an exception undoes what they wrote. The plain reads let exceptions pass to the
 * caller, while the methods that write catch them and report failure.
 */
#include "ManagerStation.h"

#include "Station.h"
#include "sql/Connection.h"

namespace manager_server {

using namespace ManagerMessages;

namespace {
// Rolls back unless committed: a failed step leaves the station as it was.
class Transaction {
public:
    // If BEGIN throws here, the object never comes to exist, so the destructor does not run and no
    // rollback is sent for a transaction that was not started.
    explicit Transaction(sql::Connection& c) : m_c(c) {
        m_c.exec(QStringLiteral("BEGIN TRANSACTION ManagerServer"));
    }
    ~Transaction() {
        if (!m_done) {
            // A destructor must not let an exception out: this one also runs while another
            // exception unwinds the stack, and a second one would end the program.
            try {
                m_c.exec(QStringLiteral("ROLLBACK TRANSACTION ManagerServer"));
            } catch (...) {
            }
        }
    }
    void commit() {
        m_c.exec(QStringLiteral("COMMIT TRANSACTION ManagerServer"));
        // Set only after COMMIT has returned, so a commit that throws is still followed by a
        // rollback.
        m_done = true;
    }

private:
    sql::Connection& m_c;
    bool m_done = false;
};

// Keeps NULL apart from 0. QVariant::toInt() turns a NULL into 0, and a driver without an
// assignment would then seem to have assignment 0.
std::optional<int> optionalInt(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}
} // namespace

// Defined here and not in the header, where sql::Connection is only declared: unique_ptr needs the
// complete type to delete it.
ManagerStation::ManagerStation() = default;
ManagerStation::~ManagerStation() = default;

bool ManagerStation::isOpen() const {
    return m_connection && m_connection->isOpen();
}

bool ManagerStation::open(const QString& dir, QString* error) {
    try {
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        settings.host = QString::fromLatin1(sql::ConnectionSettings::embeddedPrefix) + dir;
        settings.name = QStringLiteral("ManagerServer");
        // On a second open() the new connection is built before the old one is destroyed. If that
        // throws, the catch block drops the old one as well, so a failed open() leaves the station
        // closed.
        m_connection = std::make_unique<sql::Connection>(settings);
        // The count is not used. The query is a probe: if NavigatorDrivers cannot be read, open()
        // fails here with a message instead of at the first real call.
        m_connection->queryFirst(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers"));
        return true;
    } catch (const std::exception& e) {
        m_connection.reset();
        if (error)
            *error = QStringLiteral("station %1: %2").arg(dir, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

QList<ManagerStation::Driver> ManagerStation::activeDrivers() {
    QList<Driver> drivers;
    if (!isOpen())
        return drivers;
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral("SELECT id, Name, State, EventId FROM NavigatorDrivers WHERE Active = 1 "
                       "ORDER BY id"));
    // Driver is filled as an aggregate, so the order of the selected columns, these indexes and
    // the order of its members must change together.
    for (int row = 0; row < rs.rowCount(); ++row)
        drivers << Driver{rs.value(row, 0).toInt(), rs.value(row, 1).toString(),
                          rs.value(row, 2).toInt(), optionalInt(rs.value(row, 3))};
    return drivers;
}

// An inactive driver gives the same empty result as an unknown one, and assign() and
// setObjectCoordinates() rely on that to turn him away.
std::optional<ManagerStation::Driver> ManagerStation::driver(int id) {
    if (!isOpen())
        return std::nullopt;
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral(
            "SELECT id, Name, State, EventId FROM NavigatorDrivers WHERE id = :id AND Active = 1"),
        {{"id", id}});
    if (rs.isEmpty())
        return std::nullopt;
    return Driver{rs.value(0, 0).toInt(), rs.value(0, 1).toString(), rs.value(0, 2).toInt(),
                  optionalInt(rs.value(0, 3))};
}

AssignmentResult ManagerStation::assign(int driverId, int eventId) {
    if (!isOpen())
        return AssignmentResult::Error;
    try {
        // Opened before the checks, so that they and the writes belong to one transaction. Each
        // return below that comes before commit() rolls back.
        Transaction transaction(*m_connection);
        const std::optional<Driver> d = driver(driverId);
        const bool eventExists = !m_connection
                                      ->queryFirst(QStringLiteral("SELECT id FROM events "
                                                                  "WHERE id = :id"),
                                                   {{"id", eventId}})
                                      .isEmpty();
        const bool alreadyHis =
            !m_connection
                 ->queryFirst(
                     QStringLiteral("SELECT id FROM NavigatorEvents WHERE "
                                    "AssignedDriverId = :driver AND OrvexEventId = :event"),
                     {{"driver", driverId}, {"event", eventId}})
                 .isEmpty();
        if (!d || !eventExists || alreadyHis)
            return AssignmentResult::Error;
        // The identity is fetched in the same batch as the INSERT because SCOPE_IDENTITY() only
        // sees identities made in its own scope. It comes back as the output parameter id, which
        // is read from outputs() before another statement is run.
        m_connection->exec(QStringLiteral("INSERT INTO NavigatorEvents (OrvexEventId, "
                                          "AssignedDriverId) VALUES (:event, :driver) "
                                          "SET :id = SCOPE_IDENTITY()"),
                           {{"event", eventId}, {"driver", driverId}});
        const int assignment = m_connection->outputs().value(QStringLiteral("id")).toInt();
        AssignmentResult result = AssignmentResult::Queued;
        // If the new row gets id 41, a driver whose EventId is NULL gets EventId 41 and state 2,
        // and the result is Assigned. A driver already on 40 keeps it, row 41 waits, and the
        // result is Queued.
        if (!d->assignment) {
            m_connection->exec(QStringLiteral("UPDATE NavigatorDrivers SET EventId = :assignment, "
                                              "State = 2 WHERE id = :driver"),
                               {{"assignment", assignment}, {"driver", driverId}});
            result = AssignmentResult::Assigned;
        }
        transaction.commit();
        return result;
    } catch (const std::exception&) {
        return AssignmentResult::Error;
    }
}

bool ManagerStation::unassign(int driverId, int assignmentId) {
    if (!isOpen())
        return false;
    try {
        Transaction transaction(*m_connection);
        // Read before anything changes, so that d holds the assignment that was active when the
        // call came in.
        const std::optional<Driver> d = driver(driverId);
        // The driver is part of the condition, so an assignment id that belongs to another driver
        // deletes nothing and the call returns false.
        const qint64 deleted = m_connection->exec(
            QStringLiteral(
                "DELETE FROM NavigatorEvents WHERE id = :id AND AssignedDriverId = :driver"),
            {{"id", assignmentId}, {"driver", driverId}});
        if (deleted <= 0)
            return false;
        // An empty optional never equals an int, so this is skipped for a driver with no active
        // assignment. It is also skipped when the deleted row was only queued, as his active one
        // then stays.
        if (d && d->assignment == assignmentId) {
            // The deleted row is already gone, so the lowest id left is the next in the queue.
            // With 40 active and 41 and 43 waiting, removing 40 makes 41 active in state 2. When
            // no row is left, EventId gets an empty value and the state goes back to 1.
            const sql::ResultSet next = m_connection->queryFirst(
                QStringLiteral("SELECT TOP 1 id FROM NavigatorEvents WHERE AssignedDriverId = "
                               ":driver ORDER BY id"),
                {{"driver", driverId}});
            m_connection->exec(QStringLiteral("UPDATE NavigatorDrivers SET EventId = :next, State "
                                              "= :state WHERE id = :driver"),
                               {{"next", next.isEmpty() ? QVariant() : next.value(0, 0)},
                                {"state", next.isEmpty() ? 1 : 2},
                                {"driver", driverId}});
        }
        transaction.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The pair is empty both for a closed station and for an unknown state, so a caller cannot tell
// the two apart.
QPair<QString, QString> ManagerStation::stateNameAndText(int stateId) {
    if (!isOpen())
        return {};
    const sql::ResultSet row = m_connection->queryFirst(
        QStringLiteral("SELECT Name, Text FROM NavigatorStates WHERE id = :id"), {{"id", stateId}});
    if (row.isEmpty())
        return {};
    return {row.value(0, 0).toString(), row.value(0, 1).toString()};
}

std::optional<int> ManagerStation::firstFinishingNote() {
    if (!isOpen())
        return std::nullopt;
    // The id settles ties between notes with the same position, so repeated calls pick the same
    // note.
    const sql::ResultSet row = m_connection->queryFirst(QStringLiteral(
        "SELECT TOP 1 id FROM NavigatorNotes WHERE type = 16 ORDER BY position, id"));
    return row.isEmpty() ? std::nullopt : optionalInt(row.value(0, 0));
}

bool ManagerStation::addEventNote(int kind, int userId, int driverId, int eventId) {
    if (!isOpen())
        return false;
    try {
        // The event comes first because its objectdbid goes into the note's row; without the event
        // there is nothing to attach the note to.
        const sql::ResultSet event = m_connection->queryFirst(
            QStringLiteral("SELECT objectdbid FROM events WHERE id = :id"), {{"id", eventId}});
        if (event.isEmpty())
            return false;
        const sql::ResultSet user = m_connection->queryFirst(
            QStringLiteral("SELECT username FROM users WHERE id = :id"), {{"id", userId}});
        const std::optional<Driver> d = driver(driverId);
        // The note is written even when driver() finds no one, with the number in place of the
        // name: "Patrol 7: ...".
        const QString name = d ? d->name : QString::number(driverId);
        QString text;
        switch (kind) {
        case 0:
            text = QStringLiteral("Patrol %1: the active assignment was cancelled.").arg(name);
            break;
        case 1:
            text = QStringLiteral("Patrol %1: the queued assignment was cancelled.").arg(name);
            break;
        case 2:
            text = QStringLiteral("Patrol %1: the assignment was ended early.").arg(name);
            break;
        default:
            // An unknown kind ends the call before the INSERT, so no note with an empty text is
            // stored.
            return false;
        }
        // exec() gives the number of rows written. A missing user does not stop the note; it is
        // stored with an empty user value.
        return m_connection->exec(
                   QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, UserName, "
                                  "type, ref, extraData) VALUES (:event, :object, :note, :user, "
                                  "0, 0, :driver)"),
                   {{"event", eventId},
                    {"object", event.value(0, 0)},
                    {"note", text},
                    {"user", user.isEmpty() ? QVariant() : user.value(0, 0)},
                    {"driver", driverId}}) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// True means that the statement ran, not that it changed a row: setState() for an id that does not
// exist matches nothing and still returns true.
bool ManagerStation::write(const QString& statement, const sql::Params& params) {
    if (!isOpen())
        return false;
    try {
        m_connection->exec(statement, params);
        return true;
    } catch (const std::exception&) {
        return false; // the station is busy or gone: the next tick writes again
    }
}

bool ManagerStation::setState(int driverId, int state) {
    return write(QStringLiteral("UPDATE NavigatorDrivers SET State = :state WHERE id = :driver"),
                 {{"state", state}, {"driver", driverId}});
}

// Both flags are set from the same parameter, so through this call GPS and GSM change together.
bool ManagerStation::setOnline(int driverId, bool online) {
    return write(QStringLiteral(
                     "UPDATE NavigatorDrivers SET GPS = :online, GSM = :online WHERE id = :driver"),
                 {{"online", online ? 1 : 0}, {"driver", driverId}});
}

// The time is the database's own GETDATE(), so the history is ordered by when the row was written
// and not by when the position was measured.
bool ManagerStation::addPosition(int driverId, double latitude, double longitude) {
    return write(QStringLiteral("INSERT INTO nedu_archive.dbo.NavigatorDriverGPS (DriverId, "
                                "TimeOfRecord, Latitude, Longitude) VALUES (:driver, GETDATE(), "
                                ":latitude, :longitude)"),
                 {{"driver", driverId}, {"latitude", latitude}, {"longitude", longitude}});
}

bool ManagerStation::addPositions(const QList<Position>& positions) {
    // An empty list is a success even on a closed station, as there is nothing to write; a list
    // with positions fails there.
    if (!isOpen() || positions.isEmpty())
        return positions.isEmpty();
    try {
        // One failing row takes back the rows before it, so a caller that repeats the whole round
        // does not store some positions twice.
        Transaction transaction(*m_connection);
        for (const Position& p : positions)
            m_connection->exec(
                QStringLiteral("INSERT INTO nedu_archive.dbo.NavigatorDriverGPS "
                               "(DriverId, TimeOfRecord, Latitude, Longitude) "
                               "VALUES (:driver, GETDATE(), :latitude, :longitude)"),
                {{"driver", p.driverId}, {"latitude", p.latitude}, {"longitude", p.longitude}});
        transaction.commit();
        return true;
    } catch (const std::exception&) {
        return false; // the station is busy or gone: the next round writes again
    }
}

std::optional<QPointF> ManagerStation::lastPosition(int driverId) {
    if (!isOpen())
        return std::nullopt;
    // Rows can share a TimeOfRecord, and then the higher Id counts as the later one.
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral("SELECT TOP 1 Latitude, Longitude FROM nedu_archive.dbo.NavigatorDriverGPS "
                       "WHERE DriverId = :driver ORDER BY TimeOfRecord DESC, Id DESC"),
        {{"driver", driverId}});
    if (rs.isEmpty())
        return std::nullopt;
    // In the points of this class x is the latitude and y the longitude, which is the reverse of
    // the usual x and y on a map.
    return QPointF(rs.value(0, 0).toDouble(), rs.value(0, 1).toDouble());
}

std::optional<QPointF> ManagerStation::activeAssignmentPosition(int driverId) {
    if (!isOpen())
        return std::nullopt;
    // The inner joins go from driver to assignment to event to object. A break anywhere along the
    // way, such as a NULL EventId, gives no row and so no position.
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral("SELECT O.latitude, O.longitude FROM NavigatorDrivers D "
                       "INNER JOIN NavigatorEvents NE ON NE.id = D.EventId "
                       "INNER JOIN events E ON E.id = NE.OrvexEventId "
                       "INNER JOIN objects O ON O.id = E.objectdbid WHERE D.id = :driver"),
        {{"driver", driverId}});
    if (rs.isEmpty() || rs.value(0, 0).isNull() || rs.value(0, 1).isNull())
        return std::nullopt;
    return QPointF(rs.value(0, 0).toDouble(), rs.value(0, 1).toDouble());
}

QList<QPointF> ManagerStation::objectPositions() {
    QList<QPointF> positions;
    if (!isOpen())
        return positions;
    // A latitude of 0 counts as not set and the object is left out, while a longitude of 0 is
    // kept.
    const sql::ResultSet rs = m_connection->queryFirst(
        QStringLiteral("SELECT latitude, longitude FROM objects WHERE mainsubgroup = 'Yes' AND "
                       "latitude IS NOT NULL AND longitude IS NOT NULL AND latitude <> 0 "
                       "ORDER BY Id"));
    for (int row = 0; row < rs.rowCount(); ++row)
        positions << QPointF(rs.value(row, 0).toDouble(), rs.value(row, 1).toDouble());
    return positions;
}

QList<ManagerStation::Zone> ManagerStation::zones() {
    QList<Zone> zones;
    if (!isOpen())
        return zones;
    const sql::ResultSet list = m_connection->queryFirst(
        QStringLiteral("SELECT id, Name FROM NavigatorZones ORDER BY id"));
    // All points are read in one query and matched to their zones below, instead of one query for
    // each zone. Ten zones with 200 points in all cost 2000 comparisons but only two queries.
    const sql::ResultSet points = m_connection->queryFirst(
        QStringLiteral("SELECT ZoneId, latitude, longitude FROM NavigatorZonePoints "
                       "ORDER BY ZoneId, position"));
    for (int row = 0; row < list.rowCount(); ++row) {
        // Points are appended in the order of the query, which keeps them in polygon order. A zone
        // without points is still returned, with an empty list.
        Zone zone{list.value(row, 0).toInt(), list.value(row, 1).toString(), {}};
        for (int p = 0; p < points.rowCount(); ++p)
            if (points.value(p, 0).toInt() == zone.id)
                zone.points << QPointF(points.value(p, 1).toDouble(), points.value(p, 2).toDouble());
        zones << zone;
    }
    return zones;
}

SetObjectCoordinatesResponse ManagerStation::setObjectCoordinates(int driverId, int eventId) {
    SetObjectCoordinatesResponse response;
    if (!isOpen()) {
        response.Result = SetObjectCoordinateResult::DatabaseError;
        return response;
    }
    try {
        // The checks run from driver to object to position, and the first that fails decides the
        // result; nothing is written until all have passed.
        if (!driver(driverId)) {
            response.Result = SetObjectCoordinateResult::NoDriver;
            return response;
        }
        const sql::ResultSet object = m_connection->queryFirst(
            QStringLiteral("SELECT O.id, O.name FROM events E INNER JOIN objects O ON O.id = "
                           "E.objectdbid WHERE E.id = :event"),
            {{"event", eventId}});
        if (object.isEmpty()) {
            response.Result = SetObjectCoordinateResult::NoObject;
            return response;
        }
        // Set before the position is checked, so that a ZeroPosition answer can still name the
        // object.
        response.ObjectName = object.value(0, 1).toString();
        const std::optional<QPointF> position = lastPosition(driverId);
        // Only a point with both values at zero is refused: 0 and 25.3 would be stored.
        if (!position || (position->x() == 0 && position->y() == 0)) {
            response.Result = SetObjectCoordinateResult::ZeroPosition;
            return response;
        }
        m_connection->exec(
            QStringLiteral("UPDATE objects SET latitude = :latitude, longitude = :longitude WHERE "
                           "id = :object"),
            {{"latitude", position->x()},
             {"longitude", position->y()},
             {"object", object.value(0, 0)}});
        // The result and coordinates are filled in after the UPDATE has run, so an exception from
        // it leaves them out of the response.
        response.Result = SetObjectCoordinateResult::Set;
        response.Latitude = position->x();
        response.Longitude = position->y();
    } catch (const std::exception&) {
        response.Result = SetObjectCoordinateResult::DatabaseError;
    }
    return response;
}

} // namespace manager_server
