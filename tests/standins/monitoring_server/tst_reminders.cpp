// Reminders: an event finished with a reminder comes back from the monitoring-server stand-in
// at its time, as a new reminded event of the live list, followed by "Refresh0".
#include "DeskStatements.h"
#include "MonitoringServer.h"
#include "Peer.h"
#include "StationFixture.h"

#include <QtTest>

using monitoring_server::Server;
using namespace deskstatements;

namespace {

// The columns a reminded event carries over from its archived row.
const QStringList copied{"receivernr",        "linenr",     "objectnr",       "groupnr",
                         "clasificator",      "eventcode",  "zonenumber",     "priority",
                         "receivername",      "linename",   "retranslator",   "receivedlevel",
                         "retranslatorlevel", "reactionid", "reactiontype",   "eventsource",
                         "eventname",         "ObjectName", "eventdescid",    "objectdbid",
                         "relationid",        "repeated",   "RemindFromTime", "RemindAtTime"};

QString q(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT
    StationFixture fixture;
    qint64 clock = 0; // the server's clock when a test sets it (Unix seconds)

    std::unique_ptr<Server> startServer(const QString& dir, bool realClock) {
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = dir;
        auto server = std::make_unique<Server>(o);
        if (!realClock)
            server->time().unixNow = [this] { return clock; };
        QString error;
        if (!server->start(&error))
            qWarning("%s", qPrintable(error));
        return server;
    }

    // The client's take and its Finish with a reminder: the reminder columns, the move to the
    // archive with the event's notes, then the confirmed "AddToRemindersList_".
    static void finishWithReminder(sql::Connection& db, qint64 id, const QDateTime& at) {
        db.exec(q(setStatus),
                {{"status", 3}, {"username", "administrator"}, {"uid", 1}, {"id", id}});
        db.exec(QStringLiteral("UPDATE events SET remindattime = :at, Reminder = 'Yes', "
                               "Remind = 'Yes', RemindFromTime = GETDATE(), "
                               "addedtoarchivetime = GETDATE(), selectable = 1 WHERE id = :id"),
                {{"at", at}, {"id", id}});
        db.runScript(q(moveStart));
        db.exec(q(moveEvent), {{"id", id}, {"status", 2}, {"closedby", "administrator"}});
        db.exec(q(moveCommit));
        db.runScript(q(moveEnd));
    }

    static int reminded(sql::Connection& db) {
        return StationFixture::scalar(db, QStringLiteral("SELECT COUNT(*) FROM events WHERE "
                                                         "status = 0 AND Reminder = 'Yes'"))
            .toInt();
    }

private slots:
    void initTestCase() { fixture.create(); }

    void comesBackAtItsTime_data() {
        QTest::addColumn<QString>("code");      // of the new event finished with a reminder
        QTest::addColumn<int>("override");      // reminder reaction of the station, 0 none
        QTest::addColumn<bool>("restart");      // the stand-in restarts in between
        QTest::addColumn<bool>("realClock");    // the server's own clock, one second ahead
        QTest::addColumn<QString>("playsound"); // of the event that comes back
        QTest::newRow("after 1 h 30 min") << "130" << 0 << false << false << "Yes";
        QTest::newRow("station's reminder reaction is silent")
            << "130" << 4 << false << false << "No";
        QTest::newRow("station's reminder reaction sounds for a silent event")
            << "602" << 2 << false << false << "Yes";
        QTest::newRow("registered before a restart") << "110" << 0 << true << false << "Yes";
        QTest::newRow("by the server's own clock") << "120" << 0 << false << true << "Yes";
    }

    void comesBackAtItsTime() {
        QFETCH(QString, code);
        QFETCH(int, override);
        QFETCH(bool, restart);
        QFETCH(bool, realClock);
        QFETCH(QString, playsound);
        const QString dir = fixture.copy();
        sql::Connection db = StationFixture::open(dir);
        if (override > 0)
            db.exec(QStringLiteral("UPDATE variables SET text = 'Yes', val1 = :r WHERE title = "
                                   "'reminderReactionOverride'"),
                    {{"r", QString::number(override)}});
        const qint64 id =
            StationFixture::scalar(db,
                                   QStringLiteral("SELECT MIN(id) FROM events WHERE status = 0 "
                                                  "AND eventcode = :code AND objectdbid > 0"),
                                   {{"code", code}})
                .toLongLong();
        QVERIFY(id > 0);

        clock = QDateTime::currentSecsSinceEpoch();
        std::unique_ptr<Server> server = startServer(dir, realClock);
        auto peer = std::make_unique<Peer>();
        QVERIFY(peer->open(server->port()));
        const QDateTime now = server->time().currentDateTime();
        const QDateTime at = realClock ? now.addSecs(1) : now.addSecs(90 * 60);
        finishWithReminder(db, id, at);
        // The client resends a confirmed command until it is answered: both are answered,
        // the event comes back once.
        peer->send("AddToRemindersList_000001" + QByteArray::number(id));
        peer->send("AddToRemindersList_000002" + QByteArray::number(id));
        QTRY_COMPARE(peer->lines(),
                     (QStringList{"AddToRemindersList_000001OK", "AddToRemindersList_000002OK"}));
        peer->clear();
        if (restart) {
            server.reset();
            server = startServer(dir, realClock);
            peer = std::make_unique<Peer>();
            QVERIFY(peer->open(server->port()));
            QTRY_COMPARE(server->clientCount(), 1);
        }
        if (!realClock) {
            QTest::qWait(300);
            QCOMPARE(reminded(db), 0); // not before its time
            clock += 90 * 60;
        }
        QTRY_COMPARE_WITH_TIMEOUT(reminded(db), 1, 5000);
        QTRY_COMPARE(peer->lines(), QStringList{"Refresh0"});

        // The archived event copied back as a new event, marked as a reminder whose reminder
        // is served, with the delay it had.
        const sql::ResultSet back = db.queryFirst(
            QStringLiteral("SELECT id, status, lockedby, selectable, reactedtime, reactedby, "
                           "Reminder, Remind, RemindInHours, RemindInMinutes, action, "
                           "playsound, receivedtime, addedtoarchivetime, %1 FROM events WHERE "
                           "status = 0 AND Reminder = 'Yes'")
                .arg(copied.join(QStringLiteral(", "))));
        const sql::ResultSet archived = db.queryFirst(
            QStringLiteral("SELECT Reminder, Remind, %1 FROM nedu_archive.dbo.events WHERE id = "
                           ":id")
                .arg(copied.join(QStringLiteral(", "))),
            {{"id", id}});
        QCOMPARE(archived.rowCount(), 1);
        const qint64 newId = back.value(0, 0).toLongLong();
        QVERIFY(newId > id);
        QCOMPARE(back.value(0, "status").toInt(), 0);
        QCOMPARE(back.value(0, "lockedby").toInt(), 0);
        QCOMPARE(back.value(0, "selectable").toInt(), 0);
        QVERIFY(back.value(0, "reactedtime").isNull());
        QVERIFY(back.value(0, "reactedby").isNull());
        QVERIFY(back.value(0, "action").isNull());
        QVERIFY(back.value(0, "addedtoarchivetime").isNull());
        QCOMPARE(back.value(0, "Reminder").toString().trimmed(), QStringLiteral("Yes"));
        QCOMPARE(back.value(0, "Remind").toString().trimmed(), QStringLiteral("No"));
        QCOMPARE(back.value(0, "RemindInHours").toInt(), realClock ? 0 : 1);
        QCOMPARE(back.value(0, "RemindInMinutes").toInt(), realClock ? 0 : 30);
        QCOMPARE(back.value(0, "playsound").toString().trimmed(), playsound);
        const QDateTime received = sql::ResultSet::toDateTime(back.value(0, "receivedtime"));
        QVERIFY2(qAbs(received.secsTo(server->time().currentDateTime())) <= 5,
                 qPrintable(received.toString()));
        for (const QString& column : copied)
            QVERIFY2(back.value(0, column) == archived.value(0, column), qPrintable(column));
        QCOMPARE(sql::ResultSet::toDateTime(back.value(0, "RemindAtTime")).toSecsSinceEpoch(),
                 at.toSecsSinceEpoch());
        // The archive keeps the event as finished with a reminder, no longer pending.
        QCOMPARE(archived.value(0, "Reminder").toString().trimmed(), QStringLiteral("Yes"));
        QCOMPARE(archived.value(0, "Remind").toString().trimmed(), QStringLiteral("No"));

        // The new list shows it as a reminded event: the station's reminder reaction when set.
        const sql::ResultSet list = db.queryFirst(q(newEvents), {{"user", 1}});
        int row = -1;
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.value(r, "id_").toLongLong() == newId)
                row = r;
        QVERIFY(row >= 0);
        const int reaction = override > 0 ? override : archived.value(0, "reactionid").toInt();
        const sql::ResultSet re = db.queryFirst(
            QStringLiteral("SELECT color, backgroundcolor, priority, ISNULL(sound, '') AS sound "
                           "FROM reactions WHERE id = :id"),
            {{"id", reaction}});
        QCOMPARE(list.value(row, "color_").toLongLong(), re.value(0, "color").toLongLong());
        QCOMPARE(list.value(row, "backgroundcolor_").toLongLong(),
                 re.value(0, "backgroundcolor").toLongLong());
        QCOMPARE(list.value(row, "sound_").toString(), re.value(0, "sound").toString());
        QCOMPARE(list.value(row, "playsound_").toString().trimmed(), playsound);
        if (override > 0)
            QCOMPARE(list.value(row, "priority_").toInt(), re.value(0, "priority").toInt());

        // Served once: a later look finds nothing more to bring back.
        clock += 3600;
        QTest::qWait(600);
        QCOMPARE(reminded(db), 1);
        QCOMPARE(peer->lines(), QStringList{"Refresh0"});
    }

    // A request for an event with no pending reminder is answered and changes nothing.
    void unknownEventIsAnsweredAndIgnored() {
        const QString dir = fixture.copy();
        sql::Connection db = StationFixture::open(dir);
        clock = QDateTime::currentSecsSinceEpoch();
        std::unique_ptr<Server> server = startServer(dir, false);
        Peer peer;
        QVERIFY(peer.open(server->port()));
        QSignalSpy notices(server.get(), &Server::notice);
        peer.send("AddToRemindersList_000001301");
        peer.send("AddToRemindersList_000002999999");
        QTRY_COMPARE(peer.lines(),
                     (QStringList{"AddToRemindersList_000001OK", "AddToRemindersList_000002OK"}));
        QCOMPARE(notices.count(), 2);
        QVERIFY(server->pendingReminders().isEmpty());
        clock += 3600;
        QCOMPARE(server->serveDueReminders(), 0);
        QCOMPARE(reminded(db), 0);
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
