#pragma once

#include "sql/ConnectionSettings.h"
#include "sql/Error.h"
#include "sql/ResultSet.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace sql {

enum class BackendKind { SqlServer, Embedded };

// Values of :name parameters (names without the colon, matched case-insensitively). They are
// always bound, never written into the statement text.
using Params = QVariantMap;
// Values of &name macros: statement fragments written into the text before it runs. Only
// internal values (database prefixes, column lists built by the program) may go here, never
// text typed by an operator.
using Macros = QMap<QString, QString>;

class Backend;

// One database session (never pooled). Statements are T-SQL: passed through unchanged to SQL
// Server, translated for the embedded station. Every result is read completely before the
// call returns. Not thread-safe: use a connection from one thread at a time.
class Connection {
public:
    Connection();
    explicit Connection(const ConnectionSettings& settings); // opens; throws sql::Error
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const ConnectionSettings& settings);
    // A new session with the same settings (its own transactions, CONTEXT_INFO, temp tables).
    Connection clone() const;
    void close();
    bool isOpen() const;
    BackendKind backend() const;
    QString name() const;
    const ConnectionSettings& settings() const;

    // Runs a batch and returns every result set it produced, in order.
    QList<ResultSet> query(const QString& text, const Params& params = {},
                           const Macros& macros = {}, const QString& component = {});
    // The first result set of the batch (empty when it produced none).
    ResultSet queryFirst(const QString& text, const Params& params = {}, const Macros& macros = {},
                         const QString& component = {});
    // Runs a batch; returns the rows affected by its last INSERT/UPDATE/DELETE (-1 if none).
    qint64 exec(const QString& text, const Params& params = {}, const Macros& macros = {},
                const QString& component = {});
    // Runs a script: batches separated by lines holding only "GO". Stops at the first error.
    QList<ResultSet> runScript(const QString& text, const Params& params = {},
                               const Macros& macros = {}, const QString& component = {});

    // Output values of the last batch: ":name" set by "SET :name = ..." (for example
    // "SET :id = SCOPE_IDENTITY()") and "RETURN_VALUE" of a procedure call.
    QVariantMap outputs() const;
    // @@TRANCOUNT of the session.
    int transactionCount();
    // The session's CONTEXT_INFO as set by "SET CONTEXT_INFO ..." (empty when unset).
    QByteArray contextInfo() const;

    // Runs text in the backend's own dialect without translation (SQLite for the embedded
    // station, T-SQL for SQL Server). For the station's own database code.
    QList<ResultSet> nativeQuery(const QString& text, const Params& params = {});
    // The sqlite3* of an embedded session, nullptr for SQL Server.
    void* nativeHandle() const;
    // Asks the statement running on the embedded station to stop (it fails with an error).
    // The one call that may come from another thread, while the connection stays open;
    // nothing on SQL Server.
    void interrupt() const;

private:
    Backend& requireOpen() const;

    ConnectionSettings settings_;
    std::unique_ptr<Backend> backend_;
};

} // namespace sql
