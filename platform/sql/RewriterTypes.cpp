// The types SQL Server's rules give an expression, as far as the statement and the
// connection's schema tell them: '+' of texts joins without a per-row call, ISNULL and CASE
// convert their other values to the winning type, a date-time column compares with a date
// literal as a date-time.
#include "sql/CodeRegistry.h"
#include "sql/Error.h"
#include "sql/Rewriter.h"
#include "sql/RewriterUtil.h"

#include <QDate>
#include <QTime>

namespace sql::detail {

namespace {

// Works out SQL Server types for expressions and uses them to add conversions SQLite would not
// make. scope() fills sources_ and tables_ from the whole statement. typeOf() then splits an
// expression and asks typeOfUnit(), which leads to columns, functions, CASE and subqueries, and
// through columnIn() back to typeOf() for derived tables; depth counters bound this recursion. An
// empty SqlType means unknown, and it spreads: one unknown operand makes the result unknown.
// emitCase, emitIsNull, dateLiteral and insertedDates act on known types and leave the rest as
// written, as they do when types_ is not set.
int rank(SqlType::Kind k) {
    switch (k) {
    case SqlType::Binary:
        return 1;
    case SqlType::Text:
        return 2;
    case SqlType::Int:
        return 3;
    case SqlType::Decimal:
        return 4;
    case SqlType::Float:
        return 5;
    case SqlType::DateTime:
        return 6;
    // NULL and unknown rank below the real types, so precedence() can start from Null and let the
    // first real type replace it.
    default:
        return 0;
    }
}

// An exponent makes a Float, a point a Decimal whose scale is the digits behind it: "1.50" has
// size 4 and the point at 1, so 4 - 1 - 1 = 2. Whole numbers are Int while they fit 64 bits, then
// Decimal with scale 0. The exponent is tested first, so "1.5e3" is a Float.
SqlType numberLiteral(const QString& text) {
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))
        return {SqlType::Float};
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        return {SqlType::Decimal, int(text.size() - dot - 1)};
    bool ok = false;
    text.toLongLong(&ok);
    return ok ? SqlType{SqlType::Int} : SqlType{SqlType::Decimal, 0};
}

// Where a top-level keyword or operator makes the expression a condition.
bool isCondition(const Units& us, int begin, int end) {
    // Just the tokens of this level are read. A comparison inside parentheses, a function or a
    // CASE is part of that unit and does not make the outer expression a condition.
    for (int i = begin; i < end; ++i) {
        const Unit& u = us[i];
        if (u.kind != Unit::Kind::Token)
            continue;
        if (u.token.type == TokenType::Symbol) {
            static const QSet<QString> ops{"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
            if (ops.contains(u.token.text))
                return true;
        } else if (u.token.isWord("AND") || u.token.isWord("OR") || u.token.isWord("NOT") ||
                   u.token.isWord("LIKE") || u.token.isWord("IN") || u.token.isWord("IS") ||
                   u.token.isWord("BETWEEN") || u.token.isWord("EXISTS")) {
            return true;
        }
    }
    return false;
}

// The select list of a SELECT's units: [begin, end).
QPair<int, int> selectList(const Units& us) {
    int b = findTop(us, "SELECT");
    // An empty range: callers then find no items and report no type.
    if (b < 0)
        return {0, 0};
    ++b;
    if (kwAt(us, b, "DISTINCT") || kwAt(us, b, "ALL"))
        ++b;
    // TOP and its count are two units, PERCENT a third. "SELECT TOP 5 a, b FROM t" gives {3, 6}.
    if (kwAt(us, b, "TOP")) {
        b += 2;
        if (kwAt(us, b, "PERCENT"))
            ++b;
    }
    int e = int(us.size());
    // The keywords are searched one after the other, so the nearest hit is kept, not the first one
    // found.
    for (const char* w : {"FROM", "WHERE", "GROUP", "ORDER", "UNION", "HAVING", "EXCEPT",
                          "INTERSECT", "FOR", "INTO"}) {
        const int at = findTop(us, w, b);
        if (at >= 0 && at < e)
            e = at;
    }
    return {b, e};
}

// Reads exactly count digits, or gives -1 when the text is too short or has another character
// there. Callers can thus read past the end and test for a negative value later. They ask for
// eight digits at most, which fits an int.
int digitsAt(const QString& t, int at, int count) {
    if (at + count > t.size())
        return -1;
    int v = 0;
    for (int i = at; i < at + count; ++i) {
        if (!t[i].isDigit())
            return -1;
        v = v * 10 + t[i].digitValue();
    }
    return v;
}

} // namespace

// The type name passed to orvex_convert. A scale of -1, meaning unknown, is written as 0.
QString SqlType::convertName() const {
    switch (kind) {
    case Int:
        return QStringLiteral("BIGINT");
    case Decimal:
        return QStringLiteral("DECIMAL(38,%1)").arg(qMax(0, scale));
    case Float:
        return QStringLiteral("FLOAT");
    case DateTime:
        return QStringLiteral("DATETIME");
    case Binary:
        return QStringLiteral("VARBINARY(MAX)");
    default:
        return QStringLiteral("VARCHAR(MAX)");
    }
}

SqlType SqlType::fromDeclared(const QString& declared) {
    const QString d = declared.trimmed().toUpper();
    // The name is matched without its arguments, so "VARCHAR(50)" and "varchar" are the same type.
    const QString name = d.section(QLatin1Char('('), 0, 0).trimmed();
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1String("INT")) || name == u"BIT")
        return {Int};
    if (name == u"FLOAT" || name == u"REAL" || name == u"DOUBLE")
        return {Float};
    if (name == u"DECIMAL" || name == u"NUMERIC") {
        const QString args = d.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        // "DECIMAL(10,2)" has the arguments "10,2" and scale 2; with the precision alone the scale
        // is 0.
        return {Decimal,
                args.contains(QLatin1Char(',')) ? args.section(QLatin1Char(','), 1).toInt() : 0};
    }
    if (name == u"MONEY" || name == u"SMALLMONEY")
        return {Decimal, 2}; // shown with two decimals, as CONVERT's default style does
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("TEXT")) ||
        name == u"SYSNAME")
        return {Text};
    if (name.startsWith(QLatin1String("DATETIME")) || name == u"SMALLDATETIME" || name == u"DATE")
        return {DateTime};
    if (name.contains(QLatin1String("BINARY")) || name == u"IMAGE" || name == u"BLOB")
        return {Binary};
    return {};
}

// The type SQL Server gives a mix of values: the highest rank wins. One unknown type makes the
// whole unknown, since it might have won. NULLs have no say, so NULLs alone give Null. Int,
// Decimal with scale 2 and Decimal with scale 4 give Decimal with scale 4, and an unknown scale
// among decimals stays unknown.
SqlType precedence(const QList<SqlType>& types) {
    SqlType best{SqlType::Null};
    for (const SqlType& t : types) {
        if (!t.known())
            return {};
        if (t.kind == SqlType::Null)
            continue;
        if (rank(t.kind) > rank(best.kind)) {
            best = t;
        } else if (t.kind == SqlType::Decimal && best.kind == SqlType::Decimal) {
            best.scale = t.scale < 0 || best.scale < 0 ? -1 : qMax(best.scale, t.scale);
        }
    }
    return best;
}

// Brings a date literal to "yyyy-mm-dd hh:mm:ss.zzz", or gives an empty string for a form it does
// not read. The fixed width matters: such texts sort in time order when SQLite compares them as
// text. "2026.01.02 08:30" becomes "2026-01-02 08:30:00.000".
QString canonicalDateTime(const QString& input) {
    const QString t = input.trimmed();
    int y = -1, mo = -1, d = -1, at = 0;
    if (t.size() >= 8 && digitsAt(t, 0, 8) >= 0 && (t.size() == 8 || t[8] == u' ')) {
        y = digitsAt(t, 0, 4), mo = digitsAt(t, 4, 2), d = digitsAt(t, 6, 2), at = 8; // yyyymmdd
    } else if (t.size() >= 10 && (t[4] == u'.' || t[4] == u'-' || t[4] == u'/') && t[7] == t[4]) {
        y = digitsAt(t, 0, 4), mo = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2), at = 10;
    } else {
        return {};
    }
    int h = 0, mi = 0, s = 0, ms = 0;
    if (at < t.size()) {
        // Six characters are needed from here: separator, two hour digits, colon, two minute
        // digits. The length is tested before t[at + 3] is read.
        if ((t[at] != u' ' && t[at] != u'T') || at + 6 > t.size() || t[at + 3] != u':')
            return {};
        h = digitsAt(t, at + 1, 2), mi = digitsAt(t, at + 4, 2);
        at += 6;
        if (at < t.size()) {
            if (t[at] != u':')
                return {};
            // Cut-off seconds give -1 here, which the final check refuses.
            s = digitsAt(t, at + 1, 2);
            at += 3;
            if (at < t.size()) {
                if ((t[at] != u'.' && t[at] != u':') || at + 1 >= t.size() || t.size() - at > 4)
                    return {};
                const int digits = int(t.size()) - at - 1;
                ms = digitsAt(t, at + 1, digits);
                // The digits are a fraction, so they are filled up on the right: ".5" is 5, then
                // 50, then 500 milliseconds.
                for (int k = digits; k < 3 && ms >= 0; ++k)
                    ms *= 10;
            }
        }
    }
    // Negative values come from digitsAt; the Qt checks refuse dates such as 2026-02-30 and hours
    // such as 25.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || ms < 0 ||
        !QDate(y, mo, d).isValid() || !QTime(h, mi, s, ms).isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
}

// Every table and derived table the statement names, under its alias and its name.
void Rewriter::scope(const Units& statement) {
    // Later calls do nothing, so the sources stay those of the first statement passed in, which
    // has to be the whole one.
    if (scoped_ || !types_)
        return;
    scoped_ = true;
    collectSources(statement);
}

// Registers a source under a lower-case name. A weak entry is a name that something better may
// replace: the table's own name where an alias exists, or the target of UPDATE or INTO. A strong
// entry replaces a weak one, a weak one never replaces what is there, and two strong ones are
// merged below.
void Rewriter::addSource(const QString& name, const Source& source, bool weak) {
    const QString key = name.toLower();
    auto it = sources_.find(key);
    if (it == sources_.end() || (weak_.value(key) && !weak)) {
        sources_.insert(key, source);
        weak_.insert(key, weak);
        return;
    }
    if (weak)
        return;
    if (source.derived || it->derived) {
        it->ambiguous = true; // one alias for two sources: its columns stay unknown
        return;
    }
    // The same alias in the branches of a UNION ("events ev" of each archive): its columns
    // have a type where every table gives them the same one.
    const QPair<QString, QString> table{source.schema.toLower(), source.table.toLower()};
    // The first table stays the main one; further tables under the same alias are listed once each
    // for columnIn to compare.
    if (table != qMakePair(it->schema.toLower(), it->table.toLower()) && !it->also.contains(table))
        it->also.append(table);
}

// Goes through the units once, with sourceAt marking where the next table or derived table is
// expected. Nested groups, CASEs and functions are entered too, and their sources land in the same
// maps, so lookups do not know which subquery a name came from.
void Rewriter::collectSources(const Units& us) {
    bool inFrom = false;
    int sourceAt = -1;
    bool weak = false;
    for (int i = 0; i < int(us.size()); ++i) {
        const Unit& u = us[i];
        if (i == sourceAt) {
            Source source;
            bool isSource = false;
            QString name;
            if (u.kind == Unit::Kind::Name) {
                tableOf(u, &source.schema, &source.table);
                name = source.table;
                isSource = true;
            } else if (u.kind == Unit::Kind::Group && !u.children.empty() &&
                       kw(u.children[0], "SELECT")) {
                // Keeps its own copy of the units, so later edits to the statement do not reach
                // the types read from it.
                source.derived = std::make_shared<const Units>(u.children);
                isSource = true;
            }
            if (isSource) {
                QString alias;
                if (kwAt(us, i + 1, "AS") && i + 2 < int(us.size()))
                    alias = us[i + 2].kind == Unit::Kind::Name ? us[i + 2].lastName()
                                                               : us[i + 2].token.value;
                else if (i + 1 < int(us.size()) && us[i + 1].kind == Unit::Kind::Name &&
                         us[i + 1].parts.size() == 1)
                    alias = us[i + 1].lastName();
                // In "FROM t a" the name t is registered weakly and a strongly, so another source
                // with the alias t can take that name over.
                if (!name.isEmpty())
                    addSource(name, source, weak || !alias.isEmpty());
                if (!alias.isEmpty())
                    addSource(alias, source, weak);
                tables_.append(source);
            }
        }
        if (u.kind == Unit::Kind::Group || u.kind == Unit::Kind::Case ||
            u.kind == Unit::Kind::Function)
            collectSources(u.children);
        if (kw(u, "FROM") || kw(u, "JOIN")) {
            inFrom = true;
            weak = false;
            sourceAt = i + 1;
        } else if (kw(u, "UPDATE") || kw(u, "INTO")) {
            // The target may be just an alias. In "UPDATE a SET ... FROM t a" the name a is first
            // registered as a table a, weakly, and then replaced by t when the FROM is reached.
            inFrom = false;
            weak = true;
            sourceAt = i + 1;
        } else if (inFrom && u.isSymbol(",")) {
            // Commas count only inside FROM; those of a select list or an ORDER BY start no
            // source.
            sourceAt = i + 1;
        } else if (kw(u, "WHERE") || kw(u, "GROUP") || kw(u, "ORDER") || kw(u, "HAVING") ||
                   kw(u, "UNION") || kw(u, "ON") || kw(u, "SET") || kw(u, "SELECT") ||
                   kw(u, "EXCEPT") || kw(u, "INTERSECT") || kw(u, "OUTPUT")) {
            inFrom = false;
        }
    }
}

// Three answers: no value means the source does not have the column, so callers go on looking; an
// empty SqlType means the column is or may be here with an unknown type, so the search ends;
// otherwise the type. The depth limit stops derived tables whose names lead back to each other.
std::optional<SqlType> Rewriter::columnIn(const Source& source, const QString& column, int depth) {
    if (source.ambiguous || depth > 8)
        return SqlType{};
    if (!source.derived) {
        const std::optional<QString> declared =
            types_->columnType(source.schema, source.table, column);
        if (!declared)
            return std::nullopt;
        const SqlType type = SqlType::fromDeclared(*declared);
        // Kind and scale must agree in each table that shares the alias; one that lacks the column
        // makes the type unknown.
        for (const auto& [schema, table] : source.also) {
            const std::optional<QString> other = types_->columnType(schema, table, column);
            const SqlType t = other ? SqlType::fromDeclared(*other) : SqlType{};
            if (t.kind != type.kind || t.scale != type.scale)
                return SqlType{};
        }
        return type;
    }
    const Units& us = *source.derived;
    const auto [b, e] = selectList(us);
    for (const auto& [ib, ie] : splitTop(us, b, e)) {
        if (ie <= ib)
            continue;
        const Unit& first = us[ib];
        if (ie - ib == 1 && first.kind == Unit::Kind::Name && first.lastName() == u"*" &&
            !first.parts.last().quoted) {
            // "a.*" passes the column through from a, if a has it; if not, the next item is tried.
            if (first.parts.size() == 2) {
                auto it = sources_.constFind(first.parts[0].value.toLower());
                if (it == sources_.constEnd())
                    return SqlType{};
                if (auto t = columnIn(*it, column, depth + 1))
                    return t;
                continue;
            }
            return SqlType{}; // SELECT * of a derived table: its sources are not told apart
        }
        QString name;
        int exprEnd = ie;
        if (ie - ib >= 3 && kw(us[ie - 2], "AS")) {
            name = us[ie - 1].kind == Unit::Kind::Name ? us[ie - 1].lastName()
                                                       : us[ie - 1].token.value;
            exprEnd = ie - 2;
        } else if (ie - ib >= 3 && us[ib + 1].isSymbol("=") && first.kind == Unit::Kind::Name) {
            name = first.lastName();
            return name.compare(column, Qt::CaseInsensitive) == 0
                       ? std::optional<SqlType>(typeOf(us, ib + 2, ie, depth + 1))
                       : std::nullopt;
        } else if (ie - ib >= 2 && us[ie - 1].kind == Unit::Kind::Name &&
                   us[ie - 1].parts.size() == 1 && !isArith(us[ie - 2]) &&
                   !us[ie - 2].isSymbol(".")) {
            // An alias without AS: "price * 2 total" is named total and typed on "price * 2". In
            // "a + b" the last name follows an operator, so it is an operand and the item has no
            // name.
            name = us[ie - 1].lastName();
            exprEnd = ie - 1;
        } else if (ie - ib == 1 && first.kind == Unit::Kind::Name) {
            name = first.lastName();
        }
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return typeOf(us, ib, exprEnd, depth + 1);
    }
    return std::nullopt;
}

SqlType Rewriter::typeOfColumn(const Unit& name, int depth) {
    if (!types_ || name.parts.isEmpty())
        return {};
    const QString column = name.lastName();
    if (name.parts.size() >= 2) {
        // The part before the column is the key, so "dbo.t.x" is looked up as t, the name
        // collectSources registered.
        auto it = sources_.constFind(name.parts[name.parts.size() - 2].value.toLower());
        if (it == sources_.constEnd())
            return {};
        return columnIn(*it, column, depth).value_or(SqlType{});
    }
    // A bare column: the one source that has it.
    std::optional<SqlType> found;
    // All sources of the statement are asked, including those of other subqueries. Several may
    // have the column as long as kind and scale agree; otherwise the type is unknown.
    for (const Source& s : std::as_const(tables_)) {
        const std::optional<SqlType> t = columnIn(s, column, depth);
        if (!t)
            continue;
        if (found && (found->kind != t->kind || found->scale != t->scale))
            return {};
        found = t;
    }
    return found.value_or(SqlType{});
}

SqlType Rewriter::typeOfFunction(const Unit& u, int depth) {
    const QString name = u.lastName().toLower();
    const Units& args = u.children;
    const auto parts = splitTop(args, 0, int(args.size()));
    // A missing argument has an unknown type, so short calls need no check in the branches below.
    auto argType = [&](int k) {
        return k < parts.size() ? typeOf(args, parts[k].first, parts[k].second, depth + 1)
                                : SqlType{};
    };
    // Registered functions come first, so one with a built-in's name is typed by its own
    // declaration.
    auto scalar = registry_.scalars.constFind(name);
    if (scalar != registry_.scalars.constEnd())
        return SqlType::fromDeclared(scalar->resultType);
    auto declared = [&](int b, int e) {
        try {
            return SqlType::fromDeclared(typeText(args, b, e));
        } catch (const Error&) {
            return SqlType{}; // the call itself reports the type
        }
    };
    if (name == u"cast") {
        const int as = findTop(args, "AS");
        return as < 0 ? SqlType{} : declared(as + 1, int(args.size()));
    }
    if (name == u"convert")
        return parts.isEmpty() ? SqlType{} : declared(parts[0].first, parts[0].second);
    if (name == u"isnull") {
        const SqlType t = argType(0);
        // ISNULL takes the type of its first argument; a literal NULL has none to give, so the
        // second decides.
        return t.kind == SqlType::Null ? argType(1) : t;
    }
    if (name == u"coalesce") {
        QList<SqlType> all;
        for (int k = 0; k < parts.size(); ++k)
            all.append(argType(k));
        return precedence(all);
    }
    if (name == u"nullif" || name == u"abs" || name == u"round" || name == u"sum" ||
        name == u"min" || name == u"max")
        return argType(0);
    if (name == u"len" || name == u"charindex" || name == u"count" || name == u"object_id" ||
        name == u"scope_identity" || name == u"ident_current")
        return {SqlType::Int};
    if (name == u"upper" || name == u"lower" || name == u"ltrim" || name == u"rtrim" ||
        name == u"substring" || name == u"replace" || name == u"space" || name == u"left" ||
        name == u"right" || name == u"db_name")
        return {SqlType::Text};
    if (name == u"getdate" || name == u"sysdatetime")
        return {SqlType::DateTime};
    if (name == u"context_info")
        return {SqlType::Binary};
    // Functions not listed stay unknown, which leaves expressions around them unconverted.
    return {};
}

// Gathers the types of the THEN and ELSE results; conditions, and an operand before the first
// WHEN, are skipped while start is -1. The loop runs one step past the last unit to close the
// final result. "WHEN c THEN 1 ELSE 'x'" gives Int and Text, so Int.
SqlType Rewriter::caseType(const Units& c, int depth) {
    QList<SqlType> results;
    int start = -1;
    bool hasElse = false;
    for (int i = 0; i <= int(c.size()); ++i) {
        const bool end = i == int(c.size());
        if (end || kw(c[i], "WHEN") || kw(c[i], "ELSE")) {
            if (start >= 0)
                results.append(typeOf(c, start, i, depth + 1));
            start = -1;
            if (!end && kw(c[i], "ELSE")) {
                hasElse = true;
                start = i + 1;
            }
        } else if (kw(c[i], "THEN")) {
            start = i + 1;
        }
    }
    // Without ELSE the CASE can give NULL, which does not change the winning type.
    if (!hasElse)
        results.append(SqlType{SqlType::Null});
    return precedence(results);
}

SqlType Rewriter::typeOfUnit(const Unit& u, int depth) {
    if (depth > 16)
        return {};
    switch (u.kind) {
    case Unit::Kind::Token:
        switch (u.token.type) {
        case TokenType::String:
            return {SqlType::Text};
        case TokenType::Number:
            return numberLiteral(u.token.text);
        case TokenType::Binary:
            return {SqlType::Binary};
        case TokenType::Word:
            if (u.token.isWord("NULL"))
                return {SqlType::Null};
            if (u.token.isWord("CURRENT_TIMESTAMP"))
                return {SqlType::DateTime};
            return {};
        // Parameters and variables end here: their type is not known from the text.
        default:
            return {};
        }
    case Unit::Kind::Name:
        return typeOfColumn(u, depth);
    case Unit::Kind::Function:
        return typeOfFunction(u, depth);
    case Unit::Kind::Case:
        return caseType(u.children, depth);
    case Unit::Kind::Group: {
        // A scalar subquery has the type of its one column, read without the alias. More columns
        // have no single type.
        if (!u.children.empty() && kw(u.children[0], "SELECT")) {
            const auto [b, e] = selectList(u.children);
            const auto items = splitTop(u.children, b, e);
            if (items.size() != 1)
                return {};
            int ie = items[0].second;
            if (ie - items[0].first >= 3 && kw(u.children[ie - 2], "AS"))
                ie -= 2;
            return typeOf(u.children, items[0].first, ie, depth + 1);
        }
        return typeOf(u.children, 0, int(u.children.size()), depth + 1);
    }
    }
    return {};
}

SqlType Rewriter::typeOf(const Units& us, int begin, int end, int depth) {
    // Without a schema the answer is unknown throughout, which switches the typed rewrites off.
    if (!types_ || begin >= end || depth > 16)
        return {};
    if (end - begin == 1)
        return typeOfUnit(us[begin], depth);
    const int collate = findTop(us, "COLLATE", begin, end);
    if (collate > begin)
        return typeOf(us, begin, collate, depth);
    // A condition counts as Int, as SQLite gives 0 or 1 for it.
    if (isCondition(us, begin, end))
        return {SqlType::Int};
    if ((us[begin].isSymbol("-") || us[begin].isSymbol("+")) && end - begin == 2)
        return typeOfUnit(us[begin + 1], depth);
    // Arithmetic: operands between the operators.
    QList<SqlType> operands;
    bool joinOnly = true;
    int from = begin;
    bool scaleSum = false, quotient = false;
    for (int i = begin; i <= end; ++i) {
        // An operator right at the start of an operand is its sign. In "a * -b" the "*" closes
        // "a", the "-" stands at from and is passed over, and "-b" becomes the second operand.
        if (i < end && !(isArith(us[i]) && i > from))
            continue;
        // An operand is missing, as in "a +".
        if (i == from)
            return {};
        // A range without an operator, such as two names side by side, comes back here with the
        // same bounds; the depth limit ends that with an unknown type.
        operands.append(typeOf(us, from, i, depth + 1));
        if (i < end) {
            joinOnly = joinOnly && us[i].isSymbol("+");
            scaleSum = scaleSum || us[i].isSymbol("*");
            quotient = quotient || us[i].isSymbol("/") || us[i].isSymbol("%");
        }
        from = i + 1;
    }
    SqlType result = precedence(operands);
    // Texts joined by "+" stay Text. With another operator the texts would be converted to a type
    // not worked out here, so the result is unknown.
    if (result.kind == SqlType::Text && !joinOnly)
        return {};
    if (result.kind == SqlType::Decimal) {
        // The scale of a quotient is left open. A product adds the scales, 1.50 * 2.5 giving 2 + 1
        // = 3; sums keep the largest, from precedence().
        if (quotient)
            result.scale = -1;
        else if (scaleSum) {
            int sum = 0;
            for (const SqlType& t : operands)
                sum += t.kind == SqlType::Decimal ? t.scale : 0;
            result.scale = sum;
        }
    }
    return result;
}

// CASE: a result whose type loses to another result's is converted to the winner, as SQL
// Server does ("CASE WHEN c THEN 1 ELSE '' END" gives 0, not '').
QString Rewriter::emitCase(const Units& c) {
    const SqlType result = caseType(c, 0);
    QString out = QStringLiteral("CASE");
    int start = 0;
    bool isResult = false;
    // Writes the units since the last keyword. Only a Text result under a numeric or date-time
    // winner is converted: in "THEN 1 ELSE '7'" the second becomes orvex_convert('BIGINT', '7').
    // Conditions and an operand before the first WHEN are written as they are.
    auto flush = [&](int end) {
        if (end <= start)
            return;
        QString part = render(c, start, end);
        if (isResult && (result.numeric() || result.kind == SqlType::DateTime)) {
            const SqlType t = typeOf(c, start, end);
            if (t.kind == SqlType::Text)
                part = QStringLiteral("orvex_convert('%1', %2)").arg(result.convertName(), part);
        }
        out += QLatin1Char(' ') + part;
    };
    for (int i = 0; i < int(c.size()); ++i) {
        if (kw(c[i], "WHEN") || kw(c[i], "THEN") || kw(c[i], "ELSE")) {
            // Flushed before isResult changes, since the flag still describes the part that ends
            // here.
            flush(i);
            out += QLatin1Char(' ') + c[i].token.value.toUpper();
            isResult = !kw(c[i], "WHEN");
            start = i + 1;
        }
    }
    flush(int(c.size()));
    return out + QStringLiteral(" END");
}

// ISNULL(a, b) has a's type: b is converted to it ("ISNULL(<int>, '')" gives 0).
QString Rewriter::emitIsNull(const Unit& unit) {
    const Units& args = unit.children;
    const auto parts = splitTop(args, 0, int(args.size()));
    // Needs two arguments; the caller has to make sure of that.
    const QString a = render(args, parts[0].first, parts[0].second);
    QString b = render(args, parts[1].first, parts[1].second);
    const SqlType ta = typeOf(args, parts[0].first, parts[0].second);
    const SqlType tb = typeOf(args, parts[1].first, parts[1].second);
    // Converted only when both types are known and differ in kind, so decimals of different scale
    // stay as they are. With an INT column qty, "ISNULL(qty, '5')" becomes ifnull(qty,
    // orvex_convert('BIGINT', '5')).
    if (ta.known() && tb.known() && ta.kind != SqlType::Null && tb.kind != SqlType::Null &&
        ta.kind != tb.kind && ta.kind != SqlType::Binary)
        b = QStringLiteral("orvex_convert('%1', %2)").arg(ta.convertName(), b);
    return QStringLiteral("ifnull(%1, %2)").arg(a, b);
}

// A text literal compared with a date-time column is a date-time: written as the station
// stores date-times, so "'2026.01.02' <= receivedtime" compares as SQL Server does.
QString Rewriter::dateLiteral(const Units& us, int i) {
    // An empty result means that the literal at i needs no rewriting.
    if (!types_)
        return {};
    // Finds the unit the literal is compared with. In "x BETWEEN 'a' AND 'b'" x is two units
    // before 'a' and four before 'b'; in "'a' <= x" it is two behind.
    int other = -1;
    if (isComparison(us, i - 1))
        other = i - 2;
    else if (isComparison(us, i + 1))
        other = i + 2;
    else if (kwAt(us, i - 1, "BETWEEN"))
        other = i - 2;
    else if (kwAt(us, i - 1, "AND") && kwAt(us, i - 3, "BETWEEN"))
        other = i - 4;
    // With "x NOT BETWEEN 'a'" the count lands on NOT, and x is one further left.
    if (other >= 0 && other + 1 < i && kwAt(us, other, "NOT"))
        --other; // x NOT BETWEEN ...
    if (other < 0 || other >= int(us.size()) || typeOfUnit(us[other], 0).kind != SqlType::DateTime)
        return {};
    const QString canonical = canonicalDateTime(us[i].token.value);
    if (canonical.isEmpty()) // SQL Server fails the statement: so does the conversion
        return QStringLiteral("orvex_convert('DATETIME', %1)").arg(sqlString(us[i].token.value));
    return sqlString(canonical);
}

// INSERT INTO t (a, b) VALUES ('2026.01.02', ...): a text literal stored into a date-time
// column is stored as a date-time, as the station stores them.
void Rewriter::insertedDates(Units& us) {
    if (!types_ || us.size() < 5 || us[2].kind != Unit::Kind::Name ||
        us[3].kind != Unit::Kind::Group)
        return;
    const int values = findTop(us, "VALUES");
    // Just the form with a column list directly followed by VALUES is handled; INSERT ... SELECT
    // passes unchanged.
    if (values != 4)
        return;
    QString schema, table;
    tableOf(us[2], &schema, &table);
    QList<SqlType> columns;
    const Units& names = us[3].children;
    for (const auto& [b, e] : splitTop(names, 0, int(names.size()))) {
        const std::optional<QString> declared =
            e - b == 1 && names[b].kind == Unit::Kind::Name
                ? types_->columnType(schema, table, names[b].lastName())
                : std::nullopt;
        // A column without a known type still takes its place, so that columns[k] matches the k-th
        // value of each row.
        columns.append(declared ? SqlType::fromDeclared(*declared) : SqlType{});
    }
    // Each group after VALUES is one row; the commas between rows are skipped.
    for (int g = values + 1; g < int(us.size()); ++g) {
        if (us[g].kind != Unit::Kind::Group)
            continue;
        Units& items = us[g].children;
        const auto parts = splitTop(items, 0, int(items.size()));
        for (int k = 0; k < parts.size() && k < columns.size(); ++k) {
            const auto [b, e] = parts[k];
            // Only a literal standing alone is changed; one inside an expression is left as it is.
            if (columns[k].kind != SqlType::DateTime || e - b != 1 ||
                items[b].kind != Unit::Kind::Token || items[b].token.type != TokenType::String)
                continue;
            const QString canonical = canonicalDateTime(items[b].token.value);
            // A text that is no readable date stays as written. The edit is inside the token, so
            // the ranges in parts remain valid.
            if (!canonical.isEmpty())
                items[b].token.value = canonical;
        }
    }
}

} // namespace sql::detail
