#pragma once

#include <QMainWindow>

namespace Ui {
class TMainFrm;
}

// The operator's working desk: event lists, the event card and the main menu.
class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

    // The window's set-up once the data modules exist: the connection bootstrap and what
    // follows it. False when the program is being ended (nothing further is set up).
    bool FormCreate();
    // Looks for a monitoring server on the network (then the manual dialogs).
    bool DiscoverServers();

    // The program is being ended by a connection dialog: closing asks nothing.
    bool ForceClose = false;
    // The start-up connection phase is over; loss messages are acted on only from now on.
    bool ConnectionReady = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::TMainFrm* ui;
};

// The program's main window (set by the program block).
extern TMainFrm* MainFrm;
