// The event lists on a real embedded station, refreshed by the stand-in monitoring server's
// pushes through the client's own server link and command table.
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventsControlDM.h"
#include "MonitoringServer.h"
#include "StationFixture.h"

#include "sql/Monitor.h"

#include <QtTest>

namespace {
constexpr int Throttle = 150; // ms; the lists' 1 s throttle, shortened to keep the test fast
}

namespace {
// The session as the test logs in and out: logged in while a user name is set.
struct TestListSession : IEventListSession {
    // Name and Id point at the test's own userName and userId, so a login or logout there counts
    // here at once. Both must be set before the first call, as they are used without a check.
    const QString* Name = nullptr;
    const QString* Id = nullptr;
    // Stays null unless a test sets it; the archive case of listsShowTheDestinationName does.
    QDateTime Start;
    bool LoggedIn() const override { return !Name->isEmpty(); }
    QString CurrentUserId() const override { return *Id; }
    QString UserName() const override { return *Name; }
    int UserType() const override { return -1; }
    QDateTime ArchiveStart() const override { return Start; }
};

// The workstation's monotonic clock until the test holds it at a time of its own.
struct TestTicks : IDeskClock {
    QElapsedTimer Running;
    // Holding stops TickMs() only. Now() goes on giving the time of day.
    bool Held = false;
    qint64 HeldAt = 0;
    // A QElapsedTimer gives no meaningful time before it is started.
    TestTicks() { Running.start(); }
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 TickMs() const override { return Held ? HeldAt : Running.elapsed(); }
};
} // namespace

// Each test gets its own copy of the station and a server, link and data module of its own. Tests
// write through admin while the lists read through db, so a change reaches a list only by a
// refresh, as a change made at another workstation would.
class TestEventLists : public QObject {
    Q_OBJECT

    StationFixture fixture;
    QString dir;
    sql::Connection db;    // the client's main connection
    sql::Connection admin; // the test's own writes
    std::unique_ptr<monitoring_server::Server> server;
    TSession user; // the operator the link and the command table work for
    std::unique_ptr<TConnectionsModule> module;
    TClientCommandHandler* commands = nullptr; // the module's command table
    std::unique_ptr<TEventsControlDM> dm;
    // Shared with session through its pointers. logIn() sets both, and clearing userName is enough
    // to log the lists out.
    QString userId;
    QString userName;
    TestListSession session;
    TestTicks ticks;
    QHash<QString, int> queries; // statements run, by component

    qint64 userIdOf(const QString& name) {
        return StationFixture::scalar(
                   admin, QStringLiteral("SELECT id FROM users WHERE username = :n"), {{"n", name}})
            .toLongLong();
    }

    // Taking the lowest Id makes repeated calls for a group give the same object.
    qint64 objectOfGroup(int group) {
        return StationFixture::scalar(
                   admin,
                   QStringLiteral("SELECT TOP 1 Id FROM objects WHERE groupid = :g ORDER BY Id"),
                   {{"g", group}})
            .toLongLong();
    }

    // The object's number, names and relation are copied from its own row, so the object must
    // exist: for an unknown id the SELECT yields nothing and no event is written. A lockedBy of 0
    // means that nobody holds the event.
    qint64 insertEvent(qint64 objectDbId, int status = 0, int reaction = 1, int priority = 90,
                       qint64 lockedBy = 0) {
        admin.exec(
            QStringLiteral(
                "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                "eventcode, zonenumber, status, receivedtime, priority, lockedby, reactionid, "
                "eventname, ObjectName, objectdbid, relationid, playsound) "
                "SELECT 1, 1, o.objectid, o.subgroup, 'E', '130', '001', :status, GETDATE(), "
                ":priority, :locked, :reaction, 'Burglary alarm', o.name, o.Id, o.relationid, "
                "'Yes' FROM objects o WHERE o.Id = :id"),
            {{"status", status},
             {"priority", priority},
             {"locked", lockedBy},
             {"reaction", reaction},
             {"id", objectDbId}});
        // The highest id is the event just written as long as nothing else adds events in between,
        // which holds while the test is the only writer.
        return StationFixture::scalar(admin, QStringLiteral("SELECT MAX(id) FROM events"))
            .toLongLong();
    }

    // The lists' session follows the two strings by itself, but the link's TSession has to be
    // given them. It needs the admin connection open to look the id up.
    void logIn(const QString& name) {
        userName = name;
        userId = QString::number(userIdOf(name));
        user.SetUserName(userName);
        user.SetUserId(userId);
    }

    int count(const char* component) const { return queries.value(QLatin1String(component)); }

private slots:
    // The station is created once, and init() works on a copy, so no test sees another's writes.
    void initTestCase() { fixture.create(); }

    void init() {
        dir = fixture.copy();
        db = StationFixture::open(dir, QStringLiteral("main"));
        admin = StationFixture::open(dir, QStringLiteral("admin"));
        logIn(QStringLiteral("administrator"));

        monitoring_server::Options options;
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The port
        // really used is asked from the server when the link connects.
        options.port = options.discoveryPort = options.timePort = options.httpPort = 0;
        options.stationDir = dir;
        server = std::make_unique<monitoring_server::Server>(options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));

        module = std::make_unique<TConnectionsModule>(&user);
        // The server's lines are handled while the module's database is up: this station.
        module->MSConnection.open(db.settings());
        commands = new TClientCommandHandler(module.get(), &user);
        QVERIFY(module->ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 3000));
        // The link can be up on the client's side before the server has counted the client, and a
        // push broadcast in that gap would not reach it.
        QTRY_COMPARE(server->clientCount(), 1);

        // After the connection module, which installs the program log's monitor.
        queries.clear();
        sql::setMonitor([this](const QString&, const QString& component, const QString&) {
            ++queries[component];
        });
        session = TestListSession();
        session.Name = &userName;
        session.Id = &userId;
        // A test that held the clock leaves it held, so it is let go here.
        ticks.Held = false;
        TEventListsContext context;
        context.Connection = &db;
        context.Clock = &ticks;
        context.Module = module.get();
        dm = std::make_unique<TEventsControlDM>(context);
        dm->Operator.Connect(&session);
        dm->SetThrottleInterval(Throttle);
        // The program's wiring of the server's refresh commands.
        connect(commands, &TClientCommandHandler::RefreshEventListRequested, dm.get(),
                [this](TEventList list) { dm->RefreshList(list, true); });
    }

    // Taken down from the user to the used: the lists first, then the command table, the link and
    // the server, and the database connections last. The monitor refers to this object's counter,
    // so it is removed as well.
    void cleanup() {
        dm.reset();
        delete commands;
        commands = nullptr;
        module.reset();
        server.reset();
        sql::setMonitor({});
        user.ClearOperator();
        db.close();
        admin.close();
    }

    void pushedAlarmReachesTheNewList() {
        QString pending;
        // Connected before the alarm is written, so that the text sent with the refresh is not
        // missed.
        connect(dm.get(), &TEventsControlDM::PendingEventsText, this,
                [&](const QString& text) { pending = text; });
        QString error;
        QVERIFY2(server->writeDemoAlarm(&error), qPrintable(error)); // writes, pushes "Refresh0"
        const QString id =
            StationFixture::scalar(admin, QStringLiteral("SELECT MAX(id) FROM events")).toString();
        // The push travels over the link and is handled in the event loop, so the row turns up
        // only while the test waits.
        QTRY_VERIFY_WITH_TIMEOUT(dm->NewEvents->RowOfId(id) >= 0, Throttle * 4);
        // One push costs one statement of the new list.
        QCOMPARE(count("MSNewEventsQuery"), 1);
        const int all = StationFixture::scalar(
                            admin, QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 0"))
                            .toInt();
        QVERIFY(pending.endsWith(QStringLiteral(": %1").arg(all)));
        QVERIFY(pending.contains(QStringLiteral("PendingEvents")));
        QCOMPARE(dm->PendingCount, dm->NewEvents->RowCount());
    }

    void newEventShowsItsReactionColours() {
        // The event carries only reaction 1 and playsound 'Yes'. The colours and the name of the
        // sound file have to be looked up by the refresh.
        const qint64 id = insertEvent(objectOfGroup(1), 0, /*Burglary*/ 1);
        server->broadcast(QStringLiteral("Refresh0"));
        QTRY_VERIFY_WITH_TIMEOUT(dm->NewEvents->RowOfId(QString::number(id)) >= 0, Throttle * 4);
        const int row = dm->NewEvents->RowOfId(QString::number(id));
        const QModelIndex cell = dm->NewEvents->index(row, dm->NewEvents->FieldIndex("eventname"));
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
        QCOMPARE(dm->NewEvents->Value(row, "sound_").toString(), QStringLiteral("alarm.wav"));
        QCOMPARE(dm->NewEvents->Value(row, "priority_").toInt(), 90);
    }

    void activeAndArchivePushesReachTheirLists() {
        // Status 3 with the operator as holder, seen by the administrator whom init() logged in,
        // makes an event held by someone else.
        const qint64 taken = insertEvent(objectOfGroup(1), 3, 1, 50, userIdOf("operator"));
        server->broadcast(QStringLiteral("Refresh1"));
        QTRY_VERIFY_WITH_TIMEOUT(dm->ActiveEvents->RowOfId(QString::number(taken)) >= 0,
                                 Throttle * 4);
        const int row = dm->ActiveEvents->RowOfId(QString::number(taken));
        QCOMPARE(dm->ActiveEvents->Value(row, "locked_").toInt(), 1); // held by another
        QCOMPARE(dm->ActiveEvents->Value(row, "lockedby_").toString(), QStringLiteral("operator"));

        server->broadcast(QStringLiteral("Refresh2"));
        QTRY_COMPARE_WITH_TIMEOUT(count("MSArchiveEventsQuery") > 0, true, Throttle * 4);
        QVERIFY(dm->ArchiveEvents->IsOpen());
        // Neither of the two pushes may cause a read of the new list.
        QCOMPARE(count("MSNewEventsQuery"), 0);
    }

    void burstOfPushesIsCoalesced() {
        for (int i = 0; i < 30; ++i)
            server->broadcast(QStringLiteral("Refresh0"));
        // Written after thirty pushes, so a throttle that served only the first of them would
        // never list it.
        const qint64 id = insertEvent(objectOfGroup(1));
        server->broadcast(QStringLiteral("Refresh0"));
        // The last push of the burst is served: the event written last is listed.
        QTRY_VERIFY_WITH_TIMEOUT(dm->NewEvents->RowOfId(QString::number(id)) >= 0, Throttle * 6);
        QTRY_VERIFY_WITH_TIMEOUT(!dm->NewEventsRefresh->Active(), Throttle * 6);
        // 31 pushes may cost at most three statements: the one at once, the one at the end of the
        // interval, and one more if the burst runs past an interval.
        QVERIFY2(count("MSNewEventsQuery") <= 3,
                 qPrintable(QString::number(count("MSNewEventsQuery"))));
    }

    void groupRules_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("objectGroup");
        QTest::addColumn<bool>("listed");
        QTest::newRow("operator, received group") << "operator" << 1 << true;
        QTest::newRow("operator, group not received") << "operator" << 3 << false;
        // -1 asks for an event without an object, which has no group to be judged by and is
        // therefore listed for the operator.
        QTest::newRow("operator, unknown object") << "operator" << -1 << true;
        QTest::newRow("administrator (no group)") << "administrator" << 3 << true;
        QTest::newRow("technicians refuse events") << "technician" << 1 << false;
    }
    void groupRules() {
        QFETCH(QString, user);
        QFETCH(int, objectGroup);
        QFETCH(bool, listed);
        logIn(user);
        qint64 id = 0;
        if (objectGroup < 0) {
            // insertEvent() needs an object to copy from, so the event is first made for one and
            // then loses its link to it.
            id = insertEvent(objectOfGroup(1));
            admin.exec(QStringLiteral("UPDATE events SET objectdbid = NULL WHERE id = :id"),
                       {{"id", id}});
        } else {
            id = insertEvent(objectOfGroup(objectGroup));
        }
        // The other events leave the new list, which holds only a limited number of rows, so they
        // cannot crowd out the one under test.
        admin.exec(QStringLiteral("UPDATE events SET status = 1 WHERE id <> :id"), {{"id", id}});
        // Inserted after the update and always with an object. When objectGroup is -1 it belongs
        // to group 1, which the operator receives, so it is expected in the active list in that
        // case too.
        const qint64 active = insertEvent(objectOfGroup(objectGroup < 0 ? 1 : objectGroup), 1);
        dm->RefreshNewEvents(false);
        dm->RefreshActiveEvents(false);
        QCOMPARE(dm->NewEvents->RowOfId(QString::number(id)) >= 0, listed);
        QCOMPARE(dm->ActiveEvents->RowOfId(QString::number(active)) >= 0,
                 objectGroup < 0 ? true : listed);
    }

    void newListHoldsAHundredAndCountsAll() {
        // Starting from an empty table makes the 150 an exact count.
        admin.exec(QStringLiteral("DELETE FROM events"));
        const qint64 object = objectOfGroup(1);
        // The priorities run from 0 to 6 over and over, so the events with the highest are spread
        // over the whole insert; a list cut before sorting might not start with a 6.
        for (int i = 0; i < 150; ++i)
            insertEvent(object, 0, 1, i % 7);
        QString pending;
        connect(dm.get(), &TEventsControlDM::PendingEventsText, this,
                [&](const QString& text) { pending = text; });
        dm->RefreshNewEvents(false);
        QCOMPARE(dm->NewEvents->RowCount(), TEventsControlDM::NewEventsLimit);
        QVERIFY2(pending.endsWith(QStringLiteral(": 150")), qPrintable(pending));
        QCOMPARE(dm->NewEvents->Value(0, "priority_").toInt(), 6);
    }

    void lockedNewEventSortsLastUnlessSingleEventLocking() {
        admin.exec(QStringLiteral("DELETE FROM events"));
        const qint64 a = objectOfGroup(1);
        const qint64 b = objectOfGroup(2);
        const qint64 low = insertEvent(a, 0, 1, 10);
        const qint64 high = insertEvent(b, 0, 1, 99);
        // The held event is another one on the same object, yet it locks the new event of b too:
        // the one with priority 99 sorts below the one with 10.
        insertEvent(b, 3, 1, 50, userIdOf("operator")); // another operator holds object b
        dm->RefreshNewEvents(false);
        QCOMPARE(dm->NewEvents->IdAt(0), QString::number(low));
        QCOMPARE(dm->NewEvents->IdAt(1), QString::number(high));
        QCOMPARE(dm->NewEvents->Value(1, "LockedBy_").toString(), QStringLiteral("operator"));
        admin.exec(
            QStringLiteral("INSERT INTO variables (title, text) VALUES ('lockSingleEvent', '1')"));
        // With lockSingleEvent set to 1, a held event no longer locks the others of its object, so
        // priority alone decides and 99 comes first. The setting takes effect at the next refresh,
        // without a new login.
        dm->RefreshNewEvents(false);
        QCOMPARE(dm->NewEvents->IdAt(0), QString::number(high));
        QCOMPARE(dm->NewEvents->Value(0, "locked_").toInt(), 0);
    }

    void currentRowFollowsItsEvent() {
        admin.exec(QStringLiteral("DELETE FROM events"));
        const qint64 object = objectOfGroup(1);
        insertEvent(object, 0, 1, 50);
        const qint64 chosen = insertEvent(object, 0, 1, 40);
        TEventGrid grid;
        grid.SetEventModel(dm->NewEvents);
        dm->RefreshNewEvents(false);
        // The priorities are 50 and 40, so row 1 is the chosen event.
        grid.setCurrentIndex(dm->NewEvents->index(1, 0));
        QCOMPARE(dm->NewEvents->CurrentId(), QString::number(chosen));
        insertEvent(object, 0, 1, 99); // lands above the chosen one
        dm->RefreshNewEvents(false);
        // With 99, 50 and 40 in the list the chosen event moves from row 1 to row 2. A current row
        // kept by number would now be on the event with 50.
        QCOMPARE(dm->NewEvents->CurrentRow(), 2);
        QCOMPARE(dm->NewEvents->CurrentId(), QString::number(chosen));
        QCOMPARE(grid.currentIndex().row(), 2);
    }

    // Differs from the context in init() only in ReadActiveAside. The module made from it uses the
    // same connection, clock and link as dm, which stays alive beside it.
    TEventListsContext asideContext() {
        TEventListsContext context;
        context.Connection = &db;
        context.Clock = &ticks;
        context.Module = module.get();
        context.ReadActiveAside = true;
        return context;
    }

    // Read aside, the active list's rows come after the refresh has handed the window's loop
    // back, all in one step, the current row on its event; a refresh asked for during a read
    // reads once more after it, so the list ends with what was written meanwhile.
    void activeListReadAsideComesAfterTheLoopTurns() {
        admin.exec(QStringLiteral("DELETE FROM events"));
        const qint64 object = objectOfGroup(1);
        const qint64 holder = userIdOf("operator");
        insertEvent(object, 3, 1, 50, holder);
        const qint64 chosen = insertEvent(object, 3, 1, 40, holder);
        TEventsControlDM aside(asideContext());
        aside.Operator.Connect(&session);
        // The spies are set up before the first refresh, so their counts cover every read of the
        // test.
        QSignalSpy refreshed(&aside, &TEventsControlDM::ListRefreshed);
        QSignalSpy opened(&aside, &TEventsControlDM::ListOpened);
        QSignalSpy resets(aside.ActiveEvents, &QAbstractItemModel::modelReset);

        aside.RefreshActiveEvents(false);
        QVERIFY(!aside.ActiveEvents->IsOpen()); // nothing is shown before the loop turns
        QCOMPARE(refreshed.count(), 0);
        QVERIFY(refreshed.wait());
        QCOMPARE(refreshed.takeFirst().value(0).toInt(), 1);
        QCOMPARE(opened.count(), 1);
        // A single reset means the rows came in one step, with no half-filled list in between.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(aside.ActiveEvents->RowCount(), 2);
        // Makes the event with priority 40 the current one, which is row 1 below the 50.
        QVERIFY(aside.ActiveEvents->LocateId(QString::number(chosen)));
        QCOMPARE(aside.ActiveEvents->CurrentRow(), 1);

        aside.RefreshActiveEvents(false);
        const qint64 above = insertEvent(object, 3, 1, 99, holder); // lands above the chosen one
        aside.RefreshActiveEvents(false); // during the read: served when it has ended
        // The list still shows the earlier rows, since the answer of the read cannot come before
        // the loop turns.
        QCOMPARE(aside.ActiveEvents->RowCount(), 2);
        // takeFirst() emptied this spy, so the two are the read under way and its repeat. The
        // reset spy still holds the one from the first refresh, which makes three.
        QTRY_COMPARE(refreshed.count(), 2);
        QCOMPARE(resets.count(), 3);
        QCOMPARE(aside.ActiveEvents->RowCount(), 3);
        QCOMPARE(aside.ActiveEvents->RowOfId(QString::number(above)), 0);
        QCOMPARE(aside.ActiveEvents->CurrentId(), QString::number(chosen));
        QCOMPARE(aside.ActiveEvents->CurrentRow(), 2);
        // The list stayed open through the later reads, so it was reported as opened once only.
        QCOMPARE(opened.count(), 1);
    }

    // A desk closed while its active list is being read waits for the reader's thread; the
    // read's answer goes nowhere and no lock stays on the station.
    void deskClosedDuringAnAsideRead() {
        insertEvent(objectOfGroup(1), 3);
        auto aside = std::make_unique<TEventsControlDM>(asideContext());
        aside->Operator.Connect(&session);
        aside->RefreshActiveEvents(false);
        aside.reset();
        // Gives an answer that was still queued the chance to be delivered after the module is
        // gone.
        QCoreApplication::processEvents();
        admin.exec(QStringLiteral("UPDATE events SET priority = 1")); // fails while locked
        QVERIFY(insertEvent(objectOfGroup(1), 3) > 0);
    }

    void archivePushTooSoonIsDeferredNotDropped() {
        // With the clock held, whether a refresh comes too soon depends on the numbers below and
        // not on the speed of the machine.
        ticks.Held = true;
        qint64& now = ticks.HeldAt;
        now = 0;
        dm->RefreshArchiveEvents(false);
        QCOMPARE(count("MSArchiveEventsQuery"), 2); // the existence test and the list
        now += 10;
        dm->RefreshArchiveEvents(false); // too soon: waits for the throttle's tick
        QCOMPARE(count("MSArchiveEventsQuery"), 2);
        QVERIFY(dm->ArchiveEventsRefresh->Active());
        now += 1000;
        // The throttle's timer still runs in real time, so the test has to wait for it. By then
        // the held clock has moved a second on, and the list's two statements run again, making
        // four.
        QTRY_COMPARE_WITH_TIMEOUT(count("MSArchiveEventsQuery"), 4, Throttle * 4);
    }

    // The lists show the destination's name, the main subgroup's when the subgroup takes the
    // main subgroup's data.
    void listsShowTheDestinationName_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("new") << 0;
        QTest::newRow("active") << 1;
        QTest::newRow("archive") << 2;
    }
    void listsShowTheDestinationName() {
        QFETCH(int, status);
        admin.exec(QStringLiteral("INSERT INTO destinations (name, freeEvents) VALUES ('Quay 7', 0)"));
        const qint64 destination =
            StationFixture::scalar(admin, QStringLiteral("SELECT MAX(id) FROM destinations"))
                .toLongLong();
        const qint64 object = objectOfGroup(1);
        admin.exec(QStringLiteral("UPDATE objects SET destination = :d WHERE Id = :id"),
                   {{"d", destination}, {"id", object}});
        // An event bound for the archive is first written as taken, with status 3 and held by the
        // logged-in user, and SetEventStatus() then moves it to status 2. The other cases are
        // written with their status and no holder.
        const qint64 id = insertEvent(object, status == 2 ? 3 : status, 1, 90,
                                      status == 2 ? userId.toLongLong() : 0);
        const QString key = QString::number(id);
        TEventListModel* list = status == 0   ? dm->NewEvents
                                : status == 1 ? dm->ActiveEvents
                                              : dm->ArchiveEvents;
        if (status == 2) {
            // The archive is asked from a day back, so that the event just written falls within
            // it.
            session.Start = QDateTime::currentDateTime().addDays(-1);
            QCOMPARE(dm->SetEventStatus(key, 2, 0), TStatusResult::Ok);
            dm->RefreshArchiveEvents(false);
        } else {
            dm->RefreshNewEvents(false);
            dm->RefreshActiveEvents(false);
        }
        // An archive refresh can be held back until the throttle's tick, so the row is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(list->RowOfId(key) >= 0, Throttle * 4);
        QCOMPARE(list->Value(list->RowOfId(key), "destination").toString(),
                 QStringLiteral("Quay 7"));
    }

    void loggedOutListsClose() {
        dm->RefreshAllEvents();
        QTRY_VERIFY_WITH_TIMEOUT(dm->NewEvents->IsOpen() && dm->ActiveEvents->IsOpen(), Throttle);
        // The lists get no signal of the logout. The empty name makes LoggedIn() false, and each
        // list closes when it is next refreshed.
        userName.clear();
        dm->RefreshNewEvents(false);
        dm->RefreshActiveEvents(false);
        QVERIFY(!dm->NewEvents->IsOpen());
        QVERIFY(!dm->ActiveEvents->IsOpen());
        // Closing also empties the list, so no events stay behind for whoever logs in next.
        QCOMPARE(dm->NewEvents->RowCount(), 0);
    }
};

QTEST_MAIN(TestEventLists)
#include "tst_EventLists.moc"
