#pragma once

#include "ConnectionInfo.h"

#include <QWidget>

namespace Ui {
class TCPConnectionParametersFram;
class DatabaseConnectionParametersFram;
} // namespace Ui

// The host and port of the monitoring server, bound to one record.
class TTCPConnectionParametersFram : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 8760;
    explicit TTCPConnectionParametersFram(QWidget* parent = nullptr);
    ~TTCPConnectionParametersFram() override;

    // Binds the record (a port of 0 becomes 8760), translates the labels, fills the edits.
    void LoadFromInfo(TTCPConnectionInfo* info);
    void SaveToInfo();
    QString HostText() const;
    Ui::TCPConnectionParametersFram* ui;

private:
    TTCPConnectionInfo* FInfo = nullptr;
};

// The database server's host, user name and password, bound to one record.
class TDatabaseConnectionParametersFram : public QWidget {
    Q_OBJECT
public:
    explicit TDatabaseConnectionParametersFram(QWidget* parent = nullptr);
    ~TDatabaseConnectionParametersFram() override;

    void LoadFromInfo(TDatabaseConnectionInfo* info);
    void SaveToInfo();
    Ui::DatabaseConnectionParametersFram* ui;

private:
    TDatabaseConnectionInfo* FInfo = nullptr;
};
