// Two operators, each with his main window in a process of his own, forward and request events
// through the monitoring-server stand-in, which relays their conversation. Every row ends with
// no event held by two operators and none in handling without its holder; a third operator's
// events never move.
#include "DeskProcess.h"
#include "MonitoringServer.h"
#include "RoadFixture.h"

#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// How long a line may take on a loaded machine; a row that passes never waits it out.
constexpr int Patience = 15000;

// One operator's desk process and the lines it has written, in order.
struct Client : DeskProcess {
    Client(const QString& path, quint16 port, qint64 userId, const QString& userName)
        : DeskProcess(QStringLiteral(ORVEX_FORWARD_CLIENT), path, port, userId, userName) {}
    // The first line that starts with prefix, taken out; empty after the time ran out.
    QString Await(const QString& prefix, int timeoutMs = Patience) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (qsizetype i = 0; i < Lines.size(); ++i)
                    if (Lines[i].startsWith(prefix)) {
                        found = Lines.takeAt(i);
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    // An answer can take a while: the desk tries an opening again for up to 12 s.
    QString Ask(const QString& command, const QString& answer) {
        Send(command);
        return Await(answer + u' ', 12000 + Patience);
    }
    // "state <shown> <notices> <asking> <queued>" until it is want, or the last one.
    QString StateUntil(const QString& want, int timeoutMs = Patience) {
        QString last;
        (void)QTest::qWaitFor(
            [&] {
                last = Ask(QStringLiteral("state"), QStringLiteral("state"));
                return last == want;
            },
            timeoutMs);
        return last;
    }
    // What the operator was told ("message <text>").
    QStringList Messages() const {
        QStringList m;
        for (const QString& l : Lines)
            if (l.startsWith(QLatin1String("message ")))
                m << l.mid(8);
        return m;
    }

};

} // namespace

class TestForwardTwoClients : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void conversation_data();
    void conversation();

private:
    StationFixture fixture;
};

void TestForwardTwoClients::conversation_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("scenario");
    const QStringList scenarios{
        "forward accepted",   "forward declined",   "forward cancelled",
        "no acknowledgement", "forward to oneself", "forward to an ineligible user",
        "request accepted",   "request declined",   "late accept, a third operator holds them",
        "notes from others"};
    for (bool single : {false, true})
        for (const QString& s : scenarios)
            QTest::addRow("%s, %s", single ? "single event" : "whole object", qPrintable(s))
                << single << s;
    // A peer's request in the name of an operator who is logged in nowhere.
    for (bool single : {false, true})
        QTest::addRow("%s, request in the name of an operator who is not there",
                      single ? "single event" : "whole object")
            << single << QStringLiteral("request in the name of an operator who is not there");
}

void TestForwardTwoClients::conversation() {
    QFETCH(bool, single);
    QFETCH(QString, scenario);

    const QString dir = fixture.copy();
    sql::Connection db = StationFixture::open(dir, QStringLiteral("test"));
    db.exec(QStringLiteral("UPDATE variables SET text = :mode WHERE title = 'lockSingleEvent'"),
            {{"mode", single ? "1" : "0"}});
    const qint64 operatorId =
        StationFixture::scalar(db,
                               QStringLiteral("SELECT id FROM users WHERE username = 'operator'"))
            .toLongLong();
    const qint64 jonasId = StationFixture::addUser(db, QStringLiteral("jonas"));
    const qint64 thirdId = StationFixture::addUser(db, QStringLiteral("third"));
    // The station's own events are left out of the cards' check.
    const qint64 last =
        StationFixture::scalar(db, QStringLiteral("SELECT ISNULL(MAX(id), 0) FROM events"))
            .toLongLong();
    // X: a new event; Y: an active one of X's other subgroup; Z: the third operator's event in
    // handling (of the same object under single-event locking, of another object else).
    const qint64 x = InsertEvent(db, 0, 0, 9001, 0);
    const qint64 y = InsertEvent(db, 1, 0, 9001, 1);
    const qint64 z = InsertEvent(db, 3, int(thirdId), single ? 9001 : 9002, 2);
    const QString X = QString::number(x);

    monitoring_server::Options o;
    o.address = QHostAddress::LocalHost;
    o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
    o.stationDir = dir;
    monitoring_server::Server server(o);
    QVERIFY(server.start());

    Client a(dir, server.port(), operatorId, QStringLiteral("operator"));
    Client b(dir, server.port(), jonasId, QStringLiteral("jonas"));
    QVERIFY2(!a.Await(QStringLiteral("ready"), 2 * Patience).isEmpty(),
             "the giver's desk did not start");
    QVERIFY2(!b.Await(QStringLiteral("ready"), 2 * Patience).isEmpty(),
             "the taker's desk did not start");

    const auto holder = [&](qint64 id) {
        return qint64(Count(db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}));
    };

    // The giver opens X.
    QCOMPARE(a.Ask("open " + X, "open"), QStringLiteral("open %1 0 %1").arg(X));
    QCOMPARE(holder(x), operatorId);

    if (scenario == "forward accepted") {
        // The receiver answers only once the giver's forward has returned with its notice: an
        // answer at once races the giver's wait for the server's acknowledgement, and one read
        // in that wait rightly leaves the notice out ("forward - 0"), the order tst_RoadWindow
        // drives on its own. Held first, each row has one order.
        b.Send("question hold");
        a.Send("chooser jonas");
        // The giver's card is empty at once; the notice waits for the answer.
        QCOMPARE(a.Ask("forward", "forward"), QStringLiteral("forward - 1"));
        QCOMPARE(b.StateUntil("state - 0 1 0"), QStringLiteral("state - 0 1 0"));
        b.Send("question yes");
        QVERIFY(!b.Await("asked").isEmpty());
        QCOMPARE(a.StateUntil("state - 0 0 0"), QStringLiteral("state - 0 0 0"));
        QCOMPARE(holder(x), jonasId);
        if (!single)
            QCOMPARE(holder(y), jonasId);
        // The receiver holds the event and opens it.
        QCOMPARE(b.Ask("open " + X, "open"), QStringLiteral("open %1 0 %1").arg(X));
        QCOMPARE(holder(x), jonasId);
    } else if (scenario == "forward declined") {
        // Answered once the notice is up, as above.
        b.Send("question hold");
        a.Send("chooser jonas");
        QCOMPARE(a.Ask("forward", "forward"), QStringLiteral("forward - 1"));
        QCOMPARE(b.StateUntil("state - 0 1 0"), QStringLiteral("state - 0 1 0"));
        b.Send("question no");
        QVERIFY(!b.Await("asked").isEmpty());
        QCOMPARE(a.StateUntil("state - 0 0 0"), QStringLiteral("state - 0 0 0"));
        QCOMPARE(a.Messages(), QStringList{"UserCanceledForward"});
        QVERIFY(holder(x) != jonasId);
        if (single)
            QCOMPARE(holder(x), 0);
        // The giver may take it again.
        QCOMPARE(a.Ask("open " + X, "open"), QStringLiteral("open %1 0 %1").arg(X));
    } else if (scenario == "forward cancelled") {
        b.Send("question hold");
        a.Send("chooser jonas");
        QCOMPARE(a.Ask("forward", "forward"), QStringLiteral("forward - 1"));
        QCOMPARE(b.StateUntil("state - 0 1 0"), QStringLiteral("state - 0 1 0"));
        // Under single-event locking the forwarder keeps the event meanwhile.
        if (single)
            QCOMPARE(holder(x), operatorId);
        QCOMPARE(a.Ask("cancel", "cancel"), QStringLiteral("cancel 0"));
        // The question on the receiver's screen closes without an answer.
        QCOMPARE(b.StateUntil("state - 0 0 0"), QStringLiteral("state - 0 0 0"));
        QVERIFY(holder(x) != jonasId);
        if (single)
            QCOMPARE(holder(x), 0);
        QVERIFY(b.Messages().isEmpty());
        QVERIFY(a.Messages().isEmpty());
    } else if (scenario == "no acknowledgement") {
        server.faults.relayForwarding = false;
        a.Send("chooser jonas");
        // Nothing changes: the card keeps the event, no notice.
        QCOMPARE(a.Ask("forward", "forward"), QStringLiteral("forward %1 0").arg(X));
        QCOMPARE(a.Messages(), QStringList{"CantForwardEvent"});
        QCOMPARE(holder(x), operatorId);
    } else if (scenario == "forward to oneself" || scenario == "forward to an ineligible user") {
        const bool self = scenario == "forward to oneself";
        // The administrator is connected, but belongs to no group that receives events.
        QTcpSocket admin;
        admin.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(admin.waitForConnected(2000));
        admin.write("CheckIfConnectedadministrator_0\r\n");
        QByteArray answered;
        QTRY_VERIFY((answered += admin.readAll()).contains("CanLoginYes"));
        a.Send(self ? "chooser operator" : "chooser administrator");
        QCOMPARE(a.Ask("forward", "forward"), QStringLiteral("forward %1 0").arg(X));
        QCOMPARE(a.Messages(),
                 QStringList{self ? "CannotForwardToSelf" : "ObjectGroupNotInSelectedUser"});
        QCOMPARE(holder(x), operatorId);
    } else if (scenario == "request accepted" || scenario == "request declined") {
        const bool yes = scenario == "request accepted";
        a.Send(yes ? "question yes" : "question no");
        b.Send("request yes");
        // X is held by the giver: the taker's opening asks him for it.
        QCOMPARE(b.Ask("open " + X, "open"), QStringLiteral("open %1 4 -").arg(X));
        QVERIFY(!b.Await("requesting").isEmpty());
        QVERIFY(!a.Await("asked").isEmpty());
        QCOMPARE(b.StateUntil("state - 0 0 0"), QStringLiteral("state - 0 0 0"));
        if (yes) {
            // The holder's card gave the event back; it is the requester's now.
            QCOMPARE(a.StateUntil("state - 0 0 0"), QStringLiteral("state - 0 0 0"));
            QCOMPARE(holder(x), jonasId);
            if (!single)
                QCOMPARE(holder(y), jonasId);
            QVERIFY(b.Messages().isEmpty());
            QCOMPARE(b.Ask("open " + X, "open"), QStringLiteral("open %1 0 %1").arg(X));
        } else {
            QCOMPARE(b.Messages(), QStringList{"UserCanceledEventRequest"});
            QCOMPARE(a.StateUntil(QStringLiteral("state %1 0 0 0").arg(X)),
                     QStringLiteral("state %1 0 0 0").arg(X));
            QCOMPARE(holder(x), operatorId);
        }
    } else if (scenario == "late accept, a third operator holds them") {
        b.Send("question hold");
        a.Send("chooser jonas");
        QCOMPARE(a.Ask("forward", "forward"), QStringLiteral("forward - 1"));
        QCOMPARE(b.StateUntil("state - 0 1 0"), QStringLiteral("state - 0 1 0"));
        // Meanwhile the third operator came to hold the object's events (the giver's cancel
        // was lost); the receiver's Yes comes late.
        db.exec(QStringLiteral("UPDATE events SET lockedby = :third WHERE id IN (:x, :y)"),
                {{"third", thirdId}, {"x", x}, {"y", y}});
        b.Send("question yes");
        QCOMPARE(b.StateUntil("state - 0 0 0"), QStringLiteral("state - 0 0 0"));
        QCOMPARE(b.Messages(), QStringList{"ForwardedEventsGone"});
        QCOMPARE(holder(x), thirdId);
        QCOMPARE(holder(y), thirdId);
    } else if (scenario == "notes from others") {
        // The taker writes a note on X from the request dialog; at nearly the same moment the
        // third operator's client tells of his note on Y.
        QTcpSocket third;
        third.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(third.waitForConnected(2000));
        third.write("CheckIfConnectedthird_0\r\n");
        QByteArray answered;
        QTRY_VERIFY((answered += third.readAll()).contains("CanLoginYes"));
        b.Send("request note Keys are with the neighbour");
        b.Send("open " + X);
        db.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, note, UserName) "
                               "VALUES (:y, 'Guard on his way', 'third')"),
                {{"y", y}});
        third.write(QStringLiteral("EventNoteAdded_operator_%1\r\n").arg(y).toLatin1());
        QVERIFY(third.waitForBytesWritten(2000));
        QCOMPARE(b.Await("open"), QStringLiteral("open %1 4 -").arg(X));
        QCOMPARE(b.Await("noted"), QStringLiteral("noted 1"));
        const auto notes = [&](int count) {
            QString last;
            // The last answer tells whether it came.
            (void)QTest::qWaitFor(
                [&] {
                    last = a.Ask("notes", "notes");
                    return last.startsWith(QStringLiteral("notes %1 ").arg(count));
                },
                Patience);
            QStringList texts = last.section(u' ', 2).split(u'|');
            texts.sort();
            return texts;
        };
        QCOMPARE(notes(2), (QStringList{"Guard on his way", "Keys are with the neighbour"}));
        // A second note on X: listed once, and nothing listed twice.
        b.Send("request note Alarm confirmed");
        QCOMPARE(b.Ask("open " + X, "open"), QStringLiteral("open %1 4 -").arg(X));
        QCOMPARE(notes(3), (QStringList{"Alarm confirmed", "Guard on his way",
                                        "Keys are with the neighbour"}));
        QCOMPARE(holder(x), operatorId);
        QVERIFY(b.Messages().isEmpty());
    } else if (scenario == "request in the name of an operator who is not there") {
        // A peer logged in as the third operator asks for X in the administrator's name; the
        // administrator is logged in nowhere, and a server that does not check the name relays
        // the question to the holder, who says Yes.
        server.faults.relayAnySender = true;
        const qint64 adminId =
            StationFixture::scalar(
                db, QStringLiteral("SELECT id FROM users WHERE username = 'administrator'"))
                .toLongLong();
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(peer.waitForConnected(2000));
        peer.write("CheckIfConnectedthird_0\r\n");
        QByteArray answered;
        QTRY_VERIFY((answered += peer.readAll()).contains("CanLoginYes"));
        a.Send("question yes");
        peer.write(QStringLiteral("SendingUserName_administrator_0\r\nForwardEvent_administrator_"
                                  "operator_\"1 - 1 - 2329\"_\"E 130 001\"_requesting_%1_%2\r\n")
                       .arg(adminId)
                       .arg(X)
                       .toLatin1());
        QVERIFY(!a.Await("asked").isEmpty());
        // Refused and told: the event stays on the holder's card, held by him.
        QVERIFY(QTest::qWaitFor([&] { return !a.Messages().isEmpty(); }, 10000));
        QCOMPARE(a.Messages(), QStringList{"RequesterNotConnected"});
        QCOMPARE(a.StateUntil(QStringLiteral("state %1 0 0 0").arg(X)),
                 QStringLiteral("state %1 0 0 0").arg(X));
        QCOMPARE(holder(x), operatorId);
        QVERIFY(holder(y) != adminId);
    } else {
        QFAIL("unknown scenario");
    }

    // After every row: the third operator's event stayed his; nothing in handling lacks its
    // holder; every event in handling is on its holder's card, and on nobody else's.
    QCOMPARE(holder(z), thirdId);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM events WHERE status = 3 AND lockedby = 0"), 0);
    const QString shownA = a.Ask("state", "state").section(u' ', 1, 1);
    const QString shownB = b.Ask("state", "state").section(u' ', 1, 1);
    QVERIFY(shownA == QLatin1String("-") || shownA != shownB);
    const sql::ResultSet taken = db.queryFirst(
        QStringLiteral("SELECT id, lockedby FROM events WHERE status = 3 AND id > :last AND "
                       "id <> :z"),
        {{"z", z}, {"last", last}});
    for (int r = 0; r < taken.rowCount(); ++r) {
        const QString id = taken.value(r, 0).toString();
        const qint64 by = taken.value(r, 1).toLongLong();
        QVERIFY2(
            (by == operatorId && shownA == id) || (by == jonasId && shownB == id),
            qPrintable(QStringLiteral("event %1 in handling by %2 on no card").arg(id).arg(by)));
    }
    if (shownA != QLatin1String("-"))
        QCOMPARE(holder(shownA.toLongLong()), operatorId);
    if (shownB != QLatin1String("-"))
        QCOMPARE(holder(shownB.toLongLong()), jonasId);
}

QTEST_GUILESS_MAIN(TestForwardTwoClients)
#include "tst_ForwardTwoClients.moc"
