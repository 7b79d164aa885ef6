#pragma once

#include "sql/ResultSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct sqlite3_context;
struct sqlite3_value;

namespace sql {

class Connection;

// What a procedure hands back: its result sets and its integer return value.
struct ProcedureResult {
    QList<ResultSet> resultSets;
    int returnValue = 0;
};

using ScalarFunction = std::function<QVariant(const QVariantList& args)>;
using Procedure =
    std::function<void(Connection& connection, const QVariantList& args, ProcedureResult& out)>;
// Gets the SQLite text of each argument; returns a SQLite SELECT standing in for the call.
using TableFunction = std::function<QString(const QStringList& argumentSql)>;
using ConnectionSetup = std::function<void(Connection& connection)>;
// A scalar function written on SQLite's own values, for code that list queries call on every
// row. It reports errors with sqlite3_result_error.
using NativeScalarFunction = void (*)(sqlite3_context*, int argc, sqlite3_value** argv);

// The embedded station's own database code (functions, procedures), registered once by the
// station before connections open and installed on every embedded connection. Names are given
// without schema: "Hex" is then callable as dbo.Hex, nedu.dbo.Hex or Hex, in any letter case.
//
// A scalar function's result type ("VARCHAR", "INT" ...; empty when it varies) is what
// SQL Server's type rules see of a call: '+' of two texts joins them, ISNULL and CASE convert
// their other values to it.
namespace Extensions {
void registerScalarFunction(const QString& name, int argCount /* -1 = any */,
                            ScalarFunction function, const QString& resultType = {});
void registerNativeScalarFunction(const QString& name, int argCount, NativeScalarFunction function,
                                  const QString& resultType = {});
void registerProcedure(const QString& name, Procedure procedure);
void registerTableFunction(const QString& name, TableFunction function);
void registerConnectionSetup(ConnectionSetup setup);
} // namespace Extensions

// The text SQL Server makes of a value passed where text is expected, as CONVERT without a
// style gives it: a float shows at most six significant digits ("54.678", not the binary
// noise of 54.678000000000004).
QString implicitText(const QVariant& value);

} // namespace sql
