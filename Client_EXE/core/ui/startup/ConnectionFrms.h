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

// The link a connection dialog sets up: whether it works now, and a connect with the record.
// The connection module's by default; tests hand in their own.
template <class Info> class IConnectionTrial {
public:
    virtual ~IConnectionTrial() = default;
    virtual bool IsConnected() const = 0;
    virtual bool Connect(Info& info) = 0;
};
IConnectionTrial<TTCPConnectionInfo>& ServerLinkTrial();
IConnectionTrial<TDatabaseConnectionInfo>& DatabaseTrial();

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

private:
    IConnectionTrial<Info>& FTrial;
    Info* FInfo = nullptr;
};

class TTCPConnectionFrm
    : public TConnectionDialog<TTCPConnectionInfo, TTCPConnectionParametersFram> {
    Q_OBJECT
public:
    explicit TTCPConnectionFrm(IStartupUi& ui, QWidget* parent = nullptr,
                               IConnectionTrial<TTCPConnectionInfo>& trial = ServerLinkTrial());
    ~TTCPConnectionFrm() override;
    Ui::TCPConnectionFrm* ui;

protected:
    bool Validate() override;
};

class TDatabaseConnectionFrm
    : public TConnectionDialog<TDatabaseConnectionInfo, TDatabaseConnectionParametersFram> {
    Q_OBJECT
public:
    explicit TDatabaseConnectionFrm(
        IStartupUi& ui, QWidget* parent = nullptr,
        IConnectionTrial<TDatabaseConnectionInfo>& trial = DatabaseTrial());
    ~TDatabaseConnectionFrm() override;
    Ui::DatabaseConnectionFrm* ui;
};

// The runners: true when the dialog ended with a working connection. The start-up's ending
// closes the dialog; once the program is being ended neither is shown.
bool ShowTCPConnectionDialog(TTCPConnectionInfo& info, IStartupUi& ui);
bool ShowDatabaseConnectionForm(TDatabaseConnectionInfo& info, IStartupUi& ui);
