#include "ManagerServer.h"
#include "OrvexNavManager.h"
#include "Station.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

// The whole road of an alarm to a driver, end to end on 127.0.0.1: the built library loaded
// through the host's loader, an embedded demo station, the manager-server stand-in with its
// simulated drivers, and the stand-in's map tiles. The host opens the window for an event, the
// operator picks a driver, the manager server answers, and the host's callbacks run.
class TestDispatchAssign : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString program;
    QString station;
    std::unique_ptr<sql::Connection> db;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    std::unique_ptr<manager_server::Server> server;
    TOrvexNavManager* host = nullptr;
    TOrvexNavManager* otherHost = nullptr; // a second binding: its own sender handle
    QList<int> assigned, cancelled, otherAssigned;
    QStringList titlesAtCallback;
    int objectId = 0;
    int region = 0;
    int nextEvent = 9101;

    static QWidget* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("KastrelFrm"))
                return w;
        return nullptr;
    }
    static QTableView* Grid() {
        return Window() ? Window()->findChild<QTableView*>(QStringLiteral("driverListGrd"))
                        : nullptr;
    }
    static int Column(const QAbstractItemModel* model, const QString& header) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == header)
                return c;
        return -1;
    }
    static int RowOfDriver(int driverId) {
        const QAbstractItemModel* model = Grid()->model();
        const int id = Column(model, QStringLiteral("ID"));
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, id).data().toInt() == driverId)
                return row;
        return -1;
    }
    static void DoubleClickDriver(int driverId) {
        QTableView* grid = Grid();
        const QModelIndex cell = grid->model()->index(RowOfDriver(driverId), 0);
        QVERIFY(cell.isValid());
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    static QMessageBox* Box() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    QString Log(int user) const {
        QFile file(QDir(program).filePath(QStringLiteral("Manager_%1.log").arg(user)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int NewEvent() {
        const int id = nextEvent++;
        kastrel_test::AddAlarm(*db, id, objectId);
        return id;
    }
    // The host opens the window for a new alarm; the driver table is there once the database
    // answered.
    int OpenForNewEvent(TOrvexNavManager* binding = nullptr) {
        const int event = NewEvent();
        (binding ? binding : host)->AssignEvent(event, 7, region);
        [&] {
            QTRY_COMPARE(Window()->windowTitle(), QStringLiteral("Select a driver for the event"));
            QTRY_COMPARE(Grid()->model()->rowCount(), 5);
        }();
        return event;
    }
    int AssignRequests() const { return int(server->received("AssignEvent").size()); }
    void Clear() {
        assigned.clear();
        cancelled.clear();
        otherAssigned.clear();
        titlesAtCallback.clear();
        server->faults = manager_server::Faults();
        while (QMessageBox* box = Box())
            box->close();
    }

private slots:
    void initTestCase() {
        program = dir.filePath(QStringLiteral("program"));
        QVERIFY(kastrel_test::InstallLibrary(dir, program));

        station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        db = kastrel_test::OpenStation(station);
        const sql::ResultSet object = db->queryFirst(QStringLiteral(
            "SELECT TOP 1 Id, city FROM objects WHERE latitude IS NOT NULL AND latitude <> 0 "
            "AND city IS NOT NULL ORDER BY Id"));
        objectId = object.value(0, "Id").toInt();
        region = object.value(0, "city").toInt();

        // The map's tiles from the monitoring-server stand-in, never from a real host.
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        QVERIFY(tiles->Started());

        manager_server::Options options;
        options.port = 0;
        options.stationDir = station;
        options.positionIntervalMs = 1000;
        server = std::make_unique<manager_server::Server>(options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));

        QFile file(QDir(program).filePath(QStringLiteral("Kastrel.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<ManagerConfig><ServerIP>127.0.0.1</ServerIP><ServerPort>" +
                   QByteArray::number(server->port()) +
                   "</ServerPort><SQLServer>file:" + station.toUtf8() +
                   "</SQLServer><Language>English</Language><HistoryTime>600</HistoryTime>"
                   "</ManagerConfig>");
        file.close();

        host = new TOrvexNavManager(this, QDir(program).filePath(QStringLiteral("Kastrel")));
        otherHost = new TOrvexNavManager(this, QDir(program).filePath(QStringLiteral("Kastrel")));
        QVERIFY(host->BindLibrary());
        QVERIFY(otherHost->BindLibrary());
        QVERIFY(host->SenderHandle() != otherHost->SenderHandle());
        connect(host, &TOrvexNavManager::EventAssigned, this, [this](int id) {
            assigned << id;
            titlesAtCallback << Window()->windowTitle();
        });
        connect(host, &TOrvexNavManager::EventCancelled, this, [this](int id) { cancelled << id; });
        connect(otherHost, &TOrvexNavManager::EventAssigned, this,
                [this](int id) { otherAssigned << id; });
        connect(otherHost, &TOrvexNavManager::EventCancelled, this,
                [this](int id) { cancelled << id; });
    }

    void init() {
        Clear();
        // A window closed by the last test has left the server by now.
        if (server && (!Window() || !Window()->isVisible()))
            QTRY_COMPARE(server->clientCount(), 0);
    }

    // Driver 1 is free: the manager server makes the alarm his active event. The host hears
    // of it after the window went back to free work, with its own sender.
    void assignedAnswerCallsEventAssigned() {
        const int event = OpenForNewEvent();
        QTRY_COMPARE(server->clientCount(), 1);
        DoubleClickDriver(1);
        QTRY_COMPARE(assigned, QList<int>{event});
        QCOMPARE(titlesAtCallback, QStringList{QStringLiteral("Patrol dispatch")});
        QVERIFY(otherAssigned.isEmpty());
        const auto requests = server->received("AssignEvent");
        QCOMPARE(requests.size(), 1);
        const auto* request =
            static_cast<const ManagerMessages::AssignEvent*>(requests.first().message.get());
        QCOMPARE(request->DriverID, 1);
        QCOMPARE(request->EventID, event);
        QCOMPARE(db->queryFirst(QStringLiteral("SELECT COUNT(*) FROM NavigatorEvents WHERE "
                                               "AssignedDriverId = 1 AND OrvexEventId = :e"),
                                {{"e", event}})
                     .value(0, 0)
                     .toInt(),
                 1);
        const QString log = Log(7);
        QVERIFY(log.contains(QStringLiteral("Trying to assign event to driver 'Ekipažas 11' with "
                                            "ID of '1'.")));
        QVERIFY(log.contains(QStringLiteral("Server notified about event assignment.")));
        QVERIFY(log.contains(QStringLiteral("Event assigned as Active event.")));
        QVERIFY(cancelled.isEmpty());
    }

    // Driver 1 holds an event now: the next one is queued behind it; the host hears the same.
    // The opening is made by the second binding: the callback goes to it by its sender.
    void queuedAnswerCallsEventAssignedOfItsSender() {
        const int event = OpenForNewEvent(otherHost);
        DoubleClickDriver(1);
        QTRY_COMPARE(otherAssigned, QList<int>{event});
        QVERIFY(assigned.isEmpty());
        QVERIFY(Log(7).contains(QStringLiteral("Event assigned as Queue event.")));
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
    }

    void refusedAnswersShowABoxAndTheSelectionGoesOn_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("driver taken") << int(ManagerMessages::AssignmentResult::DriverTaken)
                                      << QStringLiteral("The driver is taken.");
        QTest::newRow("error") << int(ManagerMessages::AssignmentResult::Error)
                               << QStringLiteral("The manager server could not assign the event.");
    }
    void refusedAnswersShowABoxAndTheSelectionGoesOn() {
        QFETCH(int, result);
        QFETCH(QString, text);
        const int event = OpenForNewEvent();
        server->faults.assignResult = ManagerMessages::AssignmentResult(result);
        const int before = AssignRequests();
        DoubleClickDriver(3);
        QTRY_VERIFY(Box());
        QCOMPARE(Box()->text(), text);
        QCOMPARE(Box()->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(AssignRequests(), before + 1);
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Select a driver for the event"));
        Box()->close();
        // Another pick answered well ends the selection.
        server->faults.assignResult.reset();
        DoubleClickDriver(4);
        QTRY_COMPARE(assigned, QList<int>{event});
        QVERIFY(cancelled.isEmpty());
    }

    // The checks run before anything is sent: an event the driver already holds, an event
    // gone from the station (finished and archived meanwhile).
    void anAssignedOrGoneEventIsRefusedBeforeSending() {
        const int event = OpenForNewEvent();
        db->exec(QStringLiteral("INSERT INTO NavigatorEvents (OrvexEventId, AssignedDriverId) "
                                "VALUES (:e, 5)"),
                 {{"e", event}});
        const int before = AssignRequests();
        DoubleClickDriver(5);
        QTRY_VERIFY(Box());
        QCOMPARE(Box()->text(), QStringLiteral("This driver already has this event."));
        Box()->close();
        db->exec(QStringLiteral("DELETE FROM events WHERE id = :e"), {{"e", event}});
        DoubleClickDriver(2);
        QTRY_VERIFY(Box());
        QCOMPARE(Box()->text(), QStringLiteral("The event no longer exists."));
        Box()->close();
        QTest::qWait(200);
        QCOMPARE(AssignRequests(), before);
        QVERIFY(Log(7).contains(QStringLiteral("Failed to assign event.")));
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Select a driver for the event"));
        host->CancelAssignment();
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
        QVERIFY(cancelled.isEmpty() && assigned.isEmpty());
    }

    void assignWithoutASelectedDriverAsksForOne() {
        OpenForNewEvent();
        Grid()->clearSelection();
        const int before = AssignRequests();
        Window()->findChild<QPushButton*>(QStringLiteral("assignDriverBtn"))->click();
        QTRY_VERIFY(Box());
        QCOMPARE(Box()->text(), QStringLiteral("Select a driver first."));
        QCOMPARE(Box()->windowTitle(), QStringLiteral("Cannot assign"));
        QCOMPARE(AssignRequests(), before);
        // With a driver selected the button picks him.
        Box()->close();
        Grid()->selectRow(RowOfDriver(2));
        Window()->findChild<QPushButton*>(QStringLiteral("assignDriverBtn"))->click();
        QTRY_COMPARE(AssignRequests(), before + 1);
        QTRY_COMPARE(assigned.size(), 1);
    }

    void escapeReportsCancelled() {
        const int event = OpenForNewEvent();
        Grid()->setFocus();
        QTest::keyClick(Grid(), Qt::Key_Escape);
        QCOMPARE(cancelled, QList<int>{event});
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
        // The selection is over: closing reports nothing more.
        Window()->close();
        QCOMPARE(cancelled, QList<int>{event});
    }

    // Closing during a selection reports it cancelled once; a later shut-down of the hidden
    // window has nothing left to cancel. Nothing keeps running behind the closed window.
    void closeReportsCancelledAndLeavesNothingRunning() {
        const int event = OpenForNewEvent();
        QTRY_COMPARE(server->clientCount(), 1);
        Window()->close();
        QCOMPARE(cancelled, QList<int>{event});
        host->ShutDown();
        QCOMPARE(cancelled, QList<int>{event});
        QTRY_COMPARE(server->clientCount(), 0);
        // A timer may be deleted while the checks below run the event loop.
        QList<QPointer<QTimer>> timers;
        for (QTimer* timer : Window()->findChildren<QTimer*>())
            timers.append(timer);
        for (const QPointer<QTimer>& timer : timers)
            QTRY_VERIFY2(!timer || !timer->isActive(),
                         qPrintable(timer ? timer->objectName() : QString()));
        server->clearLog();
        QTest::qWait(2500); // a ping or a reconnection would come within this time
        QCOMPARE(server->clientCount(), 0);
        QVERIFY(server->received().isEmpty());
    }

    // An answer that comes after the operator gave the selection up reports nothing: the host
    // was told the event was cancelled.
    void aLateAnswerReportsNothing() {
        const int event = OpenForNewEvent();
        QTRY_COMPARE(server->clientCount(), 1);
        server->faults.answerDelayMs = 800;
        const int before = AssignRequests();
        DoubleClickDriver(3);
        QTRY_COMPARE(AssignRequests(), before + 1);
        QTest::keyClick(Grid(), Qt::Key_Escape);
        QCOMPARE(cancelled, QList<int>{event});
        QTRY_VERIFY_WITH_TIMEOUT(Log(7).contains(QStringLiteral("came after the selection ended; "
                                                                "ignored.")),
                                 3000);
        QTest::qWait(100);
        QVERIFY(assigned.isEmpty());
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
    }

    // The window was hidden while picking, so it opens for the next alarm still in selection;
    // the operator gives that selection up before the database answered the opening. The
    // answer then opens the window in free work, not back in a selection of a cancelled event.
    void aSelectionGivenUpBeforeTheDatabaseAnsweredStaysGivenUp() {
        const int first = OpenForNewEvent();
        Window()->close();
        QCOMPARE(cancelled, QList<int>{first});
        QTRY_COMPARE(server->clientCount(), 0);
        // The opening's probe runs on the global pool: one thread, held until released.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore started, release;
        pool->start([&] {
            started.release();
            release.acquire();
        });
        QVERIFY(started.tryAcquire(1, 10000));
        const int event = NewEvent();
        host->AssignEvent(event, 7, region);
        QTRY_VERIFY(Window()->isVisible());
        QTest::keyClick(Grid(), Qt::Key_Escape);
        QCOMPARE(cancelled, (QList<int>{first, event}));
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
        release.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Patrol dispatch"));
        const auto* assign = Window()->findChild<QPushButton*>(QStringLiteral("assignDriverBtn"));
        QVERIFY(assign && !assign->isEnabled());
        QCOMPARE(cancelled, (QList<int>{first, event}));
        QVERIFY(assigned.isEmpty());
    }

    // A driver whose alarm was archived is idle again at the next reload, and the manager
    // server hears once that the driver list changed.
    void aDriverWhoseEventIsGoneIsFreed() {
        host->OpenManager(7);
        QTRY_COMPARE(server->clientCount(), 1);
        QTRY_COMPARE(Grid()->model()->rowCount(), 5);
        const int event = NewEvent();
        db->exec(QStringLiteral("INSERT INTO NavigatorEvents (OrvexEventId, AssignedDriverId) "
                                "VALUES (:e, 4)"),
                 {{"e", event}});
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET EventId = (SELECT MAX(id) FROM "
                                "NavigatorEvents), State = 3 WHERE id = 4"));
        db->exec(QStringLiteral("DELETE FROM events WHERE id = :e"), {{"e", event}});
        server->clearLog();
        QAction* refresh = Window()->findChild<QAction*>(QStringLiteral("refreshMnu"));
        refresh->trigger();
        const sql::ResultSet driver = db->queryFirst(
            QStringLiteral("SELECT EventId, State FROM NavigatorDrivers WHERE id = 4"));
        QVERIFY(driver.value(0, 0).isNull());
        QCOMPARE(driver.value(0, 1).toInt(), 1);
        QVERIFY(Log(7).contains(QStringLiteral("1 drivers freed.")));
        QTRY_COMPARE(server->received("CheckHealth").size(), 1);
        QVERIFY(server->received("DriverListChanged").isEmpty()); // a second later
        QTRY_COMPARE(server->received("DriverListChanged").size(), 1);
        // Nothing more is due: the notice's timer is idle, and whatever the link wrote before
        // the next health check has reached the server once that check has.
        auto* due = Window()->findChild<QTimer*>(QStringLiteral("DriverListChangedTimer"));
        QVERIFY(due);
        QTRY_VERIFY(!due->isActive());
        host->CheckHealth();
        QTRY_COMPARE(server->received("CheckHealth").size(), 2);
        QCOMPARE(server->received("DriverListChanged").size(), 1);
        Window()->close();
        QTRY_COMPARE(server->clientCount(), 0);
    }

    // The manager server's list and state notices reload the driver table and then the
    // assigned events.
    void noticesReloadTheTables_data() {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("logged");
        QTest::newRow("driver state") << "RPCDriverStateChanged"
                                      << "Driver state change notification received.";
        QTest::newRow("driver list") << "DriverListChanged"
                                     << "Driver list change notification received.";
        QTest::newRow("state list") << "StateListChanged"
                                    << "State list change notification received.";
    }
    void noticesReloadTheTables() {
        QFETCH(QString, notice);
        QFETCH(QString, logged);
        host->OpenManager(7);
        QTRY_COMPARE(server->clientCount(), 1);
        QTRY_COMPARE(Grid()->model()->rowCount(), 5);
        const auto count = [this](const QString& text) { return int(Log(7).count(text)); };
        const int reloads = count(QStringLiteral("Refreshing active driver list."));
        const int notices = count(logged);
        if (notice == QLatin1String("RPCDriverStateChanged"))
            server->broadcast(ManagerMessages::RPCDriverStateChanged());
        else if (notice == QLatin1String("DriverListChanged"))
            server->broadcast(ManagerMessages::DriverListChanged());
        else
            server->broadcast(ManagerMessages::StateListChanged());
        QTRY_VERIFY(count(logged) > notices); // the simulated drivers send notices too
        QTRY_VERIFY(count(QStringLiteral("Refreshing active driver list.")) > reloads);
        Window()->close();
        QTRY_COMPARE(server->clientCount(), 0);
    }

    // While the manager link is down the grid cannot know the terminals: every GSM and GPS
    // cell says so; back on line they show the stored flags again.
    void theGridShowsTheLinkState() {
        host->OpenManager(7);
        QTRY_COMPARE(server->clientCount(), 1);
        QTRY_COMPARE(Grid()->model()->rowCount(), 5);
        const QAbstractItemModel* model = Grid()->model();
        const int gsm = 3; // the GSM picture's column
        const auto hint = [model](int row) {
            return model->index(row, gsm).data(Qt::ToolTipRole).toString();
        };
        QTRY_COMPARE(hint(RowOfDriver(1)), QStringLiteral("Terminal on line"));
        server->stop();
        QTRY_COMPARE(hint(RowOfDriver(1)),
                     QStringLiteral("Terminal: unknown (no connection to the manager server)"));
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(hint(RowOfDriver(1)), QStringLiteral("Terminal on line"), 5000);
        Window()->close();
        QTRY_COMPARE(server->clientCount(), 0);
    }

    void cleanupTestCase() {
        if (Window())
            host->ShutDown();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestDispatchAssign)
#include "tst_DispatchAssign.moc"
