#pragma once
// The zone editor of the dispatch window: the zones and their points as loaded and as edited,
// the zone grid (name editable), and the save that writes the difference in one transaction.
// It tells the map what to draw through its signals and hears the map's clicks as its
// PolygonEditListener; the window connects the two while it is in the zone-drawing mode.
//
// A zone added here has a negative id until it is saved: the database gives it its id, which
// is read back after its insert, so a new zone never takes the id of a deleted one.

#include "MapControl.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class ManagerContext;
class QStandardItemModel;
class QTableView;

struct KastrelZone {
    int ID = 0;
    bool Selected = false;
    QString Name;
    int PointCount = 0;
    bool operator==(const KastrelZone&) const = default;
};

struct KastrelZonePoint {
    int ID = 0; // 0: not stored yet
    int ZoneId = 0;
    double Latitude = 0.0;
    double Longitude = 0.0;
    int Position = 0; // from 1, in the zone's polygon
    bool operator==(const KastrelZonePoint&) const = default;
};

class KastrelZoneManager : public QObject, public PolygonEditListener {
    Q_OBJECT
public:
    explicit KastrelZoneManager(ManagerContext& context, QObject* parent = nullptr);
    ~KastrelZoneManager() override;

    void SetListGrid(QTableView* grid);
    QTableView* ListGrid() const { return FGrid; }
    void LoadZoneList();
    void AddZone();
    void DeleteZone();
    // Writes the changes in one transaction; false (and nothing written) when it failed.
    bool SaveZones();
    // Selects the grid row of the zone the polygon stands for.
    void SelectZone(const QString& polygonName);
    void SelectZone(const QString& name, int id);
    bool AddPoint(const PointLatLng& point);
    void SetPointLocation(double latitude, double longitude, int position);
    // Leaves the grid and forgets everything.
    void Dispose();

    const QList<KastrelZone>& Zones() const { return FZonesAfter; }
    const QList<KastrelZonePoint>& Points() const { return FPointsAfter; }

    // PolygonEditListener: the map's clicks while it draws.
    bool OnAddPolygonPoint(const PointLatLng& point) override { return AddPoint(point); }
    void OnPolygonSelect(const QString& polygonName) override { SelectZone(polygonName); }
    void OnPolygonPointChange(double latitude, double longitude, int position) override {
        SetPointLocation(latitude, longitude, position);
    }

signals:
    // The zone's polygon becomes the current one (made empty when it has none).
    void ZoneAdded(const QString& name, int id);
    void ZoneRenamed(const QString& oldName, const QString& newName, int id);
    void ZoneDeleted(const QString& name, int id);
    void ZoneLoaded(const QString& name, int id, const QList<PointLatLng>& points);

private:
    int SelectedRow() const;
    void ShowZones();
    void NameEdited(int row);
    QList<KastrelZonePoint> PointsOf(const QList<KastrelZonePoint>& points, int zoneId) const;

    ManagerContext& FContext;
    QTableView* FGrid = nullptr;
    QStandardItemModel* FModel;
    bool FFilling = false;
    QHash<int, KastrelZone> FZonesBefore;
    QHash<int, KastrelZonePoint> FPointsBefore;
    QList<KastrelZone> FZonesAfter;
    QList<KastrelZonePoint> FPointsAfter;
    QList<QMetaObject::Connection> FGridConnections;
};
