/*
 * Carries the desk window from construction through connection and log-in to its end. The
 * constructor builds the widgets and hides entries that wait for rights or dialogs; FormCreate
 * then connects through FLink, so UseLink and the Startup port must be set before it. FormActivate
 * enters LoginLoop when nobody is logged in, and a cancelled log-in goes through close() and
 * closeEvent to FormCloseQuery. The operator's answer comes back in ClosingConfirmed, which ends
 * the loop. An active event in Form() refuses both closing and logging out.
 */
#include "MainFrm.h"

#include "CommandHandler.h"
#include "ConnectionBootstrap.h"
#include "ConnectionLostFrm.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventsControlDM.h"
#include "Helpers.h"
#include "Language.h"
#include "Language.h"
#include "DeskMap.h"
#include "LoginFrm.h"
#include "MessageBoxFrm.h"
#include "OrvexNavManager.h"
#include "ProgramLog.h"
#include "ServerClock.h"
#include "Session.h"
#include "SessionWiring.h"

#include "ui_MainFrm.h"
#include "ProgramLog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>

TMainFrm::TMainFrm(TSession& session, QWidget* parent, TEventsControlDM* events)
    : QMainWindow(parent), ui(new Ui::TMainFrm), FSession(session) {
    ui->setupUi(this);
    // Form() falls back to FEvents when FOwnForm is empty, so a window built without an event
    // module needs its own state before anything asks for it.
    if (!events)
        FOwnForm = std::make_unique<TDeskFormState>();
    // FClock is still null here, so this is midnight of the workstation's current day.
    LastRefresh = QDateTime(Now().date(), QTime(0, 0));
    BuildDesk();
    BuildMap();
    BuildStatusBar();
    LoadObjectStateIcons();
    // MainPGC is null until the build steps above have run. The page is recorded before the signal
    // is connected, so the first page change finds the starting page here instead of null.
    PreviousPage = MainPGC->currentWidget();
    connect(MainPGC, &QTabWidget::currentChanged, this, &TMainFrm::MainPGCChange);
    AttachEvents(events);
    BuildGrids();
    BuildObjectActions();
    SetUpTimers();
    // The space bar and the mouse wheel anywhere in the program (see eventFilter).
    qApp->installEventFilter(this);
    connect(ui->LogOutMmi, &QAction::triggered, this, &TMainFrm::LogOutMmiClick);
    connect(ui->ExitMmi, &QAction::triggered, this, &TMainFrm::ExitMmiClick);
    connect(ui->UsersMmi, &QAction::triggered, this, &TMainFrm::UsersMmiClick);
    connect(ui->techniciansMmi, &QAction::triggered, this, &TMainFrm::techniciansMmiClick);
    ui->techniciansMmi->setVisible(false);
    ui->techniciansMmi->setEnabled(false);
    // The inner handler copies the member pointer and the flag because it runs long after the
    // constructor has returned. With the window as context object, the connection ends when the
    // window does.
    const auto dictionary = [this](QAction* item, void (IDictionaryDialogs::*show)(),
                                   bool refreshLists) {
        connect(item, &QAction::triggered, this,
                [this, show, refreshLists] { DictionaryMmiClick(show, refreshLists); });
        item->setVisible(false); // until the dictionaries are connected
    };
    dictionary(ui->DestinationsMmi, &IDictionaryDialogs::ShowDestinations, true);
    dictionary(ui->TypesMmi, &IDictionaryDialogs::ShowObjectTypeNames, true);
    dictionary(ui->NotesExamplesMmi, &IDictionaryDialogs::ShowNotesExamples, false);
    dictionary(ui->CelebratingdaysMmi, &IDictionaryDialogs::ShowCelebratingDays, false);
    dictionary(ui->RetranslatorsMmi, &IDictionaryDialogs::ShowRetranslators, false);
    connect(ui->ReactionsMmi, &QAction::triggered, this, &TMainFrm::ReactionsMmiClick);
    connect(ui->SummerWinterTimeMmi, &QAction::triggered, this,
            &TMainFrm::SummerWinterTimeMmiClick);
    connect(ui->AboutMmi, &QAction::triggered, this, &TMainFrm::AboutMmiClick);
    connect(ui->OptionsMmi, &QAction::triggered, this, &TMainFrm::OptionsMmiClick);
    connect(ui->ShortcutsMmi, &QAction::triggered, this, &TMainFrm::ShortcutsMmiClick);
    connect(ui->EventsExamplesMmi, &QAction::triggered, this, &TMainFrm::EventsExamplesMmiClick);
    connect(ui->GroupableEventsExamplesMmi, &QAction::triggered, this,
            &TMainFrm::GroupableEventsExamplesMmiClick);
    connect(ui->GeneratedEventsExamplesMmi, &QAction::triggered, this,
            &TMainFrm::GeneratedEventsExamplesMmiClick);
    connect(ui->DriverListMmi, &QAction::triggered, this, &TMainFrm::DriverListMmiClick);
    // Nobody is logged in yet: the entry waits for the operator's rights.
    ui->UsersMmi->setVisible(false);
    ui->OptionsMmi->setVisible(false);
    ui->ConfigurationMmi->menuAction()->setVisible(false);
    EventsReportMmi = ui->EventsReportMmi;
    EventsReportMmi->setEnabled(false);
}

TMainFrm::~TMainFrm() {
    // Nothing may escape the window's end.
    Destroying = true;
    StopTimers();
    // This timer belongs to the connection module, not to the window, so it would go on ticking
    // while the connections are taken down.
    if (FLink.Module)
        FLink.Module->DatabasePingTimer->stop();
    TReconnection* reconnection = Reconnection.Get();
    const bool connected = reconnection && reconnection->ConnectionReady;
    // Each disconnect has its own try block: a failed database disconnect must not skip the
    // server's, and an exception leaving a destructor would end the process.
    try {
        if (FLink.Module && connected)
            FLink.Module->DisconnectDatabase();
    } catch (...) {
    }
    try {
        if (FLink.Module && connected)
            FLink.Module->DisconnectServer();
    } catch (...) {
    }
    delete ui;
}

QDateTime TMainFrm::Now() const {
    return FClock ? FClock->Now() : QDateTime::currentDateTime();
}

TDeskFormState& TMainFrm::Form() const {
    return FOwnForm ? *FOwnForm : FEvents->Form();
}

bool TMainFrm::DiscoverServers() {
    IStartupUi* startup = Startup.Get();
    if (!startup || !FLink.Records)
        return false;
    TConnectionBootstrap bootstrap(FLink.Module, *FLink.Records, *startup, this);
    return bootstrap.DiscoverServers();
}

bool TMainFrm::FormCreate() {
    IStartupUi* startup = Startup.Get();
    if (!FLink.Module || !FLink.Records || !startup)
        return false;
    // No ping may run while the bootstrap is still making the connections. The timer starts again
    // only after success; when the bootstrap fails it stays stopped.
    FLink.Module->DatabasePingTimer->stop();
    if (FLink.Clock)
        FLink.Clock->Reset();
    TConnectionBootstrap bootstrap(FLink.Module, *FLink.Records, *startup, this);
    if (!bootstrap.Run())
        return false;
    TranslateForm(this);
    FLink.Module->DatabasePingTimer->start();
    ShowConnectionStatus(FLink.Module->DatabaseConnected(), FLink.Module->ServerLinkConnected());
    // The clock shows the workstation's time until its first tick reads the server.
    if (FLink.Clock)
        FLink.Clock->Set(QDateTime::currentDateTime());
    // The object list's automatic refresh follows the settings, as when the server asks.
    if (FLink.Commands)
        FLink.Commands->HandleListRefreshOptionChange();
    // Set only once the bootstrap has succeeded, because the destructor disconnects only when this
    // flag is true.
    if (TReconnection* reconnection = Reconnection.Get())
        reconnection->ConnectionReady = true;
    // The grids' arming-state colours and pictures.
    SettingsUpdated();
    return true;
}

// ---------------------------------------------------------------- registered messages

void TMainFrm::PostFreePanel(QWidget* panel) {
    // The deletion waits for the event loop, so a panel can be released from inside one of its own
    // handlers.
    if (panel)
        panel->deleteLater();
}

void TMainFrm::ShowConnectBtn(bool show) {
    ConnectBtn->setVisible(show);
    ToolBar->setVisible(!show);
}

void TMainFrm::EndProgram() {
    // ForceClose skips the question but not the refusal for an active event. The exit call ends
    // the event loop whether or not close() was accepted.
    ForceClose = true;
    close();
    QCoreApplication::exit(0);
}

// ---------------------------------------------------------------- log-in and closing

void TMainFrm::LoginLoop() {
    ILoginDialog* login = Login.Get();
    // The log-in dialog can cause the window to be activated again, which leads back here through
    // FormActivate; the flag keeps a second loop from starting inside the first.
    if (FLoginRunning || !login)
        return;
    FLoginRunning = true;
    FSession.PerformLogoff();
    for (;;) {
        if (login->ShowLogin()) {
            FSession.CompleteLogin();
            break;
        }
        // A cancelled log-in counts as a wish to close. If the operator answers no,
        // ClosingConfirmed stays false and the dialog comes up again; if yes, the loop ends with
        // nobody logged in, so callers have to look at ClosingConfirmed before going on.
        close(); // the close question runs
        if (ClosingConfirmed)
            break;
    }
    FLoginRunning = false;
}

void TMainFrm::FormActivate() {
    if (FLoginRunning || FSession.LoggedIn() || FSession.PrintPreviewShown())
        return;
    LoginLoop();
    if (ClosingConfirmed)
        return;
    if (MainPGC->currentWidget() == EventsTBS && NewEventsDbg->isVisible())
        NewEventsDbg->setFocus();
    UpdateMapView(true, false);
}

bool TMainFrm::FormCloseQuery() {
    // A second close request that arrives while the question is open is turned down, so two
    // questions never stack.
    if (CloseQueryRunning)
        return false;
    ShutDownNavigator();
    if (Form().Is(TMainFormState::ActiveEvent)) {
        ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("CanNotClose.FinishEvent")), QString(),
                       miError, this, mbOk);
        return false;
    }
    CloseQueryRunning = true;
    // Nothing else is clicked while the question is on screen.
    setEnabled(false);
    // Only an empty card is marked as closing; an archive event or the settings state is left
    // alone. The matching test after the question resets only Closing, so those states survive a
    // refusal.
    if (Form().Is(TMainFormState::Empty))
        Form().Set(TMainFormState::Closing);
    bool allow = ForceClose;
    if (!allow)
        allow = ShowMessageBox(FSession.Boxes(),
                               Tr(QStringLiteral("Ar tikrai norite uždaryti programą?")),
                               Tr(QStringLiteral("exit")), miConfirm, this, mbYes | mbNo) == mrYes;
    CloseQueryRunning = false;
    ClosingConfirmed = allow;
    if (Form().Is(TMainFormState::Closing))
        Form().Set(TMainFormState::Empty);
    // After a yes the window stays disabled, since it is about to go. The report fields are saved
    // only then, not after a refusal.
    if (!allow)
        setEnabled(true);
    else if (IObjectFilterFrame* filter = ObjectFilter.Get())
        filter->SaveReportFields();
    return allow;
}

void TMainFrm::LogOutMmiClick() {
    // Only from the main window itself, never from under a dialog.
    if (QApplication::activeModalWidget())
        return;
    if (Form().Is(TMainFormState::ActiveEvent)) {
        ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("CanNotClose.FinishEvent")),
                       Tr(QStringLiteral("exit")), miError, this, mbOk);
        return;
    }
    if (Form().Is(TMainFormState::Empty))
        Form().Set(TMainFormState::Closing);
    if (ShowMessageBox(FSession.Boxes(), Tr(QStringLiteral("Ar tikrai norite atsijungti?")),
                       Tr(QStringLiteral("Logout")), miConfirm, this, mbYes | mbNo) == mrYes) {
        ShutDownNavigator();
        LoginLoop();
    }
    // The state may already be back to Empty: if the log-in is cancelled, FormCloseQuery meets
    // Closing, asks its question and resets it before LoginLoop returns. Testing first avoids a
    // second change and log line.
    if (Form().Is(TMainFormState::Closing))
        Form().Set(TMainFormState::Empty);
}

void TMainFrm::FormClose() {
    // The object card reacts to nothing that follows.
    if (IObjectsTab* tab = ObjectsTab.Get())
        tab->BlockEdit();
    // No server line may act on the desk while it goes.
    if (FLink.Module) {
        // The reader stops before the log-off, so no incoming line meets a half-closed session.
        // After a cancelled log-in LoginLoop has already logged off, so PerformLogoff can run
        // twice in a row.
        FLink.Module->StopReader();
        if (FLink.Module->DatabaseConnected())
            FSession.PerformLogoff();
    }
}

void TMainFrm::ShutDownNavigator() {
    IPatrolWindow* navigator = Navigator.Get();
    if (navigator && navigator->Opened())
        navigator->ShutDown();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    // FormClose runs only after the close is allowed, because blocking the card and stopping the
    // reader are not undone here.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
