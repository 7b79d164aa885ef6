// Statement shapes SQLite writes differently: UPDATE/DELETE with FROM and joins, DELETE with
// OUTPUT INTO, CREATE TABLE with IDENTITY and temporary tables.
#include "sql/Error.h"
#include "sql/Rewriter.h"
#include "sql/RewriterUtil.h"

namespace sql::detail {

namespace {

// Turns one whole statement into SQLite text, chosen by its first keyword. statement() lets
// scope() record the tables, then hands the units to emitLevel after small edits, or builds the
// text itself for CREATE TABLE and for UPDATE and DELETE with a FROM of their own. Those two find
// the real table behind the target through targetRef and tableRefs, and pick its rows by rowid.
// deleteOutputInto is a separate entry for DELETE with OUTPUT: it can give two statements, to be
// run in order, and an empty list when the input is of another kind. Shapes that are recognised
// but not translated end in unsupported().
struct TableRef {
    int index;     // the table's name unit
    QString alias; // empty when none
};

// Collects the named tables between the FROM at index from and end, exclusive. A name counts
// directly after FROM, JOIN or a top-level comma, which keeps aliases and column names of join
// conditions out; derived tables are groups and are passed over. "FROM t a JOIN u ON ..." gives t
// with alias a, and u with none.
QList<TableRef> tableRefs(const Units& us, int from, int end) {
    QList<TableRef> refs;
    for (int k = from + 1; k < end; ++k) {
        if (us[k].kind != Unit::Kind::Name ||
            !(k == from + 1 || kw(us[k - 1], "JOIN") || us[k - 1].isSymbol(",")))
            continue;
        TableRef ref{k, {}};
        if (kwAt(us, k + 1, "AS") && k + 2 < end)
            ref.alias = us[k + 2].lastName();
        else if (k + 1 < end && us[k + 1].kind == Unit::Kind::Name && us[k + 1].parts.size() == 1)
            ref.alias = us[k + 1].lastName();
        refs.append(ref);
    }
    return refs;
}

// The FROM entry an UPDATE/DELETE target names: by alias, else by table name.
TableRef targetRef(const Units& us, int from, int end, const QString& target) {
    const QList<TableRef> refs = tableRefs(us, from, end);
    // Aliases are tried first because they hide table names: in "UPDATE a ... FROM t a JOIN a b"
    // the target is t, not the table called a.
    for (const TableRef& r : refs)
        if (r.alias.compare(target, Qt::CaseInsensitive) == 0)
            return r;
    QList<TableRef> byName;
    for (const TableRef& r : refs)
        if (us[r.index].lastName().compare(target, Qt::CaseInsensitive) == 0)
            byName.append(r);
    // A self-join such as "FROM t x JOIN t y" names t twice, so the target t is refused instead of
    // guessed.
    if (byName.size() == 1) {
        TableRef r = byName.first();
        // The result has an alias in either case, so callers can write alias.rowid; for "FROM
        // dbo.t" it is "t".
        if (r.alias.isEmpty())
            r.alias = us[r.index].lastName();
        return r;
    }
    unsupported(
        QStringLiteral("an UPDATE/DELETE target \"%1\" that its FROM clause does not name once")
            .arg(target));
}

} // namespace

QString Rewriter::statement(const Units& input) {
    // Records the sources from the full input, before edits or nested rendering; the typed
    // rewrites look columns up there.
    scope(input);
    Units us = input;
    if (us.empty())
        throw Error(QStringLiteral("empty statement"), {}, Error::Kind::Syntax);
    // Refers into us, and inserting units can move that storage. The branches that insert
    // therefore return without reading it again.
    const Unit& first = us[0];
    if (kw(first, "SELECT") || kw(first, "WITH") || first.kind == Unit::Kind::Group)
        return emitLevel(us);
    if (kw(first, "INSERT")) {
        if (findTop(us, "OUTPUT") >= 0)
            unsupported(QStringLiteral("INSERT ... OUTPUT"));
        if (findTop(us, "EXEC") >= 0 || findTop(us, "EXECUTE") >= 0)
            unsupported(QStringLiteral("INSERT ... EXEC"));
        // SQLite requires INTO. Adding it also fixes the positions insertedDates counts on: table
        // at 2, column list at 3, VALUES at 4.
        if (!kwAt(us, 1, "INTO"))
            us.insert(us.begin() + 1, wordUnit("INTO"));
        insertedDates(us);
        return emitLevel(us);
    }
    if (kw(first, "UPDATE")) {
        if (kwAt(us, 1, "TOP"))
            unsupported(QStringLiteral("UPDATE TOP"));
        if (findTop(us, "OUTPUT") >= 0)
            unsupported(QStringLiteral("UPDATE ... OUTPUT"));
        // Before the searches below, so that a WITH group after the table cannot shift the place
        // of SET.
        stripHints(us);
        const int set = findTop(us, "SET");
        if (set < 0)
            throw Error(QStringLiteral("UPDATE without SET"), {}, Error::Kind::Syntax);
        if (findTop(us, "FROM", set) >= 0)
            return updateWithFrom(us);
        const int where = findTop(us, "WHERE", set);
        // SQLite takes only a bare column name on the left of SET. The edit changes parts of a
        // unit, not the number of units, so the ranges from splitTop stay valid.
        for (const auto& [b, e] : splitTop(us, set + 1, where < 0 ? int(us.size()) : where))
            if (e - b >= 2 && us[b].kind == Unit::Kind::Name && us[b].parts.size() > 1)
                us[b].parts = {us[b].parts.last()}; // SET t.col = ... -> SET col = ...
        return emitLevel(us);
    }
    if (kw(first, "DELETE")) {
        if (kwAt(us, 1, "TOP"))
            unsupported(QStringLiteral("DELETE TOP"));
        stripHints(us);
        int target = kwAt(us, 1, "FROM") ? 2 : 1;
        if (target >= int(us.size()) || us[target].kind != Unit::Kind::Name)
            throw Error(QStringLiteral("DELETE without a table"), {}, Error::Kind::Syntax);
        // The search starts behind the target, so the optional FROM of "DELETE FROM t" is not
        // taken for the second one that brings in joins.
        const int from = findTop(us, "FROM", target + 1);
        if (from >= 0)
            return deleteWithFrom(us);
        if (target == 1)
            us.insert(us.begin() + 1, wordUnit("FROM"));
        return emitLevel(us);
    }
    if (kw(first, "CREATE")) {
        if (kwAt(us, 1, "TABLE"))
            return createTable(us);
        // SQLite has no such index kinds. Removing the words first puts INDEX at position 1 or 2,
        // where the test below expects it: "CREATE UNIQUE CLUSTERED INDEX" becomes "CREATE UNIQUE
        // INDEX".
        us.erase(std::remove_if(
                     us.begin(), us.end(),
                     [](const Unit& u) { return kw(u, "CLUSTERED") || kw(u, "NONCLUSTERED"); }),
                 us.end());
        if (kwAt(us, 1, "INDEX") || (kwAt(us, 1, "UNIQUE") && kwAt(us, 2, "INDEX")))
            return emitLevel(us);
        unsupported(QStringLiteral("CREATE %1").arg(us.size() > 1 ? rawText({us[1]}) : QString()));
    }
    if (kw(first, "DROP")) {
        if (kwAt(us, 1, "TABLE") || kwAt(us, 1, "INDEX"))
            return emitLevel(us);
        unsupported(QStringLiteral("DROP %1").arg(us.size() > 1 ? rawText({us[1]}) : QString()));
    }
    unsupported(QStringLiteral("the statement %1").arg(rawText({first}).toUpper()));
}

// UPDATE a SET col = expr FROM t a JOIN ... WHERE w: every assignment becomes a subquery over
// the same FROM, correlated by the target's rowid.
QString Rewriter::updateWithFrom(const Units& us) {
    const int set = findTop(us, "SET");
    const int from = findTop(us, "FROM", set);
    const int whereAt = findTop(us, "WHERE", from);
    const int end = int(us.size());
    const int fromEnd = whereAt < 0 ? end : whereAt;
    // Just "UPDATE name SET" is handled, which puts SET at position 2.
    if (set != 2 || us[1].kind != Unit::Kind::Name)
        unsupported(QStringLiteral("this UPDATE ... FROM shape"));
    const TableRef ref = targetRef(us, from, fromEnd, us[1].lastName());
    const QString table = emitName(us[ref.index]);
    const QString alias = quoteIdentifier(ref.alias);
    // Rendered once and repeated in each assignment and in the row filter, so they all read the
    // same join.
    const QString fromText = render(us, from + 1, fromEnd);
    const QString whereText = whereAt < 0 ? QString() : render(us, whereAt + 1, end);
    QStringList assignments;
    for (const auto& [b, e] : splitTop(us, set + 1, from)) {
        if (e - b < 3 || us[b].kind != Unit::Kind::Name || !us[b + 1].isSymbol("="))
            throw Error(QStringLiteral("malformed SET list"), {}, Error::Kind::Syntax);
        // For "UPDATE a SET x = b.y FROM t a JOIN b ON ... WHERE b.z > 0" this gives x = (SELECT
        // b.y FROM ... WHERE a.rowid = orvex_target.rowid AND (b.z > 0) LIMIT 1). The parentheses
        // keep an OR in the condition from escaping the rowid test. LIMIT 1 takes one row where
        // the join matches several.
        assignments.append(
            QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4.rowid = orvex_target.rowid%5 LIMIT 1)")
                .arg(quoteIdentifier(us[b].lastName()), render(us, b + 2, e), fromText, alias,
                     whereText.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(whereText)));
    }
    // Without the rowid filter, target rows that the join does not match would have their columns
    // set to NULL by the empty subqueries. The texts go into one arg() call because chained calls
    // would read a "%1" inside the SQL, say in a LIKE pattern, as a placeholder.
    return QStringLiteral("UPDATE %1 AS orvex_target SET %2 WHERE orvex_target.rowid IN (SELECT "
                          "%3.rowid FROM %4%5)")
        .arg(table, assignments.join(QStringLiteral(", ")), alias, fromText,
             whereText.isEmpty() ? QString() : QStringLiteral(" WHERE ") + whereText);
}

// DELETE [FROM] a FROM t a JOIN ... WHERE w -> DELETE FROM t WHERE rowid IN (SELECT a.rowid ...).
QString Rewriter::deleteWithFrom(const Units& us) {
    const int target = kwAt(us, 1, "FROM") ? 2 : 1;
    const int from = findTop(us, "FROM", target + 1);
    const int whereAt = findTop(us, "WHERE", from);
    const int end = int(us.size());
    const int fromEnd = whereAt < 0 ? end : whereAt;
    // The second FROM must follow the target directly: position 2 in "DELETE a FROM t a", 3 in
    // "DELETE FROM a FROM t a".
    if (from != target + 1)
        unsupported(QStringLiteral("this DELETE ... FROM shape"));
    const TableRef ref = targetRef(us, from, fromEnd, us[target].lastName());
    // A join can give the same rowid several times; IN makes the repeats harmless.
    return QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT %2.rowid FROM %3%4)")
        .arg(emitName(us[ref.index]), quoteIdentifier(ref.alias), render(us, from + 1, fromEnd),
             whereAt < 0 ? QString() : QStringLiteral(" WHERE ") + render(us, whereAt + 1, end));
}

// Gives an empty list when the statement is not a DELETE with OUTPUT, one DELETE ... RETURNING
// without INTO, and with INTO an INSERT followed by a DELETE. The pair must run in that order,
// since the INSERT reads the rows the DELETE removes. Both repeat the WHERE text, so they cover
// the same rows only if the data does not change between them.
QStringList Rewriter::deleteOutputInto(const Units& input) {
    scope(input);
    Units us = input;
    const int output = findTop(us, "OUTPUT");
    if (output < 0 || !kw(us[0], "DELETE"))
        return {};
    stripHints(us);
    // Looked up again because stripping hints moves it: in "DELETE FROM t WITH (TABLOCK) OUTPUT
    // ..." it goes from 5 to 3, directly behind the target.
    const int out = findTop(us, "OUTPUT");
    const int target = kwAt(us, 1, "FROM") ? 2 : 1;
    if (out != target + 1 || us[target].kind != Unit::Kind::Name)
        unsupported(QStringLiteral("this DELETE ... OUTPUT shape"));
    if (findTop(us, "FROM", out) >= 0)
        unsupported(QStringLiteral("DELETE ... OUTPUT ... FROM"));
    const int whereAt = findTop(us, "WHERE", out);
    const int end = int(us.size());
    // Searched only up to WHERE, as the INTO clause belongs to OUTPUT.
    const int into = findTop(us, "INTO", out, whereAt < 0 ? end : whereAt);
    const int listEnd = into >= 0 ? into : (whereAt < 0 ? end : whereAt);
    // The list is read from the table itself, where "deleted" is no known name, so deleted.id
    // becomes id. Another two-part name has no source in the new statement and is refused.
    for (int k = out + 1; k < listEnd; ++k) {
        Unit& u = us[k];
        if (u.kind == Unit::Kind::Name && u.parts.size() == 2 &&
            u.parts[0].value.compare(QLatin1String("deleted"), Qt::CaseInsensitive) == 0)
            u.parts.removeFirst();
        else if (u.kind == Unit::Kind::Name && u.parts.size() == 2)
            unsupported(QStringLiteral("OUTPUT of %1").arg(rawText({u})));
    }
    const QString list = render(us, out + 1, listEnd);
    const QString table = emitName(us[target]);
    const QString where =
        whereAt < 0 ? QString() : QStringLiteral(" WHERE ") + render(us, whereAt + 1, end);
    if (into < 0)
        return {QStringLiteral("DELETE FROM %1%2 RETURNING %3").arg(table, where, list)};
    const int intoEnd = whereAt < 0 ? end : whereAt;
    if (into + 1 >= intoEnd || us[into + 1].kind == Unit::Kind::Group)
        throw Error(QStringLiteral("OUTPUT INTO without a table"), {}, Error::Kind::Syntax);
    QString columns;
    const Unit& destination = us[into + 1];
    if (destination.kind == Unit::Kind::Function) // "INTO t (a, b)" reads as a call
        columns = QStringLiteral(" (%1)").arg(
            render(destination.children, 0, int(destination.children.size())));
    else if (into + 2 < intoEnd && us[into + 2].kind == Unit::Kind::Group)
        columns = QStringLiteral(" (%1)").arg(
            render(us[into + 2].children, 0, int(us[into + 2].children.size())));
    // As a Function unit it would stand for a call; turned into a Name, emitName can write just
    // the table, with the columns added apart.
    Unit destinationName = destination;
    destinationName.kind = Unit::Kind::Name;
    return {QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4%5")
                .arg(emitName(destinationName), columns, list, table, where),
            QStringLiteral("DELETE FROM %1%2").arg(table, where)};
}

// CREATE TABLE: #x becomes a temporary table, IDENTITY an autoincrement key, text columns
// compare case-insensitively.
QString Rewriter::createTable(const Units& us) {
    // Expects the four units CREATE, TABLE, the name and the column group.
    if (us.size() < 4 || us[2].kind != Unit::Kind::Name || us[3].kind != Unit::Kind::Group)
        throw Error(QStringLiteral("CREATE TABLE without columns"), {}, Error::Kind::Syntax);
    const Unit& name = us[2];
    QString schema, table;
    tableOf(name, &schema, &table);
    if (us.size() > 4)
        unsupported(QStringLiteral("CREATE TABLE options after the column list"));
    const Units& defs = us[3].children;
    QStringList columns;
    for (const auto& [b, e] : splitTop(defs, 0, int(defs.size()))) {
        Units def(defs.begin() + b, defs.begin() + e);
        if (def.empty())
            continue;
        // A table-level constraint has no column name or type, so it skips the column handling
        // below.
        if (kw(def[0], "CONSTRAINT") || kw(def[0], "PRIMARY") || kw(def[0], "UNIQUE") ||
            kw(def[0], "FOREIGN") || kw(def[0], "CHECK")) {
            def.erase(std::remove_if(def.begin(), def.end(),
                                     [](const Unit& u) {
                                         return kw(u, "CLUSTERED") || kw(u, "NONCLUSTERED");
                                     }),
                      def.end());
            columns.append(emitLevel(def));
            continue;
        }
        if (def.size() < 2 || def[0].kind != Unit::Kind::Name)
            throw Error(QStringLiteral("malformed column definition"), {}, Error::Kind::Syntax);
        // The type is one unit: "VARCHAR(50)" holds its length as children, which is why the
        // options start at 2.
        const QString type = typeText(def, 1, 2);
        const QString typeName = def[1].lastName().toUpper();
        bool identity = false, collate = false;
        Units rest;
        for (int k = 2; k < int(def.size()); ++k) {
            if (kw(def[k], "IDENTITY")) {
                identity = true;
                if (k + 1 < int(def.size()) && def[k + 1].kind == Unit::Kind::Group)
                    ++k;
                continue;
            }
            if (kw(def[k], "CLUSTERED") || kw(def[k], "NONCLUSTERED"))
                continue;
            // Remembered so that an explicit collation does not get a second COLLATE behind it.
            collate = collate || kw(def[k], "COLLATE");
            // SQLite takes a literal after DEFAULT as it is but an expression only in parentheses:
            // "DEFAULT getdate()" has to become "DEFAULT (...)".
            if (kw(def[k], "DEFAULT") && k + 1 < int(def.size()) &&
                (def[k + 1].kind == Unit::Kind::Function || def[k + 1].kind == Unit::Kind::Case)) {
                rest.push_back(def[k]);
                Unit group;
                group.kind = Unit::Kind::Group;
                group.children = {def[k + 1]};
                rest.push_back(group);
                ++k;
                continue;
            }
            rest.push_back(def[k]);
        }
        QString column = emitName(def[0]) + QLatin1Char(' ');
        if (identity) {
            if (!typeName.contains(QLatin1String("INT")))
                unsupported(QStringLiteral("IDENTITY on %1").arg(type));
            // The key is written with the type below, and SQLite refuses a second PRIMARY KEY. "id
            // INT IDENTITY(1,1) NOT NULL PRIMARY KEY" ends as "id INTEGER PRIMARY KEY
            // AUTOINCREMENT NOT NULL".
            for (int k = 0; k + 1 < int(rest.size()); ++k)
                if (kw(rest[k], "PRIMARY") && kw(rest[k + 1], "KEY"))
                    rest.erase(rest.begin() + k, rest.begin() + k + 2);
            // SQLite allows AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY,
            // so the declared BIGINT or SMALLINT is replaced.
            column += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            column += type;
        }
        if (!rest.empty())
            column += QLatin1Char(' ') + emitLevel(rest);
        if (isTextType(typeName) && !collate)
            column += QStringLiteral(" COLLATE ORVEX_CI");
        columns.append(column);
    }
    const bool temp = schema == u"temp";
    // SQLite refuses a TEMP table qualified with another schema, so the bare name is used here.
    const QString tableName = temp ? quoteIdentifier(table) : emitName(name);
    return QStringLiteral("CREATE %1TABLE %2 (%3)")
        .arg(temp ? QStringLiteral("TEMP ") : QString(), tableName,
             columns.join(QStringLiteral(", ")));
}

} // namespace sql::detail
