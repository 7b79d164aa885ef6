#pragma once

#include "ConnectionInfo.h"
#include "StartupUi.h"

#include <QDialog>
#include <QList>

namespace Ui {
class ServerListFrm;
}

// The monitoring servers that answered discovery; one is picked for both connections.
class TServerListFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int Retry = 3; // the dialog's result for Retry

    // The start-up's message box tells the operator when OK is clicked with no server chosen.
    explicit TServerListFrm(IStartupUi& startup, QWidget* parent = nullptr);
    ~TServerListFrm() override;

    // Lists a copy of both records unless a server with the same host is listed already.
    void AddServer(const TDatabaseConnectionInfo& database, const TTCPConnectionInfo& server);
    // Copies the highlighted server's values; nothing when none is highlighted.
    void GetSelectedServer(TDatabaseConnectionInfo& database, TTCPConnectionInfo& server) const;
    void ClearServers();
    bool IsEmpty() const { return FServers.isEmpty(); }
    int Count() const { return int(FServers.size()); }
    void SelectServer(int index);
    // OK: the highlighted server is taken; with none highlighted the operator is told.
    void OkBtnClick();

private:
    struct TServer {
        TDatabaseConnectionInfo Database;
        TTCPConnectionInfo Server;
    };
    IStartupUi& FStartup;
    Ui::ServerListFrm* ui;
    QList<TServer> FServers;
};
