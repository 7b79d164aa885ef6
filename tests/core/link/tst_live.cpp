// The server link against the monitoring-server stand-in, on loopback ports the system picks.
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "MonitoringServer.h"
#include "OperatorBoxes.h"
#include "ProgramLogLines.h"
#include "Session.h"
#include "TimeoutBuffer.h"
#include "sql/Connection.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <map>
#include <optional>

using monitoring_server::Server;

// The tests share no server state: init builds a fresh server, module, buffer and table for each
// test function and each data row, and cleanup takes them down. Only databaseDir outlives a test.
// Replies arrive through the event loop, so a test has to wait with QTRY_* or QTest::qWait before
// it looks at received, log or the server's own list.
class TestLive : public QObject {
    Q_OBJECT
    QTemporaryDir databaseDir;
    std::unique_ptr<Server> server;
    std::unique_ptr<TSession> session; // operator 7, "ona"
    // Made from a raw session pointer, and given raw pointers to boxes and buffer in init, so
    // those must stay alive as long as the module does.
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TTimeoutBuffer> buffer;
    std::unique_ptr<TClientCommandHandler> table;
    TAnsweredBoxes boxes; // the operator's; every one is answered OK
    // Lines raised by DataReceived, in order of arrival.
    QStringList received;
    // Filled by logLines, which keeps a reference to this list. Tests search it for the messages
    // that tell why the link did something.
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs
    // The buffer's clock. It stands still unless a test adds to it, so no command can time out
    // because a test happened to run slowly.
    qint64 now = 0;

    // Zero in a port field asks the system for a free port. The number really bound is known only
    // after start, which is why the tests read it from server->port().
    static monitoring_server::Options LoopbackAnyPorts() {
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        return o;
    }
    // Asks the running server for its port on each call, so the same method serves the first
    // connection in init and the reconnections after a cut.
    bool Connect() {
        return module->ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 2000);
    }

private slots:
    // The order matters: the log listener comes first, the session has its user before the module
    // is made from it, and the link is opened last, once the module has its buffer, database and
    // receiver.
    void init() {
        log.clear();
        received.clear();
        now = 0;
        // Listening starts before the module exists, so lines written while it is made and
        // connected are in log too.
        logLines.emplace(log);
        session = std::make_unique<TSession>();
        session->SetUserId(QStringLiteral("7"));
        session->SetUserName(QStringLiteral("ona"));
        server = std::make_unique<Server>(LoopbackAnyPorts());
        server->seed(42);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        module = std::make_unique<TConnectionsModule>(session.get());
        module->Messages.Connect(&boxes);
        // The buffer sends through the module and the module hands its confirmed commands to the
        // buffer, so each needs the other. The sender captures a plain module pointer, which means
        // the buffer must not be asked to send once the module is gone.
        buffer = std::make_unique<TTimeoutBuffer>(
            [m = module.get()](const QString& l) { return m->SendCommand(l); },
            [this] { return now; });
        module->SetTimeoutBuffer(buffer.get());
        // The table takes the module's lines through its one entry point, which needs the
        // database up.
        sql::ConnectionSettings settings;
        // The folder belongs to the test object, so the first test creates the database and the
        // later ones open the same one.
        settings.host = QStringLiteral("file:") + databaseDir.path();
        settings.createIfMissing = true;
        module->MSConnection.open(settings);
        table = std::make_unique<TClientCommandHandler>(module.get(), session.get());
        table->Messages.Connect(&boxes);
        // A failing QCOMPARE in here leaves only the lambda: the test is marked as failed, the
        // line is not added to received, and the test function itself runs on.
        connect(module.get(), &TConnectionsModule::DataReceived, this, [this](const QString& line) {
            // Lines are read on the reader thread but handled on this one.
            QCOMPARE(QThread::currentThread(), thread());
            received << line;
        });
        QVERIFY(Connect());
        // A client can be connected before the server has accepted it. Waiting for the count here
        // lets the tests rely on the server knowing this client, as when one later expects exactly
        // two.
        QTRY_COMPARE(server->clientCount(), 1);
    }
    // QtTest calls this after a failed test as well. The table goes before the module it points
    // to, and the module before the buffer and the session whose raw pointers it was given. The
    // log listener stays until the server is down, so closing messages are still heard.
    void cleanup() {
        table.reset();
        module.reset();
        buffer.reset();
        server.reset();
        logLines.reset();
        session.reset();
    }

    // Four lines go out and three come in. The third, 70000 letters long, must vanish whole, be
    // reported in the log, and leave the line behind it intact.
    void linesArriveInOrder() {
        server->broadcast(QStringLiteral("Refresh0"));
        server->broadcast(QStringLiteral("ShowMessage") + QString::fromUtf8("Ąžuolas"));
        server->broadcast(QString(70000, u'x'));
        server->broadcast(QStringLiteral("Refresh2"));
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(received,
                 (QStringList{"Refresh0", QString::fromUtf8("ShowMessageĄžuolas"), "Refresh2"}));
        // Only the first digits of the length are matched, so a count of 70000 passes and so does
        // 70001 with a line-end byte included.
        QVERIFY(log.join(u'\n').contains(QStringLiteral("Over-long line of 7000")));
    }

    // Uses its own module without session, buffer or table, because only the joining of lines is
    // looked at here.
    void linesSplitAcrossSegmentsAreJoined() {
        // A bare server that writes one line in pieces and two lines in one piece.
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        TConnectionsModule other;
        QStringList lines;
        connect(&other, &TConnectionsModule::DataReceived, this,
                [&lines](const QString& l) { lines << l; });
        QVERIFY(other.ConnectServerLink(QStringLiteral("127.0.0.1"), raw.serverPort(), 2000));
        QTRY_VERIFY(raw.hasPendingConnections());
        QTcpSocket* peer = raw.nextPendingConnection();
        // The cuts fall inside a word, between CR and LF, and inside the next word. The last piece
        // then ends one line and carries two more, one closed by CR LF and one by LF alone.
        for (const QByteArray& piece :
             {QByteArray("Refr"), QByteArray("esh0\r"), QByteArray("\nCanRe"),
              QByteArray("adYes\nRefresh1\r\nRefresh2\n")}) {
            peer->write(piece);
            // Flushing and then waiting sends each piece on its own. Written back to back, the
            // pieces could be merged by TCP and the reader would never see a split line.
            peer->flush();
            QTest::qWait(20);
        }
        QTRY_COMPARE(lines, (QStringList{"Refresh0", "CanReadYes", "Refresh1", "Refresh2"}));
    }

    // The line has to go to the server and come back before the signal can fire, so the sender's
    // own list is refreshed by the echo and not by the sending. The digit 1 must arrive as
    // TEventList::Active.
    void refreshIsEchoedToTheSender() {
        QList<TEventList> lists;
        connect(table.get(), &TClientCommandHandler::RefreshEventListRequested, this,
                [&lists](TEventList l) { lists << l; });
        QVERIFY(module->SendCommand(QStringLiteral("Refresh1")));
        QTRY_COMPARE(lists, QList<TEventList>{TEventList::Active});
    }

    // Each case calls one builder and compares the exact text the server received. User id 7 and
    // the name ona are not passed in by the calls; the builders take them from the session.
    void builders() {
        QTemporaryDir agentDir;
        // An empty folder for now, so the first SendCallNumber below finds no agent.ini.
        module->AgentDir = agentDir.path();
        // The order of the first five cases is part of the test. Each takes the next six-digit UID
        // of the new module, from 000001 to 000005, and a confirmed command added before them
        // would shift the numbers. The UID is followed by the first value with no separator: UID
        // 000001 and object 4711 give 0000014711.
        const std::vector<std::pair<std::function<void()>, QString>> cases = {
            {[&] { module->SendReloadObject(4711); }, "ReloadObject_0000014711"},
            {[&] { module->SendSettingsUpdated(false); }, "SettingsUpdated_000002"},
            {[&] { module->SendSettingsUpdated(true); }, "SettingsUpdated_000003telvano"},
            {[&] { module->SendReloadUsers(); }, "ReloadUsers_000004"},
            {[&] { module->SendObjectEdited(5, 2, QStringLiteral("DeletedYes")); },
             "ObjectEdited_0000055_2_DeletedYes_7"},
            {[&] { module->SendReloadEventLocking(true); }, "ReloadEventLocking_1"},
            {[&] { module->SendAddObjectNote(9, QStringLiteral("Vartai_\"B\"\r\nkodas")); },
             "AddObjectNote_9_\"Vartai \"\"B\"\"kodas\"_7"},
            {[&] {
                 // Quotes inside a quoted field are doubled, so Gaisras "2" travels as "Gaisras
                 // ""2""". The note in the case above is treated more strictly: its underscore
                 // also becomes a blank and its line break is removed.
                 module->SendSMSMessageFor(1, 2, QStringLiteral("3"),
                                           QStringLiteral("Gaisras \"2\""), 44);
             },
             "SendSMSMessageFor_1_2_3_\"Gaisras \"\"2\"\"\"_44"},
            {[&] {
                 // This command turns inner quotes into apostrophes and underscores into blanks,
                 // so A_"b" is sent as "A 'b'". The last number stays unquoted.
                 module->SendAcquireDriver(QStringLiteral("1 - 2"), QStringLiteral("44"),
                                           QStringLiteral("D1"), QStringLiteral("A_\"b\""), 9);
             },
             "AcquireDriver_\"7\"_\"ona\"_\"1 - 2\"_\"44\"_\"D1\"_\"A 'b'\"_9"},
            {[&] {
                 // The two last arguments are optional. Left out, as in the case above, the line
                 // ends after the 9; given, they follow it as two more quoted fields.
                 module->SendAcquireDriver(QStringLiteral("1"), QStringLiteral("4"),
                                           QStringLiteral("D"), QStringLiteral("t"), 9,
                                           QStringLiteral("54.6"), QStringLiteral("25.2"));
             },
             "AcquireDriver_\"7\"_\"ona\"_\"1\"_\"4\"_\"D\"_\"t\"_9_\"54.6\"_\"25.2\""},
            {[&] { module->SendChangeDriverName(QStringLiteral("D1"), QStringLiteral("Jo\"nas")); },
             "ChangeDriverName_7_\"ona\"_D1_\"Jo'nas\""},
            {[&] { module->SendGetConnectedUsers(); }, "GetConnectedUsers_7"},
            {[&] { module->SendObjectMarkers(QString()); }, "ObjectMarkers_7_clear"},
            {[&] {
                 // Times are packed as in DOS file stamps: date in the high 16 bits, time in the
                 // low. For 2024-05-17 the date is (44 << 9) + (5 << 5) + 17 = 0x58B1, with years
                 // counted from 1980. For 13:45:30 the time is (13 << 11) + (45 << 5) + 15 =
                 // 0x6DAF, with seconds halved. The first moment of 1980 gives 33 << 16 = 2162688.
                 module->SendShowDriverHistory(QStringLiteral("356"),
                                               QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30)),
                                               QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)));
             },
             QStringLiteral("ShowDriverHistory_7_356_%1_2162688").arg(qint32(0x58B16DAF))},
            {[&] {
                 module->DeclineForwardedEvent(QStringLiteral("jonas"), QStringLiteral("1 - 2"),
                                               QStringLiteral("forwarding"));
             },
             "ForwardEventDeclined_jonas_\"1 - 2\"_forwarding"},
            {[&] {
                 // The message keeps its underscore, since it stands inside quotes, and its
                 // Lithuanian letters must survive the code page both ways.
                 module->SendCustomSMSMessage(1, 2, QStringLiteral("+370"),
                                              QStringLiteral("Žinutė_1"), 1, 44,
                                              QStringLiteral("n"), QStringLiteral("E"));
             },
             QString::fromUtf8(
                 "SendCustomSMSMessage_1_2_+370_\"Žinutė_1\"_1_44_ona_\"n\"_7_\"E\"")},
        };
        for (const auto& [send, expected] : cases) {
            // Emptied before each send, so the first line received afterwards belongs to this
            // case.
            server->clearLog();
            send();
            QTRY_VERIFY2(!server->received().isEmpty(), qPrintable(expected));
            QCOMPARE(server->received().value(0), expected);
        }
        // No agent.ini: the call is not sent.
        QCOMPARE(module->SendCallNumber(QStringLiteral("+37060000000")),
                 TConnectionsModule::TCallRequest::NoAgentNumber);
        // The same module object that has just answered NoAgentNumber must now send, so the file
        // has to be read at the call and a missing one must not be remembered.
        QFile ini(agentDir.filePath(QStringLiteral("agent.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[agent]\nnumber=12\n");
        ini.close();
        server->clearLog();
        QCOMPARE(module->SendCallNumber(QStringLiteral("+37060000000")),
                 TConnectionsModule::TCallRequest::Sent);
        QTRY_COMPARE(server->received().value(0), QStringLiteral("CallNumber_12_+37060000000_7"));
    }

    // A text is cut into pieces of at most 199 letters. 200 letters give 199 and 1, while 398 give
    // exactly two full pieces with no empty third. The last piece carries the mode passed in, here
    // 3, and the ones before it carry 0. An empty text sends nothing.
    void driverMessageChunks_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("modes");
        QTest::newRow("empty") << 0 << QStringList{};
        QTest::newRow("199") << 199 << QStringList{"3"};
        QTest::newRow("200") << 200 << QStringList{"0", "3"};
        QTest::newRow("398") << 398 << QStringList{"0", "3"};
    }
    void driverMessageChunks() {
        QFETCH(int, length);
        QFETCH(QStringList, modes);
        server->clearLog();
        module->SendDriverMsg(QStringLiteral("D1"), QString(length, u'a'), 3,
                              {QStringLiteral("4"), QStringLiteral("5")});
        QStringList seen;
        if (!modes.isEmpty())
            QTRY_COMPARE(server->received().size(), modes.size());
        for (const QString& line : server->received()) {
            // After the command name is cut off, field 3 is the piece of text, field 4 its mode,
            // and the fields from 5 on are the list passed as the last argument.
            const QStringList f =
                SplitCommandFields(line.mid(QStringLiteral("SendDriverMsg_").size()));
            QCOMPARE(f.mid(5), (QStringList{"4", "5"}));
            QVERIFY(f[3].size() <= 199);
            seen << f[4];
        }
        QCOMPARE(seen, modes);
    }

    // The server ends a command at the line break, so this text would reach it as two commands.
    // SendCommand has to refuse it and return false instead of sending a part.
    void lineBreakInACommandIsRefused() {
        QVERIFY(!module->SendCommand(QStringLiteral("Refresh0\r\nRestart_X")));
        // Gives a line that was sent after all the time to arrive; without the wait the next check
        // would pass too early.
        QTest::qWait(50);
        QVERIFY(server->received().isEmpty());
    }

    // Forty confirmed commands go out in three batches: 0 to 19 with confirmations being dropped,
    // 20 to 29 with the link down, 30 to 39 after the reconnection. Each must in the end be
    // confirmed exactly once.
    void confirmedSurviveDropsAndACut() {
        server->faults.dropConfirmations = 0.3;
        auto sendSome = [this](int from, int to) {
            for (int i = from; i < to; ++i)
                module->SendReloadObject(i);
        };
        sendSome(0, 20);
        // The first batch has to be at the server before the cut, so that what is lost from it is
        // confirmations and not the commands themselves.
        QTRY_COMPARE(server->received().size(), 20);
        server->disconnectAll();
        server->setRefuseAccept(true);
        QTRY_VERIFY(!module->LinkOnline());
        sendSome(20, 30); // kept while the link is down
        // A failed attempt to reconnect must not cost the commands that the buffer is keeping.
        QVERIFY(!Connect());
        server->setRefuseAccept(false);
        QVERIFY(Connect());
        sendSome(30, 40);
        // Each round moves the clock by 5001, has the buffer look for expired commands, and runs
        // the event loop for 30 ms so that confirmations can come in. Those may be dropped again,
        // hence many rounds; the limit of 30 keeps a command that is never confirmed from hanging
        // the test.
        for (int round = 0; round < 30 && buffer->Count() > 0; ++round) {
            now += 5001;
            buffer->CheckTimeouts();
            QTest::qWait(30);
        }
        QCOMPARE(buffer->Count(), 0);
        // Counts good confirmations by UID. The searched prefix is 39 characters long, so the six
        // digits at position 39 are the UID, and 000007 is read as 7.
        std::map<int, int> good;
        for (const QString& line : log)
            if (line.startsWith(QStringLiteral("[SConnection] Good response received. [")))
                ++good[line.mid(39, 6).toInt()];
        QCOMPARE(int(good.size()), 40);
        for (const auto& [uid, times] : good)
            QCOMPARE(times, 1);
        QVERIFY(log.join(u'\n').contains(QStringLiteral("Could not send command. TCP Offline.")));
    }

    // A confirmation takes its command off the buffer, so a second one for the same UID finds
    // nothing. It must be logged and otherwise do no harm.
    void duplicateAndForeignConfirmationsAreIgnored() {
        server->faults.confirmTwice = true;
        module->SendReloadUsers();
        QTRY_COMPARE(buffer->Count(), 0);
        QTRY_VERIFY(log.join(u'\n').contains(
            QStringLiteral("UID was not found in response list. [000001OK]")));
        // A UID this module never gave out, as when the confirmation belongs to another client.
        server->broadcast(QStringLiteral("ReloadObject_000777OK"));
        QTRY_VERIFY(
            log.last().contains(QStringLiteral("UID was not found in response list. [000777OK]")));
    }

    // The same calls are made with the server agreeing and then refusing, which shows that the
    // result comes from the answer and not merely from getting one.
    void waitsGetTheirAnswers() {
        QVERIFY(module->CheckIfReadyForWork());
        QVERIFY(module->CheckIfConnected(QStringLiteral("ona"), 1));
        QVERIFY(module->CanRead(QStringLiteral("55")));
        server->faults.readyForWork = false;
        QVERIFY(!module->CheckIfReadyForWork());
        server->faults.canReadAnswer = QStringLiteral("No");
        QVERIFY(!module->CanRead(QStringLiteral("55")));
    }

    // The answer line does not say which object it is for, so the module must remember that one is
    // still owed. The first Yes arrives 500 ms into the second wait and the No that belongs to it
    // at 800 ms; taking the first answer to come would grant object 56 by mistake.
    void lateCanReadYesDoesNotGrantTheNextRequest() {
        server->faults.canReadAnswer = QStringLiteral("Yes");
        server->faults.replyDelayMs = TConnectionsModule::CanReadMs + 500;
        QElapsedTimer t;
        t.start();
        QVERIFY(!module->CanRead(QStringLiteral("55"))); // timed out; its Yes is on the way
        // The 50 ms allow for a timer that fires a little early.
        QVERIFY(t.elapsed() >= TConnectionsModule::CanReadMs - 50);
        server->faults.canReadAnswer = QStringLiteral("No");
        server->faults.replyDelayMs = 800; // answered after the stale Yes arrives
        QVERIFY(!module->CanRead(QStringLiteral("56")));
        QVERIFY(
            log.join(u'\n').contains(QStringLiteral("Late answer of an earlier CanRead ignored.")));
        server->faults.canReadAnswer = QStringLiteral("Yes");
        server->faults.replyDelayMs = 0;
        // The owed answer has been used up by now, so a prompt Yes must count again.
        QVERIFY(module->CanRead(QStringLiteral("57")));
    }

    // If the module still expected the late answer after reconnecting, it would take the Yes for
    // object 56 as that one and ignore it, and the request would time out.
    void reconnectionForgetsOwedAnswers() {
        server->faults.replyDelayMs = TConnectionsModule::CanReadMs + 500;
        QVERIFY(!module->CanRead(QStringLiteral("55")));
        server->disconnectAll(); // the late answer dies with the connection
        QTRY_VERIFY(!module->LinkOnline());
        QVERIFY(Connect());
        server->faults.replyDelayMs = 0;
        QVERIFY(module->CanRead(QStringLiteral("56")));
    }

    void secondWaitOfAKindIsRefused() {
        server->faults.replyDelayMs = 300;
        // Starts as true, so the test also fails if the timer never fires. The first wait runs the
        // event loop, which lets the timer start a second wait of the same kind 50 ms in, well
        // before the answer at 300 ms. The second must give false, and the first must still get
        // its answer.
        bool inner = true;
        QTimer::singleShot(50, this, [&] { inner = module->CheckIfReadyForWork(); });
        QVERIFY(module->CheckIfReadyForWork());
        QVERIFY(!inner);
    }

    void forwardWaitsForTheTargetsConfirmation() {
        // The target is a second client on the same server, played here by a bare socket.
        QTcpSocket target;
        target.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        QVERIFY(target.waitForConnected(2000));
        QTRY_COMPARE(server->clientCount(), 2);
        // The server relays a question only in the name its sender logged in with, and an
        // answer only from a client that logged in.
        QVERIFY(module->SendCommand(QStringLiteral("CheckIfConnectedona_0")));
        target.write("CheckIfConnectedpetras_0\r\n");
        QByteArray heard;
        // The condition is evaluated again at each poll, so heard collects the reply even if it
        // comes in parts. The reply is read to its end before the handler below is connected,
        // which then sees just the later lines.
        QTRY_VERIFY2((heard += target.readAll()).contains("CanLoginYes"), heard.constData());
        // SendForwardEvent waits on this same thread, so the target can answer only from a handler
        // that the event loop calls during that wait.
        connect(&target, &QTcpSocket::readyRead, this, [&target] {
            const QByteArray line = target.readAll();
            if (line.startsWith("ForwardEvent_ona_petras_"))
                target.write("ForwardEventOk_ona\r\n");
        });
        QVERIFY(module->SendForwardEvent(QStringLiteral("petras"), QStringLiteral("1 - 2"),
                                         QStringLiteral("E130"), QStringLiteral("55")));
        // Nobody is logged in under this name, so no confirmation can come and the call must end
        // with false.
        QVERIFY(!module->SendForwardEvent(QStringLiteral("nobody"), QStringLiteral("1 - 2"),
                                          QStringLiteral("E130"), QStringLiteral("55")));
    }

    // This module is never given a buffer. It has none until the first command that needs
    // confirming, and then makes its own.
    void programBufferIsMadeByTheFirstConfirmedCommand() {
        TConnectionsModule program(session.get());
        QVERIFY(!program.Buffer());
        TClientCommandHandler programTable(&program, session.get());
        // Hands the second module's lines to its table, so that the confirmation can take the
        // command off the buffer and bring the count back to zero.
        connect(&program, &TConnectionsModule::DataReceived, this,
                [&programTable](const QString& l) { programTable.ProcessCommand(l); });
        QVERIFY(program.ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 2000));
        program.SendReloadGeneratedEvents();
        QVERIFY(program.Buffer());
        QTRY_COMPARE(program.Buffer()->Count(), 0);
        QVERIFY(log.join(u'\n').contains(QStringLiteral("Sending [ReloadGeneratedEvents_")));
    }

    // A loss must raise its signal and make SendCommand return false while the link is down. The
    // same module object has to be usable again after reconnecting.
    void lossIsReported() {
        QSignalSpy lost(module.get(), &TConnectionsModule::ConnectionWithServerLost);
        server->disconnectAll();
        QTRY_COMPARE(lost.size(), 1);
        QVERIFY(!module->ServerLinkConnected());
        QVERIFY(!module->SendCommand(QStringLiteral("PING")));
        QVERIFY(
            log.join(u'\n').contains(QStringLiteral("*** Server TCP Connection Loss Detected")));
        QVERIFY(Connect());
        QVERIFY(module->SendCommand(QStringLiteral("PING")));
    }
};

// Runs the slots under a QCoreApplication, so the event loop works without a display. The moc file
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLive)
#include "tst_live.moc"
