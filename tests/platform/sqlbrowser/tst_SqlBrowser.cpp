/*
 * These tests check that instance names are read out of browser datagrams, that a UDP query
 * collects them from a live socket, and that target addresses come from an environment variable.
 * Answer builds the datagrams for both the parser rows and the fake browser, so the two share one
 * wire layout.
 */
#include "sqlbrowser/SqlBrowser.h"

#include <QUdpSocket>
#include <QtTest>

namespace {
// Layout is the byte 0x05, the text length with its low byte first, then the text: 300 bytes of
// text give 0x2C 0x01.
QByteArray Answer(const QByteArray& text) {
    QByteArray datagram(1, 0x05);
    datagram.append(char(text.size() & 0xff)).append(char(text.size() >> 8)).append(text);
    return datagram;
}
} // namespace

class TestSqlBrowser : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("names");
        // MSSQLSERVER is the default instance, so it is listed by server name alone.
        QTest::newRow("two instances")
            << Answer("ServerName;DB1;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;"
                      "tcp;1433;;ServerName;DB1;InstanceName;MSSQLSERVER;IsClustered;No;"
                      "Version;16.0.1000.6;tcp;1433;;")
            << QStringList{"DB1\\SQLEXPRESS", "DB1"};
        // The explicit size keeps the zero byte, which would otherwise end the literal. Only the
        // first byte is wrong here; the length 2 matches.
        QTest::newRow("wrong kind") << QByteArray("\x04\x02\x00;;", 5) << QStringList{};
        // Declares 255 bytes of text, but only 14 follow the three header bytes.
        QTest::newRow("length beyond data")
            << QByteArray("\x05\xff\x00ServerName;X;;", 17) << QStringList{};
        QTest::newRow("no server name") << Answer("InstanceName;A;;") << QStringList{};
        QTest::newRow("too short") << QByteArray("\x05", 1) << QStringList{};
    }
    void parse() {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, names);
        QCOMPARE(sqlbrowser::parseResponse(datagram), names);
    }

    void listsWhatAnswers() {
        QUdpSocket browser;
        // Port 0 lets the system choose a free port, which the client gets from localPort().
        QVERIFY(browser.bind(QHostAddress::LocalHost, 0));
        connect(&browser, &QUdpSocket::readyRead, &browser, [&browser] {
            while (browser.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray request(qsizetype(browser.pendingDatagramSize()), '\0');
                browser.readDatagram(request.data(), request.size(), &from, &port);
                // Any other request stays unanswered, which leaves the list empty and fails the
                // comparison below.
                if (request == QByteArray(1, 0x02))
                    browser.writeDatagram(Answer("ServerName;LOCAL;InstanceName;ORVEX;tcp;1433;;"),
                                          from, port);
            }
        });
        // The browser answers from this thread's event loop, so the request runs on another.
        QStringList names;
        QThread* client = QThread::create([&] {
            names = sqlbrowser::listInstances({QHostAddress::LocalHost}, browser.localPort(), 300);
        });
        client->start();
        // QTRY_VERIFY keeps processing events while it waits, so readyRead is delivered. A
        // blocking wait here would stop the browser from answering.
        QTRY_VERIFY(client->isFinished());
        delete client;
        QCOMPARE(names, QStringList{"LOCAL\\ORVEX"});
    }

    void targetsFromTheEnvironment() {
        // The middle entry is no address and must be dropped without losing the one after it.
        qputenv(sqlbrowser::kTargetsVariable, "127.0.0.1, bad, 10.0.0.255");
        QCOMPARE(sqlbrowser::defaultTargets(),
                 (QList<QHostAddress>{QHostAddress("127.0.0.1"), QHostAddress("10.0.0.255")}));
        qunsetenv(sqlbrowser::kTargetsVariable);
    }
};

QTEST_GUILESS_MAIN(TestSqlBrowser)
#include "tst_SqlBrowser.moc"
