#pragma once
// The station's patrol drivers with their terminals, and the zones each driver is assigned to,
// read and written on one connection.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace sql {
class Connection;
}

// One row of "TelvanoDrivers". The driver's number is the object number its terminal reports
// under: receiver, line, object and subgroup (each may be missing in a row written elsewhere).
struct TPatrolDriver {
    qint64 Id = 0; // 0 or below: not written yet
    QString Imei;  // the terminal's identifier
    QString Name;
    QString Phone;
    std::optional<int> Number[4];

    bool operator==(const TPatrolDriver&) const = default;
};

// The number as shown and typed: the four parts in upper-case hexadecimal without leading zeros,
// joined by " - "; empty while a part is missing.
QString DriverNumberText(const TPatrolDriver& driver);

// The largest value of each part of a driver's number: receiver, line, object, subgroup.
inline constexpr int DriverNumberLimits[4] = {0xFF, 0xF, 0xFFFF, 0xFF};

// Reads a typed number into the driver: the text is split at "-" and the parts given, each
// trimmed and read as hexadecimal, replace the receiver, line, object and subgroup in this order
// (parts not given leave theirs). False, and the driver unchanged, when a part is empty, not
// hexadecimal or too large for its place, or when more than four parts are given.
bool ParseDriverNumber(const QString& text, TPatrolDriver& driver);

// A zone of the station, with whether it is assigned to the driver asked about.
struct TPatrolZone {
    qint64 Id = 0;
    QString Name;
    bool Assigned = false;
};

// One change of a driver's zones: the zone becomes assigned to the driver or stops being so.
struct TDriverZoneChange {
    qint64 DriverId = 0; // a driver not written yet has the negative id of its new row
    qint64 ZoneId = 0;
    bool Assigned = false;

    bool operator==(const TDriverZoneChange&) const = default;
};

// The edits of the driver list held until they are applied together.
struct TDriverListEdits {
    QList<TPatrolDriver> Added; // negative ids, matched by the zone changes
    QList<TPatrolDriver> Changed;
    QList<qint64> Deleted;
    QList<TDriverZoneChange> Zones;

    bool IsEmpty() const {
        return Added.isEmpty() && Changed.isEmpty() && Deleted.isEmpty() && Zones.isEmpty();
    }
};

class TPatrolDriversTable {
public:
    explicit TPatrolDriversTable(sql::Connection& db) : FDb(db) {}

    // Every driver, by terminal identifier.
    QList<TPatrolDriver> List() const;
    // Every zone of the station by name, marked when it is assigned to the driver.
    QList<TPatrolZone> Zones(qint64 driverId) const;
    // Writes the edits in one transaction (a save point inside one the caller left open): the new
    // drivers, the changed ones, the deleted ones with their zone rows, then the zone changes.
    // Throws sql::Error and leaves the tables as they were when a statement fails.
    void Apply(const TDriverListEdits& edits);

private:
    sql::Connection& FDb;
};
