// Connection watch, loss and reconnection: the stand-in server stopped and started again, the
// station's database locked and freed, while an operator is logged in.
#include "ConnectionLostFrm.h"
#include "ConnectionWatch.h"
#include "SessionFixture.h"

#include "PlayedDialogs.h"

#include <QLineEdit>
#include <QPushButton>

// A component of a form by its name.
template <class T> T* W(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no component %s", name);
    return w;
}

// The module's connections with the server's host and port replaced.
struct MovedServer : TModuleConnections {
    using TModuleConnections::TModuleConnections;
    QString Host;
    quint16 Port = 0;
    QString ServerHost() const override { return Host; }
    quint16 ServerPort() const override { return Port; }
};

class TestReconnect : public QObject {
    Q_OBJECT
    SessionFixture f;
    TConnectionWatch* watch = nullptr;
    std::unique_ptr<TReconnection> reconnection;
    TScriptedStartup startup;
    TPlayedDialog<TConnectionLostFrm> lost; // the operator at the connection-lost dialog
    QStringList shown; // texts of the reconnection dialogs
    int loginLoops = 0;
    bool terminated = false;
    bool serverDialog = false;
    QStringList windowSteps; // what the reconnection asked of the windows

    // What the main window adds to the wiring: its answers and its reception of the losses.
    void wireControl() {
        startup.Messages.Connect(&f.boxes);
        reconnection =
            std::make_unique<TReconnection>(f.session.get(), &startup, &lost, &f.records.Server);
        reconnection->Control.Connect(f.connections.get());
        reconnection->ConnectionReady = true;
        startup.OnServerDialog = [this](TTCPConnectionInfo&) {
            serverDialog = true;
            return false;
        };
        TReconnection* r = reconnection.get();
        connect(r, &TReconnection::ProgramEndRequested, this, [this] { terminated = true; });
        connect(r, &TReconnection::LoginLoopRequested, this, [this] { ++loginLoops; });
        const std::pair<void (TReconnection::*)(), const char*> steps[] = {
            {&TReconnection::PermissionQueryReopenRequested, "permissions"},
            {&TReconnection::OpenEventReturnRequested, "return event"},
            {&TReconnection::FormStateResetRequested, "form state"},
            {&TReconnection::ObjectListRefreshRequested, "object list"},
            {&TReconnection::ObjectEditRestartRequested, "object edit"},
        };
        for (const auto& [signal, name] : steps)
            connect(r, signal, this, [this, n = QString::fromLatin1(name)] { windowSteps << n; });
        connect(r, &TReconnection::ConnectButtonShown, this,
                [this](bool v) { windowSteps << QStringLiteral("connect button %1").arg(v); });
        QObject::connect(f.module.get(), &TConnectionsModule::ConnectionWithServerLost, r,
                         &TReconnection::HandleConnectionWithServerLost, Qt::QueuedConnection);
        QObject::connect(watch, &TConnectionWatch::ConnectionWithServerLost, r,
                         &TReconnection::HandleConnectionWithServerLost, Qt::QueuedConnection);
        QObject::connect(watch, &TConnectionWatch::ConnectionWithDatabaseLost, r,
                         &TReconnection::HandleConnectionWithDatabaseLost, Qt::QueuedConnection);
    }

private slots:
    void init() {
        f.setUp();
        shown.clear();
        loginLoops = 0;
        terminated = serverDialog = false;
        windowSteps.clear();
        watch = f.watch;
        QVERIFY(watch);
        watch->ProbeAttempts = 2;
        watch->ProbeTimeoutMs = 300;
        wireControl();
        QVERIFY(f.logIn(f.operatorName(), f.operatorPassword()));
    }
    void cleanup() {
        lost.Play = nullptr;
        startup.OnServerDialog = nullptr;
        reconnection.reset();
        watch = nullptr;
        f.tearDown();
    }

    void workingConnectionsAreNoLoss() {
        // No ICMP is involved: both services answer, so ticks report nothing.
        QSignalSpy probes(watch, &TConnectionWatch::Probed);
        QSignalSpy dbLost(watch, &TConnectionWatch::ConnectionWithDatabaseLost);
        QSignalSpy srvLost(watch, &TConnectionWatch::ConnectionWithServerLost);
        watch->Timer()->setInterval(50);
        watch->Start();
        QTRY_VERIFY(probes.size() >= 3);
        for (const QList<QVariant>& p : probes)
            QVERIFY(p[0].toBool() && p[1].toBool());
        QCOMPARE(dbLost.size() + srvLost.size(), 0);
    }

    void probesDoNotBlockTheUserInterface() {
        // A server host that cannot be reached (one without a name, so nothing is looked up):
        // the tick returns at once all the same.
        watch->ProbeTimeoutMs = 1000;
        MovedServer moved(f.module.get(), f.table.get());
        moved.Port = f.port;
        watch->Control.Connect(&moved);
        reconnection->Control.Connect(&moved);
        QElapsedTimer t;
        t.start();
        watch->Start();
        watch->DatabasePingTimerTimer();
        QVERIFY(t.elapsed() < 100);
        QVERIFY(watch->PingBusy());
        watch->DatabasePingTimerTimer(); // a second tick while one runs does nothing
        QSignalSpy lost(watch, &TConnectionWatch::ConnectionWithServerLost);
        QVERIFY(lost.wait(5000));
        QCOMPARE(lost.size(), 1);
        QVERIFY(!watch->Timer()->isActive());
        QVERIFY(!f.module->ServerLinkConnected());
        QVERIFY(f.log.contains(QStringLiteral("*** Server Connection Loss Detected")));
    }

    void serverStoppedAndStartedAgain() {
        const quint16 port = f.port;
        const QString user = f.session->UserName(), id = f.session->UserId();
        lost.Play = [&](TConnectionLostFrm& d) {
            shown << d.Text();
            d.ConnectAgainBtnClick(); // the server is still down: the dialog stays
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QVERIFY(f.startServer(port));
            d.ConnectAgainBtnClick();
        };
        watch->Start();
        f.server.reset();
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0], QStringLiteral("Prarastas rysys su serveriu"));
        QVERIFY(f.serverGot(QStringLiteral("CheckIfConnected____0")));
        QTRY_COMPARE(f.server->clientCount(), 1);
        QVERIFY(f.session->LoggedIn());
        QCOMPARE(f.session->UserName(), user);
        QCOMPARE(f.session->UserId(), id);
        QCOMPARE(loginLoops, 0);
        QVERIFY(watch->Timer()->isActive());
        QVERIFY(f.log.contains(QStringLiteral("* Connect again is clicked.")));
        QVERIFY(f.log.contains(QStringLiteral("[AfterReconnect]")));
        // Every window's step after a reconnection, in order, and the Connect button hidden.
        QCOMPARE(windowSteps, (QStringList{"permissions", "return event", "form state",
                                           "object list", "object edit", "connect button 0"}));
    }

    void serverRefusesAfterReconnect() {
        const quint16 port = f.port;
        lost.Play = [&](TConnectionLostFrm& d) {
            QVERIFY(f.startServer(port));
            f.server->faults.canLogin = false;
            d.ConnectAgainBtnClick();
        };
        f.server->disconnectAll();
        QTRY_COMPARE(loginLoops, 1);
        // The open event went back before the log-in loop: once after the reconnection, once
        // for the refusal.
        QCOMPARE(windowSteps.count(QStringLiteral("return event")), 2);
    }

    void cancelAfterServerLossOpensTheServerDialog() {
        lost.Play = [&](TConnectionLostFrm& d) {
            W<QPushButton>(d, "CancelBtn")->click();
        };
        f.server->disconnectAll();
        QTRY_VERIFY(serverDialog);
        QCOMPARE(windowSteps, QStringList{"connect button 1"});
        QVERIFY(!terminated);
    }

    void databaseLockedAndFreed() {
        const QString id = f.session->UserId();
        sql::Connection locker(f.dbSettings());
        lost.Play = [&](TConnectionLostFrm& d) {
            shown << d.Text();
            QVERIFY(!f.db().isOpen());
            locker.nativeQuery(QStringLiteral("ROLLBACK"));
            d.ConnectAgainBtnClick();
        };
        locker.nativeQuery(QStringLiteral("BEGIN EXCLUSIVE"));
        watch->Timer()->setInterval(100);
        watch->Start();
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(shown[0], QStringLiteral("Prarastas rysys su duomenu baze"));
        QVERIFY(f.log.contains(QStringLiteral("*** Database Connection Loss Detected")));
        QTRY_VERIFY(f.db().isOpen());
        QVERIFY(f.session->LoggedIn());
        QCOMPARE(f.session->UserId(), id);
        // The new session is announced as the same operator.
        QCOMPARE(f.scalar(QStringLiteral("SELECT CONTEXT_INFO()")).toString(), id);
        QVERIFY(windowSteps.contains(QStringLiteral("object edit")));
        QVERIFY(!terminated);
    }

    void cancelAfterDatabaseLossEnds() {
        lost.Play = [&](TConnectionLostFrm& d) {
            W<QPushButton>(d, "CancelBtn")->click();
        };
        reconnection->HandleConnectionWithDatabaseLost(0);
        QVERIFY(terminated);
        QVERIFY(!serverDialog);
    }

    void bothLostShowsBothLines() {
        lost.Play = [&](TConnectionLostFrm& d) {
            shown << d.Text();
            // A second loss while the dialog is open is dropped.
            QVERIFY(!reconnection->ShowConnectionLost(LostServer));
            W<QPushButton>(d, "CancelBtn")->click();
        };
        reconnection->HandleConnectionWithDatabaseLost(3);
        QCOMPARE(shown, QStringList{QStringLiteral(
                            "Prarastas rysys su serveriu\r\nPrarastas rysys su duomenu baze")});
        QVERIFY(serverDialog);
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
