/*
 * Runs the two manual connection dialogs, one for the server link and one for the database. A
 * runner builds the form, binds it to a record and shows it modally. The shared base then moves
 * the typed values into the record, tries them through the trial object and stores them once they
 * connect. Every way out ends in done(), which reloads the stored record and lets the dialog close
 * without a working link only when the operator agrees to end the program.
 */
#include "ConnectionFrms.h"

#include "ConnectionsModule.h"
#include "Language.h"
#include "OperatorMessages.h"
#include "Session.h"

#include "ui_DatabaseConnectionFrm.h"
#include "ui_TCPConnectionFrm.h"

#include <QApplication>

// ---- the connection module's links ----

bool TServerLinkTrial::IsConnected() const {
    // Both conditions are needed: a link that is connected but not online still counts as down, so
    // the dialog goes on to try the typed values.
    return FModule && FModule->ServerLinkConnected() && FModule->LinkOnline();
}

bool TServerLinkTrial::Connect(TTCPConnectionInfo& info) {
    return FModule && FModule->ConnectServer(info, FDatabase);
}

void TServerLinkTrial::DisconnectDatabase() {
    if (FModule)
        FModule->DisconnectDatabase();
}

bool TDatabaseTrial::IsConnected() const {
    return FModule && FModule->DatabaseConnected();
}

bool TDatabaseTrial::Connect(TDatabaseConnectionInfo& info) {
    return FModule && FModule->ConnectDatabase(info, true);
}

void TDatabaseTrial::DisconnectDatabase() {
    if (FModule)
        FModule->DisconnectDatabase();
}

// ---- shared behaviour ----

void TConnectionDialogBase::Tell(const QString& text) {
    FUi.MessageBox(text, QString(), miNone, mbOk);
}

void TConnectionDialogBase::LoadRecord(TDatabaseConnectionInfo& info) {
    if (!info.Load())
        Tell(TDatabaseConnectionInfo::CorruptedPasswordText());
}

// Validation comes first, so a refused form leaves the record untouched.
void TConnectionDialogBase::SaveAndConnect() {
    if (!Validate())
        return;
    SaveToInfo();
    if (Connected()) {
        // The running program keeps its link; the new values count from the next start.
        StoreInfo();
        Tell(Tr(QStringLiteral("restartSoftware")));
        FFinishBtn->setFocus();
        return;
    }
    if (TryConnect()) {
        // Stored before done(), whose reload would otherwise replace the values that just
        // connected with the older stored ones.
        StoreInfo();
        done(QDialog::Accepted);
    }
    // A failed connect has told the operator why; the typed values stay for another try.
}

// Escape and the window's close button reach this through QDialog::reject(), and both form buttons
// can lead here too. Answering no returns before QDialog::done(), so the dialog stays open.
void TConnectionDialogBase::done(int result) {
    ReloadInfo();
    if (!(InfoComplete() && Connected())) {
        const int answer =
            FUi.MessageBox(Tr(QStringLiteral("Ar tikrai norite uždaryti programą?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, mbYes | mbNo);
        if (answer != mrYes)
            return;
        DisconnectDatabase();
        FUi.EndProgram();
        // Whatever result was passed in, ending the program closes with 2, which the runner does
        // not take for Accepted.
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

TTCPConnectionFrm::TTCPConnectionFrm(IStartupUi& startup, QWidget* parent,
                                     IConnectionTrial<TTCPConnectionInfo>& trial)
    : TConnectionDialog(startup, parent, trial), ui(new Ui::TCPConnectionFrm) {
    // The frame exists only after setupUi(), so FFrame and the buttons are set after it and before
    // Bind() uses the frame.
    ui->setupUi(this);
    FFrame = ui->TCPConnectionParametersFram1;
    SetUpButtons(ui->SaveAndConnectBtn, ui->FinishBtn);
}

TTCPConnectionFrm::~TTCPConnectionFrm() {
    delete ui;
}

bool TTCPConnectionFrm::Validate() {
    if (!ui->TCPConnectionParametersFram1->HostText().isEmpty())
        return true;
    Tell(Tr(QStringLiteral("Enter server IP address")));
    return false;
}

// ---- database dialog ----

TDatabaseConnectionFrm::TDatabaseConnectionFrm(IStartupUi& startup, QWidget* parent,
                                               IConnectionTrial<TDatabaseConnectionInfo>& trial)
    : TConnectionDialog(startup, parent, trial), ui(new Ui::DatabaseConnectionFrm) {
    ui->setupUi(this);
    FFrame = ui->DatabaseConnectionParametersFram1;
    SetUpButtons(ui->SaveAndConnectBtn, ui->FinishBtn);
}

TDatabaseConnectionFrm::~TDatabaseConnectionFrm() {
    delete ui;
}

// ---- runners ----

namespace {
template <class Form, class Info>
bool RunConnectionDialog(Info& info, IStartupUi& ui, IConnectionTrial<Info>& trial) {
    Form form(ui, QApplication::activeWindow(), trial);
    TranslateForm(&form);
    // Binding has to precede exec(), because done() and the save both dereference the bound
    // record.
    form.Bind(&info);
    int result = QDialog::Rejected;
    try {
        result = form.exec();
    } catch (...) {
        throw;
    }
    // Only a successful try yields true; Rejected and FinishResult both give false.
    return result == QDialog::Accepted;
}
} // namespace

bool ShowTCPConnectionDialog(TTCPConnectionInfo& info, IStartupUi& ui,
                             IConnectionTrial<TTCPConnectionInfo>& trial) {
    // Checked before the form is built, so a start-up that is already ending shows no further
    // dialog.
    if (ui.ProgramEnding())
        return false;
    return RunConnectionDialog<TTCPConnectionFrm>(info, ui, trial);
}

bool ShowDatabaseConnectionForm(TDatabaseConnectionInfo& info, IStartupUi& ui,
                                IConnectionTrial<TDatabaseConnectionInfo>& trial) {
    if (ui.ProgramEnding())
        return false;
    return RunConnectionDialog<TDatabaseConnectionFrm>(info, ui, trial);
}
