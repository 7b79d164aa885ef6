#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace sql {
class Connection;
struct ProcedureResult;
} // namespace sql

// The station database's procedures and table-valued functions. Each is written in T-SQL
// (run through the data-access layer, so temporary tables are the session's) or, for the
// table-valued functions, as the SQLite SELECT that stands in for the call.
namespace stationdb::procedures {

// dbo.ManageSelectableArchive: (re)builds the session's ##archive_events: the newest
// archived events, as many as the "maxselarchiveevents" setting says (100 when unset), and
// every event archived after them (see ArchiveList.cpp).
void manageSelectableArchive(sql::Connection& connection);

// ToTempTable and its bulk forms: put the events that are about to be moved to the archive
// into ##archive_events, so the archive list shows them at once. They do nothing while the
// session has no ##archive_events (its first build reads the archive).
void toTempTable(sql::Connection& connection, const QVariantList& args);
void toTempTableByEvent(sql::Connection& connection, const QVariantList& args);
void toTempTableByObjId(sql::Connection& connection, const QVariantList& args);
void toTempTableByObjNum(sql::Connection& connection, const QVariantList& args);

// dbo.CopyRows(table, key column, target id, condition): copies the rows of the table that
// match the condition, with the key column set to the target id and new identities.
void copyRows(sql::Connection& connection, const QVariantList& args);

// IsForwardedEventCycle(forwarded object row id, classifier, code, zone): 1 when following
// the forwarding of that code from the object comes back to an object already passed.
int isForwardedEventCycle(sql::Connection& connection, const QVariantList& args);

// dbo.EventsHistory(count, receiver, line, object id, subgroup, repeated, relation id) and
// dbo.EventsHistoryByDBId(count, object row id, repeated, relation id): the newest events of
// the object in the main database and the archive, newest first.
QString eventsHistorySql(const QStringList& argumentSql);
QString eventsHistoryByDbIdSql(const QStringList& argumentSql);

} // namespace stationdb::procedures
