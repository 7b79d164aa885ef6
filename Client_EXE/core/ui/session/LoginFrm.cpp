/*
 * Asks for a name and password until the session accepts them or the operator gives up.
 * RunLoginLoop logs the session off and then calls ShowLogin repeatedly; each showing prepares one
 * form, runs it and turns its result into true or false. OK leads to the login check or, on a
 * recheck, to the password check, and closes the form only on success. CompleteLogin follows a
 * successful showing.
 */
#include "LoginFrm.h"

#include "Language.h"
#include "ProgramLog.h"
#include "Session.h"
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
    // A given name is locked and only the password can be typed; an empty one leaves the name open
    // for entry.
    ui->UserNameEdt->setEnabled(userName.isEmpty());
    ui->PassWordEdt->clear();
}

void TLoginFrm::OkBtnClick() {
    if (FRecheck ? CheckPassword() : CheckLogin())
        accept();
}

bool TLoginFrm::CheckLogin() {
    // Disabled for the length of the check, so that OK cannot start a second one meanwhile.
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
    // The timer repeats, but its first tick stops it, so a showing gets one focus correction after
    // about 250 ms.
    FocusFix.start();
}

void TLoginFrm::FocusFixTimer() {
    // The window manager may hand the focus elsewhere just after the dialog appears.
    FocusFix.stop();
    if (ui->UserNameEdt->isEnabled() && !ui->UserNameEdt->hasFocus())
        ui->UserNameEdt->setFocus();
}

TLoginDialog::TLoginDialog(TSession& session, IDialogRunner<TLoginFrm>* runner)
    : FSession(session), FRunner(runner ? *runner : ModalDialogRunner<TLoginFrm>()) {}

void TLoginDialog::MakeAhead(QWidget* owner) {
    if (!FDialog)
        FDialog = new TLoginFrm(FSession, owner);
}

bool TLoginDialog::ShowLogin(const QString& userName, bool recheck) {
    // The dialog made ahead of use, or a new one; each showing frees it afterwards.
    std::unique_ptr<TLoginFrm> dialog(FDialog ? FDialog.data() : new TLoginFrm(FSession));
    // The unique_ptr owns the form from here on, even one made ahead with an owner widget;
    // deleting a Qt child also takes it off its parent, so it is not freed twice.
    FDialog = dialog.get();
    TranslateForm(dialog.get());
    dialog->Prepare(userName, recheck);
    ProgramLog(QStringLiteral("[Logon] Starting to log in"));
    FRunner.Run(*dialog);
    // The result has to be read before reset() deletes the form.
    const bool ok = dialog->result() == QDialog::Accepted;
    dialog.reset();
    return ok;
}

bool RunLoginLoop(TSession& session, ILoginDialog& login,
                  const std::function<bool()>& closeAsked) {
    session.PerformLogoff();
    while (!login.ShowLogin()) {
        // After a failed showing, closeAsked decides: true, or no function given, ends the loop
        // with the session already logged off; false shows the login again.
        if (!closeAsked || closeAsked())
            return false;
    }
    session.CompleteLogin();
    return true;
}
