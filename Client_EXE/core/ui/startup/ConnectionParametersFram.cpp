/*
 * Moves one connection record into the edit fields and back. LoadFromInfo() binds the record and
 * fills the fields; SaveToInfo() later writes to that same record, so it must outlive its use by
 * the frame.
 */
#include "ConnectionParametersFram.h"

#include "Language.h"

#include "ui_DatabaseConnectionParametersFram.h"
#include "ui_TCPConnectionParametersFram.h"

namespace {
void TranslateLabels(std::initializer_list<QObject*> labels) {
    for (QObject* label : labels)
        TranslateComponent(label);
}
} // namespace

TTCPConnectionParametersFram::TTCPConnectionParametersFram(QWidget* parent)
    : QWidget(parent), ui(new Ui::TCPConnectionParametersFram) {
    ui->setupUi(this);
}

TTCPConnectionParametersFram::~TTCPConnectionParametersFram() {
    delete ui;
}

void TTCPConnectionParametersFram::LoadFromInfo(TTCPConnectionInfo* info) {
    FInfo = info;
    // The default goes into the record itself, not just the field: a record with port 0 holds 8760
    // from here on.
    if (FInfo->Port == 0)
        FInfo->Port = DefaultPort;
    TranslateLabels({ui->HostLab, ui->PortLab});
    ui->HostEdt->setText(FInfo->Host);
    ui->PortSpn->setValue(FInfo->Port);
}

void TTCPConnectionParametersFram::SaveToInfo() {
    // Before a record is bound there is nowhere to write, so saving does nothing.
    if (!FInfo)
        return;
    FInfo->Host = HostText();
    FInfo->Port = ui->PortSpn->value();
}

QString TTCPConnectionParametersFram::HostText() const {
    // Trimmed here so that a host of blanks counts as empty when the dialog validates it.
    return ui->HostEdt->text().trimmed();
}

TDatabaseConnectionParametersFram::TDatabaseConnectionParametersFram(QWidget* parent)
    : QWidget(parent), ui(new Ui::DatabaseConnectionParametersFram) {
    ui->setupUi(this);
}

TDatabaseConnectionParametersFram::~TDatabaseConnectionParametersFram() {
    delete ui;
}

void TDatabaseConnectionParametersFram::LoadFromInfo(TDatabaseConnectionInfo* info) {
    FInfo = info;
    TranslateLabels({ui->HostLab, ui->UserLab, ui->PasswordLab});
    ui->HostEdt->setText(FInfo->Host);
    ui->UserNameEdt->setText(FInfo->UserName);
    ui->PasswordEdt->setText(FInfo->Password);
}

void TDatabaseConnectionParametersFram::SaveToInfo() {
    if (!FInfo)
        return;
    FInfo->Host = ui->HostEdt->text().trimmed();
    // Unlike the host, the user name and password are kept exactly as typed, since blanks may
    // belong to them.
    FInfo->UserName = ui->UserNameEdt->text();
    FInfo->Password = ui->PasswordEdt->text();
}
