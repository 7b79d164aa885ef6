#pragma once
// The station connection of a desk process driven by a test.

#include "StartupUi.h"

#include "sql/Connection.h"

// Opens the station folder on db as the program's main connection would and returns the
// settings, for the connection module's own connection. A test station needs no durability
// against power loss; the locking stays as it is.
inline sql::ConnectionSettings OpenDeskStation(sql::Connection& db, const QString& station) {
    PrepareEmbeddedStation();
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + station;
    settings.name = QStringLiteral("MSConnection");
    db.open(settings);
    const sql::ResultSet databases = db.nativeQuery(QStringLiteral("PRAGMA database_list")).value(0);
    for (const sql::ResultSet::Row row : databases.rows())
        db.nativeQuery(
            QStringLiteral("PRAGMA \"%1\".synchronous = OFF").arg(row.value(1).toString()));
    return settings;
}
