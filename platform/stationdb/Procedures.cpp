/*
 * Copies rows within a table and tests event forwarding for a cycle on a connection, and builds
 * the SELECT text that replaces a call of the event history functions. Row copying checks table
 * and key names against shapes parsed once from the schema script, so the names in its SQL come
 * from the schema, and it binds the target id as a parameter. The cycle test supplies a database
 * lookup for one step and leaves the walk to forwardingCycle(). The history builders run nothing:
 * they take SQL text for their arguments and return SQL text.
 */
#include "Procedures.h"

#include "Functions.h"
#include "Schema.h"
#include "Runtime.h"

#include "sql/Connection.h"
#include "sql/Extensions.h"

#include <QRegularExpression>

namespace stationdb::procedures {

namespace {

QVariant arg(const QVariantList& args, int i) {
    return i < args.size() ? args.at(i) : QVariant();
}

qint64 intArg(const QVariantList& args, int i) {
    bool ok = false;
    const qint64 n = arg(args, i).toLongLong(&ok);
    return ok ? n : 0;
}

struct TableShape {
    QString name;        // as the schema spells it
    QString identity;    // the AUTOINCREMENT key, empty when none
    QStringList columns; // every column, in order
};

// The main database's tables as created, read from the schema itself.
const QList<TableShape>& mainTables() {
    // Built on first use and not changed afterwards, so the pointers findTable() returns stay
    // valid while the program runs.
    static const QList<TableShape> tables = [] {
        QList<TableShape> out;
        static const QRegularExpression head(QStringLiteral(R"re(^CREATE TABLE (\w+) \()re"));
        // This reads the layout of the script, not SQL in general: a column must stand on its own
        // indented line below the CREATE TABLE line, as a name followed by another word. A column
        // written on the first line would be missing from the copies.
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

const TableShape* findTable(const QString& name) {
    QString bare = name.trimmed();
    bare.remove(u'[').remove(u']');
    const QStringList parts = bare.split(u'.');
    bare = parts.last();
    // "[dbo].[Objects]" and "nedu.dbo.objects" are both looked up as objects, while
    // "nedu_archive.dbo.events" is refused here because its first part names another database.
    if (parts.size() > 1 &&
        parts.first().compare(QLatin1String("nedu"), Qt::CaseInsensitive) != 0 &&
        parts.first().compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
        return nullptr;
    for (const TableShape& t : mainTables())
        if (t.name.compare(bare, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The condition comes from the program, never from an operator, but it is still a fragment
// of SQL: one expression, no statement separator, no comment.
bool isSingleExpression(const QString& condition) {
    bool quoted = false;
    for (int i = 0; i < condition.size(); ++i) {
        const QChar c = condition.at(i);
        // A doubled quote inside a literal flips the flag twice and leaves it as it was, so
        // 'a'';b' counts as one literal and its semicolon is accepted.
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted &&
                 (c == u';' || (c == u'-' && condition.mid(i, 2) == QLatin1String("--")) ||
                  (c == u'/' && condition.mid(i, 2) == QLatin1String("/*"))))
            return false;
    }
    // A literal still open at the end would take in whatever SQL follows the condition.
    return !quoted;
}

} // namespace

void copyRows(sql::Connection& connection, const QVariantList& args) {
    const QString tableName = arg(args, 0).toString();
    const QString keyName = arg(args, 1).toString().trimmed();
    const qint64 target = intArg(args, 2);
    const QString condition = arg(args, 3).toString().trimmed();
    const TableShape* table = findTable(tableName);
    if (!table)
        throw StationError(QStringLiteral("CopyRows: unknown table \"%1\"").arg(tableName));
    QString key;
    // The schema's own spelling is kept, so the exact comparisons with the identity and with each
    // column below work whatever case the caller used.
    for (const QString& c : table->columns)
        if (c.compare(keyName, Qt::CaseInsensitive) == 0)
            key = c;
    // The identity is left out of the insert, so as the key column it would never receive the
    // target id.
    if (key.isEmpty() || key == table->identity)
        throw StationError(
            QStringLiteral("CopyRows: \"%1\" is no key column of %2").arg(keyName, table->name));
    if (!isSingleExpression(condition))
        throw StationError(QStringLiteral("CopyRows: the condition is not a single expression: %1")
                               .arg(condition));

    QStringList copied;
    QStringList values;
    // Both lists grow together, because the insert pairs them by position; only the key takes the
    // bound target in place of its old value.
    for (const QString& c : table->columns) {
        if (c == table->identity)
            continue;
        copied.append(QStringLiteral("[%1]").arg(c));
        values.append(c == key ? QStringLiteral(":target") : QStringLiteral("[%1]").arg(c));
    }
    // One arg() call puts in all four texts, so a "%1" inside the condition is not replaced in
    // turn. An empty condition copies every row of the table.
    connection.exec(
        QStringLiteral("INSERT INTO nedu.dbo.[%1] (%2) SELECT %3 FROM nedu.dbo.[%1] WHERE %4")
            .arg(table->name, copied.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                 condition.isEmpty() ? QStringLiteral("1 = 1") : condition),
        {{"target", target}});
}

int isForwardedEventCycle(sql::Connection& connection, const QVariantList& args) {
    // The code stays the same along the whole chain; only the object parameter changes from step
    // to step.
    const sql::Params code = {{"c", arg(args, 1).toString()},
                              {"v", arg(args, 2).toString()},
                              {"z", arg(args, 3).toString()}};
    // Where an object row forwards the code: its own description of it (or the main
    // subgroup's, when the row shares the main subgroup's events), else its template's; an
    // exact description before one whose "_" wildcards match the code.
    auto next = [&](qint64 object) -> std::optional<qint64> {
        sql::Params params = code;
        params.insert(QStringLiteral("object"), object);
        // ISNULL(m.Id, o.Id) yields the main subgroup when the second join finds one, else the
        // object itself. In each LIKE the code is the tested text and the description the pattern.
        // Ownership sorts before exactness, so an object's own description with wildcards wins
        // over an exact one of its template; the lowest Id settles any remaining tie.
        const sql::ResultSet rs = connection.queryFirst(
            QStringLiteral(
                "SELECT TOP 1 d.forwardedobjectid FROM nedu.dbo.objects o "
                "LEFT JOIN nedu.dbo.objects m ON m.Id = o.MainSubId AND o.MainSubEvents = 'Yes' "
                "JOIN nedu.dbo.eventsdescription d ON d.objectnr = ISNULL(m.Id, o.Id) "
                "OR (d.exampleid = ISNULL(m.assignedeventexampleid, o.assignedeventexampleid) "
                "AND ISNULL(m.useeventexample, o.useeventexample) = 'Yes' AND d.exampleid <> -1) "
                "WHERE o.Id = :object AND d.forward = 'Yes' AND d.forwardedobjectid IS NOT NULL "
                "AND :c LIKE d.clasificator AND :v LIKE d.value AND :z LIKE d.zonenr "
                "ORDER BY CASE WHEN d.objectnr = ISNULL(m.Id, o.Id) THEN 0 ELSE 1 END, "
                "CASE WHEN d.clasificator = :c AND d.value = :v AND d.zonenr = :z THEN 0 ELSE 1 "
                "END, d.Id"),
            params);
        // Without a matching description the chain ends here, and forwardingCycle() returns 0.
        if (rs.isEmpty() || rs.value(0, 0).isNull())
            return std::nullopt;
        return rs.value(0, 0).toLongLong();
    };
    return forwardingCycle(intArg(args, 0), next);
}

namespace {

// Both databases are read with this one list, because UNION ALL pairs columns by position and must
// not depend on the column order of either table.
const char* const historyColumns = "id, receivernr, linenr, objectnr, groupnr, clasificator, "
                                   "eventcode, zonenumber, status, receivedtime, "
                                   "priority, selectable, reactedtime, reactedby, lockedby, "
                                   "receivername, linename, retranslator, receivedlevel, "
                                   "retranslatorlevel, reactionid, reactiontype, eventsource, "
                                   "eventname, ObjectName, eventdescid, objectdbid, "
                                   "relationid, playsound, repeated, Reminder, RemindInMinutes, "
                                   "RemindInHours, RemindFromTime, Remind, "
                                   "RemindAtTime, action, wasDriverAcquired, addedtoarchivetime";

QString historySql(const QString& count, const QString& match) {
    // Each database gives its newest rows through its own index before the two are merged.
    const QString part = QStringLiteral("SELECT * FROM (SELECT %1 FROM %2 WHERE %3 "
                                        "ORDER BY receivedtime DESC, id DESC LIMIT %4)")
                             .arg(QLatin1String(historyColumns));
    // With a count of 50 each part gives at most its 50 newest rows, and the newest 50 of those
    // are the newest overall. Each part sits in a SELECT of its own because SQLite takes ORDER BY
    // and LIMIT only at the end of a compound select. The id orders events received at the same
    // time.
    return QStringLiteral(
               "SELECT * FROM (%1 UNION ALL %2) ORDER BY receivedtime DESC, id DESC LIMIT %3")
        .arg(part.arg(QStringLiteral("main.events"), match, count),
             part.arg(QStringLiteral("nedu_archive.events"), match, count), count);
}

QString sqlArg(const QStringList& args, int i) {
    if (i >= args.size())
        throw StationError(QStringLiteral("events history: argument %1 is missing").arg(i + 1));
    // The parentheses keep an argument such as "1 + 2" a single operand wherever it is placed.
    return QStringLiteral("(%1)").arg(args.at(i));
}

} // namespace

QString eventsHistorySql(const QStringList& a) {
    // An event matches by its object numbers or by its relation id. Unrepeated events pass the
    // last test whatever the argument is: 'No' gives only those, and another value adds the events
    // that carry it.
    const QString match = QStringLiteral("((receivernr = %1 AND linenr = %2 AND objectnr = %3 AND "
                                         "groupnr = %4) OR relationid = %6) "
                                         "AND (repeated = %5 OR repeated = 'No')")
                              .arg(sqlArg(a, 1), sqlArg(a, 2), sqlArg(a, 3), sqlArg(a, 4),
                                   sqlArg(a, 5), sqlArg(a, 6));
    return historySql(sqlArg(a, 0), match);
}

QString eventsHistoryByDbIdSql(const QStringList& a) {
    // The placeholder numbers follow the argument order (object row, repeated, relation id), not
    // their order in the text.
    const QString match =
        QStringLiteral(
            "(objectdbid = %1 OR relationid = %3) AND (repeated = %2 OR repeated = 'No')")
            .arg(sqlArg(a, 1), sqlArg(a, 2), sqlArg(a, 3));
    return historySql(sqlArg(a, 0), match);
}

} // namespace stationdb::procedures
