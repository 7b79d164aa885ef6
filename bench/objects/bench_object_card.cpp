// Builds (once) a station with 50 000 objects (each with three subgroups every tenth) and times
// opening an object card as the objects tab does it: the operator's edit lock (release, test,
// take), the subgroup tabs' query and the card's row, read through the data-access layer into
// the list frame and the card, against the same translated statements stepped on the session's
// bare SQLite handle. Prints both times per card and their ratio.
//
//   bench_object_card [DIR [OBJECTS]]     DIR keeps the generated station between runs;
//   OBJECTS makes it of that many objects (50 000)
#include "BenchStation.h"
#include "ObjectFra.h"
#include "ObjectRow.h"
#include "ObjectsFra.h"
#include "ReportDataModule.h"
#include "ReportFileQuestions.h"
#include "Session.h"
#include "Station.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchstation::openStation;

constexpr int defaultObjects = 50000;
constexpr int cards = 200;

void generate(const QString& dir, int objectCount) {
    std::printf("generating %d objects in %s ...\n", objectCount, qPrintable(dir));
    benchstation::makeStation(dir, /*demo=*/false);
    sql::Connection c = openStation(dir);
    c.nativeQuery(QStringLiteral("BEGIN"));
    c.nativeQuery(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO objects (Id, receivernr, linenr, objectid, subgroup, mainsubgroup, "
            "relationid, groupid, name, address, phone, contract, notes, latitude, longitude, "
            "reacttoeachevent, objectstate, OpenCloseSeekState, Locked) "
            "SELECT i, printf('%02X', i % 200), printf('%X', i % 16), i, 0, 'Yes', i, 1 + i % 3, "
            "'Parduotuvė Šilas ' || i, 'Gedimino pr. ' || (i % 90), '+3706' || (1000000 + i), "
            "'S-' || i, 'Raktas pas sargą', 54.6, 25.1, i % 3, 1, 2, 0 FROM n")
            .arg(objectCount));
    c.nativeQuery(QStringLiteral(
        "INSERT INTO objects (receivernr, linenr, objectid, subgroup, mainsubgroup, MainSubId, "
        "relationid, groupid, name, MainSubOpenClose, objectstate) "
        "SELECT o.receivernr, o.linenr, o.objectid, s.k, 'No', o.Id, o.Id, o.groupid, "
        "o.name || ' / ' || s.k, 'Yes', 2 FROM objects o, (SELECT 1 k UNION ALL SELECT 2 UNION "
        "ALL SELECT 3) s WHERE o.Id % 10 = 0 AND o.mainsubgroup = 'Yes'"));
    c.nativeQuery(QStringLiteral("COMMIT"));
    c.nativeQuery(QStringLiteral("ANALYZE"));
    // The program never analyses its station. An ANALYZE taken while no object is locked tells
    // SQLite that one lock holder's objects are all objects, and the card's freeing of its own
    // locks then scans the table; leave the lock index without statistics, as the program has it.
    c.nativeQuery(QStringLiteral("DELETE FROM sqlite_stat1 WHERE idx = 'ix_objects_locked'"));
    c.nativeQuery(QStringLiteral("ANALYZE sqlite_schema"));
}

// One statement as the layer translates it, stepped on the same session without the layer.
int bare(sql::Connection& c, const QString& text, const QList<QPair<QString, qint64>>& params,
         const QMap<QString, QString>& macros = {}) {
    QString expanded = text;
    for (auto it = macros.begin(); it != macros.end(); ++it)
        expanded.replace(u'&' + it.key(), it.value());
    const sql::detail::BatchPtr batch = sql::detail::translate(expanded);
    auto* db = static_cast<sqlite3*>(c.nativeHandle());
    int rows = 0;
    // Prepared once and kept, as the layer keeps its prepared statements.
    static QHash<QString, sqlite3_stmt*> prepared;
    for (const auto& step : batch->steps) {
        sqlite3_stmt*& st = prepared[step.sql];
        if (!st)
            st = benchstation::prepareBare(db, step.sql);
        if (!st)
            return -1;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (const auto& p : params) {
            const int index =
                sqlite3_bind_parameter_index(st, (u':' + p.first).toUtf8().constData());
            if (index > 0)
                sqlite3_bind_int64(st, index, p.second);
        }
        rows += benchstation::stepAll(st);
        sqlite3_reset(st);
    }
    return rows;
}

// What the card reads for one object, bare: the subgroups and the row.
void readBare(sql::Connection& c, qint64 id) {
    bare(c, TObjectsFra::ObjectsInGroupsStatement(), {{"relationid", id}},
         {{QStringLiteral("table"), QStringLiteral("objects")}});
    bare(c, TObjectRow::SelectStatement(), {{"id", id}}, TObjectRow::OptionalColumnMacros());
}

// Everything the tab runs for one object, bare: the lock, then the reads.
void openBare(sql::Connection& c, qint64 id) {
    bare(c, QStringLiteral("UPDATE objects SET Locked = 0 where Locked = :uid"), {{"uid", 1}});
    bare(c, QStringLiteral("SELECT Locked FROM nedu.dbo.objects WHERE relationid = :rel"),
         {{"rel", id}});
    bare(c, QStringLiteral("UPDATE objects SET Locked = :uid where relationid = :rel"),
         {{"uid", 1}, {"rel", id}});
    readBare(c, id);
    // The main data page's object types.
    bare(c, QStringLiteral("SELECT id, typeid FROM objecttypes WHERE objectid = :obid"),
         {{"obid", id}});
}

double perCard(int objectCount, const std::function<void(qint64)>& open) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < cards; ++i)
            open(1 + (qint64(i) * 2477) % objectCount);
        best = std::min(best, timer.nsecsElapsed() / 1e6 / cards);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int objectCount =
        argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : defaultObjects;
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("nedu.db"))))
        generate(dir, objectCount);
    sql::Connection c = openStation(dir);
    TSession operatorSession;
    operatorSession.SetUserId(QStringLiteral("1"));
    operatorSession.SetUserName(QStringLiteral("administrator"));
    operatorSession.SetPermissions(1u << 3);

    TReportFileDialogs reportFiles;
    TReportDataModule reports(reportFiles);
    TObjectsFra frame(operatorSession, {}, reports); // it opens no dialog
    frame.SetConnection(&c);
    frame.PrepareForUse();
    const double layer = perCard(objectCount, [&](qint64 id) {
        TSelectedObject object;
        object.Id = int(id);
        object.RelationId = int(id);
        object.MainSubId = int(id);
        frame.PendingObject = object;
        frame.SyncSelection();
        frame.LoadSubgroupTabs();
        frame.LoadSelectedObject();
    });
    const double raw = perCard(objectCount, [&](qint64 id) { openBare(c, id); });
    TObjectEditSession session(&c);
    const double reads = perCard(objectCount, [&](qint64 id) {
        c.queryFirst(TObjectsFra::ObjectsInGroupsStatement(), {{QStringLiteral("relationid"), id}},
                     {{QStringLiteral("table"), QStringLiteral("objects")}});
        session.Load(id);
    });
    const double rawReads = perCard(objectCount, [&](qint64 id) { readBare(c, id); });
    std::printf("card opened through the objects tab %8.3f ms   bare statements %8.3f ms   "
                "ratio %.2f\n",
                layer, raw, layer / raw);
    std::printf("its reads (subgroups, row), layer   %8.3f ms   bare statements %8.3f ms   "
                "ratio %.2f\n",
                reads, rawReads, reads / rawReads);
    return 0;
}
