#pragma once

#include "ConnectionInfo.h"
#include "ConnectionParametersFram.h"
#include "StartupUi.h"

#include <QDialog>
#include <QPushButton>

#include <functional>

namespace Ui {
class TCPConnectionFrm;
class DatabaseConnectionFrm;
} // namespace Ui

class TConnectionsModule;

// The link a connection dialog sets up: whether it works now, and a connect with the record.
// The program's are the connection module's; tests hand in their own.
template <class Info> class IConnectionTrial {
public:
    virtual ~IConnectionTrial() = default;
    virtual bool IsConnected() const = 0;
    virtual bool Connect(Info& info) = 0;
    // The operator ends the program from the dialog: the database connection is closed.
    virtual void DisconnectDatabase() {}
};

// The connection module's server link and database connection as the dialogs try them;
// without a module nothing connects.
class TServerLinkTrial : public IConnectionTrial<TTCPConnectionInfo> {
public:
    // A database that is down is connected first with the database record.
    explicit TServerLinkTrial(TConnectionsModule* module = nullptr,
                              TDatabaseConnectionInfo* database = nullptr)
        : FModule(module), FDatabase(database) {}
    bool IsConnected() const override;
    bool Connect(TTCPConnectionInfo& info) override;
    void DisconnectDatabase() override;
    TConnectionsModule* Module() const { return FModule; }
    TDatabaseConnectionInfo* Database() const { return FDatabase; }

private:
    TConnectionsModule* FModule;
    TDatabaseConnectionInfo* FDatabase;
};

class TDatabaseTrial : public IConnectionTrial<TDatabaseConnectionInfo> {
public:
    explicit TDatabaseTrial(TConnectionsModule* module = nullptr) : FModule(module) {}
    bool IsConnected() const override;
    bool Connect(TDatabaseConnectionInfo& info) override;
    void DisconnectDatabase() override;
    TConnectionsModule* Module() const { return FModule; }

private:
    TConnectionsModule* FModule;
};

// What the two connection dialogs share: try the typed values, store them once they work, and
// offer to end the program when the dialog is closed without a working connection (the
// question and the end are the start-up's).
class TConnectionDialogBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int FinishResult = 2;
    TConnectionDialogBase(QWidget* parent, IStartupUi& ui) : QDialog(parent), FUi(ui) {}

    void done(int result) override;

protected:
    void SaveAndConnect();
    virtual bool Validate() { return true; }
    virtual void SaveToInfo() = 0;
    virtual void ReloadInfo() = 0;
    virtual bool InfoComplete() const = 0;
    virtual bool StoreInfo() = 0;
    virtual bool TryConnect() = 0;
    // Whether the link this dialog sets up is working now.
    virtual bool Connected() const = 0;
    virtual void DisconnectDatabase() = 0;
    // Wires the form's two buttons; called once its widgets are made.
    void SetUpButtons(QPushButton* saveAndConnect, QPushButton* finish);
    // A plain message in the start-up's message box.
    void Tell(const QString& text);
    // Loads the record again; a password that cannot be read is told.
    void LoadRecord(TDatabaseConnectionInfo& info);
    void LoadRecord(TTCPConnectionInfo& info) { info.Load(); }

private:
    IStartupUi& FUi;
    QPushButton* FFinishBtn = nullptr;
};

// The dialog over one connection record and the parameters frame that edits it.
template <class Info, class Frame> class TConnectionDialog : public TConnectionDialogBase {
public:
    TConnectionDialog(IStartupUi& ui, QWidget* parent, IConnectionTrial<Info>& trial)
        : TConnectionDialogBase(parent, ui), FTrial(trial) {}
    void Bind(Info* info) {
        FInfo = info;
        FFrame->LoadFromInfo(info);
    }

protected:
    Frame* FFrame = nullptr; // the form's frame, set once its widgets are made

    void SaveToInfo() override { FFrame->SaveToInfo(); }
    void ReloadInfo() override { LoadRecord(*FInfo); }
    bool InfoComplete() const override { return FInfo->Complete; }
    bool StoreInfo() override { return FInfo->Save(); }
    bool TryConnect() override {
        FInfo->Complete = false;
        return FTrial.Connect(*FInfo);
    }
    bool Connected() const override { return FTrial.IsConnected(); }
    void DisconnectDatabase() override { FTrial.DisconnectDatabase(); }

private:
    IConnectionTrial<Info>& FTrial;
    Info* FInfo = nullptr;
};

class TTCPConnectionFrm
    : public TConnectionDialog<TTCPConnectionInfo, TTCPConnectionParametersFram> {
    Q_OBJECT
public:
    TTCPConnectionFrm(IStartupUi& ui, QWidget* parent, IConnectionTrial<TTCPConnectionInfo>& trial);
    ~TTCPConnectionFrm() override;
    Ui::TCPConnectionFrm* ui;

protected:
    bool Validate() override;
};

class TDatabaseConnectionFrm
    : public TConnectionDialog<TDatabaseConnectionInfo, TDatabaseConnectionParametersFram> {
    Q_OBJECT
public:
    TDatabaseConnectionFrm(IStartupUi& ui, QWidget* parent,
                           IConnectionTrial<TDatabaseConnectionInfo>& trial);
    ~TDatabaseConnectionFrm() override;
    Ui::DatabaseConnectionFrm* ui;
};

// The runners: true when the dialog ended with a working connection. The start-up's ending
// closes the dialog; once the program is being ended neither is shown.
bool ShowTCPConnectionDialog(TTCPConnectionInfo& info, IStartupUi& ui,
                             IConnectionTrial<TTCPConnectionInfo>& trial);
bool ShowDatabaseConnectionForm(TDatabaseConnectionInfo& info, IStartupUi& ui,
                                IConnectionTrial<TDatabaseConnectionInfo>& trial);
