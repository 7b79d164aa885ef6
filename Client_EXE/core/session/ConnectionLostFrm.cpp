/*
 * Handles a lost connection: tells the operator what was lost, offers to connect again and brings
 * the windows back to a working state afterwards. The two loss handlers go through
 * ShowConnectionLost, which runs the dialog and decides what follows a cancel. A successful retry
 * in the dialog and the main window's Connect button both end in AfterReconnect. The work itself
 * is done by hooks that other modules fill in, and an empty hook is skipped or counts as a "no".
 */
#include "ConnectionLostFrm.h"

#include "ClientHooks.h"
#include "ConnectionWatch.h"
#include "Language.h"
#include "ProgramLog.h"
#include "Session.h"
#include "WindowTitleHandler.h"
#include "ui_ConnectionLostFrm.h"

TReconnectHooks& ReconnectHooks() {
    static TReconnectHooks hooks;
    return hooks;
}

namespace {

// The dialog on screen, or null. exec() keeps processing events, so another loss message can
// arrive while it is open, and this pointer stops a second dialog from stacking on top.
TConnectionLostFrm* Shown = nullptr;

void Run(const std::function<void()>& hook) {
    if (hook)
        hook();
}

void ShowReconnected(bool reconnected) {
    if (ReconnectHooks().SetConnectButtonVisible)
        ReconnectHooks().SetConnectButtonVisible(!reconnected);
}

} // namespace

TConnectionLostFrm::TConnectionLostFrm(int kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::TConnectionLostFrm), FKind(kind) {
    ui->setupUi(this);
    QString text;
    // The kinds are bits, so 3 shows both lines. For the server alone the text ends in a line
    // break, which trimmed() removes below.
    if (kind & LostServer)
        text +=
            HookTranslate(QStringLiteral("Prarastas rysys su serveriu")) + QStringLiteral("\r\n");
    if (kind & LostDatabase)
        text += HookTranslate(QStringLiteral("Prarastas rysys su duomenu baze"));
    ui->ConnectionLostLab->setText(text.trimmed());
    connect(ui->ConnectAgainBtn, &QPushButton::clicked, this,
            &TConnectionLostFrm::ConnectAgainBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    // The size is fixed after the text is set, so that it fits one or two lines in the current
    // language.
    setFixedSize(size());
}

TConnectionLostFrm::~TConnectionLostFrm() {
    delete ui;
}

QString TConnectionLostFrm::Text() const {
    return ui->ConnectionLostLab->text();
}

void TConnectionLostFrm::ConnectAgainBtnClick() {
    const TConnectionControl& c = ConnectionControl();
    Run(c.DisconnectServer);
    ProgramLog(QStringLiteral("* Connect again is clicked."));
    Run(c.RunRestartSteps);
    if (!c.ConnectServer || !c.ConnectServer())
        return; // the dialog stays for another try
    // Accepting first sets the result and hides the dialog before the hooks start working on the
    // windows behind it.
    accept();
    AfterReconnect();
}

// Static because the Connect button gets here without a dialog. The permission query is reopened
// first, and an interrupted object edit is restarted last, after the form state has been emptied
// and the list refreshed.
void TConnectionLostFrm::AfterReconnect() {
    const TReconnectHooks& h = ReconnectHooks();
    ProgramLog(QStringLiteral("[AfterReconnect]"));
    Run(h.ReopenPermissionQuery);
    if (h.EventCardOpen && h.EventCardOpen())
        Run(h.RepeatOpenEvent);
    Run(h.SetFormStateEmpty);
    ProgramLog(QStringLiteral("Form state set to Empty"));
    Run(h.RefreshObjectList);
    if (h.ObjectCardEditing && h.ObjectCardEditing()) {
        ProgramLog(QStringLiteral("Object frame transaction was in progress"));
        Run(h.RestartObjectEdit);
    }
}

bool ShowConnectionLost(int kind) {
    if (Shown)
        return false;
    TConnectionLostFrm dialog(kind);
    Shown = &dialog;
    if (AppLanguage)
        AppLanguage->RegisterForm(&dialog);
    RegisterTitle(&dialog);
    if (ConnectionLostSeam)
        ConnectionLostSeam(dialog);
    else
        dialog.exec();
    UnregisterTitle(&dialog);
    if (AppLanguage)
        AppLanguage->UnregisterForm(&dialog);
    Shown = nullptr;
    if (dialog.result() == QDialog::Accepted)
        return true;
    const TConnectionControl& c = ConnectionControl();
    // Reached after a cancel. The server bit decides: kinds 1 and 3 open the manual server dialog,
    // while a loss of the database alone ends the program.
    if (kind & LostServer)
        Run(c.ShowServerDialog);
    else
        Run(c.Terminate);
    return false;
}

void HandleConnectionWithServerLost(int kind) {
    const bool reconnected = ShowConnectionLost(kind ? kind : LostServer);
    ShowReconnected(reconnected);
    // With nobody logged in there is no operator to announce again, so the restored connection is
    // enough.
    if (!reconnected || CurrentUserName.isEmpty())
        return;
    // The server lost this client with the old connection: it must accept the operator again.
    const TSessionHooks& s = SessionHooks();
    if (s.CheckIfConnected && s.CheckIfConnected(QStringLiteral("___"), 0))
        return;
    const TReconnectHooks& h = ReconnectHooks();
    if (h.EventCardOpen && h.EventCardOpen())
        Run(h.RepeatOpenEvent);
    Run(h.LoginLoop);
}

void HandleConnectionWithDatabaseLost(int kind) {
    const TConnectionControl& c = ConnectionControl();
    // Losses reported before the start-up connection phase is over are ignored here.
    if (!c.ConnectionReady || !c.ConnectionReady())
        return;
    ShowReconnected(ShowConnectionLost(kind ? kind : LostDatabase));
}

void ConnectBtnClick() {
    const TConnectionControl& c = ConnectionControl();
    // A failed attempt returns without touching the button, so it stays as it was for another try.
    if (c.ConnectServer && c.ConnectServer())
        ShowReconnected(true);
    else
        return;
    TConnectionLostFrm::AfterReconnect();
}
