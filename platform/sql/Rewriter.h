#pragma once

// Rewrites T-SQL statements and expressions into SQLite text. Works on "units": tokens grouped
// into names (a.b.c), function calls, parenthesised groups and CASE ... END, so every rule
// sees whole operands rather than characters.
#include "sql/Tokenizer.h"

#include <QStringList>
#include <vector>

namespace sql::detail {

struct Registry;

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
    Rewriter(const Registry& registry, const QString& statement)
        : registry_(registry), statement_(statement) {}

    // A whole statement (SELECT, INSERT, UPDATE, DELETE, CREATE, DROP) as SQLite text.
    QString statement(const Units& units);
    // An expression as SQLite text.
    QString expression(const Units& units) { return render(units, 0, int(units.size())); }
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

    const Registry& registry_;
    QString statement_;
    QStringList locks_;
};

QString quoteIdentifier(const QString& name);
QString sqlString(const QString& text);

} // namespace sql::detail
