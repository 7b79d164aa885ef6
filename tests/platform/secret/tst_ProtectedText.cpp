/*
 * Checks that a protected text is "ORVX1:" followed by Base64, that it can be read back, that
 * older unmarked values are still read, and that damaged ones give nullopt. init() puts a key path
 * into the environment variable the library reads, one path for each test function. protectText()
 * creates the key file there when it is missing, so the order of calls within a test matters:
 * whether the file exists shows which call needed a key.
 */
#include "secret/ProtectedText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Kept outside the class because a Qt message handler is a plain function and cannot carry an
// object with it.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    captured << text;
}
} // namespace

class TestProtectedText : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString keyPath;

    // Gives an empty array when the key file cannot be opened.
    QByteArray keyBytes() {
        QFile file(keyPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this before each test function and each of its data rows, so the rows of one
    // function share a key. The folder is only named here; protectText() creates it together with
    // the file.
    void init() {
        keyPath = dir.filePath(QStringLiteral("%1/password.key").arg(QTest::currentTestFunction()));
        qputenv(secret::kKeyFileVariable, keyPath.toUtf8());
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ordinary") << QStringLiteral("s3cret!");
        QTest::newRow("empty") << QString();
        QTest::newRow("lithuanian") << QStringLiteral("Ąžuolas-ėšų");
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
        QTest::newRow("looks like marker") << QStringLiteral("ORVX1:abc");
    }
    void roundTrip() {
        QFETCH(QString, plain);
        const QString stored = secret::protectText(plain);
        QVERIFY(secret::isProtectedText(stored));
        // Very short texts are left out: the empty one is contained in every string, and a few
        // letters could turn up in the Base64 by chance.
        if (plain.size() > 3)
            QVERIFY(!stored.contains(plain));
        QCOMPARE(secret::unprotectText(stored), std::optional<QString>(plain));
        // The legacy form concerns values without the marker, so a marked one must give the same
        // result with either.
        QCOMPARE(secret::unprotectText(stored, secret::LegacyForm::PlainText),
                 std::optional<QString>(plain));
    }

    void keyIsCreatedOnceOwnerOnly() {
        QVERIFY(!QFile::exists(keyPath));
        const QString first = secret::protectText(QStringLiteral("a"));
        QVERIFY(QFile::exists(keyPath));
        // Qt reports the owner's rights twice, as owner and as current user, so these four flags
        // mean read and write for the owner and nothing for anyone else.
        QCOMPARE(QFile::permissions(keyPath), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser);
        const QByteArray key = keyBytes();
        const QString second = secret::protectText(QStringLiteral("a"));
        QCOMPARE(keyBytes(), key);
        QVERIFY(first != second); // a fresh nonce every time
        // The first value must still open after the second was made with the same key.
        QCOMPARE(secret::unprotectText(first), std::optional<QString>(QStringLiteral("a")));
    }

    void legacyBase64IsRead_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << QStringLiteral("cGFzc3dvcmQ=") << QStringLiteral("password");
        QTest::newRow("utf8") << QString::fromLatin1(QStringLiteral("Žalias").toUtf8().toBase64())
                              << QStringLiteral("Žalias");
        QTest::newRow("empty") << QString() << QString();
    }
    void legacyBase64IsRead() {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QCOMPARE(secret::unprotectText(stored), std::optional<QString>(plain));
        QVERIFY(!QFile::exists(keyPath)); // reading an old value needs no key
    }

    void legacyPlainTextIsRead() {
        QCOMPARE(secret::unprotectText(QStringLiteral("plain pass"), secret::LegacyForm::PlainText),
                 std::optional<QString>(QStringLiteral("plain pass")));
    }

    void corruptedValues_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << QStringLiteral("not base64!");
        QTest::newRow("not utf8") << QStringLiteral("/w==");
        QTest::newRow("non-ascii") << QStringLiteral("cGFzc3dvcmQ=ž");
        QTest::newRow("marker only") << QStringLiteral("ORVX1:");
        QTest::newRow("marker short") << QStringLiteral("ORVX1:AAAA");
        QTest::newRow("marker bad base64") << QStringLiteral("ORVX1:#$%");
    }
    void corruptedValues() {
        QFETCH(QString, stored);
        // The key is made first, so that nullopt comes from the value itself: a missing key gives
        // nullopt as well.
        secret::protectText(QStringLiteral("make a key"));
        QCOMPARE(secret::unprotectText(stored), std::nullopt);
    }

    void tamperedOrForeignValueIsCorrupted() {
        QString stored = secret::protectText(QStringLiteral("password"));
        // Drops the six characters of the marker, then flips the lowest bit of the last byte. That
        // single bit must be enough to have the value refused.
        QByteArray box = QByteArray::fromBase64(stored.mid(6).toLatin1());
        box[box.size() - 1] = char(box.at(box.size() - 1) ^ 1);
        QCOMPARE(
            secret::unprotectText(QStringLiteral("ORVX1:") + QString::fromLatin1(box.toBase64())),
            std::nullopt);
        // Another user's key (here: a new key file) cannot open it.
        QVERIFY(QFile::remove(keyPath));
        // With no key file at all, reading gives nullopt and does not throw.
        QCOMPARE(secret::unprotectText(stored), std::nullopt);
        secret::protectText(QStringLiteral("new key"));
        QCOMPARE(secret::unprotectText(stored), std::nullopt);
    }

    void damagedKeyFile() {
        // The folder must be made by hand here, since protectText() has not run yet.
        QVERIFY(QDir().mkpath(QFileInfo(keyPath).absolutePath()));
        QFile file(keyPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("short");
        file.close();
        // Protecting with an unusable key throws, so the caller cannot store a value that nobody
        // could read.
        QVERIFY_THROWS_EXCEPTION(secret::Error, secret::protectText(QStringLiteral("x")));
        QCOMPARE(file.size(), 5); // never overwritten: values protected with it stay readable
    }

    void keyAndPasswordNeverLogged() {
        captured.clear();
        const auto previous = qInstallMessageHandler(capture);
        const QString stored = secret::protectText(QStringLiteral("TopSecretPassword"));
        secret::unprotectText(stored);
        // Cutting seven characters takes the marker and the first Base64 character, which damages
        // the value. The results are ignored: a good, a damaged and an unreadable value are read
        // only for the messages they might log.
        secret::unprotectText(QStringLiteral("ORVX1:") + stored.mid(7));
        secret::unprotectText(QStringLiteral("!!"));
        // Put back before the checks, because a failing QVERIFY returns at once and would leave
        // capture() installed for later tests.
        qInstallMessageHandler(previous);
        const QByteArray key = keyBytes();
        for (const QString& line : std::as_const(captured)) {
            QVERIFY(!line.contains(QStringLiteral("TopSecretPassword")));
            QVERIFY(!line.contains(QString::fromLatin1(key.toBase64())));
            QVERIFY(!line.contains(QString::fromLatin1(key.toHex())));
        }
    }
};

QTEST_GUILESS_MAIN(TestProtectedText)
#include "tst_ProtectedText.moc"
