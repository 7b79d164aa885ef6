#pragma once

#include "ConnectionInfo.h"
#include "ConnectionParametersFram.h"

#include <QDialog>
#include <QPushButton>

#include <functional>

namespace Ui {
class TCPConnectionFrm;
class DatabaseConnectionFrm;
} // namespace Ui

// What the two connection dialogs share: try the typed values, store them once they work, and
// offer to end the program when the dialog is closed without a working connection.
class TConnectionDialogBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int FinishResult = 2;
    using QDialog::QDialog;

    // Whether the link this dialog sets up is working now (module state by default).
    std::function<bool()> IsConnected;

    void done(int result) override;

protected:
    void SaveAndConnect();
    virtual bool Validate() { return true; }
    virtual void SaveToInfo() = 0;
    virtual void ReloadInfo() = 0;
    virtual bool InfoComplete() const = 0;
    virtual bool StoreInfo() = 0;
    virtual bool TryConnect() = 0;
    bool Connected() const;
    // Wires the form's two buttons; called once its widgets are made.
    void SetUpButtons(QPushButton* saveAndConnect, QPushButton* finish);

private:
    QPushButton* FFinishBtn = nullptr;
};

// The dialog over one connection record and the parameters frame that edits it.
template <class Info, class Frame> class TConnectionDialog : public TConnectionDialogBase {
public:
    using TConnectionDialogBase::TConnectionDialogBase;
    void Bind(Info* info) {
        FInfo = info;
        FFrame->LoadFromInfo(info);
    }
    // Connects with the record (the connection module by default).
    std::function<bool(Info&)> Connect;

protected:
    Frame* FFrame = nullptr; // the form's frame, set once its widgets are made

    void SaveToInfo() override { FFrame->SaveToInfo(); }
    void ReloadInfo() override { FInfo->Load(); }
    bool InfoComplete() const override { return FInfo->Complete; }
    bool StoreInfo() override { return FInfo->Save(); }
    bool TryConnect() override {
        FInfo->Complete = false;
        return Connect && Connect(*FInfo);
    }

private:
    Info* FInfo = nullptr;
};

class TTCPConnectionFrm
    : public TConnectionDialog<TTCPConnectionInfo, TTCPConnectionParametersFram> {
    Q_OBJECT
public:
    explicit TTCPConnectionFrm(QWidget* parent = nullptr);
    ~TTCPConnectionFrm() override;
    Ui::TCPConnectionFrm* ui;

protected:
    bool Validate() override;
};

class TDatabaseConnectionFrm
    : public TConnectionDialog<TDatabaseConnectionInfo, TDatabaseConnectionParametersFram> {
    Q_OBJECT
public:
    explicit TDatabaseConnectionFrm(QWidget* parent = nullptr);
    ~TDatabaseConnectionFrm() override;
    Ui::DatabaseConnectionFrm* ui;
};

// The runners: true when the dialog ended with a working connection.
bool ShowTCPConnectionDialog(TTCPConnectionInfo& info);
bool ShowDatabaseConnectionForm(TDatabaseConnectionInfo& info);
