/*
 * Opens a session on one of two database backends and passes statements to it. The calls that run
 * T-SQL check that a backend is open, expand the macros and report the resulting text to the SQL
 * monitor before they run it, so the monitor also sees statements that then fail. queryFirst and
 * runScript go through query; exec calls the backend itself to get the row count. Closing drops
 * the backend but keeps the settings, so the name and backend kind stay readable.
 */
#include "sql/Connection.h"

#include "sql/Backend.h"
#include "sql/CodeRegistry.h"
#include "sql/Monitor.h"
#include "sql/Tokenizer.h"

namespace sql {

Connection::Connection() = default;
Connection::Connection(const ConnectionSettings& settings) {
    open(settings);
}
Connection::~Connection() = default;
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;

// The old session ends before the new one is tried, so a failed open leaves the connection closed.
// settings_ is replaced after the backend has opened and still describes the former session if
// that step throws.
void Connection::open(const ConnectionSettings& settings) {
    close();
    std::unique_ptr<Backend> backend =
        settings.isEmbedded() ? openEmbedded(settings) : openSqlServer(settings);
    settings_ = settings;
    backend_ = std::move(backend);
    if (backend_->kind() == BackendKind::Embedded) {
        // A setup receives this connection, so backend_ must be in place before the loop. If one
        // throws, the half-prepared session is dropped and the error passed on.
        for (const ConnectionSetup& setup : detail::registry()->setups) {
            try {
                setup(*this);
            } catch (...) {
                backend_.reset();
                throw;
            }
        }
    }
}

Connection Connection::clone() const {
    requireOpen();
    return Connection(settings_);
}

void Connection::close() {
    backend_.reset();
}
bool Connection::isOpen() const {
    return backend_ != nullptr;
}

BackendKind Connection::backend() const {
    return settings_.isEmbedded() ? BackendKind::Embedded : BackendKind::SqlServer;
}

QString Connection::name() const {
    return settings_.name;
}
const ConnectionSettings& Connection::settings() const {
    return settings_;
}

Backend& Connection::requireOpen() const {
    if (!backend_)
        throw Error(
            QStringLiteral("the database connection \"%1\" is not open").arg(settings_.name), {},
            Error::Kind::Connection);
    return *backend_;
}

QList<ResultSet> Connection::query(const QString& text, const Params& params, const Macros& macros,
                                   const QString& component) {
    Backend& backend = requireOpen();
    const QString expanded = expandMacros(text, macros);
    detail::notifyMonitor(settings_.name, component, expanded);
    qint64 affected = -1;
    return backend.run(*this, expanded, params, affected);
}

ResultSet Connection::queryFirst(const QString& text, const Params& params, const Macros& macros,
                                 const QString& component) {
    QList<ResultSet> results = query(text, params, macros, component);
    return results.isEmpty() ? ResultSet() : results.first();
}

qint64 Connection::exec(const QString& text, const Params& params, const Macros& macros,
                        const QString& component) {
    Backend& backend = requireOpen();
    const QString expanded = expandMacros(text, macros);
    detail::notifyMonitor(settings_.name, component, expanded);
    qint64 affected = -1;
    backend.run(*this, expanded, params, affected);
    return affected;
}

QList<ResultSet> Connection::runScript(const QString& text, const Params& params,
                                       const Macros& macros, const QString& component) {
    requireOpen();
    QList<ResultSet> all;
    // Macros are expanded over the whole script before it is split, so query gets an empty map and
    // does not expand them again. An error in one batch discards the results of the earlier ones.
    for (const QString& batch : splitScript(expandMacros(text, macros)))
        all += query(batch, params, {}, component);
    return all;
}

QVariantMap Connection::outputs() const {
    // Without a backend this gives an empty map, whereas transactionCount throws.
    return backend_ ? backend_->outputs() : QVariantMap();
}
int Connection::transactionCount() {
    return requireOpen().transactionCount();
}
QByteArray Connection::contextInfo() const {
    return backend_ ? backend_->contextInfo() : QByteArray();
}

QList<ResultSet> Connection::nativeQuery(const QString& text, const Params& params) {
    Backend& backend = requireOpen();
    detail::notifyMonitor(settings_.name, QString(), text);
    return backend.runNative(text, params);
}

void* Connection::nativeHandle() const {
    return backend_ ? backend_->handle() : nullptr;
}

} // namespace sql
