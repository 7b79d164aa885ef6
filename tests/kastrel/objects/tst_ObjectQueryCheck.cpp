#include "ObjectQueryCheck.h"

#include <QtTest>

// The object query handed in from outside runs only as one SELECT that writes nothing.
class TestObjectQueryCheck : public QObject {
    Q_OBJECT
private slots:
    void refusal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("runs");
        QTest::newRow("all objects")
            << "SELECT O.id, O.latitude FROM nedu.dbo.objects O\r\n WHERE O.latitude IS NOT NULL"
               " ORDER BY O.latitude"
            << true;
        QTest::newRow("literals and a sub-query")
            << "SELECT DISTINCT ob.id FROM (SELECT TOP(100) PERCENT o.id, REPLACE(receivernr, '_',"
               " '?') nr FROM objects o) ob WHERE UPPER(ob.name) LIKE '%BANK; DROP TABLE x%'"
               " ESCAPE '|'"
            << true;
        QTest::newRow("a trailing semicolon") << "SELECT 1;" << true;
        QTest::newRow("joined by UNION") << "SELECT 1 UNION ALL SELECT 2" << true;
        QTest::newRow("a quoted name like a keyword") << "SELECT [update] FROM t" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  \r\n " << false;
        QTest::newRow("second statement") << "SELECT 1; DELETE FROM objects" << false;
        QTest::newRow("second statement, no semicolon") << "SELECT 1 DELETE FROM objects" << false;
        QTest::newRow("second select") << "SELECT 1 SELECT 2" << false;
        QTest::newRow("select into") << "SELECT * INTO copy FROM objects" << false;
        QTest::newRow("update") << "UPDATE objects SET name = ''" << false;
        QTest::newRow("procedure") << "EXEC xp_cmdshell 'dir'" << false;
        QTest::newRow("select then exec") << "SELECT 1 EXEC sp_who" << false;
        QTest::newRow("variable") << "SELECT @@VERSION" << false;
        QTest::newRow("parameter") << "SELECT * FROM objects WHERE id = :v1" << false;
        QTest::newRow("outside data") << "SELECT * FROM OPENROWSET('x', 'y', 'z')" << false;
        QTest::newRow("waitfor") << "SELECT 1 WAITFOR DELAY '00:01'" << false;
        QTest::newRow("unterminated string") << "SELECT 'abc" << false;
        QTest::newRow("brackets") << "SELECT (1" << false;
        QTest::newRow("comment hides nothing") << "SELECT 1 /* x */ -- y\n DROP TABLE t" << false;
    }
    void refusal() {
        QFETCH(QString, text);
        QFETCH(bool, runs);
        const auto refusal = KastrelObjectQuery::Refusal(text);
        QCOMPARE(!refusal.has_value(), runs);
        if (refusal)
            QVERIFY(!refusal->isEmpty());
    }
};

QTEST_MAIN(TestObjectQueryCheck)
#include "tst_ObjectQueryCheck.moc"
