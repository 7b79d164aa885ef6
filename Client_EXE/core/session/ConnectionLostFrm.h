#pragma once

#include <QDialog>

#include <functional>

namespace Ui {
class TConnectionLostFrm;
}

// Loss kinds: bit 1 the monitoring server, bit 2 the database.
inline constexpr int LostServer = 1;
inline constexpr int LostDatabase = 2;

// What runs after a reconnection in the windows of the desk and the object list; they fill
// these when they exist.
struct TReconnectHooks {
    std::function<void()> ReopenPermissionQuery; // the object list's permission query
    std::function<bool()> EventCardOpen;         // the card's information panel is visible
    std::function<void()> RepeatOpenEvent;       // the card's Repeat: back to the active list
    std::function<void()> SetFormStateEmpty;     // the main window's form state
    std::function<void()> RefreshObjectList;
    // The object card: whether it was in edit mode, and restarting that edit on the new
    // connection with the operator's values (the dead transaction dropped).
    std::function<bool()> ObjectCardEditing;
    std::function<void()> RestartObjectEdit;
    // Main window: its Connect button (shown after a failed reconnection, the tool bar hidden
    // with it) and the log-off and log-in loop.
    std::function<void(bool visible)> SetConnectButtonVisible;
    std::function<void()> LoginLoop;
};
TReconnectHooks& ReconnectHooks();

// The reconnection dialog, one at a time.
class TConnectionLostFrm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectionLostFrm(int kind, QWidget* parent = nullptr);
    ~TConnectionLostFrm() override;

    int Kind() const { return FKind; }
    QString Text() const;
    void ConnectAgainBtnClick();
    static void AfterReconnect();

    Ui::TConnectionLostFrm* ui;

private:
    int FKind;
};

// The dialog for a loss kind; True when the connections were restored. A second call while
// the dialog is shown returns False at once.
bool ShowConnectionLost(int kind);
// Tests play the operator through this instead of a modal loop.
inline std::function<void(TConnectionLostFrm&)> ConnectionLostSeam;

// The main window's reception of the two loss messages (wParam as posted).
void HandleConnectionWithServerLost(int kind);
void HandleConnectionWithDatabaseLost(int kind);
// The main window's Connect button.
void ConnectBtnClick();
