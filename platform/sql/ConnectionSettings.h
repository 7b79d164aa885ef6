#pragma once

#include <QString>

namespace sql {

// Where and as whom a session connects. host = "file:" + folder opens the embedded station in
// that folder; any other host is an SQL Server reached through ODBC.
struct ConnectionSettings {
    QString host;
    QString database = QStringLiteral("nedu");
    QString user;
    QString password;
    int timeoutSeconds = 5;       // log-in time-out; on the embedded station the busy time-out
    QString name;                 // the connection's name in the SQL monitor
    bool createIfMissing = false; // embedded only: create an empty main database file
    int busyTimeoutMs = 0;        // embedded only: overrides the busy time-out when > 0

    static constexpr const char* embeddedPrefix = "file:";
    bool isEmbedded() const { return host.startsWith(QLatin1String(embeddedPrefix)); }
    QString folder() const { return isEmbedded() ? host.mid(5) : QString(); }
};

} // namespace sql
