#pragma once

#include "sql/Connection.h"

#include <QString>

// What the object list's maintenance commands write. Each runs in one transaction on the main
// connection: it either writes every row or, on any failure, rolls back, sets the isolation
// level back and passes the error on, leaving the station as it was. The server is told by the
// caller, and only once the transaction is committed.
namespace ObjectMaintenance {

// An object with all its subgroups and every row that belongs to them (types, event
// descriptions, contact persons, pictures, driver reaction times, zones, hyperlinks, disabled
// events and guard-state schedule, subgroup names); forwarding to any of them is cleared.
// At snapshot isolation, so the rows read are one consistent state.
void DeleteObject(sql::Connection& db, qint64 id, const QString& userId);

// One subgroup row (never a main subgroup) with every row that belongs to it.
void DeleteSubgroup(sql::Connection& db, qint64 id, const QString& userId);

// A subgroup's number, and its number text (`obdindx`) with it.
void RenumberSubgroup(sql::Connection& db, qint64 id, int subgroup, const QString& userId);

// The subgroup becomes the object's main subgroup: it drops its sharing flags, and every other
// row of the object's number points at it.
void SetMainSubgroup(sql::Connection& db, qint64 id, int subgroup, const QString& receiverNr,
                     const QString& lineNr, qint64 objectNr, const QString& userId);
// The statement of that change (MSSetMainSubgroupQuery).
QString SetMainSubgroupStatement();

// Another operator holds the object's edit lock, connected or not.
bool LockedByOther(sql::Connection& db, qint64 relationId, const QString& userId);

} // namespace ObjectMaintenance
