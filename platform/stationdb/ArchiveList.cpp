// The archive list of the event desk, "##archive_events".
//
// On SQL Server this is one global temporary table shared by every session: the list
// procedure fills it with the newest archived events and the ToTempTable procedures add the
// events each client is about to archive, so every operator sees every operator's moves.
// Temporary objects of the embedded station belong to one session, so here the list is a
// session view: the archive itself from the newest events at build time onwards (so moves
// made by any client or by the server show up), plus the events this session has announced
// with ToTempTable while their move has not reached the archive yet.
#include "Procedures.h"

#include "sql/Connection.h"

namespace stationdb::procedures {

namespace {

// One list row per event of the source; %1 = status, %2 = time of archiving, %3 = went
// straight to the archive (never taken), %4 = source table.
const char* const listSelect =
    R"sql(SELECT ev.id AS id_, %1 AS status_, ev.objectnr AS objectnr_,
    Hex(ev.receivernr) || ' - ' || Hex(ev.linenr) || ' - ' || Hex(ev.objectnr) || ' - ' || Hex(ev.groupnr) AS objectnr,
    ifnull(ob.name, ev.ObjectName) AS objectname, ob.Id AS objectid_, ob.address AS address,
    ob.contract AS contract, ev.eventsource AS eventsource_,
    strftime('%Y.%m.%d', ev.receivedtime) AS receiveddate, strftime('%H:%M:%S', ev.receivedtime) AS receivedtime,
    ob.destination AS destination, ob.city AS city, ob.phone AS phone, ev.groupnr AS subgroup,
    substr(ob.notes, 1, 8000) AS notes_,
    ev.clasificator || ' ' || ev.eventcode || ' ' || ev.zonenumber AS eventcode,
    ev.receivername AS receivername, ev.linename AS linename, Hex(ev.receivedlevel) AS receivedlevel,
    Hex(ev.retranslatorlevel) AS retranslatorlevel, Hex(ev.retranslator) AS retranslatornr,
    CASE WHEN rt.nr > 0 THEN rt.name ELSE Hex(ev.retranslator) END AS retranslatorname,
    %2 AS addedtoarchivetime, ev.reactedtime AS reactedtime, ev.eventname AS eventname,
    ifnull(re.color, 0) AS color_, ifnull(re.backgroundcolor, 16777215) AS backgroundcolor_,
    %3 AS straightToArchive, ev.playsound AS playsound, re.sound AS sound, ev.relationid AS relationid,
    ev.priority AS priority, ob.groupid AS groupid
FROM %4 ev
LEFT JOIN main.objects ob ON ob.Id = ev.objectdbid
LEFT JOIN main.reactions re ON re.id = ev.reactionid
LEFT JOIN main.retranslators rt ON rt.nr = ev.retranslator)sql";

const char* const pendingTable = "archive_events_pending";

QString quoted(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

bool listExists(sql::Connection& connection) {
    return !connection
                .nativeQuery(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'view' "
                                            "AND name = '##archive_events'"))
                .value(0)
                .isEmpty();
}

int listSize(sql::Connection& connection) {
    const sql::ResultSet rs =
        connection
            .nativeQuery(QStringLiteral("SELECT text FROM main.variables WHERE title = "
                                        "'maxselarchiveevents' COLLATE ORVEX_CI "
                                        "AND (login IS NULL OR login = '') ORDER BY id LIMIT 1"))
            .value(0);
    bool ok = false;
    const int n = rs.isEmpty() ? 0 : rs.value(0, 0).toString().trimmed().toInt(&ok);
    return ok && n >= 0 && n <= 999 ? n : 100;
}

// The receive time of the oldest event the list starts with.
QString listStart(sql::Connection& connection, int size) {
    if (size == 0)
        return connection
            .nativeQuery(QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"))
            .value(0)
            .value(0, 0)
            .toString();
    const sql::ResultSet rs =
        connection
            .nativeQuery(
                QStringLiteral("SELECT addedtoarchivetime FROM nedu_archive.events WHERE "
                               "addedtoarchivetime IS NOT NULL ORDER BY addedtoarchivetime "
                               "DESC LIMIT 1 OFFSET :skip"),
                {{"skip", size - 1}})
            .value(0);
    return rs.isEmpty() ? QString() : rs.value(0, 0).toString();
}

// Announces the events of the main database matching `where` as archived.
void addPending(sql::Connection& connection, const QString& where, const sql::Params& params) {
    if (!listExists(connection))
        return;
    const QString select =
        QString::fromLatin1(listSelect)
            .arg(QStringLiteral("2"),
                 QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"),
                 QStringLiteral("CASE WHEN ev.status = 0 THEN 1 ELSE 0 END"),
                 QStringLiteral("main.events"));
    connection.nativeQuery(QStringLiteral("INSERT INTO temp.%1 %2\nWHERE (%3) AND NOT EXISTS "
                                          "(SELECT 1 FROM temp.%1 p WHERE p.id_ = ev.id)")
                               .arg(QLatin1String(pendingTable), select, where),
                           params);
}

QVariant arg(const QVariantList& args, int i) {
    return i < args.size() ? args.at(i) : QVariant();
}

qint64 intArg(const QVariantList& args, int i) {
    bool ok = false;
    const qint64 n = arg(args, i).toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

void manageSelectableArchive(sql::Connection& connection) {
    const QString start = listStart(connection, listSize(connection));
    const QString archived =
        QString::fromLatin1(listSelect)
            .arg(QStringLiteral("ev.status"), QStringLiteral("ev.addedtoarchivetime"),
                 QStringLiteral("CASE WHEN ev.reactedtime IS NULL THEN 1 ELSE 0 END"),
                 QStringLiteral("nedu_archive.events"));
    connection.nativeQuery(QStringLiteral("DROP VIEW IF EXISTS temp.\"##archive_events\""));
    connection.nativeQuery(
        QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(pendingTable)));
    connection.nativeQuery(
        QStringLiteral("CREATE TEMP TABLE %1 AS %2 WHERE 0")
            .arg(QLatin1String(pendingTable),
                 QString::fromLatin1(listSelect)
                     .arg(QStringLiteral("2"), QStringLiteral("ev.addedtoarchivetime"),
                          QStringLiteral("0"), QStringLiteral("main.events"))));
    // A pending event leaves the view's second part as soon as its move reaches the archive.
    connection.nativeQuery(
        QStringLiteral(
            "CREATE TEMP VIEW \"##archive_events\" AS %1\nWHERE ev.addedtoarchivetime >= %2\n"
            "UNION ALL SELECT * FROM temp.%3 p WHERE NOT EXISTS "
            "(SELECT 1 FROM nedu_archive.events a WHERE a.id = p.id_)")
            .arg(archived, start.isEmpty() ? QStringLiteral("''") : quoted(start),
                 QLatin1String(pendingTable)));
}

void toTempTable(sql::Connection& connection, const QVariantList& args) {
    addPending(connection, QStringLiteral("ev.id = :id"), {{"id", intArg(args, 0)}});
}

void toTempTableByEvent(sql::Connection& connection, const QVariantList& args) {
    addPending(connection,
               QStringLiteral("ev.status = 0 AND ev.clasificator = :c AND ev.eventcode = :e AND "
                              "ev.zonenumber = :z"),
               {{"c", arg(args, 0).toString()},
                {"e", arg(args, 1).toString()},
                {"z", arg(args, 2).toString()}});
}

void toTempTableByObjId(sql::Connection& connection, const QVariantList& args) {
    addPending(connection, QStringLiteral("ev.status = 0 AND ev.objectdbid = :id"),
               {{"id", intArg(args, 0)}});
}

void toTempTableByObjNum(sql::Connection& connection, const QVariantList& args) {
    addPending(
        connection,
        QStringLiteral(
            "ev.status = 0 AND ev.receivernr = :rc AND ev.linenr = :ln AND ev.objectnr = :nr "
            "AND ev.groupnr = :gr"),
        {{"rc", intArg(args, 0)},
         {"ln", intArg(args, 1)},
         {"nr", intArg(args, 2)},
         {"gr", intArg(args, 3)}});
}

} // namespace stationdb::procedures
