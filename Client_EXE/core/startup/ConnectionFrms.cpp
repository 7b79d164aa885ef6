/*
 * Runs the two modal dialogs in which the operator types connection values, tries them and keeps
 * them. The runner makes a form, binds the caller's record to it and executes it, and the form
 * then writes straight into that record. The shared base takes the values from the input fields to
 * the record, through the connect call and on to the registry, while the two forms supply the
 * single steps. Closing passes through done(), which decides whether the dialog may close and
 * whether the program ends with it.
 */
#include "ConnectionFrms.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "Session.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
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
        FocusFinish();
        return;
    }
    // The record is stored only after the try worked, so values that fail here do not replace
    // those in the registry. Storing has to come before done(), which loads the record again from
    // there.
    if (TryConnect()) {
        StoreInfo();
        done(QDialog::Accepted);
    }
    // A failed connect has told the operator why; the typed values stay for another try.
}

void TConnectionDialogBase::done(int result) {
    // Reading the registry again replaces typed values that were not stored, and completeness is
    // then judged by what is stored. Without a registry key the load changes nothing, so Complete
    // keeps its earlier value.
    ReloadInfo();
    // Both are needed: a complete record without a live link, or a live link with an incomplete
    // record, still brings up the question.
    if (!(InfoComplete() && Connected())) {
        const int answer =
            StartupMessageBox(Tr(QStringLiteral("Ar tikrai norite uždaryti programą?")),
                              Tr(QStringLiteral("Confirm")), miConfirm, mbYes | mbNo);
        // Returning without reaching QDialog::done keeps the dialog open for another try.
        if (answer != mrYes)
            return;
        if (ConnectionsModule)
            ConnectionsModule->DisconnectDatabase();
        EndProgram();
        // Whatever was passed in, even Accepted, becomes 2 here, so the runner returns false.
        result = FinishResult;
    }
    QDialog::done(result);
}

// ---- server dialog ----

TTCPConnectionFrm::TTCPConnectionFrm(QWidget* parent)
    : TConnectionDialogBase(parent), ui(new Ui::TCPConnectionFrm) {
    ui->setupUi(this);
    // The title bar's close button reaches done() with Rejected through QDialog, so it meets the
    // same question as the finish button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    connect(ui->SaveAndConnectBtn, &QPushButton::clicked, this, &TTCPConnectionFrm::SaveAndConnect);
    connect(ui->FinishBtn, &QPushButton::clicked, this, [this] { done(FinishResult); });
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

void TTCPConnectionFrm::Bind(TTCPConnectionInfo* info) {
    FInfo = info;
    ui->TCPConnectionParametersFram1->LoadFromInfo(info);
}

bool TTCPConnectionFrm::Validate() {
    if (!ui->TCPConnectionParametersFram1->HostText().isEmpty())
        return true;
    ShowPlainMessage(Tr(QStringLiteral("Enter server IP address")));
    return false;
}

void TTCPConnectionFrm::SaveToInfo() {
    ui->TCPConnectionParametersFram1->SaveToInfo();
}

bool TTCPConnectionFrm::TryConnect() {
    // Cleared first, so that a failed try does not leave the record marked complete from an
    // earlier load; a successful save sets it again.
    FInfo->Complete = false;
    return Connect && Connect(*FInfo);
}

void TTCPConnectionFrm::FocusFinish() {
    ui->FinishBtn->setFocus();
}

// ---- database dialog ----

TDatabaseConnectionFrm::TDatabaseConnectionFrm(QWidget* parent)
    : TConnectionDialogBase(parent), ui(new Ui::DatabaseConnectionFrm) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    connect(ui->SaveAndConnectBtn, &QPushButton::clicked, this,
            &TDatabaseConnectionFrm::SaveAndConnect);
    connect(ui->FinishBtn, &QPushButton::clicked, this, [this] { done(FinishResult); });
    IsConnected = [] { return ConnectionsModule && ConnectionsModule->DatabaseConnected(); };
    Connect = [](TDatabaseConnectionInfo& info) {
        return ConnectionsModule && ConnectionsModule->ConnectDatabase(info, true);
    };
}

TDatabaseConnectionFrm::~TDatabaseConnectionFrm() {
    delete ui;
}

void TDatabaseConnectionFrm::Bind(TDatabaseConnectionInfo* info) {
    FInfo = info;
    ui->DatabaseConnectionParametersFram1->LoadFromInfo(info);
}

void TDatabaseConnectionFrm::SaveToInfo() {
    ui->DatabaseConnectionParametersFram1->SaveToInfo();
}

bool TDatabaseConnectionFrm::TryConnect() {
    FInfo->Complete = false;
    return Connect && Connect(*FInfo);
}

void TDatabaseConnectionFrm::FocusFinish() {
    ui->FinishBtn->setFocus();
}

// ---- runners ----

namespace {
template <class Form, class Info> bool RunConnectionDialog(Info& info) {
    Form form(QApplication::activeWindow());
    if (AppLanguage)
        AppLanguage->RegisterForm(&form);
    RegisterTitle(&form);
    // Must come before exec(), because done() works through the bound record pointer, which starts
    // as null.
    form.Bind(&info);
    int result = QDialog::Rejected;
    // The form lives on this stack and both registrations were given its address, so they are
    // undone on the exception path as well as on the normal one.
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
