#pragma once

#include "DialogRunner.h"
#include "Wiring.h"

#include <QDialog>

namespace Ui {
class TConnectionLostFrm;
}
class IConnectionControl;
class IStartupUi;
class TConnectionLostFrm;
class TSession;
class TTCPConnectionInfo;

// Loss kinds: bit 1 the monitoring server, bit 2 the database.
inline constexpr int LostServer = 1;
inline constexpr int LostDatabase = 2;

// The reconnection after a lost server or database: the dialog, the Connect button and what
// runs once the connections are back. What the windows of the desk and the object list do
// then leaves it as signals.
class TReconnection : public TWiredObject {
    Q_OBJECT
public:
    // The session says whether an operator must be accepted again after a reconnect; without
    // one nobody is logged in. The start-up's server dialog follows a cancelled server loss;
    // without one, or without the server record it edits, it is skipped. The loss dialog is
    // run modally unless a runner is given.
    explicit TReconnection(TSession* session = nullptr, IStartupUi* startup = nullptr,
                           IDialogRunner<TConnectionLostFrm>* lostDialog = nullptr,
                           TTCPConnectionInfo* server = nullptr, QObject* parent = nullptr);
    ~TReconnection() override;

    TPort<IConnectionControl> Control{"Reconnection.Control"};
    // The server record a cancelled server loss lets the operator edit.
    TTCPConnectionInfo* ServerRecord() const { return FServer; }
    // The start-up connection phase is over; database-loss messages count from now on.
    bool ConnectionReady = false;

    // The dialog for a loss kind; True when the connections were restored. A second call while
    // the dialog is shown returns False at once.
    bool ShowConnectionLost(int kind);
    // The main window's reception of the two loss messages (the kind as posted, 0 = default).
    void HandleConnectionWithServerLost(int kind);
    void HandleConnectionWithDatabaseLost(int kind);
    // The dialog's Connect again: True when both connections are back.
    bool ConnectAgain();
    // The main window's Connect button.
    void ConnectBtnClick();
    void AfterReconnect();

signals:
    // The object list's permission query is opened anew.
    void PermissionQueryReopenRequested();
    // An event open on the card goes back to the active list (the card's Repeat).
    void OpenEventReturnRequested();
    // The main window's card state becomes Empty.
    void FormStateResetRequested();
    void ObjectListRefreshRequested();
    // The object card, when it was editing, starts its edit again on the new connection with
    // the operator's values (the old transaction died with the old connection).
    void ObjectEditRestartRequested();
    // The main window's Connect button (the tool bar hidden while it shows).
    void ConnectButtonShown(bool visible);
    // The log-off and log-in loop (the server no longer accepts the operator).
    void LoginLoopRequested();
    // Cancel after a database loss ends the program without the exit question.
    void ProgramEndRequested();

private:
    TSession* FSession;
    IStartupUi* FStartup;
    TTCPConnectionInfo* FServer;
    IDialogRunner<TConnectionLostFrm>& FLostDialog;
    bool FShown = false;
};

// The reconnection dialog.
class TConnectionLostFrm : public QDialog {
    Q_OBJECT
public:
    TConnectionLostFrm(int kind, TReconnection* reconnection, QWidget* parent = nullptr);
    ~TConnectionLostFrm() override;

    int Kind() const { return FKind; }
    QString Text() const;
    void ConnectAgainBtnClick();

    Ui::TConnectionLostFrm* ui;

private:
    int FKind;
    TReconnection* FReconnection;
};
