#pragma once

#include "ConnectionInfo.h"

#include <QDialog>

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
    virtual void FocusFinish() = 0;
    bool Connected() const;
};

class TTCPConnectionFrm : public TConnectionDialogBase {
    Q_OBJECT
public:
    explicit TTCPConnectionFrm(QWidget* parent = nullptr);
    ~TTCPConnectionFrm() override;
    void Bind(TTCPConnectionInfo* info);
    // Connects the server link with the record (the connection module by default).
    std::function<bool(TTCPConnectionInfo&)> Connect;
    Ui::TCPConnectionFrm* ui;

protected:
    bool Validate() override;
    void SaveToInfo() override;
    void ReloadInfo() override { FInfo->Load(); }
    bool InfoComplete() const override { return FInfo->Complete; }
    bool StoreInfo() override { return FInfo->Save(); }
    bool TryConnect() override;
    void FocusFinish() override;

private:
    TTCPConnectionInfo* FInfo = nullptr;
};

class TDatabaseConnectionFrm : public TConnectionDialogBase {
    Q_OBJECT
public:
    explicit TDatabaseConnectionFrm(QWidget* parent = nullptr);
    ~TDatabaseConnectionFrm() override;
    void Bind(TDatabaseConnectionInfo* info);
    std::function<bool(TDatabaseConnectionInfo&)> Connect;
    Ui::DatabaseConnectionFrm* ui;

protected:
    void SaveToInfo() override;
    void ReloadInfo() override { FInfo->Load(); }
    bool InfoComplete() const override { return FInfo->Complete; }
    bool StoreInfo() override { return FInfo->Save(); }
    bool TryConnect() override;
    void FocusFinish() override;

private:
    TDatabaseConnectionInfo* FInfo = nullptr;
};

// The runners: true when the dialog ended with a working connection.
bool ShowTCPConnectionDialog(TTCPConnectionInfo& info);
bool ShowDatabaseConnectionForm(TDatabaseConnectionInfo& info);
