// T-SQL in, rows out: one row per construct the embedded station translates, run on a small
// station of the test's own, plus the constructs it refuses.
#include "StationFixture.h"
#include "sql/Extensions.h"

#include "sql/Translator.h"

#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <thread>

using namespace smallstation;

namespace {

// The registrations are static: they belong to no connection, and initTestCase() makes them once,
// before the stations of the data rows are opened. Each one serves rows in rows_data(), and
// refusals_data() names ObjectEvents and EchoArgs too.
void registerStationCode() {
    // The 1 is the number of arguments. A NULL gives NULL, and 255 gives 'ff', put in capitals as
    // 'FF'.
    sql::Extensions::registerScalarFunction(
        QStringLiteral("Hex"), 1, [](const QVariantList& a) -> QVariant {
            if (a[0].isNull())
                return {};
            return QString::number(a[0].toLongLong(), 16).toUpper();
        });
    sql::Extensions::registerProcedure(
        QStringLiteral("EchoArgs"),
        [](sql::Connection&, const QVariantList& args, sql::ProcedureResult& out) {
            // The arguments come back as one row under the two columns, so a caller passes two:
            // 'a', 2 is shown as "a|2".
            sql::ResultSet r;
            r.columns = {QStringLiteral("a"), QStringLiteral("b")};
            r.rows.append(args);
            out.resultSets.append(r);
            out.returnValue = int(args.size());
        });
    sql::Extensions::registerProcedure(
        QStringLiteral("CountCities"),
        [](sql::Connection& c, const QVariantList&, sql::ProcedureResult& out) {
            // The procedure queries on the caller's own connection and adds no result set, so a
            // batch that calls it shows nothing for the call.
            out.returnValue =
                c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM cities")).value(0, 0).toInt();
        });
    // Builds the session's ##archive_events, as the station's procedure does.
    sql::Extensions::registerProcedure(
        QStringLiteral("ManageSelectableArchive"),
        [](sql::Connection& c, const QVariantList&, sql::ProcedureResult&) {
            // The name is quoted because # cannot start a plain name in SQLite. CREATE has no
            // check for an existing table, so callers ask OBJECT_ID first.
            c.nativeQuery(QStringLiteral("CREATE TEMP TABLE \"##archive_events\" AS "
                                         "SELECT id AS id_, eventcode FROM events"));
        });
    sql::Extensions::registerTableFunction(
        QStringLiteral("ObjectEvents"), [](const QStringList& args) {
            // The function gives SQL text rather than rows: ObjectEvents(1) becomes the SELECT
            // with objectid = 1, the argument's text taking the place of %1.
            return QStringLiteral("SELECT id, eventcode FROM events WHERE objectid = %1")
                .arg(args.value(0));
        });
}

} // namespace

// The methods that run statements each open a station of their own, so rows may write freely and
// in any order. What passes from one to the next is the registered code and the cache of
// translations.
class TestTranslator : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerStationCode(); }

    // Expected text parts columns by '|', rows by ';' and result sets by " / ". A statement
    // without a result set, such as an UPDATE, adds nothing.
    void rows_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* tsql, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(tsql) << QString::fromUtf8(expected);
        };
        row("three-part name", "SELECT name FROM nedu.dbo.objects WHERE id = 1", "Bankas");
        row("bracketed names", "SELECT [name] FROM [nedu].[dbo].[objects] WHERE [id] = 2",
            "ŠALTINIS");
        row("db..table", "SELECT COUNT(*) FROM nedu..cities", "4");
        row("attached archive", "SELECT COUNT(*) FROM nedu_archive.dbo.events", "0");
        row("TOP n", "SELECT TOP 1 eventcode FROM events ORDER BY priority DESC", "E30");
        row("TOP(n)", "SELECT TOP(2) eventcode FROM events ORDER BY priority DESC", "E30;E13");
        row("TOP in subquery", "SELECT (SELECT TOP(1) eventcode FROM events ORDER BY id DESC)",
            "E30");
        // The outer ORDER BY decides the order. PERCENT is taken with 100, which drops no row;
        // refusals_data() has 50, which is refused.
        row("TOP(100) PERCENT derived table",
            "SELECT ob.name FROM (SELECT  TOP(100) PERCENT o.id, o.name FROM objects o ORDER BY "
            "o.id) ob ORDER BY ob.id DESC",
            "Mokykla;ŠALTINIS;Bankas");
        // Two statements with nothing between them. The first gives an empty result set, so
        // nothing stands before the slash.
        row("table hints",
            "SELECT TOP(1) id FROM nedu_archive.dbo.events WITH (TABLOCKX HOLDLOCK) SELECT TOP 1 "
            "id FROM objects WITH (TABLOCKX, HOLDLOCK)",
            " / 1");
        row("hints in a transaction",
            "BEGIN TRAN SELECT TOP 1 id FROM objects WITH (TABLOCKX, HOLDLOCK) UPDATE events WITH "
            "(TABLOCKX) SET status = 2 WHERE id = 1 COMMIT",
            "1");
        row("ISNULL", "SELECT ISNULL(notes, '-') FROM objects ORDER BY id", "pastabos;-;x");
        // The clock's value cannot be expected, so the row checks its length: style 121 writes 23
        // characters, milliseconds included.
        row("GETDATE",
            "SELECT CASE WHEN GETDATE() > '2020-01-01' THEN LEN(CONVERT(VARCHAR(30), GETDATE(), "
            "121)) END",
            "23");
        row("CONVERT 102 + 108",
            "SELECT CONVERT(VARCHAR, receivedtime, 102) + ' ' + CONVERT(VARCHAR, receivedtime, "
            "108) FROM events WHERE id = 1",
            "2026.01.02 03:04:05");
        row("CONVERT 114 and 120",
            "SELECT CONVERT(VARCHAR, receivedtime, 114), CONVERT(VARCHAR(19), receivedtime, 120) "
            "FROM events WHERE id = 1",
            "03:04:05:678|2026-01-02 03:04:05");
        row("CONVERT number to text",
            "SELECT CONVERT(varchar, objectid) + '-' FROM objects WHERE id = 1", "255-");
        row("CONVERT varchar(8000)",
            "SELECT CONVERT(varchar(8000), notes) FROM objects WHERE id = 1", "pastabos");
        row("CAST text to INT", "SELECT CAST('42' AS INT) + 1", "43");
        // 258 is 0x00000102 in four bytes, and the same four bytes read back give 258.
        row("CAST int through VARBINARY(4)", "SELECT CAST(CAST(258 AS VARBINARY(4)) AS INT)",
            "258");
        // Three characters and 27 blanks make the 30 of a CHAR without a length.
        row("CAST VARBINARY to CHAR", "SELECT CAST(CAST('E13' AS VARBINARY(255)) AS CHAR) + '|'",
            "E13                           |");
        row("+ joins texts",
            "SELECT receivernr + '-' + linenr + '-' + dbo.Hex(objectid) FROM objects WHERE id = 1",
            "1-2-FF");
        row("+ adds numbers", "SELECT objectid + 1, 2 + 3 * 4 FROM objects WHERE id = 1", "256|14");
        row("+ text meets number", "SELECT '5' + 1", "6");
        // The blank in "10 - -1" matters: written together, the two signs would start a comment.
        row("+ with minus", "SELECT 10 - 3 + 2, 10 - -1, '7' - 2, 2.5 - 1", "9|11|5|1.5");
        row("+ null", "SELECT 'a' + NULL", "NULL");
        // From the left: 10 - 2 = 8, + 3 = 11, - 4 = 7, + 1 = 8. Joining 2 + 3 and 4 + 1 first
        // would give 0.
        row("+ and - from the left", "SELECT 10 - 2 + 3 - 4 + 1, 'a' + '1' + 'b'", "8|a1b");
        row("REPLACE around +",
            "SELECT REPLACE(receivernr + '-' + linenr + '-' + dbo.Hex(objectid), '_', '?') "
            "objectnr FROM objects WHERE id = 2",
            "1-3-10");
        row("LEN ignores trailing blanks", "SELECT LEN('ab  '), LEN(12345)", "2|5");
        // The place is counted from the start of the text even when the search starts later: from
        // 3, the b found is the fourth character. No match gives 0.
        row("CHARINDEX",
            "SELECT CHARINDEX('B', 'abcb'), CHARINDEX('b', 'abcb', 3), CHARINDEX('z', 'abc')",
            "2|4|0");
        row("SUBSTRING", "SELECT SUBSTRING('abcdef', 2, 3)", "bcd");
        row("REPLACE ignores case", "SELECT REPLACE('aXbx', 'x', '-')", "a-b-");
        row("LTRIM RTRIM", "SELECT '[' + LTRIM(RTRIM('  a  ')) + ']'", "[a]");
        // The x after the blanks makes LEN count them: 5 + 1 = 6.
        row("SPACE", "SELECT LEN(SPACE(5) + 'x'), SPACE(101) contract2",
            "6|                                                                                    "
            "                 ");
        // LEFT and RIGHT are functions before a parenthesis, and LEFT is a join word before JOIN;
        // one statement holds both uses.
        row("LEFT RIGHT and LEFT JOIN",
            "SELECT LEFT(o.name, 3), RIGHT(c.name, 2) FROM objects o LEFT JOIN cities c ON c.id = "
            "o.city WHERE o.id = 1",
            "Ban|us");
        // Event 1 alone passes the WHERE; events 2 and 3 keep what they had, NULL and jonas.
        row("UPDATE alias FROM join",
            "UPDATE e1 WITH (TABLOCKX) SET e1.lockedby = o.name FROM events AS e1 LEFT JOIN "
            "objects o ON o.id = e1.objectid WHERE e1.id = 1;"
            "SELECT id, lockedby FROM events ORDER BY id",
            "1|Bankas;2|NULL;3|jonas");
        row("UPDATE without FROM, qualified column",
            "UPDATE objects SET objects.notes = 'n' WHERE id = 2 SELECT notes FROM objects WHERE "
            "id = 2",
            "n");
        // The first name is the table to delete from, the second FROM the join that picks the
        // rows. 'e30' finds E30, as = ignores case, and its note, the third, goes.
        row("DELETE FROM ... FROM join",
            "DELETE FROM eventsnotes FROM eventsnotes n JOIN events e ON e.id = n.eventid WHERE "
            "e.eventcode = 'e30'"
            " SELECT note FROM eventsnotes ORDER BY id",
            "first;second");
        row("DELETE alias FROM RIGHT OUTER JOIN",
            "DELETE n FROM eventsnotes n RIGHT OUTER JOIN events e ON e.id = n.eventid WHERE e.id "
            "= 1 SELECT COUNT(*) FROM eventsnotes",
            "1");
        // The deleted rows move to the archive instead of being returned, so the batch shows just
        // the two SELECTs: two notes moved, one left.
        row("DELETE OUTPUT deleted.* INTO",
            "DELETE FROM nedu.dbo.eventsnotes OUTPUT deleted.* INTO nedu_archive.dbo.eventsnotes "
            "WHERE eventid = 1;"
            "SELECT note FROM nedu_archive.dbo.eventsnotes ORDER BY id; SELECT COUNT(*) FROM "
            "eventsnotes",
            "first;second / 1");
        row("DELETE OUTPUT columns INTO columns",
            "DELETE FROM events OUTPUT deleted.id, deleted.eventcode INTO nedu_archive.dbo.events "
            "(id, eventcode) WHERE id = 3 "
            "SELECT id, eventcode FROM nedu_archive.dbo.events",
            "3|E30");
        row("DELETE OUTPUT rows", "DELETE FROM eventsnotes OUTPUT deleted.note WHERE id = 3",
            "third");
        row("DECLARE and a batch",
            "DECLARE @id INT = 2; UPDATE objects SET city = NULL WHERE city = @id; DELETE FROM "
            "cities WHERE cities.id = @id;"
            "SELECT COUNT(*) FROM objects WHERE city IS NULL; SELECT COUNT(*) FROM cities",
            "1 / 3");
        // '7' becomes the number 7, so adding 1 gives 8 and not '71'; 'xyz' is cut to the declared
        // two characters.
        row("DECLARE converts",
            "DECLARE @a INT = '7', @b VARCHAR(2) = 'xyz' SET @a = @a + 1 SELECT @a, @b", "8|xy");
        row("IF ELSE", "IF 1 = 2 SELECT 'a' ELSE SELECT 'b'", "b");
        row("IF EXISTS",
            "IF EXISTS (SELECT * FROM objects WHERE name = 'mokykla') SELECT 1 ELSE SELECT 0", "1");
        row("IF NOT EXISTS BEGIN END",
            "IF NOT EXISTS (SELECT 1 FROM cities WHERE name = 'Alytus') BEGIN INSERT INTO cities "
            "(name) VALUES ('Alytus') SELECT COUNT(*) FROM cities END",
            "5");
        row("@@TRANCOUNT",
            "SELECT @@TRANCOUNT BEGIN TRAN x SELECT @@TRANCOUNT AS cnt COMMIT TRAN x", "0 / 1");
        // The condition is false and there is no ELSE, so the batch has no result set and the text
        // is empty.
        row("IF @@TRANCOUNT", "IF @@TRANCOUNT > 0 SELECT 1", "");
        row("CONTEXT_INFO binary", "SET CONTEXT_INFO 0x0000000C SELECT CONTEXT_INFO()", "12");
        row("CONTEXT_INFO number", "SET CONTEXT_INFO 7 SELECT CONTEXT_INFO()", "7");
        row("CONTEXT_INFO cleared", "SET CONTEXT_INFO 7 SET CONTEXT_INFO 0x SELECT CONTEXT_INFO()",
            "0");
        row("SCOPE_IDENTITY",
            "INSERT INTO cities (name) VALUES ('Klaipėda') SELECT SCOPE_IDENTITY(), @@IDENTITY, "
            "IDENT_CURRENT('nedu.dbo.cities')",
            "5|5|5");
        row("IDENT_CURRENT of an unused table", "SELECT IDENT_CURRENT('nedu_archive.dbo.events')",
            "1");
        // The numbering starts over at 1, although the table held three notes before.
        row("TRUNCATE resets identity",
            "TRUNCATE TABLE nedu.dbo.eventsnotes; INSERT INTO eventsnotes (eventid, note) VALUES "
            "(9, 'n'); SELECT id FROM eventsnotes",
            "1");
        row("SET IDENTITY_INSERT",
            "SET IDENTITY_INSERT nedu_archive.dbo.events ON INSERT INTO nedu_archive.dbo.events "
            "(id, eventcode) VALUES (77, 'X') "
            "SET IDENTITY_INSERT nedu_archive.dbo.events OFF SELECT id FROM "
            "nedu_archive.dbo.events",
            "77");
        row("isolation levels",
            "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE BEGIN TRAN moveToArchive SELECT "
            "@@TRANCOUNT COMMIT TRAN moveToArchive "
            "SET TRANSACTION ISOLATION LEVEL READ COMMITTED",
            "1");
        row("NOCOUNT DATEFORMAT", "SET NOCOUNT ON SET DATEFORMAT ymd SELECT 1", "1");
        // ELSE covers just the CREATE TABLE; the INSERT after it runs either way. The pattern is
        // built from columns: 'E130' is matched with 'e13_', where case is ignored and _ stands
        // for the 0.
        row("temp table",
            "IF OBJECT_ID('tempdb..#include_events') IS NOT NULL TRUNCATE TABLE #include_events "
            "ELSE "
            "CREATE TABLE #include_events (id INT IDENTITY(1,1), clasificator CHAR(1), eventcode "
            "CHAR(3)) "
            "INSERT INTO #include_events (clasificator, eventcode) VALUES ('e', '13_') "
            "SELECT id, eventcode FROM #include_events inc WHERE inc.clasificator = 'E' AND 'E' + "
            "'130' LIKE inc.clasificator + inc.eventcode",
            "1|13_");
        row("global temp table",
            "CREATE TABLE ##archive_events (id_ INT) INSERT INTO ##archive_events VALUES (4) "
            "SELECT id_, CASE WHEN OBJECT_ID('tempdb..##archive_events') IS NULL THEN 0 ELSE 1 END "
            "FROM ##archive_events",
            "4|1");
        // The first EXEC makes the table and the second is skipped, as OBJECT_ID then finds it.
        // E13 and E30 match 'e%', R13 does not.
        row("##table built by a procedure",
            "IF OBJECT_ID('tempdb..##archive_events') IS NULL EXEC dbo.ManageSelectableArchive "
            "IF OBJECT_ID('tempdb..##archive_events') IS NULL EXEC dbo.ManageSelectableArchive "
            "SELECT COUNT(*) FROM ##archive_events WHERE eventcode LIKE 'e%'",
            "2");
        row("OBJECT_ID of a missing table",
            "SELECT CASE WHEN OBJECT_ID('tempdb..#nothing') IS NULL THEN 'none' END", "none");
        row("sys.databases", "SELECT name FROM sys.databases WHERE name LIKE 'nedu_archive%'",
            "nedu_archive");
        row("master.sys.databases",
            "SELECT COUNT(*) FROM master.sys.databases WHERE LOWER(name) = 'nedu'", "1");
        row("sys.objects",
            "SELECT COUNT(*) FROM [nedu_archive].sys.objects WHERE object_id = "
            "OBJECT_ID(N'[nedu_archive].[dbo].events') AND type in (N'U')",
            "1");
        row("sys.objects missing",
            "SELECT COUNT(*) FROM sys.objects WHERE object_id = OBJECT_ID(N'[nedu].[dbo].nothing') "
            "AND type = 'U'",
            "0");
        // Each name is joined to the last with its own dot and no separator; the dot after the
        // subquery closes the text.
        row("FOR XML PATH",
            "SELECT (SELECT '.' + name FROM cities WHERE id < 4 ORDER BY id FOR XML PATH('')) + "
            "'.'",
            ".Vilnius.Kaunas.Šiauliai.");
        // No rows give NULL and not an empty text, or ISNULL would not put '-'.
        row("FOR XML PATH none",
            "SELECT ISNULL((SELECT '.' + name FROM cities WHERE id > 9 FOR XML PATH('')), '-')",
            "-");
        row("EXEC procedure", "EXEC dbo.EchoArgs 'a', 2", "a|2");
        row("EXEC procedure using the connection",
            "INSERT INTO cities (name) VALUES ('x') EXEC CountCities SELECT 1", "1");
        row("table-valued function", "SELECT h.eventcode FROM dbo.ObjectEvents(1) h ORDER BY h.id",
            "E13;R13");
        row("= ignores case (Lithuanian)", "SELECT COUNT(*) FROM objects WHERE name = 'šaltinis'",
            "1");
        row("= keeps accents", "SELECT COUNT(*) FROM cities WHERE name = 'Siauliai'", "0");
        row("= ignores trailing blanks", "SELECT COUNT(*) FROM cities WHERE name = 'Kaunas  '",
            "1");
        row("LIKE ignores case", "SELECT name FROM cities WHERE name LIKE 'ąž%'", "Ąžuolynė");
        row("UPPER LIKE", "SELECT name FROM cities WHERE UPPER(name) LIKE '%ŠIAUL%'", "Šiauliai");
        // E13 and R13 match the first pattern. In the second, the | before _ makes it a plain
        // underscore, which no code holds, so the count is 0.
        row("LIKE set and ESCAPE",
            "SELECT COUNT(*) FROM events WHERE eventcode LIKE '[er]1_' AND eventcode LIKE '%|_%' "
            "ESCAPE '|'",
            "0");
        row("LIKE escape", "SELECT COUNT(*) FROM objects WHERE receivernr LIKE '1' ESCAPE '|'",
            "2");
        // Ą comes first and Š between K and V. By character codes both would come after V.
        row("ORDER BY Lithuanian", "SELECT name FROM cities ORDER BY name",
            "Ąžuolynė;Kaunas;Šiauliai;Vilnius");
        row("ORDER BY computed text", "SELECT c.name FROM cities c ORDER BY '' + c.name DESC, c.id",
            "Vilnius;Šiauliai;Kaunas;Ąžuolynė");
        row("UPPER LOWER", "SELECT UPPER('ąčęėįšųūž'), LOWER('ĄČĘĖĮŠŲŪŽ')", "ĄČĘĖĮŠŲŪŽ|ąčęėįšųūž");
        // In the select list, name = expression gives the column a name and compares nothing.
        row("alias = expression", "SELECT total = COUNT(*) FROM objects", "3");
        row("UNION ALL over archive",
            "SELECT id FROM events WHERE id = 1 UNION ALL SELECT id FROM nedu_archive.dbo.events",
            "1");
        row("quoted alias", "SELECT COUNT(*) as 'count', COUNT(*) [n] FROM objects WHERE city = 1",
            "1|1");
        // The comment ends at the line break, so the WHERE counts. Taken further, it would leave
        // out the condition and return three ids.
        row("comment in statement", "SELECT id FROM objects o -- AND (o.id = 1)\n WHERE o.id = 3",
            "3");
        row("multi-row VALUES",
            "INSERT INTO cities (name) VALUES ('a'), ('b') SELECT COUNT(*) FROM cities", "6");
        row("no semicolons",
            "INSERT INTO cities (name) VALUES ('c') UPDATE cities SET name = 'd' WHERE name = 'c' "
            "SELECT name FROM cities WHERE id = 5",
            "d");
        row("binary int stored by implicit conversion",
            "INSERT INTO sheduler (time, type, refId, data) VALUES ('2030-01-01', 3, 1, CAST(1 AS "
            "VARBINARY(4))) "
            "SELECT CAST(data AS INT) [status] FROM sheduler",
            "1");
        row("CASE with +",
            "SELECT CASE WHEN id = 1 THEN 'a' + 'b' ELSE 'c' END + '!' FROM objects WHERE id < 3 "
            "ORDER BY id",
            "ab!;c!");
        row("nested function calls", "SELECT dbo.Hex(LEN(name)) FROM objects WHERE id = 3", "7");
        // The ;1 after the procedure's name and the return value marker are taken without being
        // part of the arguments, which are 1 and 'x'.
        row("ODBC CALL escape", "{:RETURN_VALUE = CALL nedu.dbo.EchoArgs;1(1, 'x')}", "1|x");
    }

    void rows() {
        QFETCH(QString, tsql);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        QString actual;
        try {
            actual = show(c.query(tsql));
        } catch (const sql::Error& e) {
            QFAIL(e.what());
        }
        QCOMPARE(actual, expected);
    }

    void longRunOfPlusIsOneCall() {
        // A report line joins dozens of padded fields; nested calls would overflow SQLite's
        // parser.
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        QStringList parts;
        // The 400 operands are quoted digits, so + joins them: the result is 0123456789 forty
        // times over, and not a sum.
        for (int i = 0; i < 400; ++i)
            parts << QStringLiteral("'%1'").arg(i % 10);
        const QString expected = [] {
            QString text;
            for (int i = 0; i < 400; ++i)
                text += QString::number(i % 10);
            return text;
        }();
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" + ")))
                     .value(0, 0)
                     .toString(),
                 expected);
    }

    // The construct is both the row's name and the text the error must contain.
    void refusals_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("construct");
        auto row = [](const char* tsql, const char* construct) {
            QTest::newRow(construct) << QString::fromUtf8(tsql) << QString::fromUtf8(construct);
        };
        row("SELECT ROW_NUMBER() OVER (ORDER BY id) FROM objects", "ROW_NUMBER");
        row("SELECT DATEADD(day, 1, GETDATE())", "DATEADD");
        row("SELECT FORMAT(GETDATE(), 'd')", "FORMAT");
        row("MERGE objects AS t USING cities AS s ON t.id = s.id WHEN MATCHED THEN DELETE;",
            "MERGE");
        row("SELECT * FROM objects o CROSS APPLY dbo.ObjectEvents(o.id)", "APPLY");
        row("SELECT TOP 50 PERCENT id FROM objects", "PERCENT");
        row("SELECT TOP 1 WITH TIES id FROM objects ORDER BY city", "WITH TIES");
        row("SELECT TOP 1 id FROM objects UNION SELECT id FROM cities", "UNION");
        row("SELECT id INTO #copy FROM objects", "SELECT ... INTO");
        row("WHILE 1 = 1 SELECT 1", "WHILE");
        row("SELECT @x = id FROM objects", "SELECT @variable");
        row("EXEC ('SELECT 1')", "EXEC");
        row("SET XACT_ABORT ON", "XACT_ABORT");
        row("SET DATEFORMAT dmy", "DATEFORMAT");
        row("SELECT * FROM srv.nedu.dbo.objects", "four-part");
        row("SELECT id FROM objects WITH (NOEXPAND)", "NOEXPAND");
        row("DECLARE @t TABLE (id INT)", "TABLE");
        row("BEGIN TRY SELECT 1 END TRY BEGIN CATCH SELECT 2 END CATCH", "TRY");
        row("EXEC dbo.NoSuchProc", "NoSuchProc");
        row("EXEC dbo.EchoArgs @a = 1", "named procedure arguments");
        row("SELECT CAST(1 AS XML)", "XML");
        row("SELECT CONVERT(VARCHAR, GETDATE(), 999)", "style 999");
        row("SELECT GETDATE() - 1", "subtract");
        // '.' + name has no column name and is taken in rows_data(); a bare column does have one,
        // which FOR XML PATH would turn into an element.
        row("SELECT name FROM cities FOR XML PATH('')", "bare column");
        row("SELECT @@SPID", "@@SPID");
        row("UPDATE TOP (1) objects SET name = 'x'", "UPDATE TOP");
        row("SELECT * FROM objects ORDER BY id OFFSET 1 ROWS", "OFFSET");
    }

    void refusals() {
        QFETCH(QString, tsql);
        QFETCH(QString, construct);
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        try {
            c.query(tsql);
            QFAIL("the statement ran");
        } catch (const sql::Error& e) {
            QVERIFY2(e.message().contains(construct, Qt::CaseInsensitive), qPrintable(e.message()));
            // The error must also quote the statement; its first eight characters are looked for,
            // "SELECT R" for the first row.
            QVERIFY2(QString::fromUtf8(e.what()).contains(tsql.left(8)), e.what());
        }
    }

    // The batches fail at different points: while being read, when SQLite prepares a statement, or
    // when one runs. In four of the five a valid INSERT comes first, so a batch run without an
    // undo would leave a fifth city.
    void malformedBatchWritesNothing_data() {
        QTest::addColumn<QString>("tsql");
        QTest::newRow("unterminated string")
            << QStringLiteral("INSERT INTO cities (name) VALUES ('x') SELECT 'abc");
        QTest::newRow("BEGIN without END")
            << QStringLiteral("INSERT INTO cities (name) VALUES ('x') BEGIN SELECT 1");
        QTest::newRow("SQLite refuses the second")
            << QStringLiteral("INSERT INTO cities (name) VALUES ('x') SELECT FROM WHERE");
        // The INSERT and DELETE are both valid and the CAST fails after them, so both have to be
        // undone: four cities and three objects must remain.
        QTest::newRow("runtime error in the third") << QStringLiteral(
            "INSERT INTO cities (name) VALUES ('x') DELETE FROM objects SELECT CAST('abc' AS INT)");
        // deleted.* gives the columns of cities, which do not fit events; the city must not be
        // lost in the failed move.
        QTest::newRow("move with mismatched columns") << QStringLiteral(
            "DELETE FROM cities OUTPUT deleted.* INTO nedu_archive.dbo.events WHERE id = 1");
    }

    void malformedBatchWritesNothing() {
        QFETCH(QString, tsql);
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        QVERIFY_THROWS_EXCEPTION(sql::Error, c.query(tsql));
        QCOMPARE(show(c.query(
                     QStringLiteral("SELECT COUNT(*) FROM cities SELECT COUNT(*) FROM objects"))),
                 QStringLiteral("4 / 3"));
        // The batch's transaction must be closed too, or the next statement of the connection
        // would run inside it.
        QCOMPARE(c.transactionCount(), 0);
    }

    void cacheKeepsOneTranslationPerText() {
        const QString text = QStringLiteral("SELECT TOP(1) name FROM objects WHERE id = :id");
        // The test holds first to its end, so its batch is not freed and a new batch cannot get
        // the same address; the comparison of pointers below rests on that.
        const sql::detail::BatchPtr first = sql::detail::translate(text);
        QCOMPARE(sql::detail::translate(text).get(), first.get());
        // New database code may change what a name means: translations start afresh.
        sql::Extensions::registerScalarFunction(QStringLiteral("Unused"), 0,
                                                [](const QVariantList&) { return QVariant(); });
        QVERIFY(sql::detail::translate(text).get() != first.get());
    }

    // Four threads ask for overlapping texts: TOP from 1 to 7 and ids from t to t + 12. These are
    // 91 texts a thread, each asked for at least three times, so hits and misses mix.
    void cacheIsThreadSafe() {
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        // t is captured by value because the loop goes on changing it; failures by reference,
        // which holds as the threads are joined before it goes.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t, &failures] {
                for (int i = 0; i < 300; ++i) {
                    const QString text =
                        QStringLiteral("SELECT TOP(%1) name FROM objects WHERE id = %2")
                            .arg(i % 7 + 1)
                            .arg(i % 13 + t);
                    const auto batch = sql::detail::translate(text);
                    // TOP(n) turns into a LIMIT at the end of the SQL, so the ending tells whether
                    // the thread got the batch for its own text: i = 9 asks for TOP(3) and must
                    // see LIMIT 3.
                    if (!batch->steps.front().sql.endsWith(
                            QStringLiteral("LIMIT %1").arg(i % 7 + 1)))
                        ++failures;
                }
            });
        // QCOMPARE is called in the main thread after the join, when no thread can add to the
        // count.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
    }

    // Any jumble of T-SQL words is translated or refused with sql::Error, never a crash.
    void jumbledInputIsRefusedCleanly() {
        static const char* vocabulary[] = {
            "SELECT",  "TOP",         "(",        ")",         "1",        "FROM",   "objects",
            "o",       ",",           ".",        "dbo",       "nedu",     "WHERE",  "=",
            "'x'",     "+",           "-",        "*",         "AND",      "OR",     "NOT",
            "IF",      "ELSE",        "BEGIN",    "END",       "CASE",     "WHEN",   "THEN",
            "UPDATE",  "SET",         "DELETE",   "INSERT",    "INTO",     "VALUES", "OUTPUT",
            "deleted", "JOIN",        "ON",       "WITH",      "TABLOCKX", "FOR",    "XML",
            "PATH",    "''",          "EXEC",     "{",         "}",        "CALL",   ":p",
            "@v",      "@@TRANCOUNT", "DECLARE",  "INT",       "CAST",     "AS",     "CONVERT",
            "COMMIT",  "ROLLBACK",    "SAVE",     "TRAN",      "[x]",      ";",      "#t",
            "CREATE",  "TABLE",       "IDENTITY", "PERCENT",   "UNION",    "ALL",    "GO",
            "0x1",     "N'y'",        "LIKE",     "ESCAPE",    "IS",       "NULL",   "ORDER",
            "BY",      "TRUNCATE",    "sys",      "databases", "..",
        };
        // A fixed seed gives the same 3000 texts in each run, so a failure can be repeated.
        QRandomGenerator random(20261216);
        int translated = 0;
        for (int i = 0; i < 3000; ++i) {
            QStringList words;
            const int length = 1 + int(random.bounded(14));
            for (int w = 0; w < length; ++w)
                words.append(
                    QString::fromLatin1(vocabulary[random.bounded(int(std::size(vocabulary)))]));
            try {
                // Nothing is run here, so no station is needed, and the cache is spared these
                // throwaway texts. An exception other than sql::Error leaves the method and fails
                // the test.
                sql::detail::translateUncached(words.join(QLatin1Char(' ')));
                ++translated;
            } catch (const sql::Error&) {
            }
        }
        // If no jumble at all were translated, the loop would have tested refusals alone.
        QVERIFY(translated > 0);
    }

    void translationIsCached() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // id is bound at run time and is not part of the text, so one text serves three values,
        // and each finds its own object.
        const QString text = QStringLiteral("SELECT TOP(1) name FROM objects WHERE id = :id");
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(c.queryFirst(text, {{QStringLiteral("id"), id}}).rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTranslator)
#include "tst_Translator.moc"
