/*
 * Lists the servers found by discovery and hands the chosen one's values back. Row n of the list
 * box stands for entry n of FServers, so both are filled and cleared together. The caller adds
 * servers, shows the dialog and reads the selection afterwards.
 */
#include "ServerListFrm.h"

#include "Language.h"
#include "OperatorMessages.h"

#include "ui_ServerListFrm.h"

TServerListFrm::TServerListFrm(IStartupUi& startup, QWidget* parent)
    : QDialog(parent), FStartup(startup), ui(new Ui::ServerListFrm) {
    ui->setupUi(this);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TServerListFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Closes with 3, which the caller can tell from Accepted (1) and Rejected (0).
    connect(ui->RetryBtn, &QPushButton::clicked, this, [this] { done(Retry); });
    connect(ui->NoLangServersLbx, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TServerListFrm::OkBtnClick() {
    // OK (or Enter) takes the highlighted server; with none the list stays for a choice.
    if (ui->NoLangServersLbx->currentRow() < 0) {
        FStartup.MessageBox(Tr(QStringLiteral("NoServerChosen")), QString(), miWarning, mbOk);
        return;
    }
    accept();
}

TServerListFrm::~TServerListFrm() {
    delete ui;
}

void TServerListFrm::AddServer(const TDatabaseConnectionInfo& database,
                               const TTCPConnectionInfo& server) {
    // Only the host is compared, and case counts: a second answer from the same host with another
    // port is dropped, and the first one stays.
    for (const TServer& listed : std::as_const(FServers))
        if (listed.Server.Host == server.Host)
            return;
    FServers.append({database, server});
    ui->NoLangServersLbx->addItem(server.Host);
    // The first server found is the highlighted one, and the highlighted one is the choice.
    if (ui->NoLangServersLbx->currentRow() < 0)
        SelectServer(0);
}

void TServerListFrm::GetSelectedServer(TDatabaseConnectionInfo& database,
                                       TTCPConnectionInfo& server) const {
    const int row = ui->NoLangServersLbx->currentRow();
    // On an invalid row both records keep what they held.
    if (row < 0 || row >= FServers.size())
        return;
    const TServer& s = FServers.at(row);
    // Copied field by field, so anything else in the caller's records, such as Complete, is left
    // alone.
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
    ui->NoLangServersLbx->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}
