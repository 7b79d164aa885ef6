// The main window's part in the operator's session and in the connection watch: the first
// activation's log-in loop, the two loss messages and the status bar's user panel.
#include "MainFrm.h"

#include "ConnectionFrms.h"
#include "ConnectionInfo.h"
#include "ConnectionLostFrm.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "LoginFrm.h"
#include "Session.h"
#include "SessionWiring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

void TMainFrm::InstallSession() {
    TConnectionWatch* watch = InstallSessionWiring(ConnectionsModule);
    TConnectionControl& c = ConnectionControl();
    c.ConnectionReady = [this] { return ConnectionReady; };
    c.Terminate = [this] {
        ForceClose = true;
        close();
        QCoreApplication::exit(0);
    };
    c.ShowServerDialog = [] {
        if (TCPConnection)
            ShowTCPConnectionDialog(*TCPConnection);
    };
    // The log-in found the database down: the record is incomplete until a connect proves it.
    SessionHooks().ShowDatabaseDialog = [] {
        if (!DatabaseConnection)
            return;
        DatabaseConnection->Complete = false;
        ShowDatabaseConnectionForm(*DatabaseConnection);
    };
    ReconnectHooks().LoginLoop = [this] { LoginLoop(); };
    SessionHooks().CompleteLoginDesk = [this] {
        // Panel 2 of the status bar is the user's; a status message would hide the panels.
        StatusPanel(2)->setText(Tr(QStringLiteral("User")) + QStringLiteral(": ") +
                                CurrentUserName);
    };
    SessionHooks().LogoffResetDesk = [this] { StatusPanel(2)->clear(); };
    // The messages are acted on after the sender's own work is done, as posted messages are.
    connect(ConnectionsModule, &TConnectionsModule::ConnectionWithServerLost, this,
            &::HandleConnectionWithServerLost, Qt::QueuedConnection);
    connect(watch, &TConnectionWatch::ConnectionWithServerLost, this,
            &::HandleConnectionWithServerLost, Qt::QueuedConnection);
    connect(watch, &TConnectionWatch::ConnectionWithDatabaseLost, this,
            &::HandleConnectionWithDatabaseLost, Qt::QueuedConnection);
}

bool TMainFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && ConnectionReady && !LoggedIn && !FLoginRunning)
        // Not inside the activation itself: the dialog is modal.
        QTimer::singleShot(0, this, [this] {
            if (!LoggedIn)
                FormActivate();
        });
    return QMainWindow::event(event);
}
