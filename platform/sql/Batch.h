#pragma once

// A translated T-SQL batch: the steps the embedded station runs, in order. SQLite text where
// SQLite can do the work; control flow, transactions and session settings for the
// interpreter in SqliteBackend.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace sql::detail {

struct Step {
    enum class Kind {
        Sql,            // sql: one SQLite statement; rows become a result set
        If,             // sql: "SELECT <condition>"; body / elseBody
        Block,          // BEGIN ... END: body
        BeginTran,      // name
        CommitTran,     // name
        RollbackTran,   // name (empty = everything)
        SaveTran,       // name
        SetContextInfo, // sql: "SELECT <value>"
        Declare,        // name (variable without '@'), sql: "SELECT <initial value>" or empty
        SetVariable,    // name, sql: "SELECT <value>"
        SetOutput,      // name (parameter without ':'), sql: "SELECT <value>"
        Exec,           // name (procedure), args: "SELECT <arg>" each; output: RETURN_VALUE param
        Truncate,       // schema, name
        Isolation,      // name: level ("SERIALIZABLE" ...)
        LockDatabases,  // args: SQLite schema names an exclusive table hint asks to lock
        Atomic,         // body run as one unit (DELETE ... OUTPUT INTO)
        Nothing,        // accepted setting without effect here (NOCOUNT, DATEFORMAT ymd ...)
    };
    Kind kind = Kind::Nothing;
    QString sql;
    QString name;
    QString schema;
    QString output; // Exec: output parameter for the return value (":RETURN_VALUE = CALL")
    QStringList args;
    std::vector<Step> body;
    std::vector<Step> elseBody;
    QString source; // the T-SQL statement, for error messages
};

struct Batch {
    std::vector<Step> steps;
    bool controlsTransactions = false; // holds BEGIN/COMMIT/ROLLBACK/SAVE TRANSACTION
    int statementCount = 0;
    bool writes = false;        // holds a statement that may write
    bool changesSchema = false; // holds CREATE, DROP or ALTER
};

using BatchPtr = std::shared_ptr<const Batch>;

} // namespace sql::detail
