// Coordinates as the station's three formats show them, the editors' masks, typed text read
// back (round trips for every format and both hemispheres, limits and junk), and what the card
// refuses to store.
#include "Coordinates.h"

#include <QtTest>

#include <cmath>

namespace {
// Built from the code point rather than typed as a character, so the expected texts do not depend
// on the encoding this source is saved in.
const QString Deg = QString(QChar(0x00B0));

// The shown text with the degree sign written as "@".
QString Shown(const char* text) {
    // Every "@" is replaced, so an expected text cannot contain a literal one.
    return QString::fromUtf8(text).replace(u'@', Deg);
}

// How close a shown coordinate comes back: half of the smallest step each format shows.
double Step(int format) {
    // In degrees: half of 0.1 second is about 1.4e-5, half of 0.001 minute about 8.3e-6, and the
    // last branch is half of the sixth decimal. Any format other than 0 and 1 takes that last
    // branch.
    return format == 0 ? 0.05 / 3600.0 : format == 1 ? 0.0005 / 60.0 : 0.5e-6;
}
} // namespace

// Each slot ending in _data fills a table, and QtTest runs the slot of the same name once per row.
// QFETCH finds a column by its name and type, so renaming a column or changing its type means
// changing both slots.
class TestCoordinates : public QObject {
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void masks_data();
    void masks();
    void roundTrip_data();
    void roundTrip();
    void parse_data();
    void parse();
    void typed_data();
    void typed();
};

// Formats 0 and 1 drop the sign from the number and leave it to the hemisphere letter, which is
// why the last column differs from the text there. From format 2 up the sign stays, no letter is
// added and both columns agree.
void TestCoordinates::format_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // FormatCoordinate alone
    // The values are streamed in the order the columns were added; a new column needs its place in
    // both.
    const auto row = [](const char* name, int f, bool lat, double v, const char* text,
                        const char* number) {
        QTest::newRow(name) << f << lat << v << Shown(text) << Shown(number);
    };
    row("0: north", 0, true, 54.5, "54@ 30' 0.0\" N", "54@ 30' 0.0\"");
    // 0.123456 degrees is 7.40736 minutes, and 0.40736 minutes is 24.44 seconds, shown as 24.4.
    // Minutes are padded to two places here, while seconds are not, as 7.7 in the next row shows.
    row("0: minutes padded with a blank", 0, true, 54.123456, "54@  7' 24.4\" N", "54@  7' 24.4\"");
    row("0: south", 0, true, -33.8688, "33@ 52' 7.7\" S", "33@ 52' 7.7\"");
    row("0: east", 0, false, 25.2, "25@ 12' 0.0\" E", "25@ 12' 0.0\"");
    row("0: west", 0, false, -122.4194, "122@ 25' 9.8\" W", "122@ 25' 9.8\"");
    // 0.99999 degrees is 59 minutes and 59.964 seconds. Rounded to tenths that is 60.0, which has
    // to carry through the minutes into the degrees.
    row("0: seconds carry, never 60.0", 0, true, 54.99999, "55@  0' 0.0\" N", "55@  0' 0.0\"");
    row("0: zero", 0, false, 0.0, "0@  0' 0.0\" E", "0@  0' 0.0\"");
    row("0: pole", 0, true, -90.0, "90@  0' 0.0\" S", "90@  0' 0.0\"");
    row("1: north", 1, true, 54.5, "54@ 30.000' N", "54@ 30.000'");
    row("1: minutes below 10", 1, true, 54.123456, "54@ 7.407' N", "54@ 7.407'");
    row("1: south", 1, true, -33.8688, "33@ 52.128' S", "33@ 52.128'");
    // 59.999994 minutes round to 60.000, so the carry goes straight into the degrees.
    row("1: minutes carry", 1, false, 24.9999999, "25@ 0.000' E", "25@ 0.000'");
    row("1: west", 1, false, -180.0, "180@ 0.000' W", "180@ 0.000'");
    row("2: no letter", 2, true, 54.5, "54.500000", "54.500000");
    row("2: minus sign kept", 2, false, -122.4194, "-122.419400", "-122.419400");
    row("above 2: decimal degrees", 7, true, -1.25, "-1.250000", "-1.250000");
    row("negative: none", -1, true, 54.5, "N/A", "N/A");
}

void TestCoordinates::format() {
    QFETCH(int, format);
    QFETCH(bool, latitude);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, number);
    QCOMPARE(latitude ? FormatLatitude(format, value) : FormatLongitude(format, value), text);
    QCOMPARE(FormatCoordinate(format, value), number);
}

void TestCoordinates::masks_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    // The raw literal ends at the first closing bracket followed by a quote, so the pattern must
    // not contain that pair; the quote for seconds has a backslash before it.
    const QString zeroLat = QStringLiteral(
        R"(((\d){1,2}\°?\x20)((\d){1,2}\'?\x20)((\d){1,2}\.)((\d){1}\"?\x20?)([NS])?)");
    const QString zeroLon = QStringLiteral(
        R"(((\d){1,3}\°?\x20)((\d){1,2}\'?\x20)((\d){1,2}\.)((\d){1}\"?\x20?)([EW])?)");
    QTest::newRow("0") << 0 << zeroLat << zeroLon;
    QTest::newRow("1")
        << 1 << QStringLiteral(R"(((\d){1,2}\°?\x20)((\d){1,2}\.)((\d){1,3}\'?\x20?)([NS])?)")
        << QStringLiteral(R"(((\d){1,3}\°?\x20)((\d){1,2}\.)((\d){1,3}\'?\x20?)([EW])?)");
    // The sign is optional, but the point and at least one decimal are required.
    QTest::newRow("2") << 2 << QStringLiteral(R"(([-\+])?((\d){1,2}\.)((\d){1,6}\°?\x20?))")
                       << QStringLiteral(R"(([-\+])?((\d){1,3}\.)((\d){1,6}\°?\x20?))");
    // The masks fall back to format 0 here, although formatting with a negative format gives N/A.
    QTest::newRow("negative: the first") << -1 << zeroLat << zeroLon;
}

void TestCoordinates::masks() {
    QFETCH(int, format);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QCOMPARE(LatitudeEditMask(format), latitude);
    QCOMPARE(LongitudeEditMask(format), longitude);
}

void TestCoordinates::roundTrip_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("value");
    for (int f : {0, 1, 2}) {
        // The values sit at the limits and around zero. In format 0, 89.99999 is shown as 90
        // degrees exactly, which must still be accepted, and -0.0001 shows zero degrees, so only
        // the letter S carries its sign.
        for (double v : {54.687157, -54.687157, 0.0, 89.99999, -90.0, 0.0001, -0.0001})
            QTest::addRow("%d latitude %g", f, v) << f << true << v;
        for (double v : {25.279652, -122.4194, 180.0, -180.0, 179.99999, -0.5})
            QTest::addRow("%d longitude %g", f, v) << f << false << v;
    }
}

void TestCoordinates::roundTrip() {
    QFETCH(int, format);
    QFETCH(bool, latitude);
    QFETCH(double, value);
    const QString shown = latitude ? FormatLatitude(format, value) : FormatLongitude(format, value);
    const double back = ParseCoordinate(shown, format);
    // The small extra allowance covers floating-point error when the rounding lands right on half
    // a step.
    QVERIFY2(std::abs(back - value) <= Step(format) + 1e-12,
             qPrintable(QStringLiteral("%1 -> %2").arg(shown).arg(back, 0, 'f', 9)));
    // What the editor shows is text the editor takes back.
    const std::optional<double> typed = ReadTypedCoordinate(shown, format, latitude);
    QVERIFY2(typed.has_value(), qPrintable(shown));
    QCOMPARE(*typed, back);
}

// ParseCoordinate is lenient: text with too few parts gives 0.0, and an unreadable part counts as
// zero. A result of 0.0 therefore does not tell junk from a real zero.
void TestCoordinates::parse_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // 54 + 30/60 + 36/3600 = 54.51.
    QTest::newRow("0: symbols optional") << 0 << QStringLiteral("54 30 36 N") << 54.51;
    QTest::newRow("0: S makes it negative") << 0 << Shown("54@ 30' 0.0\" S") << -54.5;
    QTest::newRow("0: W makes it negative") << 0 << QStringLiteral("120 15 0 W") << -120.25;
    QTest::newRow("0: other letters keep it") << 0 << QStringLiteral("54 30 0 X") << 54.5;
    QTest::newRow("0: only degrees") << 0 << QStringLiteral("54") << 0.0;
    // The minutes are lost but the seconds still count: 54 + 0 + 36/3600 = 54.01.
    QTest::newRow("0: unreadable part counts 0") << 0 << QStringLiteral("54 x 36") << 54.01;
    QTest::newRow("0: empty") << 0 << QString() << 0.0;
    QTest::newRow("1: decimal minutes") << 1 << QStringLiteral("54 30.5") << 54.0 + 30.5 / 60.0;
    QTest::newRow("1: too few") << 1 << QStringLiteral("54") << 0.0;
    QTest::newRow("2: minus") << 2 << QStringLiteral("-54.5") << -54.5;
    QTest::newRow("2: plus removed") << 2 << QStringLiteral("+54.5") << 54.5;
    QTest::newRow("2: degree sign removed") << 2 << Shown("54.25@") << 54.25;
    QTest::newRow("2: junk") << 2 << QStringLiteral("abc") << 0.0;
    QTest::newRow("negative format") << -1 << QStringLiteral("54.5") << 0.0;
}

void TestCoordinates::parse() {
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(double, value);
    // An absolute tolerance is used because QCOMPARE on doubles is relative and leaves no room
    // around an expected zero.
    QVERIFY(std::abs(ParseCoordinate(text, format) - value) < 1e-9);
}

// ReadTypedCoordinate is the strict counterpart of ParseCoordinate: it returns no value for text
// that lacks a required part or is out of range. The value column counts only in rows that are
// taken.
void TestCoordinates::typed_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("value");
    const auto row = [](const char* name, int f, bool lat, const QString& t, bool ok, double v) {
        QTest::newRow(name) << f << lat << t << ok << v;
    };
    row("0: plain figures", 0, true, QStringLiteral("54 30 0.0 N"), true, 54.5);
    row("0: lower-case letter", 0, true, QStringLiteral("54 30 0.0 s"), true, -54.5);
    row("0: extra blanks", 0, false, QStringLiteral("  25   12  0.0  e "), true, 25.2);
    row("0: no letter is north", 0, true, QStringLiteral("10 0 0.0"), true, 10.0);
    row("0: only degrees", 0, true, QStringLiteral("54"), false, 0);
    row("0: seconds without tenths", 0, true, QStringLiteral("54 30 0 N"), false, 0);
    row("0: latitude beyond 90", 0, true, QStringLiteral("95 0 0.0 N"), false, 0);
    // Each part is checked by itself: the sum would be 55 degrees, well within the limit, yet the
    // text is refused.
    row("0: minutes of 60", 0, true, QStringLiteral("54 60 0.0 N"), false, 0);
    row("0: seconds of 61", 0, true, QStringLiteral("54 30 61.0 N"), false, 0);
    row("0: east on a latitude", 0, true, QStringLiteral("54 30 0.0 E"), false, 0);
    row("0: longitude beyond 180", 0, false, QStringLiteral("181 0 0.0 E"), false, 0);
    row("0: junk", 0, false, QStringLiteral("Vilnius"), false, 0);
    row("1: decimal minutes", 1, false, QStringLiteral("25 16.779 E"), true, 25.0 + 16.779 / 60);
    row("1: minutes of 60", 1, false, QStringLiteral("25 60.000 E"), false, 0);
    row("2: signed", 2, true, QStringLiteral("-54.687157"), true, -54.687157);
    row("2: whole degrees need a point", 2, true, QStringLiteral("54"), false, 0);
    row("2: beyond the pole", 2, true, QStringLiteral("-90.5"), false, 0);
    // The limit itself is accepted.
    row("2: longitude limit", 2, false, QStringLiteral("180.000000"), true, 180.0);
    row("negative format takes nothing", -1, true, QStringLiteral("54.5"), false, 0);
    row("empty", 0, true, QString(), false, 0);
}

void TestCoordinates::typed() {
    QFETCH(int, format);
    QFETCH(bool, latitude);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(double, value);
    const std::optional<double> read = ReadTypedCoordinate(text, format, latitude);
    QCOMPARE(read.has_value(), taken);
    // A refused row holds no value, and dereferencing an empty optional is undefined.
    if (taken)
        QVERIFY(std::abs(*read - value) < 1e-9);
}

// Only strings and numbers are tested, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCoordinates)
#include "tst_Coordinates.moc"
