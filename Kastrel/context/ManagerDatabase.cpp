/*
 * Opens database sessions and keeps one for reuse. Open serves both the one-off connections and
 * KeptConnection, and turns a failed connection into a DatabaseError with the password masked.
 * KeptConnection passes its statements through Run, which opens a session when none is held, asks
 * Broken about a failure and, if the session is gone, repeats the statement once on a new one.
 */
#include "ManagerDatabase.h"

#include "ManagerContext.h"
#include "sql/Connection.h"
#include "sql/Error.h"
#include "stationdb/Runtime.h"

#include <mutex>

namespace ManagerDatabase {
namespace {

sql::ConnectionSettings ToSql(const DatabaseSettings& s) {
    sql::ConnectionSettings settings;
    settings.host = s.Server;
    settings.database = QStringLiteral("nedu");
    settings.user = s.UserName;
    settings.password = s.Password;
    settings.timeoutSeconds = s.TimeoutSeconds;
    settings.name = QStringLiteral("Kastrel");
    return settings;
}

// A driver's message may echo the connection text; the password never reaches a log.
QString FailureText(const std::exception& e, const DatabaseSettings& s) {
    QString text = QString::fromUtf8(e.what());
    // Replacing an empty string would put the mask between all the characters.
    if (!s.Password.isEmpty())
        text.replace(s.Password, QStringLiteral("***"));
    return text;
}

} // namespace

std::unique_ptr<sql::Connection> Open(const DatabaseSettings& settings) {
    if (settings.Server.trimmed().isEmpty())
        throw DatabaseError("No database server is set.");
    // The embedded station stands in for SQL Server: its database functions (dbo.HEX ...)
    // must exist on this library's connections too.
    if (ToSql(settings).isEmbedded()) {
        // Once per process, even when several threads open their first connection together.
        static std::once_flag registered;
        std::call_once(registered, [] { stationdb::registerExtensions(); });
    }
    try {
        return std::make_unique<sql::Connection>(ToSql(settings));
    } catch (const std::exception& e) {
        throw DatabaseError(FailureText(e, settings).toStdString());
    }
}

std::unique_ptr<sql::Connection> OpenForWindow(ManagerContext& context) {
    try {
        auto connection = Open(context.DatabaseConnection());
        context.SQLServerState(true);
        return connection;
    } catch (...) {
        context.SQLServerState(false);
        throw;
    }
}

std::optional<QString> Probe(const DatabaseSettings& settings) {
    try {
        Open(settings)->close();
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Defined here because destroying the unique_ptr needs the complete sql::Connection, which the
// header only declares.
KeptConnection::KeptConnection() = default;
KeptConnection::~KeptConnection() = default;

void KeptConnection::Ensure(const DatabaseSettings& settings) {
    if (FConnection && FConnection->isOpen() && settings == FSettings)
        return;
    FConnection.reset();
    // Stored before opening: if that throws, the next statement tries again with these settings.
    FSettings = settings;
    Reopen();
}

void KeptConnection::Reopen() {
    FConnection.reset();
    ++FOpens;
    FConnection = Open(FSettings);
}

void KeptConnection::close() {
    FConnection.reset();
}

// A refused statement leaves the session usable; only when the session itself no longer
// answers is it worth a new one.
bool KeptConnection::Broken(const std::exception& e) {
    const auto* error = dynamic_cast<const sql::Error*>(&e);
    if (!error)
        return false;
    switch (error->kind()) {
    case sql::Error::Kind::Connection:
        return true;
    // Could be a refused statement or a dead session, so the probe below decides.
    case sql::Error::Kind::Database:
        break;
    default:
        return false;
    }
    try {
        FConnection->queryFirst(QStringLiteral("SELECT 1"));
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

// The step takes the connection as a parameter, so the second run gets the new session and not the
// dropped one.
template <typename Step> auto KeptConnection::Run(const Step& step) {
    if (!FConnection)
        Reopen();
    try {
        return step(*FConnection);
    } catch (const std::exception& e) {
        if (!Broken(e))
            throw;
        Reopen();
    }
    // Outside the try: a second failure goes to the caller, so a statement is tried at most twice.
    return step(*FConnection);
}

sql::ResultSet KeptConnection::queryFirst(const QString& text, const QVariantMap& params,
                                          const QMap<QString, QString>& macros) {
    return Run([&](sql::Connection& c) { return c.queryFirst(text, params, macros); });
}

qint64 KeptConnection::exec(const QString& text, const QVariantMap& params) {
    return Run([&](sql::Connection& c) { return c.exec(text, params); });
}

} // namespace ManagerDatabase
