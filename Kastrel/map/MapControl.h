#pragma once
// The map of the dispatch window: the slippy map with its six overlays (driver routes, drivers,
// objects of assigned events, guarded objects, zones, and a working overlay for dispatch zooms
// and zone points), the two zoom buttons, and the refresher that redraws quiet drivers' routes
// and takes away drivers gone silent. All of its work runs on the parent window's thread; the
// marshalled operations may be called from any thread and wait for it.

#include "DriverRoute.h"
#include "Haversine.h"
#include "MapMarkers.h"
#include "MapProviders.h"
#include "MapServices.h"
#include "ObjectLayer.h"
#include "SlippyMapWidget.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QWidget>

#include <functional>

namespace sql {
class ResultSet;
}
class ImageButton;
class QTimer;

// What the zone editor hears from the map while it draws: a clicked point offered to the zone
// being drawn (false refuses it), a polygon clicked, and a dragged point let go.
class PolygonEditListener {
public:
    virtual ~PolygonEditListener() = default;
    virtual bool OnAddPolygonPoint(const PointLatLng& point) = 0;
    virtual void OnPolygonSelect(const QString& polygonName) = 0;
    virtual void OnPolygonPointChange(double latitude, double longitude, int position) = 0;
};

class MapControl : public QWidget {
    Q_OBJECT
public:
    explicit MapControl(const MapServices& services, QWidget* parent = nullptr);
    ~MapControl() override;

    static inline const QString HistoryOverlay = QStringLiteral("History");
    static inline const QString DriversOverlay = QStringLiteral("Drivers");
    static inline const QString ObjectsOverlay = QStringLiteral("Objects");
    static inline const QString BaseObjectsOverlay = QStringLiteral("BaseObjects");
    static inline const QString ZonesOverlay = QStringLiteral("Zones");
    static inline const QString CustomZoomOverlay = QStringLiteral("CustomZoom");
    static constexpr double DefaultZoom = 16.0;
    static constexpr double MaxDispatchZoom = 16.0;
    static constexpr int RefresherIntervalMs = 500;
    static const PointLatLng DefaultPosition;

    SlippyMapWidget* MainMap() const { return FMap; }
    MapOverlay* Overlay(const QString& id) const { return FMap->Overlay(id); }
    ImageButton* ZoomPlusButton() const { return FZoomPlus; }
    ImageButton* ZoomMinusButton() const { return FZoomMinus; }

    // The window whose thread runs all map work.
    void Parent(QObject* owner) { FParent = owner; }
    QObject* ParentOwner() const { return FParent ? FParent : const_cast<MapControl*>(this); }

    // The providers the settings' index chooses from, and the tile cache (the window hands both
    // in before Start; without them the map shows no tiles).
    void SetProviders(const MapProviderList& providers) { FProviders = providers; }
    const MapProviderList& Providers() const { return FProviders; }

    void Start();
    void SetProvider();

    // The four limits, under the lock shared by all maps; any thread.
    int MaxHistoryTime() const;
    void SetMaxHistoryTime(int seconds);
    int MaxInactiveTime() const;
    void SetMaxInactiveTime(int minutes);
    bool EnabledMapRefresh() const;
    void SetEnabledMapRefresh(bool on);
    int RedrawAfter() const;
    void SetRedrawAfter(int seconds); // below 1: ignored

    // ---- Drivers and objects ----
    static QString IconNameByPriority(int priority);
    static QImage IconByPriority(int priority);
    static QColor ColorByPriority(int priority);
    void DrawDriverMarkers(const sql::ResultSet& table, int maxInactiveMinutes);
    void UpdateDriverMarker(int driverId, int priority, double latitude, double longitude,
                            const QString& driverName, float speed);
    void RemoveDriverMarker(int driverId);
    void PanToDriver(int driverId);
    void DrawObjectMarkers(const sql::ResultSet& table);
    std::shared_ptr<DriverMarker> FindDriverMarker(int driverId) const;
    std::shared_ptr<ObjectMarker> FindObjectMarker(int objectId) const;

    // ---- View ----
    void Zoom(bool in);
    void SaveLocation();
    void RestoreLocation();
    bool HasSavedLocation() const { return FSavedLocation.Zoom > 0; }
    void ApplyLocationAndSave(double latitude, double longitude, double zoom);
    void GetCurrentLocation(double& latitude, double& longitude, double& zoom) const;

    // ---- Driver routes ----
    void DrawDriverHistory(const sql::ResultSet& table);
    void UpdateDriverHistory(int driverId, const QDateTime& time, double latitude, double longitude,
                             int historyLimit);
    void UpdateDriverHistory(int driverId);
    void DeleteHistory(int driverId);
    void AddDriverToRefreshQueue(int driverId);
    HistoryManager& History() { return FHistory; }
    // The drivers queued for watching, by the time each was last queued.
    const QMap<QDateTime, QList<int>>& DriverQueue() const { return FDriverQueue; }

    // ---- Dispatch zooms ----
    void ZoomToObjectAndClosestDrivers(const OrvexObject& object, int count);
    void CenterObjectAndDriver(int objectId, int driverId);

    // ---- Guarded objects (MapControlObjects.cpp) ----
    // Who answers the layer's reads; without one the layer reads nothing and uses the stock
    // pictures.
    void SetObjectStateSource(ObjectStateSource* source) { FObjectSource = source; }
    // Loads the layer from a table with the columns Id, Latitude, Longitude, Name, Address,
    // receivernr, linenr, objectid2, status and alarms (objects at one position in
    // consecutive rows share a marker). Marshalled.
    void DrawBaseObjectMarkers(const sql::ResultSet& table);
    // The states to show from the next tick on.
    void SetObjectMarkerVisibility(const QList<TObjectState>& states);
    // Shows (with these states) or hides the layer. Marshalled.
    void ShowBaseObjectMarkers(bool show, const QList<TObjectState>& states);
    // The object's state is read again at the next tick. Marshalled.
    void AddObjectToBeUpdated(int objectId);
    // The layer's markers: shown (in the "BaseObjects" overlay) and hidden by their state.
    QList<std::shared_ptr<ObjectMarker>> ShownObjectMarkers() const;
    const QList<std::shared_ptr<ObjectMarker>>& HiddenObjectMarkers() const {
        return FHiddenObjects;
    }
    QList<TObjectState> ObjectStatesToShow() const { return FStatesToShow; }
    const QList<int>& ObjectUpdateQueue() const { return FObjectUpdateQueue; }
    bool ObjectLayerWanted() const { return FShowObjectLayer; }
    // The pictures of the last load (none before it).
    std::shared_ptr<const ObjectStateImages> ObjectImages() const { return FObjectImages; }

    // ---- Zone polygons (MapControlZones.cpp) ----
    // Each zone is a polygon of the "Zones" overlay named zone name + "_" + zone id; the
    // current one's points show as numbered markers in "CustomZoom" while it is drawn.
    static QString PolygonName(const QString& zoneName, int zoneId);
    void SetPolygonEditListener(PolygonEditListener* listener) { FPolygonListener = listener; }
    // Drawing mode: clicks add points to the current polygon, point markers can be dragged.
    // Switching it off takes the point markers away.
    void PolygonDrawingMode(bool on);
    bool InPolygonDrawingMode() const { return FPolygonDrawing; }
    // Makes the zone's polygon current (an empty one when it has none) and shows its points.
    void InitializePolygon(const QString& name, int id);
    void AddPolygon(const QString& name, int id, const QList<PointLatLng>& points);
    void DeletePolygon(const QString& name, int id);
    void RenamePolygon(const QString& oldName, const QString& newName, int id);
    void ClearPolygons();
    MapPolygonPtr CurrentPolygon() const { return FCurrentPolygon; }
    // The point marker of the current polygon under the pixel (the first one), none else.
    std::shared_ptr<GMapMarkerImage> PointMarkerAt(const QPointF& pixel) const;

    // One refresher tick (the timer calls it every 500 ms while the refresh is on).
    void RefresherTick();
    bool RefresherRunning() const;

    const MapServices& Services() const { return FServices; }

signals:
    // A zone polygon was clicked.
    void PolygonSelected(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Runs `work` on the parent's thread and waits for it; a failure is logged.
    void Invoke(const char* component, std::function<void()> work);
    QDateTime Clock() const { return FServices.Now(); }
    void LayoutZoomButtons();
    std::shared_ptr<DriverMarker> NewDriverMarker(int driverId, int priority,
                                                  const PointLatLng& position, const QString& name,
                                                  float speed);
    std::shared_ptr<ObjectMarker> NewObjectMarker(int objectId, const PointLatLng& position,
                                                  const QString& name, const QString& number,
                                                  const QString& address);
    void ObjectLayerTick();
    // The layer's steps (MapControlObjects.cpp).
    void LoadObjectLayer(const sql::ResultSet& table);
    void UpdateObjectStateImages();
    bool BelongsShown(const ObjectMarker& marker) const;
    void CheckObjectAlarms();
    void ApplyObjectVisibility();
    void UpdateObjectStates();
    int ObjectMarkerCount() const;
    // Zone drawing (MapControlZones.cpp).
    void ConnectPolygonMouse();
    void SetPolygonMarkers();
    void MakeCurrentPolygon(const MapPolygonPtr& polygon, bool zoomToPoints);
    // Trims the driver's points to the history duration and shows what is left; with
    // `onlyIfTrimmed` an untouched route is left as it is drawn.
    void SyncRoute(int driverId, bool onlyIfTrimmed);

    MapServices FServices;
    SlippyMapWidget* FMap;
    ImageButton* FZoomPlus;
    ImageButton* FZoomMinus;
    QTimer* FRefresher;
    QObject* FParent = nullptr;
    MapProviderList FProviders;

    int FMaxHistoryTime = 0;  // seconds
    int FMaxInactiveTime = 0; // minutes; 0: never
    bool FEnabledMapRefresh = true;
    int FRedrawAfter = 2; // seconds

    struct SavedLocation {
        double Latitude = 0.0;
        double Longitude = 0.0;
        double Zoom = 0.0;
    } FSavedLocation;

    QMap<QDateTime, QList<int>> FDriverQueue;
    QHash<int, QDateTime> FDriverQueueIndex;
    HistoryManager FHistory;

    // The guarded-object layer.
    ObjectStateSource* FObjectSource = nullptr;
    QList<std::shared_ptr<ObjectMarker>> FHiddenObjects;
    QList<TObjectState> FStatesToShow;
    bool FObjectVisibilityUpdate = false;
    bool FShowObjectLayer = false;
    QDateTime FLastFullObjectRefresh; // none: never
    QList<int> FObjectUpdateQueue;
    std::shared_ptr<const ObjectStateImages> FObjectImages;

    // Zone drawing.
    PolygonEditListener* FPolygonListener = nullptr;
    bool FPolygonDrawing = false;
    MapPolygonPtr FCurrentPolygon;
    std::shared_ptr<GMapMarkerImage> FPickedPoint;
    bool FMouseDown = false;
    bool FDraggingPoint = false;
};
