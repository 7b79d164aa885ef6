/*
 * Holds the zones of one object as pending rows and shows them as a table sorted by number. Load
 * reads them from the database; Add, Change, Remove and Discard touch only the rows in memory, and
 * each runs inside Show, which resets the model and sorts. Write sends the collected changes and
 * then looks for duplicates, leaving the connection and the object's id behind for Written.
 * Written belongs after a successful Write and reads the zones again, so that new ones get their
 * stored ids.
 */
#include "ObjectZonesPart.h"

#include "Language.h"

#include <algorithm>

namespace {

const QString Component = QStringLiteral("objectZonesQuery");

// Case is ignored, so "Hall" and "HALL" are the same name here; in HeldTwice the database compares
// by its own rules.
bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Another zone of the row holds the value of the column.
bool HeldTwice(sql::Connection& db, qint64 objectId, const char* column, const QString& value) {
    // A column name cannot be a bound parameter, so it goes into the SQL text; the callers pass
    // only the literals "number" and "name".
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT COUNT(*) FROM nedu.dbo.object_zones WHERE [object_db_id] = "
                       ":object_db_id AND [%1] = :value")
            .arg(QLatin1String(column)),
        {{QStringLiteral("object_db_id"), objectId}, {QStringLiteral("value"), value}}, {},
        Component);
    // The zone just written is counted too, so 1 is the normal result and 2 or more means a
    // duplicate.
    return !rs.isEmpty() && rs.value(0, 0).toInt() > 1;
}

} // namespace

TObjectZonesPart::TObjectZonesPart(QObject* parent)
    : TPendingRowsModel({QStringLiteral("objectZoneNumber"), QStringLiteral("objectZoneName")},
                        parent) {}

void TObjectZonesPart::Load(sql::Connection& db, qint64 objectId) {
    QList<TObjectZone> zones;
    // An id of 0 or less has nothing to read: the part ends up loaded and empty.
    if (objectId > 0) {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT [id], [name], [number], [object_db_id] FROM "
                           "nedu.dbo.object_zones WHERE [object_db_id] = :object_db_id ORDER BY "
                           "[number]"),
            {{QStringLiteral("object_db_id"), objectId}}, {}, Component);
        for (int row = 0; row < rs.rowCount(); ++row)
            zones.append({rs.value(row, QStringLiteral("id")).toLongLong(), 0,
                          rs.value(row, QStringLiteral("number")).toString(),
                          rs.value(row, QStringLiteral("name")).toString()});
    }
    // Members change only after the query, so an exception from it leaves the rows on show as they
    // were.
    FObjectId = objectId;
    FLoaded = true;
    Show([&] { FRows.Load(zones); });
}

void TObjectZonesPart::Forget() {
    FLoaded = false;
    FObjectId = 0;
    Show([&] { FRows.Clear(); });
}

// The zone with exceptKey is passed over, so that a zone being edited does not clash with its own
// number.
bool TObjectZonesPart::NumberTaken(const QString& number, qint64 exceptKey) const {
    return std::any_of(Zones().begin(), Zones().end(), [&](const TObjectZone& zone) {
        return zone.Key != exceptKey && Same(zone.Number, number);
    });
}

bool TObjectZonesPart::NameTaken(const QString& name, qint64 exceptKey) const {
    return std::any_of(Zones().begin(), Zones().end(), [&](const TObjectZone& zone) {
        return zone.Key != exceptKey && Same(zone.Name, name);
    });
}

// The returned key, not the row's position, names the zone from here on, since Show sorts again
// after each change.
qint64 TObjectZonesPart::Add(const QString& number, const QString& name) {
    qint64 key = 0;
    Show([&] { key = FRows.Add({0, 0, number, name}); });
    return key;
}

void TObjectZonesPart::Change(qint64 key, const QString& number, const QString& name) {
    Show([&] { FRows.Change(key, {0, 0, number, name}); });
}

void TObjectZonesPart::Remove(qint64 key) {
    Show([&] { FRows.Remove(key); });
}

void TObjectZonesPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const auto changes = FRows.Changes();
    // Deleted first, so that a number or a name given up by one zone may go to another.
    for (const qint64 id : changes.Deleted)
        db.exec(QStringLiteral("DELETE FROM nedu.dbo.object_zones WHERE [id] = :id"),
                {{QStringLiteral("id"), id}}, {}, Component);
    for (const TObjectZone& zone : changes.Updated)
        db.exec(QStringLiteral("UPDATE nedu.dbo.object_zones SET [number] = :number, [name] = "
                               ":name WHERE [id] = :id"),
                {{QStringLiteral("number"), zone.Number},
                 {QStringLiteral("name"), zone.Name},
                 {QStringLiteral("id"), zone.Id}},
                {}, Component);
    for (const TObjectZone& zone : changes.Inserted)
        db.exec(QStringLiteral("INSERT INTO nedu.dbo.object_zones ([name], [number], "
                               "[object_db_id]) VALUES (:name, :number, :object_db_id)"),
                {{QStringLiteral("name"), zone.Name},
                 {QStringLiteral("number"), zone.Number},
                 {QStringLiteral("object_db_id"), objectId}},
                {}, Component);
    // The card checked the numbers and names against the zones it read; another operator may
    // have written one of them since. Checked once all is written, inside the transaction.
    for (const QList<TObjectZone>& written : {changes.Updated, changes.Inserted})
        for (const TObjectZone& zone : written) {
            // Two zones that swapped their numbers pass, because the count comes after both
            // updates, when each number is held once again. The throw comes with the rows already
            // written, so the caller's transaction has to be rolled back to undo them.
            if (HeldTwice(db, objectId, "number", zone.Number))
                throw EObjectPartInvalid({true, QStringLiteral("objectZNumberDup"),
                                          QStringLiteral("zoneListSht"),
                                          QStringLiteral("objectZonesGrd")});
            if (HeldTwice(db, objectId, "name", zone.Name))
                throw EObjectPartInvalid({true, QStringLiteral("objectZNameDup"),
                                          QStringLiteral("zoneListSht"),
                                          QStringLiteral("objectZonesGrd")});
        }
    // Without changes no connection is kept, and Written then skips the reload. Only the pointer
    // is stored, so the connection has to live until Written has run.
    FWrittenDb = changes.IsEmpty() ? nullptr : &db;
    FWrittenId = objectId;
}

void TObjectZonesPart::Discard() {
    Show([&] { FRows.Discard(); });
}

void TObjectZonesPart::Written() {
    // The new zones' ids (and any other operator's zones) as stored now.
    if (FWrittenDb && FWrittenId > 0)
        Load(*FWrittenDb, FWrittenId);
    // Cleared, so that a second call without a new Write does not read through an old connection.
    FWrittenDb = nullptr;
    FWrittenId = 0;
}

// The change runs between the start and the end of a model reset, so views do not read rows that
// are half changed or unsorted. A reset invalidates the views' indexes, even when a single zone
// was touched.
template <class TChange>
void TObjectZonesPart::Show(TChange change) {
    beginResetModel();
    change();
    // Numbers are compared as text, so "10" stands before "2", whatever order the query in Load
    // gave.
    FRows.Sort([](const TObjectZone& a, const TObjectZone& b) {
        return a.Number.compare(b.Number, Qt::CaseInsensitive) < 0;
    });
    endResetModel();
}

QVariant TObjectZonesPart::Cell(const TObjectZone& zone, int column, int role) const {
    // An invalid QVariant for the other roles leaves the view to its defaults.
    if (role != Qt::DisplayRole)
        return {};
    return column == NumberColumn ? zone.Number : zone.Name;
}
