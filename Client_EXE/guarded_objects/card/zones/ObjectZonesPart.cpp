#include "ObjectZonesPart.h"

#include "Language.h"

#include <algorithm>

namespace {

const QString Component = QStringLiteral("objectZonesQuery");

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Another zone of the row holds the value of the column.
bool HeldTwice(sql::Connection& db, qint64 objectId, const char* column, const QString& value) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT COUNT(*) FROM nedu.dbo.object_zones WHERE [object_db_id] = "
                       ":object_db_id AND [%1] = :value")
            .arg(QLatin1String(column)),
        {{QStringLiteral("object_db_id"), objectId}, {QStringLiteral("value"), value}}, {},
        Component);
    return !rs.isEmpty() && rs.value(0, 0).toInt() > 1;
}

} // namespace

void TObjectZonesPart::Load(sql::Connection& db, qint64 objectId) {
    QList<TObjectZone> zones;
    if (objectId > 0) {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT [id], [name], [number], [object_db_id] FROM "
                           "nedu.dbo.object_zones WHERE [object_db_id] = :object_db_id ORDER BY "
                           "[number]"),
            {{QStringLiteral("object_db_id"), objectId}}, {}, Component);
        for (int row = 0; row < rs.rowCount(); ++row)
            zones.append({FNextKey++, rs.value(row, QStringLiteral("id")).toLongLong(),
                          rs.value(row, QStringLiteral("number")).toString(),
                          rs.value(row, QStringLiteral("name")).toString()});
    }
    FObjectId = objectId;
    FLoaded = true;
    FStored = zones;
    FChanged = false;
    Show(zones);
}

void TObjectZonesPart::Forget() {
    FLoaded = false;
    FObjectId = 0;
    FStored.clear();
    FChanged = false;
    Show({});
}

const TObjectZone* TObjectZonesPart::Zone(int key) const {
    for (const TObjectZone& zone : FZones)
        if (zone.Key == key)
            return &zone;
    return nullptr;
}

bool TObjectZonesPart::NumberTaken(const QString& number, int exceptKey) const {
    return std::any_of(FZones.begin(), FZones.end(), [&](const TObjectZone& zone) {
        return zone.Key != exceptKey && Same(zone.Number, number);
    });
}

bool TObjectZonesPart::NameTaken(const QString& name, int exceptKey) const {
    return std::any_of(FZones.begin(), FZones.end(), [&](const TObjectZone& zone) {
        return zone.Key != exceptKey && Same(zone.Name, name);
    });
}

int TObjectZonesPart::Add(const QString& number, const QString& name) {
    QList<TObjectZone> zones = FZones;
    const int key = FNextKey++;
    zones.append({key, 0, number, name});
    FChanged = true;
    Show(zones);
    return key;
}

void TObjectZonesPart::Change(int key, const QString& number, const QString& name) {
    QList<TObjectZone> zones = FZones;
    for (TObjectZone& zone : zones)
        if (zone.Key == key) {
            zone.Number = number;
            zone.Name = name;
            FChanged = true;
        }
    Show(zones);
}

void TObjectZonesPart::Remove(int key) {
    QList<TObjectZone> zones = FZones;
    const qsizetype before = zones.size();
    zones.removeIf([key](const TObjectZone& zone) { return zone.Key == key; });
    FChanged |= zones.size() != before;
    Show(zones);
}

void TObjectZonesPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const auto current = [this](qint64 id) -> const TObjectZone* {
        for (const TObjectZone& zone : FZones)
            if (zone.Id == id)
                return &zone;
        return nullptr;
    };
    // Deleted first, so that a number or a name given up by one zone may go to another.
    for (const TObjectZone& stored : std::as_const(FStored))
        if (!current(stored.Id))
            db.exec(QStringLiteral("DELETE FROM nedu.dbo.object_zones WHERE [id] = :id"),
                    {{QStringLiteral("id"), stored.Id}}, {}, Component);
    QList<const TObjectZone*> written;
    for (const TObjectZone& stored : std::as_const(FStored)) {
        const TObjectZone* zone = current(stored.Id);
        if (!zone || (zone->Number == stored.Number && zone->Name == stored.Name))
            continue;
        db.exec(QStringLiteral("UPDATE nedu.dbo.object_zones SET [number] = :number, [name] = "
                               ":name WHERE [id] = :id"),
                {{QStringLiteral("number"), zone->Number},
                 {QStringLiteral("name"), zone->Name},
                 {QStringLiteral("id"), zone->Id}},
                {}, Component);
        written << zone;
    }
    for (const TObjectZone& zone : std::as_const(FZones)) {
        if (zone.Id != 0)
            continue;
        db.exec(QStringLiteral("INSERT INTO nedu.dbo.object_zones ([name], [number], "
                               "[object_db_id]) VALUES (:name, :number, :object_db_id)"),
                {{QStringLiteral("name"), zone.Name},
                 {QStringLiteral("number"), zone.Number},
                 {QStringLiteral("object_db_id"), objectId}},
                {}, Component);
        written << &zone;
    }
    // The card checked the numbers and names against the zones it read; another operator may
    // have written one of them since. Checked once all is written, inside the transaction.
    for (const TObjectZone* zone : std::as_const(written)) {
        if (HeldTwice(db, objectId, "number", zone->Number))
            throw EObjectPartInvalid({true, QStringLiteral("objectZNumberDup"),
                                      QStringLiteral("zoneListSht"),
                                      QStringLiteral("objectZonesGrd")});
        if (HeldTwice(db, objectId, "name", zone->Name))
            throw EObjectPartInvalid({true, QStringLiteral("objectZNameDup"),
                                      QStringLiteral("zoneListSht"),
                                      QStringLiteral("objectZonesGrd")});
    }
    FWrittenDb = &db;
    FWrittenId = objectId;
}

void TObjectZonesPart::Discard() {
    FChanged = false;
    Show(FStored);
}

void TObjectZonesPart::Written() {
    // The new zones' ids (and any other operator's zones) as stored now.
    if (FChanged && FWrittenDb && FWrittenId > 0)
        Load(*FWrittenDb, FWrittenId);
    FChanged = false;
    FWrittenDb = nullptr;
    FWrittenId = 0;
}

void TObjectZonesPart::Show(const QList<TObjectZone>& zones) {
    beginResetModel();
    FZones = zones;
    Sort();
    endResetModel();
}

void TObjectZonesPart::Sort() {
    std::stable_sort(FZones.begin(), FZones.end(), [](const TObjectZone& a, const TObjectZone& b) {
        return a.Number.compare(b.Number, Qt::CaseInsensitive) < 0;
    });
}

int TObjectZonesPart::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FZones.size());
}

int TObjectZonesPart::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TObjectZonesPart::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FZones.size() || role != Qt::DisplayRole)
        return {};
    const TObjectZone& zone = FZones.at(index.row());
    return index.column() == NumberColumn ? zone.Number : zone.Name;
}

QVariant TObjectZonesPart::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Tr(section == NumberColumn ? QStringLiteral("objectZoneNumber")
                                      : QStringLiteral("objectZoneName"));
}

int TObjectZonesPart::KeyAt(int row) const {
    return row >= 0 && row < FZones.size() ? FZones.at(row).Key : 0;
}

int TObjectZonesPart::RowOf(int key) const {
    for (int row = 0; row < FZones.size(); ++row)
        if (FZones.at(row).Key == key)
            return row;
    return -1;
}
