// Demo alarms: the rows the stand-in writes are a station's alarm rows, and they come at the
// rate asked, several a tick, one transaction and one "Refresh0" a tick.
#include "DeskStatements.h"
#include "MonitoringServer.h"
#include "Peer.h"
#include "StationFixture.h"

#include <QElapsedTimer>
#include <QtTest>

using monitoring_server::Server;

class TestDemoAlarms : public QObject {
    Q_OBJECT
    StationFixture fixture;
    std::unique_ptr<Server> server;
    std::unique_ptr<sql::Connection> db;
    qint64 clockMs = 0;

    void startServer() {
        monitoring_server::Options o;
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        o.stationDir = fixture.copy();
        server = std::make_unique<Server>(o);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        db = std::make_unique<sql::Connection>(StationFixture::open(o.stationDir));
    }
    qint64 lastId() {
        return StationFixture::scalar(*db, QStringLiteral("SELECT MAX(id) FROM events"))
            .toLongLong();
    }
    int writtenAfter(qint64 id) {
        return StationFixture::scalar(*db,
                                      QStringLiteral("SELECT COUNT(*) FROM events WHERE id > "
                                                     ":id"),
                                      {{"id", id}})
            .toInt();
    }

private slots:
    void initTestCase() { fixture.create(); }
    void init() { startServer(); }
    void cleanup() {
        server.reset();
        db.reset();
    }

    // Every row has its object's event description, the reaction with colours, sound and
    // priority, a level and a retranslator of the station; the lists show them so.
    void rowsAreAStationsAlarmRows() {
        const qint64 before = lastId();
        QString error;
        for (int i = 0; i < 40; ++i)
            QVERIFY2(server->writeDemoAlarm(&error), qPrintable(error));
        const sql::ResultSet rs = db->queryFirst(
            QStringLiteral(
                "SELECT e.id, e.priority, r.priority AS reactionpriority, e.reactiontype, r.type, "
                "ISNULL(r.sound, '') AS sound, e.playsound, r.color, r.backgroundcolor, "
                "e.receivedlevel, e.retranslator, rt.name AS retranslatorname, "
                "e.retranslatorlevel, d.reaction, e.reactionid, e.eventname, d.name AS descname, "
                "e.clasificator, d.clasificator AS descclasificator, e.eventcode, d.value, "
                "e.zonenumber, d.zonenr, o.objectid, e.objectnr, o.subgroup, e.groupnr, "
                "e.relationid, o.relationid AS objectrelation, e.ObjectName, o.name, e.status, "
                "e.lockedby, e.receivername, e.linename FROM events e "
                "LEFT JOIN reactions r ON r.id = e.reactionid "
                "LEFT JOIN retranslators rt ON rt.nr = e.retranslator "
                "LEFT JOIN eventsdescription d ON d.Id = e.eventdescid AND d.objectnr = "
                "e.objectdbid LEFT JOIN objects o ON o.Id = e.objectdbid WHERE e.id > :id"),
            {{"id", before}});
        QCOMPARE(rs.rowCount(), 40);
        QSet<int> reactions;
        for (int row = 0; row < rs.rowCount(); ++row) {
            auto v = [&](const char* column) { return rs.value(row, QString::fromLatin1(column)); };
            const QByteArray at = "row " + v("id").toByteArray();
            QVERIFY2(!v("reaction").isNull(), at + ": no event description of its object");
            QVERIFY2(v("reactionid") == v("reaction"), at);
            QVERIFY2(!v("type").isNull(), at + ": no reaction");
            QVERIFY2(v("priority").toInt() == v("reactionpriority").toInt(), at);
            QVERIFY2(v("reactiontype").toInt() == v("type").toInt(), at);
            QVERIFY2(!v("sound").toString().isEmpty(), at + ": a reaction without sound");
            QVERIFY2(v("playsound").toString().trimmed() == QLatin1String("Yes"), at);
            QVERIFY2(!v("color").isNull() && !v("backgroundcolor").isNull(), at);
            QVERIFY2(v("receivedlevel").toInt() > 0, at + ": no level");
            QVERIFY2(!v("retranslatorname").toString().isEmpty(), at + ": no retranslator");
            QVERIFY2(v("retranslatorlevel").toInt() > 0, at + ": no retranslator level");
            QVERIFY2(v("eventname") == v("descname"), at);
            QVERIFY2(v("clasificator").toString().trimmed() ==
                             v("descclasificator").toString().trimmed() &&
                         v("eventcode") == v("value") && v("zonenumber") == v("zonenr"),
                     at + ": not its description's code");
            QVERIFY2(v("objectnr") == v("objectid") && v("groupnr") == v("subgroup") &&
                         v("relationid") == v("objectrelation") && v("ObjectName") == v("name"),
                     at + ": not its object's number");
            QVERIFY2(v("status").toInt() == 0 && v("lockedby").toInt() == 0, at);
            QVERIFY2(!v("receivername").toString().isEmpty() && !v("linename").toString().isEmpty(),
                     at);
            reactions.insert(v("reactionid").toInt());
        }
        QVERIFY2(reactions.size() > 2, "every alarm alike");

        // As the new list reads them: named retranslator, the reaction's colours and sound.
        const sql::ResultSet list =
            db->queryFirst(QString::fromLatin1(deskstatements::newEvents), {{"user", 1}});
        int listed = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.value(row, "id_").toLongLong() <= before)
                continue;
            ++listed;
            QVERIFY(!list.value(row, "sound_").toString().isEmpty());
            QCOMPARE(list.value(row, "playsound_").toString().trimmed(), QStringLiteral("Yes"));
            QVERIFY(list.value(row, "retranslatorname")
                        .toString()
                        .startsWith(QStringLiteral("Radio ")));
            QVERIFY(!list.value(row, "receivedlevel").toString().isEmpty());
        }
        QCOMPARE(listed, 40);
    }

    // Asked rates over one minute of the stand-in's clock: the alarms written, each tick's in
    // one transaction with one "Refresh0". The clock is the test's, so the table takes only
    // the time the writing takes.
    void rate_data() {
        QTest::addColumn<double>("perMinute");
        QTest::newRow("1 a minute") << 1.0;
        QTest::newRow("60 a minute") << 60.0;
        QTest::newRow("600 a minute") << 600.0;
        QTest::newRow("6000 a minute (100 a second)") << 6000.0;
    }
    void rate() {
        QFETCH(double, perMinute);
        Peer peer;
        QVERIFY(peer.open(server->port()));
        QTRY_COMPARE(server->clientCount(), 1);
        clockMs = 0;
        server->demoClockMs = [this] { return clockMs; };
        const qint64 before = lastId();
        QVERIFY(server->startDemoAlarms(perMinute));
        int ticksWriting = 0;
        for (int second = 1; second <= 60; ++second) {
            clockMs = second * 1000;
            const qint64 written = server->demoAlarmsWritten();
            server->demoAlarmTick();
            ticksWriting += server->demoAlarmsWritten() > written ? 1 : 0;
        }
        server->startDemoAlarms(0);
        const int rows = writtenAfter(before);
        QVERIFY2(qAbs(rows - perMinute) <= 0.02 * perMinute,
                 qPrintable(QStringLiteral("%1 written of %2").arg(rows).arg(perMinute)));
        QCOMPARE(server->demoAlarmsWritten(), qint64(rows));
        QCOMPARE(server->demoAlarmsDropped(), qint64(0));
        QTRY_COMPARE(peer.lines().count(QStringLiteral("Refresh0")), ticksWriting);
    }

    // The timer on the real clock: 100 a second come as several a tick, counted against the
    // time that passed. Bounds are loose: a busy machine delays ticks, the pace makes up.
    void rateOnTheRealClock() {
        Peer peer;
        QVERIFY(peer.open(server->port()));
        QTRY_COMPARE(server->clientCount(), 1);
        const qint64 before = lastId();
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(server->startDemoAlarms(6000));
        // How near a busy machine keeps to the rate is the soak bench's figure (the paced rows
        // above check the arithmetic); here the real clock drives the writing, every alarm
        // counted as written is a row, and no more are written or given up than it asks for.
        QTRY_VERIFY_WITH_TIMEOUT(server->demoAlarmsWritten() >= 100, 30000);
        server->startDemoAlarms(0);
        const double asked = 6000.0 * double(elapsed.elapsed()) / 60000.0;
        const int rows = writtenAfter(before);
        QCOMPARE(qint64(rows), server->demoAlarmsWritten());
        const qint64 accounted = rows + server->demoAlarmsDropped();
        QVERIFY2(accounted <= asked + 1 && accounted >= 100,
                 qPrintable(QStringLiteral("%1 written and %2 given up of %3")
                                .arg(rows)
                                .arg(server->demoAlarmsDropped())
                                .arg(asked)));
        int refreshes = 0;
        QTRY_VERIFY((refreshes = int(peer.lines().count(QStringLiteral("Refresh0")))) > 0);
        QVERIFY2(rows >= 3 * refreshes,
                 qPrintable(QStringLiteral("%1 alarms in %2 ticks").arg(rows).arg(refreshes)));
    }

    // A station that falls behind is not flooded to catch up, and the stand-in says so.
    void saysWhenTheStationCannotKeepUp() {
        clockMs = 0;
        server->demoClockMs = [this] { return clockMs; };
        QSignalSpy notices(server.get(), &Server::notice);
        const qint64 before = lastId();
        QVERIFY(server->startDemoAlarms(6000));
        clockMs = 5000; // five seconds without a tick
        server->demoAlarmTick();
        QCOMPARE(writtenAfter(before), 200); // two seconds' worth
        QCOMPARE(server->demoAlarmsDropped(), qint64(300));
        QCOMPARE(notices.count(), 1);
        const QString text = notices.first().first().toString();
        QVERIFY2(text.contains(QLatin1String("cannot keep up with 6000 demo alarms a minute")),
                 qPrintable(text));
        clockMs = 5100;
        server->demoAlarmTick(); // back in step: 10 more, nothing more to tell
        QCOMPARE(writtenAfter(before), 210);
        QCOMPARE(notices.count(), 1);
    }

    // Alarms lock only the main database: another session writing the archive (an operator's
    // archive work) neither holds them up nor makes them fail.
    void alarmsAreWrittenWhileTheArchiveIsBeingWritten() {
        sql::Connection archiving = db->clone();
        archiving.exec(QStringLiteral(
            "BEGIN TRAN UPDATE nedu_archive.dbo.events SET closedby = closedby WHERE id = "
            "(SELECT MIN(id) FROM nedu_archive.dbo.events)"));
        const qint64 before = lastId();
        QString error;
        const bool written = server->writeDemoAlarm(&error);
        archiving.exec(QStringLiteral("ROLLBACK"));
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(writtenAfter(before), 1);
    }

    void rateOutOfRangeIsRefused() {
        QVERIFY(!server->startDemoAlarms(-1));
        QVERIFY(!server->startDemoAlarms(Server::MaxDemoAlarmsPerMinute + 1));
        QVERIFY(server->startDemoAlarms(Server::MaxDemoAlarmsPerMinute));
        QVERIFY(server->startDemoAlarms(0));
    }

    // An operator's object note becomes an event of the station's object-note kind for the
    // object, finished, carrying the note under the operator's name; a line that is not well
    // formed, or that names no object, writes nothing.
    void objectNote_data() {
        QTest::addColumn<QString>("fields"); // after "AddObjectNote_"; %1 object, %2 user
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("well formed") << "%1_\"Raktai \"\"vartuose\"\"\"_%2" << true << false;
        QTest::newRow("object not a number") << "x%1_\"Raktai\"_%2" << false << true;
        QTest::newRow("no user") << "%1_\"Raktai\"" << false << true;
        QTest::newRow("unknown object") << "99999%1_\"Raktai\"_%2" << false << false;
    }
    void objectNote() {
        QFETCH(QString, fields);
        QFETCH(bool, written);
        QFETCH(bool, malformed);
        const sql::ResultSet object = db->queryFirst(QStringLiteral(
            "SELECT TOP 1 Id, relationid FROM objects WHERE subgroup = 0 ORDER BY Id"));
        const sql::ResultSet user =
            db->queryFirst(QStringLiteral("SELECT TOP 1 id, username FROM users ORDER BY id"));
        const sql::ResultSet kind = db->queryFirst(QStringLiteral(
            "SELECT val1, val2, val3 FROM variables WHERE title = 'objectnoteevent'"));
        const qint64 before = lastId();
        const int notes =
            StationFixture::scalar(*db, QStringLiteral("SELECT COUNT(*) FROM eventsnotes")).toInt();
        Peer peer;
        QVERIFY(peer.open(server->port()));
        peer.send(QStringLiteral("AddObjectNote_%1")
                      .arg(fields.arg(object.value(0, 0).toString(), user.value(0, 0).toString()))
                      .toUtf8());
        peer.send("PING");
        QTRY_VERIFY(server->received().contains(QStringLiteral("PING")));
        QCOMPARE(server->malformedRequests().size(), malformed ? 1 : 0);
        if (!written) {
            QCOMPARE(writtenAfter(before), 0);
            QCOMPARE(StationFixture::scalar(*db, QStringLiteral("SELECT COUNT(*) FROM eventsnotes"))
                         .toInt(),
                     notes);
            return;
        }
        const sql::ResultSet rs = db->queryFirst(
            QStringLiteral("SELECT e.clasificator, e.eventcode, e.zonenumber, e.status, "
                           "e.objectdbid, e.relationid, n.note, n.UserName, n.objectid FROM "
                           "events e JOIN eventsnotes n ON n.eventid = e.id WHERE e.id > :id"),
            {{"id", before}});
        QCOMPARE(rs.rowCount(), 1);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(rs.value(0, c).toString().trimmed(), kind.value(0, c).toString().trimmed());
        QCOMPARE(rs.value(0, 3).toInt(), 2);
        QCOMPARE(rs.value(0, 4).toLongLong(), object.value(0, 0).toLongLong());
        QCOMPARE(rs.value(0, 5), object.value(0, 1));
        QCOMPARE(rs.value(0, 6).toString(), QStringLiteral("Raktai \"vartuose\""));
        QCOMPARE(rs.value(0, 7).toString(), user.value(0, 1).toString());
        QCOMPARE(rs.value(0, 8).toLongLong(), object.value(0, 0).toLongLong());
    }
};

QTEST_GUILESS_MAIN(TestDemoAlarms)
#include "tst_demo_alarms.moc"
