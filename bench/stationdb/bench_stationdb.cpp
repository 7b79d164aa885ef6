// Builds (once) a station with 100 000 live and 1 000 000 archived events and times the
// new-events list and the archive move of one event, through the data-access layer (T-SQL,
// translated) and as hand-written SQLite on a bare connection. Prints the ratios.
//
//   bench_stationdb [DIR]     DIR keeps the generated station between runs
#include "BigStation.h"
#include "DeskStatements.h"
#include "Station.h"

#include "sql/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bigstation::archivedEvents;
using bigstation::generate;
using bigstation::liveEvents;
using bigstation::openStation;

// The new-events list in SQLite's own dialect, the same work as the T-SQL text.
const char* const bareNewEvents =
    R"sql(SELECT (SELECT COUNT(*) FROM events WHERE status = 0) AS EvCount_,
    ev.id AS id_, ev.status AS status_, ev.objectnr AS objectnr_,
    printf('%X - %X - %X - %X', ev.receivernr, ev.linenr, ev.objectnr, ev.groupnr) AS objectnr,
    ev.objectname, ob.id AS objectid_,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.address ELSE ob.address END AS address,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.phone ELSE ob.phone END AS phone,
    de.name AS destination, ci.name AS city, rg.name AS region,
    strftime('%Y.%m.%d', ev.receivedtime) AS receiveddate, strftime('%H:%M:%S', ev.receivedtime) AS receivedtime,
    ev.clasificator || ' ' || ev.eventcode || ' ' || ev.zonenumber AS eventcode,
    CASE WHEN rt.nr > 0 THEN rt.name ELSE printf('%X', ev.retranslator) END AS retranslatorname, ev.eventname,
    ifnull(re.color, 0) AS color_, ifnull(re.backgroundcolor, 16777215) AS backgroundcolor_, re.sound AS sound_,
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
LEFT JOIN destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE ob.destination END
LEFT JOIN cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE ob.city END
LEFT JOIN regions rg ON rg.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.region ELSE ob.region END
LEFT JOIN retranslators rt ON rt.nr = ev.retranslator
LEFT JOIN variables ro ON ro.title = 'reminderReactionOverride' AND (ro.login IS NULL OR ro.login = '')
LEFT JOIN reactions re ON re.id = CASE WHEN ev.Reminder = 'Yes' AND ro.text = 'Yes' THEN ro.val1 ELSE ev.reactionid END
LEFT JOIN users lu ON lu.id = ev.holder
ORDER BY locked_, priority_ DESC, ev.receivedtime)sql";

// Bare SQLite needs the schema's collation to read the station; ASCII-blind case folding is
// enough for the benchmark's data.
int foldCompare(void*, int n1, const void* a, int n2, const void* b) {
    const QString x = QString::fromUtf8(static_cast<const char*>(a), n1);
    const QString y = QString::fromUtf8(static_cast<const char*>(b), n2);
    return x.compare(y, Qt::CaseInsensitive);
}

struct Bare {
    sqlite3* db = nullptr;
    explicit Bare(const QString& dir) {
        sqlite3_open(QDir(dir).filePath(QStringLiteral("nedu.db")).toUtf8().constData(), &db);
        sqlite3_create_collation(db, "ORVEX_CI", SQLITE_UTF8, nullptr, foldCompare);
        sqlite3_busy_timeout(db, 5000);
        exec(QStringLiteral("ATTACH DATABASE '%1' AS nedu_archive")
                 .arg(QDir(dir).filePath(QStringLiteral("nedu_archive.db"))));
    }
    ~Bare() { sqlite3_close(db); }
    void exec(const QString& text) {
        sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    int rows(const char* text, qint64 bind) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, text, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare SQLite: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
            sqlite3_bind_int64(st, i, bind);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_value(st, c);
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }
};

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double layer, double bare) {
    std::printf("%-34s layer %9.3f ms   bare SQLite %9.3f ms   ratio %.2f\n", what, layer, bare,
                layer / bare);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    stationdb::registerExtensions();
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    try {
        if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db"))))
            generate(dir);
        sql::Connection c = openStation(dir);
        Bare bare(dir);

        int layerRows = 0;
        int bareRows = 0;
        const double listLayer = medianMs(21, [&] {
            layerRows = c.queryFirst(QString::fromLatin1(deskstatements::newEvents), {{"user", 1}})
                            .rowCount();
        });
        const double listBare = medianMs(21, [&] { bareRows = bare.rows(bareNewEvents, 1); });
        std::printf("new-events list: %d rows through the layer, %d bare\n", layerRows, bareRows);
        report("new-events list", listLayer, listBare);
        // The same SQLite text through the layer's connection: the cost of reading results
        // into the layer's values, apart from translation and the T-SQL functions.
        const double listNative = medianMs(21, [&] {
            c.nativeQuery(QString::fromLatin1(bareNewEvents), {{"user", 1}});
        });
        report("new-events list, SQLite text", listNative, listBare);

        // Each run moves a different taken event, with its notes.
        qint64 next = 3000001;
        const double moveLayer = medianMs(21, [&] {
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
        });
        const double moveBare = medianMs(21, [&] {
            ++next;
            bare.exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO nedu_archive.events (id, "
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
        report("archive move of one event", moveLayer, moveBare);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_stationdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
