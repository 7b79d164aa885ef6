// The stand-in's patrol drivers as a client meets them on the line protocol: the list, an
// acquire that the terminal accepts, refuses or leaves unanswered, messages whose chunks are
// joined again, the release, the history of an event, and the station's own terminals.
#include "MonitoringServer.h"
#include "Peer.h"
#include "StationFixture.h"

#include <QtTest>

using monitoring_server::DriverAnswer;
using monitoring_server::DriverFleet;
using monitoring_server::Server;
using monitoring_server::SimulatedDriver;

namespace {
// Drivers with plain names (the peer reads the wire as Latin-1).
QList<SimulatedDriver> Drivers() {
    // Order matters: the tests reach Crew A as the first driver. Each of the three gives a
    // different answer, and only Crew A is given a position.
    return {{"111", "Crew A", "+3701", DriverAnswer::Accepts, 54.5, 25.5},
            {"222", "Crew B", "+3702", DriverAnswer::Refuses},
            {"333", "Crew C", "", DriverAnswer::Silent}};
}

// The fields of a driver log entry line after "DriverAction_": event, time, kind, texts.
QStringList Entry(const QString& line) {
    // Cuts the 13 characters of the prefix before splitting, so field 0 is the event, field 2 the
    // kind and field 4 the first text the tests compare.
    return Server::splitFields(line.mid(int(qstrlen("DriverAction_"))));
}

// Builds a well-formed request from operator 7, without the optional coordinates. The event fills
// %1 first; driver and title are then put in together, so a percent sign in the driver's id can't
// be mistaken for the title's place.
QString Acquire(const QString& driver, int eventId, const QString& title = "Obj, street") {
    return QStringLiteral("AcquireDriver_\"7\"_\"ona\"_\"01 - 1 - 5 - 0\"_\"%1\"_\"%2\"_\"%3\"_42")
        .arg(eventId)
        .arg(driver, title);
}
} // namespace

// init() and cleanup() run around each test and each data row, so every row gets a fresh server
// with the same three drivers, no log and no recorded requests. Only the station fixture is
// shared, and the test that needs it works on a copy.
class TestDrivers : public QObject {
    Q_OBJECT
    std::unique_ptr<Server> server;
    StationFixture fixture;

    // With no station given the server runs without a database folder. A failed start only prints
    // a warning here, and the server is returned all the same.
    std::unique_ptr<Server> Start(const QString& station = {}) {
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = station;
        auto s = std::make_unique<Server>(o);
        QString error;
        if (!s->start(&error))
            qWarning("%s", qPrintable(error));
        // Short delays keep the tests quick. The fixed waits further down are chosen against them,
        // so raising these means raising those waits too.
        s->drivers().answerDelayMs = 10;
        s->drivers().chunkWaitMs = 100;
        return s;
    }
    // The lines of one command the peer has received.
    static QStringList Of(Peer& p, const QString& command) {
        // The command is used as a regular expression tied to the start of the line, which lets
        // acquire() match both answers with one pattern. Peer keeps its buffer, so each call gives
        // everything since the last clear(), not just what is new.
        return p.lines().filter(QRegularExpression("^" + command));
    }

private slots:
    void initTestCase() { fixture.create(); }
    void init() {
        server = Start();
        server->drivers().setDrivers(Drivers());
    }
    void cleanup() { server.reset(); }

    void listHasFiveFieldsADriver() {
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send("RefreshDriverList");
        QTRY_COMPARE(p.lines().size(), 1);
        const QString line = p.lines().first();
        QVERIFY(line.startsWith("RefreshDriverList_"));
        const QStringList f = Server::splitFields(line.mid(18));
        // Three drivers of five fields each. The prefix cut off above is 18 characters long.
        QCOMPARE(f.size(), 15);
        // The fifth field is compared with itself, so only its presence counts, not its value.
        QCOMPARE(f.mid(0, 5),
                 (QStringList{"111", "Crew A", "0", DriverFleet::FreeState.toLatin1(), f[4]}));
        QCOMPARE(f[5], QString("222"));
    }

    void acquire_data() {
        QTest::addColumn<QString>("driver");
        // Applies to Crew A, whichever driver the row asks for. The request is for event 55, so 55
        // here is a repeat of the same event and 54 is a clash.
        QTest::addColumn<int>("busyWith"); // the driver's event before the request (0: free)
        QTest::addColumn<QString>("answer");
        QTest::newRow("accepted") << "111" << 0 << "DriverAcquired_7_111";
        QTest::newRow("accepted again for the same event") << "111" << 55 << "DriverAcquired_7_111";
        QTest::newRow("refused") << "222" << 0 << "DriverNotAcquired_7";
        QTest::newRow("on another event") << "111" << 54 << "DriverNotAcquired_7";
        QTest::newRow("unknown driver") << "999" << 0 << "DriverNotAcquired_7";
        QTest::newRow("terminal off: no answer") << "333" << 0 << QString();
    }
    void acquire() {
        QFETCH(QString, driver);
        QFETCH(int, busyWith);
        QFETCH(QString, answer);
        QList<SimulatedDriver> drivers = Drivers();
        drivers[0].eventId = busyWith;
        server->drivers().setDrivers(drivers);
        Peer p, other;
        QVERIFY(p.open(server->port()));
        QVERIFY(other.open(server->port()));
        p.send(Acquire(driver, 55).toLatin1());
        // A fixed wait, because one row expects no answer and there is nothing to poll for. It is
        // ten times the answer delay set in Start().
        QTest::qWait(100);
        const QStringList got = Of(p, "Driver(Not)?Acquired_");
        QCOMPARE(got, answer.isEmpty() ? QStringList() : QStringList{answer});
        // Every operator hears it: the notice names whose request it answers.
        QCOMPARE(Of(other, "Driver(Not)?Acquired_"), got);
        if (answer.startsWith("DriverAcquired_")) {
            // The first driver is the right one to look at, since Crew A is the only one that
            // accepts.
            QCOMPARE(server->drivers().drivers().first().eventId, 55);
            QCOMPARE(server->drivers().drivers().first().holder, QString("7"));
            // The destination went to the terminal, and the driver is on his way.
            QTRY_COMPARE(server->drivers().log(55).size(), 2);
            const QStringList sent = Entry(server->drivers().log(55).first());
            QCOMPARE(sent.value(0), QString("55"));
            QCOMPARE(sent.value(2), QString("20"));
            QCOMPARE(sent.value(4), QString("Obj, street"));
        } else {
            // A request that was refused or never answered must not leave an entry under the
            // event.
            QVERIFY(server->drivers().log(55).isEmpty());
        }
    }

    void malformedCommandsAreNotCarriedOut_data() {
        QTest::addColumn<QByteArray>("line");
        // The search text includes both quotes, so only the event field changes; the 0 that ends
        // "01 - 1 - 5 - 0" has no quote before it.
        QTest::newRow("event id not a number")
            << Acquire("111", 0).replace("\"0\"", "\"x\"").toLatin1();
        // Coordinates may be left out, as Acquire() does, but one without the other makes the
        // command malformed.
        QTest::newRow("acquire with one coordinate")
            << QByteArray("AcquireDriver_7_ona_1_55_111_t_42_\"54.1\"");
        QTest::newRow("message mode not a number")
            << QByteArray("SendDriverMsg_7_ona_111_\"hi\"_x");
        QTest::newRow("answer id not a number") << QByteArray("SendDriverMsg_7_ona_111_\"hi\"_3_a");
        // Nothing is wrong with the form of this line; it counts as malformed because no driver
        // has the id 9.
        QTest::newRow("message to an unknown driver")
            << QByteArray("SendDriverMsg_7_ona_9_\"hi\"_0");
        QTest::newRow("release without an event") << QByteArray("ReleaseDriver_abc");
        QTest::newRow("call without a user") << QByteArray("CallDriver_12_55");
    }
    void malformedCommandsAreNotCarriedOut() {
        QFETCH(QByteArray, line);
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send(line);
        // Comes back to its sender. Lines are handled in order, so once it arrives the bad line
        // before it has been read.
        p.send("Refresh0");
        QTRY_VERIFY(p.lines().contains("Refresh0"));
        // Leaves time for a delayed answer to show up, so that the exact comparison below would
        // catch it.
        QTest::qWait(50);
        QCOMPARE(p.lines(), QStringList{"Refresh0"});
        QCOMPARE(server->drivers().malformed(), QStringList{QString::fromLatin1(line)});
        QVERIFY(server->drivers().messages().isEmpty());
        QCOMPARE(server->drivers().drivers().first().eventId, 0);
    }

    void chunksArriveWhole_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("mode");
        QTest::newRow("three chunks, answer asked") << 450 << 1;
        QTest::newRow("three chunks, plain") << 450 << 0;
        // Here the last chunk is full as well. With a ChunkLength of 199, which this row counts
        // on, 398 characters make two full chunks, while 450 make two full ones and one of 52.
        QTest::newRow("exactly two chunks, plain") << 398 << 0;
        QTest::newRow("one short chunk") << 20 << 2;
    }
    void chunksArriveWhole() {
        QFETCH(int, length);
        QFETCH(int, mode);
        QList<SimulatedDriver> drivers = Drivers();
        // The log is asked for by event, so the driver is put on event 55 for his messages to be
        // found there.
        drivers[0].eventId = 55;
        server->drivers().setDrivers(drivers);
        QString text;
        // Adds one digit a turn, so the length is met exactly. The running digits make a lost,
        // repeated or swapped chunk show up in the comparison.
        for (int i = 0; text.size() < length; ++i)
            text += QString::number(i % 10);
        Peer p;
        QVERIFY(p.open(server->port()));
        for (int start = 0; start < length; start += DriverFleet::ChunkLength) {
            // For 450 characters the chunks start at 0, 199 and 398, and 398 + 199 reaches past
            // the end. Only that last chunk carries the mode; the earlier ones say 0.
            const bool last = start + DriverFleet::ChunkLength >= length;
            p.send(QStringLiteral("SendDriverMsg_7_\"ona\"_111_\"%1\"_%2")
                       .arg(text.mid(start, DriverFleet::ChunkLength))
                       .arg(last ? mode : 0)
                       .toLatin1());
        }
        // A full chunk in mode 0 looks the same whether more follows or not, so the joined message
        // may come only after the chunk wait has passed.
        QTRY_COMPARE(server->drivers().messages().size(), 1);
        const monitoring_server::DriverMessage m = server->drivers().messages().first();
        QCOMPARE(m.text, text);
        QCOMPARE(m.mode, mode);
        QCOMPARE(m.driverId, QString("111"));
        // The terminal's log: sent, read, and the answer when one was asked for.
        QTRY_COMPARE(server->drivers().log(55).size(), mode > 0 ? 3 : 2);
        QCOMPARE(Entry(server->drivers().log(55).first()).value(4), text);
    }

    void releaseFreesTheDriver() {
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send(Acquire("111", 55).toLatin1());
        QTRY_COMPARE(server->drivers().drivers().first().eventId, 55);
        // Drops the lines the acquire caused, so that the driver list awaited below is the one
        // sent for the release.
        p.clear();
        p.send("ReleaseDriver_55");
        QTRY_VERIFY(!Of(p, "RefreshDriverList_").isEmpty());
        // Checked without waiting, so it counts on the release notice being sent no later than the
        // list.
        QCOMPARE(Of(p, "DriverReleased_"), QStringList{"DriverReleased_111"});
        QCOMPARE(server->drivers().drivers().first().eventId, 0);
        QCOMPARE(Server::splitFields(Of(p, "RefreshDriverList_").first().mid(18)).value(2),
                 QString("0"));
        // The destination was taken back from the terminal.
        QCOMPARE(Entry(server->drivers().log(55).last()).value(2), QString("23"));
    }

    void historyOfAnEvent() {
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send(Acquire("111", 55).toLatin1());
        // Both entries must be in before the history is asked for, or the log could still grow
        // after the reply was sent.
        QTRY_COMPARE(server->drivers().log(55).size(), 2);
        Peer late;
        QVERIFY(late.open(server->port()));
        late.send("DriverHistoryReq_55");
        // Nothing happened on event 56, so this request must add no line. The comparison below
        // covers everything the late peer received, in order.
        late.send("DriverHistoryReq_56");
        QTRY_COMPARE(late.lines(), server->drivers().log(55));
    }

    void renameAndCall() {
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send("ChangeDriverName_7_\"ona\"_111_\"Crew 'A' new\"");
        QTRY_COMPARE(server->drivers().drivers().first().name, QString("Crew 'A' new"));
        QTRY_VERIFY(!Of(p, "RefreshDriverList_").isEmpty());
        p.send("CallDriver_12_55_7");
        QTRY_VERIFY(p.lines().contains("CallerCallback_7_ok_"));
        QCOMPARE(server->drivers().calls(), QStringList{"CallDriver_12_55_7"});
    }

    // With a station: its registered terminals are the drivers, and the driver's position
    // becomes the coordinates of the event's object.
    void stationTerminalsAndCoordinates() {
        const QString dir = fixture.copy();
        sql::Connection db = StationFixture::open(dir);
        db.exec(
            "INSERT INTO TelvanoDrivers (imei, name, phone) VALUES ('8601', 'Car one', '+370')");
        // A row with an empty imei must not become a driver, which is why one driver is expected
        // below and not two.
        db.exec("INSERT INTO TelvanoDrivers (imei, name, phone) VALUES ('', 'no terminal', '')");
        const qint64 object =
            StationFixture::scalar(db, "SELECT MIN(Id) FROM objects").toLongLong();
        // objectdbid ties the event to its object. The coordinates request names only the event,
        // so this link is how the server gets to the object.
        db.exec("INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                "eventcode, zonenumber, status, receivedtime, priority, objectdbid) VALUES (1, 1, "
                "1, 0, 'E', '130', '001', 3, GETDATE(), 5, :o)",
                {{"o", object}});
        const qint64 event = StationFixture::scalar(db, "SELECT MAX(id) FROM events").toLongLong();
        // The server from init() runs without a station. It is closed before the new one starts,
        // and the rows above are already in place when that one loads its drivers.
        server.reset();
        server = Start(dir);
        QCOMPARE(server->drivers().drivers().size(), 1);
        QCOMPARE(server->drivers().drivers().first().id, QString("8601"));
        Peer p;
        QVERIFY(p.open(server->port()));
        p.send(Acquire("8601", int(event)).toLatin1());
        QTRY_COMPARE(server->drivers().drivers().first().eventId, event);
        p.send(QStringLiteral("SetObjectCoords_%1").arg(event).toLatin1());
        QTRY_COMPARE(server->drivers().coordinateRequests(), QList<qint64>{event});
        const SimulatedDriver d = server->drivers().drivers().first();
        // Polled, because the request may be recorded before the database row is changed.
        QTRY_COMPARE(StationFixture::scalar(db, "SELECT latitude FROM objects WHERE Id = :o",
                                            {{"o", object}})
                         .toDouble(),
                     d.latitude);
        // Read once, without polling, so it counts on longitude being in place as soon as latitude
        // is.
        QCOMPARE(StationFixture::scalar(db, "SELECT longitude FROM objects WHERE Id = :o",
                                        {{"o", object}})
                     .toDouble(),
                 d.longitude);
    }
};

QTEST_MAIN(TestDrivers)
#include "tst_drivers.moc"
