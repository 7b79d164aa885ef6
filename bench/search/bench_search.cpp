// Builds (once) a station with 50 000 objects and times a name search and a number search:
// the statement of the object search run through the data-access layer (bound values,
// translated T-SQL, full result read) against the same translated statement stepped on the
// session's bare SQLite handle. Prints both times and their ratio.
//
//   bench_search [DIR [OBJECTS]]     DIR keeps the generated station between runs;
//   OBJECTS makes it of that many objects (50 000)
#include "BenchStation.h"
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

constexpr int defaultObjects = 50000;

void generate(const QString& dir, int objectCount) {
    std::printf("generating %d objects in %s ...\n", objectCount, qPrintable(dir));
    benchstation::makeStation(dir, /*demo=*/true);
    sql::Connection c = openStation(dir);
    c.nativeQuery(QStringLiteral("BEGIN"));
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, mainsubgroup, "
            "relationid, groupid, name, "
            "address, phone, contract, city, street, region, destination, reacttoeachevent, "
            "latitude, longitude) "
            "SELECT 1000 + i, printf('%02X', i % 200), printf('%X', i % 16), i, 0, 'Yes', 1000 + "
            "i, 1 + i % 3, "
            "CASE i % 4 WHEN 0 THEN 'Parduotuvė Šilas ' WHEN 1 THEN 'Vaistinė ąžuolas ' WHEN 2 "
            "THEN 'UAB Kavinė ' "
            "ELSE 'Namas ' END || i, 'Gedimino pr. ' || (i % 90), '+3706' || (1000000 + i), 'S-' "
            "|| i, 1 + i % 5, "
            "1 + i % 8, 1 + i % 3, 1 + i % 3, i % 3, 54.6 + (i % 1000) / 10000.0, 25.1 + (i % 997) "
            "/ 10000.0 FROM n")
            .arg(objectCount));
    c.nativeQuery(QStringLiteral(
        "INSERT INTO corresppersons (objectid, name, phone, category) "
        "SELECT Id, 'Jonas ' || Id, '+3707' || Id, 1 FROM objects WHERE Id % 2 = 0"));
    c.nativeQuery(QStringLiteral("COMMIT"));
    c.nativeQuery(QStringLiteral("ANALYZE"));
}

void measure(sql::Connection& c, const char* title, const TObjectCriteria& criteria) {
    // The administrator sees every object: the criteria alone do the filtering.
    TSearchContext context;
    context.CurrentUserId = 1;
    context.SeesAllObjects = true;
    const TSearchStatement s = BuildObjectSearchSQL(criteria, context);
    int layerRows = 0, bare = 0;
    const double layer = bestOf(
        5, [&] { return c.queryFirst(s.Text, s.Params).rowCount(); }, &layerRows);
    const double raw = bestOf(
        5, [&] { return benchstation::bareRows(c, s.Text, s.Params); }, &bare);
    std::printf("%-14s rows %6d/%6d   layer %9.2f ms   bare %9.2f ms   ratio %.2f\n", title,
                layerRows, bare, layer, raw, layer / raw);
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

    TObjectCriteria byName;
    byName.Name = QStringLiteral("šilas 12");
    TObjectCriteria byNumber;
    byNumber.ReceiverNr = QStringLiteral("1A");
    byNumber.ObjectId = QStringLiteral("AB");
    TObjectCriteria everything;
    measure(c, "name search", byName);
    measure(c, "number search", byNumber);
    measure(c, "all objects", everything);
    return 0;
}
