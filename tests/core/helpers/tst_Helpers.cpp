/*
 * Checks the text, date, number and layout helpers and the copying of TSelectedObject against
 * fixed inputs and expected results. Most checks are pairs: Qt Test first calls the slot ending in
 * _data, which fills a table, then runs the matching test once per row, where QFETCH takes the
 * columns by name. The tests share no state, so a row or a test can be added without regard to
 * order. The expected values are the contract: rounding, padding and failure results are pinned by
 * single rows.
 */
#include "Helpers.h"
#include "SelectedObject.h"

#include <QtTest>

// Qt Test finds the tests and their tables by slot name. Renaming one half of a pair leaves the
// test without its rows, and its QFETCH then fails.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void wildcards_data();
    void wildcards();
    void likePattern_data();
    void likePattern();
    void strToDateTimeYMD_data();
    void strToDateTimeYMD();
    void dateTimeToSQLText_data();
    void dateTimeToSQLText();
    void dateTimeToStrLT();
    void fixDecimalSeparator_data();
    void fixDecimalSeparator();
    void padText_data();
    void padText();
    void signs_data();
    void signs();
    void seconds();
    void base64_data();
    void base64();
    void base64Invalid();
    void indexOfText();
    void rtfToPlainText_data();
    void rtfToPlainText();
    void htmlEncode_data();
    void htmlEncode();
    void objectNumberText_data();
    void objectNumberText();
    void charset_data();
    void charset();
    void pngKind_data();
    void pngKind();
    void fitColumnWidths_data();
    void fitColumnWidths();
    void selectedObject();
};

void TestHelpers::wildcards_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << "1_2"
                         << "1?2";
    QTest::newRow("several") << "__9"
                             << "??9";
    QTest::newRow("none") << "123"
                          << "123";
    QTest::newRow("empty") << ""
                           << "";
}

// Each row is checked in both directions, so it must survive the round trip. A stored text that
// already held "?" would come back with "_" and cannot be a row here.
void TestHelpers::wildcards() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(UnderscoresToQuestionMarks(stored), shown);
    QCOMPARE(QuestionMarksToUnderscores(shown), stored);
}

// Stars become "%" and letters go to upper case, also outside ASCII. The quote is neither doubled
// nor removed, so the pattern is not ready-made text for an SQL literal.
void TestHelpers::likePattern_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("stars") << "jo*n*"
                           << "JO%N%";
    QTest::newRow("quote stays") << "o'brien"
                                 << "O'BRIEN";
    QTest::newRow("lithuanian") << "šilas"
                                << "ŠILAS";
}

void TestHelpers::likePattern() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(MakeLikePattern(text), pattern);
}

// Failure is an invalid QDateTime, which compares equal to the default-built one in the rows.
// Missing time means midnight, missing seconds mean zero, and one-digit parts are accepted.
void TestHelpers::strToDateTimeYMD_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    QTest::newRow("full") << "2026.03.01 14:05:09" << QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9));
    QTest::newRow("date only") << "2026.03.01" << QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    QTest::newRow("no seconds") << "2026.3.1 7:05" << QDateTime(QDate(2026, 3, 1), QTime(7, 5));
    // A day outside its month is refused, not rolled over into March.
    QTest::newRow("bad day") << "2026.02.30" << QDateTime();
    QTest::newRow("bad hour") << "2026.02.03 25:00:00" << QDateTime();
    // Only dots separate the date, so the "2026-03-01" that DateTimeToSQLText gives for a plain
    // midnight cannot be read back by this parser.
    QTest::newRow("dashes") << "2026-03-01" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestHelpers::strToDateTimeYMD() {
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    QCOMPARE(StrToDateTimeYMD(text), value);
}

// The flag matters at midnight: true writes 00:00:00, false leaves the date alone. The first row
// shows that another time of day is written without the flag.
void TestHelpers::dateTimeToSQLText_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<bool>("addMidnight");
    QTest::addColumn<QString>("text");
    const QDate d(2026, 3, 1);
    QTest::newRow("time") << QDateTime(d, QTime(14, 5, 9)) << false << "2026-03-01 14:05:09";
    QTest::newRow("midnight flag") << QDateTime(d, QTime(0, 0)) << true << "2026-03-01 00:00:00";
    QTest::newRow("midnight plain") << QDateTime(d, QTime(0, 0)) << false << "2026-03-01";
    // Half a second is 0.5 / 86400, about 0.0000058 day, and gives the midnight text. The one
    // second of the next row is about 0.0000116 day, above the limit, and must stay visible.
    QTest::newRow("below 0.00001 day")
        << QDateTime(d, QTime(0, 0, 0, 500)) << true << "2026-03-01 00:00:00";
    QTest::newRow("one second") << QDateTime(d, QTime(0, 0, 1)) << true << "2026-03-01 00:00:01";
}

void TestHelpers::dateTimeToSQLText() {
    QFETCH(QDateTime, value);
    QFETCH(bool, addMidnight);
    QFETCH(QString, text);
    QCOMPARE(DateTimeToSQLText(value, addMidnight), text);
}

void TestHelpers::dateTimeToStrLT() {
    QCOMPARE(DateTimeToStrLT(QDateTime(QDate(2026, 3, 1), QTime(4, 5, 6))),
             QStringLiteral("2026-03-01 04:05:06"));
}

void TestHelpers::fixDecimalSeparator_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("result");
    QTest::newRow("has comma") << "1,5"
                               << ","
                               << "1,5";
    QTest::newRow("dot to comma") << "1.5"
                                  << ","
                                  << "1,5";
    QTest::newRow("comma to dot") << "1,5"
                                  << "."
                                  << "1.5";
    QTest::newRow("has dot") << "1.5"
                             << "."
                             << "1.5";
    QTest::newRow("integer") << "15"
                             << ","
                             << "15";
}

void TestHelpers::fixDecimalSeparator() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, result);
    // The column holds text and at(0) takes its first character, so a row must not have an empty
    // separator.
    QCOMPARE(FixDecimalSeparator(text, separator.at(0)), result);
}

// The width is exact, not a minimum: longer text loses its end, even when the filling goes on the
// left. "12" at width 5 gets three zeros, before it for true and after it for false.
void TestHelpers::padText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("result");
    QTest::newRow("cut") << "1234567" << 6 << true << "123456";
    QTest::newRow("left") << "12" << 5 << true << "00012";
    QTest::newRow("right") << "12" << 5 << false << "12000";
    QTest::newRow("exact") << "12345" << 5 << true << "12345";
    QTest::newRow("zero width") << "12" << 0 << true << "";
}

void TestHelpers::padText() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, left);
    QFETCH(QString, result);
    QCOMPARE(PadText(QLatin1Char('0'), text, width, left), result);
}

void TestHelpers::signs_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("sign");
    QTest::newRow("negative") << -0.5 << -1;
    // Zero counts as positive, so callers do not get a separate result for it.
    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("positive") << 3.0 << 1;
}

void TestHelpers::signs() {
    QFETCH(double, value);
    QFETCH(int, sign);
    QCOMPARE(SignOfDouble(value), sign);
}

// The result is the second time minus the first, so swapping the arguments flips the sign. Part
// seconds are dropped, not rounded: 1999 ms is 1. AddSeconds takes the amount first and accepts a
// negative one.
void TestHelpers::seconds() {
    const QDateTime a(QDate(2026, 3, 1), QTime(10, 0, 0));
    QCOMPARE(SignedSecondsBetween(a, a.addSecs(90)), 90);
    QCOMPARE(SignedSecondsBetween(a.addSecs(90), a), -90);
    QCOMPARE(SignedSecondsBetween(a, a.addMSecs(1999)), 1);
    QCOMPARE(AddSeconds(-30, a), QDateTime(QDate(2026, 3, 1), QTime(9, 59, 30)));
}

void TestHelpers::base64_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("padding 2") << "a"
                               << "YQ==";
    QTest::newRow("padding 1") << "ab"
                               << "YWI=";
    QTest::newRow("no padding") << "abc"
                                << "YWJj";
    QTest::newRow("empty") << ""
                           << "";
    // Eight bytes make two full groups of three and two bytes over, hence twelve characters with
    // one "=".
    QTest::newRow("password") << "Slaptas1"
                              << "U2xhcHRhczE=";
}

void TestHelpers::base64() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(EncodeBase64(text), encoded);
    // Starts as false so that the check after decoding proves the call set it. The invalid case
    // below starts from true for the same reason.
    bool ok = false;
    QCOMPARE(DecodeBase64(encoded, &ok), text);
    QVERIFY(ok);
}

void TestHelpers::base64Invalid() {
    bool ok = true;
    // The "*" is outside the Base64 alphabet. Failure returns an empty text, which is also the
    // proper result for empty input, so only the flag tells the two apart.
    QCOMPARE(DecodeBase64(QStringLiteral("a*b="), &ok), QString());
    QVERIFY(!ok);
}

void TestHelpers::indexOfText() {
    const QStringList items = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QCOMPARE(IndexOfText(items, 2, QStringLiteral("b"), false), 1);
    // The second argument bounds the search: with 0, "b" at index 1 is not reached. The next line
    // passes a bound beyond the three items, which must not read past the list.
    QCOMPARE(IndexOfText(items, 0, QStringLiteral("b"), false), -1);
    QCOMPARE(IndexOfText(items, 10, QStringLiteral("c"), false), 2);
    QCOMPARE(IndexOfText(items, 2, QStringLiteral("B"), false), -1);
    QVERIFY(TextInArray(items, 2, QStringLiteral("a"), false));
    QVERIFY(!TextInArray(items, 2, QStringLiteral("z"), false));
}

// Text without an RTF header passes through unchanged. In rich text the font name must not leak
// into the result, and the closing \par leaves no line break at the end.
void TestHelpers::rtfToPlainText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("plain text") << "Hello"
                                << "Hello";
    QTest::newRow("rich") << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\par}"
                          << "Hello";
    // The space after \pard only ends the control word and disappears, while the one between the
    // words is text and stays.
    QTest::newRow("two words") << "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard Gate open\\par\r\n}"
                               << "Gate open";
}

void TestHelpers::rtfToPlainText() {
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(RTFToPlainText(text), plain);
}

void TestHelpers::htmlEncode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // Codes are decimal, filled to at least four digits and written without a closing semicolon:
    // ";" is 59 and becomes &#0059. A five-digit code, as in the next row, is not cut.
    QTest::newRow("semicolon") << "a;b"
                               << "a&#0059b";
    QTest::newRow("high code") << QString(QChar(12345)) << "&#12345";
    QTest::newRow("lithuanian") << "š"
                                << "&#0353";
    QTest::newRow("line break") << "a\r\nb"
                                << "a&#0013&#0010b";
    QTest::newRow("bar") << "x|y"
                         << "x&#0124y";
    // The letter is code 233 and stays as it is, and so does "<", so tags in the text remain tags.
    QTest::newRow("latin-1 kept") << "é<"
                                  << "é<";
}

void TestHelpers::htmlEncode() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(HTMLEncodeText(text, MapTextSpecialChars()), encoded);
}

void TestHelpers::objectNumberText_data() {
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("objectId");
    QTest::addColumn<qint64>("subgroup");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("noSubgroup");
    // Object and subgroup are written in upper-case hexadecimal: 0x1ab gives 1AB and 10 gives A.
    // The qint64 casts are needed because a streamed value must have exactly its column's type.
    QTest::newRow("lists") << "1"
                           << "2" << qint64(0x1ab) << qint64(10) << " - "
                           << "1 - 2 - 1AB - A"
                           << "1 - 2 - 1AB";
    // An underscore in the line is shown as "?". Subgroup 0 is still written; only the other
    // function leaves it out, together with its separator.
    QTest::newRow("card") << "12"
                          << "3_" << qint64(255) << qint64(0) << "-"
                          << "12-3?-FF-0"
                          << "12-3?-FF";
}

void TestHelpers::objectNumberText() {
    QFETCH(QString, receiver);
    QFETCH(QString, line);
    QFETCH(qint64, objectId);
    QFETCH(qint64, subgroup);
    QFETCH(QString, separator);
    QFETCH(QString, full);
    QFETCH(QString, noSubgroup);
    QCOMPARE(ObjectNumberText(receiver, line, objectId, subgroup, separator), full);
    QCOMPARE(ObjectNumberTextNoSubgroup(receiver, line, objectId, separator), noSubgroup);
}

void TestHelpers::charset_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("baltic") << 1257 << 186 << "BALTIC_CHARSET";
    QTest::newRow("ansi") << 1252 << 0 << "ANSI_CHARSET";
    QTest::newRow("russian") << 1251 << 204 << "RUSSIAN_CHARSET";
    QTest::newRow("utf-8") << 65001 << 1 << "DEFAULT_CHARSET";
}

void TestHelpers::charset() {
    QFETCH(int, codePage);
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(CharsetForCodePage(codePage).Value, value);
    QCOMPARE(CharsetForCodePage(codePage).Name, name);
}

void TestHelpers::pngKind_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<bool>("rgba8");
    auto header = [](char depth, char colour) {
        // The length is given because the literal contains zero bytes and would otherwise end at
        // the first. These 24 bytes reach through width and height, so depth lands at offset 24
        // and colour type at 25. The zeros after them include the checksum, so the helper must not
        // depend on a valid one.
        QByteArray b("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x10\x00\x00\x00\x10", 24);
        b.append(depth).append(colour).append(QByteArray(7, '\0'));
        return b;
    };
    QTest::newRow("rgba 8") << header(8, 6) << true;
    QTest::newRow("rgb 8") << header(8, 2) << false;
    QTest::newRow("rgba 16") << header(16, 6) << false;
    // Twenty bytes stop before the depth, so the helper must check the length before reading it.
    QTest::newRow("short") << header(8, 6).left(20) << false;
    QTest::newRow("not png") << QByteArray(40, 'x') << false;
}

void TestHelpers::pngKind() {
    QFETCH(QByteArray, png);
    QFETCH(bool, rgba8);
    QCOMPARE(IsRGBA8PNG(png), rgba8);
}

void TestHelpers::fitColumnWidths_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("fitted");
    // Spare room is shared equally, not by proportion: 200 - 150 leaves 50, so each column gains
    // 25.
    QTest::newRow("grow") << QList<int>{100, 50} << 200 << QList<int>{125, 75};
    // The spare 10 gives 3 to each of three columns, and the last unit stays unused, for a total
    // of 39.
    QTest::newRow("grow remainder dropped")
        << QList<int>{10, 10, 10} << 40 << QList<int>{13, 13, 13};
    // Shrinking is proportional and rounds up: 100 * 100 / 150 gives 67 and 50 * 100 / 150 gives
    // 34. The sum, 101, may thus exceed the available width slightly.
    QTest::newRow("shrink rounds up") << QList<int>{100, 50} << 100 << QList<int>{67, 34};
    QTest::newRow("exact") << QList<int>{60, 40} << 100 << QList<int>{60, 40};
    // With no columns there is nothing to divide among, and the result is an empty list.
    QTest::newRow("none") << QList<int>{} << 100 << QList<int>{};
}

void TestHelpers::fitColumnWidths() {
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(QList<int>, fitted);
    QCOMPARE(FitColumnWidths(widths, available), fitted);
}

void TestHelpers::selectedObject() {
    // The numbers all differ, so a field copied into the wrong place shows up. The id is read back
    // in decimal, 11, unlike the hexadecimal of ObjectNumberText.
    TSelectedObject a;
    a.State = 2;
    a.NumberText = QStringLiteral("1 - 2 - 3");
    a.Id = 11;
    a.Subgroup = 1;
    a.RelationId = 7;
    a.MainSubId = 10;
    a.GroupId = 4;
    TSelectedObject b;
    b.Assign(a);
    QCOMPARE(b.State, 2);
    QCOMPARE(b.NumberText, a.NumberText);
    QCOMPARE(b.MainSubId, 10);
    QCOMPARE(b.GetObjectIdText(), QStringLiteral("11"));
    QCOMPARE(b.GetSubgroupText(), QStringLiteral("1"));
    QCOMPARE(b.GetRelationIdText(), QStringLiteral("7"));
    QCOMPARE(b.GetGroupIdText(), QStringLiteral("4"));
}

// Runs without a GUI application object, so a test that creates a widget cannot be added here.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_Helpers.moc"
