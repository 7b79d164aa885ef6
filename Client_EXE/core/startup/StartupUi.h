#pragma once

#include <QString>

class TDatabaseConnectionInfo;
class TTCPConnectionInfo;
class TServerListFrm;

// The questions the connection start-up asks the operator, and the end of the program it may
// decide. The UI library implements it with the program's own dialogs; tests answer instead, so
// that nothing waits on a modal window. The program hands it to the bootstrap, the connection
// dialogs, the reconnection and the connection module.
class IStartupUi {
public:
    virtual ~IStartupUi() = default;
    // The program's message box (icon and buttons as TellOperator takes them); its result.
    virtual int MessageBox(const QString& text, const QString& caption, int icon,
                           int buttons) = 0;
    // The manual dialogs; true when they ended with a working connection.
    virtual bool DatabaseDialog(TDatabaseConnectionInfo& info) = 0;
    virtual bool ServerDialog(TTCPConnectionInfo& info) = 0;
    // Shows the list of servers found; the dialog's result (QDialog::Accepted, Rejected or
    // TServerListFrm::Retry).
    virtual int ServerList(TServerListFrm& list) = 0;
    // Asks the crash-report upload question; true for Yes.
    virtual bool AskCrashReportUpload(const QString& text) = 0;
    // Ends the program: the main window closes without asking. From then on ProgramEnding()
    // is true and no further dialog is shown.
    virtual void EndProgram() = 0;
    virtual bool ProgramEnding() const = 0;
};

// The manual dialogs unless the program is being ended; true when they ended with a working
// connection.
bool RunDatabaseDialog(IStartupUi& ui, TDatabaseConnectionInfo& info);
bool RunServerDialog(IStartupUi& ui, TTCPConnectionInfo& info);

// Whether a host answers (the ping of the connection routines); probed off the UI thread while
// the caller's events keep being served.
bool PingHost(const QString& host, quint16 servicePort);

// Whether the embedded station's database code is installed; done once, before the first
// embedded connection.
void PrepareEmbeddedStation();
