#pragma once

#include "sql/Connection.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

// The plain routines through which most database work of the client passes. They keep no
// state; every statement they run is logged by the connection module's SQL monitor.

// A query component: one statement text on one connection, with the first result set it gave
// and a current row. Names show in the SQL trace.
class TMSQuery {
public:
    explicit TMSQuery(sql::Connection* connection = nullptr, QString name = {});

    sql::Connection* Connection;
    QString Name;
    QString SQL;
    sql::Params Params;

    // Both run SQL and keep its first result set with columns; sql::Error passes to the caller.
    void Open();
    void Execute();
    void Close();
    bool Active() const { return FActive; }
    bool IsEmpty() const { return FData.isEmpty(); }
    int RecordCount() const { return FData.rowCount(); }
    bool Eof() const { return FRow >= FData.rowCount(); }
    void First() { FRow = 0; }
    void Next() { ++FRow; }
    int RecNo() const { return FRow; }
    const sql::ResultSet& Data() const { return FData; }
    qint64 RowsAffected() const { return FRowsAffected; }
    // The current row's field (null past the end); throws sql::Error for an unknown field.
    QVariant FieldValue(const QString& field) const;
    QString FieldAsString(const QString& field) const;

private:
    void Run();
    sql::ResultSet FData;
    qint64 FRowsAffected = -1;
    int FRow = 0;
    bool FActive = false;
};

// Exceptions of the transaction helpers and of other parts, each carrying only its message.
class EOrvexException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EOrvexBeginTransaction : public EOrvexException {
    using EOrvexException::EOrvexException;
};
class EOrvexCommitTransaction : public EOrvexException {
    using EOrvexException::EOrvexException;
};
class EOrvexRollbackTransaction : public EOrvexException {
    using EOrvexException::EOrvexException;
};
class EOrvexMoveToArchive : public EOrvexException {
    using EOrvexException::EOrvexException;
};
class EOrvexLog : public EOrvexException {
    using EOrvexException::EOrvexException;
};
class EOrvexCommand : public EOrvexException {
    using EOrvexException::EOrvexException;
};

// Hands a caught failure to the crash reporter as a handled exception (the program log keeps it).
void ReportHandledException(const QString& className, const QString& message);

// Each routine works on the connection it is given (a query's own); without one it fails with
// sql::Error, except the transaction routines, which do nothing.
void OpenSQL(TMSQuery& query, const QString& text, const sql::Params& params = {});
void ExecSQL(TMSQuery& query, const QString& text, const sql::Params& params = {});
void ExecScript(const QString& text, sql::Connection* connection);
// A failure is raised when raiseErrors is set, else reported and swallowed.
void RunScript(sql::Connection* connection, const QString& scriptName, const QString& text,
               bool raiseErrors);
bool SQLHasRecords(const QString& text, sql::Connection* connection,
                   const sql::Params& params = {});
QString EscapeSQLQuotes(const QString& text);

// Transactions. A null connection does nothing. Begin and rollback report a failure and
// return false, so that no caller mistakes a failed begin for an open transaction.
bool BeginTransaction(sql::Connection* connection);
bool BeginNamedTransaction(sql::Connection* connection, const QString& name);
bool CommitTransaction(sql::Connection* connection, bool onlyIfOpen = false);
bool RollbackTransaction(sql::Connection* connection);
bool RollbackNamedTransaction(sql::Connection* connection, const QString& name);

// The settings table "variables". Global selects the station's row (login NULL or empty), else
// the row of the operator named login (the logged-in operator's name, empty when nobody is
// logged in; the global reads ignore it).
bool GetVariable(const QString& title, QString& text, bool global, const QString& login,
                 sql::Connection* connection);
bool GetVariableWithValue(const QString& title, QString& text, QString& val1, bool global,
                          const QString& login, sql::Connection* connection);
void SetVariable(const QString& title, const QString& text, bool global, const QString& login,
                 sql::Connection* connection);
void SetVariableWithValue(const QString& title, const QString& text, const QString& val1,
                          bool global, const QString& login, sql::Connection* connection);

// Permission sets: bit n = code n, codes 0 to 24.
using TPermissionSet = quint32;
inline constexpr int PermissionCodeCount = 25;
TPermissionSet GetUserPermissions(sql::Connection& connection, const QString& userId);
TPermissionSet GetGroupPermissions(sql::Connection& connection, const QString& groupId);
void SaveGroupPermissions(sql::Connection& connection, const QString& groupId,
                          TPermissionSet permissions);

// Whether the event's object (the main subgroup when it shares its contact persons) has a
// contact person marked for SMS while the event's description is marked for SMS too.
bool EventHasSMSRecipient(const QString& eventId, sql::Connection* connection);

// True when the database carries exactly the four version rows this client supports.
bool CheckDatabaseVersion(sql::Connection& connection);
