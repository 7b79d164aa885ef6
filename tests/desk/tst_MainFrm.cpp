#include "ClientHooks.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventsControlDM.h"
#include "Helpers.h"
#include "MainFrm.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

Q_DECLARE_METATYPE(TMainFormState)

class TestMainFrm : public QObject {
    Q_OBJECT

    QStringList calls; // the hooks the window ran, in order

    void resetSession() {
        FormState = TMainFormState::Empty;
        CloseQueryRunning = false;
        ClosingConfirmed = false;
        calls.clear();
        ClientHooks() = TClientHooks();
    }

    // A window whose hooks record what it asks; the message box answers `answer`.
    void wire(TMainFrm& frm, int answer) {
        frm.Hooks.MessageBox = [this, answer](const QString& text, const QString& caption, int icon,
                                              int buttons) {
            calls << QStringLiteral("box:%1|%2|%3|%4").arg(text, caption).arg(icon).arg(buttons);
            return answer;
        };
        frm.Hooks.PerformLogoff = [this] { calls << QStringLiteral("logoff"); };
        frm.Hooks.StopReader = [this] { calls << QStringLiteral("stopReader"); };
        frm.Hooks.MainConnectionConnected = [] { return true; };
        frm.Hooks.ShutDownNavigator = [this] { calls << QStringLiteral("navShutDown"); };
    }

private slots:
    void init() { resetSession(); }
    void cleanup() { resetSession(); }

    void showsEmptyDesk() {
        TMainFrm frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.windowTitle(), QStringLiteral("OrvexMSClient"));
        QVERIFY(frm.statusBar() != nullptr);
        QVERIFY(frm.StatusPanel(5) != nullptr);
        QVERIFY(frm.StatusPanel(6) == nullptr);
        QVERIFY(frm.findChild<TEventGrid*>(QStringLiteral("NewEventsDbg")));
        QVERIFY(frm.findChild<TEventGrid*>(QStringLiteral("ActiveEventsDbg")));
        QVERIFY(frm.findChild<TEventGrid*>(QStringLiteral("ArchiveEventsDbg")));
    }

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
        TMainFrm frm;
        auto* timer = frm.findChild<QTimer*>(name);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), interval);
        QCOMPARE(timer->isActive(), on);
    }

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
        ClientHooks().Translate = [](const QString& key) { return key; };
        TMainFrm frm;
        wire(frm, answer);
        frm.ForceClose = force;
        frm.show();
        SetFormState(state);
        calls.clear();
        QCOMPARE(frm.close(), closes);
        const QStringList boxes = calls.filter(QStringLiteral("box:"));
        if (asked.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].startsWith(QStringLiteral("box:") + asked), qPrintable(boxes[0]));
        }
        QCOMPARE(calls.contains(QStringLiteral("logoff")), closes);
        QCOMPARE(calls.contains(QStringLiteral("stopReader")), closes);
        QCOMPARE(ClosingConfirmed, closes);
        QCOMPARE(FormState, state); // Closing lasts only while the question is on screen
        QVERIFY(!CloseQueryRunning);
    }

    void questionShowsTheClosingState() {
        TMainFrm frm;
        TMainFormState during = TMainFormState::Empty;
        wire(frm, 7);
        frm.Hooks.MessageBox = [&](const QString&, const QString&, int, int) {
            during = FormState;
            // A second close request while the question is on screen is refused unasked.
            calls << QStringLiteral("inner:%1").arg(frm.FormCloseQuery());
            return 7;
        };
        QVERIFY(!frm.FormCloseQuery());
        QCOMPARE(during, TMainFormState::Closing);
        QCOMPARE(calls.filter(QStringLiteral("inner:")), QStringList{QStringLiteral("inner:0")});
        QCOMPARE(FormState, TMainFormState::Empty);
    }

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
        TMainFrm frm;
        wire(frm, 7);
        frm.Hooks.MessageBox = [&](const QString&, const QString&, int, int) {
            return closeAnswers.isEmpty() ? 7 : closeAnswers.takeFirst();
        };
        frm.Hooks.LoggedIn = [] { return false; };
        frm.Hooks.RunLoginDialog = [&] {
            calls << QStringLiteral("dialog");
            return !logins.isEmpty() && logins.takeFirst();
        };
        frm.Hooks.CompleteLogin = [this] { calls << QStringLiteral("complete"); };
        frm.show();
        calls.clear();
        frm.FormActivate();
        QCOMPARE(calls.first(), QStringLiteral("logoff")); // any earlier session goes first
        QCOMPARE(calls.contains(QStringLiteral("complete")), completed);
        QCOMPARE(ClosingConfirmed, !completed);
        QVERIFY(logins.isEmpty());
    }

    void activationOfALoggedInWindowAsksNothing() {
        TMainFrm frm;
        wire(frm, 7);
        frm.Hooks.LoggedIn = [] { return true; };
        frm.Hooks.RunLoginDialog = [this] {
            calls << QStringLiteral("dialog");
            return true;
        };
        frm.FormActivate();
        QVERIFY(calls.isEmpty());
    }

    void serverLineIsHandledQueued() {
        QList<int> refreshed;
        ClientHooks().RefreshEventList = [&](int list) { refreshed << list; };
        TConnectionsModule module;
        TClientCommandHandler table(&module);
        ClientCommandHandler = &table;
        TMainFrm frm;
        frm.PostDataReceived(QStringLiteral("Refresh1"));
        QVERIFY(refreshed.isEmpty()); // not on the poster's stack
        QTRY_COMPARE(refreshed, QList<int>{1});
        ClientCommandHandler = nullptr;
    }

    void serverLossThenRefusedRecheck_data() {
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("not back") << false << true << QStringList{QStringLiteral("lost:1")};
        QTest::newRow("back, still accepted")
            << true << true << QStringList{QStringLiteral("lost:1"), QStringLiteral("recheck")};
        QTest::newRow("back, refused")
            << true << false
            << QStringList{QStringLiteral("lost:1"), QStringLiteral("recheck"),
                           QStringLiteral("repeat"), QStringLiteral("logoff"),
                           QStringLiteral("dialog")};
    }
    void serverLossThenRefusedRecheck() {
        QFETCH(bool, back);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        ClientHooks().CurrentUserName = [] { return QStringLiteral("operator"); };
        TMainFrm frm;
        wire(frm, 7);
        frm.Hooks.ShowConnectionLost = [&](int kind) {
            calls << QStringLiteral("lost:%1").arg(kind);
            return back;
        };
        frm.Hooks.CheckStillConnected = [&] {
            calls << QStringLiteral("recheck");
            return accepted;
        };
        frm.Hooks.PressRepeat = [this] { calls << QStringLiteral("repeat"); };
        frm.Hooks.RunLoginDialog = [this] {
            calls << QStringLiteral("dialog");
            return true;
        };
        frm.show();
        frm.PostConnectionWithServerLost(0);
        QTRY_VERIFY(!calls.isEmpty());
        QCOMPARE(calls, expected);
        QCOMPARE(frm.ConnectBtn->isVisible(), !back);
        QCOMPARE(frm.ToolBar->isVisible(), back);
    }

    void databaseLossWaitsForTheStartUp() {
        TMainFrm frm;
        QList<int> kinds;
        frm.Hooks.ShowConnectionLost = [&](int kind) {
            kinds << kind;
            return true;
        };
        frm.PostConnectionWithDatabaseLost(0);
        QTest::qWait(20);
        QVERIFY(kinds.isEmpty());
        frm.ConnectionReady = true;
        frm.PostConnectionWithDatabaseLost(0);
        frm.PostConnectionWithDatabaseLost(3);
        QTRY_COMPARE(kinds, (QList<int>{2, 3}));
    }

    void connectionInfo_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("database");
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("port");
        const QString pw = EncodeBase64(QStringLiteral("s3cret"));
        QTest::newRow("both") << "DB\r\nhost\r\nnedu\r\nsa\r\n" + pw + "\r\nSrv\r\nhost\r\n8760"
                              << true << true << 8760;
        QTest::newRow("DB with three lines") << "DB\nhost\nnedu\nsa" << false << false << 0;
        QTest::newRow("Srv, port no number") << "Srv\nhost\nabc" << false << true << 0;
        QTest::newRow("Srv without port") << "Srv\nhost" << false << false << 0;
        QTest::newRow("nothing") << "" << false << false << 0;
    }
    void connectionInfo() {
        QFETCH(QString, answer);
        QFETCH(bool, database);
        QFETCH(bool, server);
        QFETCH(int, port);
        const TConnectionInfo info = TConnectionInfo::Parse(answer);
        QCOMPARE(info.HasDatabase, database);
        QCOMPARE(info.HasServer, server);
        QCOMPARE(info.ServerPort, port);
        if (database) {
            QCOMPARE(info.DatabaseHost, QStringLiteral("host"));
            QCOMPARE(info.DatabaseUser, QStringLiteral("sa"));
            QCOMPARE(info.DatabasePassword, QStringLiteral("s3cret"));
        }
    }

    void alarmStateRepaintWaitsTenSecondsAfterARefresh() {
        TMainFrm frm;
        QDateTime now = QDateTime::currentDateTime();
        frm.Now = [&] { return now; };
        frm.StampRefreshTime(now);
        now = now.addSecs(9);
        frm.AlarmStateCheck();
        QCOMPARE(frm.LastRefreshTime(), now.addSecs(-9));
        now = now.addSecs(1);
        frm.AlarmStateCheck();
        QCOMPARE(frm.LastRefreshTime(), now);
        ClosingConfirmed = true;
        now = now.addSecs(60);
        frm.AlarmStateCheck();
        QCOMPARE(frm.LastRefreshTime(), now.addSecs(-60));
    }

    void pendingEventsAndConnectionPanels() {
        ClientHooks().Translate = [](const QString& key) {
            return QStringLiteral("[%1]").arg(key);
        };
        TEventsControlDM dm;
        TMainFrm frm(nullptr, &dm);
        emit dm.PendingEventsText(QStringLiteral("PendingEvents: 7"));
        QCOMPARE(frm.StatusPanel(3)->text(), QStringLiteral("PendingEvents: 7"));
        frm.ShowConnectionStatus(true, false);
        QCOMPARE(frm.StatusPanel(0)->text(), QStringLiteral("[Database: connected]"));
        QCOMPARE(frm.StatusPanel(1)->text(), QStringLiteral("[Server: not connected]"));
        QCOMPARE(frm.NewEventsDbg->EventModel(), dm.NewEvents);
        const QDateTime before = frm.LastRefreshTime();
        emit dm.ListRefreshed(2); // the archive list does not stamp
        QCOMPARE(frm.LastRefreshTime(), before);
        emit dm.ListRefreshed(0);
        QVERIFY(frm.LastRefreshTime() > before);
    }

    void formStateChangesAreNamed() {
        SetFormState(TMainFormState::Settings);
        QCOMPARE(FormState, TMainFormState::Settings);
        RestoreFormState(TMainFormState::ActiveEvent);
        QCOMPARE(FormState, TMainFormState::ActiveEvent);
    }
};

QTEST_MAIN(TestMainFrm)
#include "tst_MainFrm.moc"
