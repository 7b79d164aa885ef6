#pragma once

#include <QDialog>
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

// The single instance while it is shown.
inline TLoginFrm* LoginFrm = nullptr;

// Shows the dialog modally; True when it closed with OK. With a user name the name field is
// filled and disabled; recheck only tests that user's password.
bool ShowLoginDialog(TSession& session, const QString& userName, bool recheck);
// The main window's log-in: no fixed name, normal mode.
bool ShowLogin(TSession& session);

// Tests run the dialog through this instead of a modal loop: the function plays the operator
// (fills the fields, clicks) and the dialog's result is read afterwards.
inline std::function<void(TLoginFrm&)> LoginDialogSeam;

// The main window's log-in loop: log-off, then the dialog until a log-in succeeds, then the
// after-log-in routine. When the operator cancels, closeAsked decides whether the program
// ends (True: the loop returns False) or the dialog comes again.
bool RunLoginLoop(TSession& session, const std::function<bool()>& closeAsked);
