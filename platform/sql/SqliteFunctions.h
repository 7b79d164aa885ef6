#pragma once

// The functions and the collation every embedded connection gets: SQL Server's text
// comparison (ORVEX_CI), Unicode upper/lower/LIKE, and the orvex_* helpers the T-SQL
// translator emits.
#include "sql/CodeRegistry.h"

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
// CONVERT(type, value, style) / CAST(value AS type); style -1 = none. `sourceType` names the
// value's T-SQL type where its storage cannot tell ("DECIMAL(38,2)" keeps two places in text).
// Throws sql::Error.
QVariant convertValue(const QString& type, const QVariant& value, int style = -1,
                      const QString& sourceType = {});
// A float as CONVERT writes it: style 0 at most six significant digits ("54.678",
// "1.23457e+006"), 1 eight digits and 2 sixteen in scientific form, 3 seventeen digits.
QString floatText(double value, int style = 0);
// The text SQL Server makes of a value where text is expected.
QString implicitTextOf(const QVariant& value);
// T-SQL '+': texts are joined, numbers added; a text meeting a number is converted to a number,
// as SQL Server's type precedence does. Throws sql::Error when that conversion fails.
QVariant plusValues(const QVariant& a, const QVariant& b);
// T-SQL '-' on numbers (and texts holding numbers); anything else is an error.
QVariant minusValues(const QVariant& a, const QVariant& b);

// What a value becomes in SQLite, bound or returned: null, an integer, a real, a blob, or else
// text (dates and times in the station's own form).
enum class StoredAs { Null, Integer, Real, Blob, Text };
StoredAs storedAs(const QVariant& value);

QVariant fromSqlite(sqlite3_value* value);
void resultToSqlite(sqlite3_context* context, const QVariant& value);

} // namespace sql::detail
