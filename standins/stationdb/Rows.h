#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "Station.h"

// The rows a new station is filled with. Statements are plain INSERTs with :name
// parameters, the same text in T-SQL and in SQLite.
namespace stationdb::rows {

using Exec = std::function<void(const QString& statement, const QVariantMap& params)>;

// Version rows, the administrator (id 1), shortcuts 1-53 and the default settings.
void insertStationRows(const Exec& exec, const Account& administrator);

// The demo station: dictionaries, groups, about 200 object rows, users, templates, events.
// `now` anchors the events' times. Returns the demo's accounts with their passwords.
QList<Account> insertDemoRows(const Exec& exec, const QDateTime& now);

// Part of the demo: the default driver states, patrol drivers and their regions.
void insertDemoDrivers(const Exec& exec);

QString isoTime(const QDateTime& t);

} // namespace stationdb::rows
