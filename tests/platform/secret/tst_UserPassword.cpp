/*
 * Checks the user password helpers against both stored forms: salted hashes, which must fit their
 * column and verify again, and older base64 values, which must still be accepted. verify_data
 * makes one hash and hands it, along with base64 and damaged values, to verify, which runs once
 * per row. The salt changes the hash on each call, so results are checked by verifying them and
 * not against a fixed text.
 */
#include "secret/UserPassword.h"

#include <QtTest>

class TestUserPassword : public QObject {
    Q_OBJECT
private slots:
    void protectedValueFitsTheColumn();
    void verify_data();
    void verify();
    void saltMakesEveryHashDifferent();
    void generatedPasswords();
};

void TestUserPassword::protectedValueFitsTheColumn()
{
    // The 41 characters typed here exceed the 31 allowed for the stored value, so the stored
    // length cannot simply follow the password's.
    const QString stored = secret::hashUserPassword(QStringLiteral("ąčęėįšųūž-Ž very long password 1234567890"));
    QVERIFY(stored.size() <= 31);
    QVERIFY(secret::isProtectedUserPassword(stored));
    QVERIFY(!secret::isProtectedUserPassword(QStringLiteral("c2VjcmV0")));
}

void TestUserPassword::verify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    const QString hashed = secret::hashUserPassword(QStringLiteral("Šaltinis-7"));
    QTest::newRow("protected, right") << hashed << QStringLiteral("Šaltinis-7") << true;
    QTest::newRow("protected, wrong case") << hashed << QStringLiteral("šaltinis-7") << false;
    QTest::newRow("protected, empty typed") << hashed << QString() << false;
    QTest::newRow("legacy base64, right") << QStringLiteral("c2VjcmV0") << QStringLiteral("secret") << true;
    QTest::newRow("legacy base64 with padding") << QStringLiteral("YWJjZA==") << QStringLiteral("abcd") << true;
    QTest::newRow("legacy base64, wrong") << QStringLiteral("c2VjcmV0") << QStringLiteral("Secret") << false;
    // A legacy value is decoded before it is compared, so typing the stored text itself must fail.
    QTest::newRow("legacy base64 typed literally") << QStringLiteral("c2VjcmV0") << QStringLiteral("c2VjcmV0") << false;
    // Two empty strings are equal, yet a user with no stored password must not get in by typing
    // nothing.
    QTest::newRow("empty stored never matches") << QString() << QString() << false;
    QTest::newRow("truncated protected value") << hashed.left(20) << QStringLiteral("Šaltinis-7") << false;
    QTest::newRow("malformed protected value") << QStringLiteral("$1!!!!") << QStringLiteral("x") << false;
}

void TestUserPassword::verify()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(secret::verifyUserPassword(typed, stored), matches);
}

void TestUserPassword::saltMakesEveryHashDifferent()
{
    const QString a = secret::hashUserPassword(QStringLiteral("same"));
    const QString b = secret::hashUserPassword(QStringLiteral("same"));
    QVERIFY(a != b);
    QVERIFY(secret::verifyUserPassword(QStringLiteral("same"), a));
    QVERIFY(secret::verifyUserPassword(QStringLiteral("same"), b));
}

void TestUserPassword::generatedPasswords()
{
    const QString a = secret::generatePassword();
    QCOMPARE(a.size(), 14);
    QVERIFY(a != secret::generatePassword());
    for (QChar c : a)
        QVERIFY(c.isLetterOrNumber());
}

QTEST_GUILESS_MAIN(TestUserPassword)
#include "tst_UserPassword.moc"
