// The station database's scalar functions and the forwarding-cycle test on their own.
#include "stationdb/Functions.h"
#include "stationdb/Schema.h"

#include <QtTest>

using stationdb::fillCharLeft;
using stationdb::hex;
using stationdb::rightPad;

// Each slot with a _data twin runs once for every row its twin adds, fetching the columns by name;
// splitKeepsTriggersWhole has no rows and runs once. The functions are called directly with no
// database open, so a failure points at the function itself and not at a connection or a schema.
class TestStationFunctions : public QObject {
    Q_OBJECT
private slots:
    void hexText_data();
    void hexText();
    void rpad_data();
    void rpad();
    void fillLeft_data();
    void fillLeft();
    void cycle_data();
    void cycle();
    void splitKeepsTriggersWhole();
};

void TestStationFunctions::hexText_data() {
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QVariant>("out");
    QTest::newRow("zero") << QVariant(0) << QVariant(QStringLiteral("0"));
    QTest::newRow("small") << QVariant(10) << QVariant(QStringLiteral("A"));
    // The comparison is case-sensitive, so "beef" or a 0x prefix would fail here.
    QTest::newRow("upper case") << QVariant(0xbeef) << QVariant(QStringLiteral("BEEF"));
    QTest::newRow("64-bit") << QVariant(qint64(0x1234567890))
                            << QVariant(QStringLiteral("1234567890"));
    // A 32-bit value keeps its own width: -1 gives eight F's, not the sixteen a 64-bit -1 would
    // need. The type held by the QVariant decides this, so the literal has to stay an int.
    QTest::newRow("negative 32-bit") << QVariant(-1) << QVariant(QStringLiteral("FFFFFFFF"));
    QTest::newRow("numeric text") << QVariant(QStringLiteral(" 255 "))
                                  << QVariant(QStringLiteral("FF"));
    QTest::newRow("whole double") << QVariant(16.0) << QVariant(QStringLiteral("10"));
    // Bytes are written as two digits each and keep their leading zero, 01 then AB, while the
    // number 10 above is a lone A.
    QTest::newRow("blob bytes") << QVariant(QByteArray("\x01\xab", 2))
                                << QVariant(QStringLiteral("01AB"));
    QTest::newRow("NULL") << QVariant() << QVariant();
    // What is not a whole number gives NULL: 1.5 below is neither cut to 1 nor rounded to 2.
    QTest::newRow("no number") << QVariant(QStringLiteral("x1")) << QVariant();
    QTest::newRow("fraction") << QVariant(1.5) << QVariant();
}

void TestStationFunctions::hexText() {
    QFETCH(QVariant, in);
    QFETCH(QVariant, out);
    QCOMPARE(hex(in), out);
}

void TestStationFunctions::rpad_data() {
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("width");
    QTest::addColumn<QVariant>("pad");
    QTest::addColumn<QVariant>("out");
    QTest::newRow("pads") << QVariant(QStringLiteral("AB")) << QVariant(5)
                          << QVariant(QStringLiteral(".")) << QVariant(QStringLiteral("AB..."));
    // The width is an exact length and not a minimum, so six letters at width 3 lose the last
    // three.
    QTest::newRow("cuts") << QVariant(QStringLiteral("ABCDEF")) << QVariant(3)
                          << QVariant(QStringLiteral(" ")) << QVariant(QStringLiteral("ABC"));
    QTest::newRow("exact") << QVariant(QStringLiteral("ABC")) << QVariant(3)
                           << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("ABC"));
    // Length counts characters, not UTF-8 bytes. Two letters leave two of the four places to pad;
    // counted in bytes the text would already be four long and get no pad.
    QTest::newRow("Lithuanian letters count once")
        << QVariant(QStringLiteral("Šą")) << QVariant(4) << QVariant(QStringLiteral("_"))
        << QVariant(QStringLiteral("Šą__"));
    QTest::newRow("empty pad means blank")
        << QVariant(QStringLiteral("A")) << QVariant(3) << QVariant(QString())
        << QVariant(QStringLiteral("A  "));
    QTest::newRow("zero width") << QVariant(QStringLiteral("A")) << QVariant(0)
                                << QVariant(QStringLiteral(" ")) << QVariant(QString());
    // NULL stays NULL, unlike the zero width above, which gives an empty text.
    QTest::newRow("NULL text") << QVariant() << QVariant(3) << QVariant(QStringLiteral(" "))
                               << QVariant();
}

void TestStationFunctions::rpad() {
    QFETCH(QVariant, text);
    QFETCH(QVariant, width);
    QFETCH(QVariant, pad);
    QFETCH(QVariant, out);
    QCOMPARE(rightPad(text, width, pad), out);
}

void TestStationFunctions::fillLeft_data() {
    QTest::addColumn<QVariant>("pad");
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("out");
    QTest::newRow("object id") << QVariant(QStringLiteral("0")) << QVariant(4)
                               << QVariant(QStringLiteral("1F"))
                               << QVariant(QStringLiteral("001F"));
    // The length is only a minimum here, unlike the width of rightPad: six characters at length 4
    // come back uncut, so no digit of a long id is lost.
    QTest::newRow("longer stays whole")
        << QVariant(QStringLiteral("0")) << QVariant(4) << QVariant(QStringLiteral("12345F"))
        << QVariant(QStringLiteral("12345F"));
    QTest::newRow("empty text") << QVariant(QStringLiteral("0")) << QVariant(3)
                                << QVariant(QString()) << QVariant(QStringLiteral("000"));
    QTest::newRow("number argument") << QVariant(QStringLiteral("0")) << QVariant(3) << QVariant(7)
                                     << QVariant(QStringLiteral("007"));
    QTest::newRow("NULL text") << QVariant(QStringLiteral("0")) << QVariant(3) << QVariant()
                               << QVariant();
}

void TestStationFunctions::fillLeft() {
    QFETCH(QVariant, pad);
    QFETCH(QVariant, length);
    QFETCH(QVariant, text);
    QFETCH(QVariant, out);
    QCOMPARE(fillCharLeft(pad, length, text), out);
}

void TestStationFunctions::cycle_data() {
    // The list index is the object's id, so {1, 2, 0} reads as 0 to 1, 1 to 2 and 2 to 0.
    QTest::addColumn<QList<qint64>>(
        "forwards"); // object n forwards to forwards[n]; -1 = does not forward
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("result");
    QTest::newRow("no forwarding") << QList<qint64>{-1, -1} << qint64(1) << 0;
    QTest::newRow("chain ends") << QList<qint64>{1, 2, 3, -1} << qint64(0) << 0;
    QTest::newRow("back to the start") << QList<qint64>{1, 2, 0} << qint64(0) << 1;
    // The walk goes 0, 1, 2, 3, 2 and never meets its start again. Comparing with the start alone
    // would miss this loop, so meeting any object twice has to count.
    QTest::newRow("loop further on") << QList<qint64>{1, 2, 3, 2} << qint64(0) << 1;
    QTest::newRow("forwards to itself") << QList<qint64>{0} << qint64(0) << 1;
}

void TestStationFunctions::cycle() {
    QFETCH(QList<qint64>, forwards);
    QFETCH(qint64, start);
    QFETCH(int, result);
    auto next = [&](qint64 object) -> std::optional<qint64> {
        // An id outside the list falls back to -1 and so does not forward.
        const qint64 to = forwards.value(object, -1);
        // Object 0 is a valid target, which is why only negative numbers mean an end.
        return to < 0 ? std::nullopt : std::optional<qint64>(to);
    };
    QCOMPARE(stationdb::forwardingCycle(start, next), result);
}

// The semicolons between BEGIN and END must not split the trigger, and the leading comment must
// not become a statement of its own: table, trigger and index make three.
void TestStationFunctions::splitKeepsTriggersWhole() {
    const QStringList statements = stationdb::splitStatements(QStringLiteral(
        "-- comment\nCREATE TABLE a (x INTEGER);\nCREATE TRIGGER t AFTER INSERT ON a\nBEGIN\n"
        "    UPDATE a SET x = 1;\n    DELETE FROM a;\nEND;\nCREATE INDEX i ON a (x);\n"));
    // A failed comparison leaves the function, so the indexing below is not reached with too short
    // a list.
    QCOMPARE(statements.size(), 3);
    QVERIFY(statements[1].startsWith(QLatin1String("CREATE TRIGGER")));
    QVERIFY(statements[1].endsWith(QLatin1String("END;")));
}

QTEST_GUILESS_MAIN(TestStationFunctions)
#include "tst_StationFunctions.moc"
