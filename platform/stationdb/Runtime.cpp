/*
 * Connects the station's functions and procedures to the data-access layer, under the names the
 * program's SQL calls them by. Registration happens once per process and stores callbacks: scalar
 * functions work on values, table functions turn argument text into a SELECT, and procedures get
 * the connection they are called on. The connection set-up callback compares the database with the
 * list of added indexes and creates those that are absent. Hexadecimal text has a fast path here
 * for integers and falls back to the general function for other values.
 */
#include "Runtime.h"
#include "Functions.h"
#include "Procedures.h"
#include "Schema.h"

#include "sql/Connection.h"
#include "sql/Extensions.h"
#include "sql/SqliteFunctions.h"

#include <sqlite3.h>

#include <limits>
#include <mutex>

namespace stationdb {

namespace {

// dbo.Hex on SQLite's own values: the lists call it several times on every row. Whole numbers
// are written here; anything else goes through hex().
void nativeHex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 n = sqlite3_value_int64(argv[0]);
        // This repeats the rule of hex() for negative numbers; the two must stay alike, or the
        // same number would read differently depending on whether it arrives as an integer or as
        // text.
        quint64 bits = static_cast<quint64>(n);
        if (n < 0 && n >= std::numeric_limits<qint32>::min())
            bits = static_cast<quint32>(static_cast<qint32>(n));
        // 64 bits need at most 16 hexadecimal digits, so the buffer has room for any value. Digits
        // are written from the end backwards: 255 stores F, then F, and the text starts at index
        // 15. The do loop runs once even for 0, which gives "0" and not an empty text.
        char text[17];
        int at = sizeof text;
        do {
            text[--at] = "0123456789ABCDEF"[bits & 0xF];
            bits >>= 4;
        } while (bits != 0);
        // The length is passed, so no closing zero is needed. SQLITE_TRANSIENT makes SQLite take
        // its own copy, as the buffer is gone after the return.
        return sqlite3_result_text(ctx, text + at, int(sizeof text) - at, SQLITE_TRANSIENT);
    }
    sql::detail::resultToSqlite(ctx, hex(sql::detail::fromSqlite(argv[0])));
}

// A station made before an index of the schema existed gets it when a session opens it. A
// station that cannot take it now (read-only, or another session writing past the busy
// time-out) is still opened, and is tried again at the next opening. Straight on the handle:
// this is the station's housekeeping, not a statement of the program's to log.
void addMissingIndexes(sql::Connection& connection) {
    auto* db = static_cast<sqlite3*>(connection.nativeHandle());
    if (!db)
        return;
    for (const AddedIndex& index : addedIndexes()) {
        sqlite3_stmt* st = nullptr;
        // Each SUM counts matching rows of the schema table, so one query tells whether the table
        // is there and the index is not. In a database without any objects both sums are NULL and
        // read as 0, so nothing is created.
        if (sqlite3_prepare_v2(db,
                               "SELECT SUM(type = 'table' AND name = ?1), SUM(type = 'index' AND "
                               "name = ?2) FROM main.sqlite_master",
                               -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            // The query text is the same for every index, so the others would fail too.
            return;
        }
        // SQLITE_STATIC makes no copy; the names must outlive the statement, which they do as
        // literals in a static list.
        sqlite3_bind_text(st, 1, index.table, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, index.name, -1, SQLITE_STATIC);
        const bool missing = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1 &&
                             sqlite3_column_int(st, 1) == 0;
        // The reading statement is closed before the index is created, so it holds no read open on
        // the schema table.
        sqlite3_finalize(st);
        if (missing)
            sqlite3_exec(db, index.statement, nullptr, nullptr, nullptr);
    }
}

} // namespace

void registerExtensions() {
    static std::once_flag once;
    // Callers on other threads wait until the first has finished, so none goes on with a
    // half-filled registry. If a registration throws, the flag stays unset and the next call
    // starts again from the top.
    std::call_once(once, [] {
        using sql::Extensions::registerProcedure;
        using sql::Extensions::registerScalarFunction;
        using sql::Extensions::registerTableFunction;

        const QString text = QStringLiteral("VARCHAR");
        // SQLite ignores case in function names, so this name covers the built-in hex() as well.
        sql::Extensions::registerNativeScalarFunction(QStringLiteral("Hex"), 1, nativeHex, text);
        // value(i) gives an invalid QVariant for an absent argument, which rightPad() and
        // fillCharLeft() treat as NULL.
        registerScalarFunction(
            QStringLiteral("RPAD"), 3,
            [](const QVariantList& a) { return rightPad(a.value(0), a.value(1), a.value(2)); },
            text);
        registerScalarFunction(
            QStringLiteral("FillCharLeft"), 3,
            [](const QVariantList& a) { return fillCharLeft(a.value(0), a.value(1), a.value(2)); },
            text);

        sql::Extensions::registerConnectionSetup(addMissingIndexes);

        // These receive the SQL text of the arguments, not their values, and the SELECT they
        // return is run in place of the call.
        registerTableFunction(QStringLiteral("EventsHistory"), procedures::eventsHistorySql);
        registerTableFunction(QStringLiteral("EventsHistoryByDBId"),
                              procedures::eventsHistoryByDbIdSql);

        registerProcedure(QStringLiteral("ManageSelectableArchive"),
                          [](sql::Connection& c, const QVariantList&, sql::ProcedureResult&) {
                              procedures::manageSelectableArchive(c);
                          });
        registerProcedure(QStringLiteral("ToTempTable"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTable(c, a);
                          });
        registerProcedure(QStringLiteral("ToTempTableByEvent"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTableByEvent(c, a);
                          });
        registerProcedure(QStringLiteral("ToTempTableByObjId"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTableByObjId(c, a);
                          });
        registerProcedure(QStringLiteral("ToTempTableByObjNum"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::toTempTableByObjNum(c, a);
                          });
        registerProcedure(QStringLiteral("CopyRows"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult&) {
                              procedures::copyRows(c, a);
                          });
        // The only procedure here with an answer of its own: the 0 or 1 goes out as the return
        // value, not as a result set.
        registerProcedure(QStringLiteral("IsForwardedEventCycle"),
                          [](sql::Connection& c, const QVariantList& a, sql::ProcedureResult& out) {
                              out.returnValue = procedures::isForwardedEventCycle(c, a);
                          });
    });
}

} // namespace stationdb
