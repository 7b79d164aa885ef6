#pragma once

#include "ConnectionWatch.h"
#include "ServerClock.h"
#include "Session.h"

class TClientCommandHandler;
class TConnectionsModule;
struct TConnectionRecords;

// The connection module as the session, the connection watch and the reconnection see it: the
// main connection, the log-in's server questions, the connect and disconnect routines of both
// connections and the "Restart_" steps; the server clock asks it whether the time server may be
// read. The command table runs the "Restart_" steps; without one there are none. The program's
// connection records say where the server link connects again; without them it does not.
class TModuleConnections : public ISessionLink, public IConnectionControl, public IClockReadGate {
public:
    explicit TModuleConnections(TConnectionsModule* module,
                                TClientCommandHandler* commands = nullptr,
                                TConnectionRecords* records = nullptr)
        : FModule(module), FCommands(commands), FRecords(records) {}

    // ISessionLink
    sql::Connection* Database() override;
    bool CheckIfReadyForWork() override;
    bool CheckIfConnected(const QString& userName, int userType) override;
    bool SendCommand(const QString& line) override;

    // IConnectionControl
    bool DatabaseConnected() const override;
    sql::ConnectionSettings DatabaseSettings() const override;
    void DisconnectDatabase() override;
    bool ServerConnected() const override;
    QString ServerHost() const override;
    quint16 ServerPort() const override;
    void DisconnectServer() override;
    bool ConnectServer() override;
    void RunRestartSteps() override;

    // IClockReadGate: the link is up and the time server's host answers.
    bool ClockReadAllowed() override;

private:
    TConnectionsModule* FModule;
    TClientCommandHandler* FCommands;
    TConnectionRecords* FRecords;
};
