/*
 * Reads the patrol drivers and their zones from the database and writes a whole set of edits as
 * one unit. It also turns the four-part driver number into the text of a grid cell and back. Apply
 * works in a fixed order: new drivers, changed drivers, deletions, then zone changes, because a
 * zone change may name a driver that gets its id only when it is inserted. If a step fails, its
 * work is rolled back and the error goes on to the caller.
 */
#include "PatrolDriversData.h"

#include "sql/Connection.h"

#include <algorithm>

namespace {
const QString Component = QStringLiteral("DriverList");
// The order is that of TPatrolDriver::Number: part i is read from and written to column i.
const char* const NumberColumns[4] = {"receivernr", "linenr", "objectid", "subgroup"};

sql::Params Values(const TPatrolDriver& d) {
    sql::Params values{{QStringLiteral("imei"), d.Imei},
                       {QStringLiteral("name"), d.Name},
                       {QStringLiteral("phone"), d.Phone}};
    // A missing part is passed as a null of type int, so the column becomes NULL and not 0. List
    // turns NULL back into a missing part.
    for (int i = 0; i < 4; ++i)
        values.insert(QLatin1String(NumberColumns[i]),
                      d.Number[i] ? QVariant(*d.Number[i]) : QVariant(QMetaType::fromType<int>()));
    return values;
}
} // namespace

QString DriverNumberText(const TPatrolDriver& driver) {
    QStringList parts;
    // The parts are shown in hexadecimal: 1, 16, 255, 10 gives "1 - 10 - FF - A". If one part is
    // missing the whole text is empty, so no partial number is shown.
    for (const std::optional<int>& part : driver.Number) {
        if (!part)
            return QString();
        parts << QString::number(*part, 16).toUpper();
    }
    return parts.join(QStringLiteral(" - "));
}

bool ParseDriverNumber(const QString& text, TPatrolDriver& driver) {
    const QStringList parts = text.split(u'-');
    if (parts.size() > 4)
        return false;
    // The parts are collected here first and copied only when all have passed, so a refused text
    // leaves the driver as it was.
    int values[4] = {};
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        // Digits only (no sign, no "0x"); leading zeros are allowed.
        const bool digits = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
            return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
        });
        bool ok = false;
        const uint value = digits ? part.toUInt(&ok, 16) : 0;
        // An empty part, one too large for an unsigned int and one above its own limit are all
        // refused. Cleared text is refused too, since splitting it gives one empty part.
        if (!ok || value > uint(DriverNumberLimits[i]))
            return false;
        values[i] = int(value);
    }
    // Only the parts typed are replaced: with 1, 16, 255, 10 held, "2-3" gives 2, 3, 255, 10.
    for (int i = 0; i < parts.size(); ++i)
        driver.Number[i] = values[i];
    return true;
}

QList<TPatrolDriver> TPatrolDriversTable::List() const {
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT id, imei, name, receivernr, linenr, objectid, subgroup, phone "
                       "FROM TelvanoDrivers ORDER BY imei, id"),
        {}, {}, Component);
    QList<TPatrolDriver> list;
    for (int r = 0; r < rs.rowCount(); ++r) {
        TPatrolDriver d;
        d.Id = rs.value(r, QStringLiteral("id")).toLongLong();
        d.Imei = rs.value(r, QStringLiteral("imei")).toString();
        d.Name = rs.value(r, QStringLiteral("name")).toString();
        d.Phone = rs.value(r, QStringLiteral("phone")).toString();
        for (int i = 0; i < 4; ++i) {
            const QString column = QLatin1String(NumberColumns[i]);
            if (!rs.isNull(r, rs.columnIndex(column)))
                d.Number[i] = rs.value(r, column).toInt();
        }
        list << d;
    }
    return list;
}

QList<TPatrolZone> TPatrolDriversTable::Zones(qint64 driverId) const {
    // Returns every zone, assigned or not, since the check list offers them all. EXISTS keeps it
    // to one row per zone even if the pair is stored twice.
    const sql::ResultSet rs = FDb.queryFirst(
        QStringLiteral("SELECT z.id, z.name, CASE WHEN EXISTS (SELECT 1 FROM TelvanoDriverZones "
                       "dz WHERE dz.zoneid = z.id AND dz.driverid = :did) THEN 1 ELSE 0 END "
                       "assigned FROM TelvanoZones z ORDER BY z.name, z.id"),
        {{QStringLiteral("did"), driverId}}, {}, Component);
    QList<TPatrolZone> zones;
    for (int r = 0; r < rs.rowCount(); ++r)
        zones << TPatrolZone{rs.value(r, QStringLiteral("id")).toLongLong(),
                             rs.value(r, QStringLiteral("name")).toString(),
                             rs.value(r, QStringLiteral("assigned")).toInt() != 0};
    return zones;
}

void TPatrolDriversTable::Apply(const TDriverListEdits& edits) {
    if (edits.IsEmpty())
        return;
    // Inside a caller's transaction a savepoint is set, so a failure undoes only this work and the
    // caller decides on the commit. Otherwise the transaction is begun and committed here.
    const bool nested = FDb.transactionCount() > 0;
    FDb.exec(nested ? QStringLiteral("SAVE TRANSACTION driver_list_save")
                    : QStringLiteral("BEGIN TRANSACTION"),
             {}, {}, Component);
    try {
        QHash<qint64, qint64> written; // a new row's negative id -> its id in the table
        for (const TPatrolDriver& d : edits.Added) {
            FDb.exec(QStringLiteral("INSERT INTO TelvanoDrivers (imei, name, receivernr, linenr, "
                                    "objectid, subgroup, phone) VALUES (:imei, :name, "
                                    ":receivernr, :linenr, :objectid, :subgroup, :phone) "
                                    "SET :id = SCOPE_IDENTITY()"),
                     Values(d), {}, Component);
            // The insert hands back the new id as an output. If driver -1 was stored as 57,
            // written maps -1 to 57 for the zone changes below.
            written.insert(d.Id, FDb.outputs().value(QStringLiteral("id")).toLongLong());
        }
        for (const TPatrolDriver& d : edits.Changed) {
            sql::Params values = Values(d);
            values.insert(QStringLiteral("id"), d.Id);
            FDb.exec(QStringLiteral("UPDATE TelvanoDrivers SET imei = :imei, name = :name, "
                                    "receivernr = :receivernr, linenr = :linenr, objectid = "
                                    ":objectid, subgroup = :subgroup, phone = :phone "
                                    "WHERE id = :id"),
                     values, {}, Component);
        }
        // The zone assignments go before the driver, so that none is left pointing to a driver
        // that no longer exists.
        for (const qint64 id : edits.Deleted) {
            const sql::Params values{{QStringLiteral("id"), id}};
            FDb.exec(QStringLiteral("DELETE FROM TelvanoDriverZones WHERE driverid = :id"), values,
                     {}, Component);
            FDb.exec(QStringLiteral("DELETE FROM TelvanoDrivers WHERE id = :id"), values, {},
                     Component);
        }
        for (const TDriverZoneChange& z : edits.Zones) {
            // A positive id is used as it is, a negative one is looked up. An id not found gives
            // 0, and the change is skipped, as are changes for drivers deleted above.
            const qint64 driver = z.DriverId > 0 ? z.DriverId : written.value(z.DriverId, 0);
            if (driver <= 0 || edits.Deleted.contains(driver))
                continue;
            const sql::Params values{{QStringLiteral("driver"), driver},
                                     {QStringLiteral("zone"), z.ZoneId}};
            // Never two rows for one pair, whatever was there before.
            FDb.exec(QStringLiteral("DELETE FROM TelvanoDriverZones WHERE driverid = :driver AND "
                                    "zoneid = :zone"),
                     values, {}, Component);
            // An unassigned zone needs only the delete above. For an assigned one, EXISTS inserts
            // nothing if the zone has meanwhile gone from the table.
            if (z.Assigned)
                FDb.exec(QStringLiteral("INSERT INTO TelvanoDriverZones (zoneid, driverid) "
                                        "SELECT :zone, :driver WHERE EXISTS (SELECT 1 FROM "
                                        "TelvanoZones WHERE id = :zone)"),
                         values, {}, Component);
        }
        if (!nested)
            FDb.exec(QStringLiteral("COMMIT TRANSACTION"), {}, {}, Component);
    } catch (...) {
        try {
            // The count is asked again because the failure may already have ended the transaction,
            // and then there is nothing to roll back. An error in the rollback itself is swallowed
            // so that the caller receives the first one.
            if (FDb.transactionCount() > 0)
                FDb.exec(nested ? QStringLiteral("ROLLBACK TRANSACTION driver_list_save")
                                : QStringLiteral("ROLLBACK TRANSACTION"),
                         {}, {}, Component);
        } catch (...) {
        }
        throw;
    }
}
