/*
 * Runs a ManagerConnection against a manager_server::Server over loopback and checks pings,
 * reconnecting, message order and the handling of bad frames. init() builds a new server and link
 * for each test function and data row, and cleanup() takes them down. The handlers connected in
 * init() record what the link reports in received and states, while log collects its lines. Tests
 * act on either end and then wait with the QTRY macros, which keep the event loop turning so that
 * both ends can work.
 */
#include "JsonMessageCodec.h"
#include "ManagerConnection.h"
#include "ManagerServer.h"
#include "MapServices.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QtEndian>
#include <QtTest>

using namespace ManagerMessages;

// The manager link against the manager-server stand-in, both in this process on 127.0.0.1.
class TestManagerConnection : public QObject {
    Q_OBJECT
    std::unique_ptr<manager_server::Server> server;
    // Works with a pointer to log, which is declared later and so would be destroyed earlier; the
    // reset in cleanup() ends the link while log still exists.
    std::unique_ptr<ManagerConnection> link;
    // The link's log lines.
    struct Lines : MapLog, QStringList {
        void Log(const QString& line) override { append(line); }
    } log;
    QList<ManagerMessagePtr> received;
    QList<bool> states;
    bool deliveredElsewhere = false;

    // Compares the start of a line, so whatever error text follows the fixed words does not
    // matter.
    int LogCount(const QString& text) const {
        return int(std::count_if(log.cbegin(), log.cend(),
                                 [&](const QString& l) { return l.startsWith(text); }));
    }
    // Returns the messages of one class in order of arrival. The pointers are borrowed from
    // received and are good until that list is cleared.
    template <typename M> QList<const M*> Received() const {
        QList<const M*> out;
        for (const ManagerMessagePtr& m : received)
            if (const auto* x = dynamic_cast<const M*>(m.get()))
                out << x;
        return out;
    }
    // Also used to bring a stopped server back, and the reconnect tests then need it on the same
    // port, because the link goes on trying the old one. A failed check returns from this helper,
    // not from the test that called it.
    void StartServer() {
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
    }
    void ConnectLink() {
        link->Connect(QStringLiteral("127.0.0.1"), server->port());
        QTRY_VERIFY(link->Connected());
        // The link can be connected before the server has taken the client in; a broadcast sent in
        // between would reach nobody.
        QTRY_COMPARE(server->clientCount(), 1);
    }
    // The link's periods in the tests that wait for something not to happen: what would come
    // comes within a few of them.
    static constexpr int ShortPeriodMs = 20;
    // What the link wrote so far has reached the server once this check has.
    void Flush() {
        // One TCP stream keeps its order, so when this message is logged, everything written
        // before it has been read as well. Counting from the present size lets a test flush more
        // than once.
        const qsizetype before = server->received("CheckHealth").size();
        QVERIFY(link->Send(ManagerMessages::CheckHealth()));
        QTRY_COMPARE(server->received("CheckHealth").size(), before + 1);
    }
    // Puts the payload's length, without the header itself, in front as four big-endian bytes: a
    // 5-byte payload starts with 00 00 00 05.
    static QByteArray Frame(const QByteArray& payload) {
        QByteArray header(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(payload.size()), header.data());
        return header + payload;
    }

private slots:
    void init() {
        manager_server::Options options;
        // Port 0 lets the system choose a free port, so the tests ask server->port() for the real
        // one.
        options.port = 0;
        server = std::make_unique<manager_server::Server>(options);
        StartServer();
        // QtTest uses one fixture object for all the slots, so what the previous test recorded has
        // to be emptied here.
        log.clear();
        received.clear();
        states.clear();
        deliveredElsewhere = false;
        link = std::make_unique<ManagerConnection>(&log);
        connect(link.get(), &ManagerConnection::OnMessageReceived, this,
                [this](const ManagerMessagePtr& m) {
                    deliveredElsewhere |= QThread::currentThread() != thread();
                    received << m;
                });
        connect(link.get(), &ManagerConnection::OnConnectionStateChanged, this,
                [this](bool up) { states << up; });
    }
    void cleanup() {
        // The link goes first; otherwise it would see the server vanish and could start its
        // reconnect cycle during the teardown.
        link.reset();
        server.reset();
    }

    void pingsEverySecondWhileConnected() {
        ConnectLink();
        QTRY_VERIFY_WITH_TIMEOUT(server->received("ManagerPing").size() >= 4, 8000);
        const auto pings = server->received("ManagerPing");
        for (int i = 1; i < pings.size(); ++i) {
            const qint64 gap = pings[i].msecs - pings[i - 1].msecs;
            // Four pings give at least three gaps. The period is about 1000 ms, and the bounds
            // leave room for a late timer on a busy machine.
            QVERIFY2(gap > 500 && gap < 2000, qPrintable(QString::number(gap)));
        }
        // The server's answering pings are dropped before anything is handed over.
        QVERIFY(Received<ManagerPing>().isEmpty());
        QCOMPARE(Received<RPCUserID>().size(), 1); // the server asked who is there
        QVERIFY(!deliveredElsewhere);
    }

    void stopEndsThePingsAndReconnectingRestartsThem() {
        link->SetIntervals(ShortPeriodMs, ShortPeriodMs);
        ConnectLink();
        QTRY_VERIFY_WITH_TIMEOUT(!server->received("ManagerPing").isEmpty(), 3000);
        link->Stop();
        // A ping written just before Stop() may still be on its way. This flush brings it in and
        // clearLog() discards it, so a ping found after the second flush could only have been sent
        // after the stop.
        Flush();
        server->clearLog();
        // Many of the pinger's periods go by without a ping.
        QTest::qWait(10 * ShortPeriodMs);
        Flush();
        QVERIFY(server->received("ManagerPing").isEmpty());
        QVERIFY(link->Connected()); // the socket stays until Disconnect
        link->Disconnect();
        QTRY_COMPARE(server->clientCount(), 0);
        link->Connect(QStringLiteral("127.0.0.1"), server->port());
        QTRY_VERIFY_WITH_TIMEOUT(!server->received("ManagerPing").isEmpty(), 3000);
    }

    void reconnectsWithinAboutASecondAfterTheServerReturns() {
        ConnectLink();
        server->stop();
        QTRY_VERIFY(!link->Connected());
        QCOMPARE(states, (QList<bool>{true, false}));
        // Two failures, not one, show that the link keeps trying.
        QTRY_VERIFY_WITH_TIMEOUT(LogCount(QStringLiteral("Failed to connect to server. ")) >= 2,
                                 5000);
        QElapsedTimer clock;
        clock.start();
        StartServer();
        QTRY_VERIFY_WITH_TIMEOUT(link->Connected(), 5000);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // Failed attempts report no state of their own: the list gains one false for the loss and
        // one true for the return.
        QCOMPARE(states, (QList<bool>{true, false, true}));
    }

    void disconnectDuringTheReconnectCycleEndsIt() {
        link->SetIntervals(ShortPeriodMs, ShortPeriodMs);
        ConnectLink();
        server->stop();
        QTRY_VERIFY_WITH_TIMEOUT(LogCount(QStringLiteral("Failed to connect to server. ")) >= 1,
                                 5000);
        link->Disconnect();
        // Counted after Disconnect(), so attempts that failed earlier are not held against it. The
        // server is started next because a cycle still running would then connect and show up in
        // clientCount().
        const int failures = LogCount(QStringLiteral("Failed to connect to server. "));
        StartServer();
        // Many of the reconnect cycle's periods go by without an attempt.
        QTest::qWait(10 * ShortPeriodMs);
        QCOMPARE(server->clientCount(), 0);
        QVERIFY(!link->Connected());
        QCOMPARE(LogCount(QStringLiteral("Failed to connect to server. ")), failures);
    }

    void sendsWhileDownAreDropped() {
        AssignEvent request;
        request.DriverID = 2;
        request.EventID = 9;
        QVERIFY(!link->Send(request)); // never connected
        ConnectLink();
        // Refusing comes before dropping the clients; the other way round the link could be back
        // before the Send() that has to fail.
        server->setRefuseAccept(true);
        server->disconnectAll();
        QTRY_VERIFY(!link->Connected());
        QVERIFY(!link->Send(request));
        server->setRefuseAccept(false);
        QTRY_VERIFY_WITH_TIMEOUT(link->Connected(), 3000);
        QTRY_COMPARE(server->clientCount(), 1);
        // Gives a request that had been kept for later time to arrive; the list must still be
        // empty afterwards.
        QTest::qWait(200);
        QVERIFY(server->received("AssignEvent").isEmpty());
        // A new number tells this request from the two dropped ones, which carried 9.
        request.EventID = 10;
        QVERIFY(link->Send(request));
        QTRY_COMPARE(server->received("AssignEvent").size(), 1);
        const auto* arrived =
            dynamic_cast<const AssignEvent*>(server->received("AssignEvent")[0].message.get());
        QCOMPARE(arrived->EventID, 10);
    }

    void aBurstArrivesInOrder() {
        ConnectLink();
        constexpr int count = 3000;
        // The loop does not return to this thread's event loop between broadcasts, so frames can
        // pile up and reach the link joined together or cut in the middle.
        for (int i = 1; i <= count; ++i) {
            DriverGPSChanged m;
            m.DriverID = i;
            server->broadcast(m);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Received<DriverGPSChanged>().size(), count, 10000);
        const auto gps = Received<DriverGPSChanged>();
        for (int i = 0; i < count; ++i)
            QCOMPARE(gps[i]->DriverID, i + 1);
        QVERIFY(!deliveredElsewhere);
    }

    // A handler that waits in an event loop of its own (a dialog) gets no message inside it.
    void messagesAreHandledOneAtATime() {
        ConnectLink();
        QTRY_COMPARE(Received<RPCUserID>().size(), 1);
        int depth = 0, deepest = 0;
        QList<int> order;
        connect(link.get(), &ManagerConnection::OnMessageReceived, this,
                [&](const ManagerMessagePtr& m) {
                    const auto* gps = dynamic_cast<const DriverGPSChanged*>(m.get());
                    if (!gps)
                        return;
                    deepest = std::max(deepest, ++depth);
                    order << gps->DriverID;
                    // The first message sends four more and then waits 300 ms in a nested loop,
                    // time enough for them to reach the link. They have to be held back until this
                    // handler has returned.
                    if (gps->DriverID == 1) {
                        for (int i = 2; i <= 5; ++i) {
                            DriverGPSChanged next;
                            next.DriverID = i;
                            server->broadcast(next);
                        }
                        QEventLoop loop;
                        QTimer::singleShot(300, &loop, &QEventLoop::quit);
                        loop.exec();
                    }
                    --depth;
                });
        DriverGPSChanged first;
        first.DriverID = 1;
        server->broadcast(first);
        QTRY_COMPARE(order.size(), 5);
        QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5}));
        // The order alone would not show nesting, since each id is noted on entry and would read 1
        // to 5 either way. A message handed over inside the nested loop would raise depth to 2.
        QCOMPARE(deepest, 1);
    }

    // The logged column tells whether the link writes its line about a malformed message. A
    // well-formed message of an unknown class is passed over in silence.
    void badInputLeavesTheLinkWorking_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("logged");
        QTest::newRow("garbage frame") << "garbage" << true;
        QTest::newRow("2 GiB length") << "oversized" << true;
        QTest::newRow("unknown class") << "unknown" << false;
        QTest::newRow("field of the wrong type") << "wrong type" << true;
    }
    void badInputLeavesTheLinkWorking() {
        QFETCH(QString, kind);
        QFETCH(bool, logged);
        ConnectLink();
        QTRY_COMPARE(Received<RPCUserID>().size(), 1);
        if (kind == QLatin1String("garbage"))
            server->sendGarbageFrame();
        else if (kind == QLatin1String("oversized"))
            server->sendOversizedHeader();
        else if (kind == QLatin1String("unknown"))
            server->broadcastRaw(Frame(R"({"Class":"DriverSentAPostcard","Text":"hi"})"));
        else
            server->broadcastRaw(Frame(R"({"Class":"StateTimeout","DriverID":"seven"})"));
        // A good message after the bad input shows that the link found the start of the next
        // frame. In the length row it also shows that the link does not sit waiting for the
        // announced bytes.
        server->broadcast(StateListChanged());
        QTRY_COMPARE(Received<StateListChanged>().size(), 1);
        QCOMPARE(received.size(), 2); // the question for the user id, then the notice
        QVERIFY(link->Connected());
        // A single true means the connection was kept; Connected() alone would also hold after a
        // quick drop and reconnect.
        QCOMPARE(states, QList<bool>{true});
        QCOMPARE(LogCount(QStringLiteral("Malformed message from the server dropped: ")),
                 logged ? 1 : 0);
        QCOMPARE(log.size(), logged ? 1 : 0);
        // And the way out still works.
        QVERIFY(link->Send(CheckHealth()));
        QTRY_COMPARE(server->received("CheckHealth").size(), 1);
    }

    void anAddressWithBlanksConnects() {
        // Blanks are removed inside the address as well as around it. The empty log shows that no
        // attempt failed on the way.
        link->Connect(QStringLiteral(" 127. 0.0.1 "), server->port());
        QTRY_VERIFY(link->Connected());
        QVERIFY(log.isEmpty());
    }

    void theFirstAttemptFailingStartsTheCycle() {
        const quint16 port = server->port();
        server->stop();
        link->Connect(QStringLiteral("127.0.0.1"), port);
        QTRY_VERIFY_WITH_TIMEOUT(LogCount(QStringLiteral("Failed to connect to server. ")) >= 2,
                                 5000);
        // The link has not been up yet, so the failures must not be reported as a lost connection.
        QVERIFY(states.isEmpty());
        StartServer();
        QTRY_VERIFY_WITH_TIMEOUT(link->Connected(), 3000);
        QCOMPARE(states, QList<bool>{true});
    }
};

QTEST_GUILESS_MAIN(TestManagerConnection)
#include "tst_ManagerConnection.moc"
