#pragma once

#include "ConnectionFrms.h"
#include "OperatorMessages.h"
#include "StartupUi.h"
#include "Wiring.h"

// The start-up's questions as the program asks them: its message box, the manual connection
// dialogs and the server list, shown modally. Ending the program is asked of the main window.
class TStartupDialogs : public TWiredObject, public IStartupUi {
    Q_OBJECT
public:
    explicit TStartupDialogs(QObject* parent = nullptr);
    ~TStartupDialogs() override;

    // The connection module the manual dialogs connect with, and the database record the
    // server dialog connects a database that is down with; until then they connect nothing.
    void UseConnections(TConnectionsModule* module, TDatabaseConnectionInfo* database);
    const TServerLinkTrial& ServerTrial() const { return FServerTrial; }
    const TDatabaseTrial& DatabaseTrial() const { return FDatabaseTrial; }

    int MessageBox(const QString& text, const QString& caption, int icon, int buttons) override;
    bool DatabaseDialog(TDatabaseConnectionInfo& info) override;
    bool ServerDialog(TTCPConnectionInfo& info) override;
    int ServerList(TServerListFrm& list) override;
    bool AskCrashReportUpload(const QString& text) override;
    void EndProgram() override;
    bool ProgramEnding() const override { return FEnding; }

    // The program's message boxes, which MessageBox() shows.
    TOperatorMessagesPort Messages{"StartupDialogs.Messages"};

signals:
    // The main window closes without a question.
    void ProgramEndRequested();

protected:
    bool FEnding = false;

private:
    TServerLinkTrial FServerTrial;
    TDatabaseTrial FDatabaseTrial;
};
