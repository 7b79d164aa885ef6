#pragma once
// The dispatch window: the map of the patrol drivers beside the driver table and the lists of
// assigned and queued events, the two connection indicators, the menus, and the modes in which
// the operator works freely, picks a driver for an alarm event of the main program, follows a
// driver to an event's object or edits zones. There is one window per process; closing only
// hides it.
//
// All of its work runs on the host's user-interface thread; the operations other threads may
// call pass their work there through ManagerClass::InvokeThis.

#include "Haversine.h"
#include "ManagerConfig.h"
#include "ManagerMessages.h"
#include "ManagerMode.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class DriverListModel;
class MapControl;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QMessageBox;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class ResultSetModel;
namespace sql {
class Connection;
}

class WindowMain : public QWidget {
    Q_OBJECT
public:
    explicit WindowMain(QWidget* parent = nullptr);
    ~WindowMain() override;

    bool Ready() const;
    void SetReady(bool ready);

    // ---- Modes and lifecycle ----
    void SetManagerMode(ManagerMode mode);
    // An opening's work once the database answered its probe: the mode it asked for, the
    // tables and the drivers' routes.
    void OpenedWithDatabase(ManagerMode mode);
    void SetMapLocation(double latitude, double longitude, double zoom);
    void StartStatusTimer();
    void StopStatusTimer();
    bool StatusTimerRunning() const;
    // Each opening starts the map's refresher again (closing stopped it).
    void StartMap();
    void Stop();
    void DeleteAllMessages() {}

    MapControl* MainMap() const { return FMainMap; }
    QMenuBar* MenuBar() const { return FMenuBar; }

    // ---- The driver table and the drivers' positions ----
    void RefreshActiveDriverTable();
    void RefreshAssignedEventsTable();
    void RefreshDriverHistory();
    void ActiveDriverListVisualRefresh();
    // The queued events of the selected driver.
    void LoadPendingEvents();
    void GPSChange(const ManagerMessages::DriverGPSChanged& message);
    // The id of the driver grid's selected row, 0 when none is selected.
    int SelectedDriverId() const;
    DriverListModel* DriverList() const { return FDriverModel; }
    QTableView* DriverGrid() const { return FDriverGrid; }

    // ---- Assigning a driver to the alarm event ----
    // The checks before an assignment is sent; a refusal has told the operator why.
    bool CanAssignEvent(int driverId);
    // "Assign": the selected driver, or the operator is asked to select one.
    void AssignSelectedDriver();
    void HandleAssignEvent(const ManagerMessages::AssignEvent& answer);

    // The reactions of the assigned-events list and the driver messages; they come with them.
    void HandleOwnership(const ManagerMessages::OwnershipRequest&) {}
    void HandleObjectCoorinatesResponse(const ManagerMessages::SetObjectCoordinatesResponse&) {}
    void DisplayTimeoutMessage(const ManagerMessages::StateTimeout&) {}
    void DisplayStateRequestMessage(const ManagerMessages::StateRequest&) {}
    void DisplayFinishConfrimMessage(const ManagerMessages::RPCConfirmFinish&) {}
    void HandleCancelStateRequest(const ManagerMessages::CancelStateRequest&) {}

    // ---- Object markers ----
    void SetBaseObjectMarkerQuery(const QString& query);
    QString BaseObjectMarkerQuery() const;
    void ShowObjectsOnMap() {}
    void UpdateObjectMarkerState(int objectId) { FLastObjectStateChange = objectId; }
    int LastObjectStateChange() const { return FLastObjectStateChange; }

    // ---- Connection indicators ----
    bool ServerStatus() const { return FServerStatus; }
    void SetServerStatus(bool on);
    bool SQLStatus() const { return FSQLStatus; }
    void SetSQLStatus(bool on);
    // The picture phases: 0 and 1 alternate while a connection is lost, 2 while it is up.
    int ServerPhase() const { return FServerPhase; }
    int SQLPhase() const { return FSQLPhase; }

    // ---- Menu actions ----
    void Refresh();
    void OpenSettings();
    // The confirmed settings: compared with the current ones, saved, acted on, and what they
    // change reloaded.
    void ApplySettings(const ManagerConfig& edited);
    void ManageStates();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (WindowMain.cpp)
    void BuildMenus();
    QWidget* BuildStatusPanel();
    QWidget* BuildDriversAndEventsPage();
    QWidget* BuildZonesPage();
    void BuildMap();
    void UpdateTitle();
    void UpdateIndicators();
    void ShowIndicator(QLabel* label, const QString& hintPrefix, int phase);
    void Retranslate();
    void OnEscape();
    void SwitchMode(ManagerMode mode);
    void LeaveMode(ManagerMode mode);
    bool EnterMode(ManagerMode mode);
    void SendToServer(const ManagerMessage& message);
    // A box with one OK button that does not hold up the window's thread.
    void ShowMessage(const QString& textKey, const QString& captionKey, int icon);
    // A connection of the window's own; the database indicator shows the outcome.
    std::unique_ptr<sql::Connection> SQLConnect();

    // The driver table (WindowMainDrivers.cpp)
    void ReloadDriverTable();
    int FreeDriversWithoutEvent();
    void ApplyDriverColumns();
    void ApplyColumnWeights();
    int SelectedDriverRow() const;
    void SelectDriver(int driverId);
    void DriverCellClicked();
    void DriverRowDoubleClicked(int row);
    void PanToSelectedDriver(bool requireAutoPan);
    void MoveDriverRow(int step);
    void ApplyPosition(const ManagerMessages::DriverGPSChanged& message);
    // The selected assigned event's object and driver.
    std::optional<QPair<int, int>> SelectedAssignedEvent() const;

    // Assigning (WindowMainAssign.cpp)
    void ZoomToEventObject();
    std::optional<OrvexObject> GetOrvexObject(int eventId);
    void AssignDriverAt(int row);

    mutable QMutex FCS; // guards FReady and FBaseObjectMarkerQuery
    bool FReady = false;
    QString FBaseObjectMarkerQuery;
    int FLastObjectStateChange = 0;

    bool FShown = false;
    bool FServerStatus = false;
    bool FSQLStatus = false;
    int FServerPhase = 0;
    int FSQLPhase = 0;
    QTimer* FStatusTimer;
    QTimer* FDriverListChangedTimer;

    QMenuBar* FMenuBar;
    QLabel* FServerStatusImg;
    QLabel* FSqlStatusImg;
    MapControl* FMainMap;
    QTabWidget* FRightContainer;
    QWidget* FDriversAndEventsPage;
    QWidget* FZonesPage;
    QCheckBox* FAutoPan;
    QPushButton* FAssignButton;
    QTableView* FDriverGrid;
    QTableView* FPendingGrid;
    QTableView* FAssignedGrid;
    QTableView* FZoneGrid;
    QWidget* FMessageHolder;
    DriverListModel* FDriverModel;
    ResultSetModel* FPendingModel;
    ResultSetModel* FAssignedModel;
    QSet<int> FOwnedDrivers;

    // The alarm event's object while a driver is picked for it, the event it belongs to, and
    // when the map last zoomed to it and its nearest drivers.
    std::optional<OrvexObject> FZoomingObject;
    int FZoomingEventId = -1;
    QDateTime FLastZoomingTime;
    // Assignments sent and not yet answered: driver id and alarm event id.
    QList<QPair<int, int>> FAssignRequests;
};
