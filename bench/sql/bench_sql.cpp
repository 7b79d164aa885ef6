// Times the data-access layer's hot paths against bare SQLite doing the same work:
// translating a statement (cached and not), and a typical event-list query (joins, TOP,
// ORDER BY) on a generated station; then the same list without TOP (every third event), read
// whole, timed on the clock and in the thread's processor time (which a busy machine disturbs
// less).
#include "sql/Connection.h"
#include "sql/Extensions.h"
#include "sql/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <vector>

namespace {

// Written in the SQL Server dialect that the layer has to translate. It must ask for the same rows
// as bareEventList, since main compares the row counts of the two. The text "TOP(200) ", with its
// trailing space, is also what main cuts out to get the whole list.
const QString eventList = QStringLiteral(
    "SELECT TOP(200) ev.id, ev.eventcode, CONVERT(VARCHAR, ev.receivedtime, 102) + ' ' + "
    "CONVERT(VARCHAR, ev.receivedtime, 108) receivedtime, "
    "ob.name, ob.receivernr + '-' + ob.linenr + '-' + dbo.Hex(ob.objectid) objectnr, "
    "ISNULL(c.name, '') city "
    "FROM nedu.dbo.events ev WITH (NOLOCK) LEFT JOIN nedu.dbo.objects ob ON ob.id = ev.objectid "
    "LEFT JOIN [nedu].[dbo].[cities] c ON c.id = ob.city "
    "WHERE ev.status = 0 AND ev.selectable = 1 ORDER BY ev.priority DESC, ev.receivedtime DESC");

// The same list by hand in SQLite's own dialect, so no translation is timed on this side. " LIMIT
// 200" stays a separate tail because main removes exactly that text for the whole list.
const char* bareEventList = "SELECT ev.id, ev.eventcode, strftime('%Y.%m.%d', ev.receivedtime) || "
                            "' ' || strftime('%H:%M:%S', ev.receivedtime) receivedtime, "
                            "ob.name, ob.receivernr || '-' || ob.linenr || '-' || printf('%X', "
                            "ob.objectid) objectnr, ifnull(c.name, '') city "
                            "FROM events ev LEFT JOIN objects ob ON ob.id = ev.objectid LEFT JOIN "
                            "cities c ON c.id = ob.city "
                            "WHERE ev.status = 0 AND ev.selectable = 1 ORDER BY ev.priority DESC, "
                            "ev.receivedtime DESC LIMIT 200";

// Processor time used by the calling thread, in microseconds: 2 s and 500000 ns give 2000500. Only
// the difference between two calls is meaningful, and work done on another thread is not counted.
double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Returns the mean wall time of one call: 2 runs taking 3000000 ns together give 1500. With runs
// at 1 it is a plain stopwatch, which lets the callers collect single samples and take a median.
template <class F> double microsPerRun(int runs, F f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        f(i);
    return double(t.nsecsElapsed()) / 1000.0 / runs;
}

void buildStation(const QString& folder, int events) {
    // SQLite accepts a zero-length file as an empty database, so creating it is enough for the
    // tables to go in. The temporary QFile closes it at the end of the statement, before the
    // connection is made.
    QFile(QDir(folder).filePath(QStringLiteral("nedu.db"))).open(QIODevice::WriteOnly);
    sql::ConnectionSettings s;
    s.host = QStringLiteral("file:") + folder;
    sql::Connection c(s);
    // Status cycles through 0, 1, 2, so 300000 events give 100000 rows for the unlimited list, and
    // the modulo ranges make every join find its row. The index holds the two filtered columns and
    // then the sort columns, so SQLite can walk it backwards instead of sorting. Keep the space
    // after each modulo sign: arg() would take "%16" for a placeholder like "%1".
    c.nativeQuery(
        QStringLiteral(
            "CREATE TABLE objects (id INTEGER PRIMARY KEY, receivernr VARCHAR(4) COLLATE ORVEX_CI, "
            "linenr VARCHAR(4) COLLATE ORVEX_CI,"
            " objectid INT, name VARCHAR(100) COLLATE ORVEX_CI, city INT);"
            "CREATE TABLE cities (id INTEGER PRIMARY KEY, name VARCHAR(50) COLLATE ORVEX_CI);"
            "CREATE TABLE events (id INTEGER PRIMARY KEY, objectid INT, eventcode VARCHAR(3) "
            "COLLATE ORVEX_CI, receivedtime DATETIME,"
            " status INT, selectable INT, priority INT);"
            "CREATE INDEX events_list ON events (status, selectable, priority, receivedtime);"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
            " INSERT INTO cities SELECT i, 'City ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
            " INSERT INTO objects SELECT i, i % 16, i % 4, i, 'Object ' || i, i % 50 + 1 FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO events SELECT i, i % 20000 + 1, 'E' || (i % 100), strftime('%Y-%m-%d "
            "%H:%M:%S.000', 1700000000 + i * 7, 'unixepoch'),"
            " i % 3, 1, i % 10 FROM n;"
            "COMMIT;")
            .arg(events));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? atoi(argv[1]) : 300000;
    // Gives the layer's side the dbo.Hex that eventList calls, upper-cased to match printf('%X')
    // in the bare text: 255 becomes FF in both.
    sql::Extensions::registerScalarFunction(
        QStringLiteral("Hex"), 1, [](const QVariantList& a) -> QVariant {
            return a[0].isNull() ? QVariant()
                                 : QVariant(QString::number(a[0].toLongLong(), 16).toUpper());
        });

    const double uncached =
        microsPerRun(2000, [](int) { sql::detail::translateUncached(eventList); });
    // Ten times the runs of the uncached case, because one cached call is very short. A first miss
    // of 200 us would add only 0.01 us to the mean.
    const double cached = microsPerRun(20000, [](int) { sql::detail::translate(eventList); });
    std::printf("translation of the event list: uncached %.1f us, cached %.2f us (%.0fx)\n",
                uncached, cached, uncached / cached);

    // Declared before the connections, so it is destroyed after them and the folder is removed
    // only once they are gone.
    QTemporaryDir dir;
    std::printf("generating a station with %d events ...\n", events);
    buildStation(dir.path(), events);
    sql::ConnectionSettings s;
    s.host = QStringLiteral("file:") + dir.path();
    sql::Connection layer(s);
    // Lends its raw handle to the bare side, so both sides open the same file with the same
    // settings. The handle belongs to this object and must not be closed separately.
    sql::Connection bareOwner(s);
    sqlite3* bare = static_cast<sqlite3*>(bareOwner.nativeHandle());

    int layerRows = 0, bareRows = 0;
    // Odd, so that the sorted samples have one middle element: index 25 of 51.
    const int runs = 51;
    layer.query(eventList); // warm the caches of both
    sqlite3_stmt* st = nullptr;
    // Prepared once and rerun after each reset, so the bare samples contain stepping and column
    // reads but no preparation.
    sqlite3_prepare_v2(bare, bareEventList, -1, &st, nullptr);
    // Alternating runs, medians: on a shared machine a slow spell hits both sides alike.
    std::vector<double> layerTimes, bareTimes;
    for (int i = 0; i < runs; ++i) {
        layerTimes.push_back(
            microsPerRun(1, [&](int) { layerRows = layer.queryFirst(eventList).rowCount(); }));
        bareTimes.push_back(microsPerRun(1, [&](int) {
            bareRows = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                // Fetches each text value although nothing uses it, so that the bare side also
                // pays for reading the columns and not just for finding the rows.
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        sqlite3_column_text(st, c);
                ++bareRows;
            }
            // Rewinds the statement for the next run and ends its read; without it the read would
            // stay open while the layer's next sample runs.
            sqlite3_reset(st);
        }));
    }
    std::sort(layerTimes.begin(), layerTimes.end());
    std::sort(bareTimes.begin(), bareTimes.end());
    const double viaLayer = layerTimes[runs / 2], viaBare = bareTimes[runs / 2];
    sqlite3_finalize(st);
    std::printf(
        "event list (%d rows of %d events): layer %.0f us, bare SQLite %.0f us, ratio %.2f\n",
        layerRows, events, viaLayer, viaBare, viaLayer / viaBare);
    // A mean set against a median: 2 us of a 400 us list prints as 0.50 %.
    std::printf("translator, cached: %.2f %% of the event list\n", 100.0 * cached / viaLayer);

    // The whole list: no TOP, every row read.
    const QString wholeList = QString(eventList).replace(QStringLiteral("TOP(200) "), QString());
    const QByteArray bareWhole = QByteArray(bareEventList).replace(" LIMIT 200", "");
    sqlite3_prepare_v2(bare, bareWhole.constData(), -1, &st, nullptr);
    // One untimed read, so that the first sample does not carry the cost of a statement text the
    // layer has not met before.
    layer.query(wholeList);
    std::vector<double> layerWall, bareWall, layerCpu, bareCpu;
    int wholeLayerRows = 0, wholeBareRows = 0;
    for (int i = 0; i < 11; ++i) {
        // Read outside microsPerRun, so each run yields a wall and a processor sample of the same
        // work.
        double cpu = threadMicros();
        layerWall.push_back(microsPerRun(
            1, [&](int) { wholeLayerRows = layer.queryFirst(wholeList).rowCount(); }));
        layerCpu.push_back(threadMicros() - cpu);
        cpu = threadMicros();
        bareWall.push_back(microsPerRun(1, [&](int) {
            wholeBareRows = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        sqlite3_column_text(st, c);
                ++wholeBareRows;
            }
            sqlite3_reset(st);
        }));
        bareCpu.push_back(threadMicros() - cpu);
    }
    sqlite3_finalize(st);
    // The median below relies on this order. Each list is sorted by itself, so the wall and
    // processor medians may come from different runs.
    for (auto* times : {&layerWall, &bareWall, &layerCpu, &bareCpu})
        std::sort(times->begin(), times->end());
    // Needs a sorted, non-empty list; takes index 5 of 11 and turns microseconds into
    // milliseconds.
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2] / 1000.0; };
    std::printf("whole event list (%d rows): layer %.1f ms, bare SQLite %.1f ms, ratio %.2f\n",
                wholeLayerRows, median(layerWall), median(bareWall),
                median(layerWall) / median(bareWall));
    std::printf("  processor time:             layer %.1f ms, bare SQLite %.1f ms, ratio %.2f\n",
                median(layerCpu), median(bareCpu), median(layerCpu) / median(bareCpu));
    // The exit code reports only whether both sides returned equally many rows, in both lists; the
    // timings and the cell contents do not affect it.
    return layerRows == bareRows && wholeLayerRows == wholeBareRows ? 0 : 1;
}
