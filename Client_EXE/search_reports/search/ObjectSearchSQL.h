#pragma once

#include "ObjectCriteria.h"

#include "sql/Connection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The one builder of the object search statements: the search list, the statement in place
// before the first search, the object-list report, its CSV file and the map markers.
//
// Every statement comes in two forms built together. Text + Params is what the program runs:
// each value the operator typed is a bound :vN parameter. Literal is the same statement with
// those values written as string literals (quotes doubled); it is the text handed to the
// patrol-dispatch plug-in, which runs statements as they stand on its own connection.

struct TSearchStatement {
    QString Text;
    sql::Params Params;
    QString Literal;
};

// Builds one statement: program-made SQL and operator values side by side.
class TSqlText {
public:
    TSqlText& operator<<(const QString& sql);
    // An operator value: ":vN" in the bound form, a quoted literal in the literal form.
    TSqlText& Value(const QString& value);
    TSearchStatement Result() const { return {Text, Params, Literal}; }

private:
    QString Text;
    sql::Params Params;
    QString Literal;
};

// Patterns of typed text. A quote stays an ordinary character: it is doubled only when the
// value is written as a literal.
// Free text: upper case, "*" = any text, found anywhere ("%" and "_" keep their LIKE meaning).
QString ContainsPattern(const QString& typed);
// Number part matched with ESCAPE '|' (receiver, line): "?" finds the stored wildcard digit
// "_", a typed "|" is an ordinary character; outside the exact mode found anywhere.
QString EscapedNumberPattern(const QString& typed, bool exact);
// Object id (hexadecimal), matched without escape.
QString NumberPattern(const QString& typed, bool exact);

struct TSearchOptions {
    // The search window: no exact-number check and no relationid column.
    bool Window = false;
    // The window's plug-in mode orders by position first.
    bool OrderByPosition = false;
};

// Translated guard-state names written into the marker statement.
struct TStateNames {
    QString Normal;
    QString Special;
    QString Unguarded;
};

TSearchStatement BuildObjectSearchSQL(const TObjectCriteria& criteria,
                                      const TSearchContext& context,
                                      const TSearchOptions& options = {});
// In place before the first search (and what the map gets when none has run).
TSearchStatement BuildObjectBaseSQL(bool subgroups, const TSearchContext& context);
// Report: columns id and data, the chosen fields (name, width in characters) padded.
TSearchStatement BuildObjectReportSQL(const TObjectCriteria& criteria,
                                      const TSearchContext& context,
                                      const QList<QPair<QString, int>>& fields);
// CSV: column id, then one column per chosen field.
TSearchStatement BuildObjectCsvSQL(const TObjectCriteria& criteria, const TSearchContext& context,
                                   const QStringList& fields);
TSearchStatement BuildObjectMarkerSQL(const TObjectCriteria& criteria,
                                      const TSearchContext& context, const TStateNames& states);

// The fields the report and the CSV file may show, in the order the choosers offer them.
const QStringList& ObjectReportFieldNames();
const QStringList& ObjectExportFieldNames();
