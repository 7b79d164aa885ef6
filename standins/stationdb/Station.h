#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace sql {
class Connection;
}

// The embedded station database: creating a station folder and registering the database's
// own functions and procedures on the data-access layer.
namespace stationdb {

class StationError : public std::runtime_error {
public:
    explicit StationError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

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

// Installs the station database's functions, procedures and connection set-up on every
// embedded connection the data-access layer opens. Safe to call more than once.
void registerExtensions();

// The four "dbversion" rows the client accepts (title, text).
const QList<std::pair<QString, QString>>& databaseVersionRows();

} // namespace stationdb
