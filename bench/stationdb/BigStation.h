#pragma once

// A large embedded station for the benchmarks: 100 000 live and 1 000 000 archived events
// spread over the demo station's objects; 5 % of the live ones new, the rest in handling. On
// request more objects first (each with the demo objects' event descriptions and a contact),
// all in the groups the operators receive, so their alarms reach the operators' lists.
#include "BenchStation.h"
#include "Station.h"

#include "sql/Connection.h"

#include <QString>

#include <cstdio>

namespace bigstation {

inline constexpr int liveEvents = 100000;
inline constexpr int archivedEvents = 1000000;

struct Size {
    int objects = 0; // added to the demo station's objects
    int live = liveEvents;
    int archived = archivedEvents;
};

using benchstation::openStation;

// Objects numbered on receiver 2 (the demo's are on receiver 1), half in each of the first two
// object groups, each with the event descriptions of the demo's first object and one contact.
// They come without an audit trail: nobody edited them (the trail would be a gigabyte).
inline void addObjects(sql::Connection& c, int count) {
    // The audit triggers on inserts step aside meanwhile (the caller's transaction keeps them).
    const sql::ResultSet triggers =
        c.nativeQuery(
             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                            "AND name IN ('objects_log_insert', 'objecttypes_log_insert', "
                            "'corresppersons_log_insert', 'eventsdescription_log_insert')"))
            .value(0);
    for (int i = 0; i < triggers.rowCount(); ++i)
        c.nativeQuery(QStringLiteral("DROP TRIGGER ") + triggers.value(i, 0).toString());
    const qint64 before = c.nativeQuery(QStringLiteral("SELECT IFNULL(MAX(Id), 0) FROM objects"))
                              .value(0)
                              .value(0, 0)
                              .toLongLong();
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO objects (receivernr, linenr, objectid, subgroup, mainsubgroup, groupid, "
            "obdindx, name, address, phone, contract, city, street, region, destination, latitude, "
            "longitude, reacttoeachevent, testtype, firsttest, timesperday, tolerance, "
            "objectstate, objectstatus, MainSubInfo, MainSubPersons, MainSubEvents) "
            "SELECT '2', '1', 4096 + n.i, 0, 'Yes', 1 + n.i % 2, '2-1-' || (4096 + n.i) || '-0', "
            "'Objektas ' || n.i, 'Gedimino pr. ' || (1 + n.i % 300), "
            "'+3706' || (1000000 + n.i * 7919 % 9000000), 'S-' || (10000 + n.i), 1 + n.i % 5, "
            "1 + n.i % 8, 1 + n.i % 3, 1 + n.i % 3, 54.6 + (n.i % 2000) / 10000.0, "
            "25.15 + (n.i % 3000) / 10000.0, 0, 1, '08:00:00', 1, 30, n.i % 3, 1, 'No', 'No', "
            "'No' FROM n")
            .arg(count));
    const QString added = QStringLiteral("Id > %1").arg(before);
    c.nativeQuery(QStringLiteral("UPDATE objects SET relationid = Id WHERE ") + added);
    c.nativeQuery(QStringLiteral("INSERT INTO objecttypes (objectid, typeid) SELECT Id, 1 + Id % 4 "
                                 "FROM objects WHERE ") +
                  added);
    c.nativeQuery(QStringLiteral("INSERT INTO corresppersons (objectid, phone, name, position, "
                                 "personid, SendSMS, SendMail, category) SELECT Id, "
                                 "'+3706' || (2000000 + Id * 104729 % 7000000), 'Savininkas ' || "
                                 "Id, 1, 1, 'Yes', 'No', 1 FROM objects WHERE ") +
                  added);
    c.nativeQuery(
        QStringLiteral(
            "INSERT INTO eventsdescription (objectnr, exampleid, name, clasificator, value, "
            "zonenr, window, sound, reaction, relationID, isRestoreEvent) SELECT o.Id, "
            "d.exampleid, d.name, d.clasificator, d.value, d.zonenr, d.window, d.sound, "
            "d.reaction, d.relationID, d.isRestoreEvent FROM objects o JOIN eventsdescription d "
            "ON d.objectnr = (SELECT MIN(objectnr) FROM eventsdescription WHERE objectnr > 0) "
            "WHERE o.") +
        added);
    for (int i = 0; i < triggers.rowCount(); ++i)
        c.nativeQuery(triggers.value(i, 1).toString());
}

inline void generate(const QString& dir, const Size& size = {}) {
    std::printf("generating %d more objects, %d live and %d archived events in %s ...\n",
                size.objects, size.live, size.archived, qPrintable(dir));
    benchstation::makeStation(dir, /*demo=*/true);
    sql::Connection c = openStation(dir);
    c.nativeQuery(QStringLiteral("BEGIN"));
    if (size.objects > 0)
        addObjects(c, size.objects);
    c.nativeQuery(QStringLiteral("COMMIT"));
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
            .arg(size.archived)
            .arg(columns.arg(QStringLiteral(", addedtoarchivetime, closedby")),
                 select.arg(
                     QStringLiteral("1000000"), QStringLiteral("2"), QString::number(size.archived),
                     QStringLiteral("2"), QStringLiteral("0"),
                     QStringLiteral(", strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime', '-' || "
                                    "((1000000 - n.i) * 2) || ' seconds'), 'operator'"))));
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO main.events %2 %3")
            .arg(size.live)
            .arg(columns.arg(QString()),
                 select.arg(QStringLiteral("3000000"),
                            QStringLiteral(
                                "CASE WHEN n.i % 20 = 0 THEN 0 WHEN n.i % 2 = 0 THEN 1 ELSE 3 END"),
                            QString::number(size.live), QStringLiteral("1"),
                            QStringLiteral("CASE WHEN n.i % 20 = 0 THEN 0 ELSE 1 + n.i % 2 END"),
                            QString())));
    c.nativeQuery(QStringLiteral("COMMIT"));
    c.nativeQuery(QStringLiteral("ANALYZE"));
    // The program never analyses its station. An ANALYZE taken while no object is locked tells
    // SQLite that one lock holder's objects are all objects, and the card's freeing of its own
    // locks then scans the table; leave the lock index without statistics, as the program has it.
    c.nativeQuery(QStringLiteral("DELETE FROM sqlite_stat1 WHERE idx = 'ix_objects_locked'"));
    c.nativeQuery(QStringLiteral("ANALYZE sqlite_schema"));
}

} // namespace bigstation
