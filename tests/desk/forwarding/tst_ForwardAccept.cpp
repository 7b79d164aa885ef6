// Accepting a forward or a request moves the events to their new holder only from the
// operator who gives them: whole-object and single-event locking, a late or forged line, a
// request while the open event cannot go back, and lines whose ids this station does not know.
#include "ConnectionsModule.h"
#include "Options.h"
#include "ProgramLogLines.h"
#include "RoadFixture.h"
#include "Session.h"

#include <QtTest>

namespace {
// The desk's part: Repeat of the open event, answered as the row says.
struct FakeDesk : IForwardAcceptance {
    bool CanRepeat = true;
    QStringList Asked;
    bool RepeatOpenEvent(const QString& eventId, const QString& objectNumber) override {
        Asked << eventId + u'|' + objectNumber;
        return CanRepeat;
    }
};
} // namespace

class TestForwardAccept : public QObject {
    Q_OBJECT
    StationFixture fixture;

private slots:
    void initTestCase() { fixture.create(); }

    void locksMoveOnlyFromTheGiver_data();
    void locksMoveOnlyFromTheGiver();
    void badLinesMoveNothing_data();
    void badLinesMoveNothing();
    void acceptBeforeTheGiversRepeat_data();
    void acceptBeforeTheGiversRepeat();
};

void TestForwardAccept::locksMoveOnlyFromTheGiver_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sender"); // the line's sender: "giver", "taker" or "fourth"
    QTest::addColumn<bool>("canRepeat");
    QTest::addColumn<int>("result");
    // Holders after the accept, of X (the asked event), Y (X's other subgroup), Z (X's object,
    // held by the third operator) and W (another object of the giver): g giver, t taker,
    // h third.
    QTest::addColumn<QString>("holders");
    const int accepted = int(TForwardAcceptResult::Accepted);
    QTest::newRow("whole object, forward") << false << "forwarding" << "giver" << true << accepted
                                           << "tthg";
    QTest::newRow("single event, forward") << true << "forwarding" << "giver" << true << accepted
                                           << "tghg";
    QTest::newRow("whole object, request") << false << "requesting" << "taker" << true << accepted
                                           << "tthg";
    QTest::newRow("single event, request") << true << "requesting" << "taker" << true << accepted
                                           << "tghg";
    // A fourth operator "forwards" the object's events: he holds none of them, nothing moves.
    QTest::newRow("forged forward") << false << "forwarding" << "fourth" << true << accepted
                                    << "ggh" "g";
    QTest::newRow("request while Repeat is impossible")
        << false << "requesting" << "taker" << false << int(TForwardAcceptResult::Refused)
        << "ggh" "g";
}

void TestForwardAccept::locksMoveOnlyFromTheGiver() {
    QFETCH(bool, single);
    QFETCH(QString, kind);
    QFETCH(QString, sender);
    QFETCH(bool, canRepeat);
    QFETCH(int, result);
    QFETCH(QString, holders);

    RoadDesk desk(fixture.copy());
    const qint64 giver = StationFixture::addUser(desk.Db, "giver");
    const qint64 taker = StationFixture::addUser(desk.Db, "taker");
    const qint64 third = StationFixture::addUser(desk.Db, "third");
    const qint64 fourth = StationFixture::addUser(desk.Db, "fourth");
    const qint64 x = InsertEvent(desk.Db, 1, int(giver), 9001, 0);
    const qint64 y = InsertEvent(desk.Db, 1, int(giver), 9001, 1);
    const qint64 z = InsertEvent(desk.Db, 3, int(third), 9001, 2);
    const qint64 w = InsertEvent(desk.Db, 1, int(giver), 9002, 0);

    const bool request = kind == QLatin1String("requesting");
    // The accepting operator: the taker for a forward, the giver for a request.
    TSession session;
    session.SetUserName(request ? QStringLiteral("giver") : QStringLiteral("taker"));
    session.SetUserId(QString::number(request ? giver : taker));
    QStringList log;
    TProgramLogLines logLines(log);
    TConnectionsModule module(&session);
    module.MSConnection.open(desk.Db.settings());
    FakeDesk fake;
    fake.CanRepeat = canRepeat;
    module.ForwardAcceptance.Connect(&fake);

    const QString senderId = QString::number(sender == "giver"   ? giver
                                             : sender == "taker" ? taker
                                                                 : fourth);
    const TForwardAcceptance a =
        module.AcceptForwardedEvent(sender, request ? senderId : QStringLiteral("0"),
                                    QString::number(x), kind, "1 - 1 - 2329", single);
    QCOMPARE(int(a.Result), result);
    QCOMPARE(fake.Asked, request ? QStringList{QString::number(x) + "|1 - 1 - 2329"}
                                 : QStringList());

    QString shown;
    for (qint64 id : {x, y, z, w}) {
        const qint64 h = Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}});
        shown += h == giver ? u'g' : h == taker ? u't' : h == third ? u'h' : u'?';
    }
    QCOMPARE(shown, holders);
    // Nothing in handling is left without its holder.
    QCOMPARE(Count(desk.Db, "SELECT COUNT(*) FROM events WHERE status = 3 AND lockedby = 0"), 0);

    // The answer goes to the sender only when the accept went through (the link is down here:
    // the log tells what was sent).
    const QString answer = QStringLiteral("ForwardEventAccepted_%1_\"%2\"_%3").arg(sender).arg(x).arg(kind);
    const bool answered = std::any_of(log.cbegin(), log.cend(), [&](const QString& l) {
        return l.contains(answer);
    });
    QCOMPARE(answered, result == int(TForwardAcceptResult::Accepted));
}

void TestForwardAccept::badLinesMoveNothing_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("requester"); // "" the requester's own id
    QTest::addColumn<QString>("eventId");
    QTest::addColumn<QString>("kind");
    QTest::newRow("unknown sender") << "nobody" << "0" << "X" << "forwarding";
    QTest::newRow("request for another user's id") << "taker" << "third" << "X" << "requesting";
    QTest::newRow("event id not a number") << "giver" << "0" << "12; DROP TABLE events" << "forwarding";
    QTest::newRow("unknown kind") << "giver" << "0" << "X" << "stealing";
    QTest::newRow("forward naming a new holder") << "giver" << "third" << "X" << "forwarding";
}

void TestForwardAccept::badLinesMoveNothing() {
    QFETCH(QString, sender);
    QFETCH(QString, requester);
    QFETCH(QString, eventId);
    QFETCH(QString, kind);
    RoadDesk desk(fixture.copy());
    const qint64 giver = StationFixture::addUser(desk.Db, "giver");
    const qint64 taker = StationFixture::addUser(desk.Db, "taker");
    const qint64 third = StationFixture::addUser(desk.Db, "third");
    const qint64 x = InsertEvent(desk.Db, 1, int(giver), 9001, 0);
    TSession session;
    session.SetUserName(QStringLiteral("giver"));
    session.SetUserId(QString::number(giver));
    TConnectionsModule module(&session);
    module.MSConnection.open(desk.Db.settings());
    FakeDesk fake;
    module.ForwardAcceptance.Connect(&fake);
    if (requester == "third")
        requester = QString::number(third);
    if (eventId == "X")
        eventId = QString::number(x);
    Q_UNUSED(taker)
    const TForwardAcceptance a =
        module.AcceptForwardedEvent(sender, requester, eventId, kind, "1 - 1 - 2329", false);
    QCOMPARE(int(a.Result), int(TForwardAcceptResult::Invalid));
    QVERIFY(fake.Asked.isEmpty());
    QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", x}}), int(giver));
}

void TestForwardAccept::acceptBeforeTheGiversRepeat_data() {
    QTest::addColumn<bool>("single");
    QTest::newRow("whole object") << false;
    QTest::newRow("single event") << true;
}

// The giver repeats the forwarded event once the acknowledgement is in; on a busy desk the
// taker's yes can come first, while the event is still in handling on the giver's card.
void TestForwardAccept::acceptBeforeTheGiversRepeat() {
    QFETCH(bool, single);
    RoadDesk desk(fixture.copy());
    const qint64 giver = StationFixture::addUser(desk.Db, "giver");
    const qint64 taker = StationFixture::addUser(desk.Db, "taker");
    const qint64 x = InsertEvent(desk.Db, 3, int(giver), 9001, 0);
    const qint64 y = InsertEvent(desk.Db, 1, int(giver), 9001, 1);
    desk.Single = single;
    TSession session;
    session.SetUserName(QStringLiteral("taker"));
    session.SetUserId(QString::number(taker));
    TConnectionsModule module(&session);
    module.MSConnection.open(desk.Db.settings());

    const TForwardAcceptance a = module.AcceptForwardedEvent("giver", "0", QString::number(x),
                                                             "forwarding", "1 - 1 - 2329", single);
    QCOMPARE(int(a.Result), int(TForwardAcceptResult::Accepted));
    const auto state = [&](qint64 id) {
        return QStringLiteral("%1/%2")
            .arg(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", id}}))
            .arg(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}));
    };
    const QString handedOver = QStringLiteral("1/%1").arg(taker);
    QCOMPARE(state(x), handedOver);

    // The giver's Repeat comes late: the event is no longer his and stays as the taker has it.
    desk.UserId = int(giver);
    desk.UserName = QStringLiteral("giver");
    QCOMPARE(int(desk.Changer.SetEventStatus(QString::number(x), esRepeated, rlNew | rlActive)),
             int(TStatusResult::NotAvailable));
    QCOMPARE(state(x), handedOver);
    QCOMPARE(state(y), single ? QStringLiteral("1/%1").arg(giver) : handedOver);

    // The taker opens it as any event of his.
    desk.UserId = int(taker);
    desk.UserName = QStringLiteral("taker");
    QCOMPARE(int(desk.Changer.SetEventStatus(QString::number(x), esTaken, rlNew | rlActive)),
             int(TStatusResult::Ok));
    QCOMPARE(state(x), QStringLiteral("3/%1").arg(taker));
}

QTEST_GUILESS_MAIN(TestForwardAccept)
#include "tst_ForwardAccept.moc"
