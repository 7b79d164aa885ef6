#pragma once

// What a connection asks of its database: the SQL Server session (ODBC) or the embedded
// station (SQLite with the T-SQL translator).
#include "sql/Connection.h"

namespace sql {

class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind kind() const = 0;
    // Runs a T-SQL batch (macros already expanded). lastAffected: rows of the last DML.
    virtual QList<ResultSet> run(Connection& owner, const QString& text, const Params& params,
                                 qint64& lastAffected) = 0;
    virtual QList<ResultSet> runNative(const QString& text, const Params& params) = 0;
    virtual int transactionCount() = 0;
    virtual QByteArray contextInfo() const = 0;
    virtual QVariantMap outputs() const = 0;
    virtual void* handle() const = 0;
};

std::unique_ptr<Backend> openEmbedded(const ConnectionSettings& settings);
std::unique_ptr<Backend> openSqlServer(const ConnectionSettings& settings);

} // namespace sql
