// Dispatching a driver through the patrol-dispatch library from the event card: the test
// plug-in library records the calls and fires the callbacks; the real main window, a station
// copy and the stand-in monitoring server show what each callback does to the desk.
#include "CardWidgets.h"
#include "OrvexNavManager.h"
#include "PatrolDispatch.h"
#include "RoadWindowFixture.h"
#include "TestTexts.h"
#include "modalBlockerFrm.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

const QString Library = QStringLiteral(KASTREL_STUB_DIR "/libKastrelStubComplete.so");

int Calls(const char* name) {
    auto count = reinterpret_cast<int (*)(const char*)>(QLibrary::resolve(Library, "StubCalls"));
    return count ? count(name) : -1;
}
int32_t LastAssign(int which) {
    auto last = reinterpret_cast<int32_t (*)(int)>(QLibrary::resolve(Library, "StubLastAssign"));
    return last ? last(which) : -1;
}
// 0 assigned, 1 cancelled, 2 finished.
void Fire(int which, int eventId) {
    auto fire = reinterpret_cast<void (*)(int, int32_t)>(QLibrary::resolve(Library, "StubFire"));
    if (fire)
        fire(which, eventId);
}

// Runs action once the wait box is up (polling, so the box's own modal loop runs); a box the
// action leaves open is closed, disarmed, so that a failing test cannot hang.
void WhenBlockerShown(TModalBlocker& blocker, std::function<void(TmodalBlockerFrm*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action, &blocker] {
        TmodalBlockerFrm* box = blocker.Box();
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(box);
        if (blocker.Box() == box && box->isVisible()) {
            box->Armed = false;
            box->reject();
        }
    });
    poll->start();
}

const QList<QPair<QString, QString>> Texts{
    {"eventFinishedFromManager", "Object %s %s: %s finished by the dispatcher"},
    {"selectOrCancelDriver", "Pick a driver"},
    {"cancelEvent", "Cancel it"},
    {"attention", "Attention"}};

// The main window with the binding of the test plug-in, wired as the program wires it.
struct PatrolDesk : WindowDesk {
    std::unique_ptr<TOrvexNavManager> navigator;
    TPatrolDispatch* patrol = nullptr;

    bool start(StationFixture& fixture) {
        if (!WindowDesk::start(fixture))
            return false;
        session.SetPermissions(session.Permissions() | (1u << 22)); // KastrelAssign
        navigator = std::make_unique<TOrvexNavManager>(nullptr, Library);
        if (!navigator->BindLibrary())
            return false;
        patrol = desk->Patrol();
        patrol->Assignment.Connect(navigator.get());
        QObject::connect(navigator.get(), &TOrvexNavManager::EventAssigned, patrol,
                         &TPatrolDispatch::NavEventAssigned);
        QObject::connect(navigator.get(), &TOrvexNavManager::EventCancelled, patrol,
                         &TPatrolDispatch::NavEventCancelled);
        QObject::connect(navigator.get(), &TOrvexNavManager::EventFinished, patrol,
                         &TPatrolDispatch::NavEventFinished);
        return true;
    }
    ~PatrolDesk() {
        if (TmodalBlockerFrm* box = patrol ? patrol->Blocker.Box() : nullptr) {
            box->Armed = false;
            delete box;
        }
    }
    // Opens the event from the new list into the card; true once the server has the
    // opening's lines.
    bool Open(const QString& id) {
        return Select(id) && road->OpenFrom(TEventOpener::FromNew, true) == TOpenResult::Opened &&
               QTest::qWaitFor(
                   [&] { return server->received().contains("DriverHistoryReq_" + id); }, 3000);
    }
    void Assign(const QString& eventId) {
        db.exec(QStringLiteral("INSERT INTO NavigatorEvents (OrvexEventId, AssignedDriverId) "
                               "VALUES (:e, 1)"),
                {{"e", eventId}});
    }
    int Status(const QString& id, const QString& database = QStringLiteral("nedu")) {
        const QVariant status = StationFixture::scalar(
            db, QStringLiteral("SELECT status FROM %1.dbo.events WHERE id = :id").arg(database),
            {{"id", id}});
        return status.isNull() ? -1 : status.toInt();
    }
    QPushButton* Button(const char* name) { return W<QPushButton>(road->Card(), name); }
};

} // namespace

class TestPatrolDispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void assignEventCarriesTheCardsEvent_data();
    void assignEventCarriesTheCardsEvent();
    void callbackPaths_data();
    void callbackPaths();
    void blockerReEnablesAndCancels();
    void aCallbackAfterTheBoxWasClosed();
    void finishStaysOffWhileADriverIsAssigned();
    void finishedAfterTheLibraryUnassigned();

private:
    StationFixture fixture;
};

void TestPatrolDispatch::assignEventCarriesTheCardsEvent_data() {
    QTest::addColumn<bool>("withCity");
    QTest::newRow("object in a city") << true;
    QTest::newRow("object without a city") << false;
}

void TestPatrolDispatch::assignEventCarriesTheCardsEvent() {
    QFETCH(bool, withCity);
    TestTexts texts(Texts);
    PatrolDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    const QVariant city =
        withCity ? StationFixture::scalar(d.db, "SELECT MAX(id) FROM cities") : QVariant();
    d.db.exec("UPDATE objects SET MainSubInfo = 'No', city = :c WHERE Id = (SELECT objectdbid "
              "FROM events WHERE id = :id)",
              {{"c", city}, {"id", id}});
    QVERIFY(d.Open(id));
    QPushButton* send = d.Button("SendDriverBtn");
    QVERIFY(send->isVisible() && send->isEnabled());
    const int before = Calls("AssignEvent");
    QString shownText, shownTitle;
    bool onTop = false;
    WhenBlockerShown(d.patrol->Blocker, [&](TmodalBlockerFrm* box) {
        shownText = box->DisplayText();
        shownTitle = box->windowTitle();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        Fire(1, id.toInt()); // the selection is given up in the dispatch window
    });
    send->click();
    QCOMPARE(Calls("AssignEvent"), before + 1);
    QCOMPARE(LastAssign(0), id.toInt());
    QCOMPARE(LastAssign(1), 1); // the administrator's user id
    QCOMPARE(LastAssign(2), withCity ? city.toInt() : -1);
    QCOMPARE(LastAssign(3), d.navigator->SenderHandle());
    QCOMPARE(shownText, QStringLiteral("Pick a driver"));
    // A blank caption: an empty one would show the program's name instead.
    QVERIFY(!shownTitle.isEmpty() && shownTitle.trimmed().isEmpty());
    QVERIFY(onTop); // not lost behind the maximised dispatch window
    QVERIFY(!d.patrol->Blocker.Box()->isVisible());
}

void TestPatrolDispatch::callbackPaths_data() {
    QTest::addColumn<int>("callback");     // 0 assigned, 1 cancelled, 2 finished
    QTest::addColumn<QString>("target");   // "open", "other" or "unknown"
    QTest::addColumn<bool>("assignedRow"); // the library's table assigns the target a driver
    QTest::addColumn<int>("openStatus");   // the open event's status afterwards (-1: archived)
    QTest::addColumn<int>("otherStatus");  // the other event's status afterwards
    QTest::addColumn<bool>("cardOpen");
    QTest::addColumn<bool>("finishEnabled");
    QTest::addColumn<QStringList>("finishedReading"); // "FinishedReading_" lines sent, as "who_how"
    QTest::addColumn<bool>("message");

    QTest::newRow("assigned, open event")
        << 0 << "open" << true << 1 << 0 << false << false << QStringList{"open_Repeat"} << false;
    QTest::newRow("assigned, another event")
        << 0 << "other" << true << 3 << 0 << true << true << QStringList{} << false;
    QTest::newRow("assigned, unknown event")
        << 0 << "unknown" << false << 3 << 0 << true << true << QStringList{} << false;
    QTest::newRow("cancelled, open event")
        << 1 << "open" << true << 3 << 0 << true << false << QStringList{} << false;
    QTest::newRow("cancelled, another event")
        << 1 << "other" << true << 3 << 0 << true << true << QStringList{} << false;
    QTest::newRow("cancelled, unknown event")
        << 1 << "unknown" << false << 3 << 0 << true << true << QStringList{} << false;
    // One finish, never a Repeat first; the operator is told why the card closed.
    QTest::newRow("finished, open event")
        << 2 << "open" << true << -1 << 0 << false << false << QStringList{"open_Finish"} << true;
    QTest::newRow("finished, another event")
        << 2 << "other" << true << 3 << -1 << true << true << QStringList{"other_Finish"} << false;
    // Only an event assigned to a driver is archived on the library's word.
    QTest::newRow("finished, open event without a driver")
        << 2 << "open" << false << 3 << 0 << true << true << QStringList{} << false;
    QTest::newRow("finished, another event without a driver")
        << 2 << "other" << false << 3 << 0 << true << true << QStringList{} << false;
    QTest::newRow("finished, unknown event")
        << 2 << "unknown" << false << 3 << 0 << true << true << QStringList{} << false;
}

void TestPatrolDispatch::callbackPaths() {
    QFETCH(int, callback);
    QFETCH(QString, target);
    QFETCH(bool, assignedRow);
    QFETCH(int, openStatus);
    QFETCH(int, otherStatus);
    QFETCH(bool, cardOpen);
    QFETCH(bool, finishEnabled);
    QFETCH(QStringList, finishedReading);
    QFETCH(bool, message);
    TestTexts texts(Texts);
    PatrolDesk d;
    QVERIFY(d.start(fixture));
    const QString other = d.Alarm();
    const QString open = d.Alarm();
    QVERIFY(d.Open(open));
    const QString objectNr = d.road->Card()->Shown().Field("objectnr");
    const QString targetId = target == QLatin1String("open")    ? open
                             : target == QLatin1String("other") ? other
                                                                : QStringLiteral("999999");
    if (assignedRow)
        d.Assign(targetId);
    const int from = int(d.server->received().size());
    const int cancels = Calls("CancelAssignment");
    WhenBlockerShown(d.patrol->Blocker,
                     [&](TmodalBlockerFrm*) { Fire(callback, targetId.toInt()); });
    d.Button("SendDriverBtn")->click();

    // Every callback closes the wait box, disarmed: no cancel reaches the library.
    QVERIFY(!d.patrol->Blocker.Box()->isVisible());
    QCOMPARE(Calls("CancelAssignment"), cancels);
    QCOMPARE(d.Status(open), openStatus == -1 ? -1 : openStatus);
    if (openStatus == -1)
        QCOMPARE(d.Status(open, "nedu_archive"), 2);
    QCOMPARE(d.Status(other), otherStatus == -1 ? -1 : otherStatus);
    if (otherStatus == -1)
        QCOMPARE(d.Status(other, "nedu_archive"), 2);
    QCOMPARE(d.road->CurrentEventId().isEmpty(), !cardOpen);
    if (cardOpen)
        QCOMPARE(d.Button("FinishBtn")->isEnabled(), finishEnabled);
    QStringList expected;
    for (const QString& line : finishedReading) {
        const QStringList parts = line.split(u'_');
        expected << QStringLiteral("FinishedReading_%1_1_%2")
                        .arg(parts[0] == QLatin1String("open") ? open : other, parts[1]);
    }
    QTRY_COMPARE(d.Sent(from).filter("FinishedReading_"), expected);
    QTest::qWait(50);
    QCOMPARE(d.Sent(from).filter("FinishedReading_"), expected);
    const QStringList shown = d.messages.filter("finished by the dispatcher");
    QCOMPARE(shown.size(), message ? 1 : 0);
    if (message)
        QVERIFY2(shown.first().startsWith("Object " + objectNr + u' '), qPrintable(shown.first()));
}

void TestPatrolDispatch::blockerReEnablesAndCancels() {
    TestTexts texts(Texts);
    PatrolDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    QVERIFY(d.Open(id));
    const int enables = Calls("ReEnableWindow");
    const int cancels = Calls("CancelAssignment");
    int enablesShown = -1, enablesAgain = -1;
    WhenBlockerShown(d.patrol->Blocker, [&](TmodalBlockerFrm* box) {
        QTRY_VERIFY(box->isActiveWindow());
        enablesShown = Calls("ReEnableWindow") - enables;
        // The operator works in another window, then comes back to the box.
        d.window->activateWindow();
        QTRY_VERIFY(!box->isActiveWindow());
        box->activateWindow();
        QTRY_VERIFY(box->isActiveWindow());
        enablesAgain = Calls("ReEnableWindow") - enables;
        W<QPushButton>(box, "cancelBtn")->click();
    });
    d.Button("SendDriverBtn")->click();
    QCOMPARE(enablesShown, 1);
    QCOMPARE(enablesAgain, 2);
    // Cancel sends it from the click and once more from the box's close handler.
    QCOMPARE(Calls("CancelAssignment") - cancels, 2);
    QCOMPARE(d.road->CurrentEventId(), id); // the card stays

    // The box's close button withdraws the assignment once.
    WhenBlockerShown(d.patrol->Blocker, [](TmodalBlockerFrm* box) { box->close(); });
    d.Button("SendDriverBtn")->click();
    QCOMPARE(Calls("CancelAssignment") - cancels, 3);
    QVERIFY(!d.patrol->Blocker.Box()->isVisible());
}

void TestPatrolDispatch::aCallbackAfterTheBoxWasClosed() {
    TestTexts texts(Texts);
    PatrolDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    QVERIFY(d.Open(id));
    WhenBlockerShown(d.patrol->Blocker, [](TmodalBlockerFrm* box) { box->close(); });
    d.Button("SendDriverBtn")->click();
    const int cancels = Calls("CancelAssignment");
    // The library assigns the event after all: the box is gone, the event still goes back.
    Fire(0, id.toInt());
    QCOMPARE(Calls("CancelAssignment"), cancels);
    QCOMPARE(d.Status(id), 1);
    QVERIFY(d.road->CurrentEventId().isEmpty());
}

void TestPatrolDispatch::finishStaysOffWhileADriverIsAssigned() {
    TestTexts texts(Texts);
    PatrolDesk d;
    QVERIFY(d.start(fixture));
    const QString first = d.Alarm();
    const QString second = d.Alarm();
    d.Assign(first);
    QVERIFY(d.Open(first));
    QPushButton* finish = d.Button("FinishBtn");
    QVERIFY(!finish->isEnabled());
    // The reminder box's rules do not turn it back on.
    W<QCheckBox>(d.road->Card(), "RemindChk")->click();
    W<QCheckBox>(d.road->Card(), "RemindChk")->click();
    QVERIFY(!finish->isEnabled());
    QCOMPARE(d.road->RepeatBtnClick(), TCloseResult::Closed);
    // The next event has no driver: Finish is there again.
    QVERIFY(d.Open(second));
    QVERIFY(finish->isEnabled());
}

// The dispatch window's early finish removes the assignment before it reports the event
// finished: an event this desk saw assigned is still archived, once.
void TestPatrolDispatch::finishedAfterTheLibraryUnassigned() {
    TestTexts texts(Texts);
    PatrolDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    d.Assign(id);
    QVERIFY(d.Open(id));
    d.db.exec("DELETE FROM NavigatorEvents WHERE OrvexEventId = :e", {{"e", id}});
    d.navigator->OpenManager(1); // the library's window, opened from the menu, holds the callbacks
    const int from = int(d.server->received().size());
    Fire(2, id.toInt());
    QCOMPARE(d.Status(id, "nedu_archive"), 2);
    QVERIFY(d.road->CurrentEventId().isEmpty());
    QTRY_COMPARE(d.Sent(from).filter("FinishedReading_"),
                 QStringList{"FinishedReading_" + id + "_1_Finish"});
    // A second report of the same finish changes nothing.
    Fire(2, id.toInt());
    QTest::qWait(50);
    QCOMPARE(d.Sent(from).filter("FinishedReading_").size(), 1);
}

QTEST_MAIN(TestPatrolDispatch)
#include "tst_PatrolDispatch.moc"
