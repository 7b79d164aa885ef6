/*
 * Passes the calls of the session, the connection watch and the server clock on to one connection
 * module and keeps no state besides its three pointers. The module is used without a null check,
 * so it must outlive this object, while the command table and the records may be null.
 */
#include "SessionWiring.h"

#include "CommandHandler.h"
#include "ConnectionInfo.h"
#include "ConnectionsModule.h"
#include "StartupUi.h"

sql::Connection* TModuleConnections::Database() {
    // The result points into the module, so callers must not delete it; null means the database is
    // not connected.
    return FModule->DatabaseConnected() ? &FModule->MSConnection : nullptr;
}

bool TModuleConnections::CheckIfReadyForWork() {
    return FModule->CheckIfReadyForWork();
}

bool TModuleConnections::CheckIfConnected(const QString& userName, int userType) {
    return FModule->CheckIfConnected(userName, userType);
}

bool TModuleConnections::SendCommand(const QString& line) {
    return FModule->SendCommand(line);
}

bool TModuleConnections::DatabaseConnected() const {
    return FModule->DatabaseConnected();
}

sql::ConnectionSettings TModuleConnections::DatabaseSettings() const {
    return FModule->MSConnection.settings();
}

void TModuleConnections::DisconnectDatabase() {
    FModule->DisconnectDatabase();
}

bool TModuleConnections::ServerConnected() const {
    return FModule->ServerLinkConnected();
}

QString TModuleConnections::ServerHost() const {
    return FModule->ServerHost();
}

quint16 TModuleConnections::ServerPort() const {
    // Read from the records, not from the module as the host is; 0 without records.
    return FRecords ? quint16(FRecords->Server.Port) : quint16(0);
}

void TModuleConnections::DisconnectServer() {
    FModule->DisconnectServer();
}

bool TModuleConnections::ConnectServer() {
    return FRecords && FModule->ConnectServer(FRecords->Server, &FRecords->Database);
}

void TModuleConnections::RunRestartSteps() {
    if (FCommands)
        FCommands->HandleRestart(ComputerName());
}

bool TModuleConnections::ClockReadAllowed() {
    // The link is tested first, so no ping is spent on a host that is not connected.
    return FModule->ServerLinkConnected() && PingHost(FModule->ServerHost(), FModule->TimePort);
}
