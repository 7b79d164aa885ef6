/*
 * Checks how keys and values are written, read, listed and deleted, including odd texts, letter
 * case and failing stores. The store's path comes from an environment variable, which init sets
 * anew before each test, so no test sees what another wrote. The registry functions follow a
 * change of that variable while the process runs. Reads return an optional, which keeps an absent
 * value apart from an empty or zero one.
 */
#include "registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Exercises the INI stand-in of the current user's registry through a temporary store file.
class TestRegistry : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString file;

private slots:
    // Runs before each test function and also before each data row. The file is named after the
    // function, as in roundTrip.ini, so all rows of roundTrip share one name and the old file has
    // to be removed between them.
    void init() {
        file = dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(file);
        qputenv(registry::kStoreFileVariable, file.toUtf8());
    }

    void storeFileFollowsTheEnvironment() { QCOMPARE(registry::storeFile(), file); }

    void missingKeyAndValueReadAsAbsent() {
        QVERIFY(!registry::keyExists(QStringLiteral("Software\\OrvexNetClient")));
        QVERIFY(!registry::readString(QStringLiteral("Software\\OrvexNetClient"),
                                      QStringLiteral("Language")));
        // An absent number reads as an empty optional, not as 0.
        QVERIFY(!registry::readInt(QStringLiteral("Software\\X"), QStringLiteral("Port")));
        QVERIFY(!QFile::exists(file)); // reading creates nothing
    }

    // Most of these texts mean something in Qt's INI format: a comma splits a list, a semicolon
    // starts a comment, a leading @ marks an encoded value and a line break ends the entry. They
    // must come back unchanged.
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("db01\\SQLEXPRESS");
        QTest::newRow("empty") << QString();
        QTest::newRow("comma and quotes") << QStringLiteral("a,b \"c\"; d=e");
        QTest::newRow("lithuanian") << QStringLiteral("Lietuvių ąčęėįšųūž");
        QTest::newRow("leading at") << QStringLiteral("@Variant(x)");
        QTest::newRow("line break") << QStringLiteral("one\ntwo");
    }
    void roundTrip() {
        QFETCH(QString, text);
        // This key starts with a backslash, unlike those in the other tests, so that spelling is
        // covered too.
        const QString key = QStringLiteral("\\Software\\OrvexNetClient\\DBConnection");
        QVERIFY(registry::writeString(key, QStringLiteral("Host"), text));
        // An absent value turns into "?", which matches no row. The empty row can therefore pass
        // only if the empty text was really stored.
        QCOMPARE(registry::readString(key, QStringLiteral("Host")).value_or(QStringLiteral("?")),
                 text);
    }

    void integersAndBooleans() {
        const QString key = QStringLiteral("Software\\OrvexNetClient\\TCPConnection");
        QVERIFY(registry::writeInt(key, QStringLiteral("Port"), 30006));
        QVERIFY(registry::writeInt(key, QStringLiteral("Negative"), -7));
        QVERIFY(registry::writeBool(QStringLiteral("Software\\OrvexNetClient"),
                                    QStringLiteral("eurekaWebSend"), true));
        // Comparing with a filled optional also fails when the value is absent.
        QCOMPARE(registry::readInt(key, QStringLiteral("Port")), std::optional<int>(30006));
        QCOMPARE(registry::readInt(key, QStringLiteral("Negative")), std::optional<int>(-7));
        QCOMPARE(registry::readBool(QStringLiteral("Software\\OrvexNetClient"),
                                    QStringLiteral("eurekaWebSend")),
                 std::optional<bool>(true));
        // A text that is not a number is not an integer.
        QVERIFY(registry::writeString(key, QStringLiteral("Host"), QStringLiteral("12ab")));
        // The leading digits do not count: "12ab" gives no integer, rather than 12.
        QVERIFY(!registry::readInt(key, QStringLiteral("Host")));
    }

    void keysAndValuesIgnoreCase() {
        QVERIFY(registry::writeString(QStringLiteral("Software\\OrvexNetServer"),
                                      QStringLiteral("Language"), QStringLiteral("English")));
        // Differs from the written key in case and also in its separator, so a forward slash works
        // like a backslash.
        QVERIFY(registry::keyExists(QStringLiteral("software/orvexnetserver")));
        QCOMPARE(registry::readString(QStringLiteral("SOFTWARE\\ORVEXNETSERVER"),
                                      QStringLiteral("language")),
                 std::optional<QString>(QStringLiteral("English")));
        // Writing with other case updates the same value rather than adding a second one.
        QVERIFY(registry::writeString(QStringLiteral("software\\orvexnetserver"),
                                      QStringLiteral("LANGUAGE"), QStringLiteral("Lietuvių")));
        // One name is left, in the spelling of the first write; the later LANGUAGE did not rename
        // it.
        QCOMPARE(registry::valueNames(QStringLiteral("Software\\OrvexNetServer")),
                 QStringList{QStringLiteral("Language")});
    }

    void emptyKeyExistsAndSurvivesItsLastValue() {
        const QString key = QStringLiteral("Software\\OrvexNetClient\\DBConnection");
        QVERIFY(registry::createKey(key));
        QVERIFY(registry::keyExists(key));
        // The parent was not created by name; it exists because a key below it does.
        QVERIFY(registry::keyExists(QStringLiteral("Software\\OrvexNetClient")));
        QVERIFY(registry::valueNames(key).isEmpty());
        QVERIFY(registry::writeString(key, QStringLiteral("Host"), QStringLiteral("h")));
        QVERIFY(registry::deleteValue(key, QStringLiteral("Host")));
        QVERIFY(!registry::valueExists(key, QStringLiteral("Host")));
        // Deleting the last value leaves the key in place, so a key's existence does not depend on
        // its having values.
        QVERIFY(registry::keyExists(key));
    }

    void deleteKeyRemovesEverythingBelow() {
        QVERIFY(registry::writeString(QStringLiteral("Software\\A\\B"), QStringLiteral("v"),
                                      QStringLiteral("1")));
        QVERIFY(registry::writeString(QStringLiteral("Software\\A"), QStringLiteral("w"),
                                      QStringLiteral("2")));
        QVERIFY(registry::writeString(QStringLiteral("Software\\C"), QStringLiteral("x"),
                                      QStringLiteral("3")));
        // The other case is deliberate: deletion matches names as loosely as reading does. It
        // takes w in Software\A and the whole of Software\A\B, while the sibling Software\C keeps
        // its value 3.
        QVERIFY(registry::deleteKey(QStringLiteral("software\\a")));
        QVERIFY(!registry::keyExists(QStringLiteral("Software\\A")));
        QVERIFY(!registry::keyExists(QStringLiteral("Software\\A\\B")));
        QCOMPARE(registry::readString(QStringLiteral("Software\\C"), QStringLiteral("x")),
                 std::optional<QString>(QStringLiteral("3")));
        // Deleting a key that is not there succeeds, since the wanted state already holds. An
        // empty key name, by contrast, is refused.
        QVERIFY(registry::deleteKey(QStringLiteral("Software\\Missing")));
    }

    void emptyNamesAreRefused() {
        QVERIFY(!registry::writeString(QString(), QStringLiteral("v"), QStringLiteral("1")));
        QVERIFY(
            !registry::writeString(QStringLiteral("Software\\A"), QString(), QStringLiteral("1")));
        // A lone backslash holds no key name, so it counts as no key at all.
        QVERIFY(!registry::keyExists(QStringLiteral("\\")));
        QVERIFY(!registry::deleteKey(QString()));
    }

    void unwritableStoreFailsCleanly() {
        // No folder can be created under /proc, so the store cannot be written whatever rights the
        // test runs with. init puts the variable back before the next test.
        qputenv(registry::kStoreFileVariable, "/proc/orvex-no-such/registry.ini");
        QVERIFY(!registry::writeString(QStringLiteral("Software\\A"), QStringLiteral("v"),
                                       QStringLiteral("1")));
        // The failed write leaves no trace that a later read could take for a stored key.
        QVERIFY(!registry::keyExists(QStringLiteral("Software\\A")));
    }

    void handEditedIniIsRead() {
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The section name uses forward slashes, while the key below is asked for with
        // backslashes. The unquoted a,b would be a list of two in Qt's INI format, yet must read
        // as the single text "a,b".
        ini.write("[Software]\n[Software/OrvexNetClient/TCPConnection]\nHost=10.0.0.5\n"
                  "Port=30005\nList=a,b\n");
        // Closing flushes the text to disk before the registry functions open the file by its
        // path.
        ini.close();
        const QString key = QStringLiteral("Software\\OrvexNetClient\\TCPConnection");
        QCOMPARE(registry::readString(key, QStringLiteral("Host")),
                 std::optional<QString>(QStringLiteral("10.0.0.5")));
        QCOMPARE(registry::readInt(key, QStringLiteral("Port")), std::optional<int>(30005));
        QCOMPARE(registry::readString(key, QStringLiteral("List")),
                 std::optional<QString>(QStringLiteral("a,b")));
    }
};

// Needs only a core application, so it runs without a display.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_Registry.moc"
