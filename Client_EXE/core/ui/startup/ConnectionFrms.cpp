#include "ConnectionFrms.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "Session.h"
#include "ConnectionsModule.h"
#include "StartupUi.h"
#include "WindowTitleHandler.h"

#include "ui_DatabaseConnectionFrm.h"
#include "ui_TCPConnectionFrm.h"

#include <QApplication>

// ---- shared behaviour ----

bool TConnectionDialogBase::Connected() const {
    return IsConnected && IsConnected();
}

void TConnectionDialogBase::SaveAndConnect() {
    if (!Validate())
        return;
    SaveToInfo();
    if (Connected()) {
        // The running program keeps its link; the new values count from the next start.
        StoreInfo();
        ShowPlainMessage(Tr(QStringLiteral("restartSoftware")));
        FFinishBtn->setFocus();
        return;
    }
    if (TryConnect()) {
        StoreInfo();
        done(QDialog::Accepted);
    }
    // A failed connect has told the operator why; the typed values stay for another try.
}

void TConnectionDialogBase::done(int result) {
    ReloadInfo();
    if (!(InfoComplete() && Connected())) {
        const int answer =
            StartupMessageBox(Tr(QStringLiteral("Ar tikrai norite uždaryti programą?")),
                              Tr(QStringLiteral("Confirm")), miConfirm, mbYes | mbNo);
        if (answer != mrYes)
            return;
        if (ConnectionsModule)
            ConnectionsModule->DisconnectDatabase();
        EndProgram();
        result = FinishResult;
    }
    QDialog::done(result);
}

void TConnectionDialogBase::SetUpButtons(QPushButton* saveAndConnect, QPushButton* finish) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    connect(saveAndConnect, &QPushButton::clicked, this, &TConnectionDialogBase::SaveAndConnect);
    connect(finish, &QPushButton::clicked, this, [this] { done(FinishResult); });
    FFinishBtn = finish;
}

// ---- server dialog ----

TTCPConnectionFrm::TTCPConnectionFrm(QWidget* parent)
    : TConnectionDialog(parent), ui(new Ui::TCPConnectionFrm) {
    ui->setupUi(this);
    FFrame = ui->TCPConnectionParametersFram1;
    SetUpButtons(ui->SaveAndConnectBtn, ui->FinishBtn);
    IsConnected = [] {
        return ConnectionsModule && ConnectionsModule->ServerLinkConnected() && TCPOnline;
    };
    Connect = [](TTCPConnectionInfo& info) {
        return ConnectionsModule && ConnectionsModule->ConnectServer(info);
    };
}

TTCPConnectionFrm::~TTCPConnectionFrm() {
    delete ui;
}

bool TTCPConnectionFrm::Validate() {
    if (!ui->TCPConnectionParametersFram1->HostText().isEmpty())
        return true;
    ShowPlainMessage(Tr(QStringLiteral("Enter server IP address")));
    return false;
}

// ---- database dialog ----

TDatabaseConnectionFrm::TDatabaseConnectionFrm(QWidget* parent)
    : TConnectionDialog(parent), ui(new Ui::DatabaseConnectionFrm) {
    ui->setupUi(this);
    FFrame = ui->DatabaseConnectionParametersFram1;
    SetUpButtons(ui->SaveAndConnectBtn, ui->FinishBtn);
    IsConnected = [] { return ConnectionsModule && ConnectionsModule->DatabaseConnected(); };
    Connect = [](TDatabaseConnectionInfo& info) {
        return ConnectionsModule && ConnectionsModule->ConnectDatabase(info, true);
    };
}

TDatabaseConnectionFrm::~TDatabaseConnectionFrm() {
    delete ui;
}

// ---- runners ----

namespace {
template <class Form, class Info> bool RunConnectionDialog(Info& info) {
    Form form(QApplication::activeWindow());
    if (AppLanguage)
        AppLanguage->RegisterForm(&form);
    RegisterTitle(&form);
    form.Bind(&info);
    int result = QDialog::Rejected;
    try {
        result = form.exec();
    } catch (...) {
        if (AppLanguage)
            AppLanguage->UnregisterForm(&form);
        UnregisterTitle(&form);
        throw;
    }
    if (AppLanguage)
        AppLanguage->UnregisterForm(&form);
    UnregisterTitle(&form);
    return result == QDialog::Accepted;
}
} // namespace

bool ShowTCPConnectionDialog(TTCPConnectionInfo& info) {
    if (ProgramEnding())
        return false;
    return RunConnectionDialog<TTCPConnectionFrm>(info);
}

bool ShowDatabaseConnectionForm(TDatabaseConnectionInfo& info) {
    if (ProgramEnding())
        return false;
    return RunConnectionDialog<TDatabaseConnectionFrm>(info);
}
