#pragma once
// The plug-in's access to the shared database, opened with the plug-in's settings (2-second
// time-out): the dispatch window keeps one session; the dialogs open their own for a step.

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>

class ManagerContext;
namespace sql {
class Connection;
class ResultSet;
} // namespace sql

struct DatabaseSettings {
    QString Server; // SQL Server host[\instance], or "file:" + folder for the embedded station
    QString UserName;
    QString Password;
    int TimeoutSeconds = 2;
    bool operator==(const DatabaseSettings&) const = default;
};

namespace ManagerDatabase {

// A connection that could not be opened (the password is never part of the text).
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new open connection; throws DatabaseError when it cannot be opened.
std::unique_ptr<sql::Connection> Open(const DatabaseSettings& settings);

// Opens the plug-in's connection with the current settings and shows the outcome in the
// window's database indicator; throws on failure (after turning the indicator off).
std::unique_ptr<sql::Connection> OpenForWindow(ManagerContext& context);

// Opens a connection and closes it again; the failure text when it could not be opened.
std::optional<QString> Probe(const DatabaseSettings& settings);

// One session kept open across statements (as a connection pool would keep it): opened on
// first use, opened anew when the settings change. A statement that fails because the session
// broke (the link dropped, the session closed underneath) reopens it once and runs again; a
// statement the database refuses is not repeated. Statements run outside transactions.
class KeptConnection {
public:
    KeptConnection();
    ~KeptConnection();
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    // Opens the session unless one with these settings is open; throws DatabaseError.
    void Ensure(const DatabaseSettings& settings);
    // Named as sql::Connection's, so that the window's statements read the same on either.
    sql::ResultSet queryFirst(const QString& text, const QVariantMap& params = {},
                              const QMap<QString, QString>& macros = {});
    qint64 exec(const QString& text, const QVariantMap& params = {});
    // Drops the session; the next statement opens a new one.
    void close();

    // The open session (null when none) and how many sessions were opened so far.
    sql::Connection* Current() const { return FConnection.get(); }
    int Opens() const { return FOpens; }

private:
    template <typename Step> auto Run(const Step& step);
    bool Broken(const std::exception& e);
    void Reopen();

    DatabaseSettings FSettings;
    std::unique_ptr<sql::Connection> FConnection;
    int FOpens = 0;
};

} // namespace ManagerDatabase
