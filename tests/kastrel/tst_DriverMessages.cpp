#include "DriverTable.h"
#include "ManagerServer.h"
#include "ResultSetModel.h"
#include "SettingsManager.h"
#include "Station.h"
#include "UserMessageItem.h"
#include "WindowMain.h"
#include "kastrel/KastrelTestSupport.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QList<int> finishedEvents;
void KASTREL_CALL OnEventFinished(int32_t, int32_t eventId) {
    finishedEvents << eventId;
}
} // namespace

// The drivers' messages and the assigned events against the manager-server stand-in on
// 127.0.0.1 and an embedded demo station, the window opened by the library's own opening:
// each popup raised and answered, the message strip, a driver's completion with and without
// finishing in the main program, ownership refused, cancelling and finishing early with the
// manager server's notes, and answers nobody asked for.
class TestDriverMessages : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<kastrel_test::LoopbackTiles> tiles;
    std::unique_ptr<manager_server::Server> server;
    std::unique_ptr<sql::Connection> db;
    QString station;
    WindowMain* window = nullptr;
    kastrel_test::AnsweringQuestions answers;
    int objectId = 0;
    int nextEvent = 9501;

    int NewEvent() {
        const int id = nextEvent++;
        kastrel_test::AddAlarm(*db, id, objectId);
        return id;
    }
    // The driver takes a new alarm (his active one, or queued behind it); the lists follow.
    int Assign(int driverId) {
        const int event = NewEvent();
        const auto result = server->station().assign(driverId, event);
        [&] {
            QVERIFY(result == ManagerMessages::AssignmentResult::Assigned ||
                    result == ManagerMessages::AssignmentResult::Queued);
        }();
        window->RefreshActiveDriverTable();
        window->RefreshAssignedEventsTable();
        return event;
    }
    int Assignment(int driverId, int event) {
        return db
            ->queryFirst(QStringLiteral("SELECT id FROM NavigatorEvents WHERE "
                                        "AssignedDriverId = :d AND OrvexEventId = :e"),
                         {{"d", driverId}, {"e", event}})
            .value(0, 0)
            .toInt();
    }
    void SelectAssigned(int driverId) {
        const int row =
            window->AssignedEvents()->RowOf(QStringLiteral("DriverID"), QVariant(driverId));
        QVERIFY(row >= 0);
        window->AssignedGrid()->selectRow(row);
    }
    QStringList Notes(int event) {
        QStringList notes;
        const sql::ResultSet r = db->queryFirst(
            QStringLiteral("SELECT note, type, ref, extraData, UserName FROM eventsnotes WHERE "
                           "eventid = :e ORDER BY noteid"),
            {{"e", event}});
        for (int i = 0; i < r.rowCount(); ++i)
            notes << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(r.value(i, 0).toString(), r.value(i, 1).toString(),
                              r.value(i, 2).toString(), r.value(i, 3).toString(),
                              r.value(i, 4).toString());
        return notes;
    }
    template <typename M> const M* Last() const {
        const auto records = server->received(M::Class);
        return records.isEmpty() ? nullptr : static_cast<const M*>(records.last().message.get());
    }
    // The active list's shown headers, left to right.
    QStringList ShownHeaders() const {
        QStringList headers;
        const QTableView* grid = window->AssignedGrid();
        const QHeaderView* header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!grid->isColumnHidden(column))
                headers << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
        return headers;
    }
    int Count(const char* cls) const { return int(server->received(cls).size()); }
    static CommonMessageFrm* Popup(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return qobject_cast<CommonMessageFrm*>(w);
        return nullptr;
    }
    static QMessageBox* Box() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    // The operator's press on a button: the popup hears it as a click on itself, too.
    static void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    int DriverState(int driverId) {
        return db
            ->queryFirst(QStringLiteral("SELECT State FROM NavigatorDrivers WHERE id = :d"),
                         {{"d", driverId}})
            .value(0, 0)
            .toInt();
    }

private slots:
    void initTestCase() {
        tiles = std::make_unique<kastrel_test::LoopbackTiles>(dir.path());
        QVERIFY(tiles->Started());
        kastrel_test::UseOwnRegistry(dir);
        station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
        db = kastrel_test::OpenStation(station);
        objectId = db->queryFirst(QStringLiteral("SELECT TOP 1 Id FROM objects WHERE latitude "
                                                 "IS NOT NULL AND latitude <> 0 ORDER BY Id"))
                       .value(0, 0)
                       .toInt();
        db->exec(QStringLiteral("UPDATE NavigatorStates SET Text = '' WHERE id = 5"));

        manager_server::Options options;
        options.port = 0;
        options.stationDir = station;
        options.drivers = 0; // the test speaks for the drivers
        server = std::make_unique<manager_server::Server>(options);
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));

        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Language")));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel/Language/Kastrel.csv"),
                            dir.filePath(QStringLiteral("Language/Kastrel.csv"))));
        ManagerConfig& c = kastrel_test::Settings(manager, dir.path());
        c.ServerIP = QStringLiteral("127.0.0.1");
        c.ServerPort = server->port();
        c.SQLServer = QStringLiteral("file:") + station;
        c.Language = QStringLiteral("English");
        c.EventFinishAction = false;
        QVERIFY(manager.Settings()->SaveSettings());

        manager.OpenManager(1, nullptr, nullptr, &OnEventFinished, 1, false);
        window = manager.mainWindow();
        QVERIFY(window);
        QTRY_VERIFY(window->Ready());
        QTRY_COMPARE(server->clientCount(), 1);
        answers.Ask = [](const QString&, const QString&) { return true; };
        window->SetQuestions(&answers);
    }

    void init() {
        server->faults = manager_server::Faults();
        finishedEvents.clear();
    }
    void cleanup() {
        window->DeleteAllMessages();
        while (QMessageBox* box = Box())
            box->close();
        QTest::qWait(50);
        server->clearLog();
    }
    void cleanupTestCase() {
        manager.ShutDown();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Each kind raised by the stand-in and answered: what goes back to the manager server, and
    // where the item ends (gone, or put aside in the strip).
    void popupAnswers_data() {
        QTest::addColumn<int>("kind");       // MessageType
        QTest::addColumn<int>("button");     // 0 first, 1 second, 2 hide
        QTest::addColumn<QString>("answer"); // class sent back, empty for none
        QTest::addColumn<int>("stateSent");  // its first state id, or -1
        QTest::addColumn<bool>("doFinish");
        QTest::addColumn<bool>("docked");
        QTest::newRow("time-out ok") << 0 << 0 << "" << -1 << false << false;
        QTest::newRow("time-out hide") << 0 << 2 << "" << -1 << false << true;
        QTest::newRow("request allow") << 1 << 0 << "StateRequest" << 3 << false << false;
        QTest::newRow("request deny") << 1 << 1 << "StateRequest" << 1 << false << false;
        QTest::newRow("request hide") << 1 << 2 << "" << -1 << false << true;
        QTest::newRow("completion finish") << 2 << 0 << "RPCConfirmFinish" << 5 << true << false;
        QTest::newRow("completion deny") << 2 << 1 << "RPCConfirmFinish" << 5 << false << false;
        QTest::newRow("completion hide") << 2 << 2 << "" << -1 << false << true;
    }
    void popupAnswers() {
        QFETCH(int, kind);
        QFETCH(int, button);
        QFETCH(QString, answer);
        QFETCH(int, stateSent);
        QFETCH(bool, doFinish);
        QFETCH(bool, docked);
        const int driver = 3;
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET State = 1 WHERE id = 3"));
        const char* names[] = {"timeoutMessageFrm", "stateRequestMessageFrm",
                               "confirmFinishMessageFrm"};
        const char* captions[][3] = {
            {"OK", "", "Hide"}, {"Allow", "Deny", "Hide"}, {"Finish event", "Deny", "Hide"}};
        if (kind == 0)
            QVERIFY(server->sendStateTimeout(driver));
        else if (kind == 1)
            QVERIFY(server->sendStateRequest(driver, 3));
        else
            QVERIFY(server->sendConfirmFinish(driver, 1));
        CommonMessageFrm* popup = nullptr;
        QTRY_VERIFY((popup = Popup(QLatin1String(names[kind]))));
        QCOMPARE(window->UserMessages().size(), 1);
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(popup->findChild<QLabel*>(QStringLiteral("driverLab"))->text(),
                 QStringLiteral("Ekipažas 21"));
        QCOMPARE(popup->FirstButton()->text(), QLatin1String(captions[kind][0]));
        if (kind > 0)
            QCOMPARE(popup->SecondButton()->text(), QLatin1String(captions[kind][1]));
        QCOMPARE(popup->HideButton()->text(), QLatin1String(captions[kind][2]));
        const QString texts[] = {QStringLiteral("The driver did not finish \"Idle\" in time."),
                                 QStringLiteral("The driver wants to set the state \"Moving to "
                                                "the object\"."),
                                 QStringLiteral("The driver reports: Confirm completion.")};
        QCOMPARE(popup->TextLabel()->text(), texts[kind]);

        QPushButton* pressed = button == 0   ? popup->FirstButton()
                               : button == 1 ? popup->SecondButton()
                                             : popup->HideButton();
        Press(pressed);
        QTRY_VERIFY(!Popup(QLatin1String(names[kind])));
        // The press was a click on the popup too: the window asked for the driver and has him.
        QTRY_VERIFY(window->OwnedDrivers().contains(driver));
        if (answer.isEmpty()) {
            QTest::qWait(100);
            QCOMPARE(Count("StateRequest") + Count("RPCConfirmFinish"), 0);
        } else {
            QTRY_COMPARE(Count(answer.toLatin1().constData()), 1);
            if (kind == 1) {
                const auto* sent = Last<ManagerMessages::StateRequest>();
                QCOMPARE(sent->StateID, stateSent);
                QCOMPARE(sent->NewStateID, 3);
                QCOMPARE(sent->DriverID, driver);
                QTRY_COMPARE(DriverState(driver), button == 0 ? 3 : 1);
            } else {
                const auto* sent = Last<ManagerMessages::RPCConfirmFinish>();
                QCOMPARE(sent->DoFinish, doFinish);
                QCOMPARE(sent->StateID, stateSent);
                QCOMPARE(sent->DriverID, driver);
            }
        }
        QCOMPARE(window->UserMessages().size(), docked ? 1 : 0);
        QCOMPARE(window->DockedMessages().size(), docked ? 1 : 0);
        QCOMPARE(window->MessageHolder()->maximumHeight(), docked ? 50 : 0);
        if (docked) {
            // "Show" brings the popup back and the strip goes.
            UserMessageItem* item = window->DockedMessages().first();
            QVERIFY(item->Text().startsWith(QStringLiteral("Ekipažas 21 : ")));
            Press(item->findChild<QPushButton*>(QStringLiteral("showBtn")));
            QTRY_VERIFY(Popup(QLatin1String(names[kind])));
            // The completion keeps its notes, without the driver's note a second time.
            if (auto* finish =
                    qobject_cast<ConfirmFinishMessageFrm*>(Popup(QLatin1String(names[kind]))))
                QCOMPARE(finish->Notes()->Count(), 1);
            QCOMPARE(window->DockedMessages().size(), 0);
            QCOMPARE(window->MessageHolder()->maximumHeight(), 0);
        }
    }

    // One item per driver and state; a cancelled request takes every message of its driver.
    void oneItemPerDriverAndState() {
        QVERIFY(server->sendStateRequest(4, 3));
        QTRY_COMPARE(window->UserMessages().size(), 1);
        UserMessageItem* item = window->UserMessages().first();
        item->Popup()->Hide();
        QTRY_COMPARE(window->DockedMessages().size(), 1);
        // The same request again: the same item, its popup back.
        QVERIFY(server->sendStateRequest(4, 3));
        QTRY_VERIFY(item->Showing());
        QCOMPARE(window->UserMessages().size(), 1);
        QCOMPARE(window->DockedMessages().size(), 0);
        // The driver in another state, and another driver: items of their own.
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET State = 3 WHERE id = 4"));
        QVERIFY(server->sendStateRequest(4, 4));
        QVERIFY(server->sendStateTimeout(5));
        QTRY_COMPARE(window->UserMessages().size(), 3);
        // Back to idle asks nobody; a completion of another state shows nothing.
        QVERIFY(server->sendStateRequest(4, 1));
        ManagerMessages::RPCConfirmFinish notDone;
        notDone.DriverID = 4;
        notDone.StateID = 4;
        server->broadcast(notDone);
        QTest::qWait(200);
        QCOMPARE(window->UserMessages().size(), 3);

        QVERIFY(server->sendCancelStateRequest(4));
        QTRY_COMPARE(window->UserMessages().size(), 1);
        QCOMPARE(window->UserMessages().first()->DriverID(), 5);
        db->exec(QStringLiteral("UPDATE NavigatorDrivers SET State = 1 WHERE id = 4"));
    }

    // The operator accepts a driver's completion: his note and the operator's are stored with
    // the event, the manager server hears the answer, and the host is told only when the
    // operator chose to finish the event in the main program.
    void completion_data() {
        QTest::addColumn<bool>("doNotFinish");
        QTest::newRow("finish in the main program") << false;
        QTest::newRow("do not finish in the main program") << true;
    }
    void completion() {
        QFETCH(bool, doNotFinish);
        const int driver = 1;
        const int event = Assign(driver);
        QVERIFY(server->sendConfirmFinish(driver, 1));
        CommonMessageFrm* popup = nullptr;
        QTRY_VERIFY((popup = Popup(QStringLiteral("confirmFinishMessageFrm"))));
        auto* finish = qobject_cast<ConfirmFinishMessageFrm*>(popup);
        QCOMPARE(finish->EventId(), event);
        // The active list shows the driver's state by its translated name.
        const auto stateShown = [this, driver] {
            const ResultSetModel* m = window->AssignedEvents();
            const int row = m->RowOf(QStringLiteral("DriverID"), QVariant(driver));
            const int column = m->Table().columnIndex(QStringLiteral("AssignedDriverState"));
            return row < 0 ? QString() : m->index(row, column).data().toString();
        };
        QTRY_COMPARE(stateShown(), QStringLiteral("Confirm completion"));
        QCOMPARE(ShownHeaders(), (QStringList{"Time", "Object ID", "Object name", "Address",
                                              "Event", "Driver", "State"}));
        QCOMPARE(finish->Notes()->Count(), 1); // the driver's chosen note
        QVERIFY(!finish->DoNotFinishBox()->isChecked());
        finish->DoNotFinishBox()->setChecked(doNotFinish);
        QTest::keyClicks(finish->NoteField(), QStringLiteral("Gate left open"));
        QTest::keyClick(finish->NoteField(), Qt::Key_Return);
        QCOMPARE(finish->Notes()->Count(), 2);
        QVERIFY(finish->NoteField()->text().isEmpty());
        Press(finish->FirstButton());

        QTRY_COMPARE(Count("RPCConfirmFinish"), 1);
        QVERIFY(Last<ManagerMessages::RPCConfirmFinish>()->DoFinish);
        const QString user = db->queryFirst(QStringLiteral("SELECT username FROM users WHERE id "
                                                           "= 1"))
                                 .value(0, 0)
                                 .toString();
        QCOMPARE(Notes(event),
                 (QStringList{QStringLiteral("Driver Ekipažas 11: Everything in order|16|1|1|"),
                              QStringLiteral("Gate left open|0|0|0|") + user}));
        if (doNotFinish) {
            QTest::qWait(300);
            QVERIFY(finishedEvents.isEmpty());
        } else {
            QTRY_COMPARE(finishedEvents, QList<int>{event});
        }
        // The driver is let go, and the manager server ended the assignment.
        QTRY_VERIFY(Last<ManagerMessages::OwnershipRequest>() &&
                    Last<ManagerMessages::OwnershipRequest>()->RequestType ==
                        ManagerMessages::OwneshipType::Release);
        QTRY_COMPARE(Assignment(driver, event), 0);
        QVERIFY(window->UserMessages().isEmpty());
    }

    // Another window owns the driver: nothing changes and the operator is told.
    void ownershipRefused_data() {
        QTest::addColumn<bool>("finishEarly");
        QTest::newRow("cancel") << false;
        QTest::newRow("finish early") << true;
    }
    void ownershipRefused() {
        QFETCH(bool, finishEarly);
        const int driver = 2;
        const int event = Assign(driver);
        QVERIFY(server->sendStateTimeout(driver));
        QTRY_COMPARE(window->UserMessages().size(), 1);
        server->faults.ownershipAllowed = false;
        SelectAssigned(driver);
        finishEarly ? window->FinishEarly() : window->CancelEvent(false);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = Box()));
        QCOMPARE(box->text(), QStringLiteral("The driver is taken."));
        QCOMPARE(Count("UnassignEvent"), 0);
        QVERIFY(!window->OwnedDrivers().contains(driver));
        QVERIFY(window->UserMessages().isEmpty()); // another window answers him
        QVERIFY(!window->EarlyFinishPopup());
        QVERIFY(Assignment(driver, event) > 0);
        server->station().unassign(driver, Assignment(driver, event));
    }

    // Cancelling the active or a queued event, and ending one early: the manager server is
    // told to unassign, then, at least 100 ms later, to write the note, which it does.
    void cancelAndFinishEarly_data() {
        QTest::addColumn<int>("kind"); // GenerateEventNote::NoteType
        QTest::newRow("active cancelled") << 0;
        QTest::newRow("queued cancelled") << 1;
        QTest::newRow("ended early") << 2;
    }
    void cancelAndFinishEarly() {
        QFETCH(int, kind);
        const int driver = 4;
        const int active = Assign(driver);
        const int queued = kind == 1 ? Assign(driver) : 0;
        const int event = kind == 1 ? queued : active;
        const int assignment = Assignment(driver, event);
        // When the window sends the two (each goes out at once): the manager server, in this
        // process, reads them only when the test's thread is free.
        QElapsedTimer clock;
        clock.start();
        qint64 unassignSent = -1, noteSent = -1;
        manager.SetLogger([&](const QString& line) {
            if (line.startsWith(QLatin1String("Unassignment sent: driver ")))
                unassignSent = clock.elapsed();
            else if (line.startsWith(QLatin1String("Event note request sent: driver ")))
                noteSent = clock.elapsed();
        });
        const auto restoreLog = qScopeGuard([this] { manager.SetLogger({}); });
        if (kind == 1) {
            window->DriverGrid()->selectRow(window->DriverList()->RowOfDriver(driver));
            window->LoadPendingEvents();
            QCOMPARE(window->PendingEvents()->rowCount(), 1);
            window->PendingGrid()->selectRow(0);
            window->CancelEvent(true);
        } else {
            SelectAssigned(driver);
            if (kind == 0) {
                window->CancelEvent(false);
            } else {
                window->FinishEarly();
                QTRY_VERIFY(window->EarlyFinishPopup());
                ConfirmFinishMessageFrm* popup = window->EarlyFinishPopup();
                QCOMPARE(popup->FirstButton()->text(), QStringLiteral("Finish event"));
                QCOMPARE(popup->SecondButton()->text(), QStringLiteral("Cancel"));
                QVERIFY(popup->HideButton()->isHidden());
                QCOMPARE(popup->TextLabel()->text(),
                         QStringLiteral("You are finishing this driver's assignment early."));
                QCOMPARE(popup->EventId(), event);
                // The selection moves before the operator answers: the chosen row counts.
                window->AssignedGrid()->clearSelection();
                Press(popup->FirstButton());
            }
        }
        QTRY_COMPARE(Count("GenerateEventNote"), 1);
        const auto unassign = server->received("UnassignEvent");
        QCOMPARE(unassign.size(), 1);
        const auto* u =
            static_cast<const ManagerMessages::UnassignEvent*>(unassign.first().message.get());
        QCOMPARE(u->DriverID, driver);
        QCOMPARE(u->AssignmentID, assignment);
        QCOMPARE(u->EventID, event);
        const auto note = server->received("GenerateEventNote").first();
        QVERIFY(note.msecs >= unassign.first().msecs);
        QVERIFY(unassignSent >= 0);
        QVERIFY2(noteSent - unassignSent >= 100,
                 qPrintable(QString::number(noteSent - unassignSent)));
        const auto* n = static_cast<const ManagerMessages::GenerateEventNote*>(note.message.get());
        QCOMPARE(int(n->NoteKind), kind);
        QCOMPARE(n->EventID, event);
        QCOMPARE(n->UserID, 1);
        QTRY_COMPARE(Notes(event).size(), 1);
        QVERIFY(Notes(event).first().contains(QStringLiteral("Ekipažas 31")));
        QCOMPARE(Assignment(driver, event), 0);
        if (kind == 2) {
            // Two seconds on, the driver is let go; no other driver holds the event.
            QTRY_VERIFY_WITH_TIMEOUT(Last<ManagerMessages::OwnershipRequest>()->RequestType ==
                                         ManagerMessages::OwneshipType::Release,
                                     5000);
            QTRY_COMPARE(finishedEvents, QList<int>{event});
        }
        // Whatever is left of the driver goes for the next row.
        if (const int left = Assignment(driver, active))
            server->station().unassign(driver, left);
    }

    // Answers that no request of this window is waiting for change nothing: a grant out of
    // the blue, and a cancellation granted a second time.
    void answersNobodyAskedFor() {
        const int driver = 5;
        const int event = Assign(driver);
        ManagerMessages::OwnershipRequest grant;
        grant.DriverID = driver;
        grant.OwnershipAllowed = true;
        grant.PendingOperation = ManagerMessages::Operation::Cancel;
        server->broadcast(grant);
        QTest::qWait(300);
        QCOMPARE(Count("UnassignEvent"), 0);
        QVERIFY(!window->OwnedDrivers().contains(driver));

        SelectAssigned(driver);
        window->CancelEvent(false);
        QTRY_COMPARE(Count("GenerateEventNote"), 1);
        server->broadcast(grant);
        QTest::qWait(300);
        QCOMPARE(Count("UnassignEvent"), 1);
        QCOMPARE(Count("GenerateEventNote"), 1);

        // A coordinates answer without a request shows nothing.
        ManagerMessages::SetObjectCoordinatesResponse coordinates;
        server->broadcast(coordinates);
        QTest::qWait(200);
        QVERIFY(!Box());
        Q_UNUSED(event);
    }

    // A completion whose alarm event went meanwhile stores no note.
    void noNoteForAGoneEvent() {
        const int driver = 1;
        const int event = Assign(driver);
        QVERIFY(server->sendConfirmFinish(driver, 1));
        CommonMessageFrm* popup = nullptr;
        QTRY_VERIFY((popup = Popup(QStringLiteral("confirmFinishMessageFrm"))));
        db->exec(QStringLiteral("DELETE FROM events WHERE id = :e"), {{"e", event}});
        auto* finish = qobject_cast<ConfirmFinishMessageFrm*>(popup);
        QVERIFY(!finish->SaveNotes());
        QVERIFY(Notes(event).isEmpty());
        if (const int left = Assignment(driver, event))
            server->station().unassign(driver, left);
    }

    // A double click on an active event shows its object with its driver; Escape, or a reload
    // that leaves no active event, goes back to free work.
    void objectAndDriverView_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("no active event left") << false;
    }
    void objectAndDriverView() {
        QFETCH(bool, escape);
        const int driver = 2;
        const int event = Assign(driver);
        manager.SetCurrentManagerMode(ManagerMode::Free);
        SelectAssigned(driver);
        QTableView* grid = window->AssignedGrid();
        const int row = window->AssignedEvents()->RowOf(QStringLiteral("DriverID"), driver);
        const QPoint at = grid->visualRect(grid->model()->index(row, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("setObjectCoordinatesBtn"))
                    ->isEnabled());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(manager.CurrentManagerMode(), ManagerMode::ZoomToObjectAndDriver);
        QCOMPARE(window->windowTitle(), QStringLiteral("Driver and object"));
        if (escape) {
            QTest::keyClick(grid, Qt::Key_Escape);
        } else {
            server->station().unassign(driver, Assignment(driver, event));
            window->RefreshAssignedEventsTable();
        }
        QTRY_COMPARE(manager.CurrentManagerMode(), ManagerMode::Free);
        if (const int left = Assignment(driver, event))
            server->station().unassign(driver, left);
    }

    // The coordinates request and its answer's text.
    void objectCoordinates() {
        const int driver = 3;
        const int event = Assign(driver);
        server->station().addPosition(driver, 54.7, 25.3);
        SelectAssigned(driver);
        window->SetObjectCoordinates();
        QTRY_COMPARE(Count("SetObjectCoordinates"), 1);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = Box()));
        QVERIFY2(box->text().startsWith(QStringLiteral("The coordinates of \"")),
                 qPrintable(box->text()));
        QCOMPARE(box->windowTitle(), QStringLiteral("Done"));
        if (const int left = Assignment(driver, event))
            server->station().unassign(driver, left);
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestDriverMessages)
#include "tst_DriverMessages.moc"
