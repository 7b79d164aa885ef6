// Builds (once) a station with 1000 objects in ten groups of 100 and a monthly archive of
// 1 000 000 events in January 2024, then times the event report's statement for January:
// for one object (about 1000 lines) and for a group of 100 objects (about 100 000 lines).
// Each is run through the data-access layer (translated T-SQL, bound values, every row read)
// and as the same translated statement stepped on the session's bare SQLite handle. Then the
// memory the client holds for 100 000 result rows, as the report's data source keeps them.
//
//   bench_event_report [DIR]     DIR keeps the generated station between runs
#include "BenchStation.h"
#include "PrepareReportData.h"
#include "Station.h"

#include "report/DataSource.h"
#include "stationdb/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using benchstation::bareRows;
using benchstation::bestOf;
using benchstation::settingsOf;

constexpr int objectCount = 1000;
constexpr int eventCount = 1000000;

void generate(const QString& dir) {
    std::printf("generating %d objects and %d archived events in %s ...\n", objectCount, eventCount,
                qPrintable(dir));
    benchstation::makeStation(dir, /*demo=*/false);
    {
        sql::Connection c(settingsOf(dir));
        c.nativeQuery(QStringLiteral("BEGIN"));
        c.nativeQuery(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, mainsubgroup, "
                "relationid, groupid, name, address, contract, city) "
                "SELECT 1000 + i, printf('%02X', i % 200), printf('%X', i % 16), i, 0, 'Yes', "
                "1000 + i, 1 + i % 10, 'Objektas Nr. ' || i, 'Gedimino pr. ' || (i % 90), "
                "'S-' || i, NULL FROM n")
                .arg(objectCount));
        c.nativeQuery(QStringLiteral("INSERT INTO reactions (id, name) VALUES (1, 'Burglary'), "
                                     "(2, 'Test')"));
        c.nativeQuery(QStringLiteral("COMMIT"));
    }
    sql::Connection a(settingsOf(dir, QStringLiteral("nedu_archive_202401")));
    for (const QString& statement :
         stationdb::schemaStatements(stationdb::Database::MonthlyArchive))
        a.nativeQuery(statement);
    a.nativeQuery(QStringLiteral("BEGIN"));
    // Two events a second... spread over the month, each object in turn.
    a.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, clasificator, "
            "eventcode, zonenumber, status, receivedtime, eventname, ObjectName, objectdbid, "
            "relationid, reactionid, eventdescid, reactiontype, repeated, reactedtime, "
            "reactedby, retranslator, receivedlevel, retranslatorlevel, closedby, "
            "addedtoarchivetime) "
            "SELECT i, (i % %2 + 1) % 200, (i % %2 + 1) % 16, i % %2 + 1, 0, 'E', "
            "CAST(100 + i % 7 AS TEXT), '001', 2, "
            "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 00:00:00', '+' || (i * 2) || ' seconds'), "
            "CASE i % 7 WHEN 0 THEN 'Testas' ELSE 'Įsilaužimas' END, 'Objektas Nr. ' || (i % %2 "
            "+ 1), 1000 + i % %2 + 1, 1000 + i % %2 + 1, 1 + i % 2, 1, 1, 'No', "
            "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 00:01:00', '+' || (i * 2) || ' seconds'), "
            "'operator', 0, 10, 0, 'operator', "
            "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 00:05:00', '+' || (i * 2) || ' seconds') "
            "FROM n")
            .arg(eventCount)
            .arg(objectCount));
    a.nativeQuery(QStringLiteral("COMMIT"));
    a.nativeQuery(QStringLiteral("ANALYZE"));
}

QList<TReportField> fields() {
    return {{QStringLiteral("receiveddaterpt"), 10}, {QStringLiteral("receivedtimerpt"), 8},
            {QStringLiteral("objectnrrpt"), 12},     {QStringLiteral("objectnamerpt"), 20},
            {QStringLiteral("eventcoderpt"), 9},     {QStringLiteral("eventnamerpt"), 20}};
}

TEventReportCriteria january(sql::Connection& c) {
    TEventReportCriteria criteria;
    criteria.DateFrom = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    criteria.DateTo = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59));
    criteria.CurrentUserId = 1;
    criteria.ArchiveDatabases = ListArchiveDatabases(c);
    return criteria;
}

void measure(sql::Connection& c, const char* title, const TEventReportCriteria& criteria) {
    TPrepareReportData builder;
    builder.Prepare(criteria, fields(), {});
    int layerRows = 0, bare = 0;
    const double layer = bestOf(
        3, [&] { return c.queryFirst(builder.Query, builder.Params).rowCount(); }, &layerRows);
    const double raw = bestOf(
        3, [&] { return bareRows(c, builder.Query, builder.Params); }, &bare);
    std::printf("%-22s rows %7d/%7d   layer %9.1f ms   bare %9.1f ms   ratio %.2f\n", title,
                layerRows, bare, layer, raw, layer / raw);
}

// Resident memory of the process in bytes (0 where it cannot be read).
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * 4096 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu_archive_202401.db"))))
        generate(dir);
    sql::Connection c(settingsOf(dir));
    // The administrator's user group may see every object here.
    c.exec(QStringLiteral("DELETE FROM permissions WHERE groupid = 0 AND func = 19"));
    c.exec(QStringLiteral("INSERT INTO permissions (groupid, func) VALUES (0, 19)"));

    TEventReportCriteria one = january(c);
    one.ObjectsGridHasRows = true;
    one.SelectedObjects = {{1500, 0}};
    measure(c, "one object", one);

    TEventReportCriteria group = january(c);
    group.AllObjects = true;
    group.GroupCondition = QStringLiteral("ob.groupid like '5'");
    measure(c, "group of 100 objects", group);

    // What the report keeps of 100 000 lines: its data source holds every row read.
    TPrepareReportData builder;
    builder.Prepare(group, fields(), {});
    const qint64 before = residentBytes();
    int rows = 0;
    {
        report::SqlSource source(c, builder.Query, builder.Params);
        source.open();
        rows = source.rowCount();
        const qint64 held = residentBytes() - before;
        std::printf("memory for %d result rows: %.1f MiB resident (%.0f bytes a row)\n", rows,
                    held / 1048576.0, rows ? double(held) / rows : 0.0);
    }
    return 0;
}
