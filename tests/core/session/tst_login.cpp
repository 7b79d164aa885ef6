// Log-in, re-check and log-off against the monitoring-server stand-in and an embedded station.
#include "LoginFrm.h"
#include "PlayedDialogs.h"
#include "SessionFixture.h"

#include "secret/UserPassword.h"
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// A component of a form by its name.
template <class T> T* W(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    // findChild() searches the whole tree below the form and gives null when no child has both
    // this name and type T. qFatal() then ends the run with the name in the output, where a null
    // would crash later inside a played dialog.
    if (!w)
        qFatal("no component %s", name);
    return w;
}

// One object serves all tests of the run, so what a test leaves in f or played would reach the
// next one; init() and cleanup() therefore build and drop the station, server and session around
// each test and each data row.
class TestLogin : public QObject {
    Q_OBJECT
    SessionFixture f;
    // A test puts its steps into Play and hands this object to TLoginDialog. Play then receives
    // the form and fills it and clicks its buttons in code.
    TPlayedDialog<TLoginFrm> played; // the operator at the log-in dialog

    // Reads the id from the database, not the session, so it also works before a log-in. A name
    // without a row gives 0, because scalar() returns an empty QVariant.
    qint64 userId(const QString& name) {
        return f.scalar(QStringLiteral("SELECT id FROM users WHERE username = :n"), {{"n", name}})
            .toLongLong();
    }

private slots:
    void init() { f.setUp(); }
    void cleanup() {
        // The steps in Play mostly capture the test's locals by reference, and those are gone once
        // the test function returns. Dropping them here keeps a later test from running into dead
        // variables.
        played.Play = nullptr;
        f.tearDown();
    }

    void goodLogin() {
        // The upper-cased name proves two things: that the look-up ignores case, and that the
        // session takes the name from the database row. Had it kept what was typed, the UserName()
        // comparison below would fail.
        const QString typed = f.operatorName().toUpper();
        QCOMPARE(f.session->CheckLoginCredentials(typed, f.operatorPassword()), TLoginCheck::Ok);
        // The session and the server both carry the database's spelling.
        QCOMPARE(f.session->UserName(), f.operatorName());
        QVERIFY(f.server->received().contains(QStringLiteral("CheckIfConnected") +
                                              f.operatorName() + QStringLiteral("_0")));
        QCOMPARE(f.session->UserId(), QString::number(userId(f.operatorName())));
        QCOMPARE(f.session->UserType(), qint8(0));
        QVERIFY(f.session->HasPermission(pcSeeEventsWindow));
        // A log-in has two stages. CheckLoginCredentials() already sets the name, id, type and
        // permissions, but LoggedIn() stays false until CompleteLogin() runs.
        QVERIFY(!f.session->LoggedIn());
        QVERIFY(f.messages.isEmpty());

        bool menus = false;
        // LoggedIn() is sampled while the signal is being delivered, so menus becomes true only if
        // the session set its flag before announcing the permissions. Listeners may thus rely on
        // the flag.
        connect(f.session.get(), &TSession::PermissionsApplied, this,
                [this, &menus] { menus = f.session->LoggedIn(); });
        f.session->CompleteLogin();
        QVERIFY(f.session->LoggedIn());
        QVERIFY(menus);
        QCOMPARE(f.db().contextInfo().isEmpty(), false);
        // After the log-in the database connection itself carries the user's id, so SQL run on it
        // can tell who is acting. Log-off brings this value back to 0, as logoffReleasesLocks()
        // checks.
        QCOMPARE(f.scalar(QStringLiteral("SELECT CONTEXT_INFO()")).toLongLong(),
                 userId(f.operatorName()));
    }

    void technicianRightsAreCut() {
        QCOMPARE(f.session->CheckLoginCredentials(f.technicianName(), f.technicianPassword()),
                 TLoginCheck::Ok);
        QCOMPARE(f.session->UserType(), qint8(1));
        // Bits 3, 4 and 8 make the mask 8 + 16 + 256 = 280, and nothing outside it may be set. A
        // right at bit 5 would leave 32 here and fail; having fewer than the three rights passes.
        QCOMPARE(f.session->Permissions() & ~((1u << 3) | (1u << 4) | (1u << 8)), 0u);
    }

    void refusals_data() {
        QTest::addColumn<QString>("user");
        // Rows are built before init() has set up the station for them, so they can't hold its
        // real names and passwords; refusals() swaps the placeholders "op" and "*" for the real
        // values.
        QTest::addColumn<QString>("password"); // "*" = the operator's own
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("canLogin");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << ""
                                    << "*" << true << true << 0 << int(TLoginCheck::EmptyName)
                                    << "Iveskite prisijungimo varda";
        QTest::newRow("wrong password")
            << "op"
            << "wrong" << true << true << 0 << int(TLoginCheck::WrongUserOrPassword)
            << "Neteisingas vartotojo vardas arba slaptazodis";
        QTest::newRow("unknown user")
            << "nobody"
            << "*" << true << true << 0 << int(TLoginCheck::WrongUserOrPassword)
            << "Neteisingas vartotojo vardas arba slaptazodis";
        QTest::newRow("server not ready")
            << "op"
            << "*" << false << true << 0 << int(TLoginCheck::ServerNotReady) << "ServerNotReady";
        // Name and password are right in this row, so the refusal comes from the server's answer
        // alone.
        QTest::newRow("server refuses user")
            << "op"
            << "*" << true << false << 0 << int(TLoginCheck::Refused) << "UserAllreadyConnected!!!";
        // The answer is held back for 4000 ms while the client waits only 300 ms, so silence must
        // end in the same result and message as a server that says it is not ready.
        QTest::newRow("no answer in time")
            << "op"
            << "*" << true << true << 4000 << int(TLoginCheck::ServerNotReady) << "ServerNotReady";
    }
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ready);
        QFETCH(bool, canLogin);
        QFETCH(int, delayMs);
        QFETCH(int, expected);
        QFETCH(QString, message);
        if (user == QLatin1String("op"))
            user = f.operatorName();
        if (password == QLatin1String("*"))
            password = f.operatorPassword();
        // The faults are set only now because setUp() needs a working server to connect to. They
        // need no resetting: setUp() makes a new server for the next row.
        f.server->faults.readyForWork = ready;
        f.server->faults.canLogin = canLogin;
        f.server->faults.replyDelayMs = delayMs;
        f.module->ServerAnswerMs = 300;
        QElapsedTimer t;
        t.start();
        QCOMPARE(int(f.session->CheckLoginCredentials(user, password)), expected);
        // The limit lies below the 4000 ms delay of the last row, so the check can't pass by
        // sitting out the late answer; it has to give up on its own timeout.
        QVERIFY(t.elapsed() < 3000);
        // Comparing the whole list demands exactly one message, so a refusal that is told twice
        // fails as well. setUp() emptied the list after connecting.
        QCOMPARE(f.messages, QStringList{message});
        // A refusal must leave the session as nobody's, even where the password was right and only
        // the server said no: no name, id "0" and no permissions.
        QVERIFY(f.session->UserName().isEmpty());
        QCOMPARE(f.session->UserId(), QStringLiteral("0"));
        QCOMPARE(f.session->Permissions(), 0u);
        // The user's row is read only after the server said it is ready.
        if (!ready || delayMs)
            QVERIFY(!f.log.join(u'\n').contains(QStringLiteral("Tried to log in")));
    }

    // The log names the typed name only when the station has such a user: a password typed
    // into the name box must not reach the log.
    void failedLogonLogLine_data() {
        QTest::addColumn<QString>("user"); // "op" = the operator
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("hidden");
        // The typed name matches no user, so the log has to use the fixed words in its place, and
        // the typed text must be absent.
        QTest::newRow("password in the name box") << "Secret-Pa55"
                                                  << "x"
                                                  << "an unknown user name"
                                                  << "Secret-Pa55";
        // Here the name belongs to a real user and may be logged, while the typed password may
        // not.
        QTest::newRow("known user, wrong password") << "op"
                                                    << "Secret-Pa55"
                                                    << "op"
                                                    << "Secret-Pa55";
    }
    void failedLogonLogLine() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, named);
        QFETCH(QString, hidden);
        if (user == QLatin1String("op"))
            user = f.operatorName();
        if (named == QLatin1String("op"))
            named = f.operatorName();
        QCOMPARE(f.session->CheckLoginCredentials(user, password),
                 TLoginCheck::WrongUserOrPassword);
        const QString log = f.log.join(u'\n');
        // On failure the joined log is printed, since a bare false would not show which wording
        // was written.
        QVERIFY2(log.contains(QStringLiteral("[Logon] Tried to log in with ") + named +
                              QStringLiteral(" but")),
                 qPrintable(log));
        // The search covers the whole log of the test, so the typed text may not turn up in
        // another line either.
        QVERIFY(!log.contains(hidden));
    }

    void databaseDown() {
        bool dialog = false;
        // The slot runs inside the emit, as both objects live in one thread, so dialog is already
        // set when CheckLoginCredentials() returns.
        connect(f.session.get(), &TSession::DatabaseDialogRequested, this,
                [&dialog] { dialog = true; });
        f.db().close();
        QCOMPARE(f.session->CheckLoginCredentials(f.operatorName(), f.operatorPassword()),
                 TLoginCheck::NoDatabase);
        QVERIFY(dialog);
        QCOMPARE(f.messages, QStringList{QStringLiteral("CanNotConnectToDatabase")});
    }

    void passwordForms_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // The column may hold plain Base64: "senas1" is stored as "c2VuYXMx" and must still be
        // accepted when the user types "senas1".
        QTest::newRow("legacy Base64")
            << QString::fromLatin1(QByteArray("senas1").toBase64()) << "senas1" << true;
        QTest::newRow("legacy Base64, other text")
            << QString::fromLatin1(QByteArray("senas1").toBase64()) << "senas2" << false;
        QTest::newRow("protected")
            << secret::hashUserPassword(QStringLiteral("Naujas-2")) << "Naujas-2" << true;
        // Differs from the accepted password only in the first letter's case: names ignore case,
        // passwords do not.
        QTest::newRow("protected, wrong")
            << secret::hashUserPassword(QStringLiteral("Naujas-2")) << "naujas-2" << false;
        QTest::newRow("no password") << ""
                                     << "" << true;
        QTest::newRow("no password, typed one") << ""
                                                << "x" << false;
        // "abc" is stored as "YWJj". Typing "YWJj" must fail: someone who can read the column must
        // not be able to log in with its text as it stands.
        QTest::newRow("Base64 text typed against itself")
            << QString::fromLatin1(QByteArray("abc").toBase64())
            << QString::fromLatin1(QByteArray("abc").toBase64()) << false;
    }
    void passwordForms() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        f.db().exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                                   "usergroup) VALUES ('S', 'S', 'senas', :p, 1)"),
                    {{"p", stored}});
        // Only Ok against not Ok is compared, so a row with false accepts whichever refusal the
        // session gives.
        QCOMPARE(f.session->CheckLoginCredentials(QStringLiteral("senas"), typed) ==
                     TLoginCheck::Ok,
                 ok);
    }

    void groupMissingCountsAsOperator() {
        f.db().exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                                   "usergroup) VALUES ('B', 'G', 'begrupes', :p, 77)"),
                    {{"p", secret::hashUserPassword(QStringLiteral("x1"))}});
        QCOMPARE(f.session->CheckLoginCredentials(QStringLiteral("begrupes"), QStringLiteral("x1")),
                 TLoginCheck::Ok);
        // The user is still let in with usergroup 77 and gets type 0, the same as the operator in
        // goodLogin(), and the line sent to the server ends in _0 too.
        QCOMPARE(f.session->UserType(), qint8(0));
        QVERIFY(f.server->received().contains(QStringLiteral("CheckIfConnectedbegrupes_0")));
    }

    void dialogLogsIn() {
        bool stayedOpen = false;
        // A QPointer turns null when its object is deleted, so the test can later ask whether the
        // form was freed without touching dead memory.
        QPointer<TLoginFrm> made;
        bool madeShown = false;
        played.Play = [&](TLoginFrm& d) {
            madeShown = &d == made.data();
            // A failing QVERIFY returns only from this lambda, not from the test. The failure is
            // still recorded, but the steps below it are skipped.
            QVERIFY(W<QLineEdit>(d, "UserNameEdt")->isEnabled());
            W<QLineEdit>(d, "UserNameEdt")->setText(f.operatorName());
            W<QLineEdit>(d, "PassWordEdt")->setText(QStringLiteral("bad"));
            W<QPushButton>(d, "OkBtn")->click();
            // click() runs the button's handler before it returns, so the outcome of the bad
            // password can be read at once: the form isn't accepted and OK can be pressed again
            // for the second try.
            stayedOpen = d.result() != QDialog::Accepted && W<QPushButton>(d, "OkBtn")->isEnabled();
            W<QLineEdit>(d, "PassWordEdt")->setText(f.operatorPassword());
            W<QPushButton>(d, "OkBtn")->click();
        };
        // The instance made ahead of use is shown, then freed.
        TLoginDialog login(*f.session, &played);
        login.MakeAhead(nullptr);
        made = login.Dialog();
        QVERIFY(made);
        QVERIFY(login.ShowLogin());
        QVERIFY(stayedOpen);
        QVERIFY(madeShown);
        QVERIFY(!made);
        QCOMPARE(login.Dialog(), nullptr);
        QCOMPARE(f.session->UserName(), f.operatorName());
        QVERIFY(f.log.contains(QStringLiteral("[Logon] Starting to log in")));
    }

    void loginLoop() {
        int shown = 0, asked = 0;
        TLoginDialog login(*f.session, &played);
        played.Play = [&](TLoginFrm& d) {
            if (++shown == 1) {
                W<QPushButton>(d, "CancelBtn")->click();
                return;
            }
            W<QLineEdit>(d, "UserNameEdt")->setText(f.operatorName());
            W<QLineEdit>(d, "PassWordEdt")->setText(f.operatorPassword());
            W<QPushButton>(d, "OkBtn")->click();
        };
        // The first dialog is cancelled, so the loop asks whether to close: asked becomes 1, 1 > 1
        // is false, and the dialog comes up again. The second one logs in without another
        // question, hence shown is 2 and asked is 1.
        QVERIFY(RunLoginLoop(*f.session, login, [&asked] { return ++asked > 1; }));
        QCOMPARE(shown, 2);
        QCOMPARE(asked, 1);
        QVERIFY(f.session->LoggedIn());
        // Cancelled and the close confirmed: nobody is logged in and the loop says so.
        played.Play = [](TLoginFrm& d) { W<QPushButton>(d, "CancelBtn")->click(); };
        // The session is still logged in from the first run, so the checks below also show that a
        // cancelled loop clears the earlier user.
        QVERIFY(!RunLoginLoop(*f.session, login, [] { return true; }));
        QVERIFY(!f.session->LoggedIn());
        QVERIFY(f.session->UserName().isEmpty());
    }

    void recheckMode_data() {
        QTest::addColumn<bool>("right");
        QTest::newRow("right password") << true;
        QTest::newRow("wrong password") << false;
    }
    void recheckMode() {
        QFETCH(bool, right);
        played.Play = [&](TLoginFrm& d) {
            // In this mode the name is given by the caller and locked, so the password can't be
            // tested against another user than the one asked for.
            QVERIFY(!W<QLineEdit>(d, "UserNameEdt")->isEnabled());
            QCOMPARE(W<QLineEdit>(d, "UserNameEdt")->text(), QStringLiteral("administrator"));
            QVERIFY(W<QLineEdit>(d, "PassWordEdt")->text().isEmpty());
            W<QLineEdit>(d, "PassWordEdt")
                ->setText(right ? f.adminPassword() : QStringLiteral("nope"));
            W<QPushButton>(d, "OkBtn")->click();
        };
        TLoginDialog login(*f.session, &played);
        QCOMPARE(login.ShowLogin(QStringLiteral("administrator"), true), right);
        // Only the password is tested: the server is not asked and no session is made.
        QVERIFY(!f.server->received().contains(QStringLiteral("CheckIfReadyForWork")));
        QVERIFY(f.session->UserName().isEmpty());
        // The right password passes without a message; the wrong one must tell the operator
        // something.
        QCOMPARE(f.messages.isEmpty(), right);
    }

    void logoffReleasesLocks() {
        QVERIFY(f.logIn(f.operatorName(), f.operatorPassword()));
        // Read before the log-off, which sets UserId() back to "0".
        const qint64 me = f.session->UserId().toLongLong();
        f.db().exec(QStringLiteral("UPDATE objects SET Locked = :me"), {{"me", me}});
        f.db().exec(QStringLiteral("INSERT INTO events (status, lockedby) VALUES (1, :me)"),
                    {{"me", me}});
        // me + 100 stands for some other user, so a release that forgot to filter by user would
        // show up in the last count.
        f.db().exec(QStringLiteral("INSERT INTO events (status, lockedby) VALUES (1, :o)"),
                    {{"o", me + 100}});
        // Drops the lines received during the log-in, so the Refresh lines awaited below can only
        // have come after this point.
        f.server->clearLog();
        f.session->PerformLogoff();
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Locked <> 0")).toInt(),
                 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE lockedby = :me"),
                          {{"me", me}})
                     .toInt(),
                 0);
        // Another operator's lock stays.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE lockedby = :o"),
                          {{"o", me + 100}})
                     .toInt(),
                 1);
        // Lines travel over a socket and arrive some time after PerformLogoff() returns, so
        // serverGot() polls for them.
        QVERIFY(f.serverGot(QStringLiteral("Refresh0")));
        QVERIFY(f.serverGot(QStringLiteral("Refresh1")));
        QVERIFY(!f.session->LoggedIn());
        QVERIFY(f.session->UserName().isEmpty());
        // Type 0 is a real one, the operator's, so nobody is marked by -1.
        QCOMPARE(f.session->UserType(), qint8(-1));
        QCOMPARE(f.session->UserId(), QStringLiteral("0"));
        QCOMPARE(f.session->Permissions(), 0u);
        QCOMPARE(f.scalar(QStringLiteral("SELECT CONTEXT_INFO()")).toLongLong(), 0);
    }

    void logoffWhileLoggedOut() {
        f.db().exec(QStringLiteral("UPDATE objects SET Locked = 5"));
        bool reset = false;
        connect(f.session.get(), &TSession::LogoffReset, this, [&reset] { reset = true; });
        f.session->PerformLogoff();
        // LogoffReset comes even when nobody was logged in, so its listeners can't take it as
        // proof that a session has ended.
        QVERIFY(reset);
        // Both counts are equal only if no lock was released: without a user, the log-off has no
        // locks of its own to free.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Locked = 5")).toInt(),
                 f.scalar(QStringLiteral("SELECT COUNT(*) FROM objects")).toInt());
        // A line that must not come can't be waited for, so the test gives it 50 ms to arrive
        // before looking.
        QTest::qWait(50);
        QVERIFY(!f.server->received().contains(QStringLiteral("Refresh1")));
    }

    void stuckEventsReleasedAtLogin() {
        const qint64 me = userId(f.operatorName());
        // Clears the demo station's events, so that the counts below come from the two rows
        // inserted next.
        f.db().exec(QStringLiteral("DELETE FROM events"));
        f.db().exec(QStringLiteral("INSERT INTO events (status, lockedby) VALUES (3, :me)"),
                    {{"me", me}});
        f.db().exec(QStringLiteral("INSERT INTO events (status, lockedby) VALUES (3, :o)"),
                    {{"o", me + 100}});
        f.db().exec(QStringLiteral("UPDATE objects SET Locked = :me"), {{"me", me}});
        QVERIFY(f.logIn(f.operatorName(), f.operatorPassword()));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 3 AND "
                                         "lockedby = :me"),
                          {{"me", me}})
                     .toInt(),
                 0);
        // The operator's own stuck event goes from status 3 back to 1 with its lock at 0, while
        // the other user's row keeps status 3 and is the single one counted below.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 1 AND "
                                         "lockedby = 0"))
                     .toInt(),
                 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 3")).toInt(),
                 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM objects WHERE Locked <> 0")).toInt(),
                 0);
        QVERIFY(f.serverGot(QStringLiteral("Refresh1")));
    }

    // Whoever shows the operator hears of each change: the log-in and the log-off announce
    // theirs. Nobody has to listen: the wiring check passes the notices by, not the steps.
    void logInAndOffAreAnnounced() {
        // Taken before the spies are made, because a QSignalSpy is itself a connection and would
        // hide an unheard signal.
        const QStringList unheard = f.session->UnconnectedSignals();
        QVERIFY(unheard.contains(QStringLiteral("TSession.LogoffStoring")));
        QVERIFY(!unheard.contains(QStringLiteral("TSession.Changed")));
        QVERIFY(!unheard.contains(QStringLiteral("TSession.LoggedInChanged")));
        QSignalSpy changed(f.session.get(), &TSession::Changed);
        QSignalSpy loggedIn(f.session.get(), &TSession::LoggedInChanged);
        QVERIFY(f.logIn(f.operatorName(), f.operatorPassword()));
        QCOMPARE(loggedIn.size(), 1);
        // takeFirst() also empties the spy, so the next size of 1 counts the log-off alone, and
        // the 0 at the end needs no clear().
        QCOMPARE(loggedIn.takeFirst().value(0).toBool(), true);
        QVERIFY(changed.size() >= 2); // the operator, then logged in
        changed.clear();
        f.session->PerformLogoff();
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(loggedIn.takeFirst().value(0).toBool(), false);
        QVERIFY(changed.size() >= 2); // logged out, then nobody
        // A log-off while nobody is logged in changes nothing.
        changed.clear();
        f.session->PerformLogoff();
        QCOMPARE(loggedIn.size(), 0);
        QCOMPARE(changed.size(), 0);
    }
};

// The log-in form is a widget and needs the application object QTEST_MAIN creates; a guiless main
// would not do.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
