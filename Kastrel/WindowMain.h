#pragma once
// The dispatch window. For now the shell that the entry points drive: modes, readiness, the
// two connection indicators, hiding on close; its panes come with the map and driver tables.

#include "ManagerMessages.h"

#include <QMutex>
#include <QString>
#include <QWidget>

class QLabel;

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
    void Stop() { StopStatusTimer(); }
    void DeleteAllMessages() {}

    // Reactions to the manager server, on the window's thread; the panes that carry them out
    // (driver table, assignment, assigned events, driver messages) fill these in.
    void RefreshActiveDriverTable() {}
    void RefreshAssignedEventsTable() {}
    void ActiveDriverListVisualRefresh() {}
    void GPSChange(const ManagerMessages::DriverGPSChanged&) {}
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    mutable QMutex FCS; // guards FReady and FBaseObjectMarkerQuery
    bool FReady = false;
    QString FBaseObjectMarkerQuery;
    bool FServerStatus = false;
    bool FSQLStatus = false;
    int FLastObjectStateChange = 0;
    QLabel* FServerStatusImg;
    QLabel* FSqlStatusImg;
};
