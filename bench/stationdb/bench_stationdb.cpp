// Builds (once) a station with 100 000 live and 1 000 000 archived events and times the three
// event lists and the archive move of one event, through the data-access layer (T-SQL,
// translated) and as hand-written SQLite on a bare connection. Layer and bare runs alternate,
// so a busy machine slows both alike; the medians and their ratio are printed, and the
// translator's cached cost as a share of the new-events list.
//
//   bench_stationdb [DIR [OBJECTS LIVE]]     DIR keeps the generated station between runs;
//   OBJECTS more objects and LIVE live events (as many archived) make a station of that size
#include "BigStation.h"
#include "DeskStatements.h"
#include "Station.h"

#include "sql/Connection.h"
#include "sql/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using bigstation::archivedEvents;
using bigstation::generate;
using bigstation::liveEvents;
using bigstation::openStation;

// The lists in SQLite's own dialect, the same work as the T-SQL texts: the columns every list
// row shows, then each list's own.
const std::string rowColumns = R"sql(ev.id AS id_, ev.status AS status_, ev.objectnr AS objectnr_,
    printf('%X - %X - %X - %X', ev.receivernr, ev.linenr, ev.objectnr, ev.groupnr) AS objectnr,
    printf('%X - %X - %X', ev.receivernr, ev.linenr, ev.objectnr) AS objectnr_no_sub_,
    ev.objectname, ob.id AS objectid_,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.address ELSE ob.address END AS address,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.contract ELSE ob.contract END AS contract,
    de.name AS destination, ci.name AS city, rg.name AS region,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.phone ELSE ob.phone END AS phone,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.notes ELSE ob.notes END AS notes,
    ev.eventsource AS eventsource_,
    strftime('%Y.%m.%d', ev.receivedtime) AS receiveddate, strftime('%H:%M:%S', ev.receivedtime) AS receivedtime,
    ev.groupnr AS subgroup, ev.clasificator || ' ' || ev.eventcode || ' ' || ev.zonenumber AS eventcode,
    ev.receivername, ev.linename, printf('%X', ev.receivedlevel) AS receivedlevel,
    printf('%X', ev.retranslatorlevel) AS retranslatorlevel, printf('%X', ev.retranslator) AS retranslatornr,
    CASE WHEN rt.nr > 0 THEN rt.name ELSE printf('%X', ev.retranslator) END AS retranslatorname, ev.eventname,
    ifnull(re.color, 0) AS color_, ifnull(re.backgroundcolor, 16777215) AS backgroundcolor_,
)sql";
const std::string rowJoins =
    R"sql(LEFT JOIN destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE ob.destination END
LEFT JOIN cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE ob.city END
LEFT JOIN regions rg ON rg.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.region ELSE ob.region END
LEFT JOIN retranslators rt ON rt.nr = ev.retranslator
)sql";

const std::string bareNewEventsText =
    "SELECT (SELECT COUNT(*) FROM events WHERE status = 0) AS EvCount_, " + rowColumns +
    R"sql(re.type AS reactiontype_, ev.playsound AS playsound_, re.sound AS sound_,
    lu.username AS LockedBy_, CASE WHEN ev.holder IS NULL THEN 0 ELSE 1 END AS locked_,
    CASE WHEN ev.Reminder = 'Yes' AND ro.text = 'Yes' THEN ifnull(re.priority, ev.priority) ELSE ev.priority END AS priority_,
    ob.objectstate AS objectstatus, ev.relationid AS relationid_, 0 AS AlarmState
FROM (SELECT e.*,
        (SELECT e2.lockedby FROM events e2
         WHERE e2.status IN (1, 3) AND e2.lockedby > 0 AND e2.lockedby <> :user
           AND ((e.relationid IS NOT NULL AND e2.relationid = e.relationid)
                OR (e.relationid IS NULL AND e2.receivernr = e.receivernr AND e2.linenr = e.linenr AND e2.objectnr = e.objectnr))
           AND NOT EXISTS (SELECT 1 FROM variables lv WHERE lv.title = 'lockSingleEvent' AND lv.text = '1') LIMIT 1) AS holder
      FROM events e
      LEFT JOIN objects o ON o.id = e.objectdbid
      JOIN users u ON u.id = :user
      LEFT JOIN usergroups g ON g.id = u.usergroup
      WHERE e.status = 0 AND ifnull(g.donotreceive, 'No') = 'No'
        AND (o.id IS NULL OR u.usergroup = 0 OR o.groupid = 0
             OR EXISTS (SELECT 1 FROM receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = o.groupid))
      ORDER BY e.priority DESC, e.receivedtime LIMIT 100) ev
LEFT JOIN objects ob ON ob.id = ev.objectdbid
LEFT JOIN objects ms ON ms.id = ob.MainSubId
)sql" +
    rowJoins +
    R"sql(LEFT JOIN variables ro ON ro.title = 'reminderReactionOverride' AND (ro.login IS NULL OR ro.login = '')
LEFT JOIN reactions re ON re.id = CASE WHEN ev.Reminder = 'Yes' AND ro.text = 'Yes' THEN ro.val1 ELSE ev.reactionid END
LEFT JOIN users lu ON lu.id = ev.holder
ORDER BY locked_, priority_ DESC, ev.receivedtime)sql";
const char* const bareNewEvents = bareNewEventsText.c_str();

const std::string bareActiveEventsText = "SELECT " + rowColumns + R"sql(lu.username AS LockedBy_,
    CASE WHEN ev.lockedby = :user OR ev.lockedby = 0 THEN 0 ELSE 1 END AS locked_,
    ev.priority AS priority_, ob.objectstate AS objectstatus, ev.relationid AS relationid_, 0 AS AlarmState,
    ev.eventdescid AS descriptionid_, ev.reactedtime, NULL AS driverStatus, lu.username AS lockedby_,
    NULL AS nav2PendingEvent_, NULL AS nav2ActiveEvent_
FROM events ev
LEFT JOIN objects ob ON ob.id = ev.objectdbid
LEFT JOIN objects ms ON ms.id = ob.MainSubId
JOIN users u ON u.id = :user
LEFT JOIN usergroups g ON g.id = u.usergroup
)sql" + rowJoins + R"sql(LEFT JOIN reactions re ON re.id = ev.reactionid
LEFT JOIN users lu ON lu.id = ev.lockedby
WHERE ev.status IN (1, 3) AND ifnull(g.donotreceive, 'No') = 'No'
  AND (ob.id IS NULL OR u.usergroup = 0 OR ob.groupid = 0
       OR EXISTS (SELECT 1 FROM receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = ob.groupid))
ORDER BY locked_, ev.priority DESC, ev.reactedtime)sql";
const char* const bareActiveEvents = bareActiveEventsText.c_str();

// Read from the session's archive-list view, so it runs on the layer's own connection.
const char* const bareArchiveList =
    R"sql(SELECT a.id_, a.status_, a.objectnr_, a.objectnr, a.objectname, a.objectid_,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.address ELSE a.address END AS address,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.contract ELSE a.contract END AS contract,
    a.eventsource_, a.receiveddate, a.receivedtime,
    de.name AS destination, ci.name AS city,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.phone ELSE a.phone END AS phone,
    a.subgroup,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.notes ELSE a.notes_ END AS notes_,
    a.eventcode, a.receivername, a.linename, a.receivedlevel, a.retranslatorlevel, a.retranslatornr,
    a.retranslatorname, a.addedtoarchivetime, a.reactedtime, a.eventname, a.color_, a.backgroundcolor_,
    a.straightToArchive AS straightToArchive_, a.playsound AS playsound_, a.sound AS sound_,
    a.relationid AS relationid_, a.priority AS priority_
FROM temp."##archive_events" a
JOIN variables uo ON uo.title = 'unknownobject' AND (uo.login IS NULL OR uo.login = '')
JOIN users u ON u.id = :user
LEFT JOIN usergroups g ON g.id = u.usergroup
LEFT JOIN objects ob ON ob.id = a.objectid_
LEFT JOIN objects ms ON ms.id = ob.MainSubId
LEFT JOIN cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE a.city END
LEFT JOIN destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE a.destination END
WHERE (a.objectid_ IS NOT NULL OR g.showunknownobjects = 'Yes' OR uo.val1 = 'Yes')
  AND ifnull(g.donotreceive, 'No') = 'No'
  AND a.addedtoarchivetime > :addedtime
  AND (a.objectid_ IS NULL OR u.usergroup = 0 OR a.groupid = 0
       OR EXISTS (SELECT 1 FROM receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = a.groupid))
ORDER BY a.receiveddate, a.receivedtime, a.id_)sql";

// Bare SQLite needs the schema's collation to read the station; SQLite's own ASCII case
// folding (as NOCASE does it) is enough for the benchmark's data and costs the bare side
// nothing the hand-written statement would not pay.
int foldCompare(void*, int n1, const void* a, int n2, const void* b) {
    const int c = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                   std::min(n1, n2));
    return c != 0 ? c : n1 - n2;
}

// Reads every value of a statement's rows the way the program needs them: numbers as numbers,
// texts as texts.
int readRows(sqlite3* db, const char* text, const QList<QPair<const char*, QVariant>>& binds) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare SQLite: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    for (const auto& [name, value] : binds) {
        const int at = sqlite3_bind_parameter_index(st, name);
        if (at <= 0)
            continue;
        if (value.typeId() == QMetaType::QString)
            sqlite3_bind_text(st, at, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(st, at, value.toLongLong());
    }
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                sqlite3_column_text(st, c);
            else
                sqlite3_column_value(st, c);
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

struct Bare {
    sqlite3* db = nullptr;
    // The page cache and memory map are the layer's session's own, so that the two sides
    // differ only in the layer's work.
    Bare(const QString& dir, sql::Connection& session) {
        sqlite3_open(QDir(dir).filePath(QStringLiteral("nedu.db")).toUtf8().constData(), &db);
        sqlite3_create_collation(db, "ORVEX_CI", SQLITE_UTF8, nullptr, foldCompare);
        sqlite3_busy_timeout(db, 5000);
        exec(QStringLiteral("ATTACH DATABASE '%1' AS nedu_archive")
                 .arg(QDir(dir).filePath(QStringLiteral("nedu_archive.db"))));
        for (const char* database : {"main", "nedu_archive"})
            for (const char* pragma : {"cache_size", "mmap_size"}) {
                const QString name =
                    QStringLiteral("%1.%2").arg(QLatin1String(database), QLatin1String(pragma));
                const QVariant value =
                    session.nativeQuery(QStringLiteral("PRAGMA ") + name).value(0).value(0, 0);
                exec(QStringLiteral("PRAGMA %1 = %2").arg(name).arg(value.toLongLong()));
            }
    }
    ~Bare() { sqlite3_close(db); }
    void exec(const QString& text) {
        sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    int rows(const char* text, qint64 user) { return readRows(db, text, {{":user", user}}); }
};

struct Timing {
    double layer = 0, bare = 0;
};

// Medians of alternating runs: on a shared machine a slow spell hits both sides.
Timing interleaved(int runs, const std::function<void()>& layer,
                   const std::function<void()>& bare) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool layerFirst = i % 2 == 0;
            const bool runLayer = (side == 0) == layerFirst;
            QElapsedTimer t;
            t.start();
            (runLayer ? layer : bare)();
            (runLayer ? a : b).push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

void report(const char* what, const Timing& t) {
    std::printf("%-34s layer %9.3f ms   bare SQLite %9.3f ms   ratio %.2f\n", what, t.layer, t.bare,
                t.layer / t.bare);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    stationdb::registerExtensions();
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    try {
        if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db")))) {
            bigstation::Size size;
            if (argc > 3) {
                size.objects = QString::fromLocal8Bit(argv[2]).toInt();
                size.live = QString::fromLocal8Bit(argv[3]).toInt();
                size.archived = size.live;
            }
            generate(dir, size);
        }
        sql::Connection c = openStation(dir);
        Bare bare(dir, c);

        int layerRows = 0;
        int bareRows = 0;
        const QString newEvents = QString::fromLatin1(deskstatements::newEvents);
        const Timing list = interleaved(
            31,
            [&] {
                layerRows = c.queryFirst(newEvents, {{"user", 1}}).rowCount();
            },
            [&] { bareRows = bare.rows(bareNewEvents, 1); });
        std::printf("new-events list: %d rows through the layer, %d bare\n", layerRows, bareRows);
        report("new-events list", list);
        // The same SQLite text through the layer's connection: the cost of reading results
        // into the layer's values, apart from translation and the T-SQL functions.
        report("new-events list, SQLite text",
               interleaved(
                   31,
                   [&] {
                       c.nativeQuery(QString::fromLatin1(bareNewEvents), {{"user", 1}});
                   },
                   [&] { bare.rows(bareNewEvents, 1); }));
        // The translator's part of a list query: looking up the cached translation.
        {
            sql::detail::translate(newEvents);
            QElapsedTimer t;
            t.start();
            const int lookups = 20000;
            for (int i = 0; i < lookups; ++i)
                sql::detail::translate(newEvents);
            const double cachedMs = t.nsecsElapsed() / 1e6 / lookups;
            std::printf("%-34s %9.4f ms   %.3f %% of the new-events list\n", "translator, cached",
                        cachedMs, 100.0 * cachedMs / list.layer);
        }

        const QString activeEvents = QString::fromLatin1(EventListQueries::ActiveEvents);
        const Timing active = interleaved(
            5,
            [&] {
                layerRows = c.queryFirst(activeEvents, {{"user", 1}}).rowCount();
            },
            [&] { bareRows = bare.rows(bareActiveEvents, 1); });
        std::printf("active list: %d rows through the layer, %d bare\n", layerRows, bareRows);
        report("active list", active);
        report("active list, SQLite text",
               interleaved(
                   5,
                   [&] {
                       c.nativeQuery(QString::fromLatin1(bareActiveEvents), {{"user", 1}});
                   },
                   [&] { bare.rows(bareActiveEvents, 1); }));

        // Each run moves a different taken event, with its notes.
        qint64 next = 3000001;
        const Timing move = interleaved(
            21,
            [&] {
                while (c.queryFirst(QStringLiteral("SELECT status FROM events WHERE id = :id"),
                                    {{"id", next}})
                           .value(0, 0)
                           .toInt() == 0)
                    ++next;
                c.exec(QStringLiteral("EXEC ToTempTable :id"), {{"id", next}});
                c.runScript(QString::fromLatin1(deskstatements::moveStart));
                c.exec(QString::fromLatin1(deskstatements::moveEvent),
                       {{"id", next}, {"status", 2}, {"closedby", "bench"}});
                c.exec(QString::fromLatin1(deskstatements::moveCommit));
                c.runScript(QString::fromLatin1(deskstatements::moveEnd));
                ++next;
            },
            [&] {
                ++next;
                bare.exec(
                    QStringLiteral("BEGIN IMMEDIATE; INSERT INTO nedu_archive.events (id, "
                                   "receivernr, linenr, objectnr, clasificator, "
                                   "eventcode, groupnr, zonenumber, receivedtime, priority, "
                                   "reactedtime, receivername, linename, "
                                   "retranslator, receivedlevel, retranslatorlevel, "
                                   "reactiontype, eventsource, eventname, reactionid, "
                                   "repeated, playsound, Reminder, RemindInMinutes, "
                                   "RemindInHours, RemindFromTime, Remind, RemindAtTime, "
                                   "ObjectName, eventdescid, objectdbid, relationid, reactedby, "
                                   "action, wasDriverAcquired, status, "
                                   "selectable, addedtoarchivetime, closedby) SELECT id, "
                                   "receivernr, linenr, objectnr, clasificator, "
                                   "eventcode, groupnr, zonenumber, receivedtime, priority, "
                                   "reactedtime, receivername, linename, "
                                   "retranslator, receivedlevel, retranslatorlevel, "
                                   "reactiontype, eventsource, eventname, reactionid, "
                                   "repeated, playsound, Reminder, RemindInMinutes, "
                                   "RemindInHours, RemindFromTime, Remind, RemindAtTime, "
                                   "ObjectName, eventdescid, objectdbid, relationid, reactedby, "
                                   "action, wasDriverAcquired, 2, 1, "
                                   "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), 'bench' "
                                   "FROM events WHERE id = %1; "
                                   "DELETE FROM events WHERE id = %1; "
                                   "INSERT INTO nedu_archive.eventsnotes (eventid, objectid, "
                                   "note, notetime, UserName, id, ref, type, "
                                   "extraData) SELECT eventid, objectid, note, notetime, "
                                   "UserName, id, ref, type, extraData FROM "
                                   "eventsnotes WHERE eventid = %1; DELETE FROM eventsnotes "
                                   "WHERE eventid = %1; COMMIT;")
                        .arg(next));
            });
        report("archive move of one event", move);

        // The archive list reads the session's list view: its bare twin runs on the same
        // connection after the first run has made the view.
        const QString since = QStringLiteral("2000-01-01 00:00:00.000");
        const QStringList archiveScript =
            QString::fromLatin1(EventListQueries::ArchiveScript).split(QStringLiteral("\nGO\n"));
        auto archiveLayer = [&] {
            c.exec(archiveScript.at(0));
            layerRows =
                c.queryFirst(archiveScript.at(1), {{"user", 1}, {"addedtime", since}}).rowCount();
        };
        archiveLayer();
        sqlite3* session = static_cast<sqlite3*>(c.nativeHandle());
        const Timing archive = interleaved(21, archiveLayer, [&] {
            bareRows = readRows(session, bareArchiveList, {{":user", 1}, {":addedtime", since}});
        });
        std::printf("archive list: %d rows through the layer, %d bare\n", layerRows, bareRows);
        report("archive list", archive);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stationdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
