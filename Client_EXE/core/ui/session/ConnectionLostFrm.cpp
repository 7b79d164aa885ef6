/*
 * Brings the operator back after the server or the database is lost. A loss handler runs the
 * dialog through ShowConnectionLost; the dialog's button calls ConnectAgain and, on success,
 * accepts and runs AfterReconnect, which passes the work on as signals. The dialog's result then
 * returns to the handler, which shows or hides the main window's Connect button. That button is
 * the second way back and ends in the same AfterReconnect.
 */
#include "ConnectionLostFrm.h"

#include "ConnectionFrms.h"
#include "ConnectionInfo.h"
#include "ConnectionWatch.h"
#include "Language.h"
#include "ProgramLog.h"
#include "Session.h"
#include "StartupUi.h"
#include "ui_ConnectionLostFrm.h"

TReconnection::TReconnection(TSession* session, IStartupUi* startup,
                             IDialogRunner<TConnectionLostFrm>* lostDialog,
                             TTCPConnectionInfo* server, QObject* parent)
    : TWiredObject(parent), FSession(session), FStartup(startup), FServer(server),
      FLostDialog(lostDialog ? *lostDialog : ModalDialogRunner<TConnectionLostFrm>()) {
    setObjectName(QStringLiteral("Reconnection"));
}

TReconnection::~TReconnection() = default;

bool TReconnection::ConnectAgain() {
    IConnectionControl* c = Control.Get();
    if (!c)
        return false;
    c->DisconnectServer();
    ProgramLog(QStringLiteral("* Connect again is clicked."));
    c->RunRestartSteps();
    if (!c->ConnectServer())
        return false; // the dialog stays for another try
    return true;
}

void TReconnection::AfterReconnect() {
    ProgramLog(QStringLiteral("[AfterReconnect]"));
    emit PermissionQueryReopenRequested();
    emit OpenEventReturnRequested();
    emit FormStateResetRequested();
    emit ObjectListRefreshRequested();
    emit ObjectEditRestartRequested();
}

bool TReconnection::ShowConnectionLost(int kind) {
    // A modal dialog keeps the event loop running, so another loss message can arrive while the
    // first is still being answered.
    if (FShown)
        return false;
    FShown = true;
    TConnectionLostFrm dialog(kind, this);
    TranslateForm(&dialog);
    FLostDialog.Run(dialog);
    FShown = false;
    if (dialog.result() == QDialog::Accepted)
        return true;
    // Kind 3, both lost, has the server bit too and goes this way; a cancelled loss without that
    // bit ends the program.
    if (kind & LostServer) {
        if (FServer && FStartup)
            RunServerDialog(*FStartup, *FServer);
    } else {
        emit ProgramEndRequested();
    }
    return false;
}

void TReconnection::HandleConnectionWithServerLost(int kind) {
    const bool reconnected = ShowConnectionLost(kind ? kind : LostServer);
    emit ConnectButtonShown(!reconnected);
    if (!reconnected || !FSession || FSession->UserName().isEmpty())
        return;
    // The server lost this client with the old connection: it must accept the operator again.
    ISessionLink* link = FSession->Link.Get();
    // Without a link the check cannot succeed, so the operator is sent to log in again then as
    // well.
    if (link && link->CheckIfConnected(QStringLiteral("___"), 0))
        return;
    emit OpenEventReturnRequested();
    emit LoginLoopRequested();
}

void TReconnection::HandleConnectionWithDatabaseLost(int kind) {
    if (!ConnectionReady)
        return;
    emit ConnectButtonShown(!ShowConnectionLost(kind ? kind : LostDatabase));
}

void TReconnection::ConnectBtnClick() {
    IConnectionControl* c = Control.Get();
    // Unlike ConnectAgain, this neither disconnects first nor runs the restart steps.
    if (!c || !c->ConnectServer())
        return;
    emit ConnectButtonShown(false);
    AfterReconnect();
}

TConnectionLostFrm::TConnectionLostFrm(int kind, TReconnection* reconnection, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::TConnectionLostFrm), FKind(kind), FReconnection(reconnection) {
    ui->setupUi(this);
    QString text;
    if (kind & LostServer)
        text += Tr(QStringLiteral("Prarastas rysys su serveriu")) + QStringLiteral("\r\n");
    if (kind & LostDatabase)
        text += Tr(QStringLiteral("Prarastas rysys su duomenu baze"));
    // Kind 3 gives two lines; kind 1 alone ends in a line break, which trimmed() takes off.
    ui->ConnectionLostLab->setText(text.trimmed());
    connect(ui->ConnectAgainBtn, &QPushButton::clicked, this,
            &TConnectionLostFrm::ConnectAgainBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    // The size is frozen only after the text is set, so that it suits one line or two.
    setFixedSize(size());
}

TConnectionLostFrm::~TConnectionLostFrm() {
    delete ui;
}

QString TConnectionLostFrm::Text() const {
    return ui->ConnectionLostLab->text();
}

void TConnectionLostFrm::ConnectAgainBtnClick() {
    if (!FReconnection || !FReconnection->ConnectAgain())
        return;
    accept();
    // In a modal run accept() ends the loop only once this slot returns, so these signals go out
    // before ShowConnectionLost returns, while its FShown guard is still set.
    FReconnection->AfterReconnect();
}
