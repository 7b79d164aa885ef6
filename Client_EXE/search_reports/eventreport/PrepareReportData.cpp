/*
 * Builds the two SQL Server statements of an event report, the events and their notes, as text
 * plus named values to bind; only ListArchiveDatabases queries the server itself. Prepare copies
 * the criteria, fills Params and the shared conditions, then appends one select for the live
 * database and one per archive to Query, joined by UNION, and wraps them in an ordered outer
 * select. Columns come from FieldSql; FROM and WHERE come from EventsFromAndWhere, which the notes
 * query uses too, so both follow the same filters. Numeric ids are written into the text, while
 * typed texts go through Params.
 */
#include "PrepareReportData.h"

#include "Session.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QString nl = QStringLiteral("\n");

// One field of the report: the expression padded into FullString and its own column.
struct TFieldSql {
    QString Padded;
    QString Column;
};

// The live database has no closedby column (only an archived event was closed by someone).
const TFieldSql liveClosedBy{QStringLiteral("''"), QStringLiteral("'' closedby")};

// Maps each field key to its SQL. The table is filled on first use and never changed afterwards,
// so the pointers FieldOf hands out stay valid. Its keys have to match ReportFieldKeys, because
// TakenReportFields drops a key that is missing here. The table aliases in the expressions are
// those EventsFromAndWhere joins.
const QHash<QString, TFieldSql>& FieldSql() {
    static const QHash<QString, TFieldSql> fields = [] {
        const auto same = [](const QString& expression, const QString& key) {
            return TFieldSql{expression,
                             QLatin1Char('(') + expression + QStringLiteral(") ") + key};
        };
        const auto bare = [](const QString& expression, const QString& key) {
            return TFieldSql{expression, expression + QLatin1Char(' ') + key};
        };
        QHash<QString, TFieldSql> f;
        // Style 102 writes a date as yyyy.mm.dd and style 108 a time as hh:mm:ss, for example
        // 2024.03.05 and 14:07:09. Such texts sort in time order, which matters because the final
        // ORDER BY starts with FullString.
        f.insert(QStringLiteral("receiveddaterpt"),
                 same(QStringLiteral("ISNULL(CONVERT(varchar, ev.receivedtime, 102), '')"),
                      QStringLiteral("receiveddaterpt")));
        f.insert(QStringLiteral("receivedtimerpt"),
                 same(QStringLiteral("CONVERT(varchar, ev.receivedtime, 108)"),
                      QStringLiteral("receivedtimerpt")));
        f.insert(QStringLiteral("objectnrrpt"),
                 same(QStringLiteral("dbo.Hex(ev.receivernr) + '-' + dbo.Hex(ev.linenr) + '-' + "
                                     "dbo.Hex(ev.objectnr) + '-' + dbo.HEX(ev.groupnr)"),
                      QStringLiteral("objectnrrpt")));
        f.insert(QStringLiteral("objectnamerpt"), same(QStringLiteral("ISNULL(ev.objectname, '')"),
                                                       QStringLiteral("objectnamerpt")));
        // A missing name or code must not blank the whole line (NULL + text is NULL).
        f.insert(QStringLiteral("eventnamerpt"), {QStringLiteral("ISNULL(ev.eventname, '')"),
                                                  QStringLiteral("(ev.eventname) eventnamerpt")});
        const QString code =
            QStringLiteral("ev.clasificator + ' ' + ev.eventcode + ' ' + ev.zonenumber");
        f.insert(QStringLiteral("eventcoderpt"),
                 {QStringLiteral("ISNULL(") + code + QStringLiteral(", '')"),
                  QLatin1Char('(') + code + QStringLiteral(") eventcoderpt")});
        f.insert(QStringLiteral("reactedtimerpt"),
                 same(QStringLiteral("CASE WHEN ev.reactedtime IS NOT NULL THEN CONVERT(VARCHAR, "
                                     "ev.reactedtime, 102) + ' ' + CONVERT(VARCHAR, "
                                     "ev.reactedtime, 108) ELSE '' END"),
                      QStringLiteral("reactedtimerpt")));
        f.insert(QStringLiteral("retranslatorrpt"),
                 {QStringLiteral("CASE WHEN re.nr IS NOT NULL AND re.nr > 0 THEN re.name WHEN "
                                 "ev.retranslator IS NOT NULL AND ev.retranslator > 0 THEN "
                                 "dbo.Hex(ev.retranslator) ELSE '' END"),
                  QStringLiteral("(CASE WHEN re.nr IS NOT NULL AND re.nr > 0 THEN re.name WHEN "
                                 "ev.retranslator IS NOT NULL THEN dbo.Hex(ev.retranslator) ELSE "
                                 "'' END) retranslatorrpt")});
        f.insert(QStringLiteral("SL"), same(QStringLiteral("ISNULL(dbo.Hex(ev.receivedlevel), '')"),
                                            QStringLiteral("SL")));
        f.insert(QStringLiteral("RSL"),
                 same(QStringLiteral("ISNULL(ev.retranslatorlevel, '')"), QStringLiteral("RSL")));
        // An object whose MainSubInfo is 'Yes' takes this value from its main object, joined as
        // mob through MainSubId. City, contract and contract2 choose the same way.
        f.insert(QStringLiteral("address"),
                 bare(QStringLiteral("ISNULL(CASE WHEN ob.MainSubInfo = 'Yes' THEN mob.address "
                                     "ELSE ob.address END, '')"),
                      QStringLiteral("address")));
        f.insert(QStringLiteral("city"),
                 bare(QStringLiteral("ISNULL(CASE WHEN ob.MainSubInfo = 'Yes' THEN mc.name ELSE "
                                     "c.name END, '')"),
                      QStringLiteral("city")));
        f.insert(
            QStringLiteral("addedtoarchivetime"),
            {QStringLiteral("ISNULL(CONVERT(VARCHAR, ev.addedtoarchivetime, 102) + ' ' + "
                            "CONVERT(VARCHAR, ev.addedtoarchivetime, 108), '')"),
             QStringLiteral("CONVERT(VARCHAR, ev.addedtoarchivetime, 102) + ' ' + "
                            "CONVERT(VARCHAR, ev.addedtoarchivetime, 108) addedtoarchivetime")});
        f.insert(QStringLiteral("reactedby"),
                 bare(QStringLiteral("ISNULL(ev.reactedby, '')"), QStringLiteral("reactedby")));
        f.insert(QStringLiteral("closedby"),
                 bare(QStringLiteral("ISNULL(ev.closedby, '')"), QStringLiteral("closedby")));
        f.insert(QStringLiteral("NavObjId"),
                 bare(QStringLiteral("ISNULL(navOb.NavObjId, '')"), QStringLiteral("NavObjId")));
        f.insert(QStringLiteral("contract"),
                 bare(QStringLiteral("ISNULL(CASE WHEN ob.MainSubInfo = 'Yes' THEN mob.contract "
                                     "ELSE ob.contract END, '')"),
                      QStringLiteral("contract")));
        f.insert(QStringLiteral("contract2"),
                 bare(QStringLiteral("ISNULL(CASE WHEN ob.MainSubInfo = 'Yes' THEN mob.contract2 "
                                     "ELSE ob.contract2 END, '')"),
                      QStringLiteral("contract2")));
        return f;
    }();
    return fields;
}

// Gives null for an unknown key. In the live database closedby becomes an empty text under the
// same alias, so each branch of the UNION keeps the same columns. SelectEvents uses the result
// without a null test, which works because TakenReportFields has already removed unknown keys.
const TFieldSql* FieldOf(const QString& key, bool live) {
    if (live && key == QLatin1String("closedby"))
        return &liveClosedBy;
    const auto it = FieldSql().constFind(key);
    return it == FieldSql().constEnd() ? nullptr : &it.value();
}

bool IsLive(const QString& database) {
    return database.compare(QLatin1String("nedu"), Qt::CaseInsensitive) == 0;
}

// A note box into words at blanks; a double-quoted group is one word.
QStringList Words(const QString& text) {
    // For example, fire "main gate" key gives three words: fire, main gate and key. The quotes are
    // dropped, a quote left open runs to the end of the text, and blanks alone give an empty list.
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == u'"') {
            quoted = !quoted;
            continue;
        }
        if (ch.isSpace() && !quoted) {
            if (!word.isEmpty())
                words << word;
            word.clear();
            continue;
        }
        word += ch;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// "%" then each word followed by "%": all words, in this order, inside one note.
QString WordsPattern(const QStringList& words) {
    // The words fire, main gate and key give %fire%main gate%key%; no words give a lone %.
    QString pattern = QStringLiteral("%");
    for (const QString& word : words)
        pattern += word + QLatin1Char('%');
    return pattern;
}

// Turns a number box into a LIKE pattern. An empty box gives %, and each ? becomes _, which stands
// for exactly one character: 12? matches 123 but not 12 or 1234.
QString NumberPattern(const QString& typed) {
    return typed.isEmpty() ? QStringLiteral("%") : QString(typed).replace(u'?', u'_');
}

} // namespace

const QStringList& ReportFieldKeys() {
    static const QStringList keys{QStringLiteral("receiveddaterpt"),
                                  QStringLiteral("receivedtimerpt"),
                                  QStringLiteral("objectnrrpt"),
                                  QStringLiteral("objectnamerpt"),
                                  QStringLiteral("eventcoderpt"),
                                  QStringLiteral("eventnamerpt"),
                                  QStringLiteral("SL"),
                                  QStringLiteral("RSL"),
                                  QStringLiteral("retranslatorrpt"),
                                  QStringLiteral("reactedtimerpt"),
                                  QStringLiteral("address"),
                                  QStringLiteral("city"),
                                  QStringLiteral("addedtoarchivetime"),
                                  QStringLiteral("reactedby"),
                                  QStringLiteral("closedby"),
                                  QStringLiteral("contract"),
                                  QStringLiteral("contract2"),
                                  QStringLiteral("NavObjId")};
    return keys;
}

bool IsReportFieldKey(const QString& key) {
    return FieldSql().contains(key);
}

// Picks the fields that fit on one line, in the order given; omitted and unknown keys use no
// width. SelectEvents and EventsOrderByReceivedTime call this with the same arguments, so the sort
// columns agree with the select.
QList<TReportField> TakenReportFields(const QList<TReportField>& fields,
                                      const QStringList& omittedKeys, bool landscape,
                                      bool forFile) {
    QList<TReportField> taken;
    int sum = 0;
    const int limit = landscape ? LandscapeLineWidth : PortraitLineWidth;
    for (const TReportField& field : fields) {
        if (omittedKeys.contains(field.Key) || !IsReportFieldKey(field.Key))
            continue;
        if (!forFile) {
            // Stops at the first field that passes the limit, even if a later, narrower one would
            // fit. With a limit of 100 and widths 40, 50, 20 and 5, the sums are 40, 90 and 110,
            // so two fields are taken.
            sum += field.Width;
            if (sum > limit)
                break;
        }
        taken << field;
    }
    return taken;
}

// Accepts nedu_archive_ followed by exactly six digits, in any letter case, and reads the digits
// as one number: nedu_archive_202403 gives 202403. yearMonth may be null, and is left as it was
// when the name does not match.
bool IsMonthlyArchiveName(const QString& name, int* yearMonth) {
    static const QRegularExpression monthly(QStringLiteral("^nedu_archive_(\\d{6})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = monthly.match(name);
    if (!m.hasMatch())
        return false;
    if (yearMonth)
        *yearMonth = m.captured(1).toInt();
    return true;
}

QStringList ListArchiveDatabases(sql::Connection& connection) {
    // In LIKE an underscore matches any one character and the closing % any ending, so this list
    // may hold more than the archives; the name test in the loop narrows it.
    const sql::ResultSet listed = connection.queryFirst(
        QStringLiteral("SELECT name FROM sys.databases WHERE name LIKE 'nedu_archive%'"), {}, {},
        QStringLiteral("MSTmpQuery"));
    QStringList archives;
    for (const sql::ResultSet::Row row : listed.rows()) {
        const QString name = row.value(0).toString();
        // Only names of this pattern are written into statements as database names.
        if (name.compare(QLatin1String("nedu_archive"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("nedu_archive_prev"), Qt::CaseInsensitive) != 0 &&
            !IsMonthlyArchiveName(name))
            continue;
        const sql::ResultSet table = connection.queryFirst(
            QStringLiteral("SELECT COUNT(*) FROM [%1].sys.objects WHERE object_id = "
                           "OBJECT_ID(N'[%1].[dbo].events') AND type in (N'U')")
                .arg(name),
            {}, {}, QStringLiteral("MSTmpQuery"));
        // A select from a database without the table would make the whole report statement fail,
        // so such a database is left out.
        if (table.value(0, 0).toInt() > 0)
            archives << name;
    }
    return archives;
}

// The order of the steps matters. SetCriteria comes first because the others read C and Params.
// The repeated condition has to be ready before the notes query, which already builds a WHERE from
// it. ClearQuery is needed because selects are appended: without it a second Prepare would extend
// the first statement. The live select goes first, as each archive step puts UNION in front of its
// own. The ordering step wraps everything built so far and so comes last.
void TPrepareReportData::Prepare(const TEventReportCriteria& criteria,
                                 const QList<TReportField>& fields,
                                 const QStringList& omittedKeys) {
    SetCriteria(criteria);
    SetRepeatedEventsCondition();
    SetDateFilterCondition();
    GenerateEventsNotesQuery(fields, omittedKeys);
    ClearQuery();
    SelectEventsWithConditions(fields, QStringLiteral("dbo.events"), omittedKeys,
                               QStringLiteral("nedu"));
    UnionEvents(fields, QStringLiteral("nedu_archive"), omittedKeys);
    UnionEvents(fields, QStringLiteral("nedu_archive_prev"), omittedKeys);
    UnionArchiveDBs(fields, omittedKeys);
    EventsOrderByReceivedTime(fields, omittedKeys);
}

void TPrepareReportData::SetCriteria(const TEventReportCriteria& criteria) {
    C = criteria;
    EventFilterKind = C.EventFilterKind;
    NavIdFilter = C.NavId;
    BindValues();
}

// Every value the statements may use; a statement binds only those it names.
void TPrepareReportData::BindValues() {
    Params.clear();
    Params.insert(QStringLiteral("DateFrom"), C.DateFrom);
    Params.insert(QStringLiteral("DateTo"), C.DateTo);
    Params.insert(QStringLiteral("Receiver"), NumberPattern(C.ReceiverNr));
    Params.insert(QStringLiteral("Line"), NumberPattern(C.LineNr));
    Params.insert(QStringLiteral("ObjectNr"), NumberPattern(C.ObjectId));
    Params.insert(QStringLiteral("NavId"), C.NavId);
    Params.insert(QStringLiteral("Contract"), C.Contract);
    Params.insert(QStringLiteral("Contract2"), C.Contract2);
    Params.insert(QStringLiteral("NoteWords"), WordsPattern(Words(C.NoteFilter)));
    Params.insert(QStringLiteral("NoNoteWords"), WordsPattern(Words(C.NoNoteFilter)));
    // Numbered from 1, as in GetDriverNotesCondition; the two loops have to agree, or the
    // statement would name a value that is not bound.
    for (int i = 0; i < C.DriverImeis.size(); ++i)
        Params.insert(QStringLiteral("Imei%1").arg(i + 1),
                      QLatin1Char('%') + C.DriverImeis.at(i) + QLatin1Char('%'));
}

void TPrepareReportData::SetRepeatedEventsCondition() {
    RepeatedCondition = C.ShowRepeated ? QStringLiteral("((repeated='Yes')or(repeated='No'))")
                                       : QStringLiteral("(repeated='No') ");
}

void TPrepareReportData::SetDateFilterCondition() {
    DateFrom = C.DateFrom;
    DateTo = C.DateTo;
    DateFromText = DateFrom.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DateToText = DateTo.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TPrepareReportData::ClearQuery() {
    Query.clear();
}

QString TPrepareReportData::UserId() const {
    return QString::number(C.CurrentUserId);
}

bool TPrepareReportData::ArchiveExists(const QString& database) const {
    return C.ArchiveDatabases.contains(database, Qt::CaseInsensitive);
}

// Compares months as year * 100 + month, which keeps calendar order across years. A range from 5
// November 2023 to 10 February 2024 gives 202311 and 202402, so archives 202311, 202312, 202401
// and 202402 are taken if listed. Days are ignored here; the receivedtime test in the statement
// applies the exact limits.
QStringList TPrepareReportData::MonthlyArchivesInRange() const {
    const int low = C.DateFrom.date().year() * 100 + C.DateFrom.date().month();
    const int high = C.DateTo.date().year() * 100 + C.DateTo.date().month();
    QStringList months;
    for (const QString& name : C.ArchiveDatabases) {
        int yearMonth = 0;
        if (IsMonthlyArchiveName(name, &yearMonth) && yearMonth >= low && yearMonth <= high)
            months << name;
    }
    return months;
}

// Builds the select for one database, with the columns FullString, receivedtime, the taken fields
// in order, and id. UNION matches columns by position, so this order has to be the same for each
// database.
QString TPrepareReportData::SelectEvents(const QList<TReportField>& fields, const QString& table,
                                         const QStringList& omittedKeys,
                                         const QString& database) const {
    const QList<TReportField> taken =
        TakenReportFields(fields, omittedKeys, C.Landscape, C.ForFile);
    const bool live = IsLive(database);
    // The notes and the object types are joined row by row: an event with two matching notes,
    // or an object with two chosen types, would be listed twice where no UNION folds the lines.
    QString s = NotesJoined() || !C.TypeIds.isEmpty() ? QStringLiteral("SELECT DISTINCT ")
                                                      : QStringLiteral("SELECT ");
    // Each field adds its padded expression and a blank, and the closing '' ends the chain of +
    // signs. With no field taken, FullString is just ''.
    for (const TReportField& field : taken)
        s += nl + QStringLiteral("dbo.RPAD(") + FieldOf(field.Key, live)->Padded +
             QStringLiteral(", ") + QString::number(field.Width) + QStringLiteral(", ' ')") +
             QStringLiteral(" + ' ' + ");
    s += QStringLiteral("'' FullString, ev.receivedtime, ");
    for (const TReportField& field : taken)
        s += nl + FieldOf(field.Key, live)->Column + QStringLiteral(", ");
    s += QStringLiteral("ev.id ");
    return s + EventsFromAndWhere(table, database);
}

// Writes FROM and WHERE for one database. The events and notes tables change with the database,
// but objects, cities and users are named without one, so archived events are joined to the same
// object rows as live ones. The joins are LEFT so that an event with no matching object stays in
// the result.
QString TPrepareReportData::EventsFromAndWhere(const QString& table,
                                               const QString& database) const {
    QString s = QStringLiteral(" FROM ") + GetEventsFromPart(table);
    for (const QString& join :
         {QStringLiteral("LEFT JOIN retranslators re ON (re.nr = ev.retranslator)"),
          QStringLiteral("LEFT JOIN objects ob ON (ob.id = ev.objectdbid) "),
          QStringLiteral("LEFT JOIN objects mob ON mob.id = ob.MainSubId "),
          QStringLiteral("LEFT JOIN users u ON u.id = ") + UserId(),
          QStringLiteral("LEFT JOIN cities c ON ob.city = c.id"),
          QStringLiteral("LEFT JOIN cities mc ON mc.id = mob.city"),
          QStringLiteral("LEFT JOIN receivefrom r ON r.usergroupid = u.usergroup AND "
                         "r.objectgroupid = ob.groupid"),
          QStringLiteral("LEFT JOIN permissions p ON p.groupid = u.usergroup AND p.func = 19"),
          QStringLiteral("LEFT JOIN [VevOV].[dbo].[navOrvRelation] navRel ON navRel.orvexid = "
                         "ob.id"),
          QStringLiteral("LEFT JOIN [VevOV].[dbo].[objects] navOb ON navOb.id = navRel.navid")})
        s += join + nl;
    if (!C.TypeIds.isEmpty())
        s += QStringLiteral("LEFT JOIN objecttypes obt ON (obt.objectid = ev.objectdbid)") + nl;
    // Events of objects the operator may see, and those of no object.
    s += QStringLiteral("WHERE (ob.groupid IS NULL OR ") +
         VisibleObjectsCondition(QStringLiteral("ob"), C.CurrentUserId, C.SeesAllObjects) +
         QStringLiteral(") AND ") + RepeatedCondition + QStringLiteral(" ") +
         QStringLiteral(" AND(ev.receivedtime >= :DateFrom AND ev.receivedtime <= :DateTo) ");
    // Each part below is either empty or starts with AND, so they can be appended in turn to the
    // WHERE begun above.
    s += GenerateWhereObjectsCondition();
    s += AddEventFilterCondition();
    s += AddNoteConditions(database);
    s += GenerateWhereObjectTypesCondition();
    s += GenerateWhereEventsGroupCondition();
    s += GenerateWhereEventsContractCondition();
    return s;
}

QString TPrepareReportData::GetEventsFromPart(const QString& table) const {
    return table + QStringLiteral(" ev ") + GetNotesJoin(table);
}

// Says whether a condition needs the en join. It decides both the join and the DISTINCT in
// SelectEvents, so a new condition on en has to be added here too. Excluded words alone do not
// count: they use a subquery of their own.
bool TPrepareReportData::NotesJoined() const {
    return !C.DriverImeis.isEmpty() || !Words(C.NoteFilter).isEmpty() ||
           !C.DispatchDriverIds.isEmpty();
}

QString TPrepareReportData::GetNotesJoin(const QString& table) const {
    if (!NotesJoined())
        return {};
    // The notes table is named by adding "notes" to the events table: dbo.events gives
    // dbo.eventsnotes.
    return QStringLiteral("LEFT JOIN ") + table +
           QStringLiteral("notes en ON (en.eventid = ev.id) ");
}

// Limits the events to the chosen objects by selected grid rows, by number patterns from the
// boxes, or by selected subgroups, whose terms are joined to the rest with AND. AllObjects adds
// nothing, and the selected subgroups are then ignored as well.
QString TPrepareReportData::GenerateWhereObjectsCondition() const {
    QString c;
    bool numberForm = false;
    if (!C.AllObjects) {
        // Selected subgroups take the place of the object grid rows, as their own terms already
        // name relationid and groupnr. The number patterns are then added only when SearchByNr is
        // set too.
        if (!C.SelectedSubgroups.isEmpty() && !C.AllSubgroups) {
            numberForm = true;
        } else if (C.ObjectsGridHasRows && !C.SearchByNr) {
            // Rows with relations 7 and 9 and AllSubgroups set give ( ev.relationid = 7 ) OR (
            // ev.relationid = 9 ). Without AllSubgroups each term also names its groupnr.
            QStringList terms;
            for (const TReportObjectRow& row : C.SelectedObjects) {
                QString term =
                    QStringLiteral("( ev.relationid = ") + QString::number(row.RelationId);
                if (!C.AllSubgroups)
                    term += QStringLiteral(" and ev.groupnr = ") + QString::number(row.GroupNr);
                terms << term + QStringLiteral(" )");
            }
            c = terms.join(QStringLiteral(" OR "));
            if (!C.NavId.isEmpty()) {
                // The id holds for every object chosen, not only for the last one.
                if (terms.size() > 1)
                    c = QLatin1Char('(') + c + QLatin1Char(')');
                // With AllSubgroups, events whose object has a MainSubId pass whatever the
                // navigation id; only the others are tested against NavId.
                if (C.AllSubgroups)
                    c += QStringLiteral(" AND ((ob.MainSubId IS NULL AND NavObjId LIKE :NavId) OR "
                                        "(ob.MainSubId IS NOT NULL))");
                else
                    c += QStringLiteral(" AND ( NavObjId LIKE :NavId)");
            }
        } else {
            numberForm = true;
        }
    }
    if (numberForm && !C.AllObjects && !(!C.SelectedSubgroups.isEmpty() && !C.SearchByNr))
        c = QStringLiteral(" dbo.Hex(ev.receivernr)  LIKE :Receiver AND  dbo.Hex(ev.linenr)  LIKE "
                           ":Line AND dbo.Hex(ev.objectnr) LIKE :ObjectNr ");
    QString s;
    if (!c.isEmpty())
        s = QStringLiteral(" and (") + c + QLatin1Char(')');
    if (!C.AllObjects && !C.AllSubgroups) {
        const QString subgroups = GenerateSubgroupsWhere();
        if (!subgroups.isEmpty())
            s += QStringLiteral(" AND (") + subgroups + QLatin1Char(')');
    }
    return s;
}

// Returns the terms joined by OR without outer brackets; the caller adds them, since AND binds
// more tightly than OR. No selection gives an empty text.
QString TPrepareReportData::GenerateSubgroupsWhere() const {
    QStringList terms;
    for (const TReportObjectRow& row : C.SelectedSubgroups)
        terms << QStringLiteral("( ev.relationid = ") + QString::number(row.RelationId) +
                     QStringLiteral(" AND ev.groupnr = ") + QString::number(row.GroupNr) +
                     QLatin1Char(')');
    return terms.join(QStringLiteral(" OR "));
}

// Adds the one condition of the chosen filter kind; efAllEvents and any unknown value add none.
// Tables whose names start with # are SQL Server temporary tables, so they have to be made and
// filled on the same connection before the statement runs.
QString TPrepareReportData::AddEventFilterCondition() const {
    switch (C.EventFilterKind) {
    case efChosenCodes:
        // The list entries are the patterns, so wildcards in them work. An empty #include_events
        // lets no event through, because EXISTS finds nothing, while an empty #exclude_events
        // holds nothing back. An event on both lists is excluded.
        return QStringLiteral(
                   "AND (EXISTS (SELECT * FROM #include_events inc WHERE ev.eventcode LIKE "
                   "inc.eventcode AND ev.clasificator LIKE inc.clasificator AND ev.zonenumber "
                   "LIKE inc.zonenumber)) ") +
               QStringLiteral(
                   "AND (NOT EXISTS (SELECT * FROM #exclude_events exc WHERE ev.clasificator "
                   "LIKE exc.clasificator AND ev.eventcode LIKE exc.eventcode AND ev.zonenumber "
                   "LIKE exc.zonenumber)) ");
    case efByReaction:
        return QStringLiteral(
            "AND (ev.reactionid IN (SELECT reaction FROM #reactions WHERE inc = 1)) ");
    case efUnknownEvents:
        return QStringLiteral("AND (ev.objectdbid IS NULL OR ev.objectdbid = 0 OR ev.eventdescid "
                              "IS NULL OR (ev.eventdescid = 0 AND ev.reactiontype IS NULL))");
    case efByDescription:
        return QStringLiteral(
            "AND (EXISTS (SELECT * FROM #descriptions _d WHERE _d.selected = 'Yes' AND "
            "ev.eventcode LIKE _d.eventCodePart AND ev.clasificator LIKE "
            "_d.eventClassificatorPart AND ev.zonenumber LIKE _d.eventZonePart)) ");
    default:
        return {};
    }
}

// All these conditions test the same joined row en, so one note has to meet them all at once. They
// also drop events without notes, although the join is LEFT, because a comparison with NULL is not
// true.
QString TPrepareReportData::AddNoteConditions(const QString& database) const {
    QString s;
    if (!C.DriverImeis.isEmpty())
        s += QStringLiteral("AND ") + GetDriverNotesCondition();
    if (!C.DispatchDriverIds.isEmpty())
        s += QStringLiteral("AND ") + GetNavigatorDriversCondition();
    if (!Words(C.NoteFilter).isEmpty())
        s += QStringLiteral("AND ") + GetNoteTextCondition(database, false) + QLatin1Char(' ');
    return s;
}

// Two drivers give ( en.note LIKE :Imei1 OR en.note LIKE :Imei2 ), so one match is enough. The
// blanks around each term keep it apart from OR.
QString TPrepareReportData::GetDriverNotesCondition() const {
    QString s = QStringLiteral("(");
    for (int i = 0; i < C.DriverImeis.size(); ++i) {
        if (i > 0)
            s += QStringLiteral("OR");
        s += QStringLiteral(" en.note LIKE :Imei%1 ").arg(i + 1);
    }
    return s + QStringLiteral(") ");
}

QString TPrepareReportData::GetNavigatorDriversCondition() const {
    QString s = QStringLiteral("(");
    for (int i = 0; i < C.DispatchDriverIds.size(); ++i) {
        if (i > 0)
            s += QStringLiteral("OR");
        s += QStringLiteral(" en.extraData = ") + QString::number(C.DispatchDriverIds.at(i)) +
             QLatin1Char(' ');
    }
    return s + QStringLiteral(") ");
}

// Note words must all be in one note; excluded words must be in no note of the event. In the
// events query excluded words act only together with note words; withExcludedAlone lets them
// act alone (the notes query).
QString TPrepareReportData::GetNoteTextCondition(const QString& database,
                                                 bool withExcludedAlone) const {
    // The result is empty when neither part applies. Callers put AND in front of it and so have to
    // check the filters first, as AddNoteConditions does; a bare AND would break the statement.
    const bool words = !Words(C.NoteFilter).isEmpty();
    const bool excluded = !Words(C.NoNoteFilter).isEmpty();
    QString s;
    if (words)
        s = QStringLiteral(" en.note LIKE :NoteWords ");
    if (excluded && (words || withExcludedAlone)) {
        if (words)
            s += QStringLiteral("AND");
        // A note without an event must not make NOT IN unknown for every event.
        s += QStringLiteral(" ev.id NOT IN (SELECT DISTINCT eventid FROM ") + database +
             QStringLiteral(".[dbo].eventsnotes WHERE eventid IS NOT NULL AND note LIKE "
                            ":NoNoteWords ) ");
    }
    return s;
}

// One chosen type is enough: types 3 and 5 give AND ((obt.typeid = 3) OR (obt.typeid = 5)). The
// obt join is written under the same test on TypeIds, and the two have to stay in step.
QString TPrepareReportData::GenerateWhereObjectTypesCondition() const {
    if (C.TypeIds.isEmpty())
        return {};
    QStringList types;
    for (qint64 id : C.TypeIds)
        types << QStringLiteral("(obt.typeid = ") + QString::number(id) + QLatin1Char(')');
    return QStringLiteral(" AND (") + types.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

// The text goes into the statement as it stands, not as a bound value. The brackets keep an OR
// inside it from undoing the other conditions.
QString TPrepareReportData::GenerateWhereEventsGroupCondition() const {
    if (C.GroupCondition.isEmpty())
        return {};
    return QStringLiteral("AND (") + C.GroupCondition + QLatin1Char(')');
}

QString TPrepareReportData::GenerateWhereEventsContractCondition() const {
    QString s;
    if (!C.Contract.isEmpty())
        s += QStringLiteral("AND (ob.contract LIKE :Contract)");
    if (!C.Contract2.isEmpty())
        s += QStringLiteral(" AND (ob.contract2 LIKE :Contract2)");
    return s;
}

void TPrepareReportData::SelectEventsWithConditions(const QList<TReportField>& fields,
                                                    const QString& table,
                                                    const QStringList& omittedKeys,
                                                    const QString& database) {
    Query += SelectEvents(fields, table, omittedKeys, database);
}

// An archive that is not listed is skipped without an error. UNION, unlike UNION ALL, folds equal
// lines, so an event found in two databases with the same column values is listed once.
void TPrepareReportData::UnionEvents(const QList<TReportField>& fields, const QString& database,
                                     const QStringList& omittedKeys) {
    if (!ArchiveExists(database))
        return;
    Query += QStringLiteral(" UNION ");
    SelectEventsWithConditions(fields, database + QStringLiteral(".[dbo].events"), omittedKeys,
                               database);
}

void TPrepareReportData::UnionArchiveDBs(const QList<TReportField>& fields,
                                         const QStringList& omittedKeys) {
    for (const QString& name : MonthlyArchivesInRange()) {
        Query += QStringLiteral(" UNION ");
        SelectEventsWithConditions(fields, name + QStringLiteral(".[dbo].events"), omittedKeys,
                                   name);
    }
}

void TPrepareReportData::EventsOrderByReceivedTime(const QList<TReportField>& fields,
                                                   const QStringList& omittedKeys) {
    // Never more ordinals than the select has columns: FullString, receivedtime, the fields
    // taken and id.
    const int columns =
        int(TakenReportFields(fields, omittedKeys, C.Landscape, C.ForFile).size()) + 3;
    // Column 1 is FullString and column 2 receivedtime, so lines sort by their padded text first.
    // With 8 fields given and 1 taken, wanted is 6 and columns 4, which gives ORDER BY 1, 2, 3, 4.
    const int wanted = fields.isEmpty() ? 5 : int(qMin<qsizetype>(fields.size(), 6));
    const int n = qMax(1, qMin(wanted, columns));
    QStringList ordinals;
    for (int i = 1; i <= n; ++i)
        ordinals << QString::number(i);
    // The union becomes a derived table, which needs distinct column names, so a field must not be
    // given twice.
    Query = QStringLiteral("SELECT * FROM (") + Query + QStringLiteral(") result ORDER BY ") +
            ordinals.join(QStringLiteral(", "));
}

// With neither kind kept the list is 17,18,19,21,22,23,24; with only driver actions kept it is 21
// to 24. With both kept there is no WHERE at all.
QString TPrepareReportData::GetNoteTypeExclusion() const {
    const QString actions = C.KeepDriverActions ? QString() : QStringLiteral("17,18,19");
    const QString sms = C.KeepSmsContent ? QString() : QStringLiteral("21,22,23,24");
    if (actions.isEmpty() && sms.isEmpty())
        return {};
    return QStringLiteral("WHERE n.[type] NOT IN (") + actions +
           (!actions.isEmpty() && !sms.isEmpty() ? QStringLiteral(",") : QString()) + sms +
           QLatin1Char(')');
}

// The notes of the events the events query lists: per database, the ids its branch of the
// events query selects (with the excluded note words acting alone too), joined to that
// database's notes.
void TPrepareReportData::GenerateEventsNotesQuery(const QList<TReportField>& fields,
                                                  const QStringList& omittedKeys) {
    // The chosen fields change the columns but not which events are listed, so the notes do not
    // depend on them.
    Q_UNUSED(fields);
    Q_UNUSED(omittedKeys);
    NotesParams = Params;
    // A condition that is never true keeps the statement valid, with its columns, while giving no
    // rows.
    if (!C.ShowNotes) {
        NotesQuery = QStringLiteral("SELECT * FROM eventsnotes WHERE 1=2");
        return;
    }
    // These have to be the same databases Prepare selects from: live, the two fixed archives, then
    // the months in range. Otherwise events would lack their notes, or notes their events.
    QList<QPair<QString, QString>> databases{
        {QStringLiteral("nedu"), QStringLiteral("dbo.events")}};
    for (const QString& fixed :
         {QStringLiteral("nedu_archive"), QStringLiteral("nedu_archive_prev")})
        if (ArchiveExists(fixed))
            databases.append({fixed, fixed + QStringLiteral(".dbo.events")});
    for (const QString& month : MonthlyArchivesInRange())
        databases.append({month, month + QStringLiteral(".dbo.events")});
    QStringList parts;
    for (const auto& [database, table] : databases) {
        // EventsFromAndWhere already writes the excluded words when there are note words, so they
        // are added here only when there are none.
        QString alone;
        if (Words(C.NoteFilter).isEmpty() && !Words(C.NoNoteFilter).isEmpty())
            alone = QStringLiteral("AND ") + GetNoteTextCondition(database, true);
        // DISTINCT keeps an event matched through several notes or types from repeating its notes.
        // The notes are joined afresh as n, so the other notes of a chosen event are taken too,
        // not only the one that met the filter.
        parts << QStringLiteral("SELECT n.* FROM (") + nl +
                     QStringLiteral("SELECT DISTINCT ev.id") + nl +
                     EventsFromAndWhere(table, database) + alone + nl + QStringLiteral(") e") + nl +
                     QStringLiteral("JOIN ") + database +
                     QStringLiteral(".dbo.eventsnotes n ON n.eventid = e.id") + nl +
                     GetNoteTypeExclusion();
    }
    // ORDER BY stands after the last part and so sorts the notes of all the databases together.
    NotesQuery = parts.join(nl + QStringLiteral(" UNION ") + nl) + nl +
                 QStringLiteral("ORDER BY notetime, noteid");
}
