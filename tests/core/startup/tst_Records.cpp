// The connection records' registry rules and the discovery answer parser.
#include "ConnectionInfo.h"
#include "ServerDiscovery.h"
#include "StartupFixture.h"

#include <QFile>
#include <QtTest>

namespace {
// Taken from the shared constants instead of being spelled out, so the tests write to the same
// keys the records read.
const QString DB = QString::fromLatin1(DBConnectionKey);
const QString TCP = QString::fromLatin1(TCPConnectionKey);
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too. Without the clearing, a Host or Password written for one row
    // would still be there for a later row that expects it to be absent.
    void init() {
        F.ClearRegistry();
        F.Messages.clear();
    }
    void databaseRecord_data();
    void databaseRecord();
    void legacyPasswordIsStoredProtected();
    void tcpRecord_data();
    void tcpRecord();
    void serverHost();
    void networkSettings();
    void discoveryAnswer_data();
    void discoveryAnswer();

private:
    StartupFixture F;
};

// A record is complete only when a password value exists and can be read. A missing one is silent,
// while an unreadable one also costs a message to the operator.
void TestRecords::databaseRecord_data() {
    QTest::addColumn<QStringList>("values"); // name=value; "-" alone = key absent
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("messages");
    QTest::newRow("no key") << QStringList{QStringLiteral("-")} << false << QString() << 0;
    QTest::newRow("empty key") << QStringList{} << false << QString() << 0;
    QTest::newRow("no password") << QStringList{QStringLiteral("Host=db"),
                                                QStringLiteral("UserName=sa")}
                                 << false << QString() << 0;
    // Plain base64 is still accepted on reading, and without a message.
    QTest::newRow("legacy base64")
        << QStringList{QStringLiteral("Host=db"), QStringLiteral("UserName=sa"),
                       QStringLiteral("Password=c2VjcmV0")}
        << true << QStringLiteral("secret") << 0;
    QTest::newRow("corrupt password")
        << QStringList{QStringLiteral("Host=db"), QStringLiteral("UserName=sa"),
                       QStringLiteral("Password=@@not base64@@")}
        << false << QString() << 1;
    // Text in the protected form with a damaged body is treated like any other corrupt password:
    // one message, an empty password and an incomplete record.
    QTest::newRow("damaged protected form")
        << QStringList{QStringLiteral("Host=db"), QStringLiteral("UserName=sa"),
                       QStringLiteral("Password=ORVX1:AAAA")}
        << false << QString() << 1;
    // A password that is present but empty is valid, so this record is complete, while the "no
    // password" row is not.
    QTest::newRow("empty password")
        << QStringList{QStringLiteral("Host=db"), QStringLiteral("UserName=sa"),
                       QStringLiteral("Password=")}
        << true << QString() << 0;
}

void TestRecords::databaseRecord() {
    QFETCH(QStringList, values);
    QFETCH(bool, complete);
    QFETCH(QString, password);
    QFETCH(int, messages);
    // Only the marker list skips creating the key; an empty list still creates it, which separates
    // "no key" from "empty key".
    if (values != QStringList{QStringLiteral("-")}) {
        registry::createKey(DB);
        // Splits at the first equals sign only: the name is what stands before it and the value is
        // all the rest. "Password=" thus writes an empty value, and base64 padding at the end of a
        // value would survive.
        for (const QString& v : values)
            registry::writeString(DB, v.section(u'=', 0, 0), v.section(u'=', 1));
    }
    // The constructor does the loading and reports problems through F.Boxes, which is where the
    // entries in F.Messages come from.
    TDatabaseConnectionInfo info(&F.Boxes);
    QCOMPARE(info.Complete, complete);
    QCOMPARE(info.Password, password);
    // No row writes a database name, so this is the default, and it holds for incomplete records
    // too.
    QCOMPARE(info.Database, QStringLiteral("nedu"));
    QCOMPARE(F.Messages.size(), messages);
    // The guard matters because first() must not be called on an empty list.
    if (messages)
        QCOMPARE(F.Messages.first(), QStringLiteral("CorruptedPassword"));
}

void TestRecords::legacyPasswordIsStoredProtected() {
    registry::writeString(DB, QStringLiteral("Host"), QStringLiteral("db\\inst"));
    registry::writeString(DB, QStringLiteral("UserName"), QStringLiteral("sa"));
    registry::writeString(DB, QStringLiteral("Password"), QStringLiteral("cGEncw==")); // pa's
    TDatabaseConnectionInfo info(&F.Boxes);
    QVERIFY(info.Complete);
    QCOMPARE(info.Password, QStringLiteral("pa's"));
    // Saving is what moves an old entry to the protected form; loading alone gives the password
    // but is not shown to rewrite it.
    QVERIFY(info.Save());
    const QString stored = registry::readString(DB, QStringLiteral("Password")).value_or(QString());
    QVERIFY(secret::isProtectedText(stored));
    QVERIFY(!stored.contains(QStringLiteral("pa's")));
    // The test never wrote this value, so Save() stores the default name along with the rest.
    QCOMPARE(registry::readString(DB, QStringLiteral("Database")).value_or(QString()),
             QStringLiteral("nedu"));
    // A fresh record reads back the protected form, which proves that it leads to the same
    // password as the base64 text did.
    TDatabaseConnectionInfo again(&F.Boxes);
    QVERIFY(again.Complete);
    QCOMPARE(again.Password, QStringLiteral("pa's"));
    QCOMPARE(again.Host, QStringLiteral("db\\inst"));
}

void TestRecords::tcpRecord_data() {
    QTest::addColumn<QString>("host"); // "-" = absent
    QTest::addColumn<QString>("port"); // "-" = absent
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("expectedPort");
    QTest::newRow("both") << QStringLiteral("srv") << QStringLiteral("8760") << true << 8760;
    QTest::newRow("no port") << QStringLiteral("srv") << QStringLiteral("-") << false << 0;
    // The fields are read independently: the port is kept although the missing host makes the
    // record incomplete.
    QTest::newRow("no host") << QStringLiteral("-") << QStringLiteral("8760") << false << 8760;
    QTest::newRow("port text") << QStringLiteral("srv") << QStringLiteral("abc") << false << 0;
    // Ports above 65535 are refused, not cut to 16 bits, which would turn 70000 into 4464. As with
    // text, zero and negative numbers, the port becomes 0 and the record is incomplete.
    QTest::newRow("port too big") << QStringLiteral("srv") << QStringLiteral("70000") << false << 0;
    QTest::newRow("port zero") << QStringLiteral("srv") << QStringLiteral("0") << false << 0;
    QTest::newRow("port negative") << QStringLiteral("srv") << QStringLiteral("-5") << false << 0;
}

void TestRecords::tcpRecord() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, complete);
    QFETCH(int, expectedPort);
    // The key exists in each row, so "absent" here means a missing value, not a missing key.
    registry::createKey(TCP);
    if (host != QLatin1String("-"))
        registry::writeString(TCP, QStringLiteral("Host"), host);
    if (port != QLatin1String("-"))
        registry::writeString(TCP, QStringLiteral("Port"), port);
    TTCPConnectionInfo info;
    QCOMPARE(info.Complete, complete);
    QCOMPARE(info.Port, expectedPort);
    // Clear() has to empty complete and incomplete records alike, so it is checked for each row.
    info.Clear();
    QCOMPARE(info.Port, 0);
    QVERIFY(info.Host.isEmpty());
}

// The host is cut at the first backslash: "db01\SQLEXPRESS" gives "db01", "a\b\c" gives "a" and
// not "a\b", and a name without a backslash comes back whole.
void TestRecords::serverHost() {
    QCOMPARE(ExtractServerHost(QStringLiteral("db01\\SQLEXPRESS")), QStringLiteral("db01"));
    QCOMPARE(ExtractServerHost(QStringLiteral("db01")), QStringLiteral("db01"));
    QCOMPARE(ExtractServerHost(QStringLiteral("a\\b\\c")), QStringLiteral("a"));
}

// Loads three times from one store: first cleared, then with a hand-written file, then with
// unusable values. The order matters, because the last step overwrites the good values of the
// second.
void TestRecords::networkSettings() {
    const TNetworkSettings defaults = TNetworkSettings::Load();
    QCOMPARE(defaults.BroadcastAddress, QStringLiteral("255.255.255.255"));
    QCOMPARE(defaults.DiscoveryPort, 2011);
    QCOMPARE(defaults.TimePort, 37);
    // The layout tools/demo writes by hand.
    QFile ini(registry::storeFile());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The part of the key path after Software is written into the entry name with backslashes,
    // doubled here only because of C++ escaping. This has to match the path used through the
    // registry functions further down.
    ini.write(
        "[Software]\nOrvexNetClient\\Network\\BroadcastAddress=127.0.0.1\n"
        "OrvexNetClient\\Network\\DiscoveryPort=12011\nOrvexNetClient\\Network\\TimePort=8737\n");
    // Closing flushes the buffered text; Load() before this could miss some or all of it.
    ini.close();
    const TNetworkSettings demo = TNetworkSettings::Load();
    QCOMPARE(demo.BroadcastAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(demo.DiscoveryPort, 12011);
    QCOMPARE(demo.TimePort, 8737);
    // Values that cannot be used keep the defaults.
    const QString key = QStringLiteral("\\Software\\OrvexNetClient\\Network");
    // An address that is no address, a port above 65535 and a port that is no number. Each setting
    // falls back to its built-in default, not to the demo value it replaces.
    registry::writeString(key, QStringLiteral("BroadcastAddress"), QStringLiteral("everyone"));
    registry::writeString(key, QStringLiteral("DiscoveryPort"), QStringLiteral("70000"));
    registry::writeString(key, QStringLiteral("TimePort"), QStringLiteral("x"));
    const TNetworkSettings bad = TNetworkSettings::Load();
    QCOMPARE(bad.BroadcastAddress, QStringLiteral("255.255.255.255"));
    QCOMPARE(bad.DiscoveryPort, 2011);
    QCOMPARE(bad.TimePort, 37);
}

// The answer has to begin with a DB group: host, database, user and base64 password. A Srv group
// with host and port may follow. Each group is taken or dropped on its own, and "taken" only says
// that the datagram was recognised, not that anything was copied.
void TestRecords::discoveryAnswer_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("dbHost"); // "old" = unchanged
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("srvHost");
    QTest::addColumn<int>("port");
    QTest::newRow("full, CR LF")
        << QByteArray("DB\r\ndb1\r\nnedu\r\nsa\r\ncGFzcw==\r\nSrv\r\nsrv1\r\n8760\r\n") << true
        << "db1"
        << "pass"
        << "srv1" << 8760;
    // CR, LF and CR LF all end a line, and empty lines do not count. If the one after "nedu" did,
    // "sa" would move into the place of the password.
    QTest::newRow("LF and CR only")
        << QByteArray("DB\ndb1\rnedu\n\nsa\ncGFzcw==\rSrv\nsrv1\n9000") << true << "db1"
        << "pass"
        << "srv1" << 9000;
    // Both groups are complete, but the wrong one comes first, so the whole datagram is refused.
    QTest::newRow("starts with Srv")
        << QByteArray("Srv\r\nsrv1\r\n8760\r\nDB\r\ndb1\r\nnedu\r\nsa\r\ncGFzcw==") << false
        << "old"
        << "old"
        << "old" << 1;
    // The DB group lacks its password line, so none of it is copied, although the datagram still
    // counts as taken.
    QTest::newRow("short DB group") << QByteArray("DB\r\ndb1\r\nnedu\r\nsa") << true << "old"
                                    << "old"
                                    << "old" << 1;
    QTest::newRow("no Srv group") << QByteArray("DB\r\ndb1\r\nnedu\r\nsa\r\ncGFzcw==") << true
                                  << "db1"
                                  << "pass"
                                  << "old" << 1;
    // A bad port does not void the Srv group: the host is copied and the port becomes 0. The same
    // goes for 99999 in the next row.
    QTest::newRow("port not a number")
        << QByteArray("DB\r\ndb1\r\nnedu\r\nsa\r\ncGFzcw==\r\nSrv\r\nsrv1\r\nx1") << true << "db1"
        << "pass"
        << "srv1" << 0;
    QTest::newRow("port out of range")
        << QByteArray("DB\r\ndb1\r\nnedu\r\nsa\r\ncGFzcw==\r\nSrv\r\nsrv1\r\n99999") << true
        << "db1"
        << "pass"
        << "srv1" << 0;
    // A password that cannot be decoded drops the whole DB group, host included, while the Srv
    // group after it is still used.
    QTest::newRow("password not base64")
        << QByteArray("DB\r\ndb1\r\nnedu\r\nsa\r\n*not*\r\nSrv\r\nsrv1\r\n1") << true << "old"
        << "old"
        << "srv1" << 1;
    // A control character in a host drops that group; here both have one. The hex escapes end
    // before "x" and "r", which are not hex digits.
    QTest::newRow("control character in host")
        << QByteArray("DB\r\ndb\x01x\r\nnedu\r\nsa\r\ncGFzcw==\r\nSrv\r\ns\x1br\r\n1") << true
        << "old"
        << "old"
        << "old" << 1;
    // 9004 bytes are over the size limit. Without a limit this would be an unfinished DB group and
    // would count as taken.
    QTest::newRow("too long") << (QByteArray("DB\r\n") + QByteArray(9000, 'a')) << false << "old"
                              << "old"
                              << "old" << 1;
    QTest::newRow("empty") << QByteArray() << false << "old"
                           << "old"
                           << "old" << 1;
}

void TestRecords::discoveryAnswer() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, taken);
    QFETCH(QString, dbHost);
    QFETCH(QString, password);
    QFETCH(QString, srvHost);
    QFETCH(int, port);
    auto db = TDatabaseConnectionInfo::Empty();
    auto srv = TTCPConnectionInfo::Empty();
    // Known starting values make an untouched field visible. The port starts at 1 and not 0,
    // because 0 is what an unusable port turns into.
    db.Host = db.Password = srv.Host = QStringLiteral("old");
    srv.Port = 1;
    QCOMPARE(ParseDiscoveryAnswer(datagram, db, srv), taken);
    QCOMPARE(db.Host, dbHost);
    QCOMPARE(db.Password, password);
    QCOMPARE(srv.Host, srvHost);
    QCOMPARE(srv.Port, port);
}

// Creates an application object without a GUI, so the tests in this class must not create widgets.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_Records.moc"
