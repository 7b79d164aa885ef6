#pragma once
// The dispatch window: the map of the patrol drivers beside the driver table and the lists of
// assigned and queued events, the two connection indicators, the menus, and the modes in which
// the operator works freely, picks a driver for an alarm event of the main program, follows a
// driver to an event's object or edits zones. There is one window per process; closing only
// hides it.
//
// All of its work runs on the host's user-interface thread; the operations other threads may
// call pass their work there through the context's InvokeThis.

#include "Haversine.h"
#include "ManagerConfig.h"
#include "ManagerDatabase.h"
#include "ManagerMessages.h"
#include "ManagerMode.h"
#include "MessagePopups.h"
#include "ObjectLayer.h"
#include "Questions.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DriverListModel;
class KastrelZoneManager;
class ImageButton;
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
class UserMessageItem;
namespace sql {
class Connection;
}

class ManagerContext;

class WindowMain : public QWidget, public ObjectStateSource {
    Q_OBJECT
public:
    static constexpr int MapZoomingInterval = 5; // seconds

    explicit WindowMain(ManagerContext& context, QWidget* parent = nullptr);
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

    MapControl* MainMap() const { return FMainMap; }
    QMenuBar* MenuBar() const { return FMenuBar; }
    // How often positions zoom the map to the event's object again while a driver is picked
    // (ms; MapZoomingInterval seconds unless a test shortens it).
    void SetMapZoomingInterval(int ms) { FMapZoomingIntervalMs = ms; }

    // ---- The driver table and the drivers' positions ----
    void RefreshActiveDriverTable();
    void RefreshAssignedEventsTable();
    void RefreshDriverHistory();
    void ActiveDriverListVisualRefresh();
    // The queued events of the selected driver.
    void LoadPendingEvents();
    void GPSChange(const ManagerMessages::DriverGPSChanged& message);
    // Positions from the link: each driver's last one is applied once the messages at hand
    // are through (one row, marker and route update per driver however many came); the
    // earlier ones still join his route.
    void QueueGPSChange(const ManagerMessages::DriverGPSChanged& message);
    // Positions folded into a later one of the same driver so far.
    int FoldedPositions() const { return FFoldedPositions; }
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

    // ---- Assigned events, ownership and finishing (WindowMainEvents.cpp) ----
    QTableView* AssignedGrid() const { return FAssignedGrid; }
    QTableView* PendingGrid() const { return FPendingGrid; }
    ResultSetModel* AssignedEvents() const { return FAssignedModel; }
    ResultSetModel* PendingEvents() const { return FPendingModel; }
    QSet<int> OwnedDrivers() const { return FOwnedDrivers; }
    // A driver message was clicked: the window asks for that driver.
    void TryTakeOwnership(int driverId);
    void HandleOwnership(const ManagerMessages::OwnershipRequest& answer);
    // "Cancel" of the active list (pending false) or of the queued list (pending true).
    void CancelEvent(bool pending);
    // "Finish early" of the active list.
    void FinishEarly();
    // "Set object coordinates".
    void SetObjectCoordinates();
    void
    HandleObjectCoorinatesResponse(const ManagerMessages::SetObjectCoordinatesResponse& answer);
    // The two answers of a driver's completion popup.
    void FinishConfirmed(UserMessageItem* item);
    void FinishDenied(UserMessageItem* item);
    // The early-finish popup while it is open.
    ConfirmFinishMessageFrm* EarlyFinishPopup() const { return FUnassignForm; }

    // ---- Driver messages (WindowMainMessages.cpp) ----
    void DisplayTimeoutMessage(const ManagerMessages::StateTimeout& message);
    void DisplayStateRequestMessage(const ManagerMessages::StateRequest& message);
    void DisplayFinishConfrimMessage(const ManagerMessages::RPCConfirmFinish& message);
    void HandleCancelStateRequest(const ManagerMessages::CancelStateRequest& message);
    void DeleteAllMessagesFrom(int driverId);
    void DeleteAllMessages();
    const QList<UserMessageItem*>& UserMessages() const { return FUserMessages; }
    QWidget* MessageHolder() const { return FMessageHolder; }
    // The items the strip holds, from the left.
    QList<UserMessageItem*> DockedMessages() const { return FDocked; }

    // Who answers the operator's yes-or-no questions: message boxes unless a test answers.
    void SetQuestions(Questions* questions);

    // ---- Guarded objects on the map (WindowMainObjects.cpp) ----
    void SetBaseObjectMarkerQuery(const QString& query);
    QString BaseObjectMarkerQuery() const;
    // Loads the object markers from the current object query (switching the markers on first).
    void ShowObjectsOnMap();
    // "All": the query of every object with coordinates.
    void ShowAllObjects();
    // The main program reports the object's state changed: the map reads it at its next tick.
    void UpdateObjectMarkerState(int objectId);
    int LastObjectStateChange() const { return FLastObjectStateChange; }
    bool ShowingBaseObjectMarkers() const { return FShowBaseObjectMarkers; }
    // The states of the ticked filters: alarms, closed, opened, unknown.
    QList<TObjectState> VisibleObjectStates() const;
    // The layer's reads, each on the window's session; a failed read is logged and empty.
    QList<int> OnRequestObjectAlarms() override;
    ObjectStateReadings OnRequestObjectStates(const QList<int>& ids) override;
    ObjectStateReadings OnRequestSimplifiedObjectStates() override;
    QList<int> OnRequestObjectStateColors() override;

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
    void ManageNotes();
    // The drivers dialog; a save that changed drivers is announced to the manager server.
    void ManageDrivers();
    // ---- Zones (WindowMainZones.cpp) ----
    // The zone editor while the window draws zones (none otherwise).
    KastrelZoneManager* ZoneEditor() const { return FZoneEditor.get(); }
    QTableView* ZoneGrid() const { return FZoneGrid; }
    // "Save" of the zones page: the changes written, back to free mode, the manager server told.
    void SaveZonesAndLeave();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks the operator the question of `textKey`, captioned by `captionKey`.
    bool AskYesNo(const QString& textKey, const QString& captionKey);
    // Building (WindowMain.cpp)
    void BuildMenus();
    // The object-marker bar and the object menus' behaviour (WindowMainObjects.cpp).
    void BuildObjectBar(QWidget* bar);
    void ConnectObjectMenus();
    void OpenObjectFilter();
    void MarkersBoxChanged(bool on);
    void ToggleBaseObjectMarkers();
    void ManageCheckStates();
    ObjectStateReadings ReadObjectStates(const QString& statement, const QString& ids);
    void EnterZoneDrawing();
    void LeaveZoneDrawing();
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
    // False when the link is down (the message is dropped).
    bool SendToServer(const ManagerMessage& message);
    // A box with one OK button that does not hold up the window's thread.
    void ShowMessage(const QString& textKey, const QString& captionKey, int icon);
    void ShowMessageText(const QString& text, const QString& captionKey, int icon);
    // A connection of the window's own; the database indicator shows the outcome.
    // The window's kept database session, opened (or reopened with changed settings) first;
    // throws when it cannot be opened.
    ManagerDatabase::KeptConnection* SQLConnect();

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
    void ApplyQueuedPositions();
    // The selected assigned event's object and driver.
    std::optional<QPair<int, int>> SelectedAssignedEvent() const;

    // Assigned events (WindowMainEvents.cpp)
    void ApplyEventColumns();
    void ApplyEventWeights(QTableView* grid);
    void AssignedRowDoubleClicked();
    void SendOwnership(int driverId, bool allowed, ManagerMessages::Operation operation,
                       ManagerMessages::OwneshipType type);
    void SendUnassignAndNote(int driverId, int assignmentId, int orvexId,
                             ManagerMessages::GenerateEventNote::NoteType kind);
    void CarryOutCancellation(int driverId);
    void OpenEarlyFinish(int driverId);
    void EarlyFinishConfirmed(bool finishInOrvex);
    void ReleaseDriver(int driverId);
    // Assignments of the alarm event held by other drivers; none when it cannot be read.
    std::optional<int> OtherDriversOnEvent(int driverId, int orvexId);

    // Driver messages (WindowMainMessages.cpp)
    void DisplayMessage(const ManagerMessages::CommonMessage& message, MessageType type);
    void RemoveMessageItem(UserMessageItem* item);
    void DockMessage(UserMessageItem* item);
    void UndockMessage(UserMessageItem* item);
    void AnswerStateRequest(UserMessageItem* item, bool allowed);

    // Assigning (WindowMainAssign.cpp)
    void ZoomToEventObject();
    std::optional<OrvexObject> GetOrvexObject(int eventId);
    void AssignDriverAt(int row);

    QHash<int, ManagerMessages::DriverGPSChanged> FQueuedPositions;
    QList<int> FQueuedDrivers; // in the order their first position came
    bool FPositionsPosted = false;
    int FFoldedPositions = 0;

    ManagerContext& FContext;
    std::unique_ptr<Questions> FOwnQuestions;
    Questions* FQuestions;

    mutable QMutex FCS; // guards FReady and FBaseObjectMarkerQuery
    bool FReady = false;
    QString FBaseObjectMarkerQuery;
    int FLastObjectStateChange = 0;
    bool FShowBaseObjectMarkers = false;
    // One state filter: its menu item and the bar's button mirroring it.
    struct StateFilter {
        TObjectState State;
        QAction* Item = nullptr;
        ImageButton* Button = nullptr;
    };
    QList<StateFilter> FStateFilters; // alarms, closed, opened, unknown
    QAction* FUseObjectFilterItem = nullptr;
    QAction* FShowAllObjectsItem = nullptr;
    QAction* FShowMarkersItem = nullptr;
    QCheckBox* FShowMarkersChk = nullptr;
    std::unique_ptr<KastrelZoneManager> FZoneEditor;

    bool FShown = false;
    bool FServerStatus = false;
    bool FSQLStatus = false;
    ManagerDatabase::KeptConnection FDatabase;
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
    QMenu* FAssignedMenu;
    QMenu* FPendingMenu;
    QPushButton* FSetCoordinates;
    DriverListModel* FDriverModel;
    ResultSetModel* FPendingModel;
    ResultSetModel* FAssignedModel;
    QSet<int> FOwnedDrivers;

    // Ownership requests sent and not yet answered; an answer that matches none changes
    // nothing.
    struct OwnershipAsk {
        int DriverID;
        ManagerMessages::Operation PendingOperation;
        ManagerMessages::OwneshipType RequestType;
        bool operator==(const OwnershipAsk&) const = default;
    };
    QList<OwnershipAsk> FOwnershipRequests;
    // The cancellation waiting for its driver's ownership.
    struct EventCancellation {
        int DriverID = 0;
        int AssignmentID = 0;
        int OrvexID = 0;
        ManagerMessages::GenerateEventNote::NoteType NoteKind{};
    };
    std::optional<EventCancellation> FEventCancellationDetails;
    // The early finish waiting for its driver's ownership, as the operator chose it.
    struct EarlyFinish {
        int DriverID = 0;
        int AssignmentID = 0;
        int OrvexID = 0;
        QString DriverName;
    };
    std::optional<EarlyFinish> FEarlyFinishRequest;
    std::optional<EarlyFinish> FEarlyFinishShown;
    QPointer<ConfirmFinishMessageFrm> FUnassignForm;
    int FCoordinateRequests = 0;

    QList<UserMessageItem*> FUserMessages;
    QList<UserMessageItem*> FDocked;

    // The alarm event's object while a driver is picked for it, the event it belongs to, and
    // when the map last zoomed to it and its nearest drivers.
    std::optional<OrvexObject> FZoomingObject;
    int FZoomingEventId = -1;
    QDateTime FLastZoomingTime;
    int FMapZoomingIntervalMs;
    // Assignments sent and not yet answered: driver id and alarm event id.
    QList<QPair<int, int>> FAssignRequests;
};
