#pragma once

#include "sql/ResultSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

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

// The embedded station's own database code (functions, procedures), registered once by the
// station before connections open and installed on every embedded connection. Names are given
// without schema: "Hex" is then callable as dbo.Hex, nedu.dbo.Hex or Hex, in any letter case.
namespace Extensions {
void registerScalarFunction(const QString& name, int argCount /* -1 = any */,
                            ScalarFunction function);
void registerProcedure(const QString& name, Procedure procedure);
void registerTableFunction(const QString& name, TableFunction function);
void registerConnectionSetup(ConnectionSetup setup);
} // namespace Extensions

} // namespace sql
