/*
 * Checks the functions and the comparison behind the driver records against tables of inputs and
 * expected results, with no window, database or application object. Each _data function adds the
 * rows for the test of the same name, which runs once per row and builds what it needs afresh.
 */
#include "DriverRecords.h"

#include <QtTest>

// The driver record's rules: the object number's normal form, the id lists, the duplicate-name
// test and the equality that decides what a save writes.
class TestDriverRecords : public QObject {
    Q_OBJECT
private slots:
    // A number has up to four hexadecimal pieces of at most 2, 1, 6 and 2 digits. Blanks around a
    // piece go, letters become capitals and empty pieces are dropped before counting. At least
    // three pieces must remain: a missing fourth becomes 0 and a fifth is cut off, so " a - b - 1f
    // " is stored as "A-B-1F-0".
    void objectNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        // No number at all is valid and stored as empty text, unlike a number begun but
        // incomplete, such as "1-2".
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("blanks only") << "   " << true << "";
        QTest::newRow("three pieces") << "1-2-3" << true << "1-2-3-0";
        QTest::newRow("blanks and small letters") << " a - b - 1f " << true << "A-B-1F-0";
        QTest::newRow("five pieces") << "1-2-3-4-5" << true << "1-2-3-4";
        QTest::newRow("empty piece") << "1--2-3" << true << "1-2-3-0";
        QTest::newRow("longest") << "FF-F-FFFFFF-FF" << true << "FF-F-FFFFFF-FF";
        QTest::newRow("receiver too long") << "123-2-3" << false << "";
        QTest::newRow("line too long") << "1-23-3" << false << "";
        QTest::newRow("object too long") << "1-2-1234567" << false << "";
        QTest::newRow("subgroup too long") << "1-2-3-456" << false << "";
        QTest::newRow("two pieces") << "1-2" << false << "";
        QTest::newRow("not hexadecimal") << "1-2-3-G" << false << "";
        QTest::newRow("no dashes") << "123" << false << "";
    }
    void objectNumber() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        const auto number = KastrelDrivers::NormalObjectNumber(typed);
        // A refused text gives no value, which keeps it apart from the valid empty one. The stored
        // form may be read only when a value is there.
        QCOMPARE(number.has_value(), valid);
        if (valid) {
            QCOMPARE(*number, stored);
            // The longest form has 2 + 1 + 6 + 2 digits and three dashes, 14 characters.
            QVERIFY(number->size() <= 14);
        }
    }

    void ids_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("none") << "" << QList<int>{};
        // The loaded text starts with a comma, so the empty piece before the first id must be
        // skipped, not read as 0.
        QTest::newRow("as loaded") << ",5,7" << QList<int>{5, 7};
        QTest::newRow("empty piece") << ",5,,7" << QList<int>{5, 7};
        QTest::newRow("repeated") << ",5,5" << QList<int>{5};
    }
    void ids() {
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        QCOMPARE(KastrelDrivers::ParseIds(text), ids);
    }

    // Names are compared exactly, so case and trailing blanks make them differ. The record with
    // the given id is left out, which lets a driver keep its own name.
    void duplicateName_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("duplicate");
        // The list: 1 "Patrol1", 2 "Patrol 2", a new one (0) "Fresh".
        QTest::newRow("new, taken") << 0 << "Patrol1" << true;
        QTest::newRow("new, case differs") << 0 << "patrol1" << false;
        QTest::newRow("new, blank differs") << 0 << "Patrol1 " << false;
        // Id 0 marks every unsaved driver, so it must not leave out a record: two new ones could
        // otherwise share a name.
        QTest::newRow("new, another new one's") << 0 << "Fresh" << true;
        QTest::newRow("own name") << 1 << "Patrol1" << false;
        QTest::newRow("another's name") << 2 << "Patrol1" << true;
        QTest::newRow("free") << 2 << "Patrol 3" << false;
    }
    void duplicateName() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(bool, duplicate);
        // The third record gets no id below and keeps the default, which stands for a new driver.
        QList<KastrelDriverRecord> list(3);
        list[0].ID = 1, list[0].Name = QStringLiteral("Patrol1");
        list[1].ID = 2, list[1].Name = QStringLiteral("Patrol 2");
        list[2].Name = QStringLiteral("Fresh");
        QCOMPARE(KastrelDrivers::IsDuplicateName(list, id, name), duplicate);
    }

    void equality_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("nothing") << "" << true;
        // Zones count as a set here: {1, 2} equals {2, 1}, so a mere change of order causes no
        // write.
        QTest::newRow("zones in another order") << "zone order" << true;
        QTest::newRow("a zone more") << "zone" << false;
        QTest::newRow("a region less") << "region" << false;
        QTest::newRow("password") << "password" << false;
        QTest::newRow("name case") << "name" << false;
        QTest::newRow("active") << "active" << false;
        QTest::newRow("object") << "object" << false;
        QTest::newRow("region text") << "region text" << false;
    }
    void equality() {
        QFETCH(QString, change);
        QFETCH(bool, equal);
        KastrelDriverRecord a;
        a.ID = 4, a.Name = QStringLiteral("Patrol"), a.Password = QStringLiteral("pw"),
        a.Active = true, a.ObjectNumber = QStringLiteral("1-2-3-0"), a.Region = QStringLiteral("Vilnius;"),
        a.Zones = {1, 2}, a.Regions = {7};
        // The copy starts equal, so the one field changed below decides the result.
        KastrelDriverRecord b = a;
        if (change == "zone order")
            b.Zones = {2, 1};
        else if (change == "zone")
            b.Zones << 3;
        else if (change == "region")
            b.Regions.clear();
        else if (change == "password")
            b.Password = QStringLiteral("pw2");
        else if (change == "name")
            b.Name = QStringLiteral("patrol");
        else if (change == "active")
            b.Active = false;
        else if (change == "object")
            b.ObjectNumber = QStringLiteral("1-2-3-1");
        else if (change == "region text")
            b.Region = QStringLiteral("Vilnius; ");
        // Comparing both ways catches a one-sided zone test: every zone of {1, 2} is in {1, 2, 3},
        // but not the reverse.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
    }
};

QTEST_APPLESS_MAIN(TestDriverRecords)
#include "tst_DriverRecords.moc"
