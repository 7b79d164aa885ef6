#include "StartupDialogs.h"

#include "ConnectionFrms.h"
#include "OperatorMessages.h"
#include "ServerListFrm.h"

TStartupDialogs::TStartupDialogs(QObject* parent) : TWiredObject(parent) {
    setObjectName(QStringLiteral("StartupDialogs"));
}

TStartupDialogs::~TStartupDialogs() = default;

int TStartupDialogs::MessageBox(const QString& text, const QString& caption, int icon,
                                int buttons) {
    return TellOperator(Messages, text, caption, icon, buttons);
}

bool TStartupDialogs::DatabaseDialog(TDatabaseConnectionInfo& info) {
    return ShowDatabaseConnectionForm(info, *this);
}

bool TStartupDialogs::ServerDialog(TTCPConnectionInfo& info) {
    return ShowTCPConnectionDialog(info, *this);
}

int TStartupDialogs::ServerList(TServerListFrm& list) {
    return list.exec();
}

bool TStartupDialogs::AskCrashReportUpload(const QString& text) {
    return MessageBox(text, QString(), miConfirm, mbYes | mbNo) == mrYes;
}

void TStartupDialogs::EndProgram() {
    FEnding = true;
    emit ProgramEndRequested();
}
