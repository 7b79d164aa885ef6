#pragma once

// A large embedded station for the benchmarks: 100 000 live and 1 000 000 archived events
// spread over the demo station's objects; 5 % of the live ones new, the rest in handling.
#include "Station.h"

#include "sql/Connection.h"

#include <QString>

#include <cstdio>

namespace bigstation {

inline constexpr int liveEvents = 100000;
inline constexpr int archivedEvents = 1000000;

inline sql::Connection openStation(const QString& dir) {
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + dir;
    settings.name = QStringLiteral("bench");
    return sql::Connection(settings);
}

inline void generate(const QString& dir) {
    std::printf("generating %d live and %d archived events in %s ...\n", liveEvents, archivedEvents,
                qPrintable(dir));
    stationdb::CreateOptions options;
    options.demo = true;
    options.force = true;
    options.adminPassword = QStringLiteral("bench");
    stationdb::createStation(dir, options);
    sql::Connection c = openStation(dir);
    // Events spread over the demo objects; 5 % of the live ones new, the rest in handling.
    const QString columns =
        QStringLiteral("(id, receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
                       "zonenumber, status, receivedtime, "
                       "priority, selectable, lockedby, receivername, linename, reactionid, "
                       "eventname, ObjectName, objectdbid, "
                       "relationid, playsound, repeated, Reminder%1)");
    const QString select =
        QStringLiteral("SELECT %1 + n.i, 1, 1, o.objectid, o.subgroup, 'E', '130', '001', %2, "
                       "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime', '-' || ((%3 - n.i) * %4) "
                       "|| ' seconds'), "
                       "n.i % 100, 0, %5, 'Receiver 1', 'Line 1', 1 + n.i % 7, 'Burglary alarm', "
                       "o.name, o.Id, o.relationid, "
                       "'Yes', 'No', 'No'%6 FROM n JOIN objects o ON o.Id = 1 + n.i % (SELECT "
                       "COUNT(*) FROM objects)");
    c.nativeQuery(QStringLiteral("BEGIN"));
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO nedu_archive.events %2 %3")
            .arg(archivedEvents)
            .arg(columns.arg(QStringLiteral(", addedtoarchivetime, closedby")),
                 select.arg(
                     QStringLiteral("1000000"), QStringLiteral("2"),
                     QString::number(archivedEvents), QStringLiteral("2"), QStringLiteral("0"),
                     QStringLiteral(", strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime', '-' || "
                                    "((1000000 - n.i) * 2) || ' seconds'), 'operator'"))));
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO main.events %2 %3")
            .arg(liveEvents)
            .arg(columns.arg(QString()),
                 select.arg(QStringLiteral("3000000"),
                            QStringLiteral(
                                "CASE WHEN n.i % 20 = 0 THEN 0 WHEN n.i % 2 = 0 THEN 1 ELSE 3 END"),
                            QString::number(liveEvents), QStringLiteral("1"),
                            QStringLiteral("CASE WHEN n.i % 20 = 0 THEN 0 ELSE 1 + n.i % 2 END"),
                            QString())));
    c.nativeQuery(QStringLiteral("COMMIT"));
    c.nativeQuery(QStringLiteral("ANALYZE"));
}

} // namespace bigstation
