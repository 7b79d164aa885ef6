// The marker records the server's map page reads: the record's shape, the encoding of its
// fields, the coordinates' form and the objects left out for want of a position.
#include "Helpers.h"
#include "ObjectMarkers.h"

#include <QTest>

namespace {

// Plain ASCII without separators, so the labels appear unchanged in the expected records.
const TObjectMarkerLabels Labels{QStringLiteral("Name"), QStringLiteral("Address"),
                                 QStringLiteral("Notes")};

// Builds a query result by hand. Values are matched to columns by position, so each row must list
// its six values in the order of the names below.
sql::ResultSet Rows(const QList<QVariantList>& rows) {
    sql::ResultSet set;
    set.columns = QStringList{QStringLiteral("objectnr"), QStringLiteral("name"),
                              QStringLiteral("address"),  QStringLiteral("notes"),
                              QStringLiteral("latitude"), QStringLiteral("longitude")};
    set.setRows(rows);
    return set;
}

} // namespace

// Checks the marker texts from the inside out: a single coordinate, one record, then a whole list
// built from query rows. Most tests are tables, where a _data() method supplies the rows and its
// namesake runs once for each. The last test compares the encoding with HTMLEncodeText code by
// code.
class TestObjectMarkers : public QObject {
    Q_OBJECT
private slots:
    void record_data();
    void record();
    void coordinate_data();
    void coordinate();
    void objectsWithoutPositionAreLeftOutAndCounted_data();
    void objectsWithoutPositionAreLeftOutAndCounted();
    void encodesAsTheOtherMapTexts();
};

// A record is title, latitude, longitude and balloon; number and name joined by a blank form the
// title and return in the balloon's first line.
void TestObjectMarkers::record_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("expected");
    // The balloon's labels are encoded with the balloon; ":" and "<br />" are not in the set.
    QTest::newRow("plain shop") << "01-1-A-0"
                                << "Shop" << 50.1234 << 20.5678 << "Main Street 1"
                                << ""
                                << "01-1-A-0 Shop;50.1234;20.5678;Name: 01-1-A-0 Shop<br />"
                                   "Address: Main Street 1<br />Notes: ;";
    // ";" has code 59 and becomes &#0059, padded to four digits. No semicolon closes the code,
    // since that would split the record.
    QTest::newRow("field separator in the name")
        << "01-1-A-0"
        << "A;B" << 1.5 << 2.5 << ""
        << ""
        << "01-1-A-0 A&#0059B;1.5;2.5;Name: 01-1-A-0 A&#0059B<br />Address: <br />Notes: ;";
    // "|" is 124 and becomes &#0124; carriage return (13) and line feed (10) are encoded one by
    // one, so a line break gives two codes.
    QTest::newRow("record separator and line breaks in the notes")
        << "2-2-B-0"
        << "X" << -33.9 << 151.2 << "a|b"
        << "one\r\ntwo"
        << "2-2-B-0 X;-33.9;151.2;Name: 2-2-B-0 X<br />Address: a&#0124b<br />"
           "Notes: one&#0013&#0010two;";
    // š is UTF-16 code 353; Latin-1 letters stay as they are.
    QTest::newRow("letters from code 256 up")
        << "3-1-C-0" << QStringLiteral("Šilas é") << 54.68 << 25.27 << ""
        << ""
        << "3-1-C-0 &#0352ilas é;54.68;25.27;Name: 3-1-C-0 &#0352ilas é<br />Address: <br />"
           "Notes: ;";
    // 店 is code 24215, which does not fit four digits, so a question mark takes its place.
    QTest::newRow("a code of five digits has no four-digit form")
        << "4-1-D-0" << QStringLiteral("店") << 1.0 << 2.0 << ""
        << ""
        << "4-1-D-0 ?;1;2;Name: 4-1-D-0 ?<br />Address: <br />Notes: ;";
    QTest::newRow("a stored wildcard digit shows as ?")
        << "0?-2-2B-0"
        << "Pub" << 55.93 << 23.31 << ""
        << ""
        << "0?-2-2B-0 Pub;55.93;23.31;Name: 0?-2-2B-0 Pub<br />Address: <br />Notes: ;";
}

void TestObjectMarkers::record() {
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, address);
    QFETCH(QString, notes);
    QFETCH(QString, expected);
    const QString record =
        ObjectMarkerRecord(number, name, latitude, longitude, address, notes, Labels);
    QCOMPARE(record, expected);
    // Four fields, each ended by ";": the map page splits the record there.
    QCOMPARE(record.count(u';'), 4);
    // "|" separates the records of a list, so one inside a record would cut it in two.
    QVERIFY(!record.contains(u'|'));
    QVERIFY(!record.contains(u'\n'));
}

void TestObjectMarkers::coordinate_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short") << 50.1234 << "50.1234";
    QTest::newRow("whole") << 25.0 << "25";
    QTest::newRow("negative") << -0.5 << "-0.5";
    // Two digits before the point leave thirteen after it.
    QTest::newRow("fifteen significant digits") << 54.6872345678901234 << "54.6872345678901";
    // The sum is stored as about 0.30000000000000004; rounding to 15 significant digits drops the
    // tail.
    QTest::newRow("binary fraction shows no noise") << 0.1 + 0.2 << "0.3";
    // Leading zeros are not significant digits, so all four of 1234 survive.
    QTest::newRow("small, never an exponent") << 0.00001234 << "0.00001234";
    // Rounded after the 15th digit, ...3456789 becomes ...3460000, with zeros holding the places.
    QTest::newRow("large, never an exponent") << 1234567890123456789.0 << "1234567890123460000";
}

void TestObjectMarkers::coordinate() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(MarkerCoordinate(value), expected);
}

// The coordinates are variants because a row may hold a number, a text or nothing. A zero in
// either one counts as no position, even when the other is valid.
void TestObjectMarkers::objectsWithoutPositionAreLeftOutAndCounted_data() {
    QTest::addColumn<QVariant>("latitude");
    QTest::addColumn<QVariant>("longitude");
    QTest::addColumn<bool>("shown");
    QTest::newRow("both present") << QVariant(54.7) << QVariant(25.3) << true;
    // The blanks around the number do not matter.
    QTest::newRow("stored as text") << QVariant(QStringLiteral(" 54.7 ")) << QVariant(25.3) << true;
    QTest::newRow("latitude 0") << QVariant(0.0) << QVariant(25.3) << false;
    QTest::newRow("longitude 0") << QVariant(54.7) << QVariant(0) << false;
    // An empty variant, as for a NULL in the database.
    QTest::newRow("latitude empty") << QVariant() << QVariant(25.3) << false;
    QTest::newRow("longitude blank text") << QVariant(54.7) << QVariant(QString()) << false;
    QTest::newRow("not a number") << QVariant(QStringLiteral("north")) << QVariant(25.3) << false;
}

void TestObjectMarkers::objectsWithoutPositionAreLeftOutAndCounted() {
    QFETCH(QVariant, latitude);
    QFETCH(QVariant, longitude);
    QFETCH(bool, shown);
    // The row under test stands between two shown objects.
    const TObjectMarkerList list =
        BuildObjectMarkers(Rows({{"1-1-1-0", "First", "", "", 1.0, 2.0},
                                 {"2-1-1-0", "Middle", "", "", latitude, longitude},
                                 {"3-1-1-0", "Last", "", "", 3.0, 4.0}}),
                           Labels);
    QCOMPARE(list.Count, shown ? 3 : 2);
    QCOMPARE(list.LeftOut, shown ? 0 : 1);
    // A separator after the last record would add an empty part here and break the count below.
    const QStringList records = list.Records.split(u'|');
    QCOMPARE(records.size(), list.Count);
    // The neighbours must come through untouched whether or not the middle row is dropped; 1.0 is
    // written as "1".
    QVERIFY(records.first().startsWith(QStringLiteral("1-1-1-0 First;1;2;")));
    QVERIFY(records.last().startsWith(QStringLiteral("3-1-1-0 Last;3;4;")));
    QCOMPARE(list.Records.contains(QStringLiteral("Middle")), shown);
}

// The map page reads the desk's other marker texts too: every character with a four-digit
// code is written as they write it.
void TestObjectMarkers::encodesAsTheOtherMapTexts() {
    const QSet<QChar> set = MapTextSpecialChars();
    // 9999 is the last code with four digits. The range ends well below the surrogates, so each
    // code is a character by itself.
    for (char16_t c = 0; c <= 9999; ++c) {
        // Letters on both sides keep the character from standing at an end of the text; code 0 is
        // part of the string too, as QString keeps its own length.
        const QString text = QStringLiteral("a") + QChar(c) + QStringLiteral("b");
        // The first difference ends the test and names its code.
        if (MarkerText(text) != HTMLEncodeText(text, set))
            QFAIL(qPrintable(QStringLiteral("code %1: %2").arg(int(c)).arg(MarkerText(text))));
    }
}

// Only texts are handled, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestObjectMarkers)
#include "tst_ObjectMarkers.moc"
