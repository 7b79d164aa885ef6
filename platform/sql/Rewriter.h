#pragma once

// Rewrites T-SQL statements and expressions into SQLite text. Works on "units": tokens grouped
// into names (a.b.c), function calls, parenthesised groups and CASE ... END, so every rule
// sees whole operands rather than characters.
#include "sql/Tokenizer.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace sql::detail {

struct Registry;

// Declared types of the columns of the connection's tables.
class ColumnTypes {
public:
    virtual ~ColumnTypes() = default;
    // "INT", "VARCHAR(31)", "DATETIME" ...; nullopt when there is no such table or column.
    virtual std::optional<QString> columnType(const QString& schema, const QString& table,
                                              const QString& column) = 0;
};

// What SQL Server's type rules see of an expression. Unknown where the translator cannot
// tell (a parameter, a column of an unknown table): the values' own types decide there.
struct SqlType {
    enum Kind { Unknown, Null, Binary, Text, Int, Decimal, Float, DateTime };
    Kind kind = Unknown;
    int scale = 0; // Decimal: digits after the point; -1 when they cannot be told

    bool numeric() const { return kind == Int || kind == Decimal || kind == Float; }
    bool known() const { return kind != Unknown; }
    // "INT", "FLOAT", "DECIMAL(38,2)", "DATETIME", "VARCHAR(MAX)" for CONVERT to this type.
    QString convertName() const;
    static SqlType fromDeclared(const QString& declared);
};

struct NamePart {
    QString value; // "*" for a star, empty for the missing schema of "db..t"
    bool quoted = false;
};

struct Unit {
    enum class Kind { Token, Name, Function, Group, Case };
    Kind kind = Kind::Token;
    Token token;                // Token; for other kinds the first token (position, spacing)
    QList<NamePart> parts;      // Name, Function
    std::vector<Unit> children; // Group, Case: contents; Function: the arguments' contents

    bool isWord(const char* upper) const { return kind == Kind::Token && token.isWord(upper); }
    bool isSymbol(const char* s) const { return kind == Kind::Token && token.isSymbol(s); }
    QString lastName() const { return parts.isEmpty() ? QString() : parts.last().value; }
};

using Units = std::vector<Unit>;

// Thrown for anything outside the translated subset; the caller adds the statement.
[[noreturn]] void unsupported(const QString& construct);

Units buildUnits(const QList<Token>& tokens, int begin, int end);

class Rewriter {
public:
    Rewriter(const Registry& registry, const QString& statement, ColumnTypes* types = nullptr)
        : registry_(registry), statement_(statement), types_(types) {}

    // A whole statement (SELECT, INSERT, UPDATE, DELETE, CREATE, DROP) as SQLite text.
    QString statement(const Units& units);
    // An expression as SQLite text.
    QString expression(const Units& units) {
        scope(units);
        return render(units, 0, int(units.size()));
    }
    // DELETE ... OUTPUT deleted.x INTO t: the INSERT ... SELECT and the DELETE; empty when
    // the statement has no OUTPUT INTO.
    QStringList deleteOutputInto(const Units& units);
    // SQLite schema (main, temp, an attached archive) and table of a T-SQL table name.
    static void tableOf(const Unit& name, QString* schema, QString* table);

    // Schemas an exclusive table hint (TABLOCKX, HOLDLOCK ...) asked to lock.
    QStringList locks() const { return locks_; }

private:
    QString render(const Units& units, int begin, int end);
    QString emitLevel(Units units);
    QString emitRun(const Units& units, int begin, int end);
    QString emitPlain(const Units& units, int begin, int end);
    QString emitUnit(const Units& units, int index);
    QString emitName(const Unit& unit);
    QString emitFunction(const Unit& unit);
    QString emitToken(const Units& units, int index);
    QString forXmlPath(const Units& units);
    QString updateWithFrom(const Units& units);
    QString deleteWithFrom(const Units& units);
    QString createTable(const Units& units);
    void stripHints(Units& units);
    void selectAliases(Units& units);
    void orderByComputedText(Units& units);

    // Types (RewriterTypes.cpp).
    struct Source {
        QString schema, table;                // a table
        std::shared_ptr<const Units> derived; // or a derived table's units
        QList<QPair<QString, QString>> also;  // other tables of the same alias (UNION branches)
        bool ambiguous = false;
    };
    void scope(const Units& statement);
    void collectSources(const Units& us);
    void addSource(const QString& name, const Source& source, bool weak);
    SqlType typeOf(const Units& us, int begin, int end, int depth = 0);
    SqlType typeOfUnit(const Unit& u, int depth);
    SqlType typeOfColumn(const Unit& name, int depth);
    std::optional<SqlType> columnIn(const Source& source, const QString& column, int depth);
    SqlType typeOfFunction(const Unit& u, int depth);
    SqlType caseType(const Units& children, int depth);
    QString emitCase(const Units& children);
    QString emitIsNull(const Unit& unit);
    QString dateLiteral(const Units& us, int index);
    void insertedDates(Units& us);

    const Registry& registry_;
    QString statement_;
    QStringList locks_;
    ColumnTypes* types_ = nullptr;
    bool scoped_ = false;
    QHash<QString, Source> sources_; // by lower-case alias and table name
    QHash<QString, bool> weak_;      // names only an UPDATE or INSERT target gave
    QList<Source> tables_;           // every table and derived table, for bare column names
};

SqlType precedence(const QList<SqlType>& types);
// SQL Server's date-time literal forms ("yyyy.mm.dd hh:nn:ss", "yyyy-mm-dd", "yyyymmdd" ...)
// as the station stores date-times; empty when the text is none of them.
QString canonicalDateTime(const QString& text);

QString quoteIdentifier(const QString& name);
QString sqlString(const QString& text);

} // namespace sql::detail
