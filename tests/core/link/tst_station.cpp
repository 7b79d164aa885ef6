// The driver store and the telephone agent number.
#include "StationData.h"

#include <QtTest>

// There is no shared setup; each test makes the objects it needs.
class TestStation : public QObject {
    Q_OBJECT
private slots:
    // The number column is what the output argument holds afterwards, also on failure. A negative
    // number is refused but still handed back as -3, while one that cannot be read leaves -1. Zero
    // is a valid number.
    void agentNumber_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << QByteArray() << false << -1;
        QTest::newRow("number") << QByteArray("[agent]\nnumber=12\n") << true << 12;
        QTest::newRow("zero") << QByteArray("[agent]\nnumber=0\n") << true << 0;
        QTest::newRow("negative") << QByteArray("[agent]\nnumber=-3\n") << false << -3;
        QTest::newRow("not a number") << QByteArray("[agent]\nnumber=abc\n") << false << -1;
        QTest::newRow("no section") << QByteArray("[other]\nnumber=5\n") << false << -1;
    }
    void agentNumber() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, ok);
        QFETCH(int, number);
        QTemporaryDir dir;
        // The null array of the first row means that no file is made at all. The file object ends
        // with this block, which closes it and puts the text on disk before it is read.
        if (!ini.isNull()) {
            QFile f(dir.filePath(QStringLiteral("agent.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        // No row expects 99, so the comparison also proves that a failed call writes its argument.
        int read = 99;
        QCOMPARE(TCallFileManager(dir.path()).GetAgentNumber(read), ok);
        QCOMPARE(read, number);
    }

    void driverStore() {
        TStationData data;
        int changed = 0;
        connect(&data, &TStationData::DriverListChanged, this, [&changed] { ++changed; });
        data.SetDrivers({QStringLiteral("1"), QStringLiteral("Jonas")});
        QStringList copy = data.GetDrivers();
        copy << QStringLiteral("x"); // a copy, not the store
        QCOMPARE(data.GetDrivers().size(), 2);
        data.SetDrivers({});
        // Both SetDrivers calls count, the one that empties the list included.
        QCOMPARE(changed, 2);
        QVERIFY(data.GetDrivers().isEmpty());
        QString other;
        connect(&data, &TStationData::DriverAcquiredByOther, this,
                [&other](const QString& d) { other = d; });
        // News about another operator's driver is only passed on as a signal; this station's own
        // acquired driver stays empty.
        data.DoDriverAcquiredByOther(QStringLiteral("5"));
        QCOMPARE(other, QStringLiteral("5"));
        QCOMPARE(data.AcquiredDriver(), QString());
        data.SetAcquiredDriver(QStringLiteral("6")); // no listener: skipped
        QCOMPARE(data.AcquiredDriver(), QStringLiteral("6"));
    }

    // Field 0 is the time, field 1 the type, and the fields from 4 on become Params. The time is
    // too large for a signed 32-bit number, so it would not survive being narrowed.
    void logEntryFromFields() {
        TLogEntry e;
        QVERIFY(TLogEntry::FromFields({"3912345678", "7", "a", "b", "p1", "p2"}, e));
        QCOMPARE(e.Time, 3912345678LL);
        QCOMPARE(e.EntryType, 7);
        QCOMPARE(e.Params, (QStringList{"p1", "p2"}));
        QVERIFY(!TLogEntry::FromFields({"x", "7"}, e));
    }
};

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
