// The manager-server stand-in seen from bare sockets speaking the link's codec, on a demo
// station: the answers and the rows a manager server writes.
#include "DriverSimulation.h"
#include "JsonMessageCodec.h"
#include "ManagerServer.h"
#include "StationFixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

using namespace ManagerMessages;
using manager_server::Server;

namespace {
// One codec serves all peers, since encoding needs nothing kept between calls; what must be
// remembered of a half-received stream sits in the decoder that every Peer makes for itself.
const JsonMessageCodec codec;

// One dispatch window at the other end, as bare as it gets.
struct Peer {
    QTcpSocket socket;
    std::unique_ptr<MessageDecoder> decoder = codec.NewDecoder();
    // Everything decoded since the peer was made, never cleared. Counts are therefore running
    // totals: a test that has seen one answer waits for 2 next, not for 1 again.
    QList<ManagerMessagePtr> messages;

    bool open(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(2000);
    }
    // Only queues the bytes; they leave once the event loop runs, for example inside a QTRY_
    // macro. Messages sent one after another on the same peer arrive in that order, and several
    // tests rely on it.
    void send(const ManagerMessage& m) { socket.write(codec.Encode(m)); }
    // Takes what has already arrived and never waits. A frame cut off in the middle stays in the
    // decoder until a later call feeds the rest, and frames that are not messages are passed over
    // silently.
    void read() {
        decoder->Feed(socket.readAll());
        while (std::optional<DecodedFrame> f = decoder->Next())
            if (f->kind == DecodedFrame::Kind::Message)
                messages << f->message;
    }
    // Reads the socket first, so polling all() or count() from a QTRY_ macro picks up new messages
    // by itself. The result is a fresh copy in order of arrival; two calls give two unrelated
    // lists.
    template <typename M> QList<M> all() {
        read();
        QList<M> out;
        for (const ManagerMessagePtr& m : std::as_const(messages))
            if (const auto* x = dynamic_cast<const M*>(m.get()))
                out << *x;
        return out;
    }
    template <typename M> int count() { return int(all<M>().size()); }
};

AssignEvent Assign(int driver, int event) {
    AssignEvent m;
    m.DriverID = driver;
    m.EventID = event;
    return m;
}

OwnershipRequest Ownership(int driver, OwneshipType type, Operation operation = Operation::None) {
    OwnershipRequest m;
    m.DriverID = driver;
    m.RequestType = type;
    m.PendingOperation = operation;
    return m;
}
} // namespace

// Every test function, and every data row, runs on its own copy of the station with its own
// server. The tests drive the server through peers, then check both the messages that come back
// and the rows in the database.
class TestManagerServer : public QObject {
    Q_OBJECT
    StationFixture fixture;
    QString path;
    std::unique_ptr<Server> server;
    // The test's own connection to the station copy, apart from the server, so that checks look at
    // what really reached the database.
    std::unique_ptr<sql::Connection> db;
    // Lowest event id of the demo station. Tests name other events as offsets from it (+1, +2),
    // which needs the ids to follow without a gap.
    int firstEvent = 0;

    // Port 0 lets the system pick a free port, which Open() then asks the server for. Some tests
    // call this again to replace the server from init() with other options; they must do so before
    // opening a peer, or that peer would hang on the old server.
    void Start(int drivers = 0, int intervalMs = 2000, int acceptMs = 3000) {
        manager_server::Options o;
        o.port = 0;
        o.stationDir = path;
        o.drivers = drivers;
        o.positionIntervalMs = intervalMs;
        o.acceptDelayMs = acceptMs;
        server = std::make_unique<Server>(o);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
    }
    QVariant Scalar(const QString& statement, const sql::Params& params = {}) {
        return StationFixture::scalar(*db, statement, params);
    }
    // Answers the server's question so the peer's later messages stand alone.
    void Open(Peer& p) {
        // Waits until the server's RPCUserID question is in, which shows that the server has taken
        // the connection on. No user id is sent back: a test that needs the window to be known
        // sends one itself.
        QVERIFY(p.open(server->port()));
        QTRY_COMPARE(p.count<RPCUserID>(), 1);
    }

private slots:
    void initTestCase() {
        fixture.create();
        sql::Connection c = StationFixture::open(fixture.masterPath());
        // An empty events table gives a null that toInt() turns into 0, so the check below stops
        // the run before any test uses a meaningless id.
        firstEvent =
            StationFixture::scalar(c, QStringLiteral("SELECT MIN(id) FROM events")).toInt();
        QVERIFY(firstEvent > 0);
    }
    // The copy comes first because both the connection and the server are opened on it. The
    // default server simulates no drivers, so nobody confirms an assignment or moves while a test
    // looks at the tables.
    void init() {
        path = fixture.copy();
        db = std::make_unique<sql::Connection>(StationFixture::open(path));
        Start();
    }
    // Runs after a failed test too, so the next init() finds no server or connection left from the
    // one before.
    void cleanup() {
        server.reset();
        db.reset();
    }

    void asksWhoIsThereAndAnswersPings() {
        Peer p;
        Open(p);
        RPCUserID me;
        me.UserID = 7;
        p.send(me);
        QTRY_COMPARE(server->userIds(), QList<int>{7});
        p.send(ManagerPing());
        QTRY_COMPARE(p.count<ManagerPing>(), 1);
        p.send(CheckHealth());
        // The test waits for no reply to this message, so its arrival is checked in the server's
        // own record, looked up by message name.
        QTRY_COMPARE(server->received("CheckHealth").size(), 1);
    }

    void assignEvent_data() {
        QTest::addColumn<int>("driver");
        QTest::addColumn<int>("eventOffset"); // from the station's first event; -1: none such
        QTest::addColumn<bool>("busy");       // the driver already has an active assignment
        QTest::addColumn<int>("result");
        QTest::newRow("free driver") << 1 << 0 << false << int(AssignmentResult::Assigned);
        // The test first gives driver 1 the event at offset 2, so offset 1 has to line up behind
        // it. The last row asks for offset 2 again and so repeats the active assignment, which is
        // refused rather than queued twice.
        QTest::newRow("busy driver") << 1 << 1 << true << int(AssignmentResult::Queued);
        QTest::newRow("unknown event") << 1 << -1 << false << int(AssignmentResult::Error);
        QTest::newRow("unknown driver") << 99 << 0 << false << int(AssignmentResult::Error);
        QTest::newRow("the same event again") << 1 << 2 << true << int(AssignmentResult::Error);
    }
    void assignEvent() {
        QFETCH(int, driver);
        QFETCH(int, eventOffset);
        QFETCH(bool, busy);
        QFETCH(int, result);
        const int event = eventOffset < 0 ? 999999 : firstEvent + eventOffset;
        Peer a, b;
        Open(a);
        Open(b);
        int active = 0;
        if (busy) {
            a.send(Assign(driver, firstEvent + 2));
            QTRY_COMPARE(a.count<AssignEvent>(), 1);
            QCOMPARE(a.all<AssignEvent>()[0].Result, AssignmentResult::Assigned);
            // NavigatorDrivers.EventId holds the id of a NavigatorEvents row, not the id from the
            // events table; that one is kept in OrvexEventId.
            active =
                Scalar(QStringLiteral("SELECT EventId FROM NavigatorDrivers WHERE id = 1")).toInt();
            // Waits for the notice of this first assignment, so that it is already in
            // noticesBefore and cannot pass later for the notice of the assignment under test.
            QTRY_COMPARE(b.count<RPCDriverStateChanged>(), 1);
        }
        const int rowsBefore =
            Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorEvents")).toInt();
        const int noticesBefore = b.count<RPCDriverStateChanged>();
        a.send(Assign(driver, event));
        // Running total: a busy driver's window already holds the answer to the first assignment,
        // so the new one is its second.
        QTRY_COMPARE(a.count<AssignEvent>(), busy ? 2 : 1);
        const AssignEvent answer = a.all<AssignEvent>().last();
        QCOMPARE(int(answer.Result), result);
        QCOMPARE(answer.DriverID, driver);
        QCOMPARE(answer.EventID, event);

        const int rows = Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorEvents")).toInt();
        const QVariant row = Scalar(QStringLiteral("SELECT id FROM NavigatorEvents WHERE "
                                                   "AssignedDriverId = :d AND OrvexEventId = :e"),
                                    {{"d", driver}, {"e", event}});
        // Driver 1 is fixed here because the rows that get past the error branch below all use
        // him; driver 99 appears only in a row that expects an error.
        const QVariant driverEvent =
            Scalar(QStringLiteral("SELECT EventId FROM NavigatorDrivers WHERE id = 1"));
        const int state =
            Scalar(QStringLiteral("SELECT State FROM NavigatorDrivers WHERE id = 1")).toInt();
        if (result == int(AssignmentResult::Error)) {
            QCOMPARE(rows, rowsBefore);
            // A message that must not come cannot be polled for, so the test gives a stray notice
            // 100 ms to show up before comparing.
            QTest::qWait(100);
            QCOMPARE(b.count<RPCDriverStateChanged>(), noticesBefore);
            return;
        }
        QCOMPARE(rows, rowsBefore + 1);
        QVERIFY(!row.isNull());
        // Active: the driver's assignment, waiting for his confirmation. Queued: behind it.
        QCOMPARE(driverEvent.toInt(), busy ? active : row.toInt());
        // The same state in both cases: a queued assignment leaves the driver in the state his
        // active one put him in.
        QCOMPARE(state, 2);
        // Every window hears of it, so that it reloads its tables.
        QTRY_COMPARE(b.count<RPCDriverStateChanged>(), noticesBefore + 1);
        const RPCDriverStateChanged notice = b.all<RPCDriverStateChanged>().last();
        QCOMPARE(notice.DriverID, 1);
        QCOMPARE(notice.StateID, 2);
        QCOMPARE(notice.DriverName, QStringLiteral("Ekipažas 11"));
        // The window that asked is told as well. The count taken at b fits a too, because both
        // were open for the same notices: 0 + 1 for a free driver, 1 + 1 for a busy one.
        QTRY_COMPARE(a.count<RPCDriverStateChanged>(), noticesBefore + 1);
    }

    void anInactiveDriverGetsNothing() {
        // Driver 5 does exist, unlike 99 above. The flag changes while the server is already
        // running, so the test also holds it to the table's present content instead of what it may
        // have read at start.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET Active = 0 WHERE id = 5"));
        Peer a;
        Open(a);
        a.send(Assign(5, firstEvent));
        QTRY_COMPARE(a.count<AssignEvent>(), 1);
        QCOMPARE(a.all<AssignEvent>()[0].Result, AssignmentResult::Error);
    }

    // A driver belongs to one window at a time, until it releases him or goes away.
    void ownership() {
        Peer a, b;
        Open(a);
        Open(b);
        a.send(Ownership(2, OwneshipType::Take, Operation::EarlyFinish));
        QTRY_COMPARE(a.count<OwnershipRequest>(), 1);
        OwnershipRequest answer = a.all<OwnershipRequest>()[0];
        QVERIFY(answer.OwnershipAllowed);
        // The operation comes back unchanged, whether the request is granted or refused, so a
        // window can tell which action the answer belongs to.
        QCOMPARE(answer.PendingOperation, Operation::EarlyFinish);
        QCOMPARE(answer.DriverID, 2);

        b.send(Ownership(2, OwneshipType::Take, Operation::Cancel));
        QTRY_COMPARE(b.count<OwnershipRequest>(), 1);
        answer = b.all<OwnershipRequest>()[0];
        QVERIFY(!answer.OwnershipAllowed);
        QCOMPARE(answer.PendingOperation, Operation::Cancel);
        b.send(Assign(2, firstEvent));
        QTRY_COMPARE(b.count<AssignEvent>(), 1);
        QCOMPARE(b.all<AssignEvent>()[0].Result, AssignmentResult::DriverTaken);
        // The owner itself may still assign him.
        a.send(Assign(2, firstEvent));
        QTRY_COMPARE(a.count<AssignEvent>(), 1);
        QCOMPARE(a.all<AssignEvent>()[0].Result, AssignmentResult::Assigned);

        a.send(Ownership(2, OwneshipType::Release, Operation::EarlyFinish));
        QTRY_COMPARE(a.count<OwnershipRequest>(), 2);
        answer = a.all<OwnershipRequest>()[1];
        // For a release, false is the normal answer, so OwnershipAllowed has to be read together
        // with RequestType.
        QVERIFY(!answer.OwnershipAllowed); // not his any more
        QCOMPARE(answer.RequestType, OwneshipType::Release);
        b.send(Ownership(2, OwneshipType::Take));
        QTRY_COMPARE(b.count<OwnershipRequest>(), 2);
        QVERIFY(b.all<OwnershipRequest>()[1].OwnershipAllowed);

        // Gone from the link: his drivers are free again.
        b.socket.abort();
        // The server learns of the lost connection only through the event loop. Asking before the
        // count falls from 2 to 1 could still find the driver held by b.
        QTRY_COMPARE(server->clientCount(), 1);
        a.send(Ownership(2, OwneshipType::Take));
        QTRY_COMPARE(a.count<OwnershipRequest>(), 3);
        QVERIFY(a.all<OwnershipRequest>()[2].OwnershipAllowed);
    }

    void unassigningMovesTheQueueUp() {
        Peer a;
        Open(a);
        a.send(Assign(3, firstEvent));
        a.send(Assign(3, firstEvent + 1));
        QTRY_COMPARE(a.count<AssignEvent>(), 2);
        // Turns an event id into the id of its NavigatorEvents row, which is what UnassignEvent
        // carries as AssignmentID.
        const auto rowOf = [&](int event) {
            return Scalar(QStringLiteral("SELECT id FROM NavigatorEvents WHERE OrvexEventId = :e "
                                         "AND AssignedDriverId = 3"),
                          {{"e", event}})
                .toInt();
        };
        // Both ids are fetched now, because ending an assignment deletes its row and the lookup
        // would then give 0.
        const int first = rowOf(firstEvent), second = rowOf(firstEvent + 1);
        // The event stays a QVariant so that NULL, meaning no assignment, can be told from a
        // number; toInt() would make it 0.
        const auto driver = [&] {
            return QPair<QVariant, int>(
                Scalar(QStringLiteral("SELECT EventId FROM NavigatorDrivers WHERE id = 3")),
                Scalar(QStringLiteral("SELECT State FROM NavigatorDrivers WHERE id = 3")).toInt());
        };
        QCOMPARE(driver().first.toInt(), first);
        UnassignEvent end;
        end.DriverID = 3;
        end.AssignmentID = first;
        end.EventID = firstEvent;
        const int notices = a.count<RPCDriverStateChanged>();
        a.send(end);
        QTRY_COMPARE(a.count<RPCDriverStateChanged>(), notices + 1);
        // Ending the active assignment makes the queued one active at once: EventId goes from
        // first to second and the state stays 2. Ending that one too leaves NULL and state 1.
        QCOMPARE(driver().first.toInt(), second);
        QCOMPARE(driver().second, 2);
        end.AssignmentID = second;
        end.EventID = firstEvent + 1;
        a.send(end);
        QTRY_COMPARE(a.count<RPCDriverStateChanged>(), notices + 2);
        QVERIFY(driver().first.isNull());
        QCOMPARE(driver().second, 1);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorEvents")).toInt(), 0);
        // Another driver's assignment is not his to end.
        a.send(Assign(4, firstEvent));
        QTRY_COMPARE(a.count<AssignEvent>(), 3);
        // Now the request names driver 3 but the assignment of driver 4. The server has to compare
        // the two, since the assignment id alone would find a row to delete.
        end.AssignmentID =
            Scalar(QStringLiteral("SELECT id FROM NavigatorEvents WHERE AssignedDriverId = 4"))
                .toInt();
        a.send(end); // still driver 3
        QTest::qWait(100);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorEvents")).toInt(), 1);
    }

    void setObjectCoordinates_data() {
        QTest::addColumn<int>("driver");
        QTest::addColumn<int>("event"); // 0: the station's first event; -1: none such
        QTest::addColumn<bool>("position");
        QTest::addColumn<int>("result");
        QTest::newRow("set") << 1 << 0 << true << int(SetObjectCoordinateResult::Set);
        QTest::newRow("no position yet")
            << 1 << 0 << false << int(SetObjectCoordinateResult::ZeroPosition);
        QTest::newRow("no such object")
            << 1 << -1 << true << int(SetObjectCoordinateResult::NoObject);
        // The position is recorded for driver 99 as well, so the answer cannot be put down to a
        // missing position.
        QTest::newRow("no such driver")
            << 99 << 0 << true << int(SetObjectCoordinateResult::NoDriver);
    }
    void setObjectCoordinates() {
        QFETCH(int, driver);
        QFETCH(int, event);
        QFETCH(bool, position);
        QFETCH(int, result);
        // Replaces the marker from the data row by a real id: 0 becomes the first event, -1 an id
        // the station is not expected to have.
        event = event < 0 ? 999999 : firstEvent;
        if (position)
            QVERIFY(server->station().addPosition(driver, 54.7011, 25.3022));
        // Always the first event's object, even in the row that asks for an unknown event, so the
        // final check has a real object whose latitude must not have changed.
        const int object = Scalar(QStringLiteral("SELECT objectdbid FROM events WHERE id = :e"),
                                  {{"e", firstEvent}})
                               .toInt();
        Peer a;
        Open(a);
        SetObjectCoordinates request;
        request.DriverID = driver;
        request.EventID = event;
        a.send(request);
        QTRY_COMPARE(a.count<SetObjectCoordinatesResponse>(), 1);
        const SetObjectCoordinatesResponse answer = a.all<SetObjectCoordinatesResponse>()[0];
        QCOMPARE(int(answer.Result), result);
        const double latitude =
            Scalar(QStringLiteral("SELECT latitude FROM objects WHERE id = :o"), {{"o", object}})
                .toDouble();
        if (result == int(SetObjectCoordinateResult::Set)) {
            QCOMPARE(answer.Latitude, 54.7011);
            QCOMPARE(answer.Longitude, 25.3022);
            QCOMPARE(
                answer.ObjectName,
                Scalar(QStringLiteral("SELECT name FROM objects WHERE id = :o"), {{"o", object}})
                    .toString());
            QCOMPARE(latitude, 54.7011);
        } else {
            // Shows that a refused request wrote nothing. This works as long as the demo object
            // does not lie at 54.7011 to begin with.
            QVERIFY(latitude != 54.7011);
        }
    }

    void simulatedDriversReportTheirPositions() {
        Start(2, 50);
        Peer a;
        Open(a);
        // With two drivers reporting in turn, six messages make three each, which is what the
        // history check for driver 2 further down counts on.
        QTRY_VERIFY(a.count<DriverGPSChanged>() >= 6);
        QSet<int> drivers;
        for (const DriverGPSChanged& m : a.all<DriverGPSChanged>()) {
            drivers << m.DriverID;
            QCOMPARE(m.NewLocation.Quality, 2);
            // Around the demo's objects.
            QVERIFY(m.NewLocation.Latitude > 54.5 && m.NewLocation.Latitude < 54.9);
            QVERIFY(m.NewLocation.Longitude > 25.0 && m.NewLocation.Longitude < 25.6);
            QVERIFY(!m.DriverName.isEmpty());
        }
        QCOMPARE(drivers, (QSet<int>{1, 2}));
        // Their history, and online flags for the simulated ones only.
        QVERIFY(Scalar(QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.NavigatorDriverGPS "
                                      "WHERE DriverId = 2"))
                    .toInt() >= 3);
        // Exactly two: the station's other drivers must not be marked as online.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers WHERE GPS = 1 AND "
                                       "GSM = 1"))
                     .toInt(),
                 2);
        // They move (in either direction; a busy machine slows the simulation down).
        const auto first = a.all<DriverGPSChanged>().first();
        // Compares positions of one driver only. The two drivers are at different places, so
        // comparing across them would look like movement even if both stood still.
        const auto moved = [&] {
            // all() hands out a copy: both iterators must come from the same one.
            const auto seen = a.all<DriverGPSChanged>();
            return std::any_of(seen.cbegin(), seen.cend(), [&](const DriverGPSChanged& m) {
                return m.DriverID == first.DriverID &&
                       (m.NewLocation.Latitude != first.NewLocation.Latitude ||
                        m.NewLocation.Longitude != first.NewLocation.Longitude);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(moved(), 20000);
    }

    // The driver confirms after a moment, drives to the alarm's object and reports his arrival.
    void anAssignedDriverDrivesToTheObject() {
        // One simulated driver, a position every 50 ms, and 100 ms instead of three seconds until
        // he confirms, so the whole trip fits the five-second wait below.
        Start(1, 50, 100);
        // x is the latitude and y the longitude, as the update below uses them.
        const QPointF at = server->simulation()->drivers().value(0).position;
        const int object = Scalar(QStringLiteral("SELECT objectdbid FROM events WHERE id = :e"),
                                  {{"e", firstEvent}})
                               .toInt();
        // An object a few metres away.
        db->exec(QStringLiteral("UPDATE objects SET latitude = :la, longitude = :lo WHERE id = :o"),
                 {{"la", at.x() + 0.00005}, {"lo", at.y()}, {"o", object}});
        Peer a;
        Open(a);
        a.send(Assign(1, firstEvent));
        QTRY_VERIFY_WITH_TIMEOUT(a.count<RPCDriverStateChanged>() >= 3, 5000);
        QList<int> states;
        for (const RPCDriverStateChanged& m : a.all<RPCDriverStateChanged>())
            states << m.StateID;
        // State 2 comes with the assignment, 3 with the confirmation and 4 with the arrival. Only
        // the first three are compared, so a later notice does no harm.
        QCOMPARE(states.mid(0, 3), (QList<int>{2, 3, 4}));
        QCOMPARE(Scalar(QStringLiteral("SELECT State FROM NavigatorDrivers WHERE id = 1")).toInt(),
                 4);
        QCOMPARE(server->simulation()->drivers().value(0).mode,
                 manager_server::DriverSimulation::Mode::AtObject);
    }

    void lateAndMissingAnswers() {
        server->faults.answerDelayMs = 400;
        Peer a;
        Open(a);
        QElapsedTimer clock;
        clock.start();
        a.send(Ownership(1, OwneshipType::Take));
        QTRY_COMPARE_WITH_TIMEOUT(a.count<OwnershipRequest>(), 1, 3000);
        // Ten milliseconds less than the delay set, for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= 390);
        server->faults.neverAnswer = true;
        a.send(Assign(1, firstEvent));
        a.send(ManagerPing());
        // The ping went out after the assignment on the same connection, so its reply shows that
        // the server has already passed the assignment. It also shows that neverAnswer leaves
        // pings alone.
        QTRY_COMPARE(a.count<ManagerPing>(), 1);
        // Longer than the 400 ms delay, so an answer that was merely late would have arrived by
        // now.
        QTest::qWait(600);
        QCOMPARE(a.count<AssignEvent>(), 0);
        // Received but left unanswered: the fault holds back the reply, not the message.
        QCOMPARE(server->received("AssignEvent").size(), 1);
    }

    void refusingAndDropping() {
        Peer a;
        Open(a);
        server->setRefuseAccept(true);
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(!refused.waitForConnected(2000));
        server->disconnectAll();
        // Refusing newcomers and dropping the windows already connected are separate switches;
        // this second one is what ends a's connection.
        QTRY_COMPARE(a.socket.state(), QAbstractSocket::UnconnectedState);
        server->setRefuseAccept(false);
        Peer b;
        Open(b);
        // Only b is counted: a was dropped and the refused socket never became a client.
        QCOMPARE(server->clientCount(), 1);
    }

    void badFramesFromAWindowAreDropped() {
        Peer a;
        Open(a);
        QByteArray header(4, Qt::Uninitialized);
        // The length matches the body exactly: two control bytes and the four letters of "junk"
        // make 6. The frame is thus complete but unreadable, and the ping behind it starts where
        // the server expects the next frame.
        qToBigEndian<quint32>(6, header.data());
        a.socket.write(header + "\x01\x02junk");
        a.send(ManagerPing());
        QTRY_COMPARE(a.count<ManagerPing>(), 1);
        QCOMPARE(server->malformedFrames(), 1);
        // The same in the other direction: the peer's decoder has to get past an unreadable frame
        // and a header announcing too much, and still deliver the broadcast that follows.
        server->sendGarbageFrame();
        server->sendOversizedHeader();
        server->broadcast(StateListChanged());
        QTRY_COMPARE(a.count<StateListChanged>(), 1);
    }

    void listChangesGoToTheOtherWindows() {
        Peer a, b;
        Open(a);
        Open(b);
        // A window that has not said who works at it is not heard by the others.
        a.send(DriverListChanged());
        a.send(ManagerPing());
        // The reply shows that the server has dealt with the list change before it learns the user
        // id, so the change was judged while the window was still unknown.
        QTRY_COMPARE(a.count<ManagerPing>(), 1);
        RPCUserID me;
        me.UserID = 7;
        a.send(me);
        a.send(DriverListChanged());
        a.send(StateListChanged());
        QTRY_COMPARE(b.count<StateListChanged>(), 1);
        // StateListChanged was sent last, so once it is here all earlier changes have had their
        // turn. One DriverListChanged means that the one sent before the user id was not passed
        // on.
        QCOMPARE(b.count<DriverListChanged>(), 1);
        QTest::qWait(100);
        // The sender does not get its own changes back.
        QCOMPARE(a.count<DriverListChanged>() + a.count<StateListChanged>(), 0);
    }

    // Ten windows that never read and one that floods list changes: each slow window is
    // dropped once its queue passes the bound (past what the system holds for it), the queues
    // stay under the bound for all, and the window that reads gets every change.
    void nonReadingWindowsAreDropped() {
        manager_server::Options o;
        o.port = 0;
        o.stationDir = path;
        o.drivers = 0;
        // A small bound, so that windows which stop reading pass it soon after the system's own
        // buffers are full.
        o.maxQueuedBytes = 64 * 1024;
        server = std::make_unique<Server>(o);
        QVERIFY(server->start());
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int i = 0; i < 10; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->setReadBufferSize(1); // takes one byte and then nothing more
            s->connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(s->waitForConnected(2000));
            slow.push_back(std::move(s));
        }
        Peer flooder, reader;
        Open(flooder);
        Open(reader);
        QTRY_COMPARE(server->clientCount(), 12);
        RPCUserID me;
        me.UserID = 7;
        flooder.send(me);
        // The flooder must be known by user id before it starts, or its changes would not be
        // passed on and no queue would grow.
        QTRY_COMPARE(server->userIds().count(7), 1);
        const QByteArray frame = codec.Encode(DriverListChanged());
        const QByteArray chunk = frame.repeated(500);
        // Past what the system holds for a window (some MB) and the bound.
        const int Chunks = int(12 * 1024 * 1024 / chunk.size()) + 1;
        qint64 mostQueued = 0;
        for (int i = 0; i < Chunks; ++i) {
            flooder.socket.write(chunk);
            // Lets the sockets work between writes, so the queue is sampled while it grows and
            // shrinks. The reader empties its socket in every round, because otherwise it would
            // fall behind like the slow ones.
            QCoreApplication::processEvents();
            mostQueued = qMax(mostQueued, server->queuedBytes());
            reader.read();
        }
        QTRY_COMPARE_WITH_TIMEOUT(reader.count<DriverListChanged>(), 500 * Chunks, 20000);
        QTRY_COMPARE(server->clientCount(), 2);
        // Allows each of the 12 windows the bound plus one chunk, as a queue may overshoot before
        // its window is dropped. With 10,000-byte chunks that is 12 * (65,536 + 10,000) = 906,432
        // bytes, far below the 12 MB sent for each window.
        QVERIFY2(mostQueued <= 12 * (o.maxQueuedBytes + chunk.size()),
                 qPrintable(QString::number(mostQueued)));
    }
};

// A core application without a GUI is enough: the tests need an event loop for sockets and timers,
// but no display.
QTEST_GUILESS_MAIN(TestManagerServer)
#include "tst_manager_server.moc"
