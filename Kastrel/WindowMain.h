#pragma once
// The dispatch window. For now the shell that the entry points drive: modes, readiness, the
// two connection indicators, hiding on close, the map and the states dialog; the driver and
// event grids come with their tables.

#include "Haversine.h"
#include "ManagerMessages.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QWidget>

#include <optional>

class MapControl;
class QLabel;
class QMenuBar;

enum class ManagerMode : uint8_t {
    None = 0,
    Free = 1,
    DriverSelection = 2,
    ZoomToDriver = 3,
    ZoomToObject = 4,
    ZoomToObjectAndDriver = 5,
    DrawZone = 6,
};

class WindowMain : public QWidget {
    Q_OBJECT
public:
    explicit WindowMain(QWidget* parent = nullptr);

    bool Ready() const;
    void SetReady(bool ready);

    void SetManagerMode(ManagerMode mode);
    void SetMapLocation(double latitude, double longitude, double zoom);
    void StartStatusTimer() {}
    void StopStatusTimer() {}
    // Each opening starts the map's refresher again (closing stopped it).
    void StartMap();
    void Stop();
    void DeleteAllMessages() {}

    MapControl* MainMap() const { return FMainMap; }

    // Reactions to the manager server, on the window's thread. For now they keep the map:
    // driver markers from the active driver list, the objects of assigned events, and the
    // drivers' routes; the grids that show the same tables come with them.
    void RefreshActiveDriverTable();
    void RefreshAssignedEventsTable();
    void RefreshDriverHistory();
    void ActiveDriverListVisualRefresh() {}
    void GPSChange(const ManagerMessages::DriverGPSChanged& message);
    void HandleAssignEvent(const ManagerMessages::AssignEvent&) {}
    void HandleOwnership(const ManagerMessages::OwnershipRequest&) {}
    void HandleObjectCoorinatesResponse(const ManagerMessages::SetObjectCoordinatesResponse&) {}
    void DisplayTimeoutMessage(const ManagerMessages::StateTimeout&) {}
    void DisplayStateRequestMessage(const ManagerMessages::StateRequest&) {}
    void DisplayFinishConfrimMessage(const ManagerMessages::RPCConfirmFinish&) {}
    void HandleCancelStateRequest(const ManagerMessages::CancelStateRequest&) {}

    void SetBaseObjectMarkerQuery(const QString& query);
    QString BaseObjectMarkerQuery() const;
    void ShowObjectsOnMap() {}
    void UpdateObjectMarkerState(int objectId) { FLastObjectStateChange = objectId; }
    int LastObjectStateChange() const { return FLastObjectStateChange; }

    bool ServerStatus() const { return FServerStatus; }
    void SetServerStatus(bool on);
    bool SQLStatus() const { return FSQLStatus; }
    void SetSQLStatus(bool on);

    // The "States" item of the Manage menu: the states dialog, and StateListChanged to the
    // manager server when it saved something.
    void ManageStates();
    QMenuBar* MenuBar() const { return FMenuBar; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    mutable QMutex FCS; // guards FReady and FBaseObjectMarkerQuery
    bool FReady = false;
    QString FBaseObjectMarkerQuery;
    bool FServerStatus = false;
    bool FSQLStatus = false;
    int FLastObjectStateChange = 0;
    QLabel* FServerStatusImg;
    QLabel* FSqlStatusImg;
    QMenuBar* FMenuBar;
    MapControl* FMainMap;
    // The alarm event's object while a driver is picked for it, and when the map last zoomed
    // to it and its nearest drivers.
    std::optional<OrvexObject> FZoomingObject;
    QDateTime FLastZoomingTime;
    QHash<int, int> FDriverPriority; // driver id -> priority of his state, from the driver list

    void BuildMap();
    void ZoomToEventObject();
};
