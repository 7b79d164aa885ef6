// The new-object-number and subgroup-number dialogs: each refusal with its key, the number
// forms they hand back, and the hexadecimal limits of what can be typed.
#include "HexSpinBox.h"
#include "NewObjectNrFrm.h"
#include "ObjectMainData.h"
#include "ObjectsFixture.h"
#include "SubgroupFrm.h"
#include "TestTexts.h"
#include "ui_NewObjectNrFrm.h"
#include "ui_SubgroupFrm.h"

#include <QLineEdit>
#include <QSpinBox>

// Feeds the two number dialogs with whole values or key strokes, calls their OK handlers directly,
// and reads back the dialog result, the number handed over and the messages shown. Each _data slot
// gives the rows for the test of the same name, which runs once per row. The messages arrive
// through Boxes: init() sets its answer and empties Messages before each row, so a row is compared
// only with what it caused itself. Numbers go in as hexadecimal text and come out as decimal text.
class TestObjectDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newNumberChecks_data();
    void newNumberChecks();
    void newNumberTyping_data();
    void newNumberTyping();
    void subgroupChecks_data();
    void subgroupChecks();
    void subgroupTyping_data();
    void subgroupTyping();

private:
    QStringList Messages;
    TAnsweredBoxes Boxes; // the operator's; each answered OK
};

void TestObjectDialogs::init() {
    Messages.clear();
    // Any message is recorded before it is answered, so a message that a row does not expect shows
    // up in the comparison of Messages.
    Boxes.Answer = [this](const TShownMessage& m) {
        Messages << m.Text;
        return int(mrOk);
    };
}

void TestObjectDialogs::cleanup() {
    Boxes.Answer = nullptr;
}

void TestObjectDialogs::newNumberChecks_data() {
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<QString>("stored");  // receiver, line, decimal object id
    // In each of the first three rows exactly one part is missing, so the refusal's text tells
    // which check stopped the dialog.
    QTest::newRow("no receiver") << ""
                                 << "1"
                                 << "1A"
                                 << "Įveskite imtuvo numerį"
                                 << "";
    QTest::newRow("no line") << "01"
                             << ""
                             << "1A"
                             << "Įveskite linijos numerį"
                             << "";
    QTest::newRow("no object id") << "01"
                                  << "1"
                                  << ""
                                  << "Įveskite objekto ID"
                                  << "";
    // Lower case is taken too: 1a is the same id as 1A, decimal 26, and so meets the number
    // already in the station.
    QTest::newRow("a main subgroup's") << "01"
                                       << "1"
                                       << "1a"
                                       << "Toks objekto numeris jau ivestas"
                                       << "";
    // Hexadecimal 99 is 9 * 16 + 9 = 153, the id of the row newNumberChecks() inserts. Its
    // mainsubgroup is No, so the number counts as taken even though no main row carries it.
    QTest::newRow("only a subgroup's") << "09"
                                       << "9"
                                       << "99"
                                       << "Toks objekto numeris jau ivestas"
                                       << "";
    QTest::newRow("free") << "01"
                          << "2"
                          << "1A"
                          << ""
                          << "01 2 26";
    // A typed ? comes back as _, in the receiver as well as in the line.
    QTest::newRow("wildcards") << "0?"
                               << "?"
                               << "1A"
                               << ""
                               << "0_ _ 26";
    // The largest value of six hexadecimal digits: 16^6 - 1 = 16777215.
    QTest::newRow("highest id") << "01"
                                << "1"
                                << "FFFFFF"
                                << ""
                                << "01 1 16777215";
}

void TestObjectDialogs::newNumberChecks() {
    QFETCH(QString, receiver);
    QFETCH(QString, line);
    QFETCH(QString, object);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    // Each row opens a fresh copy of the master station, so the row inserted below is there once
    // and not left over from an earlier run.
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    // A number held only by a subgroup row.
    db.exec(QStringLiteral("INSERT INTO objects (receivernr, linenr, objectid, subgroup, "
                           "mainsubgroup, MainSubId, relationid) VALUES ('09', '9', 153, 1, 'No', "
                           "4, 4)"));
    TNewObjectNrFrm dialog(&Boxes, nullptr, &db);
    // The texts are put in whole, because only the checks behind OK matter here; newNumberTyping()
    // covers what the editors let through.
    dialog.Form()->ReceiverNrMed->setText(receiver);
    dialog.Form()->LineNrMed->setText(line);
    dialog.Form()->ObjectIDMed->setText(object);
    dialog.OkBtnClick();
    if (refusal.isEmpty()) {
        QCOMPARE(Messages, QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ReceiverNr() + u' ' + dialog.LineNr() + u' ' + dialog.ObjectId(), stored);
    } else {
        // Exactly one message: the dialog stops at the first check that fails.
        QCOMPARE(Messages, QStringList{refusal});
        QVERIFY(dialog.result() != QDialog::Accepted);
    }
}

void TestObjectDialogs::newNumberTyping_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("told"); // how often the object id's limit was told
    QTest::newRow("six hexadecimal digits") << "ObjectIDMed"
                                            << "abcdef"
                                            << "ABCDEF" << 0;
    // The limit is told once per digit refused: the seventh digit here gives one message, the
    // seventh and eighth of the next row give two.
    QTest::newRow("a seventh digit") << "ObjectIDMed"
                                     << "1234567"
                                     << "123456" << 1;
    QTest::newRow("eight digits, each beyond six refused") << "ObjectIDMed"
                                                           << "FFFFFFFF"
                                                           << "FFFFFF" << 2;
    // The G is dropped without a message and typing goes on, so the 2 after it still arrives.
    QTest::newRow("not hexadecimal") << "ObjectIDMed"
                                     << "1G2"
                                     << "12" << 0;
    QTest::newRow("no wildcard in the id") << "ObjectIDMed"
                                           << "1?"
                                           << "1" << 0;
    // Letters turn to upper case, the wildcard is allowed, and the third character is dropped
    // silently; only the object id has a limit that is told.
    QTest::newRow("receiver of two") << "ReceiverNrMed"
                                     << "a?f"
                                     << "A?" << 0;
    QTest::newRow("line of one") << "LineNrMed"
                                 << "?1"
                                 << "?" << 0;
}

void TestObjectDialogs::newNumberTyping() {
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, told);
    // Gives the text both placeholders, so the comparison below checks the digit count and the
    // highest value that the dialog fills in.
    const TestTexts texts(
        {{QStringLiteral("ObjectIdOutOfRange"), QStringLiteral("%1 digits, %2")}});
    TNewObjectNrFrm dialog(&Boxes);
    // The column holds the editor's object name, so one test body serves all three editors.
    auto* edit = dialog.findChild<QLineEdit*>(editor);
    QVERIFY(edit);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    // Builds a list of told equal texts; with 0 it is empty, meaning that no message may appear.
    QCOMPARE(Messages, QStringList(told, QStringLiteral("6 digits, FFFFFF")));
    // The card takes the same numbers.
    if (editor == QLatin1String("ObjectIDMed"))
        QCOMPARE(ObjectIdSetText(1, shown).toLongLong(), shown.toLongLong(nullptr, 16));
}

void TestObjectDialogs::subgroupChecks_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("typed"); // -1: left empty
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("result");
    // 0xFF is 255, which stands in the list given to Prepare() and is not the current number, so
    // it is refused.
    QTest::newRow("another subgroup's") << "1" << 0xFF << false << "SubgroupExists"
                                        << "1";
    // 1 stands in the list as well, but it is the number being edited, so keeping it is no clash.
    QTest::newRow("its own again") << "1" << 1 << true << ""
                                   << "1";
    // Typed as hexadecimal 10, handed back as decimal 16.
    QTest::newRow("a free one") << "1" << 0x10 << true << ""
                                << "16";
    QTest::newRow("a free one, new") << "" << 0xFE << true << ""
                                     << "254";
    // OK on an empty box says nothing and does not accept; Subgroup() still gives the number the
    // dialog was prepared with.
    QTest::newRow("empty cancels") << "1" << -1 << false << ""
                                   << "1";
    // Without a current number nothing in the list is exempt, so 0 is refused and the result stays
    // empty.
    QTest::newRow("new, taken") << "" << 0 << false << "SubgroupExists"
                                << "";
}

void TestObjectDialogs::subgroupChecks() {
    QFETCH(QString, current);
    QFETCH(int, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, result);
    TSubgroupFrm dialog(&Boxes);
    dialog.Prepare({0, 1, 255}, QStringLiteral("0_"), QStringLiteral("1"), QStringLiteral("26"),
                   current);
    // The label turns the stored form back into the typed one: _ is shown as ? and decimal 26 as
    // 1A.
    QCOMPARE(dialog.Form()->NoLangLbl->text(), QStringLiteral("0?-1-1A"));
    // Empty is a state of its own, apart from 0, because 0 is a valid subgroup number.
    QCOMPARE(dialog.Form()->SubgroupSpn->IsEmpty(), current.isEmpty());
    if (typed < 0)
        dialog.Form()->SubgroupSpn->Clear();
    else
        dialog.Form()->SubgroupSpn->setValue(typed);
    dialog.OKBtnClick();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(Messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(dialog.Subgroup(), result);
}

void TestObjectDialogs::subgroupTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value"); // -1: empty
    QTest::newRow("hexadecimal") << "fe" << 0xFE;
    QTest::newRow("highest") << "FF" << 0xFF;
    // The third digit would make 0x100 = 256, above the limit of 255, so it is dropped and 10
    // remains, which is 16.
    QTest::newRow("above 255") << "100" << 0x10;
    // The box starts empty, and a refused key must leave it empty rather than turn it into 0.
    QTest::newRow("not hexadecimal") << "g" << -1;
}

void TestObjectDialogs::subgroupTyping() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    TSubgroupFrm dialog(&Boxes);
    dialog.Prepare({0}, QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("1"), QString());
    THexSpinBox* spin = dialog.Form()->SubgroupSpn;
    // With everything selected, the first key replaces whatever the box shows instead of being
    // added to it.
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    // Makes the spin box read the typed text now, without Enter or a change of focus, so that
    // value() is up to date.
    spin->interpretText();
    QCOMPARE(spin->IsEmpty(), value < 0);
    // An empty box is told by IsEmpty() alone; its value() and text are not compared.
    if (value >= 0) {
        QCOMPARE(spin->value(), value);
        QCOMPARE(spin->text(), QString::number(value, 16).toUpper());
    }
}

QTEST_MAIN(TestObjectDialogs)
#include "tst_ObjectDialogs.moc"
