/*
 * Drives the settings store and the translator through real files: tests put an XML file, registry
 * values or a CSV into a folder of their own, load or save through a manager, and compare the
 * record and the log. init() runs before each data row and points the registry store and the
 * password key at that folder through environment variables, so a manager is built after it. One
 * shared log gathers the lines of whichever manager is in use. The CSV parser is also fed raw
 * bytes directly, and the last test checks the translation file of the source tree.
 */
#include "KastrelTranslator.h"
#include "ManagerConfig.h"
#include "SettingsManager.h"
#include "registry/Registry.h"
#include "secret/ProtectedText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Kastrel.xml, the registry fallback to the main program's values, and the translation loading.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Set anew by init() for each row; Manager(), WriteFile() and ReadFile() all resolve against
    // it, so they are of use only once init() has run.
    QString folder;
    // The settings' log lines.
    struct Lines : MapLog, QStringList {
        // Lines is itself the string list, so tests read log.first() and log.last() directly. Both
        // need a non-empty list, so something must have been logged before they are called.
        void Log(const QString& line) override { append(line); }
    } log;

    // Every manager made here writes to the same log: with two of them in one test, last() is the
    // latest line of either.
    SettingsManager Manager() { return SettingsManager(folder, &log); }
    // Makes the parent folders first, since QFile::open() does not, and a name may hold a
    // subfolder, as Language/Kastrel.csv does. The bytes are flushed when the local QFile closes
    // on return. A failed QVERIFY leaves this helper only, not the test that called it.
    void WriteFile(const QString& name, const QByteArray& content) {
        QDir().mkpath(QFileInfo(QDir(folder).filePath(name)).absolutePath());
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A file that cannot be opened reads as an empty array, so a missing file shows up in the
    // caller's content checks.
    QByteArray ReadFile(const QString& name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static ManagerConfig Sample() {
        ManagerConfig c;
        c.ServerPort = 30007;
        c.ServerIP = QStringLiteral("10.1.2.3");
        c.SQLServer = QStringLiteral("db01\\SQLEXPRESS");
        c.SQLUserName = QStringLiteral("kastrel");
        // Holds characters that XML must escape, a blank and a non-ASCII letter, so escaping and
        // text encoding are both exercised.
        c.SQLPassword = QStringLiteral("pa<ss>&\"word ž");
        c.HistoryTime = 600;
        c.InactiveTime = 10;
        c.Language = QStringLiteral("Lietuvių");
        c.MapLatitude = 54.6872;
        c.MapLongitude = 25.2797;
        c.MapZoom = 12.5;
        c.ShowDriverTooltip = true;
        // The flags are set by position and alternate, so a list read back shifted by one place
        // compares unequal.
        c.DriverTooltipElements = {true, false, true, false};
        c.ObjectTooltipElements = {false, true, false, true, true};
        c.MapProviderIndex = 38;
        c.MapProviderName = QStringLiteral("Lithuanian");
        c.EventFinishAction = true;
        return c;
    }
    // Writes a complete set of the main program's connection values. The password goes in as
    // given, so the caller chooses its stored form: protected text, bare Base64 or garbage.
    void WriteRegistry(const QString& password) {
        const QString db = QStringLiteral("Software\\OrvexNetClient\\DBConnection");
        registry::writeString(db, QStringLiteral("Host"), QStringLiteral("regHost"));
        registry::writeString(db, QStringLiteral("UserName"), QStringLiteral("regUser"));
        registry::writeString(db, QStringLiteral("Password"), password);
        registry::writeString(QStringLiteral("Software\\OrvexNetClient\\TCPConnection"),
                              QStringLiteral("Host"), QStringLiteral("10.9.9.9"));
        // 30005 differs from the fresh 30006, so a fallback that took this port over would fail
        // the ServerPort check.
        registry::writeInt(QStringLiteral("Software\\OrvexNetClient\\TCPConnection"),
                           QStringLiteral("Port"), 30005);
    }

private slots:
    // Runs before each data row, not just once for each function. The folder's name joins the
    // function and the row's tag; a test without rows has a null tag, which becomes an empty
    // string and leaves the function's name alone.
    void init() {
        folder = dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                              QString::fromLatin1(QTest::currentDataTag()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // Both variables must be set before a test touches the registry or protects a password, so
        // that store and key lie in the row's own folder and not among the user's values.
        qputenv(registry::kStoreFileVariable, QDir(folder).filePath("registry.ini").toUtf8());
        qputenv(secret::kKeyFileVariable, QDir(folder).filePath("password.key").toUtf8());
        // The log belongs to the class and outlives a row; without this, last() and isEmpty()
        // could see lines of the row before.
        log.clear();
    }

    // Nothing is written or loaded, so these values come from construction alone. They are the
    // baseline for the tests of missing elements and failed loads.
    void freshManagerHasDefaultServer() {
        const SettingsManager m = Manager();
        QCOMPARE(m.Settings.ServerIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(m.Settings.ServerPort, 30006);
        QCOMPARE(m.Settings.MapProviderIndex, 1);
        QVERIFY(m.Settings.SQLServer.isEmpty());
    }

    // One manager saves and another loads, so the values can only have come through the file. The
    // checks on the XML text pin the written form as well, because a writer and a reader that are
    // wrong in the same way would still agree with each other.
    void fileRoundTripKeepsEveryValueAndProtectsThePassword() {
        SettingsManager m = Manager();
        m.Settings = Sample();
        QVERIFY(m.SaveSettings());
        const QByteArray xml = ReadFile("Kastrel.xml");
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(xml.contains("<ServerPort>30007</ServerPort>"));
        // Pins a decimal point and the short form: neither 54,6872 nor a tail of rounding digits
        // would match.
        QVERIFY(xml.contains("<MapLatitude>54.6872</MapLatitude>"));
        // Booleans are written as words, though the loader also takes 1, as the test of missing
        // elements shows.
        QVERIFY(xml.contains("<ShowName>true</ShowName>"));
        // A plain password would stand in the XML with its less-than sign escaped, so the escaped
        // form is what has to be searched for.
        QVERIFY(!xml.contains("pa&lt;ss"));
        // The ORVX1 mark tells a protected password from a plain one: text without it is loaded
        // from the file as it stands.
        QVERIFY(xml.contains("<SQLPassword>ORVX1:"));
        SettingsManager other = Manager();
        QVERIFY(other.LoadSettings());
        ManagerConfig expected = Sample();
        // After a load the index 38 stands beside the name of provider 1, so code that needs the
        // provider must go by the index.
        expected.MapProviderName = QStringLiteral("Open street map"); // written, never read
        QCOMPARE(other.Settings, expected);
        QVERIFY(xml.contains("<MapProviderName>Lithuanian</MapProviderName>"));
        // The path is logged with the platform's separators, so the expected text goes through the
        // same conversion.
        QCOMPARE(log.first(), QStringLiteral("Settings path is ") +
                                  QDir::toNativeSeparators(folder + "/Kastrel.xml"));
    }

    // A fresh record is enough, because elements are written even when they hold nothing: the
    // empty SQLServer must still have an opening tag of its own.
    void elementOrderFollowsTheRecord() {
        SettingsManager m = Manager();
        QVERIFY(m.SaveSettings());
        const QString xml = QString::fromUtf8(ReadFile("Kastrel.xml"));
        const QStringList order = {"ServerPort",
                                   "ServerIP",
                                   "SQLServer",
                                   "SQLUserName",
                                   "SQLPassword",
                                   "HistoryTime",
                                   "InactiveTime",
                                   "Language",
                                   "MapLatitude",
                                   "MapLongitude",
                                   "MapZoom",
                                   "ShowDriverTooltip",
                                   "ShowObjectTooltip",
                                   "DriverTooltipElements",
                                   "ObjectTooltipElements",
                                   "MapProviderName",
                                   "MapProviderIndex",
                                   "EventFinishAction"};
        // Starts at -1, which is also what indexOf() gives for a missing name. A missing element
        // can therefore never be greater than the last position, and absence and wrong order fail
        // in the same check, with the name printed.
        qsizetype last = -1;
        for (const QString& name : order) {
            // Both brackets are part of the search, so a name matches neither inside a longer one
            // nor in its closing tag.
            const qsizetype at = xml.indexOf(QLatin1Char('<') + name + QLatin1Char('>'));
            QVERIFY2(at > last, qPrintable(name));
            last = at;
        }
    }

    // An element the loader does not know is skipped without failing the load, and a namespace
    // declaration on the root does no harm. A password without the ORVX1 mark is accepted as plain
    // text.
    void missingElementsKeepFreshValues() {
        WriteFile("Kastrel.xml", "<?xml version=\"1.0\"?>\n<ManagerConfig "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                 "<SQLServer>file:/tmp/x</SQLServer><Unknown>1</Unknown>"
                                 "<ShowObjectTooltip>1</ShowObjectTooltip>"
                                 "<SQLPassword>old plain</SQLPassword></ManagerConfig>");
        SettingsManager m = Manager();
        QVERIFY(m.LoadSettings());
        QCOMPARE(m.Settings.SQLServer, QStringLiteral("file:/tmp/x"));
        QCOMPARE(m.Settings.SQLPassword, QStringLiteral("old plain")); // earlier installations
        QVERIFY(m.Settings.ShowObjectTooltip);
        // A file without ServerIP means no manager server, unlike a fresh manager.
        QVERIFY(m.Settings.ServerIP.isEmpty());
        // ServerPort is missing too and ends at 0, not at the fresh 30006, while the equally
        // missing provider index keeps its fresh 1. Absent elements are thus not all treated
        // alike.
        QCOMPARE(m.Settings.ServerPort, 0);
        QCOMPARE(m.Settings.MapProviderIndex, 1);
    }

    // Each row has to fail the load as a whole, even where a single element is wrong and the rest
    // is well-formed XML.
    void unreadableFileKeepsTheRecord_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("hello");
        QTest::newRow("other root") << QByteArray("<Settings/>");
        QTest::newRow("truncated") << QByteArray("<ManagerConfig><ServerPort>1</Server");
        // 70000 is above 65535, the largest port number; it must be refused, not wrapped to 70000
        // - 65536 = 4464.
        QTest::newRow("port too big")
            << QByteArray("<ManagerConfig><ServerPort>70000</ServerPort></ManagerConfig>");
        // Numbers in the file have a decimal point, so a comma is an error and not read as 12 or
        // 125.
        QTest::newRow("bad number")
            << QByteArray("<ManagerConfig><MapZoom>12,5</MapZoom></ManagerConfig>");
        QTest::newRow("bad bool") << QByteArray(
            "<ManagerConfig><ShowDriverTooltip>yes</ShowDriverTooltip></ManagerConfig>");
    }
    // SQLServer is set by hand and appears in none of the rows, so a load that resets the record
    // before it meets the error would lose it.
    void unreadableFileKeepsTheRecord() {
        QFETCH(QByteArray, content);
        WriteFile("Kastrel.xml", content);
        SettingsManager m = Manager();
        m.Settings.SQLServer = QStringLiteral("kept");
        QVERIFY(!m.LoadSettings());
        QCOMPARE(m.Settings.SQLServer, QStringLiteral("kept"));
    }

    // init() has just emptied the folder, so there is no Kastrel.xml to find.
    void missingFileIsLogged() {
        SettingsManager m = Manager();
        QVERIFY(!m.LoadSettings());
        QCOMPARE(log.last(), QStringLiteral("Settings file does not exist."));
    }

    // Unlike a bad number, a bad password does not fail the load: the other elements are taken,
    // the password becomes empty and the log names the cause. The ORVX1 mark matters here, since
    // without it the text would pass as a plain password.
    void corruptedPasswordInFileIsEmptiedAndLogged() {
        WriteFile("Kastrel.xml", "<ManagerConfig><SQLServer>s</SQLServer>"
                                 "<SQLPassword>ORVX1:AAAAAAAA</SQLPassword></ManagerConfig>");
        SettingsManager m = Manager();
        QVERIFY(m.LoadSettings());
        QCOMPARE(m.Settings.SQLServer, QStringLiteral("s"));
        QVERIFY(m.Settings.SQLPassword.isEmpty());
        QVERIFY(log.last().contains(QStringLiteral("CorruptedPassword")));
    }

    // Linux lets nobody create a folder under /proc, so the save must fail. The failure shows in
    // the return value alone, which callers therefore have to check.
    void failedSaveIsSilent() {
        SettingsManager m(QStringLiteral("/proc/no-such-folder"), &log);
        QVERIFY(!m.SaveSettings());
        QVERIFY(log.isEmpty());
    }

    // Both rows store the same password, once as protected text and once as the bare Base64 of its
    // UTF-8 bytes.
    void registryFallbackTakesTheMainProgramsValues_data() {
        QTest::addColumn<bool>("legacyBase64");
        QTest::newRow("protected") << false;
        QTest::newRow("earlier installation") << true;
    }
    // Host, user, password, server address and language come from the registry. What it does not
    // supply stays as it was, here the HistoryTime of 99 set before the load.
    void registryFallbackTakesTheMainProgramsValues() {
        QFETCH(bool, legacyBase64);
        // The non-ASCII letter takes two bytes in UTF-8, so decoding the Base64 as Latin-1 would
        // give one character too many.
        const QString password = QStringLiteral("regPäss");
        WriteRegistry(legacyBase64 ? QString::fromLatin1(password.toUtf8().toBase64())
                                   : secret::protectText(password));
        // The language lies under another key than the two connections, so WriteRegistry() leaves
        // it out and each test decides about it.
        registry::writeString(QStringLiteral("Software\\OrvexNetServer"),
                              QStringLiteral("Language"), QStringLiteral("English"));
        SettingsManager m = Manager();
        m.Settings.HistoryTime = 99;
        QVERIFY(m.LoadSettingsFromOrvexRegistry());
        QCOMPARE(m.Settings.SQLServer, QStringLiteral("regHost"));
        QCOMPARE(m.Settings.SQLUserName, QStringLiteral("regUser"));
        QCOMPARE(m.Settings.SQLPassword, password);
        QCOMPARE(m.Settings.ServerIP, QStringLiteral("10.9.9.9"));
        QCOMPARE(m.Settings.ServerPort, 30006); // the registry's port is the monitoring server's
        QCOMPARE(m.Settings.Language, QStringLiteral("English"));
        QCOMPARE(m.Settings.HistoryTime, 99);
        // The fallback only reads.
        QCOMPARE(registry::readString(QStringLiteral("Software\\OrvexNetClient\\DBConnection"),
                                      QStringLiteral("Host")),
                 std::optional<QString>(QStringLiteral("regHost")));
    }

    // A missing language is no failure. The load succeeds and empties the old value;
    // LoadTranslation() then turns an empty language into the first one of the CSV.
    void registryWithoutLanguageGivesEmptyLanguage() {
        WriteRegistry(secret::protectText(QStringLiteral("x")));
        SettingsManager m = Manager();
        m.Settings.Language = QStringLiteral("before");
        QVERIFY(m.LoadSettingsFromOrvexRegistry());
        QVERIFY(m.Settings.Language.isEmpty());
    }

    // Each row spoils one piece of a complete registry. An empty removeValue deletes the whole
    // key, and an empty removeKey deletes nothing; the logged text tells which of the two stages
    // stopped the load.
    void registryFailuresChangeNothing_data() {
        QTest::addColumn<QString>("removeKey");
        QTest::addColumn<QString>("removeValue");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logged");
        const QString db = QStringLiteral("Software\\OrvexNetClient\\DBConnection");
        const QString tcp = QStringLiteral("Software\\OrvexNetClient\\TCPConnection");
        const QString dbText = QStringLiteral("Error occured while retrieving database connection "
                                              "settings from OrvexMS registry. ");
        const QString tcpText = QStringLiteral("Error occured while retrieving TCP server "
                                               "connection settings from OrvexMS registry. ");
        // The password in this and the other removal rows is well-formed Base64, so they can fail
        // only for the piece removed.
        QTest::newRow("no db key") << db << QString() << "eA==" << dbText;
        QTest::newRow("no password") << db << "Password"
                                     << "eA==" << dbText;
        QTest::newRow("no user") << db << "UserName"
                                 << "eA==" << dbText;
        // Nothing is removed here; the password is neither marked as protected nor valid Base64,
        // which has to stop the load at the database stage.
        QTest::newRow("corrupted password") << QString() << QString() << "!!not base64" << dbText;
        QTest::newRow("no tcp host") << tcp << "Host"
                                     << "eA==" << tcpText;
        QTest::newRow("no tcp key") << tcp << QString() << "eA==" << tcpText;
    }
    void registryFailuresChangeNothing() {
        QFETCH(QString, removeKey);
        QFETCH(QString, removeValue);
        QFETCH(QString, password);
        QFETCH(QString, logged);
        WriteRegistry(password);
        if (!removeKey.isEmpty()) {
            if (removeValue.isEmpty())
                registry::deleteKey(removeKey);
            else
                registry::deleteValue(removeKey, removeValue);
        }
        SettingsManager m = Manager();
        // The whole record is compared: in the TCP rows the database values are complete, and a
        // load that stored them before it met the missing host would show regHost here.
        const ManagerConfig before = m.Settings;
        QVERIFY(!m.LoadSettingsFromOrvexRegistry());
        QCOMPARE(m.Settings, before);
        // The cause follows the fixed text, so just the start is compared; the corrupted password
        // row checks the end as well.
        QVERIFY2(log.last().startsWith(logged), qPrintable(log.last()));
        if (QByteArray(QTest::currentDataTag()) == "corrupted password")
            QVERIFY(log.last().endsWith(QStringLiteral("CorruptedPassword")));
    }

    // Three loads run on one translator, and their order matters: the last one expects the
    // Lithuanian texts that the second has put there.
    void translationLoadsTheConfiguredOrFirstLanguage() {
        // The columns are key, kind and then one for each language. The text starts with a UTF-8
        // byte order mark, and its last row has a semicolon within quotes, doubled quotes that
        // stand for one, and a backslash followed by n as two characters.
        WriteFile("Language/Kastrel.csv", "\xEF\xBB\xBFKey;Kind;English;Lietuvių\n"
                                          "Error;;Error;Klaida\n"
                                          "gps_on;hint;GPS on;GPS įjungtas\n"
                                          "multi;;\"Line one;\\nline two\";\"Eilutė \"\"1\"\"\"\n");
        Translator t;
        SettingsManager m = Manager();
        // An empty language is not in the header, so the first language column is taken and its
        // name written back into the record.
        m.Settings.Language.clear();
        m.LoadTranslation(t);
        QCOMPARE(m.Settings.Language, QStringLiteral("English"));
        QCOMPARE(log.last(), QStringLiteral("[SETTINGS] Setting language to 'English' as '' was "
                                            "not found in the language list."));
        QCOMPARE(t.Translate(QStringLiteral("Error")), QStringLiteral("Error"));
        // The kind belongs to the lookup: gps_on is stored as a hint and is asked for as one.
        QCOMPARE(t.Translate(QStringLiteral("gps_on"), Translator::Hint), QStringLiteral("GPS on"));
        // TranslateLines() turns the backslash and n into a real line break, and the quoted
        // semicolon has not split the cell.
        QCOMPARE(t.TranslateLines(QStringLiteral("multi")), QStringLiteral("Line one;\nline two"));

        m.Settings.Language = QStringLiteral("Lietuvių");
        m.LoadTranslation(t);
        QCOMPARE(log.last(), QStringLiteral("[SETTINGS] Translation loade for 'Lietuvių'"));
        QCOMPARE(t.Translate(QStringLiteral("Error")), QStringLiteral("Klaida"));
        QCOMPARE(t.Translate(QStringLiteral("multi")), QStringLiteral("Eilutė \"1\""));
        // A key without a text comes back as itself, so the caller still has something to show.
        QCOMPARE(t.Translate(QStringLiteral("missingKey")), QStringLiteral("missingKey"));

        // An unknown language keeps the texts loaded before, and is still logged as loaded.
        m.Settings.Language = QStringLiteral("Deutsch");
        m.LoadTranslation(t);
        QCOMPARE(log.last(), QStringLiteral("[SETTINGS] Translation loade for 'Deutsch'"));
        QCOMPARE(t.Translate(QStringLiteral("Error")), QStringLiteral("Klaida"));
    }

    void missingTranslationFileIsLogged() {
        Translator t;
        SettingsManager m = Manager();
        m.LoadTranslation(t);
        QCOMPARE(log.last(), QStringLiteral("[SETTINGS] Translation is not loaded."));
        QCOMPARE(t.Translate(QStringLiteral("Error")), QStringLiteral("Error"));
    }

    // A semicolon always opens another cell, so a;; gives three. A line break within quotes
    // belongs to the cell, and blank lines give no record.
    void csvParsing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::newRow("crlf") << QByteArray("a;b\r\nc;d\r\n")
                              << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("empty cells") << QByteArray("a;;\n") << QList<QStringList>{{"a", "", ""}};
        QTest::newRow("quoted break")
            << QByteArray("\"x\ny\";z") << QList<QStringList>{{"x\ny", "z"}};
        QTest::newRow("blank lines") << QByteArray("\n\na\n\n") << QList<QStringList>{{"a"}};
    }
    void csvParsing() {
        QFETCH(QByteArray, content);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(Translator::ParseCsv(content), std::optional<QList<QStringList>>(records));
    }

    // Malformed input gives no partial list. The first text ends inside a quote; the bytes FF and
    // FE cannot occur in UTF-8.
    void malformedCsvIsRefused() {
        QCOMPARE(Translator::ParseCsv("a;\"open"), std::nullopt);
        QCOMPARE(Translator::ParseCsv("\xff\xfe"), std::nullopt);
    }

    void shippedTranslationFileHasEveryKeyInEveryLanguage() {
        QFile file(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto records = Translator::ParseCsv(file.readAll());
        // The optional is tested before it is used, and a header alone is not enough.
        QVERIFY(records && records->size() > 1);
        const qsizetype columns = records->first().size();
        // Key and kind take the first two columns, so three mean at least one language.
        QVERIFY(columns >= 3);
        QSet<QString> keys;
        for (qsizetype i = 1; i < records->size(); ++i) {
            const QStringList& row = records->at(i);
            // Must stand before the size check, which a comment with its single cell would fail. A
            // comment line may hold no semicolon, or it counts as a row.
            if (row.size() == 1 && row[0].startsWith(QLatin1Char('#')))
                continue; // a comment line naming whose keys follow
            QCOMPARE(row.size(), columns);
            // Key and kind together must be unique, so one key may return with another kind.
            QVERIFY2(!keys.contains(row[0] + row[1]), qPrintable(row[0]));
            keys.insert(row[0] + row[1]);
            for (qsizetype c = 2; c < columns; ++c)
                QVERIFY2(!row[c].isEmpty(), qPrintable(row[0]));
        }
    }
};

// No widgets are made here, so a QCoreApplication will do and the test needs no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"
