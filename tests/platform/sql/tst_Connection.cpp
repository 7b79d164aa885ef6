#include "StationFixture.h"

#include <QTest>

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void opensStationAndReadsRows() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        QVERIFY(c.isOpen());
        QCOMPARE(c.backend(), sql::BackendKind::Embedded);
        const sql::ResultSet r = c.queryFirst(
            QStringLiteral("SELECT TOP(1) name FROM [nedu].[dbo].[objects] WHERE name = 'bankas'"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("Bankas"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_Connection.moc"
