#include "MainFrm.h"

#include "ClientHooks.h"
#include "CommandHandler.h"
#include "ConnectionBootstrap.h"
#include "ConnectionLostFrm.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventsControlDM.h"
#include "Globals.h"
#include "Helpers.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MessageBoxFrm.h"
#include "ServerClock.h"
#include "Session.h"
#include "SessionWiring.h"
#include "StartupUi.h"
#include "WindowTitleHandler.h"

#include "ui_MainFrm.h"
#include "ProgramLog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

TMainFormState FormState = TMainFormState::Empty;
bool CloseQueryRunning = false;
bool ClosingConfirmed = false;
TMainFrm* MainFrm = nullptr;

namespace {
const char* StateName(TMainFormState state) {
    switch (state) {
    case TMainFormState::Empty:
        return "Empty";
    case TMainFormState::ActiveEvent:
        return "ActiveEvent";
    case TMainFormState::ArchiveEvent:
        return "ArchiveEvent";
    case TMainFormState::Settings:
        return "Settings";
    case TMainFormState::Closing:
        return "Closing";
    }
    return "?";
}

// Message box results and kinds.
constexpr int MrYes = 6;
constexpr int IconError = 1;
constexpr int IconConfirmation = 3;
constexpr int ButtonsYesNo = 1 | 2;
constexpr int ButtonOk = 4;
} // namespace

void SetFormState(TMainFormState state) {
    FormState = state;
    ProgramLog(QStringLiteral("Form state set to %1").arg(QLatin1String(StateName(state))));
}

void RestoreFormState(TMainFormState previous) {
    FormState = previous;
    ProgramLog(QStringLiteral("Form state set to previous value"));
}

TConnectionInfo TConnectionInfo::Parse(const QString& text) {
    TConnectionInfo info;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("DB") && i + 4 < lines.size()) {
            info.HasDatabase = true;
            info.DatabaseHost = lines[i + 1];
            info.Database = lines[i + 2];
            info.DatabaseUser = lines[i + 3];
            info.DatabasePassword = DecodeBase64(lines[i + 4]);
        } else if (lines[i] == QLatin1String("Srv") && i + 2 < lines.size()) {
            info.HasServer = true;
            info.ServerHost = lines[i + 1];
            bool ok = false;
            const int port = lines[i + 2].toInt(&ok);
            info.ServerPort = ok ? port : 0;
        }
    }
    return info;
}

TMainFrm::TMainFrm(QWidget* parent, TEventsControlDM* events)
    : QMainWindow(parent), ui(new Ui::TMainFrm) {
    ui->setupUi(this);
    if (!MainFrm)
        MainFrm = this;
    LastRefresh = QDateTime(Now().date(), QTime(0, 0));
    OpeningEvent = false;
    ConnectionReady = false;
    BuildDesk();
    BuildStatusBar();
    AttachEvents(events ? events : EventsControlDM);
    SetUpTimers();
    InstallForwardHooks();
    connect(ui->LogOutMmi, &QAction::triggered, this, &TMainFrm::LogOutMmiClick);
    connect(ui->ExitMmi, &QAction::triggered, this, &TMainFrm::ExitMmiClick);
}

TMainFrm::~TMainFrm() {
    // Nothing may escape the window's end.
    Destroying = true;
    StopTimers();
    if (ConnectionsModule)
        ConnectionsModule->DatabasePingTimer->stop();
    try {
        if (Hooks.CloseDatabase)
            Hooks.CloseDatabase();
        else if (ConnectionsModule && ConnectionReady)
            ConnectionsModule->DisconnectDatabase();
    } catch (...) {
    }
    try {
        if (Hooks.CloseServerLink)
            Hooks.CloseServerLink();
        else if (ConnectionsModule && ConnectionReady)
            ConnectionsModule->DisconnectServer();
    } catch (...) {
    }
    if (AppLanguage)
        AppLanguage->UnregisterForm(this);
    UnregisterTitle(this);
    if (MainFrm == this)
        MainFrm = nullptr;
    delete ui;
}

bool TMainFrm::DiscoverServers() {
    TConnectionBootstrap bootstrap(ConnectionsModule, this);
    return bootstrap.DiscoverServers();
}

bool TMainFrm::FormCreate() {
    if (!ConnectionsModule || !DatabaseConnection || !TCPConnection)
        return false;
    // A connection dialog that ends the program closes this window without a question.
    if (!StartupUi().EndProgram)
        StartupUi().EndProgram = [this] {
            ForceClose = true;
            close();
            QCoreApplication::exit(0);
        };
    ConnectionsModule->DatabasePingTimer->stop();
    if (ServerClock)
        ServerClock->Reset();
    TConnectionBootstrap bootstrap(ConnectionsModule, this);
    if (!bootstrap.Run())
        return false;
    if (AppLanguage)
        AppLanguage->RegisterForm(this);
    RegisterTitle(this);
    InstallSession();
    // The session's installation sets the desk's log-in and log-off hooks anew: the lists
    // join them again.
    if (EventsControlDM)
        EventsControlDM->InstallSessionHooks();
    ConnectionsModule->DatabasePingTimer->start();
    ShowConnectionStatus(ConnectionsModule->DatabaseConnected(),
                         ConnectionsModule->ServerLinkConnected());
    // The object list's automatic refresh follows the settings, as when the server asks.
    if (ClientCommandHandler)
        ClientCommandHandler->HandleListRefreshOptionChange();
    ConnectionReady = true;
    return true;
}

// ---------------------------------------------------------------- registered messages

void TMainFrm::PostDataReceived(const QString& line) {
    QMetaObject::invokeMethod(
        this, [this, line] { HandleDataReceived(line); }, Qt::QueuedConnection);
}

void TMainFrm::PostConnectionWithServerLost(int kind) {
    QMetaObject::invokeMethod(
        this, [this, kind] { HandleConnectionWithServerLost(kind); }, Qt::QueuedConnection);
}

void TMainFrm::PostConnectionWithDatabaseLost(int kind) {
    QMetaObject::invokeMethod(
        this, [this, kind] { HandleConnectionWithDatabaseLost(kind); }, Qt::QueuedConnection);
}

void TMainFrm::PostConnectionInfo(const QString& answer) {
    QMetaObject::invokeMethod(
        this, [this, answer] { HandleConnectionInfo(answer); }, Qt::QueuedConnection);
}

void TMainFrm::PostForwardRequest(const QString& sender, const QString& key) {
    QMetaObject::invokeMethod(
        this,
        [this, sender, key] {
            if (Hooks.ShowForwardRequest)
                Hooks.ShowForwardRequest(sender, key);
        },
        Qt::QueuedConnection);
}

void TMainFrm::PostFreePanel(QWidget* panel) {
    if (panel)
        panel->deleteLater();
}

void TMainFrm::HandleDataReceived(const QString& line) {
    HandleServerLine(line);
}

void TMainFrm::ShowConnectBtn(bool show) {
    ConnectBtn->setVisible(show);
    ToolBar->setVisible(!show);
}

void TMainFrm::HandleConnectionWithServerLost(int kind) {
    const bool back = Hooks.ShowConnectionLost && Hooks.ShowConnectionLost(kind == 0 ? 1 : kind);
    ShowConnectBtn(!back);
    if (!back || HookUserName().isEmpty())
        return;
    const bool accepted =
        Hooks.CheckStillConnected
            ? Hooks.CheckStillConnected()
            : ConnectionsModule && ConnectionsModule->CheckIfConnected(QStringLiteral("___"), 0);
    if (accepted)
        return;
    if (Hooks.PressRepeat)
        Hooks.PressRepeat();
    LoginLoop();
}

void TMainFrm::HandleConnectionWithDatabaseLost(int kind) {
    if (!ConnectionReady)
        return;
    const bool back = Hooks.ShowConnectionLost && Hooks.ShowConnectionLost(kind == 0 ? 2 : kind);
    ShowConnectBtn(!back);
}

void TMainFrm::HandleConnectionInfo(const QString& answer) {
    const TConnectionInfo info = TConnectionInfo::Parse(answer);
    if (Hooks.ConnectionInfoReceived)
        Hooks.ConnectionInfoReceived(info);
}

// ---------------------------------------------------------------- log-in and closing

bool TMainFrm::IsLoggedIn() const {
    return Hooks.LoggedIn ? Hooks.LoggedIn() : LoggedIn;
}

int TMainFrm::Ask(const QString& text, const QString& caption, int icon, int buttons) {
    if (Hooks.MessageBox)
        return Hooks.MessageBox(text, caption, icon, buttons);
    return ShowMessageBox(text, caption, icon, this, buttons);
}

void TMainFrm::LoginLoop() {
    if (FLoginRunning)
        return;
    FLoginRunning = true;
    if (Hooks.PerformLogoff)
        Hooks.PerformLogoff();
    else
        PerformLogoff();
    for (;;) {
        if (Hooks.RunLoginDialog ? Hooks.RunLoginDialog() : ShowLogin()) {
            if (Hooks.CompleteLogin)
                Hooks.CompleteLogin();
            else
                CompleteLogin();
            break;
        }
        close(); // the close question runs
        if (ClosingConfirmed)
            break;
    }
    FLoginRunning = false;
}

void TMainFrm::FormActivate() {
    if (FLoginRunning || IsLoggedIn())
        return;
    LoginLoop();
    if (ClosingConfirmed)
        return;
    if (MainPGC->currentWidget() == EventsTBS && NewEventsDbg->isVisible())
        NewEventsDbg->setFocus();
}

bool TMainFrm::FormCloseQuery() {
    if (CloseQueryRunning)
        return false;
    if (Hooks.ShutDownNavigator)
        Hooks.ShutDownNavigator();
    if (FormState == TMainFormState::ActiveEvent) {
        Ask(HookTranslate(QStringLiteral("CanNotClose.FinishEvent")), QString(), IconError,
            ButtonOk);
        return false;
    }
    CloseQueryRunning = true;
    if (FormState == TMainFormState::Empty)
        SetFormState(TMainFormState::Closing);
    bool allow = ForceClose;
    if (!allow)
        allow = Ask(HookTranslate(QStringLiteral("Ar tikrai norite uždaryti programą?")),
                    HookTranslate(QStringLiteral("exit")), IconConfirmation, ButtonsYesNo) == MrYes;
    CloseQueryRunning = false;
    ClosingConfirmed = allow;
    if (FormState == TMainFormState::Closing)
        SetFormState(TMainFormState::Empty);
    return allow;
}

void TMainFrm::LogOutMmiClick() {
    // Only from the main window itself, never from under a dialog.
    if (QApplication::activeModalWidget())
        return;
    if (FormState == TMainFormState::ActiveEvent) {
        Ask(HookTranslate(QStringLiteral("CanNotClose.FinishEvent")),
            HookTranslate(QStringLiteral("exit")), IconError, ButtonOk);
        return;
    }
    if (FormState == TMainFormState::Empty)
        SetFormState(TMainFormState::Closing);
    if (Ask(HookTranslate(QStringLiteral("Ar tikrai norite atsijungti?")),
            HookTranslate(QStringLiteral("Logout")), IconConfirmation, ButtonsYesNo) == MrYes) {
        if (Hooks.ShutDownNavigator)
            Hooks.ShutDownNavigator();
        LoginLoop();
    }
    if (FormState == TMainFormState::Closing)
        SetFormState(TMainFormState::Empty);
}

void TMainFrm::FormClose() {
    if (Hooks.StopReader)
        Hooks.StopReader();
    const bool connected = Hooks.MainConnectionConnected
                               ? Hooks.MainConnectionConnected()
                               : ConnectionsModule && ConnectionsModule->DatabaseConnected();
    if (!connected)
        return;
    if (Hooks.PerformLogoff)
        Hooks.PerformLogoff();
    else
        PerformLogoff();
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
