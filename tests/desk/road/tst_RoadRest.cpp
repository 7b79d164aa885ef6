// The rest of the road through the real main window on a station: the alarm sound as events
// open and close, the late test's dialog, the patrol driver's release and the hidden card.
#include "CardWidgets.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "InfoStackPanel.h"
#include "MainFrm.h"
#include "MonitoringServer.h"
#include "Options.h"
#include "RoadWindowFixture.h"
#include "ServerClock.h"
#include "StationData.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QtTest>

using Desk = WindowDesk;

// The object card as the road asks about it.
struct FakeObjectCard : IObjectCardState {
    // Read again at each Editing() call, so a test can change it after the card is connected and
    // the next question sees the new value.
    bool IsEditing = false;
    bool Editing() const override { return IsEditing; }
};

// Each test starts a desk of its own from the shared fixture and then drives the road, either by
// calling OpenFrom() directly or through the window's buttons and keys. Results are checked in
// three places: the desk's state, the station's database and the lines the server received.
class TestRoadRest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void soundOnOpening_data();
    void soundOnOpening();
    void soundAfterClosing_data();
    void soundAfterClosing();
    void lateTestWaitsForTheEventsTab();
    void finishReleasesTheDriverFirst();
    void reminderCountsFromTheServerClock();
    void hiddenEventScreen();
    void cancelReleasesAForwardedEvent_data();
    void cancelReleasesAForwardedEvent();

private:
    // Created once in initTestCase(), before any desk is started from it.
    StationFixture fixture;
};

// Opening and arming are independent results, hence two columns: the double click opens without a
// sound, and the edited object card gives a sound without opening.
void TestRoadRest::soundOnOpening_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("armed"); // the opened event's own sound
    QTest::newRow("double click silences") << "mouse" << 0 << true << false;
    QTest::newRow("Enter arms its alarm") << "enter" << 0 << true << true;
    QTest::newRow("opened by itself arms its alarm") << "auto" << 0 << true << true;
    QTest::newRow("technician, Enter") << "enter" << 1 << false << false;
    QTest::newRow("technician, opened by itself") << "auto" << 1 << false << false;
    // During an object card edit nothing opens; the top free event keeps calling.
    QTest::newRow("object card edited: armed, not opened") << "edit" << 0 << false << true;
    QTest::newRow("technician, object card edited") << "edit" << 1 << false << false;
}

// The "how" column picks the way in: a direct OpenFrom() call for the mouse, a real key press on
// the grid for Enter, and the automatic opener's tick for the other two.
void TestRoadRest::soundOnOpening() {
    QFETCH(QString, how);
    QFETCH(int, userType);
    QFETCH(bool, opened);
    QFETCH(bool, armed);
    Desk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    QVERIFY(d.Select(id));
    d.session.SetUserType(qint8(userType));
    FakeObjectCard card;
    // Something else was calling before; a technician's desk is silent to begin with.
    if (userType == 0)
        d.dm->ArmSound(QStringLiteral("Other.wav"));
    // The automatic opening takes the top event nobody holds.
    const QString opens = how == "auto" || how == "edit" ? d.dm->NewEvents->IdAt(0) : id;
    // Fetched before anything opens, like the id from row 0: an opened event leaves the new list,
    // and row 0 would then be another event.
    const QString sound = d.SoundOf(opens);
    if (how == "mouse") {
        d.road->OpenFrom(TEventOpener::FromNew, true);
    } else if (how == "enter") {
        QTest::keyClick(d.window->NewEventsDbg, Qt::Key_Return);
    } else {
        // "auto" and "edit" share this branch and differ just in this flag. With the delay set to
        // 0, one Tick() called by hand takes the place of waiting for a timer.
        card.IsEditing = how == "edit";
        d.road->ObjectCard.Connect(&card);
        d.options.SetShowEventAfter(true);
        d.options.SetShowEventAfterTime(0);
        d.road->AutoOpen().Tick();
    }
    // Compared with the expected flag rather than with the id, so the rows where nothing may open
    // are checked by the same line.
    QCOMPARE(d.road->CurrentEventId() == opens, opened);
    QCOMPARE(d.dm->Form().Get(), opened ? TMainFormState::ActiveEvent : TMainFormState::Empty);
    QCOMPARE(d.dm->SoundArmed, armed);
    // Other.wav was armed earlier for an operator, so SoundArmed alone could be true from that
    // sound; the name shows that the event's own sound replaced it.
    if (armed)
        QCOMPARE(d.dm->ArmedSound, sound);
    QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join(u'\n')));
}

// The outcome follows the user type alone; finishing and repeating must agree for the same user.
void TestRoadRest::soundAfterClosing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("armed");
    QTest::newRow("finish, operator: the top event calls") << "finish" << 0 << true;
    QTest::newRow("repeat, operator: the top event calls") << "repeat" << 0 << true;
    QTest::newRow("finish, technician: silence") << "finish" << 1 << false;
    QTest::newRow("repeat, technician: silence") << "repeat" << 1 << false;
}

void TestRoadRest::soundAfterClosing() {
    QFETCH(QString, how);
    QFETCH(int, userType);
    QFETCH(bool, armed);
    Desk d;
    QVERIFY(d.start(fixture));
    const QString first = d.Alarm();
    QVERIFY(d.Select(first));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, true), TOpenResult::Opened);
    const QString second = d.Alarm();
    // The list refreshes through the event loop. Both conditions are needed: with the second event
    // not yet in, or the first not yet out, row 0 would not be the event expected to call after
    // closing.
    QTRY_VERIFY(d.dm->NewEvents->RowOfId(second) >= 0 && d.dm->NewEvents->RowOfId(first) < 0);
    // Switched after the opening, because a technician's desk does not open events. Closing is
    // thus tested on an event that an operator really opened.
    d.session.SetUserType(qint8(userType));
    // A foreign sound is armed first, so silence has to come from disarming it and an alarm from
    // replacing it.
    d.dm->ArmSound(QStringLiteral("Other.wav"));
    if (how == "finish")
        W<QPushButton>(d.road->Card(), "FinishBtn")->click();
    else
        W<QPushButton>(d.road->Card(), "RepeatBtn")->click();
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    QCOMPARE(d.dm->SoundArmed, armed);
    // Read after the closing, since the sound must belong to whichever event tops the list at that
    // moment.
    if (armed)
        QCOMPARE(d.dm->ArmedSound, d.dm->NewEvents->Value(0, QStringLiteral("sound_")).toString());
}

// A late test has no card. Opened away from the events tab, it is taken and remembered in
// LateTestEventId while its dialog waits; showing the tab raises the dialog once, and closing that
// archives the event.
void TestRoadRest::lateTestWaitsForTheEventsTab() {
    Desk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    d.db.exec(QStringLiteral("UPDATE events SET eventsource = 6 WHERE id = :id"), {{"id", id}});
    // The row was changed straight in the database, so the list must reload it before the road
    // opens from it.
    d.dm->RefreshNewEvents(false);
    QVERIFY(d.Select(id));
    // Another tab has to be current before the opening, or there would be nothing for the dialog
    // to wait for.
    d.window->MainPGC->setCurrentWidget(d.window->findChild<QWidget*>("ObjectsTBS"));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, true), TOpenResult::LateTest);
    QCOMPARE(d.dm->Form().Get(), TMainFormState::ActiveEvent);
    QCOMPARE(d.window->LateTestEventId, id);
    QVERIFY(d.road->CurrentEventId().isEmpty()); // no card for a late test
    // Nothing else opens meanwhile.
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, false), TOpenResult::Ignored);
    // Absence cannot be polled for: the event loop runs 200 ms to give a dialog that comes too
    // early the time to show up.
    QTest::qWait(200);
    QVERIFY(d.dialogs.isEmpty());
    // Status 3 means the event is already taken in the database, although no dialog has been shown
    // yet.
    QCOMPARE(Count(d.db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), 3);

    // The alarm rings while the dialog waits; it closes silenced, whichever button was pressed.
    d.dm->ArmSound(QStringLiteral("Other.wav"));
    d.window->MainPGC->setCurrentWidget(d.window->EventsTBS);
    QTRY_COMPARE(d.dialogs.size(), 1);
    QVERIFY(!d.dm->SoundArmed);
    QVERIFY(!d.dm->SoundSilenced);
    QVERIFY(d.dialogs.first().startsWith(id + u'|'));
    QVERIFY(d.dialogs.first().size() > id.size() + 1); // the event is described
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    QVERIFY(!d.road->Opener().OpeningEvent);
    QVERIFY(d.window->LateTestEventId.isEmpty());
    // Counted in both tables, one row here and none in the live one: the event is moved, neither
    // copied nor lost.
    QCOMPARE(
        Count(d.db, "SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE id = :id", {{"id", id}}),
        1);
    QCOMPARE(Count(d.db, "SELECT COUNT(*) FROM events WHERE id = :id", {{"id", id}}), 0);
    // Every list is told to refresh, the archive list too.
    QTRY_VERIFY(d.dm->ArchiveEvents->RowOfId(id) >= 0);
    QTRY_VERIFY(d.dm->ActiveEvents->RowOfId(id) < 0);
    // The refreshes above must not bring the dialog up again, so the loop runs a little longer
    // before the count is repeated.
    QTest::qWait(100);
    QCOMPARE(d.dialogs.size(), 1);
    QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join(u'\n')));
}

void TestRoadRest::finishReleasesTheDriverFirst() {
    Desk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    QVERIFY(d.Select(id));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, true), TOpenResult::Opened);
    QPushButton* call = W<QPushButton>(d.road->Card(), "callDriverBtn");
    // Enabled and labelled by hand, so that the disabled button and empty tooltip at the end can
    // be put down to the closing.
    call->setEnabled(true);
    call->setToolTip(QStringLiteral("Call the patrol"));
    d.stationData->SetAcquiredDriver(QStringLiteral("17"));
    // The lines sent by the opening must have arrived before the position is noted below; a late
    // one would otherwise land in the exact list compared after the finish.
    QTRY_VERIFY(d.Sent(0).contains("Refresh1"));
    QTRY_VERIFY(d.Sent(0).contains("DriverHistoryReq_" + id));
    const int from = int(d.server->received().size());
    W<QPushButton>(d.road->Card(), "FinishBtn")->click();
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    // FinishedReading_ is the last line expected, so once it is here the ones before it are too
    // and the whole list can be compared.
    QTRY_VERIFY(d.Sent(from).filter("FinishedReading_").size() == 1);
    QCOMPARE(d.Sent(from), (QStringList{"ReleaseDriver_" + id, "Refresh0", "Refresh1", "Refresh2",
                                        "FinishedReading_" + id + "_1_Finish"}));
    QVERIFY(!call->isEnabled());
    QVERIFY(call->toolTip().isEmpty());
}

// The reminder's "after" time is reckoned from the server's clock, not the workstation's.
void TestRoadRest::reminderCountsFromTheServerClock() {
    // The clock's time source stands still at 0, so server time does not advance during the test
    // and the reminder can be compared for equality. The clock is declared before the desk that
    // points to it, and so outlives it.
    qint64 monotonic = 0;
    TServerClock clock([&] { return monotonic; });
    // Three days ahead, so a time reckoned from the workstation's clock could not match by chance.
    const QDateTime server = QDateTime(QDate::currentDate().addDays(3), QTime(9, 30, 0)).toUTC();
    clock.Set(server);
    Desk d;
    d.clock = &clock;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    QVERIFY(d.Select(id));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, true), TOpenResult::Opened);
    TEventCardFra* card = d.road->Card();
    W<QCheckBox>(card, "RemindChk")->setChecked(true);
    W<QRadioButton>(card, "AfterRgb")->setChecked(true);
    W<QSpinBox>(card, "RemindHoursSpn")->setValue(2);
    W<QPushButton>(card, "FinishBtn")->click();
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    const QDateTime at = sql::ResultSet::toDateTime(StationFixture::scalar(
        d.db, QStringLiteral("SELECT remindattime FROM nedu_archive.dbo.events WHERE id = :id"),
        {{"id", id}}));
    // The database holds local time. The server stands at 09:30 local, so two hours later is 11:30
    // on the same day.
    QCOMPARE(at, server.toLocalTime().addSecs(2 * 3600));
}

void TestRoadRest::hiddenEventScreen() {
    Desk d;
    QVERIFY(d.start(fixture));
    d.options.SetHideEventScreen(true);
    auto* panel = d.window->findChild<QWidget*>("EventCardPnl");
    auto* splitter = d.window->findChild<QSplitter*>("Splitter1");
    const QString first = d.Alarm();
    QVERIFY(d.Select(first));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, true), TOpenResult::Opened);
    // The width must exceed 6, the collapsed size checked below, or the collapse could not be told
    // from the open card.
    const int width = splitter->sizes().value(0);
    QVERIFY(width > 6);
    // A widget has the focus only in an active window, so hasFocus() below would fail without
    // this.
    d.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.window.get()));
    // The focus is first put on the card, so finding it in the grid afterwards proves that closing
    // moved it there.
    W<QPushButton>(d.road->Card(), "FinishBtn")->setFocus();
    W<QPushButton>(d.road->Card(), "RepeatBtn")->click();
    QVERIFY(d.window->NewEventsDbg->hasFocus());
    QVERIFY(!panel->isEnabled());
    QCOMPARE(splitter->sizes().value(0), 6);
    // The next event gives the card its width back.
    const QString second = d.Alarm();
    QVERIFY(d.Select(second));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromNew, true), TOpenResult::Opened);
    QVERIFY(panel->isEnabled());
    QCOMPARE(splitter->sizes().value(0), width);
}

// Each row begins with the event locked by user 1; 0 in the last column means the cancel released
// it, 1 that the lock was left alone.
void TestRoadRest::cancelReleasesAForwardedEvent_data() {
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("lockedBy");
    QTest::newRow("forward, single-event locking: released") << false << true << 0;
    QTest::newRow("forward, object locking: kept") << false << false << 1;
    QTest::newRow("request: never the asker's to release") << true << true << 1;
}

void TestRoadRest::cancelReleasesAForwardedEvent() {
    QFETCH(bool, request);
    QFETCH(bool, single);
    QFETCH(int, lockedBy);
    Desk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    // Written directly to the database, which spares the test a real forwarding; the notice added
    // below is the desk's side of it.
    d.db.exec(QStringLiteral("UPDATE events SET status = 1, lockedby = 1 WHERE id = :id"),
              {{"id", id}});
    d.options.SetLockSingleEvent(single);
    d.window->InfoStack->Add(QStringLiteral("pending"),
                             {"jonas", "1 - 1 - 1", "E 130 001", id, request},
                             [&d](const TForwardInfo& i) { d.window->CancelForward(i); });
    const int from = int(d.server->received().size());
    d.window->InfoPanel->findChild<QPushButton*>("NoLangCloseBtn")->click();
    QCOMPARE(d.window->InfoStack->Count(), 0);
    QCOMPARE(Count(d.db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}), lockedBy);
    // The server is told of the cancel in each of the three rows, with the same single line; the
    // rows differ in the lock alone.
    QTRY_COMPARE(d.Sent(from), QStringList{"ForwardEventCanceled_jonas_\"" + id + "\""});
}

QTEST_MAIN(TestRoadRest)
#include "tst_RoadRest.moc"
