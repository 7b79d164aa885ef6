// The values of a result as the embedded station reads them: every value of every row equal,
// in type and content, to what SQLite holds (numbers, texts, NULLs, blobs), for results whose
// texts repeat and whose texts do not, up to large ones; equal texts of a column share one
// string instead of one copy a row.
#include "StationFixture.h"

#include <QTest>

#include <sqlite3.h>

using namespace smallstation;

namespace {

// The statement read on the session's own handle, each value converted on its own: what the
// layer's values must equal.
QList<QVariantList> readDirectly(sql::Connection& c, const QString& text) {
    auto* db = static_cast<sqlite3*>(c.nativeHandle());
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = text.toUtf8();
    // The length -1 lets SQLite read up to the first zero byte, so a statement cannot hold a zero
    // character itself; the data row that needs one builds it with char(0).
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("prepare: %s", sqlite3_errmsg(db));
    QList<QVariantList> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // SQLite types each value, not the column, so the type is asked anew in each row: the
            // last column of the first data row is an integer for even i and a text for odd i.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                row.append(qlonglong(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                // The byte count is passed along so that a text with a zero character is read
                // whole and not cut at it.
                row.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                      sqlite3_column_bytes(st, i)));
                break;
            case SQLITE_BLOB:
                // QByteArray copies the bytes, which SQLite keeps valid only until the next step.
                row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                      sqlite3_column_bytes(st, i)));
                break;
            default:
                row.append(QVariant());
            }
        }
        rows.append(row);
    }
    sqlite3_finalize(st);
    return rows;
}

// How many separate strings hold a column's texts.
qsizetype stringsOf(const sql::ResultSet& r, int column) {
    // A copied QString shares its buffer, and constData() does not detach it, so the address tells
    // one string from another: two rows with equal texts in separate buffers count twice here and
    // once in distinctTexts().
    QSet<const QChar*> data;
    for (const QVariantList& row : r.rows)
        if (row.at(column).typeId() == QMetaType::QString)
            data.insert(row.at(column).toString().constData());
    return data.size();
}

qsizetype distinctTexts(const sql::ResultSet& r, int column) {
    QSet<QString> texts;
    for (const QVariantList& row : r.rows)
        if (row.at(column).typeId() == QMetaType::QString)
            texts.insert(row.at(column).toString());
    return texts.size();
}

QString numbers(int count) {
    // Yields i from 1 to count, and the trailing blank lets the caller append its SELECT. For
    // count 3 the seed row is 1, then 1 < 3 gives 2, 2 < 3 gives 3, and 3 < 3 ends it. The seed
    // row comes without a check, so count 0 would still give one row.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                          "i < %1) ")
        .arg(count);
}

} // namespace

class TestResultValues : public QObject {
    Q_OBJECT

private slots:
    void valuesAsStored_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        // The column whose equal texts must share one string; -1: none to check.
        QTest::addColumn<int>("sharedColumn");
        QTest::newRow("every type and NULL")
            << numbers(50) + "SELECT i, i * 0.25, 'Receiver ' || (i % 3), NULL, x'00ff' || i, "
                             "CASE WHEN i % 7 = 0 THEN NULL WHEN i % 7 = 1 THEN '' ELSE 'Yes' END, "
                             "CASE WHEN i % 2 = 0 THEN i ELSE 'text ' || i END FROM n"
            << 50 << 2;
        // 7919 % 40 is 39, so the numbers run 39, 38, 37 and on: neighbouring rows differ, and an
        // equal text returns after 40 rows.
        QTest::newRow("texts repeating out of turn")
            << numbers(3000) + "SELECT 'Šilas ąžuolas ' || (i * 7919 % 40), i FROM n" << 3000 << 0;
        QTest::newRow("texts that never repeat")
            << numbers(3000) + "SELECT 'Objektas ' || i, 'Yes' FROM n" << 3000 << 1;
        QTest::newRow("unique texts, then repeating ones")
            << numbers(3000) +
                   "SELECT CASE WHEN i <= 1000 THEN 'name ' || i ELSE 'city ' || (i % 5) END FROM n"
            << 3000 << -1;
        // 7919 and 9000 have no common factor, so the first column holds 9000 distinct texts.
        // Sharing is checked on the second, which has just two.
        QTest::newRow("more distinct texts than are kept")
            << numbers(20000) + "SELECT 'code ' || (i * 7919 % 9000), char(0x104) || (i % 2) FROM n"
            << 20000 << 1;
        // A reader that stops at the zero would give 'a' for both texts.
        QTest::newRow("texts with a zero character")
            << numbers(10) + "SELECT 'a' || char(0) || 'b' || (i % 2) FROM n" << 10 << 0;
        QTest::newRow("large result")
            << numbers(200000) +
                   "SELECT i, 'Burglary alarm', 'Line ' || (i % 8), i % 3 = 0, "
                   "strftime('%Y.%m.%d', '2026-01-01', '+' || (i % 365) || ' days') FROM n"
            << 200000 << 2;
        QTest::newRow("no rows") << numbers(3) + "SELECT 'x' FROM n WHERE i > 3" << 0 << -1;
    }
    void valuesAsStored() {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        QFETCH(int, sharedColumn);
        // Declared before the connection, so the connection is destroyed first and the directory
        // is removed after it.
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        const sql::ResultSet r = c.nativeQuery(statement).value(0);
        const QList<QVariantList> expected = readDirectly(c, statement);
        // Both row counts are checked first, so the loop can index both lists up to rows.
        QCOMPARE(r.rowCount(), rows);
        QCOMPARE(expected.size(), qsizetype(rows));
        for (int i = 0; i < rows; ++i) {
            const QVariantList& row = r.rows.at(i);
            QCOMPARE(row.size(), expected.at(i).size());
            for (int col = 0; col < row.size(); ++col) {
                const QVariant& got = row.at(col);
                const QVariant& want = expected.at(i).at(col);
                // QVariant compares numbers across types, so 1 and 1.0 would pass as equal; the
                // type check catches that.
                if (got.typeId() != want.typeId() || got.isNull() != want.isNull() || got != want)
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3 (%4), expected %5 (%6)")
                                         .arg(i)
                                         .arg(col)
                                         .arg(got.toString(), got.typeName(), want.toString(),
                                              want.typeName())));
            }
        }
        if (sharedColumn >= 0)
            QCOMPARE(stringsOf(r, sharedColumn), distinctTexts(r, sharedColumn));
    }

    // Two reads of one statement are equal, and reading the second leaves the first's texts as
    // they were.
    void resultsStayApart() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        const QString text = numbers(500) + "SELECT 'city ' || (i % 4), i FROM n";
        const sql::ResultSet first = c.nativeQuery(text).value(0);
        const sql::ResultSet second = c.nativeQuery(text).value(0);
        QCOMPARE(first.rows, second.rows);
        // Row numbers start at 0 and i at 1: row 499 has i = 500, and 500 % 4 = 0. Row 0 has i =
        // 1.
        QCOMPARE(first.value(499, 0).toString(), QStringLiteral("city 0"));
        QCOMPARE(first.value(0, 0).toString(), QStringLiteral("city 1"));
    }
};

QTEST_GUILESS_MAIN(TestResultValues)
#include "tst_ResultValues.moc"
