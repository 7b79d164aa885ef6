#pragma once

#include "stationdb/Runtime.h"

#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace sql {
class Connection;
}

// The embedded station database stand-in: creating a station folder with its schema, the rows a
// station needs and the demo station.
namespace stationdb {

struct CreateOptions {
    bool demo = false;     // add the small living demo station
    bool force = false;    // allow an existing non-empty folder (its databases are replaced)
    QString adminPassword; // empty: one is generated and returned
};

struct Account {
    QString userName;
    QString password; // in the clear only here, to be shown once
    bool generated = false;
};

struct CreatedStation {
    QList<Account> accounts; // administrator first, then the demo's users
};

// Makes the station folder with every database, the version rows, the rows a station needs
// and, on request, the demo station. Throws StationError naming what failed; on failure the
// databases written so far are removed again.
CreatedStation createStation(const QString& dir, const CreateOptions& options);

// The four "dbversion" rows the client accepts (title, text).
const QList<std::pair<QString, QString>>& databaseVersionRows();

} // namespace stationdb
