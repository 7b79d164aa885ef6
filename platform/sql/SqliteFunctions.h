#pragma once

// The functions and the collation every embedded connection gets: SQL Server's text
// comparison (ORVEX_CI), Unicode upper/lower/LIKE, and the orvex_* helpers the T-SQL
// translator emits.
#include "sql/Registry.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;

namespace sql::detail {

// Per-session values the helpers read.
struct SessionState {
    int tranCount = 0;
    QByteArray contextInfo;
};

void installFunctions(sqlite3* db, SessionState* state, const Registry& registry);

// ORVEX_CI: case-insensitive, accent-sensitive, trailing blanks ignored; Lithuanian letters
// sort after their base letter (a ą b c č ... i į y j ... u ų ū ... z ž).
int compareText(const QString& a, const QString& b);
// T-SQL LIKE with %, _, [set], [^set], [a-z] and an optional escape character.
bool likeMatch(const QString& pattern, const QString& text, QChar escape = QChar());
// CONVERT(type, value, style) / CAST(value AS type); style -1 = none. Throws sql::Error.
QVariant convertValue(const QString& type, const QVariant& value, int style = -1);
// T-SQL '+': texts are joined, numbers added; a text meeting a number is converted to a number,
// as SQL Server's type precedence does. Throws sql::Error when that conversion fails.
QVariant plusValues(const QVariant& a, const QVariant& b);
// T-SQL '-' on numbers (and texts holding numbers); anything else is an error.
QVariant minusValues(const QVariant& a, const QVariant& b);

QVariant fromSqlite(sqlite3_value* value);
void resultToSqlite(sqlite3_context* context, const QVariant& value);

} // namespace sql::detail
