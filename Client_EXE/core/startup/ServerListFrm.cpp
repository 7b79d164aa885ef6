/*
 * Lists the servers found and lets the operator take one, search again or give up. Row n of the
 * list widget stands for entry n of FServers, so both are filled and cleared together, and the
 * choice is read back by row number.
 */
#include "ServerListFrm.h"

#include "ui_ServerListFrm.h"

TServerListFrm::TServerListFrm(QWidget* parent) : QDialog(parent), ui(new Ui::ServerListFrm) {
    ui->setupUi(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->RetryBtn, &QPushButton::clicked, this, [this] { done(Retry); });
    connect(ui->NoLangServersLbx, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

TServerListFrm::~TServerListFrm() {
    delete ui;
}

// Hosts are compared by their text alone: a second answer from a listed host is dropped even when
// its port or database differs.
void TServerListFrm::AddServer(const TDatabaseConnectionInfo& database,
                               const TTCPConnectionInfo& server) {
    for (const TServer& listed : std::as_const(FServers))
        if (listed.Server.Host == server.Host)
            return;
    FServers.append({database, server});
    ui->NoLangServersLbx->addItem(server.Host);
}

void TServerListFrm::GetSelectedServer(TDatabaseConnectionInfo& database,
                                       TTCPConnectionInfo& server) const {
    // A row can be current without being selected, so both are checked. The range test comes first
    // because currentItem() is null at row -1.
    const int row = ui->NoLangServersLbx->currentRow();
    if (row < 0 || row >= FServers.size() || !ui->NoLangServersLbx->currentItem()->isSelected())
        return;
    const TServer& s = FServers.at(row);
    database.Host = s.Database.Host;
    database.Database = s.Database.Database;
    database.UserName = s.Database.UserName;
    database.Password = s.Database.Password;
    server.Host = s.Server.Host;
    server.Port = s.Server.Port;
}

void TServerListFrm::ClearServers() {
    FServers.clear();
    ui->NoLangServersLbx->clear();
}

void TServerListFrm::SelectServer(int index) {
    ui->NoLangServersLbx->setCurrentRow(index);
}
