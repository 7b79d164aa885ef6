#pragma once

#include <QString>

#include <functional>

class TDatabaseConnectionInfo;
class TTCPConnectionInfo;
class TServerListFrm;

// The questions the connection start-up asks the operator. Each defaults to the program's own
// dialog; tests answer them instead, so that nothing waits on a modal window.
struct TStartupUi {
    // The program's message box (icon and buttons as ShowMessageBox takes them); its result.
    std::function<int(const QString& text, const QString& caption, int icon, int buttons)>
        MessageBox;
    // The manual dialogs; true when they ended with a working connection.
    std::function<bool(TDatabaseConnectionInfo&)> DatabaseDialog;
    std::function<bool(TTCPConnectionInfo&)> ServerDialog;
    // Shows the list of servers found; the dialog's result (QDialog::Accepted, Rejected or
    // TServerListFrm::Retry).
    std::function<int(TServerListFrm&)> ServerList;
    // Asks the crash-report upload question; true for Yes.
    std::function<bool(const QString& text)> AskCrashReportUpload;
    // Ends the program: the main window closes without asking.
    std::function<void()> EndProgram;
    // Whether a host answers (the ping of the connection routines); probed off the UI thread.
    std::function<bool(const QString& host, quint16 servicePort)> PingHost;
};

TStartupUi& StartupUi();

// The default of each answer, whatever the test put in its place.
int StartupMessageBox(const QString& text, const QString& caption, int icon, int buttons);
bool PingHost(const QString& host, quint16 servicePort);
void EndProgram();
// Set once the program has been told to end (the message loop is then not started).
bool ProgramEnding();
void ResetProgramEnding(); // for tests

// Whether the embedded station's database code is installed; done once, before the first
// embedded connection.
void PrepareEmbeddedStation();
