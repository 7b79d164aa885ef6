/*
 * Fills two sets of callbacks, one for the session and one for connection control, with lambdas
 * that forward to a single connections module, then creates the watch over its link. The lambdas
 * keep the raw module pointer and ask for its state when they are called, so the module has to
 * outlive their use. A later call sets the callbacks again but keeps a watch that already exists.
 */
#include "SessionWiring.h"

#include "ClientHooks.h"
#include "CommandHandler.h"
#include "ConnectionInfo.h"
#include "ConnectionWatch.h"
#include "ConnectionsModule.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "WireText.h"

#include <QSysInfo>

TConnectionWatch* ConnectionWatch = nullptr;

namespace {

void InstallSessionHooks(TConnectionsModule* m) {
    TSessionHooks& s = SessionHooks();
    // Gives nullptr while the database is not connected, so callers must test the result before
    // use.
    s.Database = [m]() -> sql::Connection* {
        return m->DatabaseConnected() ? &m->MSConnection : nullptr;
    };
    // The module's own waits, with the session's time-out.
    s.CheckIfReadyForWork = [m] {
        return m->ReadyForWorkWait.Wait(
            [m] { return m->SendCommand(QStringLiteral("CheckIfReadyForWork")); }, ServerAnswerMs);
    };
    s.CheckIfConnected = [m](const QString& userName, int userType) {
        // User anna of type 2 gives the line CheckIfConnectedanna_2.
        const QString line = QStringLiteral("CheckIfConnected") +
                             WireField::StripControls(userName) + u'_' + QString::number(userType);
        return m->CanLoginWait.Wait([&] { return m->SendCommand(line); }, ServerAnswerMs);
    };
    s.SendCommand = [m](const QString& line) { return m->SendCommand(line); };
    s.UserPermissions = [](const QString& userId) { return quint32(GetUserPermissions(userId)); };
}

void InstallConnectionControl(TConnectionsModule* m) {
    TConnectionControl& c = ConnectionControl();
    c.DatabaseConnected = [m] { return m->DatabaseConnected(); };
    c.DatabaseSettings = [m] { return m->MSConnection.settings(); };
    c.DisconnectDatabase = [m] { m->DisconnectDatabase(); };
    c.ServerConnected = [m] { return m->ServerLinkConnected(); };
    c.ServerHost = [m] { return m->ServerHost(); };
    c.ServerPort = [] { return TCPConnection ? quint16(TCPConnection->Port) : quint16(0); };
    c.DisconnectServer = [m] { m->DisconnectServer(); };
    c.ConnectServer = [m] { return TCPConnection && m->ConnectServer(*TCPConnection); };
    c.RunRestartSteps = [] {
        // The handler is looked up at the time of the call, so a restart before it is set does
        // nothing.
        if (!ClientCommandHandler)
            return;
        const TClientHooks& h = ClientHooks();
        // The hook's name wins over the host name. The cut to 16 characters below turns
        // STATION-NORTH-HALL-2 into STATION-NORTH-HA.
        const QString me = h.ComputerName ? h.ComputerName() : QSysInfo::machineHostName();
        ClientCommandHandler->HandleRestart(me.left(16));
    };
}

} // namespace

TConnectionWatch* InstallSessionWiring(TConnectionsModule* module) {
    InstallSessionHooks(module);
    InstallConnectionControl(module);
    if (ConnectionWatch)
        return ConnectionWatch;
    ConnectionWatch = new TConnectionWatch(module->DatabasePingTimer, module);
    // Clears the global when the module deletes its child, so a later install builds a new watch
    // instead of returning a dangling pointer.
    QObject::connect(ConnectionWatch, &QObject::destroyed, [] { ConnectionWatch = nullptr; });
    // A loss the link reports itself switches the watch off like one the watch finds.
    QObject::connect(module, &TConnectionsModule::ConnectionWithServerLost, ConnectionWatch,
                     [] { ConnectionWatch->Stop(); });
    return ConnectionWatch;
}
