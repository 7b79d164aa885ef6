#pragma once

#include "DialogRunner.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

class TSession;

namespace Ui {
class TLoginFrm;
}

// The log-in dialog of a session: a normal log-in, or the re-check of a fixed user's password.
class TLoginFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginFrm(TSession& session, QWidget* parent = nullptr);
    ~TLoginFrm() override;

    // A fixed user name (the name field disabled) and the re-check mode.
    void Prepare(const QString& userName, bool recheck);
    bool Recheck() const { return FRecheck; }

    void OkBtnClick();
    bool CheckLogin();
    bool CheckPassword();

    Ui::TLoginFrm* ui;
    QTimer FocusFix;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FocusFixTimer();
    TSession& FSession;
    bool FRecheck = false;
};

// The log-in as the windows ask for it.
class ILoginDialog {
public:
    virtual ~ILoginDialog() = default;
    // Shows the dialog modally; True when it closed with OK. With a user name the name field
    // is filled and disabled; recheck only tests that user's password.
    virtual bool ShowLogin(const QString& userName, bool recheck) = 0;
    // The main window's log-in: no fixed name, normal mode.
    bool ShowLogin() { return ShowLogin(QString(), false); }
};

// The log-in dialog of a session. The program makes one ahead of use; each showing frees its
// dialog afterwards and the next one makes its own. The dialog runs modally unless a runner is
// given.
class TLoginDialog : public ILoginDialog {
public:
    explicit TLoginDialog(TSession& session, IDialogRunner<TLoginFrm>* runner = nullptr);
    TLoginDialog(const TLoginDialog&) = delete;
    TLoginDialog& operator=(const TLoginDialog&) = delete;

    // The instance the next showing uses, a child of owner until then.
    void MakeAhead(QWidget* owner);
    using ILoginDialog::ShowLogin;
    bool ShowLogin(const QString& userName, bool recheck) override;
    // The dialog made ahead of use or being shown; nullptr otherwise.
    TLoginFrm* Dialog() const { return FDialog; }

private:
    TSession& FSession;
    IDialogRunner<TLoginFrm>& FRunner;
    QPointer<TLoginFrm> FDialog;
};

// The main window's log-in loop: log-off, then the dialog until a log-in succeeds, then the
// after-log-in routine. When the operator cancels, closeAsked decides whether the program
// ends (True: the loop returns False) or the dialog comes again.
bool RunLoginLoop(TSession& session, ILoginDialog& login,
                  const std::function<bool()>& closeAsked);
