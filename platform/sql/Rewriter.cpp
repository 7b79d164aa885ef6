/*
 * Turns a flat token list into nested units and prints those units as SQLite text, throwing Error
 * for what it cannot parse or translate. buildUnits works first, so later steps can look for
 * words, commas and operators on one nesting level without counting parentheses. Printing then
 * descends from emitRun through emitPlain and emitUnit to the name, function and token printers,
 * and render takes nested contents back to the top of that path. The registry is consulted before
 * the built-in function rules, and the types found by typeOf decide how '+', '-' and conversions
 * to text are written. Errors of kind Syntax mean malformed input, while unsupported() marks valid
 * T-SQL that has no translation.
 */
#include "sql/Rewriter.h"
#include "sql/RewriterUtil.h"

#include "sql/CodeRegistry.h"
#include "sql/Error.h"

#include <QSet>
#include <sqlite3.h>

namespace sql::detail {

// T-SQL's reserved words: never a bare name, so they stay tokens. (Function-like reserved
// words such as COALESCE and CONVERT are left out; LEFT/RIGHT are decided by a following '('.)
const QSet<QString>& reserved() {
    // Built once, on first use, and handed out by reference. Entries must be upper case, because
    // isReservedWord upper-cases the token before it looks here.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"ADD",
                              "ALL",
                              "ALTER",
                              "AND",
                              "ANY",
                              "AS",
                              "ASC",
                              "BACKUP",
                              "BEGIN",
                              "BETWEEN",
                              "BREAK",
                              "BULK",
                              "BY",
                              "CASCADE",
                              "CASE",
                              "CHECK",
                              "CHECKPOINT",
                              "CLOSE",
                              "CLUSTERED",
                              "COLLATE",
                              "COLUMN",
                              "COMMIT",
                              "COMPUTE",
                              "CONSTRAINT",
                              "CONTAINS",
                              "CONTINUE",
                              "CREATE",
                              "CROSS",
                              "CURRENT",
                              "CURRENT_TIMESTAMP",
                              "CURSOR",
                              "DATABASE",
                              "DBCC",
                              "DEALLOCATE",
                              "DECLARE",
                              "DEFAULT",
                              "DELETE",
                              "DENY",
                              "DESC",
                              "DISTINCT",
                              "DISTRIBUTED",
                              "DROP",
                              "ELSE",
                              "END",
                              "ESCAPE",
                              "EXCEPT",
                              "EXEC",
                              "EXECUTE",
                              "EXISTS",
                              "EXIT",
                              "FETCH",
                              "FILE",
                              "FOR",
                              "FOREIGN",
                              "FREETEXT",
                              "FROM",
                              "FULL",
                              "FUNCTION",
                              "GOTO",
                              "GRANT",
                              "GROUP",
                              "HAVING",
                              "HOLDLOCK",
                              "IDENTITY",
                              "IDENTITY_INSERT",
                              "IF",
                              "IN",
                              "INDEX",
                              "INNER",
                              "INSERT",
                              "INTERSECT",
                              "INTO",
                              "IS",
                              "JOIN",
                              "KEY",
                              "KILL",
                              "LEFT",
                              "LIKE",
                              "MERGE",
                              "NOCHECK",
                              "NONCLUSTERED",
                              "NOT",
                              "NULL",
                              "OF",
                              "OFF",
                              "ON",
                              "OPEN",
                              "OPENDATASOURCE",
                              "OPENQUERY",
                              "OPENROWSET",
                              "OPENXML",
                              "OPTION",
                              "OR",
                              "ORDER",
                              "OUTER",
                              "OVER",
                              "PERCENT",
                              "PIVOT",
                              "PLAN",
                              "PRIMARY",
                              "PRINT",
                              "PROC",
                              "PROCEDURE",
                              "RAISERROR",
                              "READTEXT",
                              "REFERENCES",
                              "RESTORE",
                              "RETURN",
                              "REVOKE",
                              "RIGHT",
                              "ROLLBACK",
                              "ROWCOUNT",
                              "SAVE",
                              "SCHEMA",
                              "SELECT",
                              "SET",
                              "SHUTDOWN",
                              "SOME",
                              "TABLE",
                              "TABLESAMPLE",
                              "THEN",
                              "TO",
                              "TOP",
                              "TRAN",
                              "TRANSACTION",
                              "TRIGGER",
                              "TRUNCATE",
                              "UNION",
                              "UNIQUE",
                              "UNPIVOT",
                              "UPDATE",
                              "UPDATETEXT",
                              "USE",
                              "VALUES",
                              "VIEW",
                              "WAITFOR",
                              "WHEN",
                              "WHERE",
                              "WHILE",
                              "WITH",
                              "WRITETEXT"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Reserved words with no translation here.
const QSet<QString>& refused() {
    // Entries must be upper case, as emitToken looks them up by the upper-cased word. A word
    // listed here also has to be in reserved(): otherwise buildUnits makes it a name and emitToken
    // does not get to see it.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ALTER",   "BACKUP",   "BREAK",          "BULK",        "CHECKPOINT", "CLOSE",
              "COMPUTE", "CONTAINS", "CONTINUE",       "CURSOR",      "DBCC",       "DEALLOCATE",
              "DENY",    "FETCH",    "FREETEXT",       "GOTO",        "GRANT",      "KILL",
              "MERGE",   "OPEN",     "OPENDATASOURCE", "OPENQUERY",   "OPENROWSET", "OPENXML",
              "OPTION",  "OVER",     "PIVOT",          "RAISERROR",   "READTEXT",   "RESTORE",
              "RETURN",  "REVOKE",   "SHUTDOWN",       "TABLESAMPLE", "UNPIVOT",    "UPDATETEXT",
              "USE",     "WAITFOR",  "WHILE",          "WRITETEXT"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// A bracketed word has type Quoted, not Word, so [ORDER] is not reserved and can still name a
// column.
bool isReservedWord(const Token& t) {
    return t.type == TokenType::Word && reserved().contains(t.value.toUpper());
}

// A keyword, whether T-SQL reserves it (a token) or not (a one-part name such as OUTPUT).
bool kw(const Unit& u, const char* upper) {
    // The argument must be given in upper case for tokens; the comparison for names below ignores
    // case on both sides.
    if (u.kind == Unit::Kind::Token)
        return u.token.isWord(upper);
    // Quoted or dotted names do not match: [output] and t.output are ordinary names, while a bare
    // output counts as the keyword.
    return u.kind == Unit::Kind::Name && u.parts.size() == 1 && !u.parts[0].quoted &&
           u.parts[0].value.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

// The bounds check lets callers ask about a neighbour without checking first: at i = 0 a question
// about i - 1 is simply answered with false.
bool kwAt(const Units& us, int i, const char* upper) {
    return i >= 0 && i < int(us.size()) && kw(us[i], upper);
}

// Where the pair that opens at `at` closes, past the pairs nested in it.
int closing(const QList<Token>& tokens, int at, int end, bool (Token::*is)(const char*) const,
            const char* open, const char* close, const char* missing) {
    // The token at `at` has to be the opener itself, as it is what raises the depth to 1. For "( a
    // ( b ) )" the depth runs 1, 2, 1, 0 and the result is index 5, the last ')'.
    int depth = 0;
    for (int i = at; i < end; ++i) {
        if ((tokens[i].*is)(open))
            ++depth;
        else if ((tokens[i].*is)(close) && --depth == 0)
            return i;
    }
    // Reaching the end of the range throws, so callers can use the returned index without testing
    // it.
    throw Error(QString::fromLatin1(missing), {}, Error::Kind::Syntax);
}

// Expects the index of the '(' and returns that of its ')', both as token indexes; the search
// stops before `end`, so a group cannot close outside the range being parsed.
int matching(const QList<Token>& tokens, int open, int end) {
    return closing(tokens, open, end, &Token::isSymbol, "(", ")", "missing ')'");
}

// Counts CASE and END only. In "CASE WHEN a THEN CASE ... END END" the first END brings the depth
// from 2 to 1, and the second one is returned.
int matchingEnd(const QList<Token>& tokens, int caseAt, int end) {
    return closing(tokens, caseAt, end, &Token::isWord, "CASE", "END", "CASE without END");
}

// True where a '(' after the next name opens a column list and not arguments, as in INSERT INTO t
// (a, b) or REFERENCES t (id). Without this, t would become a function call and emitFunction would
// look for a function named t.
bool forbidsCall(const Units& before) {
    if (before.empty())
        return false;
    const Unit& last = before.back();
    if (kw(last, "INTO") || kw(last, "TABLE") || kw(last, "INSERT") || kw(last, "REFERENCES") ||
        kw(last, "VIEW"))
        return true;
    // CREATE INDEX ix ON t (a): before t stand CREATE, INDEX, ix, ON, so INDEX is third from the
    // end. The ON of a join has another word in that place and still allows a call such as ON f(x)
    // = 1.
    return before.size() >= 3 && kw(last, "ON") && kw(before[before.size() - 3], "INDEX");
}

// Tells whether a unit can end a value. emitRun needs this to separate a binary '+' or '-', which
// follows an operand, from a sign, which does not.
bool isOperand(const Unit& u) {
    switch (u.kind) {
    case Unit::Kind::Name:
    case Unit::Kind::Function:
    case Unit::Kind::Group:
    case Unit::Kind::Case:
        return true;
    case Unit::Kind::Token:
        switch (u.token.type) {
        case TokenType::String:
        case TokenType::Number:
        case TokenType::Binary:
        case TokenType::Param:
        case TokenType::Variable:
            return true;
        case TokenType::Word:
            // These two are reserved and therefore stay tokens, but they stand for values; other
            // reserved words are not operands.
            return u.token.isWord("NULL") || u.token.isWord("CURRENT_TIMESTAMP");
        default:
            return false;
        }
    }
    return false;
}

// Looks at the symbol alone, so a sign and the star of COUNT(*) count too; callers that need a
// binary operator must also look at the unit before it.
bool isArith(const Unit& u) {
    return u.kind == Unit::Kind::Token && u.token.type == TokenType::Symbol &&
           (u.token.text == u"+" || u.token.text == u"-" || u.token.text == u"*" ||
            u.token.text == u"/" || u.token.text == u"%");
}

// Accepts an index outside the list and answers false, so it can be asked about i - 1 and i + 1.
// Word operators such as LIKE and IN are not comparisons here.
bool isComparison(const Units& us, int i) {
    if (i < 0 || i >= int(us.size()) || us[i].kind != Unit::Kind::Token ||
        us[i].token.type != TokenType::Symbol)
        return false;
    static const QSet<QString> ops{"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    return ops.contains(us[i].token.text);
}

// Splits at commas into half-open index pairs: "a , b" gives {0, 1} and {2, 3}. Commas inside
// calls and groups are in those units' children, so f(a, b) stays one part.
QList<QPair<int, int>> splitTop(const Units& us, int begin, int end) {
    QList<QPair<int, int>> parts;
    int start = begin;
    for (int i = begin; i < end; ++i)
        if (us[i].isSymbol(",")) {
            parts.append({start, i});
            start = i + 1;
        }
    // An empty range gives no part at all, which is how GETDATE() counts as zero arguments. A
    // trailing comma in a range does give a last, empty part.
    if (end > begin)
        parts.append({start, end});
    return parts;
}

// Returns the index of the first match in [from, end), or -1; a negative `end` means the whole
// list. The same word inside parentheses, a call or a CASE is not seen, since it lies in children.
int findTop(const Units& us, const char* word, int from, int end) {
    if (end < 0)
        end = int(us.size());
    for (int i = from; i < end; ++i)
        if (kw(us[i], word))
            return i;
    return -1;
}

// Serves error messages and the length part of a type, not SQL expressions: a name gives its last
// part only, and a call or CASE gives its contents in parentheses.
QString rawText(const Units& us) {
    QStringList parts;
    for (const Unit& u : us) {
        if (u.kind == Unit::Kind::Token)
            parts.append(u.token.text);
        else if (u.kind == Unit::Kind::Name)
            parts.append(u.lastName());
        else
            parts.append(QStringLiteral("(") + rawText(u.children) + QStringLiteral(")"));
    }
    // Units are joined with blanks and the blank before a comma is then taken out: 18 , 2 becomes
    // "18, 2".
    return parts.join(QLatin1Char(' ')).replace(QStringLiteral(" ,"), QStringLiteral(","));
}

const QSet<QString>& knownTypes() {
    // An allow-list in upper case without lengths; typeText refuses what is not in it.
    static const QSet<QString> types{
        "INT",      "INTEGER",       "BIGINT",    "SMALLINT", "TINYINT",   "BIT",     "FLOAT",
        "REAL",     "DECIMAL",       "NUMERIC",   "MONEY",    "CHAR",      "VARCHAR", "NCHAR",
        "NVARCHAR", "TEXT",          "NTEXT",     "SYSNAME",  "VARBINARY", "BINARY",  "IMAGE",
        "DATETIME", "SMALLDATETIME", "DATETIME2", "DATE",     "TIME"};
    return types;
}

// "VARCHAR(255)" from the units of a type; refuses unknown types.
QString typeText(const Units& us, int begin, int end) {
    // A type has to be a single unit. VARCHAR(255) is one, because buildUnits reads it as a call,
    // while a type written as two words is refused. The size test comes first, so an empty range
    // does not read us[begin].
    if (end - begin != 1 ||
        (us[begin].kind != Unit::Kind::Name && us[begin].kind != Unit::Kind::Function))
        unsupported(QStringLiteral("data type \"%1\"")
                        .arg(rawText(Units(us.begin() + begin, us.begin() + end))));
    const Unit& u = us[begin];
    // Only the last part counts, so a type written with a schema in front is checked and printed
    // without it.
    const QString name = u.lastName().toUpper();
    if (!knownTypes().contains(name))
        unsupported(QStringLiteral("data type \"%1\"").arg(name));
    // The length is printed without blanks: decimal(18, 2) gives "DECIMAL(18,2)". Only the type's
    // name is upper-cased; what stands in the parentheses keeps its case.
    if (u.kind == Unit::Kind::Function)
        return name + QLatin1Char('(') + rawText(u.children).remove(QLatin1Char(' ')) +
               QLatin1Char(')');
    return name;
}

// Expects an upper-case name without a length, so "VARCHAR(10)" has to be cut to "VARCHAR" before
// the call.
bool isTextType(const QString& upperName) {
    return upperName == u"CHAR" || upperName == u"VARCHAR" || upperName == u"NCHAR" ||
           upperName == u"NVARCHAR" || upperName == u"TEXT" || upperName == u"NTEXT" ||
           upperName == u"SYSNAME";
}

// Makes a keyword that was not in the source. The kind stays at its default, Token, and text and
// value are both set because the code reads either one.
Unit wordUnit(const char* word) {
    Unit u;
    u.token.type = TokenType::Word;
    u.token.text = u.token.value = QString::fromLatin1(word);
    return u;
}

// The part is marked unquoted, so emitName decides whether it needs brackets. The unit's token
// stays empty: read the name from parts.
Unit nameUnit(const QString& name) {
    Unit u;
    u.kind = Unit::Kind::Name;
    u.parts.append({name, false});
    return u;
}

// Does not return, so a function may end with this call instead of a return statement. The
// Unsupported kind keeps these apart from syntax errors.
void unsupported(const QString& construct) {
    throw Error(QStringLiteral("not supported on the embedded station: %1").arg(construct), {},
                Error::Kind::Unsupported);
}

QString quoteIdentifier(const QString& name) {
    return QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QLatin1String("]]")) +
           QLatin1Char(']');
}

// A quote inside the text is doubled, so O'Brien becomes 'O''Brien' and cannot end the literal
// early.
QString sqlString(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// Reads tokens [begin, end) from left to right, one level per call. Nested contents go through a
// recursive call with its own output list, so forbidsCall judges only by units of the same level.
Units buildUnits(const QList<Token>& tokens, int begin, int end) {
    Units out;
    int i = begin;
    // A parenthesised group or a CASE ... END: one unit holding what lies between its ends.
    const auto nest = [&](Unit::Kind kind, int closeAt) {
        Unit u;
        u.kind = kind;
        // The opening token is kept for its position; children hold neither end of the pair, so
        // whoever prints the unit must add both again.
        u.token = tokens[i];
        u.children = buildUnits(tokens, i + 1, closeAt);
        out.push_back(std::move(u));
        // Must come after the lines that read tokens[i], the opener; from here on the loop
        // continues behind the closer.
        i = closeAt + 1;
    };
    while (i < end) {
        const Token& t = tokens[i];
        if (t.isSymbol("(")) {
            nest(Unit::Kind::Group, matching(tokens, i, end));
            continue;
        }
        // Matching closers are skipped together with their openers, so a ')' met here has no '('
        // on this level.
        if (t.isSymbol(")"))
            throw Error(QStringLiteral("unbalanced ')'"), {}, Error::Kind::Syntax);
        if (t.isWord("CASE")) {
            nest(Unit::Kind::Case, matchingEnd(tokens, i, end));
            continue;
        }
        // LEFT(s, 3) becomes a call, while the LEFT of LEFT JOIN stays a reserved word.
        const bool callWord =
            (t.isWord("LEFT") || t.isWord("RIGHT")) && i + 1 < end && tokens[i + 1].isSymbol("(");
        if (t.isName() && (!isReservedWord(t) || callWord)) {
            Unit n;
            n.kind = Unit::Kind::Name;
            n.token = t;
            n.parts.append({t.value, t.type == TokenType::Quoted});
            ++i;
            while (i < end && tokens[i].isSymbol(".")) {
                ++i;
                // For "nedu..Orders" the second dot adds an empty part and is not consumed, so the
                // loop takes it as the next separator. The parts are "nedu", "" and "Orders".
                if (i < end && tokens[i].isSymbol(".")) {
                    n.parts.append({QString(), false});
                } else if (i < end && tokens[i].isName()) {
                    // Reserved words are not excluded after a dot, so t.Key is a two-part name.
                    n.parts.append({tokens[i].value, tokens[i].type == TokenType::Quoted});
                    ++i;
                } else if (i < end && tokens[i].isSymbol("*")) {
                    // The star of t.* becomes part of the name and is not left behind as a
                    // multiplication sign.
                    n.parts.append({QStringLiteral("*"), false});
                    ++i;
                } else {
                    throw Error(QStringLiteral("a name ends in '.'"), {}, Error::Kind::Syntax);
                }
            }
            // `out` does not hold this name yet, so its last unit is the word before the name.
            // When a call is forbidden the '(' is left alone, and the next round makes it a group
            // of its own.
            if (i < end && tokens[i].isSymbol("(") && !forbidsCall(out)) {
                const int close = matching(tokens, i, end);
                n.kind = Unit::Kind::Function;
                n.children = buildUnits(tokens, i + 1, close);
                i = close + 1;
            }
            out.push_back(std::move(n));
            continue;
        }
        // Operators, literals, parameters, variables and the remaining reserved words stay single
        // tokens.
        Unit u;
        u.token = t;
        out.push_back(std::move(u));
        ++i;
    }
    return out;
}

// Needs a name with at least one part. Names without a database or a schema other than dbo end up
// in main.
void Rewriter::tableOf(const Unit& name, QString* schema, QString* table) {
    QStringList p;
    for (const NamePart& part : name.parts)
        p.append(part.value);
    *table = p.last();
    *schema = QStringLiteral("main");
    // Tested first, so a '#' table is in temp whatever stands before it.
    if (table->startsWith(QLatin1Char('#'))) {
        *schema = QStringLiteral("temp");
    } else if (p.size() >= 3) {
        // The database is counted from the end, so a part in front of it is ignored. "nedu" keeps
        // the default main, tempdb maps to temp, and another database name is used as the SQLite
        // schema of the same name.
        const QString db = p[p.size() - 3];
        if (db.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
            *schema = QStringLiteral("temp");
        else if (db.compare(QLatin1String("nedu"), Qt::CaseInsensitive) != 0)
            *schema = db;
    } else if (p.size() == 2 && p[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0) {
        *schema = p[0]; // "nedu_archive.NavigatorDriverGPS"
    }
}

// Prints table and column names alike. The parts alone do not tell which is meant, so leading
// database and dbo parts are replaced or dropped and the remainder is printed as it stands.
QString Rewriter::emitName(const Unit& unit) {
    QList<NamePart> p = unit.parts;
    auto is = [&](int i, const char* s) {
        return i < p.size() && p[i].value.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    };
    // Covers both sys.objects and db.sys.objects. The replacement is a subquery whose text starts
    // with '(', which emitUnit relies on to give it an alias.
    if (is(0, "sys") || is(1, "sys")) {
        const QString db = is(1, "sys") ? p[0].value : QString();
        const QString object = p.last().value.toLower();
        if (object == u"databases" &&
            (db.isEmpty() || db.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0))
            // Every database of the station folder, attached or not (the connection keeps
            // the list).
            return QStringLiteral("(SELECT name, database_id FROM temp.orvex_databases)");
        if (object == u"objects" || object == u"tables") {
            // No database or nedu reads main, tempdb reads temp, and another name is taken as the
            // schema of an attached database.
            const QString schema =
                db.isEmpty() || db.compare(QLatin1String("nedu"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("main")
                : db.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("temp")
                    : db;
            // object_id is the rowid in one schema's sqlite_master, so ids from two schemas can
            // coincide. Types are reduced to 'U' for a table and 'V' for a view, and sys.tables
            // leaves the views out.
            return QStringLiteral(
                       "(SELECT name, rowid AS object_id, CASE type WHEN 'table' THEN 'U' ELSE 'V' "
                       "END AS type, CASE type WHEN 'table' THEN 'USER_TABLE' ELSE 'VIEW' END AS "
                       "type_desc FROM %1.sqlite_master WHERE type IN ('table', 'view')%2)")
                .arg(quoteIdentifier(schema),
                     object == u"tables" ? QStringLiteral(" AND type = 'table'") : QString());
        }
        unsupported(QStringLiteral("system view %1").arg(rawText({unit})));
    }
    QStringList out;
    // Takes db..t and db.dbo.t, with or without a column: nedu.dbo.Orders.Id becomes
    // main.Orders.Id, and tempdb..#t becomes temp.[#t]. It has to precede the four-part test,
    // which would otherwise refuse the first of these.
    if (p.size() >= 3 && (p[1].value.isEmpty() || is(1, "dbo"))) {
        const QString db = p[0].value;
        out.append(
            db.compare(QLatin1String("nedu"), Qt::CaseInsensitive) == 0     ? QStringLiteral("main")
            : db.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0 ? QStringLiteral("temp")
                                                                            : quoteIdentifier(db));
        p = p.mid(2);
    } else if (p.size() >= 2 && is(0, "dbo")) {
        // dbo.Orders becomes plain Orders; SQLite's own search order then finds the schema.
        p = p.mid(1);
    } else if (p.size() >= 4) {
        unsupported(QStringLiteral("four-part name %1").arg(rawText({unit})));
    }
    for (const NamePart& part : p) {
        // The empty schema of db..t was removed above, so an empty part found here is an error.
        if (part.value.isEmpty())
            throw Error(QStringLiteral("a name has an empty part"), {}, Error::Kind::Syntax);
        // Only a bare star means all columns; a quoted [*] is a column with that name and gets
        // brackets.
        if (part.value == u"*" && !part.quoted) {
            out.append(QStringLiteral("*"));
            continue;
        }
        const QByteArray utf8 = part.value.toUtf8();
        // Some words are keywords to SQLite but not reserved in T-SQL, Action for one, and need
        // brackets to serve as names. A '#' needs them as well. The keyword check takes its length
        // in bytes, hence the UTF-8 copy.
        const bool plain = !part.quoted && !part.value.contains(QLatin1Char('#')) &&
                           !sqlite3_keyword_check(utf8.constData(), int(utf8.size()));
        out.append(plain ? part.value : quoteIdentifier(part.value));
    }
    return out.join(QLatin1Char('.'));
}

// Looks up the last part of the name in lower case, so dbo.f and f are the same function.
// Registered functions come first and hide a built-in one with the same name.
QString Rewriter::emitFunction(const Unit& unit) {
    const QString name = unit.lastName().toLower();
    const Units& args = unit.children;
    const auto parts = splitTop(args, 0, int(args.size()));
    auto argText = [&]() { return render(args, 0, int(args.size())); };
    auto call = [&](const char* fn) {
        return QLatin1String(fn) + QLatin1Char('(') + argText() + QLatin1Char(')');
    };
    // Counts top-level arguments, so COUNT(DISTINCT x) has one. It runs for built-in functions
    // only; calls to registered functions are printed without a count here.
    auto arity = [&](int low, int high) {
        if (parts.size() < low || parts.size() > high)
            throw Error(QStringLiteral("%1 takes %2 argument(s), not %3")
                            .arg(unit.lastName())
                            .arg(low)
                            .arg(parts.size()),
                        {}, Error::Kind::Syntax);
    };
    auto scalar = registry_.scalars.constFind(name);
    // The registered name is printed, not the spelling used in the statement.
    if (scalar != registry_.scalars.constEnd())
        return scalar->name + QLatin1Char('(') + argText() + QLatin1Char(')');
    auto table = registry_.tableFunctions.constFind(name);
    if (table != registry_.tableFunctions.constEnd()) {
        QStringList argumentSql;
        for (const auto& [b, e] : parts)
            argumentSql.append(render(args, b, e));
        // The registered callable gets each argument as finished SQL and returns the query text.
        // The parentheses make that a subquery and are also what emitUnit tests for before it adds
        // an alias.
        return QLatin1Char('(') + table.value()(argumentSql) + QLatin1Char(')');
    }
    // A number becomes text by its own type's rules: a decimal keeps its scale, a float shows
    // six digits. The source type goes along where the values' storage cannot tell it.
    auto sourceType = [&](const QString& target, int b, int e, const QString& style) {
        // Returns the extra arguments with their leading comma, or nothing. The source type is
        // added only for a decimal or float turned into text; other conversions carry at most the
        // style.
        const SqlType from = typeOf(args, b, e);
        if (!isTextType(target.section(QLatin1Char('('), 0, 0)) ||
            (from.kind != SqlType::Decimal && from.kind != SqlType::Float))
            return style.isEmpty() ? QString() : QStringLiteral(", ") + style;
        // A scale of -1 means it could not be told. The digits of the text depend on it, so the
        // conversion is refused instead of guessed.
        if (from.kind == SqlType::Decimal && from.scale < 0)
            unsupported(QStringLiteral("text of a decimal quotient (its scale is not kept here)"));
        // -1 fills the place of a missing style, so the source type stays the fourth argument: a
        // decimal with two places cast to VARCHAR(10) gives orvex_convert('VARCHAR(10)', x, -1,
        // 'DECIMAL(38,2)').
        return QStringLiteral(", %1, '%2'")
            .arg(style.isEmpty() ? QStringLiteral("-1") : style, from.convertName());
    };
    if (name == u"cast") {
        // The AS of a CAST nested in the operand is inside that call's children, so this finds the
        // one that belongs here.
        const int as = findTop(args, "AS");
        if (as < 0)
            throw Error(QStringLiteral("CAST without AS"), {}, Error::Kind::Syntax);
        const QString type = typeText(args, as + 1, int(args.size()));
        return QStringLiteral("orvex_convert('%1', %2%3)")
            .arg(type, render(args, 0, as), sourceType(type, 0, as, {}));
    }
    if (name == u"convert") {
        arity(2, 3);
        QString style;
        if (parts.size() == 3) {
            const auto [b, e] = parts[2];
            // The style must be one number token, since its text is copied into the call. A
            // variable or an expression is refused, and so is a signed number, which is two units.
            if (e - b != 1 || args[b].kind != Unit::Kind::Token ||
                args[b].token.type != TokenType::Number)
                unsupported(QStringLiteral("CONVERT with a computed style"));
            style = args[b].token.text;
        }
        // CONVERT names the type first and CAST names it last; both become orvex_convert with the
        // type first.
        const QString type = typeText(args, parts[0].first, parts[0].second);
        return QStringLiteral("orvex_convert('%1', %2%3)")
            .arg(type, render(args, parts[1].first, parts[1].second),
                 sourceType(type, parts[1].first, parts[1].second, style));
    }
    if (name == u"isnull") {
        arity(2, 2);
        return emitIsNull(unit);
    }
    struct Map {
        const char* tsql;
        const char* sqlite;
        int low, high;
    };
    // Both limits are inclusive. An entry fits only if the SQLite function takes its arguments in
    // the same order, because they are passed on unchanged.
    static const Map maps[] = {
        {"coalesce", "coalesce", 2, 99},
        {"nullif", "nullif", 2, 2},
        {"abs", "abs", 1, 1},
        {"round", "round", 1, 2},
        {"count", "count", 1, 1},
        {"sum", "sum", 1, 1},
        {"min", "min", 1, 1},
        {"max", "max", 1, 1},
        {"upper", "upper", 1, 1},
        {"lower", "lower", 1, 1},
        {"ltrim", "ltrim", 1, 1},
        {"rtrim", "rtrim", 1, 1},
        {"len", "orvex_len", 1, 1},
        {"charindex", "orvex_charindex", 2, 3},
        {"substring", "substr", 3, 3},
        {"replace", "orvex_replace", 3, 3},
        {"space", "orvex_space", 1, 1},
        {"left", "orvex_left", 2, 2},
        {"right", "orvex_right", 2, 2},
        {"getdate", "orvex_getdate", 0, 0},
        {"sysdatetime", "orvex_getdate", 0, 0},
        {"scope_identity", "last_insert_rowid", 0, 0},
        {"ident_current", "orvex_ident_current", 1, 1},
        {"object_id", "orvex_object_id", 1, 2},
        {"context_info", "orvex_context_info", 0, 0},
    };
    for (const Map& m : maps) {
        if (name != QLatin1String(m.tsql))
            continue;
        arity(m.low, m.high);
        return call(m.sqlite);
    }
    // The station's own database has a fixed name. DB_NAME with an argument goes on to the refusal
    // below.
    if (name == u"db_name" && parts.isEmpty())
        return QStringLiteral("'nedu'");
    unsupported(QStringLiteral("function %1()").arg(unit.lastName()));
}

// Takes the list and an index because the neighbours matter: the same string can be an alias, a
// date or a compared text.
QString Rewriter::emitToken(const Units& us, int i) {
    const Token& t = us[i].token;
    switch (t.type) {
    case TokenType::String: {
        // Must come before the date and collation rules: the text in AS 'Total' is a name and is
        // printed as [Total].
        if (kwAt(us, i - 1, "AS"))
            return quoteIdentifier(t.value); // AS 'alias'
        // An empty result means the literal is not to be treated as a date here; otherwise the
        // returned text is final and gets no collation.
        const QString date = dateLiteral(us, i);
        if (!date.isEmpty())
            return date;
        const QString s = sqlString(t.value);
        // Literals compare as SQL Server's case-insensitive collation does. One without
        // letters or trailing blanks (a date, a number) compares the same either way and
        // keeps the column's own collation, so an index on the column still serves.
        const bool caseMatters =
            t.value.endsWith(QLatin1Char(' ')) ||
            std::any_of(t.value.begin(), t.value.end(), [](QChar c) { return c.isLetter(); });
        // The comparison may stand on either side, so 'abc' = Name is covered as well as Name =
        // 'abc'. In SQLite an explicit COLLATE on one operand governs the whole comparison, so
        // adding it to the literal is enough. Code = '123' is left without it.
        return caseMatters && (isComparison(us, i - 1) || isComparison(us, i + 1))
                   ? s + QStringLiteral(" COLLATE ORVEX_CI")
                   : s;
    }
    case TokenType::Binary:
        // SQLite demands an even number of hex digits in a blob literal, so the digits ABC are
        // printed as X'0ABC'.
        return QStringLiteral("X'%1'").arg(t.value.size() % 2 ? QLatin1Char('0') + t.value
                                                              : t.value);
    case TokenType::Number:
        return t.text;
    case TokenType::Param:
        return QLatin1Char(':') + t.value;
    case TokenType::Variable: {
        // A local variable's value has no '@', while that of a system variable such as @@ROWCOUNT
        // still begins with one.
        if (!t.value.startsWith(QLatin1Char('@')))
            return QLatin1Char('@') + t.value;
        // Upper-cased so that the spelling does not matter; system variables without a case below
        // are refused.
        const QString v = t.value.mid(1).toUpper();
        if (v == u"TRANCOUNT")
            return QStringLiteral("orvex_trancount()");
        if (v == u"IDENTITY")
            return QStringLiteral("last_insert_rowid()");
        if (v == u"ROWCOUNT")
            return QStringLiteral("changes()");
        unsupported(QStringLiteral("@@%1").arg(v));
    }
    case TokenType::Symbol:
        // SQLite has no "!<" or "!>", so the opposite comparison is printed: not less than is the
        // same as greater or equal.
        if (t.text == u"!<")
            return QStringLiteral(">=");
        if (t.text == u"!>")
            return QStringLiteral("<=");
        // Left in, a ';' would end the statement early, and '?' or ':' could be read by SQLite as
        // the start of a parameter.
        if (t.text == u"{" || t.text == u"}" || t.text == u"?" || t.text == u":" ||
            t.text == u";" || t.text == u"!")
            unsupported(QStringLiteral("'%1' here").arg(t.text));
        return t.text;
    case TokenType::Word: {
        const QString upper = t.value.toUpper();
        // Only words that buildUnits left as tokens are checked, so a column named [OPEN] is not
        // refused.
        if (refused().contains(upper))
            unsupported(upper);
        if (upper == u"CURRENT_TIMESTAMP")
            return QStringLiteral("orvex_getdate()");
        return upper;
    }
    case TokenType::Quoted:
        return quoteIdentifier(t.value);
    }
    return t.text;
}

QString Rewriter::emitUnit(const Units& us, int i) {
    const Unit& u = us[i];
    switch (u.kind) {
    case Unit::Kind::Token:
        return emitToken(us, i);
    case Unit::Kind::Group:
        // Puts back the parentheses that buildUnits dropped from the children.
        return QLatin1Char('(') + render(u.children, 0, int(u.children.size())) + QLatin1Char(')');
    case Unit::Kind::Case:
        return emitCase(u.children);
    case Unit::Kind::Name:
    case Unit::Kind::Function: {
        QString text = u.kind == Unit::Kind::Name ? emitName(u) : emitFunction(u);
        // emitName starts with '(' only for the catalog subqueries. A function must also be a
        // registered table function, so other calls are not given an alias.
        const bool derived = text.startsWith(QLatin1Char('(')) &&
                             (u.kind == Unit::Kind::Name ||
                              registry_.tableFunctions.contains(u.lastName().toLower()));
        if (derived) {
            // A catalog view or table-valued function in FROM: give it its name as alias.
            const bool aliased = i + 1 < int(us.size()) &&
                                 (kw(us[i + 1], "AS") || (us[i + 1].kind == Unit::Kind::Name &&
                                                          us[i + 1].parts.size() == 1));
            // "sys.objects o" already has an alias, since a one-part name follows. In "sys.tables
            // WHERE ..." a reserved word follows, which is a token, so AS [tables] is added.
            if (!aliased)
                text += QStringLiteral(" AS ") + quoteIdentifier(u.lastName());
        }
        return text;
    }
    }
    return {};
}

// Prints units in order without looking at types; '+' and '-' between operands must be handled by
// emitRun before this.
QString Rewriter::emitPlain(const Units& us, int begin, int end) {
    QString out;
    for (int i = begin; i < end; ++i) {
        // One blank goes between units but none before a comma, which gives "a, b".
        if (i > begin && !us[i].isSymbol(","))
            out += QLatin1Char(' ');
        out += emitUnit(us, i);
    }
    return out;
}

// One run of operands and arithmetic operators. T-SQL's '+' joins texts and adds numbers by
// the operands' types: texts known to be texts are joined with '||', known numbers added with
// '+' (a text among them converted first). Where a type cannot be told, orvex_plus (or
// orvex_chain, with '-') decides by the values, row by row, and '-' refuses texts that are no
// numbers (SQLite would read a date as its year). A long chain is one call, not a nesting as
// deep as the chain.
QString Rewriter::emitRun(const Units& us, int begin, int end) {
    // Collects the binary signs only. In a - -b the second '-' follows an operator, so it stays
    // with its operand and the operands are "a" and "- b". Products and quotients also stay inside
    // an operand, as they bind tighter.
    QList<int> ops;
    for (int i = begin + 1; i < end; ++i)
        if ((us[i].isSymbol("+") || us[i].isSymbol("-")) && isOperand(us[i - 1]))
            ops.append(i);
    if (ops.isEmpty())
        return emitPlain(us, begin, end);
    QStringList operands;
    QList<SqlType> types;
    // With n operators there are n + 1 operands; operand k lies between operators k - 1 and k. The
    // lists operands and types share this index.
    for (int k = 0; k <= ops.size(); ++k) {
        const int from = k == 0 ? begin : ops[k - 1] + 1;
        const int to = k < ops.size() ? ops[k] : end;
        operands.append(emitPlain(us, from, to));
        types.append(typeOf(us, from, to));
    }
    // One type for the whole run, worked out from all operands together and not pair by pair.
    const SqlType result = precedence(types);
    bool onlyPlus = true;
    for (int op : ops)
        onlyPlus = onlyPlus && us[op].isSymbol("+");
    // Checked before text is joined, so a date-time in a run that is otherwise text is refused as
    // well.
    for (const SqlType& t : types)
        if (t.kind == SqlType::DateTime)
            unsupported(onlyPlus ? QStringLiteral("'+' on a date-time (use CONVERT to text first)")
                                 : QStringLiteral("'-' cannot subtract date-times here"));
    // The parentheses keep the joined run one operand for whatever surrounds it.
    if (result.kind == SqlType::Text && onlyPlus)
        return QLatin1Char('(') + operands.join(QStringLiteral(" || ")) + QLatin1Char(')');
    if (result.numeric()) {
        QString acc = QStringLiteral("(");
        for (int k = 0; k < operands.size(); ++k) {
            if (k > 0)
                acc += us[ops[k - 1]].isSymbol("+") ? QStringLiteral(" + ") : QStringLiteral(" - ");
            // With Qty an INT, Qty + '5' becomes (Qty + orvex_convert('INT', '5')): texts and
            // binaries are brought to the run's type first, and operands that are numbers already
            // are left as they are.
            acc += types[k].kind == SqlType::Text || types[k].kind == SqlType::Binary
                       ? QStringLiteral("orvex_convert('%1', %2)")
                             .arg(result.convertName(), operands[k])
                       : operands[k];
        }
        return acc + QLatin1Char(')');
    }
    // One call for the run, whatever its length: nested calls would overflow SQLite's parser
    // (SQLite takes at most 127 arguments, so every 99 operands start a new call).
    QString signs;
    // One sign per operator, so signs[k] belongs to operands[k + 1]; operands[0] has none.
    for (int op : ops)
        signs += us[op].isSymbol("+") ? QLatin1Char('+') : QLatin1Char('-');
    QString acc = operands[0];
    // Each call takes the result so far as its first value. With 150 operators the first call
    // covers operands 0 to 99 and the second adds 100 to 150. A call has at most 100 arguments, or
    // 101 with the sign string, which is below the limit.
    for (int at = 0; at < signs.size(); at += 99) {
        const QString part = signs.mid(at, 99);
        const QString rest =
            QStringList(operands.mid(at + 1, part.size())).join(QStringLiteral(", "));
        // orvex_plus needs no signs, since each operator is '+'. A run with a '-' goes to
        // orvex_chain with the signs of its own slice, even when its operands are known to be
        // texts.
        acc = onlyPlus ? QStringLiteral("orvex_plus(%1, %2)").arg(acc, rest)
                       : QStringLiteral("orvex_chain('%1', %2, %3)").arg(part, acc, rest);
    }
    return acc;
}

// Copies the range, since emitLevel takes its units by value: changes made to them there do not
// reach the caller's list. Contents of groups and arguments of calls come back through here, so
// they pass through the same rules as the outer level.
QString Rewriter::render(const Units& units, int begin, int end) {
    return emitLevel(Units(units.begin() + begin, units.begin() + end));
}

} // namespace sql::detail
