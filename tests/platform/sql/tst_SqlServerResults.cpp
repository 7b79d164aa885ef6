// Statements whose results on the embedded station must equal SQL Server's: long '+' chains,
// numbers turned into text, type precedence, CHAR padding and date literals compared with
// date-time columns. Each row's expected text is what SQL Server returns for the statement;
// where SQL Server fails the statement, the station must fail it too.
#include "StationFixture.h"

#include "stationdb/Runtime.h"

#include <QTest>

using namespace smallstation;

namespace {

// "'c01' + 'c02' + ... " and its result.
QPair<QString, QString> chain(int operands) {
    QStringList parts;
    QString joined;
    for (int i = 1; i <= operands; ++i) {
        // Two digits with a leading zero: chain(2) gives "'c01' + 'c02'" and "c01c02".
        const QString item = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
        parts.append(QLatin1Char('\'') + item + QLatin1Char('\''));
        joined += item;
    }
    return {parts.join(QStringLiteral(" + ")), joined};
}

} // namespace

// The data rows share one station, built once in initTestCase(), so a row that changes a table
// must put it back before it ends, or later rows read other values.
// typesFollowEachConnectionsSchema() adds a second station of its own.
class TestSqlServerResults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void results_data();
    void results();
    void failures_data();
    void failures();
    void typesFollowEachConnectionsSchema();

private:
    QTemporaryDir Dir;
    std::unique_ptr<sql::Connection> Station;
};

void TestSqlServerResults::initTestCase() {
    stationdb::registerExtensions(); // dbo.Hex, dbo.RPAD as the station has them
    Station = std::make_unique<sql::Connection>(makeStation(Dir));
    // The three places give the rules their cases: row 1 ordinary values, with a float that needs
    // 17 digits; row 2 a tiny negative float, a large one and NULLs; row 3 a whole float and
    // negative numbers. The archive event has a NULL priority for the UNION row.
    Station->nativeQuery(QStringLiteral(R"(
        INSERT INTO nedu_archive.events (id, objectid, eventcode, priority) VALUES (9, 1, 'E13', NULL);
        CREATE TABLE places (id INTEGER PRIMARY KEY, lat FLOAT, lon FLOAT, level INT,
            name VARCHAR(20) COLLATE ORVEX_CI, seen DATETIME);
        INSERT INTO places VALUES
            (1, 54.678000000000004, 25.2861, 7, 'Vilnius', '2026-01-02 03:04:05.678'),
            (2, -0.000012345, 1234567.0, NULL, NULL, NULL),
            (3, 100.0, -25.5, -3, 'Kaunas', '2026-01-03 23:59:59.000');
    )"));
}

// In the expected text '|' parts columns, ';' parts rows, NULL is written as NULL, and an empty
// text leaves nothing: "|2" is an empty text and a 2.
void TestSqlServerResults::results_data() {
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const QString& tsql, const QString& expected) {
        QTest::newRow(name) << tsql << expected;
    };
    auto r = [&](const char* name, const char* tsql, const char* expected) {
        row(name, QString::fromUtf8(tsql), QString::fromUtf8(expected));
    };

    // A report line joins dozens of padded fields.
    const auto texts = chain(60);
    row("+ chain of 60 texts", QStringLiteral("SELECT ") + texts.first, texts.second);
    QStringList fields, numbers;
    for (int i = 0; i < 60; ++i) {
        fields.append(QStringLiteral("dbo.RPAD(name, 3, ' ')"));
        numbers.append(QStringLiteral("level"));
    }
    row("+ chain of 60 padded columns",
        QStringLiteral("SELECT ") + fields.join(QStringLiteral(" + ")) +
            QStringLiteral(" FROM places WHERE id = 1"),
        QStringLiteral("Vil").repeated(60));
    // The level column is 7, NULL and -3: 60 * 7 = 420, one NULL makes the sum NULL, and 60 * -3 =
    // -180.
    row("+ chain of 60 numbers",
        QStringLiteral("SELECT ") + numbers.join(QStringLiteral(" + ")) +
            QStringLiteral(" FROM places ORDER BY id"),
        QStringLiteral("420;NULL;-180"));
    QStringList params;
    for (int i = 0; i < 150; ++i)
        params.append(QStringLiteral(":p"));
    row("+ chain of 150 parameters", QStringLiteral("SELECT ") + params.join(QStringLiteral(" + ")),
        QStringLiteral("ab").repeated(150));
    // The sum starts at 7; even i subtracts 7 and odd i adds it, 30 times each, so 7 remains.
    // Grouping the operands other than from the left would change it.
    QString signs = QStringLiteral("SELECT :n");
    for (int i = 0; i < 60; ++i)
        signs += i % 2 ? QStringLiteral(" + :n") : QStringLiteral(" - :n");
    row("+ and - chain of 61 parameters", signs, QStringLiteral("7"));
    r("+ chain with NULL", "SELECT name + '-' + name + '-' + name FROM places ORDER BY id",
      "Vilnius-Vilnius-Vilnius;NULL;Kaunas-Kaunas-Kaunas");

    // Numbers turned into text.
    r("float to text",
      "SELECT CONVERT(VARCHAR, lat), CAST(lat AS VARCHAR(20)) FROM places ORDER BY id",
      "54.678|54.678;-1.2345e-005|-1.2345e-005;100|100");
    // Six significant digits are kept and the exponent has three digits, so 1234567 turns into
    // 1.23457e+006.
    r("float to text, large and negative", "SELECT CONVERT(VARCHAR, lon) FROM places ORDER BY id",
      "25.2861;1.23457e+006;-25.5");
    r("float padded to text", "SELECT dbo.RPAD(lat, 10, ' ') + '|' FROM places WHERE id = 1",
      "54.678    |");
    // Style 1 gives 8 digits and style 2 gives 16, where the 4 in the 17th digit of the stored
    // value rounds away.
    r("float styles 1 and 2",
      "SELECT CONVERT(VARCHAR(30), lat, 1), CONVERT(VARCHAR(30), lat, 2) FROM places WHERE id = 1",
      "5.4678000e+001|5.467800000000000e+001");
    r("float NULL to text", "SELECT CONVERT(VARCHAR, level) FROM places WHERE id = 2", "NULL");
    // -0.000012345 rounded to four places is zero, and the text must come out as 0.0000 with no
    // minus sign.
    r("decimal keeps its scale",
      "SELECT CONVERT(VARCHAR, CAST(lat AS DECIMAL(9,4))), CAST(CAST(lon AS DECIMAL(9,2)) AS "
      "VARCHAR(20)) FROM places ORDER BY id",
      "54.6780|25.29;0.0000|1234567.00;100.0000|-25.50");
    r("decimal literal keeps its scale", "SELECT CAST(1.50 AS VARCHAR), CONVERT(VARCHAR, -0.250)",
      "1.50|-0.250");
    r("negative decimal", "SELECT CONVERT(VARCHAR, CAST(-2.5 AS DECIMAL(5,2)))", "-2.50");
    // DECIMAL without arguments has scale 0, and halves round away from zero: 2.5 to 3, -2.5 to
    // -3.
    r("decimal without scale rounds",
      "SELECT CONVERT(VARCHAR, CAST(2.5 AS DECIMAL)), CONVERT(VARCHAR, CAST(-2.5 AS DECIMAL))",
      "3|-3");
    // 54.678 is first rounded to 54.68; times 2 is 109.36, with scale 2 + 0 = 2.
    r("decimal product keeps the scales' sum",
      "SELECT CONVERT(VARCHAR, CAST(lat AS DECIMAL(9,2)) * 2) FROM places WHERE id = 1", "109.36");
    r("integer to text", "SELECT CONVERT(VARCHAR, level) + '|' FROM places ORDER BY id",
      "7|;NULL;-3|");

    // Type precedence: the number wins, '' becomes 0.
    r("ISNULL(int, '')", "SELECT ISNULL(level, '') FROM places ORDER BY id", "7;0;-3");
    r("ISNULL(text, number)", "SELECT ISNULL(name, 0) FROM places WHERE id = 2", "0");
    r("ISNULL(float, '')", "SELECT ISNULL(lat, '') + 1 FROM places WHERE id = 3", "101");
    r("CASE number or ''", "SELECT CASE WHEN id = 2 THEN 5 ELSE '' END FROM places ORDER BY id",
      "0;5;0");
    r("CASE int column or ''",
      "SELECT CASE WHEN id = 1 THEN level ELSE '' END FROM places ORDER BY id", "7;0;0");
    // Row 2 takes the ELSE branch, but lat in the branch not taken still makes the CASE a float,
    // so '' comes out as 0.
    r("CASE float or ''", "SELECT CASE WHEN id = 1 THEN lat ELSE '' END FROM places WHERE id = 2",
      "0");
    // An untyped NULL gives the CASE no number type, so '' stays an empty text.
    r("CASE NULL or ''",
      "SELECT CASE WHEN id = 1 THEN NULL ELSE '' END, id FROM places WHERE id = 2", "|2");
    // Blanks around the digits are ignored when the text turns into a number: ' 12 ' + 1 is 13.
    r("1 + ''", "SELECT 1 + '', '' + 1, ' 12 ' + 1, -1 + ''", "1|1|13|-1");
    r("int column + text", "SELECT level + '5' FROM places ORDER BY id", "12;NULL;2");
    r("float column + text", "SELECT lat + '1.5' FROM places WHERE id = 3", "101.5");
    r("derived table column keeps its type",
      "SELECT x.n + '' FROM (SELECT level AS n FROM places WHERE id = 1) x", "7");
    // Event 1 has priority 5; the archive's event, added by initTestCase() with a NULL priority,
    // gives 0.
    r("ISNULL(int, '') over the archive's UNION",
      "SELECT ISNULL(ev.priority, '') FROM nedu.dbo.events ev WHERE ev.id = 1 UNION ALL "
      "SELECT ISNULL(ev.priority, '') FROM nedu_archive.dbo.events ev",
      "5;0");
    r("texts still join", "SELECT '1' + '2', name + '' FROM places WHERE id = 1", "12|Vilnius");

    // CHAR is blank-padded to its length, 30 without one.
    r("CAST AS CHAR", "SELECT CAST(name AS CHAR) + '|' FROM places WHERE id = 1",
      "Vilnius                       |");
    r("CHAR(n) cuts and pads",
      "SELECT CAST(name AS CHAR(3)) + '|', CAST(level AS CHAR(4)) + '|', CAST(name AS NCHAR(8)) "
      "+ '|' FROM places WHERE id = 1",
      "Vil||7   ||Vilnius |");
    r("CONVERT to CHAR with a style",
      "SELECT CONVERT(CHAR(12), seen, 102) + '|' FROM places WHERE id = 1", "2026.01.02  |");
    r("padded CHAR length", "SELECT LEN(CAST(name AS CHAR(10))) FROM places WHERE id = 1", "7");
    r("CHAR of NULL", "SELECT CAST(name AS CHAR(5)) FROM places WHERE id = 2", "NULL");
    r("negative number as CHAR", "SELECT CAST(level AS CHAR(3)) + '|' FROM places WHERE id = 3",
      "-3 |");
    // The default length depends on the place: a declared CHAR holds 1 character, while CAST AS
    // CHAR above takes 30.
    r("declared CHAR holds one character", "DECLARE @c CHAR = 'abc' SELECT @c + '|'", "a|");

    // Date literals as the station writes them, compared with a date-time column.
    r("dotted date-time >=",
      "SELECT id FROM events WHERE receivedtime >= '2026.01.02 04:00:00' ORDER BY id", "2;3");
    r("dotted date-time on the left",
      "SELECT id FROM events WHERE '2026.01.02 04:00:00' <= receivedtime ORDER BY id", "2;3");
    r("dotted date =", "SELECT id FROM events WHERE receivedtime = '2026.02.01 10:00:00'", "3");
    // Read as plain text, a dashed value such as '2026-01-02 03:04' sorts before '2026.01.02', as
    // '-' comes before '.', and would be counted. Read as a date, the literal is midnight, and no
    // event comes before it.
    r("dotted date alone is midnight",
      "SELECT COUNT(*) FROM events WHERE receivedtime < '2026.01.02'", "0");
    r("dotted dates in BETWEEN",
      "SELECT id FROM events WHERE receivedtime BETWEEN '2026.01.02' AND '2026.01.02 04:00:00' "
      "ORDER BY id",
      "1;2");
    r("dotted dates in BETWEEN, whole month",
      "SELECT id FROM events WHERE receivedtime BETWEEN '2026.01.01' AND '2026.01.31' ORDER BY id",
      "1;2");
    r("dotted date in NOT BETWEEN",
      "SELECT id FROM events WHERE receivedtime NOT BETWEEN '2026.01.01' AND '2026.01.31'", "3");
    // Event 2 also matches >= 04:00:00 above, so it lies exactly on the limit. As text,
    // 04:00:00.000 sorts after 04:00:00, so a missing millisecond part must not make the literal
    // the smaller of the two.
    r("ISO date-time without milliseconds",
      "SELECT id FROM events WHERE receivedtime <= '2026-01-02 04:00:00' ORDER BY id", "1;2");
    r("yyyymmdd date-time", "SELECT COUNT(*) FROM events WHERE receivedtime > '20260102 03:04:05'",
      "3");
    r("a date column of a joined table",
      "SELECT e.id FROM events e JOIN objects o ON o.id = e.objectid "
      "WHERE e.receivedtime > '2026.01.02 03:30' ORDER BY e.id",
      "2;3");
    // CONVERT has already turned the column into text, so here the dotted literal must stay as
    // written.
    r("dotted text compared as text",
      "SELECT id FROM events WHERE CONVERT(VARCHAR, receivedtime, 102) = '2026.01.02' ORDER BY id",
      "1;2");
    // The batch undoes its own changes at the end: place 4 is deleted and place 3 gets its old
    // time back, since the station is shared. The SELECT comes before that, so it sees the three
    // places of that day.
    r("dotted date stored into a date-time",
      "INSERT INTO places (id, seen) VALUES (4, '2026.01.02 05:06:07') "
      "UPDATE places SET seen = '2026.01.02' WHERE id = 3 "
      "SELECT id, seen FROM places WHERE seen BETWEEN '2026.01.02' AND '2026.01.02 23:59' "
      "ORDER BY id DELETE FROM places WHERE id = 4 "
      "UPDATE places SET seen = '2026-01-03 23:59:59.000' WHERE id = 3",
      "1|2026-01-02 03:04:05.678;3|2026-01-02 00:00:00.000;4|2026-01-02 05:06:07.000");
    r("NULL date-time compares to nothing", "SELECT COUNT(*) FROM places WHERE seen < '2026.12.31'",
      "2");
}

void TestSqlServerResults::results() {
    QFETCH(QString, tsql);
    QFETCH(QString, expected);
    QString actual;
    try {
        actual = show(Station->query(
            tsql, {{QStringLiteral("p"), QStringLiteral("ab")}, {QStringLiteral("n"), 7}}));
    } catch (const sql::Error& e) {
        QFAIL(e.what());
    }
    QCOMPARE(actual, expected);
}

void TestSqlServerResults::failures_data() {
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("message");
    auto r = [](const char* name, const char* tsql, const char* message) {
        QTest::newRow(name) << QString::fromUtf8(tsql) << QString::fromUtf8(message);
    };
    // SQL Server fails these statements: so does the station, naming the cause.
    r("decimal text meets int", "SELECT '1.5' + 1", "varchar value '1.5'");
    r("word meets int column", "SELECT 'abc' + level FROM places WHERE id = 1", "'abc'");
    // '' turns into 0 for an int, as in the rows above, but not for a DECIMAL.
    r("empty text to decimal", "SELECT CAST('' AS DECIMAL(5,2))", "numeric");
    // The THEN branch makes the CASE an int. Row 2 takes ELSE, where 'x' has to become a number
    // and cannot.
    r("CASE word or number", "SELECT CASE WHEN id = 1 THEN 1 ELSE 'x' END FROM places WHERE id = 2",
      "'x'");
    r("impossible date literal", "SELECT id FROM events WHERE receivedtime > '2026.13.01'", "date");
    // What the station cannot do as SQL Server does is refused, naming the construct.
    r("date-time + number", "SELECT receivedtime + 1 FROM events", "date-time");
    r("text of a decimal quotient", "SELECT CONVERT(VARCHAR, 1.0 / 3)", "decimal quotient");
}

void TestSqlServerResults::failures() {
    QFETCH(QString, tsql);
    QFETCH(QString, message);
    try {
        const QString got = show(Station->query(tsql));
        QFAIL(qPrintable(QStringLiteral("the statement gave %1").arg(got)));
    } catch (const sql::Error& e) {
        QVERIFY2(e.message().contains(message, Qt::CaseInsensitive), e.what());
    }
}

// The same text on two stations whose tables differ, and on one table made again with
// another type: each answer follows the schema it runs on.
void TestSqlServerResults::typesFollowEachConnectionsSchema() {
    QTemporaryDir otherDir;
    sql::Connection other(makeStation(otherDir));
    // The NULL makes ISNULL return its second argument, whose form shows the type the station gave
    // v: 0 for INT, an empty text for VARCHAR.
    Station->nativeQuery(
        QStringLiteral("CREATE TABLE kinds (v INT); INSERT INTO kinds VALUES (NULL)"));
    other.nativeQuery(
        QStringLiteral("CREATE TABLE kinds (v VARCHAR(5)); INSERT INTO kinds VALUES (NULL)"));
    // One text for both stations: a translation kept by its text alone would give the second
    // station the first one's answer.
    const QString text = QStringLiteral("SELECT ISNULL(v, ''), 1 FROM kinds");
    QCOMPARE(show(Station->query(text)), QStringLiteral("0|1"));
    QCOMPARE(show(other.query(text)), QStringLiteral("|1"));
    const QString temp = QStringLiteral("SELECT ISNULL(v, ''), 1 FROM #kinds");
    Station->exec(QStringLiteral("CREATE TABLE #kinds (v INT) INSERT INTO #kinds VALUES (NULL)"));
    QCOMPARE(show(Station->query(temp)), QStringLiteral("0|1"));
    // The name and the text stay the same while the type changes on one connection, so a
    // translation made for the INT table must not be used again.
    Station->exec(QStringLiteral(
        "DROP TABLE #kinds CREATE TABLE #kinds (v VARCHAR(5)) INSERT INTO #kinds VALUES (NULL)"));
    QCOMPARE(show(Station->query(temp)), QStringLiteral("|1"));
}

QTEST_GUILESS_MAIN(TestSqlServerResults)
#include "tst_SqlServerResults.moc"
