#pragma once
// The plug-in's access to the shared database: a connection of its own for every step, opened
// with the plug-in's settings (2-second time-out) and closed right after.

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace sql {
class Connection;
}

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
std::unique_ptr<sql::Connection> OpenForWindow();

// Opens a connection and closes it again; the failure text when it could not be opened.
std::optional<QString> Probe(const DatabaseSettings& settings);

} // namespace ManagerDatabase
