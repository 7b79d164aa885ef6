/*
 * Runs the main window on a database in a temporary folder, with scripted message boxes, a
 * scripted log-in dialog and a fake patrol window, and checks how it closes, logs in, refreshes
 * and follows the operator's rights. The window's effects are written as text lines into one
 * shared journal, so a test can check both what happened and in which order. init() builds a new
 * connections module, session and log-in dialog for each test, and a test that needs the journal
 * calls wire() on its window before acting. The last group of tests puts two windows into one
 * process and checks that state, link, operator, boxes and options of one do not leak into the
 * other.
 */
#include "ConnectionLostFrm.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventsControlDM.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "OrvexNavManager.h"
#include "PlayedDialogs.h"
#include "ProgramLogLines.h"
#include "Session.h"
#include "TestTexts.h"
#include "sql/Connection.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <optional>

// Lets the state travel through the data tables of QtTest, which keep their cells as QVariant.
Q_DECLARE_METATYPE(TMainFormState)

// The patrol window as the main window closes it.
struct FakePatrolWindow : IPatrolWindow {
    // ShutDown writes through this pointer without a check, so wire() sets it before the patrol
    // window is connected.
    QStringList* Calls = nullptr;
    bool Opened() const override { return true; }
    void ShutDown() override { *Calls << QStringLiteral("navShutDown"); }
};

namespace {
// A wall clock the test sets.
struct TestClock : IDeskClock {
    QDateTime now = QDateTime::currentDateTime();
    QDateTime Now() const override { return now; }
    qint64 TickMs() const override { return 0; }
};
} // namespace

// The boxes, the patrol window and the played log-in dialog live as long as the test object, while
// the module and the session are renewed for each test. Callbacks given to the former may hold
// references to a test's locals and are therefore cleared between tests.
class TestMainFrm : public QObject {
    Q_OBJECT

    QStringList calls; // what the window did, in order
    // One folder for the whole run: the first test creates the database in it and later ones open
    // the same.
    QTemporaryDir dir;
    TAnsweredBoxes boxes; // the operator's message boxes
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TSession> session;
    FakePatrolWindow patrol;
    TPlayedDialog<TLoginFrm> login;
    std::unique_ptr<TLoginDialog> loginDialog;

    // Runs at the start and at the end of each test. Dropping the callbacks matters most, because
    // several of them refer to locals of a test that has already returned. The session is missing
    // before the first init() and after each cleanup(), hence the check.
    void resetSession() {
        calls.clear();
        boxes.Answer = nullptr;
        login.Play = nullptr;
        if (session) {
            session->SetLoggedIn(false);
            session->SetUserName(QString());
        }
    }

    // A window on a module with its database up; the message box answers `answer`, the
    // log-off and the log-in are the session's own, seen through its steps.
    void wire(TMainFrm& frm, int answer) {
        boxes.Answer = [this, answer](const TShownMessage& m) {
            // Text, caption, icon and buttons in one line, text first, so a test can look for
            // "box:" to count the questions and for "box:" with a text to recognise one.
            calls << QStringLiteral("box:%1|%2|%3|%4")
                         .arg(m.Text, m.Caption)
                         .arg(m.Icon)
                         .arg(m.Buttons);
            return answer;
        };
        patrol.Calls = &calls;
        frm.Navigator.Connect(&patrol);
        frm.Login.Connect(loginDialog.get());
    }

private slots:
    void init() {
        resetSession();
        // Order counts: the database is opened before any window uses the module, and the session
        // exists before the log-in dialog that is built on it.
        module = std::make_unique<TConnectionsModule>();
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + dir.path();
        settings.createIfMissing = true;
        module->MSConnection.open(settings);
        module->Messages.Connect(&boxes);
        session = std::make_unique<TSession>();
        session->Messages.Connect(&boxes);
        loginDialog = std::make_unique<TLoginDialog>(*session, &login);
        // The session is new in each test, so these connections do not pile up and each event
        // gives one line in the journal.
        connect(session.get(), &TSession::LogoffReset, this,
                [this] { calls << QStringLiteral("logoff"); });
        connect(session.get(), &TSession::LoginCompleted, this,
                [this] { calls << QStringLiteral("complete"); });
    }
    void cleanup() {
        resetSession();
        // The reverse of init(): the log-in dialog refers to the session, so it goes first.
        loginDialog.reset();
        session.reset();
        module.reset();
    }

    void showsEmptyDesk() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.windowTitle(), QStringLiteral("OrvexMSClient"));
        QVERIFY(frm.statusBar() != nullptr);
        // Panels are numbered from 0, so 5 is the last of six and 6 gives null instead of a
        // failure.
        QVERIFY(frm.StatusPanel(5) != nullptr);
        QVERIFY(frm.StatusPanel(6) == nullptr);
        QVERIFY(frm.findChild<TEventGrid*>(QStringLiteral("NewEventsDbg")));
        QVERIFY(frm.findChild<TEventGrid*>(QStringLiteral("ActiveEventsDbg")));
        QVERIFY(frm.findChild<TEventGrid*>(QStringLiteral("ArchiveEventsDbg")));
    }

    void eventsReportEntryNeedsPermission4() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        QVERIFY(!frm.EventsReportMmi->isEnabled());
        // A new mask alone changes nothing on screen; the menu follows at ApplyMenuPermissions.
        session->SetPermissions(1u << pcGenerateReports);
        frm.ApplyMenuPermissions();
        QVERIFY(frm.EventsReportMmi->isEnabled());
        // This replaces the mask, so the reports right is gone and the entry has to be disabled
        // again, although the operator still has another right.
        session->SetPermissions(1u << pcSeeEventsWindow);
        frm.ApplyMenuPermissions();
        QVERIFY(!frm.EventsReportMmi->isEnabled());
        session->SetPermissions(0);
    }

    // The "on" column is the state right after UseLink, before the window has been shown. The
    // longest interval, 300000 ms, is the five minutes of the export path message.
    void timersAsDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("on");
        QTest::newRow("TimeTimer") << "TimeTimer" << 1000 << true;
        QTest::newRow("AutoEventSelectTimer") << "AutoEventSelectTimer" << 500 << true;
        QTest::newRow("PingerTimer") << "PingerTimer" << 1000 << true;
        QTest::newRow("AlarmStateCheckerTmr") << "AlarmStateCheckerTmr" << 1000 << true;
        QTest::newRow("exclamationBlinkTmr") << "exclamationBlinkTmr" << 500 << false;
        QTest::newRow("WaitTimer") << "WaitTimer" << 1000 << false;
        QTest::newRow("TimerShowTestNotOnTimeFrm") << "TimerShowTestNotOnTimeFrm" << 50 << false;
        QTest::newRow("TimerShowInvalidExportPathMessage")
            << "TimerShowInvalidExportPathMessage" << 300000 << false;
    }
    void timersAsDesigned() {
        QFETCH(QString, name);
        QFETCH(int, interval);
        QFETCH(bool, on);
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        // Found by object name, so renaming a timer in the window has to be followed in the table
        // above.
        auto* timer = frm.findChild<QTimer*>(name);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->isActive(), on);
    }

    // "InvalidExportPath" from the server: five minutes later the message, once.
    void invalidExportPathMessage() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        wire(frm, 1);
        frm.StartInvalidExportPathMessage();
        QVERIFY(frm.TimerShowInvalidExportPathMessage.isActive());
        frm.StartInvalidExportPathMessage(); // a second report does not move the message on
        QVERIFY(frm.TimerShowInvalidExportPathMessage.isActive());
        {
            // The texts are installed for this block only: the message is translated when the
            // timer fires, and the second round below has to run without them.
            TestTexts texts(QList<QPair<QString, QString>>{
                {"Nurodytas archyvo duomenu bazes katalogas neegzistuoja",
                 "The archive folder does not exist"}});
            // Emits the timer's signal by name instead of waiting five minutes. The timer itself
            // has not run out, so when it is found stopped, the window's handler stopped it.
            QMetaObject::invokeMethod(&frm.TimerShowInvalidExportPathMessage, "timeout");
        }
        QVERIFY(!frm.TimerShowInvalidExportPathMessage.isActive());
        QCOMPARE(calls.filter(QStringLiteral("box:")).size(), 1);
        QVERIFY2(calls.filter(QStringLiteral("box:")).first().startsWith(
                     QStringLiteral("box:The archive folder does not exist !!!|")),
                 qPrintable(calls.join(u'\n')));
        // Without the translator nothing is shown, and the timer stops all the same.
        calls.clear();
        frm.StartInvalidExportPathMessage();
        QMetaObject::invokeMethod(&frm.TimerShowInvalidExportPathMessage, "timeout");
        QVERIFY(!frm.TimerShowInvalidExportPathMessage.isActive());
        QVERIFY(calls.filter(QStringLiteral("box:")).isEmpty());
    }

    // The answers are the box's result codes: 6 is Yes, 7 is No and 2 is what a closed box gives.
    // Where no question should decide, the answer is the one that would lead the other way, such
    // as 7 in the forced case that still closes and 6 with an event open that does not.
    void closing_data() {
        QTest::addColumn<TMainFormState>("state");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("asked"); // the box's text key, empty when none is shown
        QTest::newRow("no event, Yes")
            << TMainFormState::Empty << false << 6 << true << "Ar tikrai norite uždaryti programą?";
        QTest::newRow("no event, No") << TMainFormState::Empty << false << 7 << false
                                      << "Ar tikrai norite uždaryti programą?";
        QTest::newRow("no event, box closed") << TMainFormState::Empty << false << 2 << false
                                              << "Ar tikrai norite uždaryti programą?";
        QTest::newRow("event open")
            << TMainFormState::ActiveEvent << false << 6 << false << "CanNotClose.FinishEvent";
        // Forcing skips the question but not the rule about an open event: the window refuses and
        // tells the operator to finish it.
        QTest::newRow("event open, forced")
            << TMainFormState::ActiveEvent << true << 6 << false << "CanNotClose.FinishEvent";
        QTest::newRow("archive event open") << TMainFormState::ArchiveEvent << false << 6 << true
                                            << "Ar tikrai norite uždaryti programą?";
        QTest::newRow("settings dialog") << TMainFormState::Settings << false << 7 << false
                                         << "Ar tikrai norite uždaryti programą?";
        QTest::newRow("forced") << TMainFormState::Empty << true << 7 << true << "";
    }
    void closing() {
        QFETCH(TMainFormState, state);
        QFETCH(bool, force);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, asked);
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        wire(frm, answer);
        frm.ForceClose = force;
        frm.show();
        frm.Form().Set(state);
        module->MainTCPClient->SetOnline(true);
        session->SetLoggedIn(true);
        // Showing the window and logging in may leave lines of their own; from here on the journal
        // holds the close request only, which the check of its first line needs.
        calls.clear();
        // close() returns whether the window accepted, and by then the question has been answered,
        // so everything below can be checked at once.
        QCOMPARE(frm.close(), closes);
        // The window is disabled while it closes and only then.
        QCOMPARE(frm.isEnabled(), !closes);
        const QStringList boxes = calls.filter(QStringLiteral("box:"));
        if (asked.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].startsWith(QStringLiteral("box:") + asked), qPrintable(boxes[0]));
        }
        // The log-off belongs to a close that goes through; a refused one leaves the operator
        // logged in.
        QCOMPARE(calls.contains(QStringLiteral("logoff")), closes);
        // The server's lines stop reaching the desk once it closes.
        QCOMPARE(module->MainTCPClient->Online(), !closes);
        // The patrol window is shut down at every close request.
        QCOMPARE(calls.first(), QStringLiteral("navShutDown"));
        QCOMPARE(frm.ClosingConfirmed, closes);
        QCOMPARE(frm.Form().Get(), state); // Closing lasts only while the question is on screen
        QVERIFY(!frm.CloseQueryRunning);
    }

    void questionShowsTheClosingState() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        TMainFormState during = TMainFormState::Empty;
        wire(frm, 7);
        // Replaces the answer from wire() to look at the window from inside the question, the only
        // moment at which the Closing state can be seen.
        boxes.Answer = [&](const TShownMessage&) {
            during = frm.Form().Get();
            // A second close request while the question is on screen is refused unasked.
            calls << QStringLiteral("inner:%1").arg(frm.FormCloseQuery());
            return 7;
        };
        // The inner request comes back as false, written as "inner:0", and exactly once: had it
        // asked too, this callback would have been entered again and added more lines. After the
        // No the state is back to Empty.
        QVERIFY(!frm.FormCloseQuery());
        QCOMPARE(during, TMainFormState::Closing);
        QCOMPARE(calls.filter(QStringLiteral("inner:")), QStringList{QStringLiteral("inner:0")});
        QCOMPARE(frm.Form().Get(), TMainFormState::Empty);
    }

    // Each row scripts both dialogs. In the second, the log-in is cancelled, the close question
    // gets 7 for No, the dialog comes up again and succeeds, so the log-in completes and the
    // window stays. In the third, the 6 after the cancel ends the loop with the closing confirmed.
    void loginLoop_data() {
        QTest::addColumn<QList<bool>>("logins");      // the dialog's results in turn
        QTest::addColumn<QList<int>>("closeAnswers"); // the close question's answers in turn
        QTest::addColumn<bool>("completed");
        QTest::newRow("first log-in succeeds") << QList<bool>{true} << QList<int>{} << true;
        QTest::newRow("cancel, stay, then log in")
            << QList<bool>{false, true} << QList<int>{7} << true;
        QTest::newRow("cancel and confirm closing") << QList<bool>{false} << QList<int>{6} << false;
    }
    void loginLoop() {
        QFETCH(QList<bool>, logins);
        QFETCH(QList<int>, closeAnswers);
        QFETCH(bool, completed);
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        wire(frm, 7);
        // Answers are used up in turn, from this test's own copy of the row. When none is left the
        // box gets No.
        boxes.Answer = [&](const TShownMessage&) {
            return closeAnswers.isEmpty() ? 7 : closeAnswers.takeFirst();
        };
        login.Play = [&](TLoginFrm& dialog) {
            calls << QStringLiteral("dialog");
            if (!logins.isEmpty() && logins.takeFirst())
                dialog.accept();
            else
                dialog.reject();
        };
        frm.show();
        calls.clear();
        // Called directly, so the loop runs here and returns only when the operator is logged in
        // or has confirmed closing.
        frm.FormActivate();
        QCOMPARE(calls.first(), QStringLiteral("logoff")); // any earlier session goes first
        QCOMPARE(calls.contains(QStringLiteral("complete")), completed);
        QCOMPARE(session->LoggedIn(), completed);
        QCOMPARE(frm.ClosingConfirmed, !completed);
        // The dialog appeared at least as often as the row planned; an early end of the loop would
        // leave results over.
        QVERIFY(logins.isEmpty());
    }

    void activationOfALoggedInWindowAsksNothing() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        wire(frm, 7);
        session->SetLoggedIn(true);
        // Would log in if the dialog came up, so an empty journal shows that it did not, and that
        // no earlier session was logged off either.
        login.Play = [this](TLoginFrm& dialog) {
            calls << QStringLiteral("dialog");
            dialog.accept();
        };
        frm.FormActivate();
        QVERIFY(calls.isEmpty());
    }

    void connectButtonReplacesTheToolBar() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        // Needed for the checks below: isVisible() is false for any child of a window that is not
        // shown.
        frm.show();
        frm.ShowConnectBtn(true);
        QVERIFY(frm.ConnectBtn->isVisible());
        QVERIFY(!frm.ToolBar->isVisible());
        frm.ShowConnectBtn(false);
        QVERIFY(!frm.ConnectBtn->isVisible());
        QVERIFY(frm.ToolBar->isVisible());
    }

    void databaseLossWaitsForTheStartUp() {
        TPlayedDialog<TConnectionLostFrm> lost;
        TReconnection reconnection(nullptr, nullptr, &lost);
        QList<int> kinds;
        lost.Play = [&](TConnectionLostFrm& dialog) {
            kinds << dialog.Kind();
            dialog.accept();
        };
        // A loss reported before ConnectionReady is dropped, not kept for later: the final list
        // has two entries for the two later calls. There the kind passed as 0 reaches the dialog
        // as 2, while 3 stays 3.
        reconnection.HandleConnectionWithDatabaseLost(0);
        QVERIFY(kinds.isEmpty());
        reconnection.ConnectionReady = true;
        reconnection.HandleConnectionWithDatabaseLost(0);
        reconnection.HandleConnectionWithDatabaseLost(3);
        QCOMPARE(kinds, (QList<int>{2, 3}));
    }

    void alarmStateRepaintWaitsTenSecondsAfterARefresh() {
        TMainFrm frm(*session);
        frm.UseLink({module.get()});
        TestClock clock;
        // A reference into the clock the window holds, so moving now moves the window's time as
        // well.
        QDateTime& now = clock.now;
        frm.SetClock(&clock);
        // Start at T. At T+9 the check leaves the stamp at T; at T+10 it repaints and stamps T+10,
        // so ten full seconds are enough. With the closing confirmed, even 60 more seconds leave
        // the stamp at T+10.
        frm.StampRefreshTime(now);
        now = now.addSecs(9);
        frm.AlarmStateCheck();
        QCOMPARE(frm.LastRefreshTime(), now.addSecs(-9));
        now = now.addSecs(1);
        frm.AlarmStateCheck();
        QCOMPARE(frm.LastRefreshTime(), now);
        frm.ClosingConfirmed = true;
        now = now.addSecs(60);
        frm.AlarmStateCheck();
        QCOMPARE(frm.LastRefreshTime(), now.addSecs(-60));
    }

    void pendingEventsAndConnectionPanels() {
        // The brackets are only in the translations, so a panel that shows them got its text
        // through the translator and not from the key.
        TestTexts texts({{"Database: connected", "[Database: connected]"},
                         {"Server: not connected", "[Server: not connected]"},
                         {"NoSoundOutput", "[silent]"}});
        // Declared before the window that is given its address, so it is destroyed after it. The
        // other tests with lists of their own keep the same order.
        TEventsControlDM dm;
        TMainFrm frm(*session, nullptr, &dm);
        frm.UseLink({module.get()});
        // The counter's text arrives ready-made and is shown unchanged, unlike the connection
        // panels, which are translated.
        emit dm.PendingEventsText(QStringLiteral("PendingEvents: 7"));
        QCOMPARE(frm.StatusPanel(3)->text(), QStringLiteral("PendingEvents: 7"));
        frm.ShowConnectionStatus(true, false);
        QCOMPARE(frm.StatusPanel(0)->text(), QStringLiteral("[Database: connected]"));
        QCOMPARE(frm.StatusPanel(1)->text(), QStringLiteral("[Server: not connected]"));
        frm.ShowSoundOutput(false);
        QCOMPARE(frm.StatusPanel(4)->text(), QStringLiteral("[silent]"));
        frm.ShowSoundOutput(true);
        QVERIFY(frm.StatusPanel(4)->text().isEmpty());
        QCOMPARE(frm.NewEventsDbg->EventModel(), dm.NewEvents);
        // Kept so that both cases can be told apart: list 2 has to leave the stamp equal, list 0
        // has to make it later.
        const QDateTime before = frm.LastRefreshTime();
        emit dm.ListRefreshed(2); // the archive list does not stamp
        QCOMPARE(frm.LastRefreshTime(), before);
        emit dm.ListRefreshed(0);
        QVERIFY(frm.LastRefreshTime() > before);
    }

    void columnCaptionsAreNotClipped() {
        TEventsControlDM dm;
        TMainFrm frm(*session, nullptr, &dm);
        frm.UseLink({module.get()});
        frm.show();
        sql::ResultSet rows;
        // Names and values go by position, three of each. The first column, id_, is left out of
        // the width check.
        rows.columns = {QStringLiteral("id_"), QStringLiteral("objectnr"),
                        QStringLiteral("receivedtimeAndAVeryLongCaptionIndeed")};
        rows << QVariantList{1, QStringLiteral("1 - 1 - 1 - 0"), QStringLiteral("x")};
        dm.NewEvents->ReplaceRows(rows);
        QHeaderView* header = frm.NewEventsDbg->horizontalHeader();
        for (int c : {1, 2})
            QVERIFY2(frm.NewEventsDbg->columnWidth(c) >= header->sectionSizeHint(c),
                     qPrintable(QString::number(c)));
        // The operator narrows a column: the next refresh keeps it.
        frm.NewEventsDbg->setColumnWidth(2, 40);
        dm.NewEvents->ReplaceRows(rows);
        QCOMPARE(frm.NewEventsDbg->columnWidth(2), 40);
    }

    void formStateChangesAreNamed() {
        TDeskFormState form;
        QStringList log;
        // Held in an optional so that the capture of log lines can be ended before the list is
        // read.
        std::optional<TProgramLogLines> logLines(std::in_place, log);
        form.Set(TMainFormState::Settings);
        QCOMPARE(form.Get(), TMainFormState::Settings);
        // Restore sets the state given to it, but the log line speaks of the previous value and
        // does not name the state; only Set names it.
        form.Restore(TMainFormState::ActiveEvent);
        QCOMPARE(form.Get(), TMainFormState::ActiveEvent);
        logLines.reset();
        QCOMPARE(log.filter(QStringLiteral("Form state set to")),
                 (QStringList{QStringLiteral("Form state set to Settings"),
                              QStringLiteral("Form state set to previous value")}));
    }

    // Two desks in one process: each window's card state and close question are its own, so
    // an event open on one desk holds that desk alone.
    void twoDesksKeepTheirOwnCardState() {
        TEventsControlDM events1, events2;
        TMainFrm frm1(*session, nullptr, &events1), frm2(*session, nullptr, &events2);
        frm1.UseLink({module.get()});
        frm2.UseLink({module.get()});
        wire(frm1, 6);
        wire(frm2, 6);
        // Set through the lists, not the window: both hold the same state object, as the
        // comparison of addresses at the end shows. The first window therefore refuses although
        // its box would answer Yes, and the second one closes.
        events1.Form().Set(TMainFormState::ActiveEvent);
        QVERIFY(!frm1.FormCloseQuery());
        QVERIFY(!frm1.ClosingConfirmed);
        QCOMPARE(events2.Form().Get(), TMainFormState::Empty);
        QVERIFY(frm2.FormCloseQuery());
        QVERIFY(frm2.ClosingConfirmed);
        QVERIFY(!frm1.ClosingConfirmed);
        QCOMPARE(events1.Form().Get(), TMainFormState::ActiveEvent);
        QCOMPARE(&frm1.Form(), &events1.Form());
    }

    // Two desks in one process, each on a server link of its own: closing one desk stops the
    // reading of its own link alone.
    void twoDesksKeepTheirOwnLink() {
        // Declared before the windows, so the second link is still there while they are destroyed.
        TConnectionsModule otherModule;
        TEventsControlDM events1, events2;
        TMainFrm frm1(*session, nullptr, &events1), frm2(*session, nullptr, &events2);
        frm1.UseLink({module.get()});
        frm2.UseLink({&otherModule});
        wire(frm1, 7);
        wire(frm2, 7);
        module->MainTCPClient->SetOnline(true);
        otherModule.MainTCPClient->SetOnline(true);
        // No question comes up, so the No given to wire() does not matter and the close goes
        // straight to stopping the link.
        frm1.ForceClose = true;
        frm1.show();
        QVERIFY(frm1.close());
        QVERIFY(!module->MainTCPClient->Online());
        QVERIFY(otherModule.MainTCPClient->Online());
        QCOMPARE(frm2.Link().Module, &otherModule);
    }

    // Two desks in one process, each with an operator of its own: each window follows its own
    // operator's rights and each desk's lists read their own operator.
    void twoDesksKeepTheirOwnOperator() {
        TSession first, second;
        first.SetUserId(QStringLiteral("1"));
        first.SetUserName(QStringLiteral("administrator"));
        first.SetPermissions(1u << pcGenerateReports);
        first.SetLoggedIn(true);
        second.SetUserId(QStringLiteral("2"));
        second.SetUserName(QStringLiteral("operator"));
        const TOptions options;
        // Each links one operator to the lists of one desk. The options are shared here, as only
        // the operators are to differ.
        TProgramListSession list1(first, options), list2(second, options);
        TEventsControlDM events1, events2;
        events1.Operator.Connect(&list1);
        events2.Operator.Connect(&list2);
        TMainFrm frm1(first, nullptr, &events1), frm2(second, nullptr, &events2);
        frm1.ApplyMenuPermissions();
        frm2.ApplyMenuPermissions();
        QVERIFY(frm1.EventsReportMmi->isEnabled());
        QVERIFY(!frm2.EventsReportMmi->isEnabled());
        QCOMPARE(events1.CurrentUserId(), QStringLiteral("1"));
        QCOMPARE(events2.CurrentUserId(), QStringLiteral("2"));
        QVERIFY(events1.LoggedIn());
        QVERIFY(!events2.LoggedIn());
        // The second operator's log-off leaves the first one's desk as it was.
        second.PerformLogoff();
        QCOMPARE(first.UserName(), QStringLiteral("administrator"));
        QVERIFY(first.HasPermission(pcGenerateReports));
        QCOMPARE(events1.UserName(), QStringLiteral("administrator"));
        QCOMPARE(events2.UserName(), QString());
    }

    // Two desks in one process, each telling its own operator: a question one window asks
    // reaches that desk's boxes only, and the answer given there is the one it acts on.
    void twoDesksTellTheirOwnOperator() {
        // Each operator has boxes of his own, connected through the session, and the windows get
        // nothing else: no link and no lists. The shared boxes of the test object play no part.
        TAnsweredBoxes boxes1, boxes2;
        boxes1.Answer = [](const TShownMessage&) { return int(mrNo); };
        boxes2.Answer = [](const TShownMessage&) { return int(mrNo); };
        TSession first, second;
        first.Messages.Connect(&boxes1);
        second.Messages.Connect(&boxes2);
        TMainFrm frm1(first), frm2(second);
        frm1.LogOutMmiClick();
        QCOMPARE(boxes1.Texts(), QStringList{QStringLiteral("Ar tikrai norite atsijungti?")});
        QCOMPARE(boxes1.Shown.first().Buttons, int(mbYes | mbNo));
        QVERIFY(boxes2.Shown.isEmpty());
        frm2.LogOutMmiClick();
        // Still 1 after the second window asked, so its question did not reach the first operator
        // too.
        QCOMPARE(boxes1.Shown.size(), 1);
        QCOMPARE(boxes2.Texts(), QStringList{QStringLiteral("Ar tikrai norite atsijungti?")});
        // No: both windows stay as they were.
        QVERIFY(frm1.Form().Is(TMainFormState::Empty));
        QVERIFY(frm2.Form().Is(TMainFormState::Empty));
    }

    // Two desks in one process, each with options of its own: what one desk's log-in read and
    // its operator's log-off resets leave the other desk as it was.
    void twoDesksKeepTheirOwnOptions() {
        TOptions options1, options2;
        TSession first(options1), second(options2);
        TProgramListSession list1(first, options1), list2(second, options2);
        // The options reach each desk by two ways, through the session and through the context of
        // its lists. Both have to be given the same object, or the log-off would reset options
        // that the lists do not read.
        TEventListsContext context1, context2;
        context1.Options = &options1;
        context2.Options = &options2;
        TEventsControlDM events1(context1), events2(context2);
        events1.Operator.Connect(&list1);
        events2.Operator.Connect(&list2);
        TMainFrm frm1(first, nullptr, &events1), frm2(second, nullptr, &events2);
        QCOMPARE(&events1.Options(), &options1);
        options1.SetHideEventScreen(true);
        options1.SetArchiveStartTime(QStringLiteral("2026.03.01 14:05:09"));
        options2.SetArchiveStartTime(QStringLiteral("2026.03.02 08:00:00"));
        // Only the first desk narrows its card's panel between events.
        frm1.CompleteLoginDesk();
        frm2.CompleteLoginDesk();
        QVERIFY(!frm1.findChild<QWidget*>(QStringLiteral("EventCardPnl"))->isEnabled());
        QVERIFY(frm2.findChild<QWidget*>(QStringLiteral("EventCardPnl"))->isEnabled());
        // The second operator's log-off restarts his own archive list only.
        second.PerformLogoff();
        // The reset stores the value for no start, which the lists read as midnight on the first
        // day of 1900, early enough to cut nothing off. The first desk still gives the start set
        // above, parsed down to the second.
        QCOMPARE(options2.ArchiveStartTime(), TOptions::NoArchiveStart());
        QCOMPARE(events1.ArchiveStart(), QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)));
        QCOMPARE(events2.ArchiveStart(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    }
};

// Brings its own main() with a QApplication, which the windows need. The include below it supplies
// the meta-object code of a test class declared in a source file.
QTEST_MAIN(TestMainFrm)
#include "tst_MainFrm.moc"
