// Host probing: a listening port answers, a refused connection still proves the host is up,
// and nothing at all means no answer.
#include "net/Ping.h"

#include <QTcpServer>
#include <QtTest>

class TestPing : public QObject {
    Q_OBJECT
private slots:
    void listeningPortAnswers() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QVERIFY(net::probeHost(QStringLiteral("127.0.0.1"), server.serverPort(), 1000,
                               net::ProbeMethod::TcpOnly));
        QVERIFY(net::probeHost(QStringLiteral("127.0.0.1"), server.serverPort(), 1000));
    }
    void refusedPortStillAnswers() {
        quint16 port = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            port = server.serverPort();
        }
        QVERIFY(net::probeHost(QStringLiteral("127.0.0.1"), port, 1000, net::ProbeMethod::TcpOnly));
    }
    void emptyHostNeverAnswers() {
        QVERIFY(!net::probeHost(QString(), 80, 200));
        QVERIFY(!net::probeHost(QStringLiteral("   "), 80, 200));
    }
};

QTEST_GUILESS_MAIN(TestPing)
#include "tst_Ping.moc"
