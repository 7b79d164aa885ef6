/*
 * Holds the station's procedures that run over a SQL connection, plus two functions that only
 * return query text. The archive list lives in ##archive_events: manageSelectableArchive creates
 * or empties it and loads the newest archived events, after which the toTempTable functions add
 * events from the main database through addPendingMoves. copyRows duplicates rows inside one main
 * table, taking table and column names from the schema as parsed by mainTables.
 * isForwardedEventCycle supplies the step from one object to the next, and the history functions
 * share historySql to merge main and archived events.
 */
#include "Procedures.h"

#include "Functions.h"
#include "Schema.h"
#include "Station.h"

#include "sql/Connection.h"
#include "sql/Extensions.h"

#include <QRegularExpression>

namespace stationdb::procedures {

namespace {

// The widths follow what archiveListSelect produces. For example, eventcode joins a one-character
// clasificator, a three-character code and a three-character zone with two spaces, so 1 + 1 + 3 +
// 1 + 3 = 9.
const char* const archiveListTable = R"sql(CREATE TABLE ##archive_events (
    id_ BIGINT, status_ INT, objectnr_ INT, objectnr VARCHAR(60), objectname VARCHAR(101), objectid_ INT,
    address VARCHAR(101), contract VARCHAR(101), eventsource_ INT, receiveddate VARCHAR(10), receivedtime VARCHAR(8),
    destination INT, city INT, phone VARCHAR(101), subgroup INT, notes_ VARCHAR(8000), eventcode VARCHAR(9),
    receivername VARCHAR(31), linename VARCHAR(31), receivedlevel VARCHAR(16), retranslatorlevel VARCHAR(16),
    retranslatornr VARCHAR(16), retranslatorname VARCHAR(31), addedtoarchivetime DATETIME, reactedtime DATETIME,
    eventname VARCHAR(101), color_ INT, backgroundcolor_ BIGINT, straightToArchive INT, playsound CHAR(4),
    sound VARCHAR(31), relationid INT, priority INT, groupid INT))sql";

// INSERT pairs these names with the expressions of archiveListSelect by position alone. A column
// added, removed or moved here needs the same change in the SELECT and in the table definition, or
// values land in the wrong columns.
const char* const archiveListColumns =
    "id_, status_, objectnr_, objectnr, objectname, objectid_, address, contract, eventsource_, receiveddate, "
    "receivedtime, destination, city, phone, subgroup, notes_, eventcode, receivername, linename, receivedlevel, "
    "retranslatorlevel, retranslatornr, retranslatorname, addedtoarchivetime, reactedtime, eventname, color_, "
    "backgroundcolor_, straightToArchive, playsound, sound, relationid, priority, groupid";

// One archive-list row per event of `source`; %1 = status, %2 = time of archiving,
// %3 = went straight to the archive (never taken).
const char* const archiveListSelect = R"sql(SELECT %4 ev.id, %1, ev.objectnr,
    dbo.Hex(ev.receivernr) + ' - ' + dbo.Hex(ev.linenr) + ' - ' + dbo.Hex(ev.objectnr) + ' - ' + dbo.Hex(ev.groupnr),
    ISNULL(ob.name, ev.ObjectName), ob.Id, ob.address, ob.contract, ev.eventsource,
    CONVERT(VARCHAR, ev.receivedtime, 102), CONVERT(VARCHAR, ev.receivedtime, 108),
    ob.destination, ob.city, ob.phone, ev.groupnr, CAST(ob.notes AS VARCHAR(8000)),
    ev.clasificator + ' ' + ev.eventcode + ' ' + ev.zonenumber, ev.receivername, ev.linename,
    dbo.Hex(ev.receivedlevel), dbo.Hex(ev.retranslatorlevel), dbo.Hex(ev.retranslator),
    CASE WHEN rt.nr > 0 THEN rt.name ELSE dbo.Hex(ev.retranslator) END,
    %2, ev.reactedtime, ev.eventname, ISNULL(re.color, 0), ISNULL(re.backgroundcolor, 16777215),
    %3, ev.playsound, re.sound, ev.relationid, ev.priority, ob.groupid
FROM %5 ev
LEFT JOIN nedu.dbo.objects ob ON ob.Id = ev.objectdbid
LEFT JOIN nedu.dbo.reactions re ON re.id = ev.reactionid
LEFT JOIN nedu.dbo.retranslators rt ON rt.nr = ev.retranslator)sql";

bool archiveListExists(sql::Connection& connection)
{
    // OBJECT_ID gives NULL while the table does not exist. The tempdb.. prefix is needed because
    // temporary tables belong to tempdb, not to the current database.
    const sql::ResultSet rs = connection.queryFirst(
        QStringLiteral("SELECT CASE WHEN OBJECT_ID('tempdb..##archive_events') IS NULL THEN 0 ELSE 1 END AS present"));
    return !rs.isEmpty() && rs.value(0, 0).toInt() == 1;
}

// Takes the limit from the station-wide maxselarchiveevents row, the one without a login, with the
// lowest id if there are several. Values from 0 to 999 are used as they stand. A missing row, text
// that is no number or a value out of range gives 100, so "250" yields 250 while "1000" yields
// 100.
int archiveListSize(sql::Connection& connection)
{
    const sql::ResultSet rs = connection.queryFirst(QStringLiteral(
        "SELECT TOP 1 [text] FROM nedu.dbo.[variables] WHERE [title] = 'maxselarchiveevents' "
        "AND ([login] IS NULL OR [login] = '') ORDER BY [id]"));
    bool ok = false;
    const int n = rs.isEmpty() ? 0 : rs.value(0, 0).toString().trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 999 ? n : 100;
}

// Adds the rows of events still in the main database that match `where` (bound :names).
void addPendingMoves(sql::Connection& connection, const QString& where, const sql::Params& params)
{
    // Without the list there is nothing to keep up to date; manageSelectableArchive has to run
    // first for these additions to take effect.
    if (!archiveListExists(connection))
        return;
    // The rows are written as they will look once archived: status 2 and the current time instead
    // of the event's own values. An event still at status 0 counts as gone straight to the
    // archive.
    const QString select = QString::fromLatin1(archiveListSelect)
                               .arg(QStringLiteral("2"), QStringLiteral("GETDATE()"),
                                    QStringLiteral("CASE WHEN ev.status = 0 THEN 1 ELSE 0 END"), QString(),
                                    QStringLiteral("nedu.dbo.events"));
    // The parentheses around the condition keep an OR in it from bypassing the NOT EXISTS test,
    // which stops an event already listed from being added twice.
    connection.exec(QStringLiteral("INSERT INTO ##archive_events (%1)\n%2\nWHERE (%3) "
                                   "AND NOT EXISTS (SELECT 1 FROM ##archive_events a WHERE a.id_ = ev.id)")
                        .arg(QLatin1String(archiveListColumns), select, where),
                    params);
}

QVariant arg(const QVariantList& args, int i)
{
    return i < args.size() ? args.at(i) : QVariant();
}

// A missing argument and one that does not convert both become 0, so a caller cannot tell them
// from a real 0.
qint64 intArg(const QVariantList& args, int i)
{
    bool ok = false;
    const qint64 n = arg(args, i).toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

void manageSelectableArchive(sql::Connection& connection)
{
    // Emptying an existing table keeps its definition, so the same INSERT works on either path.
    if (archiveListExists(connection))
        connection.exec(QStringLiteral("DELETE FROM ##archive_events"));
    else
        connection.exec(QString::fromLatin1(archiveListTable));
    const int size = archiveListSize(connection);
    const QString select = QString::fromLatin1(archiveListSelect)
                               .arg(QStringLiteral("ev.status"), QStringLiteral("ev.addedtoarchivetime"),
                                    QStringLiteral("CASE WHEN ev.reactedtime IS NULL THEN 1 ELSE 0 END"),
                                    QStringLiteral("TOP (%1)").arg(size), QStringLiteral("nedu_archive.dbo.events"));
    // The ordering decides which rows TOP keeps: the latest archived first, with the higher id
    // winning when two times are equal.
    connection.exec(QStringLiteral("INSERT INTO ##archive_events (%1)\n%2\nORDER BY ev.addedtoarchivetime DESC, ev.id DESC")
                        .arg(QLatin1String(archiveListColumns), select));
}

// Selects by id whatever the event's status, unlike the three variants below, which take only
// events at status 0 and so always mark them as gone straight to the archive.
void toTempTable(sql::Connection& connection, const QVariantList& args)
{
    addPendingMoves(connection, QStringLiteral("ev.id = :id"), {{"id", intArg(args, 0)}});
}

void toTempTableByEvent(sql::Connection& connection, const QVariantList& args)
{
    addPendingMoves(connection,
                    QStringLiteral("ev.status = 0 AND ev.clasificator = :c AND ev.eventcode = :e AND ev.zonenumber = :z"),
                    {{"c", arg(args, 0).toString()}, {"e", arg(args, 1).toString()}, {"z", arg(args, 2).toString()}});
}

void toTempTableByObjId(sql::Connection& connection, const QVariantList& args)
{
    addPendingMoves(connection, QStringLiteral("ev.status = 0 AND ev.objectdbid = :id"), {{"id", intArg(args, 0)}});
}

void toTempTableByObjNum(sql::Connection& connection, const QVariantList& args)
{
    addPendingMoves(connection,
                    QStringLiteral("ev.status = 0 AND ev.receivernr = :rc AND ev.linenr = :ln AND ev.objectnr = :nr "
                                   "AND ev.groupnr = :gr"),
                    {{"rc", intArg(args, 0)}, {"ln", intArg(args, 1)}, {"nr", intArg(args, 2)}, {"gr", intArg(args, 3)}});
}

namespace {

struct TableShape {
    QString name;         // as the schema spells it
    QString identity;     // the AUTOINCREMENT key, empty when none
    QStringList columns;  // every column, in order
};

// The main database's tables as created, read from the schema itself.
const QList<TableShape>& mainTables()
{
    // Parsed once, on first use, and kept for the life of the program, so pointers into the list
    // stay valid. Indexes and triggers fail the head pattern and are skipped. The parsing relies
    // on each column standing on its own indented line below the CREATE TABLE line.
    static const QList<TableShape> tables = [] {
        QList<TableShape> out;
        static const QRegularExpression head(QStringLiteral(R"re(^CREATE TABLE (\w+) \()re"));
        static const QRegularExpression column(QStringLiteral(R"re(^\s+"?(\w+)"?\s+(\w+))re"));
        for (const QString& statement : schemaStatements(Database::Nedu)) {
            const auto m = head.match(statement);
            if (!m.hasMatch())
                continue;
            TableShape shape{m.captured(1), {}, {}};
            for (const QString& line : statement.split(u'\n').mid(1)) {
                const auto c = column.match(line);
                if (!c.hasMatch())
                    continue;
                shape.columns.append(c.captured(1));
                if (line.contains(QLatin1String("AUTOINCREMENT")))
                    shape.identity = c.captured(1);
            }
            out.append(shape);
        }
        return out;
    }();
    return tables;
}

// Accepts a bare, bracketed or qualified name in any letter case. "nedu.dbo.[Objects]" loses its
// brackets, splits into three parts and is looked up as "Objects", while "nedu_archive.dbo.events"
// gives null because its first part is neither nedu nor dbo.
const TableShape* findTable(const QString& name)
{
    QString bare = name.trimmed();
    bare.remove(u'[').remove(u']');
    const QStringList parts = bare.split(u'.');
    bare = parts.last();
    if (parts.size() > 1 && parts.first().compare(QLatin1String("nedu"), Qt::CaseInsensitive) != 0
        && parts.first().compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
        return nullptr;
    for (const TableShape& t : mainTables())
        if (t.name.compare(bare, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The condition comes from the program, never from an operator, but it is still a fragment
// of SQL: one expression, no statement separator, no comment.
bool isSingleExpression(const QString& condition)
{
    // Separators and comment marks count only outside string literals. A doubled quote flips the
    // flag twice and so stays inside the literal: name = 'a;b' passes, whereas an unclosed quote
    // is refused at the end.
    bool quoted = false;
    for (int i = 0; i < condition.size(); ++i) {
        const QChar c = condition.at(i);
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u';' || (c == u'-' && condition.mid(i, 2) == QLatin1String("--"))
                             || (c == u'/' && condition.mid(i, 2) == QLatin1String("/*"))))
            return false;
    }
    return !quoted;
}

} // namespace

// Arguments are the table, the key column, the new key value and an optional condition. Matching
// rows are inserted again into the same table with the key replaced. With columns Id (identity),
// objectid and name, key objectid and target 7, the new rows get objectid 7, the old name and
// fresh ids.
void copyRows(sql::Connection& connection, const QVariantList& args)
{
    const QString tableName = arg(args, 0).toString();
    const QString keyName = arg(args, 1).toString().trimmed();
    const qint64 target = intArg(args, 2);
    const QString condition = arg(args, 3).toString().trimmed();
    const TableShape* table = findTable(tableName);
    if (!table)
        throw StationError(QStringLiteral("CopyRows: unknown table \"%1\"").arg(tableName));
    QString key;
    // The schema's spelling replaces the caller's, so the comparisons with the identity and with
    // each column below can be exact.
    for (const QString& c : table->columns)
        if (c.compare(keyName, Qt::CaseInsensitive) == 0)
            key = c;
    if (key.isEmpty() || key == table->identity)
        throw StationError(QStringLiteral("CopyRows: \"%1\" is no key column of %2").arg(keyName, table->name));
    if (!isSingleExpression(condition))
        throw StationError(QStringLiteral("CopyRows: the condition is not a single expression: %1").arg(condition));

    QStringList copied;
    QStringList values;
    for (const QString& c : table->columns) {
        // Leaving out the identity lets the database number the copies; copying it would collide
        // with the source rows.
        if (c == table->identity)
            continue;
        copied.append(QStringLiteral("[%1]").arg(c));
        values.append(c == key ? QStringLiteral(":target") : QStringLiteral("[%1]").arg(c));
    }
    // All placeholders are filled in one call, so a percent sign in the condition, as in a LIKE
    // pattern, is not taken for another placeholder. An empty condition copies the whole table.
    connection.exec(QStringLiteral("INSERT INTO nedu.dbo.[%1] (%2) SELECT %3 FROM nedu.dbo.[%1] WHERE %4")
                        .arg(table->name, copied.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                             condition.isEmpty() ? QStringLiteral("1 = 1") : condition),
                    {{"target", target}});
}

int isForwardedEventCycle(sql::Connection& connection, const QVariantList& args)
{
    const sql::Params code = {{"c", arg(args, 1).toString()},
                              {"v", arg(args, 2).toString()},
                              {"z", arg(args, 3).toString()}};
    // The object's own description of the code (an exact one, else one whose "_" wildcards
    // match it) tells where that object forwards the event.
    auto next = [&](qint64 object) -> std::optional<qint64> {
        sql::Params params = code;
        params.insert(QStringLiteral("object"), object);
        // The stored columns are the patterns and the event's code is the text tested, so a stored
        // value of "1__" matches "130". Exact descriptions sort first, then the lowest Id decides.
        const sql::ResultSet rs = connection.queryFirst(
            QStringLiteral("SELECT TOP 1 forwardedobjectid FROM nedu.dbo.eventsdescription "
                           "WHERE objectnr = :object AND forward = 'Yes' AND forwardedobjectid IS NOT NULL "
                           "AND :c LIKE clasificator AND :v LIKE value AND :z LIKE zonenr "
                           "ORDER BY CASE WHEN clasificator = :c AND value = :v AND zonenr = :z THEN 0 ELSE 1 END, Id"),
            params);
        if (rs.isEmpty() || rs.value(0, 0).isNull())
            return std::nullopt;
        return rs.value(0, 0).toLongLong();
    };
    // The event code stays the same along the whole chain; only the object changes from step to
    // step. An empty result from next means that the object forwards the event nowhere.
    return forwardingCycle(intArg(args, 0), next);
}

namespace {

const char* const historyColumns =
    "id, receivernr, linenr, objectnr, groupnr, clasificator, eventcode, zonenumber, status, receivedtime, "
    "priority, selectable, reactedtime, reactedby, lockedby, receivername, linename, retranslator, receivedlevel, "
    "retranslatorlevel, reactionid, reactiontype, eventsource, eventname, ObjectName, eventdescid, objectdbid, "
    "relationid, playsound, repeated, Reminder, RemindInMinutes, RemindInHours, RemindFromTime, Remind, "
    "RemindAtTime, action, wasDriverAcquired, addedtoarchivetime";

// The first arg call fills %1 with the columns, leaving %2 to %4, which the later three-argument
// calls fill in ascending order. Each half is limited to the full count because all of the newest
// rows may come from one database.
QString historySql(const QString& count, const QString& match)
{
    // Each database gives its newest rows through its own index before the two are merged.
    const QString part = QStringLiteral("SELECT * FROM (SELECT %1 FROM %2 WHERE %3 "
                                        "ORDER BY receivedtime DESC, id DESC LIMIT %4)")
                             .arg(QLatin1String(historyColumns));
    return QStringLiteral("SELECT * FROM (%1 UNION ALL %2) ORDER BY receivedtime DESC, id DESC LIMIT %3")
        .arg(part.arg(QStringLiteral("main.events"), match, count),
             part.arg(QStringLiteral("nedu_archive.events"), match, count), count);
}

// The parentheses keep an argument that is itself an expression together, whatever operators
// surround it in the query.
QString sqlArg(const QStringList& args, int i)
{
    if (i >= args.size())
        throw StationError(QStringLiteral("events history: argument %1 is missing").arg(i + 1));
    return QStringLiteral("(%1)").arg(args.at(i));
}

} // namespace

// Argument 0 is the row limit, 1 to 4 the object's full number, 5 the repeated flag and 6 the
// relation id. Rows with repeated = 'No' always qualify, so passing 'No' hides repeats and 'Yes'
// shows both kinds.
QString eventsHistorySql(const QStringList& a)
{
    const QString match =
        QStringLiteral("((receivernr = %1 AND linenr = %2 AND objectnr = %3 AND groupnr = %4) OR relationid = %6) "
                       "AND (repeated = %5 OR repeated = 'No')")
            .arg(sqlArg(a, 1), sqlArg(a, 2), sqlArg(a, 3), sqlArg(a, 4), sqlArg(a, 5), sqlArg(a, 6));
    return historySql(sqlArg(a, 0), match);
}

// Same query keyed by the object's database id: argument 1 is that id, 2 the repeated flag and 3
// the relation id.
QString eventsHistoryByDbIdSql(const QStringList& a)
{
    const QString match = QStringLiteral("(objectdbid = %1 OR relationid = %3) AND (repeated = %2 OR repeated = 'No')")
                              .arg(sqlArg(a, 1), sqlArg(a, 2), sqlArg(a, 3));
    return historySql(sqlArg(a, 0), match);
}

} // namespace stationdb::procedures
