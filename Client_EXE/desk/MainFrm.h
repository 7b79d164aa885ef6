#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QMutex>
#include <QTimer>

#include <functional>

namespace Ui {
class TMainFrm;
}
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class TEventGrid;
class TEventRoad;
class TEventsControlDM;
class TInfoStackPanel;
struct TForwardInfo;

// State of the event card.
enum class TMainFormState {
    Empty = 0,
    ActiveEvent = 1,
    ArchiveEvent = 2,
    Settings = 3,
    Closing = 4
};

extern TMainFormState FormState;
// Every change of FormState is logged ("Form state set to ...").
void SetFormState(TMainFormState state);
// A menu handler putting back the state it saved.
void RestoreFormState(TMainFormState previous);
// A close question is being handled / the operator confirmed closing (read by the log-in loop).
extern bool CloseQueryRunning;
extern bool ClosingConfirmed;

// One server-discovery answer as the main window read it.
struct TConnectionInfo {
    bool HasDatabase = false;
    QString DatabaseHost, Database, DatabaseUser, DatabasePassword;
    bool HasServer = false;
    QString ServerHost;
    int ServerPort = 0;
    // "DB" followed by host, database, user and the Base64 password; "Srv" followed by host
    // and port (0 when it is no number). Shorter blocks set nothing.
    static TConnectionInfo Parse(const QString& text);
};

// What the main window's shell asks of the session, the connections and later parts of the
// desk. Start-up fills these; empty ones are skipped (or have the defaults named).
struct TMainFrmHooks {
    std::function<bool()> LoggedIn;       // default: the session's user name is set
    std::function<void()> PerformLogoff;  // log-off of any session
    std::function<bool()> RunLoginDialog; // true when a log-in succeeded
    std::function<void()> CompleteLogin;  // the after-log-in routine
    std::function<bool()> MainConnectionConnected;
    std::function<void()> StopReader;        // tell the socket reader to terminate
    std::function<void()> CloseDatabase;     // the database connections
    std::function<void()> CloseServerLink;   // default: the connection module's link
    std::function<void()> ShutDownNavigator; // the patrol-dispatch window, when opened
    // icon 0 warning, 1 error, 3 confirmation; buttons bits 1 Yes, 2 No, 4 OK; 6 = Yes.
    std::function<int(const QString& text, const QString& caption, int icon, int buttons)>
        MessageBox;                                   // default: the program's message box
    std::function<bool(int kind)> ShowConnectionLost; // true when the connection came back
    std::function<bool()> CheckStillConnected;        // the server's re-check after a reconnection
    std::function<void()> PressRepeat;                // return the open event to the active list
    std::function<void(const TConnectionInfo&)> ConnectionInfoReceived;
    std::function<void(const QString& sender, const QString& key)> ShowForwardRequest;
    std::function<void()> TimeTick;        // the displayed server clock
    std::function<void()> AutoEventSelect; // automatic opening of the top new event
    // The test-time dialog of a late test event; its answer changes nothing here.
    std::function<void(const QString& eventId, const QString& eventText)> ShowChangeTestTime;
    // "ForwardEventCanceled_" to the other operator (default: the connection module).
    std::function<void(const QString& userName, const QString& key)> SendForwardCanceled;
};

// The operator's working desk: event lists, the event card and the main menu.
class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr, TEventsControlDM* events = nullptr);
    ~TMainFrm() override;

    // The window's set-up once the data modules exist: the connection bootstrap and what
    // follows it. False when the program is being ended (nothing further is set up).
    bool FormCreate();
    // Looks for a monitoring server on the network (then the manual dialogs).
    bool DiscoverServers();

    TMainFrmHooks Hooks;
    // The program is being ended by a connection dialog: closing asks nothing.
    bool ForceClose = false;
    // The start-up connection phase is over; loss messages are acted on only from now on.
    bool ConnectionReady = false;
    bool OpeningEvent = false;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // ---- the registered messages: any thread may post them; they run queued on the
    // window's thread ----
    void PostDataReceived(const QString& line);
    void PostConnectionWithServerLost(int kind);
    void PostConnectionWithDatabaseLost(int kind);
    void PostConnectionInfo(const QString& answer);
    void PostForwardRequest(const QString& sender, const QString& key);
    void PostFreePanel(QWidget* panel);

    // ---- shell ----
    void FormActivate();
    void LoginLoop();
    bool FormCloseQuery();
    void FormClose();
    void ExitMmiClick() { close(); }
    // File menu "LogOutMmi": refused while an event is open, else asked, then the log-in loop.
    void LogOutMmiClick();
    void ShowConnectionStatus(bool databaseConnected, bool serverConnected);
    void SetPendingEventsText(const QString& text);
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
    // A late test event waiting for the test-time dialog, shown once the events tab is.
    QString LateTestEventId;
    void TimerShowTestNotOnTimeFrmTimer();
    // HideEventScreen: the card's panel shrinks to a strip between events and is disabled;
    // opening an event gives it back its width.
    void NarrowEventPanel();
    void WidenEventPanel();
    TEventRoad* Road() const { return FRoad; }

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
    void InstallForwardHooks();

    // MainFrm.cpp: the registered messages.
    void HandleDataReceived(const QString& line);
    void HandleConnectionWithServerLost(int kind);
    void HandleConnectionWithDatabaseLost(int kind);
    void HandleConnectionInfo(const QString& answer);
    // The session, the connection watch and the loss messages (MainFrmSession.cpp).
    void InstallSession();
    void ShowConnectBtn(bool show);
    bool IsLoggedIn() const;
    int Ask(const QString& text, const QString& caption, int icon, int buttons);

    Ui::TMainFrm* ui;
    QList<QLabel*> StatusPanels;
    mutable QMutex RefreshTimeLock;
    QDateTime LastRefresh;
    bool FLoginRunning = false;
    TEventsControlDM* FEvents = nullptr;
    TEventRoad* FRoad = nullptr;
    int FCardWidth = 0;
    bool Destroying = false;
};

// The program's main window.
extern TMainFrm* MainFrm;
