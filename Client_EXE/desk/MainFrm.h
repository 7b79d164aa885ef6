#pragma once

#include "AboutDialog.h"
#include "AlarmStateHandler.h"
#include "DeskClock.h"
#include "DictionaryDialogs.h"
#include "DisableEventDialog.h"
#include "EventRowDelegate.h"
#include "EventsExamplesDialog.h"
#include "FormState.h"
#include "GeneratedEventsExamplesDialog.h"
#include "GroupableEventsExamplesDialog.h"
#include "ObjectFilterFrame.h"
#include "ObjectsTab.h"
#include "OpenCloseSettings.h"
#include "OptionsDialog.h"
#include "ReactionsDialog.h"
#include "DriverListDialog.h"
#include "ShortcutList.h"
#include "ShortcutsDialog.h"
#include "StartupUi.h"
#include "TechniciansDialog.h"
#include "StationLink.h"
#include "SpecialStateDialog.h"
#include "SummerWinterTimeDialog.h"
#include "TestTimeDialog.h"
#include "UsersDialog.h"
#include "Wiring.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMutex>
#include <QTimer>

#include <memory>

namespace Ui {
class TMainFrm;
}
class ILoginDialog;
class TReconnection;
class TSession;
class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class TAlarmStateBanner;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class TEventGrid;
class TEventRoad;
class TEventsControlDM;
class TDeskMap;
class TInfoStackPanel;
class IPatrolWindow;
struct TForwardInfo;

// The operator's working desk: event lists, the event card and the main menu. It answers its
// grids' questions beyond the rows itself.
class TMainFrm : public QMainWindow, public IShortcutCommands, private IGridPaintFacts {
    Q_OBJECT
public:
    // The window logs the session's operator in and out and follows his rights.
    explicit TMainFrm(TSession& session, QWidget* parent = nullptr,
                      TEventsControlDM* events = nullptr);
    ~TMainFrm() override;

    // The window's set-up once the data modules exist: the connection bootstrap and what
    // follows it. False when the program is being ended (nothing further is set up).
    bool FormCreate();
    // Looks for a monitoring server on the network (then the manual dialogs).
    bool DiscoverServers();

    // The start-up's questions and the program's end, for the connection start-up.
    TPort<IStartupUi> Startup{"MainFrm.Startup"};
    // The log-in dialog of the log-in loop.
    TPort<ILoginDialog> Login{"MainFrm.Login"};
    // The reconnection: once it counts the connections as ready, an activation asks for the
    // log-in and the window's end closes the database.
    TPort<TReconnection> Reconnection{"MainFrm.Reconnection"};
    // The patrol-dispatch binding (shut down when closing or logging out once opened).
    TPort<IPatrolWindow> Navigator{"MainFrm.Navigator"};
    // The test-time dialog of a late test event.
    TPort<ITestTimeDialog> TestTimeDialog{"MainFrm.TestTimeDialog"};
    // The object search frame of the objects tab.
    TPort<IObjectFilterFrame> ObjectFilter{"MainFrm.ObjectFilter"};
    // The users, user groups and permissions dialog of the File menu.
    TPort<IUsersDialog> UsersDialog{"MainFrm.UsersDialog"};
    // The small dictionaries of the Data menu (destinations, object types, note templates,
    // holidays, retranslators); their items are shown while it is connected.
    TPort<IDictionaryDialogs> DictionaryDialogs{"MainFrm.DictionaryDialogs"};
    // The technicians dialog of the File menu (shown while connected, enabled with code 21).
    TPort<ITechniciansDialog> TechniciansDialog{"MainFrm.TechniciansDialog"};
    // The Data menu's reactions dictionary and summer/winter time switch; the Help menu's About.
    TPort<IReactionsDialog> ReactionsDialog{"MainFrm.ReactionsDialog"};
    TPort<ISummerWinterTimeDialog> SummerWinterTimeDialog{"MainFrm.SummerWinterTimeDialog"};
    TPort<IAboutDialog> AboutDialog{"MainFrm.AboutDialog"};
    // The Configuration menu's options dialog (shown with code 0 or 1 while connected).
    TPort<IOptionsDialog> OptionsDialog{"MainFrm.OptionsDialog"};
    // The Configuration menu's keyboard shortcuts.
    TPort<IShortcutsDialog> ShortcutsDialog{"MainFrm.ShortcutsDialog"};
    // The Data menu's template lists: event descriptions, groupable events and generated events.
    TPort<IEventsExamplesDialog> EventsExamplesDialog{"MainFrm.EventsExamplesDialog"};
    TPort<IGroupableEventsExamplesDialog> GroupableEventsExamplesDialog{
        "MainFrm.GroupableEventsExamplesDialog"};
    TPort<IGeneratedEventsExamplesDialog> GeneratedEventsExamplesDialog{
        "MainFrm.GeneratedEventsExamplesDialog"};
    // The Data menu's patrol drivers list.
    TPort<IDriverListDialog> DriverListDialog{"MainFrm.DriverListDialog"};
    // The temporary special state of the event card's S button.
    TPort<ISpecialStateDialog> SpecialStateDialog{"MainFrm.SpecialStateDialog"};
    // Reports menu "EventsReportMmi" (enabled with permission 4); the program connects it to
    // the event report window.
    QAction* EventsReportMmi = nullptr;
    // The object list frame of the objects tab.
    TPort<IObjectsTab> ObjectsTab{"MainFrm.ObjectsTab"};
    // The dialog of the card's D button: disables the open event's code for its object.
    TPort<IDisableEventDialog> DisableEventDialog{"MainFrm.DisableEventDialog"};
    // The alarm-state counter the grids and the card's banner ask.
    TPort<TAlarmStateHandler> AlarmStates{"MainFrm.AlarmStates"};
    // The program is being ended by a connection dialog: closing asks nothing.
    bool ForceClose = false;
    // A close question is being handled / the operator confirmed closing (read by the log-in
    // loop).
    bool CloseQueryRunning = false;
    bool ClosingConfirmed = false;
    // The wall clock of the refresh stamp and the clock tick's system-time watch (nullptr:
    // the workstation's).
    void SetClock(const IDeskClock* clock) { FClock = clock; }
    // The program's connection module, server clock, station data and command table.
    void UseLink(const TStationLink& link) { FLink = link; }
    const TStationLink& Link() const { return FLink; }
    QDateTime Now() const;
    // The card's state on this desk (the event module's; the window's own without one).
    TDeskFormState& Form() const;

    // ---- the registered messages: any thread may post them; they run queued on the
    // window's thread ----
    void PostFreePanel(QWidget* panel);

    // ---- shell ----
    void FormActivate();
    void LoginLoop();
    bool FormCloseQuery();
    void FormClose();
    void ExitMmiClick() { close(); }
    void ShutDownNavigator();
    // File menu "LogOutMmi": refused while an event is open, else asked, then the log-in loop.
    void LogOutMmiClick();
    // File menu "UsersMmi" (shown with code 0): the users dialog.
    void UsersMmiClick();
    // File menu "techniciansMmi" (enabled with code 21): the technicians dialog.
    void techniciansMmiClick();
    // A Data menu dictionary: its window, then the object list's lookup lists when asked and
    // the commit of a transaction left open on the main connection.
    void DictionaryMmiClick(void (IDictionaryDialogs::*show)(), bool refreshLists);
    // Data menu "ReactionsMmi" and "SummerWinterTimeMmi", Help menu "AboutMmi" (always shown).
    void ReactionsMmiClick();
    void SummerWinterTimeMmiClick();
    void AboutMmiClick();
    // Configuration menu "OptionsMmi": the options dialog.
    void OptionsMmiClick();
    // Configuration menu "ShortcutsMmi" (always shown): the keyboard shortcuts.
    void ShortcutsMmiClick();
    // Shows the Configuration menu while one of its items is shown.
    void ShowConfigurationMenu();
    // ---- keyboard commands (MainFrmShortcuts.cpp) ----
    // The command of a configured key (ids 1-53; any other does nothing). With a modal window
    // open only 9, 13 (closes it) and 42 are taken; the other keys stay the modal window's.
    bool TakesShortcut(int id) const override;
    void ExecuteShortcut(int id) override;
    // Data menu "EventsExamplesMmi": the event-description templates; afterwards the card's
    // lookup lists are read again and an open transaction of the main connection ends.
    void EventsExamplesMmiClick();
    // Data menu "GroupableEventsExamplesMmi": the groupable-events templates; afterwards the
    // card's lookup lists are read again and an open transaction of the main connection ends.
    void GroupableEventsExamplesMmiClick();
    // Data menu "GeneratedEventsExamplesMmi": the generated-events templates, shown with the
    // desk's state set to Settings; then as above.
    void GeneratedEventsExamplesMmiClick();
    // Data menu "DriverListMmi": the patrol drivers' list, shown with the desk's state set to
    // Settings.
    void DriverListMmiClick();
    void ShowConnectionStatus(bool databaseConnected, bool serverConnected);
    // The Connect button, shown after a failed reconnection (the tool bar hidden meanwhile).
    void ShowConnectBtn(bool show);
    // A connection dialog ends the program: the window closes without a question.
    void EndProgram();
    void SetPendingEventsText(const QString& text);
    // Status-bar panel 4 says so while no alarm can be heard.
    void ShowSoundOutput(bool available);
    // Status-bar panel 5 says why the clock does not follow the server (empty: it does).
    void ShowClockStatus(const QString& text);

    // ---- the session's steps of the window ----
    // Menus, tool bar and tabs by the operator's permissions.
    void ApplyMenuPermissions();
    // The desk's part of the after-log-in routine.
    void CompleteLoginDesk();
    // While the operator is still logged in: pending forwards end, layouts are stored.
    void LogoffStoreDesk();
    // After the log-off: pages hidden, panel proportions stored, status texts cleared.
    void LogoffResetDesk();
    // The server reports that the report folder is not writable: the message comes later.
    void StartInvalidExportPathMessage();
    // The displayed server clock (the 1 s tick).
    void TimeTimerTimer();
    QLabel* TimeLab = nullptr;
    QLabel* DateLab = nullptr;
    void StampRefreshTime(const QDateTime& time);
    QDateTime LastRefreshTime() const;
    void AlarmStateCheck();
    void PingServer();

    QLabel* StatusPanel(int index) const;
    TEventGrid* NewEventsDbg = nullptr;
    TEventGrid* ActiveEventsDbg = nullptr;
    TEventGrid* ArchiveEventsDbg = nullptr;
    QTabWidget* MainPGC = nullptr;
    QWidget* EventsTBS = nullptr;
    QToolBar* ToolBar = nullptr;
    QPushButton* ConnectBtn = nullptr;

    QTimer TimeTimer;
    QTimer AutoEventSelectTimer;
    QTimer PingerTimer;
    QTimer AlarmStateCheckerTmr;
    QTimer exclamationBlinkTmr;
    QTimer WaitTimer;
    QTimer TimerShowTestNotOnTimeFrm;
    QTimer TimerShowInvalidExportPathMessage;

    // ---- the road of an alarm (MainFrmRoad.cpp) ----
    // The pending forward and request notices (hidden while empty).
    QWidget* InfoPanel = nullptr;
    TInfoStackPanel* InfoStack = nullptr;
    // The close procedure of every notice: ends the conversation with the other operator.
    void CancelForward(const TForwardInfo& info);
    // At log-off: every pending conversation ends.
    void CancelAllForwards();
    void RemoveForwardNotice(const QString& key);
    // A late test event waiting for the test-time dialog, shown once the events tab is.
    QString LateTestEventId;
    void TimerShowTestNotOnTimeFrmTimer();
    // HideEventScreen: the card's panel shrinks to a strip between events and is disabled;
    // opening an event gives it back its width.
    void NarrowEventPanel();
    void WidenEventPanel();
    TEventRoad* Road() const { return FRoad; }
    // The event road the program assembled: the card's banner and buttons join the window.
    void PlaceRoad(TEventRoad* road);

    // ---- the objects tab (MainFrmObjects.cpp) ----
    // Puts the object list frame on the objects tab.
    void PlaceObjectsTab(QWidget* frame);
    // Puts the object state list on its tab.
    void PlaceObjectStateTab(QWidget* frame);
    void MainPGCChange(int index);
    // Once per run: the object list frame translated and prepared.
    void InitObjectsFrame();
    // The desk around an edit of the object card: False while it lasts.
    void EnableObjectsFrame(bool enabled);
    QWidget* PreviousPage = nullptr;
    // The pictures of the three object states (0 unknown, 1 open, 2 closed) the event grids
    // draw: each state's icon over its configured colour.
    QImage ObjectStateImage(int state) const;
    // Re-reads the "ObjectColors" row and composes the pictures again when a colour changed.
    void UpdateObjectStateIcons();
    void ComposeObjectStateIcons(const QColor colors[3]);

    // ---- the painted grids and the alarm-state banner (MainFrmGrids.cpp) ----
    // What the grids' rules look at beyond the rows (colours, notices, counter, marks).
    TGridPaintContext GridPaint;
    TOpenCloseSettings OpenCloseSettings;
    // MSOpenCloseSettingsQuery read again ("SettingsUpdated_" too): the arming-state colours.
    void SettingsUpdated();
    // The card's banner for the open event: shown, with a blinking "!", while its object is in
    // alarm state; hidden otherwise.
    void ShowAlarmStateBanner();
    TAlarmStateBanner* AlarmStateBanner = nullptr;
    // The grid whose context menu was opened last: 1 archive, 2 active, 3 new (0 none).
    int PopupGrid = 0;
    QMenu* eventMenuPop = nullptr;
    QAction* gotoObjectPmi = nullptr;
    void eventMenuPopPopup();
    // Goes to the objects tab for the row under the menu (nothing for an event without
    // object).
    void gotoObjectPmiClick();
    void ArchiveEventsDbgCellClick(const QModelIndex& index);

    // ---- the event's object from the desk (MainFrmObjectActions.cpp) ----
    // The card's Object button: the open event's object on the objects tab.
    void ObjectBtnClick();
    // The card's O button: after a question, every new event of the open event's object to
    // the archive (the open one is taken and stays).
    void MoveObjectsBtnClick();
    // The card's E button: after a question, every new event with the open event's
    // classifier, code and zone to the archive, whatever its object.
    void MoveEventsBtnClick();
    // The card's D button: after a question, the open event's code is disabled for its object
    // through the disable dialog; the server is told to read the object's disabled codes
    // anew whatever the operator chose there.
    void DisableThisEventBtnClick();
    // The card's S button: the special-state dialog for the open event's object; the button
    // goes off once the state was set.
    void tempSpecialStateBtnClick();

    // ---- the map page (desk/map/MainFrmMap.cpp) ----
    // Where the map is shown and what it is sent; the program hands it its browser.
    TDeskMap* Map() const { return FMap.get(); }
    // Places, moves or hides the map by the operator's setting; see TDeskMap.
    void UpdateMapView(bool enabled, bool force);
    void ShowMapTab();
    // The card's Show on map.
    void ShowOnMapBtnClick();
    // Logged out: the map is hidden with an empty page.
    void HideMapForLogoff();

signals:
    // The object-state tab is shown: its list is prepared and refreshed.
    void ObjectStateTBSShow();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // MainFrmDesk.cpp: the desk's layout, status bar, grids and timers.
    void BuildDesk();
    void BuildStatusBar();
    void AttachEvents(TEventsControlDM* events);
    void SetUpTimers();
    void StopTimers();
    void RepaintEventGrids();
    void BuildInfoStack(QWidget* central);
    void BuildClockPanel();
    // MainFrmGrids.cpp.
    void BuildGrids();
    void ShowGridMenu(TEventGrid* grid, int popupGrid, const QPoint& pos);
    void UpdateGridColors();
    bool FBannerQueued = false;
    // IGridPaintFacts.
    bool NoticeExists(const QString& key) const override;
    bool NoticesPending() const override;
    bool SingleEventLocking() const override;
    bool AlarmState(qint64 relationId, int& count) const override;
    bool DriverMark(const QString& eventId, int& icon) const override;
    QString SelectedArchiveEventId() const override;
    QString CardEventId() const override;
    void CardEventAlarmPainted() override;
    // MainFrmShortcuts.cpp.
    void RunShortcut(int id);
    QWidget* Named(const char* name) const;
    bool OnPage(const char* page) const;
    bool TabShown(const char* page) const;
    void SelectPage(const char* page);
    // MainFrmObjectActions.cpp.
    void BuildObjectActions();
    // MainFrmMap.cpp: the map tab's frame and the card's Show on map.
    void BuildMap();
    void ConnectMapButton();
    std::unique_ptr<TDeskMap> FMap;
    // The objects tab shows the object (its change handler runs), then the tab shows it.
    void ShowDeskObject(const TDeskObject& object, const QString& customNote);

    // MainFrmSession.cpp: the session's panels, pages and the application's message hook.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowInvalidExportPathMessage();
    void LoadPanelHeights();
    void StorePanelHeights();
    QSplitter* GridsSplitter() const;

    Ui::TMainFrm* ui;
    TSession& FSession;
    QList<QLabel*> StatusPanels;
    mutable QMutex RefreshTimeLock;
    QDateTime LastRefresh;
    bool FLoginRunning = false;
    TEventsControlDM* FEvents = nullptr;
    std::unique_ptr<TDeskFormState> FOwnForm;
    const IDeskClock* FClock = nullptr;
    TStationLink FLink;
    TEventRoad* FRoad = nullptr;
    int FCardWidth = 0;
    bool Destroying = false;
    void LoadObjectStateIcons();
    QImage FStateIcons[3];    // as loaded; null when missing or invalid
    QImage FStateSquares[3];  // the configured colours
    QImage FStateImages[3];   // what the grids draw
    // The system-time watch of the clock tick.
    void SystemTimeChanged();
    QElapsedTimer FClockTicks;
    qint64 FLastWallMs = 0;
    static constexpr qint64 SystemTimeJumpMs = 3000;
};

// The keyboard commands' search of a container, depth first (the controls inside a container
// before the containers after it): the first push button (check box) whose name holds the text
// is clicked as the mouse would when it is visible and enabled, and the search ends there,
// used or not. True when one was found.
bool ClickButtonByName(QWidget* container, const QString& text);
bool ToggleCheckBoxByName(QWidget* container, const QString& text);
