#pragma once

#include <QString>

#include <stdexcept>

// The embedded station's own database code: the functions and procedures that SQL Server
// keeps inside the station's databases, registered on every embedded connection.
namespace stationdb {

class StationError : public std::runtime_error {
public:
    explicit StationError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Installs the station database's functions, procedures and connection set-up on every
// embedded connection the data-access layer opens. Safe to call more than once.
void registerExtensions();

} // namespace stationdb
