/*
 * Writes the search statement and the statement used before any search, clause by clause, into a
 * TSqlText. Program-made SQL goes in with << and typed criteria with Value, which keeps the bound
 * form, its parameters and the literal form in step. The search_sql helpers append single
 * conditions and rely on the aliases (ob, cp, cpc, obt and so on) that the builder has joined
 * before. The pieces are simply strung together, so the order of calls is the order of the SQL,
 * and the blanks at their ends matter.
 */
#include "ObjectSearchSQL.h"
#include "ObjectSearchSQLParts.h"

#include "Helpers.h"
#include "Session.h"

namespace search_sql {

// A const at namespace scope is normally private to its file; the extern declarations in the parts
// header make these three shared. Their order of initialisation against statics of other files is
// not fixed, so no static initialiser elsewhere may use them.
const QString nl = QStringLiteral("\n");

// The operator's user group and what it receives (the group lookup's items refer to them).
const QString receiveJoin = QStringLiteral(
    "LEFT JOIN receivefrom r ON r.usergroupid = u.usergroup AND r.objectgroupid = ob.groupid");
// Refers to u, as receiveJoin does, so UserJoin has to come before both in a FROM clause.
const QString permissionJoin =
    QStringLiteral("LEFT JOIN permissions p ON p.groupid = u.usergroup AND p.func = 19");

QString VisibleClause(const TSearchContext& context) {
    return VisibleObjectsCondition(QStringLiteral("ob"), context.CurrentUserId,
                                   context.SeesAllObjects);
}

// The join names no column of the objects: it puts the operator's own row beside each object, and
// the group joins start from there.
QString UserJoin(const TSearchContext& context) {
    return QStringLiteral("LEFT JOIN users u ON u.id = ") + QString::number(context.CurrentUserId);
}

// O'Neil becomes 'O''Neil'. Only the literal form needs this; the bound form carries the value as
// it is.
QString Literal(const QString& value) {
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A typed lookup text that restricts nothing.
bool IsAllText(const QString& text, const TSearchContext& context) {
    return text.isEmpty() || text == context.AllText;
}

// " AND (UPPER(col) LIKE '%...%') " when typed, the picked item's condition otherwise.
void AddLookup(TSqlText& s, const TLookupChoice& choice, const QString& column,
               const TSearchContext& context, const QString& noItem) {
    // A picked item wins over the text, which is then not looked at. Its condition enters both
    // forms as SQL, so it has to be program-made.
    if (choice.Picked) {
        if (choice.Condition.isEmpty())
            s << noItem;
        else
            s << QStringLiteral(" AND (") + choice.Condition + QStringLiteral(") ");
    } else if (IsAllText(choice.Text, context)) {
        s << QStringLiteral(" AND (1=1) ");
    } else {
        // With "bud" typed for the city as the first value, the bound form reads UPPER(cit.name)
        // LIKE :v1 and the literal form has '%BUD%' in that place.
        s << QStringLiteral(" AND (UPPER(") + column + QStringLiteral(") LIKE ");
        s.Value(ContainsPattern(choice.Text)) << QStringLiteral(") ");
    }
}

// A typed lookup text matched as typed (report, CSV and markers): no upper case, no "*".
void AddCategory(TSqlText& s, const TLookupChoice& choice, const TSearchContext& context) {
    // Goes through AddLookup, so typed text is compared in upper case here. The statement must
    // have joined personcategories as cpc.
    AddLookup(s, choice, QStringLiteral("cpc.name"), context, QStringLiteral(" AND (1 = 1) "));
}

// The prefix is written in all branches and exactly one condition follows it, so the caller can
// rely on a complete condition even when nothing is restricted.
void AddLookupAsTyped(TSqlText& s, const TLookupChoice& choice, const QString& column,
                      const TSearchContext& context, const QString& prefix) {
    if (choice.Picked) {
        if (choice.Condition.isEmpty())
            s << prefix + QStringLiteral(" (1=1) ");
        else
            s << prefix + QStringLiteral(" (") + choice.Condition + QStringLiteral(") ");
    } else if (IsAllText(choice.Text, context)) {
        s << prefix + QStringLiteral(" (1=1) ");
    } else {
        s << prefix + QStringLiteral(" (") + column + QStringLiteral(" LIKE ");
        // The text is not passed through ContainsPattern: its case is kept and a "*" is an
        // ordinary character, while "%" and "_" still act as LIKE wildcards.
        s.Value(QLatin1Char('%') + choice.Text + QLatin1Char('%')) << QStringLiteral(") ");
    }
}

// "<prefix>UPPER(col) LIKE '%...%' " when the text is not empty.
void AddContains(TSqlText& s, const QString& prefix, const QString& column, const QString& typed) {
    if (typed.isEmpty())
        return;
    s << prefix + QStringLiteral("UPPER(") + column + QStringLiteral(") LIKE ");
    // The closing blank is needed: several callers pass a prefix that starts directly with "AND",
    // and ":v1AND" would read as one parameter name.
    s.Value(ContainsPattern(typed)) << QStringLiteral(" ");
}

// The parentheses keep an OR inside the condition from reaching past it and undoing the conditions
// before it, the visibility clause among them.
void AddCondition(TSqlText& s, const QString& condition) {
    if (!condition.isEmpty())
        s << QStringLiteral(" AND (") + condition + QStringLiteral(") ");
}

// Ids 3 and 7 give " AND ((obt.typeid = 3) OR (obt.typeid = 7)) ". The objecttypes join must be
// present whenever the list is not empty.
void AddTypes(TSqlText& s, const QList<qint64>& typeIds) {
    if (typeIds.isEmpty())
        return;
    QStringList parts;
    for (qint64 id : typeIds)
        parts << QStringLiteral("(obt.typeid = ") + QString::number(id) + QLatin1Char(')');
    s << QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

// Unlike AddCondition this ends without a blank, so the next piece has to start with one, as the
// id condition and ORDER BY in BuildObjectSearchSQL do.
void AddObjectState(TSqlText& s, const QString& condition) {
    if (!condition.isEmpty())
        s << QStringLiteral(" AND (") + condition + QStringLiteral(")");
}

// Changes only the separators: "12.05" becomes "12-05". Order and length of the parts stay as
// typed.
QString DateAsStored(const QString& typed) {
    QString text = typed;
    return text.replace(QLatin1Char('.'), QLatin1Char('-'));
}

// The number parts of the report, CSV and marker statements: always present.
void AddNumberParts(TSqlText& s, const TObjectCriteria& c, bool exact) {
    // Opens the WHERE clause, so it has to come before all other conditions. An empty criterion
    // becomes "%%", which matches every text but not NULL: rows without a receiver or line number
    // drop out even when nothing was typed.
    s << QStringLiteral("WHERE ob.receivernr LIKE ");
    s.Value(c.ReceiverNr.isEmpty() ? QStringLiteral("%%")
                                   : EscapedNumberPattern(c.ReceiverNr, exact));
    s << QStringLiteral(" ESCAPE '|'") << QStringLiteral(" AND ob.linenr LIKE ");
    s.Value(c.LineNr.isEmpty() ? QStringLiteral("%%") : EscapedNumberPattern(c.LineNr, exact));
    // No ESCAPE here, because NumberPattern does not double a typed "|" as EscapedNumberPattern
    // does.
    s << QStringLiteral(" ESCAPE '|'") << QStringLiteral(" AND dbo.Hex(ob.objectid) LIKE ");
    s.Value(c.ObjectId.isEmpty() ? QStringLiteral("%%") : NumberPattern(c.ObjectId, exact));
    s << QStringLiteral(" ");
}

} // namespace search_sql

using namespace search_sql;

// The text enters both forms unchanged, so typed text must not come this way: it would be neither
// bound nor quoted.
TSqlText& TSqlText::operator<<(const QString& sql) {
    Text += sql;
    Literal += sql;
    return *this;
}

TSqlText& TSqlText::Value(const QString& value) {
    // Named after the number of values already held, so the third value is :v3. It has to be
    // worked out before the insert, and an equal value used twice gets two parameters.
    const QString name = QStringLiteral("v%1").arg(Params.size() + 1);
    Params.insert(name, value);
    Text += QLatin1Char(':') + name;
    // The qualifier is needed because the member Literal hides the function of that name.
    Literal += search_sql::Literal(value);
    return *this;
}

QString ContainsPattern(const QString& typed) {
    return QLatin1Char('%') + MakeLikePattern(typed) + QLatin1Char('%');
}

// The two replacements must keep this order: done the other way round, the "|" written for each
// "?" would be doubled too. The pattern 1?| turns into 1?|| and then 1|_||, which finds the stored
// text "1_|".
QString EscapedNumberPattern(const QString& typed, bool exact) {
    QString pattern = MakeLikePattern(typed);
    pattern.replace(QLatin1Char('|'), QLatin1String("||"));
    pattern.replace(QLatin1Char('?'), QLatin1String("|_"));
    return exact ? pattern : QLatin1Char('%') + pattern + QLatin1Char('%');
}

// The object id counterpart of EscapedNumberPattern: nothing is escaped, so its LIKE must carry no
// ESCAPE clause.
QString NumberPattern(const QString& typed, bool exact) {
    const QString pattern = MakeLikePattern(typed);
    return exact ? pattern : QLatin1Char('%') + pattern + QLatin1Char('%');
}

TSearchStatement BuildObjectSearchSQL(const TObjectCriteria& c, const TSearchContext& context,
                                      const TSearchOptions& options) {
    // The window ignores the exact-number criterion even when it is set.
    const bool exact = c.ExactNumber && !options.Window;
    TSqlText s;
    // DISTINCT folds the repeats that the person and type joins produce, which works because no
    // column of those tables is selected; adding one would list an object once per person or type.
    // Three result columns are easily confused: objectstatus is the name of ob.objectstate, status
    // is its raw number, and objectstate is the name of ob.reacttoeachevent.
    s << QStringLiteral("SELECT DISTINCT ob.id, CASE WHEN ob.objectstate = 0 THEN vStatus.val3") +
             nl
      << QStringLiteral("WHEN ob.objectstate = 1 THEN vStatus.val1") + nl
      << QStringLiteral("WHEN ob.objectstate = 2 THEN vStatus.val2 END AS objectstatus, "
                        "ob.objectid AS objectid2, "
                        "ob.address address, ob.receivernr, ob.linenr, ob.objectid objectidcast, ' "
                        "' objectid, ob.name, "
                        "ob.contract, og.groupname, ob.groupid, ob.MainSubId, ob.subgroup ")
      << QStringLiteral(", ob.[alarms]") << QStringLiteral(", ob.[objectstate] AS 'status'")
      << QStringLiteral(
             ",CAST(ob.notes AS VARCHAR(8000)) notes, ob.phone phone, ob.latitude latitude, "
             "ob.longitude longitude, ob.transinstdate, cit.name AS 'city', st.name AS 'street', "
             "reg.name AS 'region', des.name AS 'destination' ")
      << QStringLiteral(", navOb.NavObjId navobjid ") << QStringLiteral(", ob.contract2 ") + nl
      << QStringLiteral(", CASE WHEN ob.reacttoeachevent = 0 THEN vState.val1") + nl
      << QStringLiteral("WHEN ob.reacttoeachevent = 1 THEN vState.val2") + nl
      << QStringLiteral("WHEN ob.reacttoeachevent = 2 THEN vState.val3") + nl
      << QStringLiteral("END as objectstate ") + nl;
    if (!options.Window)
        s << QStringLiteral(", ob.relationid ") + nl;
    // SQL Server accepts ORDER BY inside a derived table only together with TOP. The order of the
    // result comes from the ORDER BY at the end. An object column used outside must be listed in
    // here as well.
    s << QStringLiteral("FROM (") + nl + QStringLiteral("    SELECT ") +
             QStringLiteral(" TOP(100) PERCENT ")
      << QStringLiteral(" o.id, o.notes, o.MainSubId, o.mainsubgroup, o.latitude, o.longitude, "
                        "o.objectid, o.address, "
                        "o.receivernr, o.linenr, o.subgroup, o.name, o.contract, o.groupid, "
                        "o.city, o.street, o.region, "
                        "o.phone, o.destination, o.transinstdate, o.objectstate ")
      << QStringLiteral(", o.reacttoeachevent ")
      << QStringLiteral(", (SELECT COUNT(e.[id]) FROM nedu.dbo.[events] e JOIN "
                        "nedu.dbo.[reactions] r ON r.[id] = "
                        "e.[reactionid] AND r.[is_alarm] = 'Yes' WHERE e.[relationid] = "
                        "o.[relationid] ) AS 'alarms'")
      << QStringLiteral(", o.contract2 ") << QStringLiteral(", o.relationid")
      << QStringLiteral(" FROM ") << QStringLiteral("objects o")
      << QStringLiteral(" ORDER BY o.receivernr, o.linenr, o.objectid") + nl
      << QStringLiteral(") ob ") + nl;

    // The "--" makes the rest of this SQL line a comment, so the line break after it is essential:
    // without it the following joins would be swallowed. Persons of any position are joined.
    s << QStringLiteral(
             "LEFT JOIN corresppersons cp ON (cp.objectid=ob.id) -- AND (cp.position = 1)") +
             nl;
    // Tied to the same test as AddTypes, the only place that uses obt.
    if (!c.TypeIds.isEmpty())
        s << QStringLiteral("    LEFT JOIN objecttypes obt ON (obt.objectid=ob.id)") + nl;
    // The joins build on each other: u before r and p, r before og, navRel before navOb. Since og
    // hangs on r, groupname is NULL for an object whose group has no receivefrom row for the
    // operator's user group.
    s << UserJoin(context) + nl << receiveJoin + nl << permissionJoin + nl
      << QStringLiteral("LEFT JOIN objectgroups og ON og.id = r.objectgroupid") + nl
      << QStringLiteral("LEFT JOIN destinations des ON des.id = ob.destination") + nl
      << QStringLiteral(
             "LEFT JOIN [VevOV].[dbo].[navOrvRelation] navRel ON navRel.orvexid = ob.id") +
             nl
      << QStringLiteral("LEFT JOIN [VevOV].[dbo].[objects] navOb ON navOb.id = navRel.navid") + nl
      << QStringLiteral("LEFT JOIN cities cit ON cit.id = ob.city") + nl
      << QStringLiteral("LEFT JOIN streets st ON st.id = ob.street") + nl
      << QStringLiteral("LEFT JOIN regions reg ON reg.id = ob.region") + nl
      << QStringLiteral("LEFT JOIN variables vStatus ON (vStatus.title = 'ObjectColorsNames')") + nl
      << QStringLiteral("LEFT JOIN variables vState ON (vState.title = 'ObjectStateColorsNames')") +
             nl
      << QStringLiteral("LEFT JOIN personcategories cpc ON cpc.id = cp.category") + nl;

    s << QStringLiteral("WHERE ") + nl;
    // Each number part only when typed, else a blank.
    auto numberPart = [&](const QString& typed, const QString& head, const QString& pattern,
                          const QString& tail) {
        if (typed.isEmpty())
            s << QStringLiteral(" ");
        else
            s.operator<<(head).Value(pattern) << tail;
    };
    // Up to VisibleClause each condition carries its AND behind it; from there on each carries it
    // in front. The visibility clause therefore must never be empty, or the last AND would have
    // nothing to join.
    numberPart(c.ReceiverNr, QStringLiteral("ob.receivernr LIKE "),
               EscapedNumberPattern(c.ReceiverNr, exact), QStringLiteral(" ESCAPE '|' AND "));
    numberPart(c.LineNr, QStringLiteral("ob.linenr LIKE "), EscapedNumberPattern(c.LineNr, exact),
               QStringLiteral(" ESCAPE '|' AND "));
    numberPart(c.ObjectId, QStringLiteral("dbo.Hex(ob.objectid) LIKE "),
               NumberPattern(c.ObjectId, exact), QStringLiteral(" AND "));
    if (!c.NavId.isEmpty())
        s.operator<<(QStringLiteral(" navobjid LIKE ")).Value(ContainsPattern(c.NavId))
            << QStringLiteral(" AND");
    if (!c.Subgroups)
        s << QStringLiteral(" mainsubgroup = 'Yes' AND");
    // The leading blank separates the clause from an "AND" that ends without one, as the two
    // conditions just above do.
    s << QLatin1Char(' ') + VisibleClause(context) + nl;

    AddTypes(s, c.TypeIds);
    AddContains(s, QStringLiteral(" AND "), QStringLiteral("ob.name"), c.Name);
    AddCondition(s, c.GroupCondition);
    AddLookup(s, c.City, QStringLiteral("cit.name"), context);
    AddLookup(s, c.Street, QStringLiteral("st.name"), context);
    AddLookup(s, c.Region, QStringLiteral("reg.name"), context);
    AddContains(s, QStringLiteral(" AND "), QStringLiteral("ob.address"), c.Address);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.phone"), c.Phone);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.contract"), c.Contract);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.transinstdate"), c.TransInstDate);
    AddCondition(s, c.DestinationCondition);
    // The person conditions all test the same cp row, so name, phone, key and category must fit
    // one person together. Once one of them is set, objects without a person drop out, since a
    // NULL never matches LIKE.
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.name"), c.PersonName);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.phone"), c.PersonPhone);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("navOb.ClientName"), c.NavClientName);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("cp.[key]"), c.PersonKey);
    AddCategory(s, c.PersonCategory, context);
    AddContains(s, QStringLiteral("AND "), QStringLiteral("ob.contract2"), c.Contract2);
    AddObjectState(s, c.ObjectStateCondition);
    // An id read from the database, written as a number: it cannot carry other SQL.
    if (c.OnlyObjectId != 0)
        s << QStringLiteral(" AND ob.id = ") + QString::number(c.OnlyObjectId);
    // With SELECT DISTINCT, SQL Server sorts only by selected columns, so whatever is added here
    // must be in the select list too.
    if (options.OrderByPosition)
        s << QStringLiteral(
            " ORDER BY ob.[latitude], ob.[longitude], ob.receivernr, ob.linenr, objectid2");
    else
        s << QStringLiteral(" ORDER BY ob.receivernr, ob.linenr, objectid2");
    return s.Result();
}

TSearchStatement BuildObjectBaseSQL(bool subgroups, const TSearchContext& context) {
    TSqlText s;
    // No operator value goes in, so both forms are the same text and there are no parameters. The
    // objectid column is a composed text whose "_" is shown as "?": line "2_" of receiver "1"
    // starts it with "1-2?-". The groupname column holds the group's number here, as objectgroups
    // is not joined. Without DISTINCT, a second match in a join would list the object twice.
    s << QStringLiteral(
             "SELECT ob.id, ob.objectid AS objectid2, ob.objectid objectidcast, ob.receivernr, "
             "REPLACE(ob.receivernr + '-' + ob.linenr + '-' + dbo.Hex(ob.objectid)  + '-' + "
             "dbo.Hex(ob.subgroup), '_', '?') objectid, ob.name, ob.notes notes, ob.contract, "
             "ob.latitude latitude, ob.longitude longitude, CAST(ob.groupid as char) groupname, "
             "ob.groupid, ob.destination, ob.address, ob.phone, ob.MainSubId FROM (SELECT ")
      << QStringLiteral(" TOP(100) PERCENT ")
      << QStringLiteral("  id, notes,MainSubId, mainsubgroup, latitude, longitude, objectid, "
                        "receivernr, linenr, "
                        "subgroup, name, contract, groupid, destination, address, city, street, "
                        "region, phone FROM ")
      << QStringLiteral("objects")
      << QStringLiteral(" ORDER BY receivernr, linenr, objectid, mainsubgroup, subgroup) ob ")
      << UserJoin(context) + nl << receiveJoin + nl << permissionJoin + nl
      << QStringLiteral("WHERE ") + VisibleClause(context) + nl;
    if (!subgroups)
        s << QStringLiteral("AND ob.mainsubgroup = 'Yes' ");
    // objectid2 is the raw id; the plain name objectid would mean the composed text.
    s << QStringLiteral("ORDER BY ob.receivernr, ob.linenr, objectid2");
    return s.Result();
}
