// The monitoring-server stand-in seen from bare sockets.
#include "MonitoringServer.h"
#include "Peer.h"
#include "Station.h"
#include "sql/Connection.h"

#include <QNetworkDatagram>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

using monitoring_server::Server;

// Every test slot gets a server of its own from init() and talks to it over real TCP or UDP
// sockets, mostly through Peer, whose lines() is compared with the full list of lines expected so
// far. What a peer sees is therefore checked for order and for extra lines as well as for content.
// Some tests also look at what the server itself keeps, such as received(), messageRequests() and
// clientCount(), or switch its faults on.
class TestMonitoringServer : public QObject {
    Q_OBJECT
    std::unique_ptr<Server> server;

private slots:
    // Runs before each test and again before each data row, so a name logged in by one row is free
    // in the next.
    void init() {
        monitoring_server::Options o;
        // Port 0 lets the system pick free ports, so tests must ask the server for the real ones
        // through port(), discoveryPort(), timePort() and httpPort().
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        server = std::make_unique<Server>(o);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
    }
    void cleanup() { server.reset(); }

    void answers_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("answer");
        // Only the six digits after the command come back: of "0000124711" the answer keeps
        // "000012" and leaves out "4711".
        QTest::newRow("confirmed")
            << QByteArray("ReloadObject_0000124711") << "ReloadObject_000012OK";
        QTest::newRow("confirmed bare")
            << QByteArray("ReloadUsers_000013") << "ReloadUsers_000013OK";
        QTest::newRow("ready") << QByteArray("CheckIfReadyForWork") << "ReadyForWorkYes";
        QTest::newRow("log-in") << QByteArray("CheckIfConnectedona_1") << "CanLoginYes";
        QTest::newRow("after reconnection") << QByteArray("CheckIfConnected____0") << "CanLoginYes";
        QTest::newRow("can read") << QByteArray("CanRead_55_7") << "CanReadYes";
        // The verdict goes in before the last field: 5_7_55 becomes 5_7_Yes_55.
        QTest::newRow("work time") << QByteArray("IsWorkTime_5_7_55") << "IsWorkTime_5_7_Yes_55";
        QTest::newRow("refresh echo") << QByteArray("Refresh2") << "Refresh2";
        // Without a station's terminals the stand-in has drivers of its own; their names go
        // out in the wire's code page (the peer here reads bytes as Latin-1).
        QStringEncoder wire("windows-1257");
        // The expected text is built from a DriverFleet made without a station, so the row checks
        // how the list is encoded and sent, not which drivers are in it.
        QTest::newRow("driver list")
            << QByteArray("RefreshDriverList")
            << QString::fromLatin1(
                   QByteArray(wire.encode(monitoring_server::DriverFleet(nullptr).listLine())));
        // The refusal carries the first field, 7, without its quotes; the closing 9 is not echoed.
        QTest::newRow("no driver to acquire")
            << QByteArray("AcquireDriver_\"7\"_\"ona\"_\"1\"_\"4\"_\"D\"_\"t\"_9")
            << "DriverNotAcquired_7";
        QTest::newRow("lf only") << QByteArray("Refresh1\n") << "Refresh1";
        // The callback is matched to its request by the last field, 7, not by the number called.
        QTest::newRow("call") << QByteArray("CallNumber_12_861234567_7") << "CallerCallback_7_ok_";
    }
    void answers() {
        QFETCH(QByteArray, request);
        QFETCH(QString, answer);
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send(request);
        QTRY_COMPARE(p.lines(), QStringList{answer});
    }

    // SMS, e-mail and call requests are read with the receivers' field rules and kept; one
    // whose fields are not what its command takes is not carried out.
    void messageRequestsAreRecordedWhole() {
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send("SendSMSMessageFor_4_9_001_\"Door \"\"A\"\"_open\"_55");
        p.send("SendCustomSMSMessage_4_9_\"+370 600\"_\"Hi_there\"_0_55_\"ona x\"_\"n\"_7_\"E\"");
        // "nine" stands where the accepted request above has the number 9, which is enough to have
        // the whole line rejected.
        p.send("SendMailMessageFor_4_nine_001_\"Door\"_55");
        // One field short: the "call" row of answers_data() has a third one, which its callback
        // returns.
        p.send("CallNumber_12_861");
        // Acts as an end marker. Its echo shows that the four requests before it have been
        // handled, and the exact comparison shows that none of them was answered.
        p.send("Refresh0");
        QTRY_COMPARE(p.lines(), QStringList{"Refresh0"});
        const auto requests = server->messageRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).command, QString("SendSMSMessageFor_"));
        // Inside quotes an underscore is text and a doubled quote stands for one, so "Door
        // ""A""_open" is a single field. Fields stay strings, which keeps the zeros of 001.
        QCOMPARE(requests.at(0).fields, (QStringList{"4", "9", "001", "Door \"A\"_open", "55"}));
        QCOMPARE(requests.at(1).fields, (QStringList{"4", "9", "+370 600", "Hi_there", "0", "55",
                                                     "ona x", "n", "7", "E"}));
        QCOMPARE(server->malformedRequests(),
                 (QStringList{"SendMailMessageFor_4_nine_001_\"Door\"_55", "CallNumber_12_861"}));
    }

    void refreshGoesToEveryClientAndForwardsToTheOthers() {
        Peer a, b;
        QVERIFY(a.open(server->port()) && b.open(server->port()));
        // A peer's open() can succeed before the server has taken the connection in. Without this
        // wait the refresh could go out while b is not yet among the clients.
        QTRY_COMPARE(server->clientCount(), 2);
        a.send("CheckIfConnectedona_0");
        a.send("Refresh0");
        a.send("ForwardEvent_ona_petras_\"1\"_\"E\"_forwarding_0_55");
        // No client is logged in as petras here, and b still gets the forwarded line. With the
        // named operator logged in, it goes to that one alone, as
        // forwardingGoesToTheOperatorItNames() shows.
        QTRY_COMPARE(
            b.lines(),
            (QStringList{"Refresh0", "ForwardEvent_ona_petras_\"1\"_\"E\"_forwarding_0_55"}));
        // The sender gets its own Refresh0 back, but not its own ForwardEvent.
        QTRY_COMPARE(a.lines(), (QStringList{"CanLoginYes", "Refresh0"}));
    }

    // A peer that has not logged in names itself in vain: nothing it says reaches another
    // client, and the server does not list it.
    void peerNotLoggedInIsNotRelayed_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("question") << QByteArray(
            "ForwardEvent_ona_petras_\"1\"_\"E\"_requesting_3_55");
        QTest::newRow("answer") << QByteArray("ForwardEventDeclined_petras_\"55\"_forwarding");
        QTest::newRow("note") << QByteArray("EventNoteAdded_petras_56");
        QTest::newRow("object edited") << QByteArray("ObjectEdited_0000055_2_DeletedYes_7");
    }
    void peerNotLoggedInIsNotRelayed() {
        QFETCH(QByteArray, line);
        Peer petras, liar;
        QVERIFY(petras.open(server->port()) && liar.open(server->port()));
        petras.send("CheckIfConnectedpetras_0");
        QTRY_COMPARE(petras.lines(), QStringList{"CanLoginYes"});
        // Gives a name without logging in; the listing below must still show petras alone.
        liar.send("SendingUserName_ona_0");
        liar.send(line);
        // Sent last on the same connection, so its answer also tells that the line under test has
        // been dealt with.
        liar.send("GetConnectedUsers_3");
        QTRY_COMPARE(liar.lines().filter(QStringLiteral("ConnectedUsers_")),
                     QStringList{"ConnectedUsers_3_\"petras\""});
        // Petras hears only what comes after, from a logged-in operator.
        Peer ona;
        QVERIFY(ona.open(server->port()));
        ona.send("CheckIfConnectedona_0");
        ona.send("EventNoteAdded_petras_57");
        // Anything relayed from the other peer would stand before note 57 and break the
        // comparison.
        QTRY_COMPARE(petras.lines(), (QStringList{"CanLoginYes", "EventNoteAdded_petras_57"}));
    }

    // Twenty clients that never read and one that floods notes to operators nobody is: each
    // slow client is dropped once its queue passes the bound (past what the system holds for
    // it), the server's queues stay under the bound for all, and the client that reads gets
    // every line.
    void nonReadingClientsAreDropped() {
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        // A line below is 22 + 32000 + 2 = 32024 bytes. Two of them (64048) fit under this bound
        // of 65536; a third takes the queue to 96072 and past it.
        o.maxQueuedBytes = 64 * 1024;
        server = std::make_unique<Server>(o);
        QVERIFY(server->start());
        QStringList notices;
        connect(server.get(), &Server::notice, this, [&](const QString& n) { notices << n; });
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->setReadBufferSize(1); // takes one byte and then nothing more
            s->connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(s->waitForConnected(2000));
            slow.push_back(std::move(s));
        }
        Peer flooder, reader;
        QVERIFY(flooder.open(server->port()) && reader.open(server->port()));
        flooder.send("CheckIfConnectedona_0");
        QTRY_COMPARE(flooder.lines(), QStringList{"CanLoginYes"});
        // The 20 slow sockets plus flooder and reader.
        QCOMPARE(server->clientCount(), 22);
        const QByteArray line = "EventNoteAdded_nobody_" + QByteArray(32000, '7') + "\r\n";
        constexpr int Lines = 400; // 12.8 MB for every other client
        qint64 mostQueued = 0;
        qint64 readerBytes = 0;
        // Each pass writes one line, lets the event loop move data, samples the queues and empties
        // the reader. Without that reading in step, the reader would fall behind like the slow
        // clients.
        for (int i = 0; i < Lines; ++i) {
            flooder.socket.write(line);
            QCoreApplication::processEvents();
            mostQueued = qMax(mostQueued, server->queuedBytes());
            readerBytes += reader.socket.readAll().size();
        }
        const qint64 total = qint64(line.size()) * Lines;
        // The condition reads as it is polled: every try adds the newly arrived bytes to the
        // count. Because >= would also accept surplus bytes, the exact comparison follows.
        QTRY_VERIFY_WITH_TIMEOUT((readerBytes += reader.socket.readAll().size()) >= total, 30000);
        QCOMPARE(readerBytes, total);
        QTRY_COMPARE(server->clientCount(), 2);
        // Allows each of the 22 clients the bound plus one line, the one that takes it over: 22 *
        // (65536 + 32024) = 2146320 bytes, against 12.8 MB sent to each client.
        QVERIFY2(mostQueued <= 22 * (o.maxQueuedBytes + line.size()),
                 qPrintable(QString::number(mostQueued)));
        QCOMPARE(notices.filter(QStringLiteral("behind: disconnected")).size(), 20);
        // Both are still served.
        reader.send("Refresh2");
        QTRY_COMPARE(flooder.lines(), (QStringList{"CanLoginYes", "Refresh2"}));
    }

    void forwardingGoesToTheOperatorItNames() {
        Peer ona, petras, jonas;
        QVERIFY(ona.open(server->port()) && petras.open(server->port()) &&
                jonas.open(server->port()));
        ona.send("CheckIfConnectedona_0");
        petras.send("CheckIfConnectedpetras_0");
        jonas.send("CheckIfConnectedjonas_0");
        // All three log-ins must be answered before anything is forwarded, since relaying goes by
        // the names logged in at that moment.
        QTRY_COMPARE(jonas.lines(), QStringList{"CanLoginYes"});
        QTRY_COMPARE(petras.lines(), QStringList{"CanLoginYes"});
        QTRY_COMPARE(ona.lines(), QStringList{"CanLoginYes"});
        ona.send("ForwardEvent_ona_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_55");
        petras.send("ForwardEventOk_ona");
        petras.send("EventNoteAdded_jonas_56");
        QTRY_COMPARE(petras.lines(),
                     (QStringList{"CanLoginYes",
                                  "ForwardEvent_ona_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_55"}));
        QTRY_COMPARE(ona.lines(), (QStringList{"CanLoginYes", "ForwardEventOk_ona"}));
        QTRY_COMPARE(jonas.lines(), (QStringList{"CanLoginYes", "EventNoteAdded_jonas_56"}));

        // A question in another operator's name goes nowhere, nor one in a name a logged-in
        // operator gives himself.
        jonas.send("SendingUserName_maria_0");
        // jonas has just called himself maria, but SendingUserName does not log him in under that
        // name, so the question is not relayed.
        jonas.send("ForwardEvent_maria_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_59");
        jonas.send("ForwardEvent_ona_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_58");
        QTRY_VERIFY(server->received().contains(
            "ForwardEvent_ona_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_58"));
        // That nothing arrives cannot be waited for. Once the server is known to have received the
        // last question, this pause gives a wrong relay time to show up.
        QTest::qWait(50);
        // The two lines are the log-in answer and question 55.
        QCOMPARE(petras.lines().size(), 2);

        // A server that lost its peer relays nothing: the asker's wait runs out.
        server->faults.relayForwarding = false;
        ona.send("ForwardEvent_ona_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_57");
        QTRY_VERIFY(server->received().contains(
            "ForwardEvent_ona_petras_\"1 - 2 - 3\"_\"E 130 001\"_forwarding_0_57"));
        QTest::qWait(50);
        QCOMPARE(petras.lines().size(), 2);
    }

    void secondLogInOfAUserIsRefusedAndUsersAreListed() {
        Peer a, b;
        QVERIFY(a.open(server->port()) && b.open(server->port()));
        a.send("CheckIfConnectedona_1");
        QTRY_COMPARE(a.lines(), QStringList{"CanLoginYes"});
        b.send("CheckIfConnectedona_1");
        QTRY_COMPARE(b.lines(), QStringList{"CanLoginNo_"});
        // A refused log-in leaves the connection usable: the same peer may try again under another
        // name.
        b.send("CheckIfConnectedjonas_1");
        b.send("GetConnectedUsers_7");
        QTRY_COMPARE(b.lines(),
                     (QStringList{"CanLoginNo_", "CanLoginYes", "ConnectedUsers_7_\"ona jonas\""}));
    }

    void faults() {
        server->faults.dropConfirmations = 1.0;
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send("ReloadUsers_000001");
        // With the drop rate at 1.0 the confirmation that answers() gets for ReloadUsers must stay
        // away, so the test waits a while before checking for silence.
        QTest::qWait(100);
        QVERIFY(p.lines().isEmpty());
        server->disconnectAll();
        QTRY_COMPARE(p.socket.state(), QAbstractSocket::UnconnectedState);
        server->setRefuseAccept(true);
        Peer refused;
        QVERIFY(!refused.open(server->port()));
        server->setRefuseAccept(false);
        Peer again;
        QVERIFY(again.open(server->port()));
    }

    void discovery() {
        QUdpSocket udp;
        QVERIFY(udp.bind(QHostAddress::LocalHost, 0));
        udp.writeDatagram("OrvexNETv2.35", QHostAddress::LocalHost, server->discoveryPort());
        udp.writeDatagram("something else", QHostAddress::LocalHost, server->discoveryPort());
        QTRY_VERIFY(udp.hasPendingDatagrams());
        const QString answer = QString::fromUtf8(udp.receiveDatagram().data());
        const QStringList lines = answer.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("DB"));
        QCOMPARE(lines.value(5), QStringLiteral("Srv"));
        QCOMPARE(lines.value(6), QStringLiteral("127.0.0.1"));
        QCOMPARE(lines.value(7).toInt(), int(server->port()));
        // The one answer has been taken out already; a reply to the second datagram would appear
        // during this pause.
        QTest::qWait(50);
        QVERIFY(!udp.hasPendingDatagrams()); // only the request is answered
    }

    void timeProtocolPlainAndKeptOpen() {
        // Shortens the wait for a client that sends nothing: such a client is given its four bytes
        // and then disconnected.
        server->time().plainWaitMs = 20;
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, server->timePort());
        QVERIFY(plain.waitForConnected(2000));
        QTRY_COMPARE(plain.bytesAvailable(), qint64(4));
        QTRY_COMPARE(plain.state(), QAbstractSocket::UnconnectedState);
        QTcpSocket kept;
        kept.connectToHost(QHostAddress::LocalHost, server->timePort());
        QVERIFY(kept.waitForConnected(2000));
        for (int i = 0; i < 3; ++i) {
            kept.write("MyGetTime");
            QTRY_COMPARE(kept.bytesAvailable(), qint64(4));
            char b[4];
            kept.read(b, 4);
            // The four bytes are a big-endian count of seconds since 1900. The constant is the
            // distance to 1970, 25567 days * 86400, and the widening to 64 bits comes before the
            // subtraction.
            const qint64 unix = qint64(qFromBigEndian<quint32>(b)) - 2208988800LL;
            QVERIFY(qAbs(unix - QDateTime::currentSecsSinceEpoch()) <= 2);
        }
        QCOMPARE(kept.state(), QAbstractSocket::ConnectedState);
    }

    void station() {
        QTemporaryDir dir;
        stationdb::CreateOptions create;
        create.demo = true;
        create.adminPassword = QStringLiteral("not-used-here");
        const stationdb::CreatedStation created = stationdb::createStation(dir.path(), create);
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = dir.path();
        Server withStation(o);
        QString error;
        QVERIFY2(withStation.start(&error), qPrintable(error));

        Peer p;
        QVERIFY(p.open(withStation.port()));
        // With a station folder a name must belong to one of its accounts; without one, the other
        // tests log in under names of their own choosing.
        p.send("CheckIfConnectednobody_1");
        p.send("CheckIfConnected" + created.accounts.value(0).userName.toUtf8() + "_1");
        QTRY_COMPARE(p.lines(), (QStringList{"CanLoginNo_", "CanLoginYes"}));

        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + dir.path();
        sql::Connection c(settings);
        // Counts through a separate connection to the same folder, so the new alarm is seen in the
        // stored data and not just in the server's memory.
        auto count = [&c] {
            return c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 0"))
                .value(0, 0)
                .toInt();
        };
        const int before = count();
        QVERIFY2(withStation.writeDemoAlarm(&error), qPrintable(error));
        QCOMPARE(count(), before + 1);
        QTRY_VERIFY(p.lines().contains(QStringLiteral("Refresh0")));

        // The same options with a folder that does not exist: start() must fail and say so in a
        // message that begins with "station".
        monitoring_server::Options bad = o;
        bad.stationDir = dir.filePath(QStringLiteral("missing"));
        Server wrong(bad);
        QVERIFY(!wrong.start(&error));
        QVERIFY(error.startsWith(QStringLiteral("station")));
    }

    void mapPage() {
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, server->httpPort());
        QVERIFY(http.waitForConnected(2000));
        http.write("GET /?id=<b>7 HTTP/1.0\r\n\r\n");
        QByteArray reply;
        // The page may arrive in pieces, so each try appends what has come until the closing tag
        // is there.
        QTRY_VERIFY((reply += http.readAll()).contains("</html>"));
        QVERIFY(reply.startsWith("HTTP/1.0 200 OK"));
        // The id from the request is shown as text: <b>7 must come out as &lt;b&gt;7, not as
        // markup.
        QVERIFY(reply.contains("Map of user &lt;b&gt;7"));
    }
};

// Supplies a main() with an event loop but no GUI, which the sockets and the QTRY_ macros need.
QTEST_GUILESS_MAIN(TestMonitoringServer)
#include "tst_monitoring_server.moc"
