#pragma once
// The operator's modal dialogs played by a test: what the test leaves empty is the program's own.

#include "DialogScript.h"
#include "StartupDialogs.h"

#include <functional>

// The start-up's questions. Ending the program only counts as ending: the test's window stays.
class TScriptedStartup : public TStartupDialogs {
public:
    using TStartupDialogs::TStartupDialogs;

    std::function<int(const QString& text, const QString& caption, int icon, int buttons)>
        OnMessageBox;
    std::function<bool(TDatabaseConnectionInfo&)> OnDatabaseDialog;
    std::function<bool(TTCPConnectionInfo&)> OnServerDialog;
    std::function<int(TServerListFrm&)> OnServerList;
    std::function<bool(const QString& text)> OnAskCrashReportUpload;
    std::function<void()> OnEndProgram;

    int MessageBox(const QString& text, const QString& caption, int icon, int buttons) override {
        return OnMessageBox ? OnMessageBox(text, caption, icon, buttons)
                            : TStartupDialogs::MessageBox(text, caption, icon, buttons);
    }
    bool DatabaseDialog(TDatabaseConnectionInfo& info) override {
        return OnDatabaseDialog ? OnDatabaseDialog(info) : TStartupDialogs::DatabaseDialog(info);
    }
    bool ServerDialog(TTCPConnectionInfo& info) override {
        return OnServerDialog ? OnServerDialog(info) : TStartupDialogs::ServerDialog(info);
    }
    int ServerList(TServerListFrm& list) override {
        return OnServerList ? OnServerList(list) : TStartupDialogs::ServerList(list);
    }
    bool AskCrashReportUpload(const QString& text) override {
        return OnAskCrashReportUpload ? OnAskCrashReportUpload(text)
                                      : TStartupDialogs::AskCrashReportUpload(text);
    }
    void EndProgram() override {
        if (!OnEndProgram)
            return TStartupDialogs::EndProgram();
        FEnding = true;
        OnEndProgram();
    }
    // A new start after an ended one.
    void ResetEnding() { FEnding = false; }
};

// A dialog the test plays; without a play the dialog runs its own modal loop.
template <class D> class TPlayedDialog : public TScriptedDialog<D> {
public:
    TPlayedDialog() { this->ExecUnplayed = true; }
};
