// Builds (once) a station with 5 000 objects, each with a position, an address and notes that
// need encoding, and times the marker road's work for all of them: the marker statement stepped
// on the session's bare SQLite handle, the same statement through the data-access layer (bound
// values, translated T-SQL, full result read), and that read followed by the marker records.
// Prints the times and their ratios to the bare statement.
//
//   bench_object_markers [DIR [OBJECTS]]    DIR keeps the generated station between runs;
//   OBJECTS makes it of that many objects (5 000)
#include "BenchStation.h"
#include "ObjectMarkers.h"
#include "ObjectSearchSQL.h"
#include "Station.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using benchstation::bestOf;
using benchstation::openStation;

constexpr int defaultObjects = 5000;

void generate(const QString& dir, int objectCount) {
    std::printf("generating %d objects in %s ...\n", objectCount, qPrintable(dir));
    benchstation::makeStation(dir, /*demo=*/true);
    sql::Connection c = openStation(dir);
    c.nativeQuery(QStringLiteral("BEGIN"));
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, mainsubgroup, "
            "relationid, groupid, name, address, notes, latitude, longitude) "
            "SELECT 1000 + i, printf('%02X', i % 200), printf('%X', i % 16), i, 0, 'Yes', "
            "1000 + i, 1 + i % 3, "
            "CASE i % 4 WHEN 0 THEN 'Parduotuvė Šilas; ' WHEN 1 THEN 'Vaistinė ąžuolas | ' "
            "WHEN 2 THEN 'UAB Kavinė ' ELSE 'Namas ' END || i, 'Gedimino pr. ' || (i % 90), "
            "'Raktas pas kaimyną' || char(13) || char(10) || 'Skambinti ' || i, "
            "54.6 + (i % 1000) / 10000.0, 25.1 + (i % 997) / 10000.0 FROM n")
            .arg(objectCount));
    c.nativeQuery(QStringLiteral("COMMIT"));
    c.nativeQuery(QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int objectCount =
        argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : defaultObjects;
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db"))))
        generate(dir, objectCount);
    sql::Connection c = openStation(dir);

    // The administrator sees every object; no criteria: every object becomes a marker.
    TSearchContext context;
    context.CurrentUserId = 1;
    context.SeesAllObjects = true;
    const TSearchStatement s = BuildObjectMarkerSQL(
        TObjectCriteria{}, context,
        {QStringLiteral("Normali"), QStringLiteral("Speciali"), QStringLiteral("Nesaugomas")});
    const TObjectMarkerLabels labels{QStringLiteral("Pavadinimas"), QStringLiteral("Adresas"),
                                     QStringLiteral("Pastabos")};
    int bareCount = 0, layerCount = 0, markerCount = 0;
    const double bare = bestOf(
        5, [&] { return benchstation::bareRows(c, s.Text, s.Params); }, &bareCount);
    const double layer = bestOf(
        5, [&] { return c.queryFirst(s.Text, s.Params).rowCount(); }, &layerCount);
    qsizetype length = 0;
    const double markers = bestOf(
        5,
        [&] {
            const TObjectMarkerList list =
                BuildObjectMarkers(c.queryFirst(s.Text, s.Params), labels);
            length = list.Records.size();
            return list.Count;
        },
        &markerCount);
    std::printf("objects %d, rows bare %d / layer %d, markers %d, %lld characters\n", objectCount,
                bareCount, layerCount, markerCount, static_cast<long long>(length));
    std::printf("bare statement      %9.2f ms\n", bare);
    std::printf("layer query         %9.2f ms   ratio to bare %.2f\n", layer, layer / bare);
    std::printf("query + markers     %9.2f ms   ratio to bare %.2f\n", markers, markers / bare);
    std::printf("markers alone       %9.2f ms   ratio to bare %.2f\n", markers - layer,
                (markers - layer) / bare);
    return 0;
}
