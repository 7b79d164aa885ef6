// The road of one alarm, end to end: the stand-in monitoring server on loopback writes an
// alarm into an embedded station and pushes it; the desk opens it (asking the server), adds a
// note and finishes it; the archive holds it and the lists follow the server's echoes.
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "DeskStatements.h"
#include "EventFinish.h"
#include "EventOpener.h"
#include "MonitoringServer.h"
#include "RoadFixture.h"
#include "TimeoutBuffer.h"

#include <QtTest>

using monitoring_server::Server;

// Runs one alarm through a live server link and a shared station database, with a variant name
// choosing what goes wrong on the way. For each data row, init builds a server, a session, a
// connected module and a desk on a new station copy, and cleanup takes them down again. The test
// then waits for the push, opens the event through TEventOpener, adds a note and closes it through
// TEventCloser. Results are checked in the database, in the lines the server received and in the
// list refreshes that came back. Much of this is asynchronous, so such checks wait with a time
// limit.
class TestRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void init();
    void cleanup();
    void road_data();
    void road();

private:
    // The new list's row for the event, as the list statement gives it (locked_ included).
    TEventRow NewListRow(qint64 id);
    bool WaitForLine(const QString& line);

    StationFixture fixture;
    std::unique_ptr<Server> server;
    TAnsweredBoxes boxes;              // the operator's message boxes, each answered OK
    std::unique_ptr<TSession> session; // operator 2
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TTimeoutBuffer> buffer;
    std::unique_ptr<TClientCommandHandler> table;
    std::unique_ptr<RoadDesk> desk;
    // List numbers in order of arrival, repeats included. The test clears it before a step, so
    // that what it finds afterwards was caused by that step.
    QList<int> refreshed;
    // The clock handed to the timeout buffer. Nothing here advances it, so the buffer sees time
    // standing at 0 and its behaviour does not depend on how fast the test runs.
    qint64 now = 0;
};

// QtTest calls this before each data row. The order matters: the server must be listening before
// the module connects, and the module must exist before the buffer and the command handler that
// point to it.
void TestRoad::init() {
    const QString path = fixture.copy();
    monitoring_server::Options o;
    // Port 0 lets the system choose free ports, so parallel runs do not collide. The real port is
    // read back from the server when connecting.
    o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
    o.stationDir = path;
    server = std::make_unique<Server>(o);
    QString error;
    QVERIFY2(server->start(&error), qPrintable(error));
    session = std::make_unique<TSession>();
    session->SetUserId(QStringLiteral("2"));
    session->SetUserName(QStringLiteral("operator"));
    session->Messages.Connect(&boxes);
    refreshed.clear();
    module = std::make_unique<TConnectionsModule>(session.get());
    module->Messages.Connect(&boxes);
    // The server's lines are handled only while the module's database is up.
    sql::ConnectionSettings link;
    link.host = QStringLiteral("file:") + path;
    link.name = QStringLiteral("link");
    module->MSConnection.open(link);
    buffer = std::make_unique<TTimeoutBuffer>(
        [m = module.get()](const QString& l) { return m->SendCommand(l); }, [this] { return now; });
    module->SetTimeoutBuffer(buffer.get());
    table = std::make_unique<TClientCommandHandler>(module.get(), session.get());
    table->Messages.Connect(&boxes);
    connect(table.get(), &TClientCommandHandler::RefreshEventListRequested, this,
            [this](TEventList list) { refreshed << int(list); });
    QVERIFY(module->ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 2000));
    // A successful connect on this side does not mean that the server has registered the client.
    // Without this wait, an alarm pushed straight away could miss it.
    QTRY_COMPARE(server->clientCount(), 1);
    desk = std::make_unique<RoadDesk>(path);
}

// Users go before what they point to: the command handler before the module, the module before the
// buffer it was given, and the session last because both the module and the handler hold it.
void TestRoad::cleanup() {
    desk.reset();
    table.reset();
    module.reset();
    buffer.reset();
    server.reset();
    session.reset();
}

// Runs the list statement for the desk's user and copies the matching row. If the event is not in
// the list, the returned row is empty, which the caller notices by comparing Id.
TEventRow TestRoad::NewListRow(qint64 id) {
    const sql::ResultSet rs = desk->Db.queryFirst(QString::fromLatin1(deskstatements::newEvents),
                                                  {{"user", desk->UserId}});
    TEventRow row;
    for (int r = 0; r < rs.rowCount(); ++r) {
        if (rs.value(r, QStringLiteral("id_")).toLongLong() != id)
            continue;
        row.Id = rs.value(r, QStringLiteral("id_")).toString();
        row.Status = rs.value(r, QStringLiteral("status_")).toInt();
        row.Locked = rs.value(r, QStringLiteral("locked_")).toInt() == 1;
        row.LockedBy = rs.value(r, QStringLiteral("LockedBy_")).toString();
        row.ObjectNr = rs.value(r, QStringLiteral("objectnr")).toString();
        row.ObjectNrNoSub = rs.value(r, QStringLiteral("objectnr_no_sub_")).toString();
        row.EventCode = rs.value(r, QStringLiteral("eventcode")).toString();
        row.EventSource = rs.value(r, QStringLiteral("eventsource_")).toInt();
    }
    return row;
}

// Polls for up to 3 seconds. QTest::qWait keeps the event loop running between looks, which socket
// traffic in this thread depends on; a plain sleep would block it. The last look decides the
// result.
bool TestRoad::WaitForLine(const QString& line) {
    QElapsedTimer t;
    t.start();
    while (!server->received().contains(line) && t.elapsed() < 3000)
        QTest::qWait(10);
    return server->received().contains(line);
}

void TestRoad::road_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("open");       // TOpenResult
    QTest::addColumn<int>("close");      // TCloseResult, -1: not closed
    QTest::addColumn<int>("finalState"); // status in events afterwards, -1: archived
    QTest::newRow("finish") << "" << int(TOpenResult::Opened) << int(TCloseResult::Closed) << -1;
    QTest::newRow("repeat") << "repeat" << int(TOpenResult::Opened) << int(TCloseResult::Closed)
                            << 1;
    QTest::newRow("reminder") << "reminder" << int(TOpenResult::Opened) << int(TCloseResult::Closed)
                              << -1;
    // The reminder is switched on with 0 minutes, so closing is refused with WrongTime and the
    // event stays taken at status 3.
    QTest::newRow("reminder of zero time")
        << "reminder0" << int(TOpenResult::Opened) << int(TCloseResult::WrongTime) << 3;
    QTest::newRow("CanReadNo") << "no" << int(TOpenResult::Refused) << -1 << 0;
    QTest::newRow("no answer") << "silent" << int(TOpenResult::Refused) << -1 << 0;
    QTest::newRow("duplicate id in the archive")
        << "duplicate" << int(TOpenResult::Opened) << int(TCloseResult::Failed) << 3;
    QTest::newRow("single-event locking")
        << "single" << int(TOpenResult::Opened) << int(TCloseResult::Closed) << -1;
    // Opening ends in Requested, neither Opened nor Refused: the operator holding the related
    // event is asked, and this event stays new at 0.
    QTest::newRow("related event held by a second operator")
        << "held" << int(TOpenResult::Requested) << -1 << 0;
}

void TestRoad::road() {
    QFETCH(QString, variant);
    QFETCH(int, open);
    QFETCH(int, close);
    QFETCH(int, finalState);
    sql::Connection& db = desk->Db;
    desk->Single = variant == "single";

    // Push: the server writes an alarm and tells every client.
    QString error;
    QVERIFY2(server->writeDemoAlarm(&error), qPrintable(error));
    // The newest id is the alarm just written. It must be read before the related event is
    // inserted, as that adds another row.
    const qint64 id =
        StationFixture::scalar(db, QStringLiteral("SELECT MAX(id) FROM events")).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.contains(0), 1000);
    const QString eid = QString::number(id);
    // A related event of the same object, repeated earlier (by this operator, or held by another).
    const qint64 related = InsertEvent(db, 1, variant == "held" ? 1 : 0, 0);
    const QVariantList keys =
        db.queryFirst(QStringLiteral("SELECT receivernr, linenr, objectnr, groupnr, relationid, "
                                     "objectdbid FROM events WHERE id = :id"),
                      {{"id", id}})
            .row(0).toList();
    db.exec(
        QStringLiteral("UPDATE events SET receivernr = :rc, linenr = :ln, objectnr = :nr, "
                       "groupnr = :gr, relationid = :rel, objectdbid = :ob WHERE id = :related"),
        {{"rc", keys.value(0)},
         {"ln", keys.value(1)},
         {"nr", keys.value(2)},
         {"gr", keys.value(3)},
         {"rel", keys.value(4)},
         {"ob", keys.value(5)},
         {"related", related}});
    if (variant == "duplicate")
        db.exec(QStringLiteral("INSERT INTO nedu_archive.dbo.events (id, status) VALUES (:id, 2)"),
                {{"id", id}});

    // Open.
    const TEventRow row = NewListRow(id);
    QCOMPARE(row.Id, eid);
    // Faults are set only now, after the alarm has been pushed, so they affect the answer to the
    // open request and not the setup.
    if (variant == "no")
        server->faults.canReadAnswer = QStringLiteral("No");
    // The silent server answers after 3000 ms while the desk waits just 300 ms, so the wait surely
    // runs out first. Other variants keep the module's normal limit.
    const int canReadMs = variant == "silent" ? 300 : TConnectionsModule::CanReadMs;
    if (variant == "silent")
        server->faults.replyDelayMs = 3000;
    desk->Sent.clear();
    RoadDesk& d = *desk;
    // The status engine sends to the stand-in server here.
    struct LinkedStatusDesk : RoadStatusDesk {
        using RoadStatusDesk::RoadStatusDesk;
        TConnectionsModule* Module = nullptr;
        bool Send(const QString& line) override { return Module->SendCommand(line); }
    } statusDesk(&d);
    // Must be set before the changer sends anything, because Send uses the pointer without a
    // check.
    statusDesk.Module = module.get();
    TEventStatusChanger changer(&statusDesk);
    RoadServices services;
    services.Db = &d.Db;
    services.Single = d.Single;
    services.OnConnected = [this] { return module->ServerLinkConnected(); };
    // Asks the server for permission on behalf of operator 2 and waits for the reply. For event 15
    // the line would be CanRead_15_2.
    services.OnCanRead = [&](const QString& eventId) {
        return module->CanReadWait.Wait(
            [&] { return module->SendCommand(QStringLiteral("CanRead_") + eventId + "_2"); },
            canReadMs);
    };
    services.OnSend = [this](const QString& l) { return module->SendCommand(l); };
    services.OnSendConfirmed = [this](const QString& c) { module->SendCommandWithAnswer(c); };
    // These are references into services, not copies, so they show what the opener did after Open
    // has run.
    const TFormState& state = services.State;
    const QString& shown = services.Shown;
    const QStringList& requested = services.Requested;
    TEventOpener opener(&changer, &services, services.Services());
    opener.Requests.Connect(&services);
    // The push already put list 0 in here. Clearing it makes the later wait prove that the take
    // itself caused refreshes of lists 0 and 1.
    refreshed.clear();
    QCOMPARE(int(opener.Open(TEventOpener::FromNew, row, true)), open);
    // The request names the event being opened, not the related one that stands in the way.
    if (open == int(TOpenResult::Requested))
        QCOMPARE(requested, QStringList{eid});
    // When opening does not succeed, nothing may be half done: the form is empty, the status is
    // still 0 and no lock remains on the event.
    if (open != int(TOpenResult::Opened)) {
        QCOMPARE(state, TFormState::Empty);
        QCOMPARE(Count(db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), finalState);
        QCOMPARE(Count(db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}), 0);
        return;
    }
    QVERIFY(server->received().contains("CanRead_" + eid + "_2"));
    QCOMPARE(shown, eid);
    const sql::ResultSet taken = db.queryFirst(
        QStringLiteral("SELECT status, lockedby, reactedby, reactedtime, selectable FROM events "
                       "WHERE id = :id"),
        {{"id", id}});
    QCOMPARE(taken.value(0, 0).toInt(), 3);
    QCOMPARE(taken.value(0, 1).toInt(), 2);
    QCOMPARE(taken.value(0, 2).toString(), QStringLiteral("operator"));
    QVERIFY(!taken.value(0, 3).isNull());
    QCOMPARE(taken.value(0, 4).toInt(), 0);
    // Whole-object locking holds the repeated related event too; single-event locking frees it.
    QCOMPARE(Count(db, "SELECT lockedby FROM events WHERE id = :id", {{"id", related}}),
             desk->Single ? 0 : 2);
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.contains(0) && refreshed.contains(1), 1000);

    // Note.
    db.exec(
        QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, notetime, UserName) "
                       "SELECT id, objectdbid, 'Patrol sent', GETDATE(), 'operator' FROM events "
                       "WHERE id = :id"),
        {{"id", id}});

    // Finish or repeat.
    TEventCloser closer(&changer, services.Services());
    TReminderChoice reminder;
    // Both reminder variants switch it on, but only the plain one gets 30 minutes; the other keeps
    // 0 and is refused.
    reminder.On = variant.startsWith("reminder");
    reminder.Minutes = variant == "reminder" ? 30 : 0;
    refreshed.clear();
    const TCloseResult closed =
        variant == "repeat" ? closer.Repeat(eid, 1) : closer.Finish(eid, "3", 0, reminder, false);
    QCOMPARE(int(closed), close);
    // Covers the variants that leave the event live: repeat at status 1, the zero reminder and the
    // duplicate id at 3. The note must still be with it.
    if (finalState >= 0) {
        QCOMPARE(Count(db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), finalState);
        QCOMPARE(Count(db, "SELECT COUNT(*) FROM eventsnotes WHERE eventid = :id", {{"id", id}}),
                 1);
        if (variant == "repeat")
            QVERIFY(WaitForLine("FinishedReading_" + eid + "_2_Repeat"));
        if (variant == "duplicate") {
            QVERIFY(WaitForLine("FixDuplicateEventIDs"));
            // Checked after the repair line has arrived. The link keeps its order, so a finish
            // line sent earlier would be there by now.
            QVERIFY(!server->received().contains("FinishedReading_" + eid + "_2_Finish"));
        }
        return;
    }
    const sql::ResultSet archived =
        db.queryFirst(QStringLiteral("SELECT status, closedby, addedtoarchivetime, Reminder FROM "
                                     "nedu_archive.dbo.events WHERE id = :id"),
                      {{"id", id}});
    QCOMPARE(archived.rowCount(), 1);
    QCOMPARE(archived.value(0, 0).toInt(), 2);
    QCOMPARE(archived.value(0, 1).toString(), QStringLiteral("operator"));
    QVERIFY(sql::ResultSet::toDateTime(archived.value(0, 2)).isValid());
    QCOMPARE(Count(db,
                   "SELECT COUNT(*) FROM nedu_archive.dbo.eventsnotes WHERE eventid = :id AND "
                   "note = 'Patrol sent'",
                   {{"id", id}}),
             1);
    QCOMPARE(Count(db, "SELECT COUNT(*) FROM events WHERE id = :id", {{"id", id}}), 0);
    const QString how = variant == "reminder" ? "Remind" : "Finish";
    QVERIFY(WaitForLine("FinishedReading_" + eid + "_2_" + how));
    // No waiting is needed for these: they go out before the FinishedReading line, which has just
    // been seen.
    for (const char* r : {"Refresh0", "Refresh1", "Refresh2"})
        QVERIFY(server->received().contains(QString::fromLatin1(r)));
    // Every list follows the server's echo.
    QTRY_VERIFY_WITH_TIMEOUT(
        refreshed.contains(0) && refreshed.contains(1) && refreshed.contains(2), 1000);
    // A reminder leaves two marks: the archived row has Reminder set to Yes, and the server
    // confirms an AddToRemindersList_ command, which arrives later and is therefore waited for.
    if (variant == "reminder") {
        QCOMPARE(archived.value(0, 3).toString(), QStringLiteral("Yes"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !server->confirmationsSent().filter(QStringLiteral("AddToRemindersList_")).isEmpty(),
            1000);
    }
}

QTEST_MAIN(TestRoad)
#include "tst_Road.moc"
