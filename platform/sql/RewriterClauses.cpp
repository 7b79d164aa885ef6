// Clause-level rewriting: table hints, T-SQL's "alias = expression", TOP, FOR XML PATH, and
// the walk that finds the operands of '+'.
#include "sql/Error.h"
#include "sql/Rewriter.h"
#include "sql/RewriterUtil.h"

#include <QSet>

namespace sql::detail {

// Rewrites the units of one query level and turns them into SQLite text. emitLevel drives the
// order: collations are mapped, a FOR XML query branches off to forXmlPath, which comes back to
// emitLevel with its FOR part removed, then hints and aliases are rewritten, TOP is cut out and
// kept as LIMIT text, ORDER BY gets its collation, and the remaining units are emitted. The steps
// work by index on one unit list, so positions must be looked up again after a step that adds or
// removes units. Hint stripping also leaves a result outside the text: locks_ collects the schemas
// named under an exclusive hint.
void Rewriter::stripHints(Units& us) {
    static const QSet<QString> hints{
        "NOLOCK",   "READUNCOMMITTED", "READCOMMITTED", "REPEATABLEREAD", "SERIALIZABLE",
        "HOLDLOCK", "TABLOCK",         "TABLOCKX",      "UPDLOCK",        "XLOCK",
        "ROWLOCK",  "PAGLOCK",         "NOWAIT",        "READPAST",       "READCOMMITTEDLOCK"};
    static const QSet<QString> exclusive{"SERIALIZABLE", "HOLDLOCK", "TABLOCK", "TABLOCKX",
                                         "UPDLOCK",      "XLOCK",    "PAGLOCK", "REPEATABLEREAD"};
    for (int i = 0; i + 1 < int(us.size()); ++i) {
        if (!kw(us[i], "WITH") || us[i + 1].kind != Unit::Kind::Group)
            continue;
        bool lock = false;
        // Empty parentheses start as false, so "WITH ()" is not dropped as if it were a hint list.
        bool allHints = !us[i + 1].children.empty();
        for (const Unit& h : us[i + 1].children) {
            if (h.isSymbol(","))
                continue;
            const QString word = h.kind == Unit::Kind::Name    ? h.lastName().toUpper()
                                 : h.kind == Unit::Kind::Token ? h.token.value.toUpper()
                                                               : QString();
            if (!hints.contains(word)) {
                allHints = false;
                break;
            }
            lock = lock || exclusive.contains(word);
        }
        if (!allHints) {
            // A table name before WITH means the group was meant as hints. An unlisted word there,
            // as in "t WITH (INDEX(1))", refuses the statement, since dropping it could change the
            // meaning; unsupported() does not return.
            if (i > 0 && us[i - 1].kind == Unit::Kind::Name)
                unsupported(QStringLiteral("table hint %1").arg(rawText(us[i + 1].children)));
            continue; // a common table expression
        }
        if (lock) {
            // Walks back over an alias to the table itself. In "FROM t a WITH (TABLOCK)" the WITH
            // is unit 3: "a" at 2 follows a name and is passed over, "t" at 1 follows FROM and
            // gives the schema. The loop stops at 1 because it reads the unit before k.
            for (int k = i - 1; k >= 1; --k) {
                if (us[k].kind == Unit::Kind::Name &&
                    (kw(us[k - 1], "FROM") || kw(us[k - 1], "JOIN") || kw(us[k - 1], "UPDATE") ||
                     kw(us[k - 1], "INTO") || kw(us[k - 1], "DELETE") || us[k - 1].isSymbol(","))) {
                    QString schema, table;
                    tableOf(us[k], &schema, &table);
                    if (schema != u"temp" && !locks_.contains(schema))
                        locks_.append(schema);
                    break;
                }
            }
        }
        // WITH and its group go together. Stepping i back makes the next turn look at the unit
        // that slid into this place.
        us.erase(us.begin() + i, us.begin() + i + 2);
        --i;
    }
}

// "SELECT name = expr" (T-SQL's alias form) -> "expr AS name"; variable assignment is refused.
void Rewriter::selectAliases(Units& us) {
    const int select = findTop(us, "SELECT");
    if (select < 0)
        return;
    // The list ends at the first clause keyword, so an "=" in WHERE or in a join condition is not
    // taken for the alias form.
    int end = int(us.size());
    for (int i = select + 1; i < end; ++i)
        if (kw(us[i], "FROM") || kw(us[i], "WHERE") || kw(us[i], "GROUP") || kw(us[i], "ORDER") ||
            kw(us[i], "UNION") || kw(us[i], "HAVING") || kw(us[i], "EXCEPT") ||
            kw(us[i], "INTERSECT") || kw(us[i], "FOR") || kw(us[i], "INTO")) {
            if (kw(us[i], "INTO"))
                unsupported(QStringLiteral("SELECT ... INTO"));
            end = i;
            break;
        }
    const auto items = splitTop(us, select + 1, end);
    for (int k = int(items.size()) - 1; k >= 0; --k) {
        const auto [b, e] = items[k];
        // The form needs three units at least: the alias, "=" and one unit of expression.
        if (e - b < 3 || !us[b + 1].isSymbol("="))
            continue;
        const Unit& target = us[b];
        if (target.kind == Unit::Kind::Token && target.token.type == TokenType::Variable)
            unsupported(QStringLiteral("SELECT @variable = ..."));
        QString alias;
        if (target.kind == Unit::Kind::Name && target.parts.size() == 1)
            alias = target.parts[0].value;
        else if (target.kind == Unit::Kind::Token && target.token.type == TokenType::String)
            alias = target.token.value;
        else
            continue;
        // Drops the alias and "=" and adds AS and the name, so the item keeps its unit count and
        // the ranges of the other items stay valid.
        Units item(us.begin() + b + 2, us.begin() + e);
        item.push_back(wordUnit("AS"));
        Unit name = nameUnit(alias);
        name.parts[0].quoted = true;
        item.push_back(name);
        us.erase(us.begin() + b, us.begin() + e);
        us.insert(us.begin() + b, item.begin(), item.end());
    }
}

// ORDER BY of a computed text (a + b, CONVERT ...) sorts as SQL Server's collation does; plain
// columns keep their own collation so an index can still give the order.
void Rewriter::orderByComputedText(Units& us) {
    int order = -1;
    // Runs to the end without a break: the last ORDER BY of this level is the one that counts.
    for (int i = 0; i + 1 < int(us.size()); ++i)
        if (kw(us[i], "ORDER") && kw(us[i + 1], "BY"))
            order = i;
    if (order < 0)
        return;
    const auto items = splitTop(us, order + 2, int(us.size()));
    // Back to front, because each insertion shifts the items behind it by two units.
    for (int k = int(items.size()) - 1; k >= 0; --k) {
        auto [b, e] = items[k];
        int at = e;
        // COLLATE belongs to the expression, so it goes before the direction: "a + b DESC" becomes
        // "a + b COLLATE ORVEX_CI DESC".
        if (at - 1 > b && (kw(us[at - 1], "ASC") || kw(us[at - 1], "DESC")))
            --at;
        // A lone number is a column position. The type of other items is not asked: a collation
        // has no effect on how SQLite compares numbers.
        const bool plain = at - b == 1 && (us[b].kind == Unit::Kind::Name ||
                                           us[b].token.type == TokenType::Number);
        if (plain || findTop(us, "COLLATE", b, at) >= 0)
            continue;
        us.insert(us.begin() + at, {wordUnit("COLLATE"), wordUnit("ORVEX_CI")});
    }
}

// Takes its units by value because the steps below edit them while callers such as forXmlPath and
// updateWithFrom keep theirs unchanged.
QString Rewriter::emitLevel(Units us) {
    // COLLATE <SQL Server collation> -> ours.
    for (int i = 0; i + 1 < int(us.size()); ++i)
        if (kw(us[i], "COLLATE") && us[i + 1].kind == Unit::Kind::Name) {
            // "Latin1_General_CS_AS" becomes BINARY, "Latin1_General_CI_AS" ORVEX_CI. A second
            // pass over the result, as happens for FOR XML, changes nothing: ORVEX_CI has neither
            // mark and BINARY contains BIN.
            const QString c = us[i + 1].lastName().toUpper();
            Unit w = wordUnit(c.contains(QLatin1String("_CS")) || c.contains(QLatin1String("BIN"))
                                  ? "BINARY"
                                  : "ORVEX_CI");
            us[i + 1] = w;
        }
    // Must come before the TOP step: in a FOR XML query the limit belongs inside the derived table
    // that forXmlPath builds.
    const int forAt = findTop(us, "FOR");
    if (forAt >= 0 && kwAt(us, forAt + 1, "XML"))
        return forXmlPath(us);
    stripHints(us);
    selectAliases(us);
    // TOP n -> LIMIT n at the end of this SELECT.
    QString limit;
    const int select = findTop(us, "SELECT");
    if (select >= 0) {
        int t = select + 1;
        if (kwAt(us, t, "DISTINCT") || kwAt(us, t, "ALL"))
            ++t;
        if (kwAt(us, t, "TOP")) {
            if (t + 1 >= int(us.size()))
                throw Error(QStringLiteral("TOP without a count"), {}, Error::Kind::Syntax);
            const Unit& count = us[t + 1];
            int drop = 2;
            if (count.kind == Unit::Kind::Group)
                limit = render(count.children, 0, int(count.children.size()));
            else if (count.kind == Unit::Kind::Token && (count.token.type == TokenType::Number ||
                                                         count.token.type == TokenType::Param ||
                                                         count.token.type == TokenType::Variable))
                limit = emitToken(us, t + 1);
            else
                throw Error(QStringLiteral("TOP without a count"), {}, Error::Kind::Syntax);
            // "SELECT DISTINCT TOP 5 a" has t = 2 and drop = 2, so "TOP 5" is cut and limit is
            // "5". With PERCENT a third unit goes too, and only 100 is accepted.
            if (kwAt(us, t + 2, "PERCENT")) {
                if (limit.trimmed() != u"100")
                    unsupported(QStringLiteral("TOP (%1) PERCENT").arg(limit));
                limit.clear(); // all rows: it only lets a derived table keep its ORDER BY
                drop = 3;
            }
            if (kwAt(us, t + drop, "WITH") && kwAt(us, t + drop + 1, "TIES"))
                unsupported(QStringLiteral("TOP ... WITH TIES"));
            us.erase(us.begin() + t, us.begin() + t + drop);
            // LIMIT goes at the very end, where SQLite would apply it to the whole compound and
            // not to the branch that had the TOP.
            if (findTop(us, "UNION") >= 0 || findTop(us, "EXCEPT") >= 0 ||
                findTop(us, "INTERSECT") >= 0)
                unsupported(
                    QStringLiteral("TOP in a branch of UNION (put the branch in parentheses)"));
        }
    }
    orderByComputedText(us);
    for (const Unit& u : us)
        if (kw(u, "APPLY") || kw(u, "OFFSET"))
            unsupported(u.lastName().isEmpty() ? u.token.value.toUpper() : u.lastName().toUpper());
    QString out;
    const int n = int(us.size());
    for (int i = 0; i < n;) {
        if (!isOperand(us[i]) && !isArith(us[i])) {
            if (i > 0 && !us[i].isSymbol(","))
                out += QLatin1Char(' ');
            out += emitUnit(us, i++);
            continue;
        }
        // Collects a run in which operators separate the operands, for emitRun to judge as one
        // expression. Two operands side by side end it: "a + b c" gives the run "a + b" and then
        // "c", an alias, as its own run. The first unit is an operand or an operator, so j moves
        // on at least once.
        int j = i;
        bool lastOperand = false;
        while (j < n) {
            if (isOperand(us[j])) {
                if (lastOperand)
                    break;
                lastOperand = true;
            } else if (isArith(us[j])) {
                lastOperand = false;
            } else {
                break;
            }
            ++j;
        }
        if (i > 0)
            out += QLatin1Char(' ');
        out += emitRun(us, i, j);
        i = j;
    }
    if (!limit.isEmpty())
        out += QStringLiteral(" LIMIT ") + limit;
    return out;
}

// (SELECT '.' + x FROM ... FOR XML PATH('')): string aggregation in the select's order.
QString Rewriter::forXmlPath(const Units& us) {
    const int forAt = findTop(us, "FOR");
    const int select = findTop(us, "SELECT");
    // Accepts just a SELECT that ends in the three units FOR, XML and PATH(...). The size test
    // comes before us[forAt + 2] is read and keeps that index in range; further options such as
    // TYPE or ROOT are refused by it.
    if (select != 0 || forAt + 3 != int(us.size()) || us[forAt + 2].kind != Unit::Kind::Function ||
        us[forAt + 2].lastName().compare(QLatin1String("PATH"), Qt::CaseInsensitive) != 0 ||
        us[forAt + 2].children.size() != 1 ||
        us[forAt + 2].children[0].token.type != TokenType::String ||
        !us[forAt + 2].children[0].token.value.isEmpty())
        unsupported(QStringLiteral("FOR XML other than FOR XML PATH('')"));
    const int from = findTop(us, "FROM");
    const int listEnd = from >= 0 ? from : forAt;
    int listBegin = 1;
    if (kwAt(us, listBegin, "DISTINCT") || kwAt(us, listBegin, "ALL"))
        ++listBegin;
    if (kwAt(us, listBegin, "TOP"))
        listBegin += 2;
    Units list(us.begin() + listBegin, us.begin() + listEnd);
    if (splitTop(list, 0, int(list.size())).size() != 1)
        unsupported(QStringLiteral("FOR XML PATH('') over several columns"));
    const int as = findTop(list, "AS");
    // The alias [text()] asks for plain text without an element around it, which is what the
    // concatenation gives, so it can be dropped. Another alias would become an element name.
    if (as >= 0) {
        if (as + 2 != int(list.size()) || list[as + 1].kind != Unit::Kind::Name ||
            list[as + 1].lastName() != u"text()")
            unsupported(QStringLiteral("FOR XML PATH('') with a named column"));
        list.resize(as);
    }
    if (list.size() == 1 && list[0].kind == Unit::Kind::Name)
        unsupported(QStringLiteral("FOR XML PATH('') of a bare column (it makes XML elements)"));
    // The prefix with DISTINCT and TOP, the FROM part and the ORDER BY stay inside the derived
    // table, so they choose and order the rows before group_concat joins them. The one expression
    // gets the name orvex_v for the outer SELECT to read.
    Units inner(us.begin(), us.begin() + listBegin);
    inner.insert(inner.end(), list.begin(), list.end());
    inner.push_back(wordUnit("AS"));
    inner.push_back(nameUnit(QStringLiteral("orvex_v")));
    inner.insert(inner.end(), us.begin() + listEnd, us.begin() + forAt);
    return QStringLiteral("SELECT group_concat(orvex_xml(orvex_v), '') FROM (%1)")
        .arg(emitLevel(inner));
}

} // namespace sql::detail
