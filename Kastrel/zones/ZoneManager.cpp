/*
 * Loads zones and points from the database into a before copy and an after copy, applies edits to
 * the after copy, and on save compares the two by id to work out the inserts, updates and deletes.
 * Grid rows and FZonesAfter share one index, so ShowZones rebuilds the model whenever a zone is
 * added or removed. SetListGrid has to run before LoadZoneList, which does nothing without a grid.
 * Point edits go to the zone of the selected row, and signals report loads, additions, renames and
 * deletions to the listeners.
 */
#include "ZoneManager.h"

#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "sql/Connection.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {

// These numbers have to match the order of the header labels and of the items ShowZones appends.
constexpr int NameColumn = 0;
constexpr int IdColumn = 1;

double Degrees(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return ParseDegrees(value.toString());
    return value.toDouble();
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3. Used for log
// text only; the database gets the doubles themselves.
QString Number(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace

// The model is a child of the manager and lives as long as it does, whether or not a grid is
// attached.
KastrelZoneManager::KastrelZoneManager(ManagerContext& context, QObject* parent)
    : QObject(parent), FContext(context), FModel(new QStandardItemModel(0, 2, this)) {
    FModel->setHorizontalHeaderLabels(
        {FContext.Text(QStringLiteral("ZoneNameCol")), FContext.Text(QStringLiteral("ZoneIdCol"))});
    // itemChanged also fires when code changes an item, so FFilling keeps a refill from being
    // taken for a rename by the operator.
    connect(FModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!FFilling && item->column() == NameColumn)
            NameEdited(item->row());
    });
}

// Runs while the model still exists: the grid lets go of it here, before the base destructor
// deletes the children.
KastrelZoneManager::~KastrelZoneManager() {
    Dispose();
}

// The grid is borrowed, not owned. It must stay alive until Dispose, which still calls into it.
void KastrelZoneManager::SetListGrid(QTableView* grid) {
    FGrid = grid;
    grid->setModel(FModel);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    grid->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // A click on a row emits ZoneAdded for existing zones too, which makes that zone's polygon the
    // current one. The connection is kept so that Dispose can cut it while both objects live on.
    FGridConnections << connect(grid, &QTableView::clicked, this, [this](const QModelIndex& at) {
        if (at.isValid() && at.row() < FZonesAfter.size())
            emit ZoneAdded(FZonesAfter.at(at.row()).Name, FZonesAfter.at(at.row()).ID);
    });
}

// Can be called more than once: after the first call the lists are empty and the grid pointer is
// null. Unsaved edits are dropped without a signal.
void KastrelZoneManager::Dispose() {
    for (const QMetaObject::Connection& c : std::as_const(FGridConnections))
        disconnect(c);
    FGridConnections.clear();
    // A grid that has been given another model in the meantime keeps it.
    if (FGrid && FGrid->model() == FModel)
        FGrid->setModel(nullptr);
    FGrid = nullptr;
    FZonesBefore.clear();
    FPointsBefore.clear();
    FZonesAfter.clear();
    FPointsAfter.clear();
}

// Gives an index that is valid for FZonesAfter, or -1. Callers need only test for a negative
// value.
int KastrelZoneManager::SelectedRow() const {
    if (!FGrid || !FGrid->selectionModel() || !FGrid->selectionModel()->hasSelection())
        return -1;
    // The current cell wins; without one the first selected cell decides. value(0) on an empty
    // list gives an invalid index, whose row is -1.
    const int row = FGrid->currentIndex().isValid()
                        ? FGrid->currentIndex().row()
                        : FGrid->selectionModel()->selectedIndexes().value(0).row();
    return row >= 0 && row < FZonesAfter.size() ? row : -1;
}

// Rebuilds every row from FZonesAfter. The old rows are removed, so the selection goes with them
// and a caller that wants a row selected must select it afterwards.
void KastrelZoneManager::ShowZones() {
    FFilling = true;
    FModel->setRowCount(0);
    for (const KastrelZone& zone : std::as_const(FZonesAfter)) {
        auto* name = new QStandardItem(zone.Name);
        // A zone not saved yet has no id of its own.
        auto* id = new QStandardItem(zone.ID > 0 ? QString::number(zone.ID) : QString());
        // Only the name may be typed over; the id ties the row to its zone and its points.
        id->setEditable(false);
        FModel->appendRow({name, id});
    }
    FFilling = false;
}

// Returns sorted copies, so changing the result doesn't touch the stored points. The order by
// Position is what gives the polygon its corners in the right sequence.
QList<KastrelZonePoint> KastrelZoneManager::PointsOf(const QList<KastrelZonePoint>& points,
                                                     int zoneId) const {
    QList<KastrelZonePoint> own;
    for (const KastrelZonePoint& point : points)
        if (point.ZoneId == zoneId)
            own << point;
    std::sort(own.begin(), own.end(), [](const KastrelZonePoint& a, const KastrelZonePoint& b) {
        return a.Position < b.Position;
    });
    return own;
}

// ---- Loading ------------------------------------------------------------------------------------

void KastrelZoneManager::LoadZoneList() {
    if (!FGrid)
        return;
    FContext.Log(QStringLiteral("[ZONES] Loading list."));
    std::unique_ptr<sql::Connection> db;
    sql::ResultSet zones;
    try {
        db = ManagerDatabase::Open(FContext.DatabaseConnection());
        zones = db->queryFirst(ManagerQueries::Query_GetZoneList);
    } catch (const std::exception& e) {
        FContext.SQLServerState(false);
        FContext.Log(QStringLiteral("[ZONES] Error occured while trying to load zone list. ") +
                     QString::fromUtf8(e.what()));
        return;
    }
    // Cleared only once the query has succeeded, so a failed load leaves the earlier zones and
    // edits in place.
    FZonesBefore.clear();
    FZonesAfter.clear();
    for (int row = 0; row < zones.rowCount(); ++row) {
        // The point count starts at 0 and is filled in below, once the points are read.
        const KastrelZone zone{zones.value(row, QStringLiteral("Id")).toInt(), false,
                               zones.value(row, QStringLiteral("Name")).toString(), 0};
        FZonesBefore.insert(zone.ID, zone);
        FZonesAfter << zone;
    }
    ShowZones();
    FContext.Log(QStringLiteral("[ZONES] Loaded %1 zone(s) in total.").arg(FZonesAfter.size()));

    FContext.Log(QStringLiteral("[ZONES] Loading points."));
    FPointsBefore.clear();
    FPointsAfter.clear();
    // Uses the connection opened for the zones. A failure here doesn't end the load: the zones are
    // already in the grid and the steps below still run.
    try {
        const sql::ResultSet points = db->queryFirst(ManagerQueries::Query_GetZonePoints);
        for (int row = 0; row < points.rowCount(); ++row) {
            const KastrelZonePoint point{
                points.value(row, QStringLiteral("ID")).toInt(),
                points.value(row, QStringLiteral("ZoneId")).toInt(),
                Degrees(points.value(row, QStringLiteral("latitude"))),
                Degrees(points.value(row, QStringLiteral("longitude"))),
                points.value(row, QStringLiteral("position")).toInt()};
            FPointsBefore.insert(point.ID, point);
            FPointsAfter << point;
        }
        FContext.Log(
            QStringLiteral("[ZONES] Loaded %1 point(s) in total.").arg(FPointsAfter.size()));
    } catch (const std::exception& e) {
        // Drops what was read before the error, so no zone is left with only part of its points.
        FPointsBefore.clear();
        FPointsAfter.clear();
        FContext.Log(QStringLiteral("[ZONES] Error occured while trying to load zone points. ") +
                     QString::fromUtf8(e.what()));
    }
    for (const KastrelZone& zone : std::as_const(FZonesAfter)) {
        const QList<KastrelZonePoint> own = PointsOf(FPointsAfter, zone.ID);
        // A zone without points gets no ZoneLoaded; its polygon is announced through ZoneAdded
        // when its row is clicked.
        if (own.isEmpty())
            continue;
        QList<PointLatLng> corners;
        for (const KastrelZonePoint& point : own)
            corners << PointLatLng{point.Latitude, point.Longitude};
        emit ZoneLoaded(zone.Name, zone.ID, corners);
    }
    // The count goes into both copies because SaveZones compares whole zones. Set on one side
    // only, a zone with 4 points would compare as 4 against 0 and look edited.
    for (KastrelZone& zone : FZonesAfter) {
        zone.PointCount = int(PointsOf(FPointsAfter, zone.ID).size());
        FZonesBefore[zone.ID].PointCount = zone.PointCount;
    }
    FGrid->clearSelection();
}

// ---- Editing ------------------------------------------------------------------------------------

void KastrelZoneManager::AddZone() {
    FContext.Log(QStringLiteral("[ZONES] Add new zone."));
    // Starting from 0 makes stored, positive ids irrelevant. With ids 7 and -1 in the list the
    // lowest is -1 and the new zone gets -2; the first new zone gets -1.
    int lowest = 0;
    for (const KastrelZone& zone : std::as_const(FZonesAfter))
        lowest = std::min(lowest, zone.ID);
    const KastrelZone zone{lowest - 1, false, FContext.Text(QStringLiteral("zone")), 0};
    FZonesAfter << zone;
    ShowZones();
    FContext.Log(
        QStringLiteral("[ZONES] Added zone '%1' with ID %2.").arg(zone.Name).arg(zone.ID));
    emit ZoneAdded(zone.Name, zone.ID);
    // The new zone is the last row. Selecting it sends the points drawn next to this zone, since
    // AddPoint works on the selected row.
    if (FGrid)
        FGrid->selectRow(int(FZonesAfter.size()) - 1);
}

void KastrelZoneManager::NameEdited(int row) {
    if (row < 0 || row >= FZonesAfter.size())
        return;
    KastrelZone& zone = FZonesAfter[row];
    const QString edited = FModel->item(row, NameColumn)->text();
    // Committing the editor without a change is neither logged nor signalled.
    if (edited == zone.Name)
        return;
    FContext.Log(
        QStringLiteral("[ZONES] Zone '%1' renamed into '%2'.").arg(zone.Name, edited));
    // zone refers to the list entry, so the old name has to be copied before the assignment for
    // the signal to carry both.
    const QString old = zone.Name;
    zone.Name = edited;
    emit ZoneRenamed(old, edited, zone.ID);
}

void KastrelZoneManager::DeleteZone() {
    FContext.Log(QStringLiteral("[ZONES] Delete selected zone."));
    const int row = SelectedRow();
    if (row < 0)
        return;
    // A copy, because the list entry is removed further down.
    const KastrelZone zone = FZonesAfter.at(row);
    FContext.Log(QStringLiteral("[ZONES] Zone '%1', ID '%2' deleted from local storage.")
                     .arg(zone.Name)
                     .arg(zone.ID));
    emit ZoneDeleted(zone.Name, zone.ID);
    // Only the after copy shrinks. SaveZones finds the stored zone and points missing there and
    // deletes them; a zone that was never saved is in neither copy and causes no statement.
    const qsizetype removed = FPointsAfter.removeIf(
        [&zone](const KastrelZonePoint& point) { return point.ZoneId == zone.ID; });
    FZonesAfter.removeAt(row);
    ShowZones();
    FContext.Log(QStringLiteral("[ZONES] %1 point(s) removed from local storage.").arg(removed));
}

// Splits a polygon name at its last underscore, so the zone name may contain underscores itself:
// "North_Gate_12" gives "North_Gate" and 12, "zone_-1" gives -1. A name without an underscore or
// without a number after it is ignored.
void KastrelZoneManager::SelectZone(const QString& polygonName) {
    const qsizetype split = polygonName.lastIndexOf(QLatin1Char('_'));
    if (split < 0)
        return;
    bool ok = false;
    const int id = polygonName.mid(split + 1).toInt(&ok);
    if (ok)
        SelectZone(polygonName.left(split), id);
}

// Both id and name must match; otherwise the selection stays as it is.
void KastrelZoneManager::SelectZone(const QString& name, int id) {
    if (!FGrid)
        return;
    for (int row = 0; row < FZonesAfter.size(); ++row)
        if (FZonesAfter.at(row).ID == id && FZonesAfter.at(row).Name == name) {
            FGrid->selectRow(row);
            return;
        }
}

bool KastrelZoneManager::AddPoint(const PointLatLng& point) {
    const int row = SelectedRow();
    if (row < 0)
        return false;
    KastrelZone& zone = FZonesAfter[row];
    // The raised count is also the new point's position: a zone with 3 points gets position 4. The
    // id 0 marks the point as not stored, and the changed count makes the zone differ from its
    // loaded copy.
    const KastrelZonePoint added{0, zone.ID, point.Lat, point.Lng, ++zone.PointCount};
    FPointsAfter << added;
    FContext.Log(QStringLiteral("[ZONES] User added point for zone '%1'. Point data: LAT:%2 "
                                "LON:%3 POS:%4.")
                     .arg(zone.ID)
                     .arg(Number(point.Lat), Number(point.Lng))
                     .arg(added.Position));
    return true;
}

// Positions repeat from zone to zone, so the point is looked up within the selected zone. An
// unknown position changes nothing.
void KastrelZoneManager::SetPointLocation(double latitude, double longitude, int position) {
    const int row = SelectedRow();
    if (row < 0)
        return;
    const int zoneId = FZonesAfter.at(row).ID;
    for (KastrelZonePoint& point : FPointsAfter) {
        if (point.ZoneId != zoneId || point.Position != position)
            continue;
        if (point.Latitude != latitude || point.Longitude != longitude)
            FContext.Log(QStringLiteral("[ZONES] Point '%1'(of zone '%2') was moved from %3:%4 "
                                        "to %5:%6.")
                             .arg(point.ID)
                             .arg(zoneId)
                             .arg(Number(point.Latitude), Number(point.Longitude),
                                  Number(latitude), Number(longitude)));
        point.Latitude = latitude;
        point.Longitude = longitude;
        return;
    }
}

// ---- Saving -------------------------------------------------------------------------------------

bool KastrelZoneManager::SaveZones() {
    FContext.Log(QStringLiteral("[ZONES] Starting to save."));
    // An edit still open in the grid belongs to the save.
    if (FGrid)
        if (QWidget* editor = FGrid->indexWidget(FGrid->currentIndex()))
            FGrid->itemDelegateForIndex(FGrid->currentIndex())
                ->setModelData(editor, FGrid->model(), FGrid->currentIndex());

    QList<KastrelZone> toUpdate, toDelete, toAdd;
    for (const KastrelZone& before : std::as_const(FZonesBefore)) {
        const auto after = std::find_if(FZonesAfter.cbegin(), FZonesAfter.cend(),
                                        [&](const KastrelZone& z) { return z.ID == before.ID; });
        if (after == FZonesAfter.cend()) {
            toDelete << before;
            continue;
        }
        // Compares all fields, so a rename shows up here, and so does an added point through the
        // count.
        if (!(*after == before)) {
            toUpdate << *after;
            continue;
        }
        // Moving a point leaves the zone's own fields equal, so its points are compared too. One
        // difference is enough to list the zone.
        for (const KastrelZonePoint& point : PointsOf(FPointsAfter, after->ID)) {
            if (!FPointsBefore.contains(point.ID) || !(FPointsBefore.value(point.ID) == point)) {
                toUpdate << *after;
                break;
            }
        }
    }
    for (const KastrelZone& zone : std::as_const(FZonesAfter))
        if (!FZonesBefore.contains(zone.ID))
            toAdd << zone;
    // A QHash has no fixed order, so sorting makes the statements run by ascending id. New zones
    // keep their grid order.
    const auto byId = [](const KastrelZone& a, const KastrelZone& b) { return a.ID < b.ID; };
    std::sort(toUpdate.begin(), toUpdate.end(), byId);
    std::sort(toDelete.begin(), toDelete.end(), byId);

    // Opened outside the transaction's try block: when this fails there is no connection to roll
    // back.
    std::unique_ptr<sql::Connection> db;
    try {
        db = ManagerDatabase::Open(FContext.DatabaseConnection());
    } catch (const std::exception& e) {
        FContext.SQLServerState(false);
        FContext.Log(QStringLiteral("[ZONE] Error occured while trying to save zones. ") +
                     QString::fromUtf8(e.what()));
        return false;
    }
    // Takes the zone id as a parameter because the points of a new zone still carry its negative
    // id.
    const auto insertPoints = [&](const QList<KastrelZonePoint>& points, int storedId) {
        FContext.Log(
            QStringLiteral("[ZONES] %1 point(s) added for zone %2.").arg(points.size()).arg(storedId));
        for (const KastrelZonePoint& point : points)
            db->exec(ManagerQueries::Query_InsertZonePoint, {{QStringLiteral("ZoneId"), storedId},
                                                             {QStringLiteral("Latitude"), point.Latitude},
                                                             {QStringLiteral("Longitude"), point.Longitude},
                                                             {QStringLiteral("Position"), point.Position}});
    };
    // Picks the points that weren't loaded. Stored points that were moved are written further
    // down.
    const auto newPoints = [&](int zoneId) {
        QList<KastrelZonePoint> fresh;
        for (const KastrelZonePoint& point : PointsOf(FPointsAfter, zoneId))
            if (!FPointsBefore.contains(point.ID))
                fresh << point;
        return fresh;
    };
    try {
        db->exec(QStringLiteral("BEGIN TRANSACTION SaveZones"));
        db->queryFirst(ManagerQueries::LockTable_Zones);
        db->queryFirst(ManagerQueries::LockTable_ZonePoints);

        FContext.Log(QStringLiteral("[ZONES] There are %1 zones to be updated.").arg(toUpdate.size()));
        for (const KastrelZone& zone : std::as_const(toUpdate)) {
            db->exec(ManagerQueries::Query_UpdateZone,
                     {{QStringLiteral("ZoneName"), zone.Name}, {QStringLiteral("ZoneId"), zone.ID}});
            insertPoints(newPoints(zone.ID), zone.ID);
        }

        FContext.Log(QStringLiteral("[ZONES] There are %1 zones to be deleted.").arg(toDelete.size()));
        for (const KastrelZone& zone : std::as_const(toDelete)) {
            const QVariantMap id{{QStringLiteral("ZoneId"), zone.ID}};
            db->exec(ManagerQueries::Query_DeleteZone, id);
            const qint64 deleted = db->exec(ManagerQueries::Query_DeleteZonePoints, id);
            // The drivers linked to the zone lose the link with it.
            db->exec(ManagerQueries::Query_DeleteZoneRelations, id);
            // A negative result from exec is logged as 0.
            FContext.Log(QStringLiteral("[ZONES] Deleted %1 point(s) of zone %2.")
                             .arg(std::max<qint64>(deleted, 0))
                             .arg(zone.ID));
        }

        FContext.Log(QStringLiteral("[ZONES] There are %1 zones to be added.").arg(toAdd.size()));
        for (const KastrelZone& zone : std::as_const(toAdd)) {
            db->exec(ManagerQueries::Query_InsertZone, {{QStringLiteral("Name"), zone.Name}});
            // Has to follow the insert directly and on the same connection, since SCOPE_IDENTITY
            // gives the last identity value inserted in the session's current scope.
            const QVariant stored =
                db->queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id")).value(0, QStringLiteral("id"));
            // Without a usable id the points would have no zone to belong to, so the throw takes
            // the whole save to the rollback.
            if (stored.isNull() || stored.toInt() <= 0)
                throw std::runtime_error("the new zone's id could not be read back");
            // The points are found by the temporary id and written with the stored one, say -1 and
            // 42.
            insertPoints(PointsOf(FPointsAfter, zone.ID), stored.toInt());
        }

        QList<KastrelZonePoint> pointsToUpdate, pointsToDelete;
        // Only points present in both copies count here; new ones have id 0 and were inserted
        // above.
        for (const KastrelZonePoint& point : std::as_const(FPointsAfter))
            if (FPointsBefore.contains(point.ID) && !(FPointsBefore.value(point.ID) == point))
                pointsToUpdate << point;
        // Points of deleted zones are listed here as well, although the zone's own point delete
        // has already run.
        for (const KastrelZonePoint& point : std::as_const(FPointsBefore)) {
            const bool kept = std::any_of(FPointsAfter.cbegin(), FPointsAfter.cend(),
                                          [&](const KastrelZonePoint& p) { return p.ID == point.ID; });
            if (!kept)
                pointsToDelete << point;
        }
        FContext.Log(
            QStringLiteral("[ZONES] There are %1 points to be updated.").arg(pointsToUpdate.size()));
        for (const KastrelZonePoint& point : std::as_const(pointsToUpdate))
            db->exec(ManagerQueries::Query_UpdateZonePoint,
                     {{QStringLiteral("ZoneId"), point.ZoneId},
                      {QStringLiteral("Latitude"), point.Latitude},
                      {QStringLiteral("Longitude"), point.Longitude},
                      {QStringLiteral("Position"), point.Position},
                      {QStringLiteral("PointId"), point.ID}});
        FContext.Log(
            QStringLiteral("[ZONES] There are %1 points to be deleted.").arg(pointsToDelete.size()));
        for (const KastrelZonePoint& point : std::as_const(pointsToDelete))
            db->exec(ManagerQueries::Query_DeleteZonePoint, {{QStringLiteral("PointId"), point.ID}});

        db->exec(QStringLiteral("COMMIT TRANSACTION SaveZones"));
        return true;
    } catch (const std::exception& e) {
        try {
            // An error may already have ended the transaction or the connection, and a rollback
            // without an open transaction would itself fail. The inner try keeps such a failure
            // from hiding the first error, which is still logged below.
            if (db->isOpen() && db->transactionCount() > 0)
                db->exec(QStringLiteral("ROLLBACK TRANSACTION SaveZones"));
        } catch (...) {
            // the connection goes with the failure; nothing was committed
        }
        FContext.Log(QStringLiteral("[ZONE] Error occured while trying to save zones. ") +
                     QString::fromUtf8(e.what()));
        return false;
    }
}
