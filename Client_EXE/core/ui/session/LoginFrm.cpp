#include "LoginFrm.h"

#include "Language.h"
#include "ProgramLog.h"
#include "Session.h"
#include "WindowTitleHandler.h"
#include "ui_LoginFrm.h"

#include <memory>

TLoginFrm::TLoginFrm(TSession& session, QWidget* parent)
    : QDialog(parent), ui(new Ui::TLoginFrm), FSession(session) {
    ui->setupUi(this);
    FocusFix.setInterval(250);
    FocusFix.setSingleShot(false);
    connect(&FocusFix, &QTimer::timeout, this, &TLoginFrm::FocusFixTimer);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TLoginFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TLoginFrm::~TLoginFrm() {
    delete ui;
}

void TLoginFrm::Prepare(const QString& userName, bool recheck) {
    FRecheck = recheck;
    ui->UserNameEdt->setText(userName);
    ui->UserNameEdt->setEnabled(userName.isEmpty());
    ui->PassWordEdt->clear();
}

void TLoginFrm::OkBtnClick() {
    if (FRecheck ? CheckPassword() : CheckLogin())
        accept();
}

bool TLoginFrm::CheckLogin() {
    ui->OkBtn->setEnabled(false);
    const TLoginCheck result =
        FSession.CheckLoginCredentials(ui->UserNameEdt->text(), ui->PassWordEdt->text());
    ui->OkBtn->setEnabled(true);
    if (result == TLoginCheck::EmptyName)
        ui->UserNameEdt->setFocus();
    return result == TLoginCheck::Ok;
}

bool TLoginFrm::CheckPassword() {
    return FSession.CheckUserPassword(ui->UserNameEdt->text(), ui->PassWordEdt->text());
}

void TLoginFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ui->UserNameEdt->isEnabled())
        ui->UserNameEdt->setFocus();
    else
        ui->PassWordEdt->setFocus();
    FocusFix.start();
}

void TLoginFrm::FocusFixTimer() {
    // The window manager may hand the focus elsewhere just after the dialog appears.
    FocusFix.stop();
    if (ui->UserNameEdt->isEnabled() && !ui->UserNameEdt->hasFocus())
        ui->UserNameEdt->setFocus();
}

bool ShowLoginDialog(TSession& session, const QString& userName, bool recheck) {
    // The program block makes the dialog ahead of use; each showing frees it afterwards.
    std::unique_ptr<TLoginFrm> dialog(LoginFrm ? LoginFrm : new TLoginFrm(session));
    LoginFrm = dialog.get();
    if (AppLanguage)
        AppLanguage->RegisterForm(dialog.get());
    RegisterTitle(dialog.get());
    dialog->Prepare(userName, recheck);
    ProgramLog(QStringLiteral("[Logon] Starting to log in"));
    if (LoginDialogSeam)
        LoginDialogSeam(*dialog);
    else
        dialog->exec();
    const bool ok = dialog->result() == QDialog::Accepted;
    UnregisterTitle(dialog.get());
    if (AppLanguage)
        AppLanguage->UnregisterForm(dialog.get());
    LoginFrm = nullptr;
    return ok;
}

bool ShowLogin(TSession& session) {
    return ShowLoginDialog(session, QString(), false);
}

bool RunLoginLoop(TSession& session, const std::function<bool()>& closeAsked) {
    session.PerformLogoff();
    while (!ShowLogin(session)) {
        if (!closeAsked || closeAsked())
            return false;
    }
    session.CompleteLogin();
    return true;
}
