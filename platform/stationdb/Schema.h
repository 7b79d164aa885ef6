#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The station's databases and their table definitions.
namespace stationdb {

enum class Database { Nedu, Archive, ArchivePrev, MonthlyArchive, VevOV };

// The file of a database inside the station folder; `month` names a monthly archive.
QString databaseFileName(Database db, const QDate& month = {});
// The name the database is attached under ("nedu" for the main one).
QString databaseName(Database db, const QDate& month = {});

// The CREATE statements of a database, one per entry, in SQLite's dialect.
QStringList schemaStatements(Database db);

// Indexes of the main database that stations made before them lack: the name, its table and
// the statement that makes it (part of schemaStatements too).
struct AddedIndex {
    const char* name;
    const char* table;
    const char* statement;
};
const QList<AddedIndex>& addedIndexes();

// The main-database tables whose changes the audit triggers log field by field into
// "<table>_log", and the key column each logged row is named by.
struct AuditedTable {
    const char* table;
    const char* key;
};
const QList<AuditedTable>& auditedTables();

// CREATE statements of a change-log table and of its three triggers, for a table with the
// given columns. The triggers take the user id from orvex_context_info().
QStringList auditStatements(const AuditedTable& table, const QStringList& columns);

// Splits a script of statements at their ends (";" ending a line, or "END;" ending a
// trigger), dropping "--" comment lines.
QStringList splitStatements(const QString& script);

namespace ddl {
extern const char* const neduSecurityAndEvents;
extern const char* const neduObjects;
extern const char* const neduDictionaries;
extern const char* const archiveEvents;
extern const char* const archiveOnly;
extern const char* const vevov;
extern const char* const eventColumns;
extern const char* const eventsNotes;
} // namespace ddl

} // namespace stationdb
