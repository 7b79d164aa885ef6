// The object number as the card shows and takes it, and which state the three state boxes show,
// with the station's names and colours.
#include "ObjectMainData.h"

#include <QRegularExpression>
#include <QtTest>

// Checks the pure rules behind the object card's main data: turning stored number parts and ids
// into text and back, the input masks, and the choice of state code, text and colour. Qt Test
// pairs slots by name, so each numberParts_data-style slot fills a table and its partner runs once
// per row, fetching columns by name. The slots share no members, so they can run in any order.
// State is covered in two steps: armingAndStatus checks which code comes out of a row's fields,
// and boxTexts checks what a code looks like on screen.
class TestObjectMainDataRules : public QObject {
    Q_OBJECT
private slots:
    void numberParts_data();
    void numberParts();
    void objectId_data();
    void objectId();
    void masks_data();
    void masks();
    void armingAndStatus_data();
    void armingAndStatus();
    void boxTexts();
};

void TestObjectMainDataRules::numberParts_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("after");
    // The stored underscore and the shown question mark stand for each other in both directions:
    // "1_" reads as "1?", and typing "A?" stores "A_".
    QTest::newRow("wildcard shown as ?") << QVariant(QStringLiteral("1_")) << "1?"
                                         << "A?" << QVariant(QStringLiteral("A_"));
    QTest::newRow("two wildcards") << QVariant(QStringLiteral("__")) << "??"
                                   << "??" << QVariant(QStringLiteral("__"));
    QTest::newRow("plain digits") << QVariant(QStringLiteral("0A")) << "0A"
                                  << "1B" << QVariant(QStringLiteral("1B"));
    QTest::newRow("emptied") << QVariant(QStringLiteral("1")) << "1"
                             << "" << QVariant(QString());
    // A NULL part shows as empty text and stays NULL even when "12" is typed, which is why the
    // setter is given the stored value as well as the text.
    QTest::newRow("NULL takes nothing") << QVariant() << ""
                                        << "12" << QVariant();
}

void TestObjectMainDataRules::numberParts() {
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QVariant, after);
    QCOMPARE(NumberPartGetText(stored), shown);
    const QVariant result = NumberPartSetText(stored, typed);
    // Compared apart from the text, because a NULL and an empty string both give an empty
    // toString() and the next check alone could not tell them apart.
    QCOMPARE(result.isNull(), after.isNull());
    QCOMPARE(result.toString(), after.toString());
}

void TestObjectMainDataRules::objectId_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("after");
    // Hexadecimal is shown in capitals but taken in either case: "1f" is 1 * 16 + 15 = 31.
    QTest::newRow("255 is FF") << QVariant(255) << "FF"
                               << "1f" << QVariant(31);
    // Text that does not parse leaves the stored id alone instead of turning it into 0; the empty
    // and negative rows below keep the same rule.
    QTest::newRow("not hexadecimal keeps it") << QVariant(255) << "FF"
                                              << "1G" << QVariant(255);
    QTest::newRow("empty keeps it") << QVariant(26) << "1A"
                                    << "" << QVariant(26);
    QTest::newRow("no leading zeros") << QVariant(1) << "1"
                                      << "0001" << QVariant(1);
    QTest::newRow("beyond the column keeps it") << QVariant(7) << "7"
                                                << "FFFFFFFFF" << QVariant(7);
    // The upper limit is inclusive: 0xFFFFFF (16777215) is taken, and 1000000 in hexadecimal, just
    // one more, is refused in the next row.
    QTest::newRow("six digits, the largest") << QVariant(7) << "7"
                                             << "ffffff" << QVariant(0xFFFFFF);
    QTest::newRow("seven digits keep it") << QVariant(0xFFFFFF) << "FFFFFF"
                                          << "1000000" << QVariant(0xFFFFFF);
    // Too long an entry must be refused whole, not cut to the digits that fit. Eight F's also fill
    // 32 bits, so a signed 32-bit reading would give -1.
    QTest::newRow("eight F's keep it, not seven of them") << QVariant(26) << "1A"
                                                          << "FFFFFFFF" << QVariant(26);
    QTest::newRow("negative keeps it") << QVariant(7) << "7"
                                       << "-1" << QVariant(7);
    QTest::newRow("NULL takes nothing") << QVariant() << ""
                                        << "1A" << QVariant();
}

void TestObjectMainDataRules::objectId() {
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QVariant, after);
    QCOMPARE(ObjectIdGetText(stored), shown);
    const QVariant result = ObjectIdSetText(stored, typed);
    QCOMPARE(result.isNull(), after.isNull());
    // Null results were settled by the check above; the rest are compared as numbers, so the
    // integer type inside the variant does not matter.
    if (!after.isNull())
        QCOMPARE(result.toLongLong(), after.toLongLong());
}

void TestObjectMainDataRules::masks_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    const QString receiver = MaskPattern(ReceiverNrMask);
    const QString line = MaskPattern(LineNrMask);
    const QString id = MaskPattern(ObjectIdMask);
    // A receiver number is two characters, each a hexadecimal digit of either case or a question
    // mark. The line number takes one such character, while the object id accepts no question
    // mark.
    QTest::newRow("receiver 1?") << receiver << "1?" << true;
    QTest::newRow("receiver a1") << receiver << "a1" << true;
    QTest::newRow("receiver 1G") << receiver << "1G" << false;
    QTest::newRow("receiver three") << receiver << "123" << false;
    QTest::newRow("line ?") << line << "?" << true;
    QTest::newRow("line two") << line << "12" << false;
    QTest::newRow("object id 1F2") << id << "1F2" << true;
    QTest::newRow("object id ?") << id << "?" << false;
    QTest::newRow("free events 2 digits") << MaskPattern(FreeEventsMask) << "42" << true;
    QTest::newRow("free events 3 digits") << MaskPattern(FreeEventsMask) << "420" << false;
}

void TestObjectMainDataRules::masks() {
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QVERIFY(!mask.contains(u' '));
    // The pattern is anchored here so that a partial match fails; without it "123" would pass the
    // receiver mask on its first two characters.
    const QRegularExpression re(QRegularExpression::anchoredPattern(mask));
    QVERIFY(re.isValid());
    QCOMPARE(re.match(text).hasMatch(), whole);
}

void TestObjectMainDataRules::armingAndStatus_data() {
    QTest::addColumn<QVariant>("shared"); // MainSubOpenClose
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QVariant>("seek"); // the row's OpenCloseSeekState
    QTest::addColumn<QVariant>("mainSeek");
    QTest::addColumn<int>("arming");
    QTest::addColumn<int>("work");
    const QVariant no = QStringLiteral("No"), yes = QStringLiteral("Yes"), null;
    const QVariant v0(0), v1(1), v2(2);
    // The deciding seek value works in steps: 0 or NULL gives arming 0 and work 2, 1 gives the
    // row's state but still work 2, and 2 gives both the state and the status. Here seek 2 with
    // state 2 and status 1 yields 2 and 1.
    QTest::newRow("own schedule, tracked") << no << v2 << v1 << v2 << null << 2 << 1;
    QTest::newRow("own schedule, open/close only") << no << v1 << v0 << v1 << null << 1 << 2;
    QTest::newRow("own schedule, not tracked") << no << v2 << v0 << v0 << null << 0 << 2;
    QTest::newRow("own schedule, seek NULL") << no << v2 << v0 << null << null << 0 << 2;
    // Trailing spaces in the flag must not change the choice; "No  " still follows the row's own
    // seek value.
    QTest::newRow("padded No") << QVariant(QStringLiteral("No  ")) << v1 << v0 << v2 << null << 1
                               << 0;
    // Only the flag decides whose seek state rules, whatever the other one says.
    QTest::newRow("own schedule, main tracked") << no << v2 << v1 << v1 << v2 << 2 << 2;
    QTest::newRow("own schedule, checked") << no << v2 << v0 << v2 << null << 2 << 0;
    // With "Yes" the main seek value decides: the row's own 2 is ignored and the main 0 gives
    // arming 0 and work 2.
    QTest::newRow("shared, main not tracked") << yes << v1 << v1 << v2 << v0 << 0 << 2;
    QTest::newRow("shared, main open/close only") << yes << v2 << v0 << v0 << v1 << 2 << 2;
    QTest::newRow("shared, main against the schedule") << yes << v1 << v0 << v0 << v2 << 1 << 0;
    QTest::newRow("shared, checked, good") << yes << v1 << v1 << v0 << v2 << 1 << 1;
    QTest::newRow("padded Yes") << QVariant(QStringLiteral("Yes ")) << v1 << v0 << v0 << v2 << 1
                                << 0;
    // A NULL flag follows neither seek value: arming is 0 although the state is 1, yet the status
    // 1 comes through.
    QTest::newRow("shared NULL: the row's status") << null << v1 << v1 << v0 << null << 0 << 1;
    QTest::newRow("other flag: the row's own state and status")
        << QVariant(QStringLiteral("X")) << v1 << v0 << v1 << v0 << 1 << 0;
    // The status refresh of a row deleted meanwhile.
    QTest::newRow("row gone") << null << null << null << null << null << 0 << 0;
}

void TestObjectMainDataRules::armingAndStatus() {
    QFETCH(QVariant, shared);
    QFETCH(QVariant, state);
    QFETCH(QVariant, status);
    QFETCH(QVariant, seek);
    QFETCH(QVariant, mainSeek);
    QFETCH(int, arming);
    QFETCH(int, work);
    // Initialised by position, so the order must follow the struct's members. The last one is 0
    // for every row, so this table does not cover its effect.
    const TObjectStateInput in{shared, state, status, seek, mainSeek, 0};
    QCOMPARE(ShownArmingState(in), arming);
    QCOMPARE(ShownWorkControlStatus(in), work);
}

void TestObjectMainDataRules::boxTexts() {
    TObjectStateTexts t;
    const QColor green(0, 128, 0), red(255, 0, 0), grey(128, 128, 128);
    t.Colors.ObjectStateColor[0] = green; // open
    t.Colors.ObjectStateColor[1] = red;   // closed
    t.Colors.ObjectStateColor[2] = grey;  // unknown
    t.Names.ObjectStateColorName[0] = QStringLiteral("Open");
    t.Names.ObjectStateColorName[1] = QStringLiteral("Closed");
    t.Names.ObjectStateColorName[2] = QVariant(); // a NULL name: no text, the colour all the same
    t.Colors.ObjectStatusColor[0] = green;
    t.Colors.ObjectStatusColor[1] = red;
    t.Names.ObjectStatusColorName[0] = QStringLiteral("Good");
    t.Names.ObjectStatusColorName[1] = QStringLiteral("Bad");
    t.Names.ReacToEachEventColorNames[2] = QStringLiteral("Unguarded");
    t.Colors.ReacToEachEventColor[2] = grey;

    // Holds the texts by reference, so each call sees what t contains at that moment.
    const auto box = [&t](TStateKind kind, int code) {
        return StateShown(kind, code, t.Colors, t.Names);
    };
    const auto ArmingStateBox = [&](const TObjectStateTexts&, int code) {
        return box(TStateKind::Arming, code);
    };
    const auto WorkControlStatusBox = [&](const TObjectStateTexts&, int code) {
        return box(TStateKind::WorkControl, code);
    };
    const auto GuardStateBox = [&](const TObjectStateTexts&, int code) {
        return box(TStateKind::Guard, code);
    };
    // Arming codes are shifted against the arrays: 1 reads index 0, 2 reads index 1 and 0 reads
    // index 2.
    QCOMPARE(ArmingStateBox(t, 1).Text, QStringLiteral("Open"));
    QCOMPARE(ArmingStateBox(t, 1).Color, green);
    QCOMPARE(ArmingStateBox(t, 2).Text, QStringLiteral("Closed"));
    QCOMPARE(ArmingStateBox(t, 0).Text, QString());
    QCOMPARE(ArmingStateBox(t, 0).Color, grey);
    // A code without an entry gives an invalid colour, not a neighbouring entry's.
    QVERIFY(!ArmingStateBox(t, 5).Color.isValid());
    // Status 1 is good (the first name), 0 bad (the second).
    QCOMPARE(WorkControlStatusBox(t, 1).Text, QStringLiteral("Good"));
    QCOMPARE(WorkControlStatusBox(t, 0).Text, QStringLiteral("Bad"));
    QCOMPARE(WorkControlStatusBox(t, 0).Color, red);
    // Guard codes are not shifted: code 2 reads index 2 directly.
    QCOMPARE(GuardStateBox(t, 2).Text, QStringLiteral("Unguarded"));
    QCOMPARE(GuardStateBox(t, 2).Color, grey);
    QVERIFY(!GuardStateBox(t, 3).Color.isValid());
}

// Runs without a GUI application, which is enough because QColor is a plain value; a test that
// creates widgets would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestObjectMainDataRules)
#include "tst_ObjectMainDataRules.moc"
