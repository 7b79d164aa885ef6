// Two operators' desks, each a process of its own with its own station connection and server
// link, race to open the same new event 200 times: exactly one holds it each time, and no
// event is ever left taken without a holder.
#include "DeskProcess.h"
#include "EventOpener.h"
#include "MonitoringServer.h"
#include "RoadFixture.h"

#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// One race client and the lines it has answered, in order.
struct RaceClient : DeskProcess {
    RaceClient(const QString& path, quint16 port, int userId, const QString& userName)
        : DeskProcess(QStringLiteral(ORVEX_RACE_CLIENT), path, port, userId, userName) {}
    QString Take() { return Lines.isEmpty() ? QString() : Lines.takeFirst(); }

};

// Runs the event loop (the in-process server answers meanwhile) until every client has a line.
bool AwaitLines(const QList<RaceClient*>& clients, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        bool all = true;
        for (RaceClient* c : clients)
            all = all && !c->Lines.isEmpty();
        if (all)
            return true;
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        for (RaceClient* c : clients)
            QObject::connect(&c->Process, &QProcess::readyReadStandardOutput, &loop,
                             &QEventLoop::quit);
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

class TestRoadProcessRace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void race_data();
    void race();

private:
    StationFixture fixture;
};

void TestRoadProcessRace::race_data() {
    QTest::addColumn<bool>("single");
    // True: the server's read table answers (the first to ask may read); false: the server
    // lets both through, so only the database stands between them.
    QTest::addColumn<bool>("serverArbitrates");
    QTest::addColumn<int>("rounds");
    QTest::newRow("whole object, both approved by the server") << false << false << 200;
    QTest::newRow("single event, both approved by the server") << true << false << 200;
    // The protocol's own arbitration; the database is not reached by the loser here.
    QTest::newRow("whole object, the server's read table") << false << true << 50;
}

void TestRoadProcessRace::race() {
    QFETCH(bool, single);
    QFETCH(bool, serverArbitrates);
    QFETCH(int, rounds);
    const QString path = fixture.copy();

    // The station: no other events, a second operator, the locking mode, 200 new events of
    // one object, oldest first in the new list.
    sql::Connection db = StationFixture::open(path, QStringLiteral("referee"));
    db.exec(QStringLiteral("DELETE FROM eventsnotes"));
    db.exec(QStringLiteral("DELETE FROM events"));
    db.exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                           "usergroup) VALUES ('Antra', 'Operatorė', 'operator2', 'x', 1)"));
    const int secondId =
        Count(db, QStringLiteral("SELECT id FROM users WHERE username = 'operator2'"));
    db.exec(QStringLiteral("UPDATE variables SET text = :mode WHERE title = 'lockSingleEvent'"),
            {{"mode", single ? QStringLiteral("1") : QStringLiteral("0")}});
    const QDateTime start = QDateTime::currentDateTime().addSecs(-rounds - 60);
    QList<qint64> ids;
    db.exec(QStringLiteral("BEGIN TRANSACTION"));
    for (int i = 0; i < rounds; ++i) {
        db.exec(QStringLiteral(
                    "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                    "eventcode, zonenumber, status, receivedtime, priority, lockedby, eventname) "
                    "VALUES (1, 1, 9001, 0, 'E', '130', '001', 0, :at, 5, 0, 'Race alarm')"),
                {{"at", start.addSecs(i)}});
    }
    db.exec(QStringLiteral("COMMIT TRANSACTION"));
    const sql::ResultSet listed = db.queryFirst(QStringLiteral("SELECT id FROM events ORDER BY id"));
    for (const sql::ResultSet::Row row : listed.rows())
        ids << row.value(0).toLongLong();
    QCOMPARE(ids.size(), rounds);

    monitoring_server::Options o;
    o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
    monitoring_server::Server server(o);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    if (!serverArbitrates)
        server.faults.canReadAnswer = QStringLiteral("Yes");

    RaceClient first(path, server.port(), 2, QStringLiteral("operator"));
    RaceClient second(path, server.port(), secondId, QStringLiteral("operator2"));
    const QList<RaceClient*> both{&first, &second};
    QVERIFY2(AwaitLines(both), "the race clients did not start");
    QCOMPARE(first.Take(), QStringLiteral("ready"));
    QCOMPARE(second.Take(), QStringLiteral("ready"));

    // The loser's answer: refused by the server, or (both approved) by the database.
    const QString lost =
        QString::number(int(serverArbitrates ? TOpenResult::Refused : TOpenResult::NotTaken));
    QHash<qint64, RaceClient*> holders;
    for (int round = 0; round < rounds; ++round) {
        const QString id = QString::number(ids[round]);
        // Both desks show the event in their new list ...
        for (RaceClient* c : both)
            c->Send(QStringLiteral("see ") + id);
        QVERIFY2(AwaitLines(both), qPrintable(QStringLiteral("round %1: no list").arg(round)));
        for (RaceClient* c : both)
            QCOMPARE(c->Take(), QStringLiteral("seen ") + id);
        // ... and both operators press Enter at once.
        for (RaceClient* c : both)
            c->Send(QStringLiteral("go ") + id);
        QVERIFY2(AwaitLines(both), qPrintable(QStringLiteral("round %1: no answer").arg(round)));
        const QString answers[2] = {first.Take(), second.Take()};
        const int took = int(answers[0] == QLatin1String("took ") + id) +
                         int(answers[1] == QLatin1String("took ") + id);
        QVERIFY2(took == 1, qPrintable(QStringLiteral("round %1: %2 holders (%3 / %4)")
                                           .arg(round)
                                           .arg(took)
                                           .arg(answers[0], answers[1])));
        RaceClient* winner = answers[0].startsWith(QLatin1String("took")) ? &first : &second;
        const QString loser = answers[winner == &first ? 1 : 0];
        QCOMPARE(loser, QStringLiteral("refused %1 %2").arg(id, lost));
        const sql::ResultSet row =
            db.queryFirst(QStringLiteral("SELECT status, lockedby FROM events WHERE id = :id"),
                          {{"id", ids[round]}});
        QCOMPARE(row.value(0, 0).toInt(), 3);
        QCOMPARE(row.value(0, 1).toLongLong(), winner->UserId);
        holders.insert(ids[round], winner);
        // Whole-object locking: the holder finishes it, so the next event of the object is
        // free for both again. Single-event locking: it stays taken while the others race.
        if (!single) {
            winner->Send(QStringLiteral("finish ") + id);
            QVERIFY(AwaitLines({winner}));
            QCOMPARE(winner->Take(), QStringLiteral("finished ") + id);
        }
    }

    qInfo("%s won %d rounds, %s %d", qPrintable(first.UserName),
          int(std::count(holders.cbegin(), holders.cend(), &first)), qPrintable(second.UserName),
          int(std::count(holders.cbegin(), holders.cend(), &second)));
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM events WHERE status = 3 AND lockedby = 0"), 0);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM events WHERE status = 0"), 0);
    for (qint64 id : ids) {
        RaceClient* holder = holders.value(id);
        if (single) {
            // Later takes left every earlier holder in place.
            QCOMPARE(Count(db, "SELECT lockedby FROM events WHERE id = :id AND status = 3",
                           {{"id", id}}),
                     holder->UserId);
        } else {
            QCOMPARE(StationFixture::scalar(
                         db,
                         QStringLiteral("SELECT closedby FROM nedu_archive.dbo.events "
                                        "WHERE id = :id AND status = 2"),
                         {{"id", id}})
                         .toString(),
                     holder->UserName);
        }
    }
}

QTEST_GUILESS_MAIN(TestRoadProcessRace)
#include "tst_RoadProcessRace.moc"
