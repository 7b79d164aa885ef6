/*
 * Answers the start-up's questions with real dialogs. The manual dialogs receive this object for
 * their messages and for ending the program, together with the trial that connects them.
 */
#include "StartupDialogs.h"

#include "ConnectionFrms.h"
#include "OperatorMessages.h"
#include "ServerListFrm.h"

TStartupDialogs::TStartupDialogs(QObject* parent) : TWiredObject(parent) {
    setObjectName(QStringLiteral("StartupDialogs"));
}

TStartupDialogs::~TStartupDialogs() = default;

void TStartupDialogs::UseConnections(TConnectionsModule* module,
                                     TDatabaseConnectionInfo* database) {
    // The trials are replaced by value inside this object, so dialogs opened later use the new
    // module through the same references.
    FServerTrial = TServerLinkTrial(module, database);
    FDatabaseTrial = TDatabaseTrial(module);
}

int TStartupDialogs::MessageBox(const QString& text, const QString& caption, int icon,
                                int buttons) {
    return TellOperator(Messages, text, caption, icon, buttons);
}

bool TStartupDialogs::DatabaseDialog(TDatabaseConnectionInfo& info) {
    return ShowDatabaseConnectionForm(info, *this, FDatabaseTrial);
}

bool TStartupDialogs::ServerDialog(TTCPConnectionInfo& info) {
    return ShowTCPConnectionDialog(info, *this, FServerTrial);
}

int TStartupDialogs::ServerList(TServerListFrm& list) {
    return list.exec();
}

bool TStartupDialogs::AskCrashReportUpload(const QString& text) {
    return MessageBox(text, QString(), miConfirm, mbYes | mbNo) == mrYes;
}

void TStartupDialogs::EndProgram() {
    // Set before the signal, so a directly connected slot that asks ProgramEnding() already gets
    // true.
    FEnding = true;
    emit ProgramEndRequested();
}
