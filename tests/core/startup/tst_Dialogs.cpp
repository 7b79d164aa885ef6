// The manual connection dialogs and the server list, offscreen.
#include "ConnectionFrms.h"
#include "ConnectionParametersFram.h"
#include "OperatorMessages.h"
#include "ServerListFrm.h"
#include "StartupFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// The link the dialog tries, answered by the test.
template <class Info> struct Trial : IConnectionTrial<Info> {
    // Both hooks may stay unset: the overrides test the std::function before calling it, because
    // calling an empty one throws. An unset hook therefore reads as "not connected" or as a failed
    // attempt.
    std::function<bool()> Connected;
    std::function<bool(Info&)> Connecting;
    bool IsConnected() const override { return Connected && Connected(); }
    bool Connect(Info& info) override { return Connecting && Connecting(info); }
};

// Looks a widget up by object name and type, so renaming a control in a dialog breaks the tests at
// run time, not at compile time. A miss ends the whole run through qFatal with the name in the
// message, which spares the callers a null check.
template <class T> T* Child(QWidget* w, const char* name) {
    T* child = w->findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no component %s", name);
    return child;
}
} // namespace

// QtTest runs the private slots in declaration order, apart from init() and the _data slot, which
// it treats specially.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and before each data row, so stored settings, recorded
    // messages and the Ended counter do not leak from one to the next. The answer is set back to
    // No as well; a test that needs another one sets it afterwards.
    void init() {
        F.ClearRegistry();
        F.Messages.clear();
        F.Ended = 0;
        F.BoxAnswer = mrNo;
    }
    void serverPortDefaultsAndLimits();
    void serverEmptyHostStays();
    void serverConnectStoresAndCloses();
    void serverFailedConnectStoresNothing();
    void serverWhileConnectedStoresAndAsksRestart();
    // QtTest finds this by the _data suffix, so it has to be renamed together with
    // finishWithoutConnection().
    void finishWithoutConnection_data();
    void finishWithoutConnection();
    void databaseConnectStoresProtected();
    void serverList();

private:
    StartupFixture F;
};

// The record arrives with only its host set, so 8760 is what the dialog offers for a port nobody
// gave. The limits 1 and 65535 keep port 0 and anything above 16 bits from being entered at all.
void TestDialogs::serverPortDefaultsAndLimits() {
    auto info = TTCPConnectionInfo::Empty();
    info.Host = QStringLiteral("srv");
    Trial<TTCPConnectionInfo> trial;
    // The dialog is handed the trial here and the address of info in Bind(), so both are declared
    // before it and are destroyed after it.
    TTCPConnectionFrm frm(F.Startup, nullptr, trial);
    frm.Bind(&info);
    auto* port = Child<QSpinBox>(&frm, "PortSpn");
    QCOMPARE(port->value(), 8760);
    QCOMPARE(port->minimum(), 1);
    QCOMPARE(port->maximum(), 65535);
    QCOMPARE(Child<QLineEdit>(&frm, "HostEdt")->text(), QStringLiteral("srv"));
    QVERIFY(Child<QPushButton>(&frm, "SaveAndConnectBtn")->isDefault());
    QVERIFY(frm.findChild<QWidget*>(QStringLiteral("TCPConnectionParametersFram1")));
}

void TestDialogs::serverEmptyHostStays() {
    auto info = TTCPConnectionInfo::Empty();
    Trial<TTCPConnectionInfo> trial;
    TTCPConnectionFrm frm(F.Startup, nullptr, trial);
    int connects = 0;
    // The comma expression counts the call and then reports success, so an attempt that should not
    // happen shows up in connects.
    trial.Connecting = [&](TTCPConnectionInfo&) { return ++connects, true; };
    trial.Connected = [] { return false; };
    frm.Bind(&info);
    // open() returns at once, unlike exec(), which lets the test fill in fields and click buttons
    // itself.
    frm.open();
    // Blanks instead of an empty string: a host made only of spaces has to be refused too.
    Child<QLineEdit>(&frm, "HostEdt")->setText(QStringLiteral("   "));
    Child<QPushButton>(&frm, "SaveAndConnectBtn")->click();
    QCOMPARE(F.Messages, QStringList{QStringLiteral("Enter server IP address")});
    QCOMPARE(connects, 0);
    QVERIFY(frm.isVisible());
}

void TestDialogs::serverConnectStoresAndCloses() {
    auto info = TTCPConnectionInfo::Empty();
    Trial<TTCPConnectionInfo> trial;
    TTCPConnectionFrm frm(F.Startup, nullptr, trial);
    // Shared by both hooks through capture by reference: Connecting sets it and Connected reads
    // it, so the link counts as up only after an attempt with the right values.
    bool connected = false;
    trial.Connecting = [&](TTCPConnectionInfo& i) {
        // Checks the record at the moment of the attempt: the typed host and port are already in
        // it, but Complete is still false. A wrong value makes the attempt fail, and the Accepted
        // check below then fails with it.
        connected = i.Host == QLatin1String("10.0.0.5") && i.Port == 9000 && !i.Complete;
        return connected;
    };
    trial.Connected = [&] { return connected; };
    frm.Bind(&info);
    frm.open();
    Child<QLineEdit>(&frm, "HostEdt")->setText(QStringLiteral("10.0.0.5"));
    Child<QSpinBox>(&frm, "PortSpn")->setValue(9000);
    Child<QPushButton>(&frm, "SaveAndConnectBtn")->click();
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QVERIFY(!frm.isVisible());
    QVERIFY(info.Complete);
    // A missing value turns into 0 and so fails against 9000.
    QCOMPARE(registry::readInt(QString::fromLatin1(TCPConnectionKey), QStringLiteral("Port"))
                 .value_or(0),
             9000);
    QVERIFY(F.Messages.isEmpty());
}

void TestDialogs::serverFailedConnectStoresNothing() {
    auto info = TTCPConnectionInfo::Empty();
    Trial<TTCPConnectionInfo> trial;
    TTCPConnectionFrm frm(F.Startup, nullptr, trial);
    trial.Connecting = [](TTCPConnectionInfo&) { return false; };
    trial.Connected = [] { return false; };
    frm.Bind(&info);
    frm.open();
    Child<QLineEdit>(&frm, "HostEdt")->setText(QStringLiteral("10.0.0.5"));
    Child<QPushButton>(&frm, "SaveAndConnectBtn")->click();
    QVERIFY(frm.isVisible());
    // Asks for the key itself, so even an empty key left behind by a failed attempt would be
    // caught.
    QVERIFY(!registry::keyExists(QString::fromLatin1(TCPConnectionKey)));
    // The typed host has to survive the failure so that the operator can correct it and try again.
    QCOMPARE(Child<QLineEdit>(&frm, "HostEdt")->text(), QStringLiteral("10.0.0.5"));
}

void TestDialogs::serverWhileConnectedStoresAndAsksRestart() {
    auto info = TTCPConnectionInfo::Empty();
    Trial<TTCPConnectionInfo> trial;
    TTCPConnectionFrm frm(F.Startup, nullptr, trial);
    int connects = 0;
    trial.Connecting = [&](TTCPConnectionInfo&) { return ++connects, true; };
    // The link is up before the dialog opens. Saving then skips the attempt, stores the values and
    // tells the operator to restart, and the dialog stays open.
    trial.Connected = [] { return true; };
    frm.Bind(&info);
    frm.open();
    Child<QLineEdit>(&frm, "HostEdt")->setText(QStringLiteral("newhost"));
    Child<QPushButton>(&frm, "SaveAndConnectBtn")->click();
    QCOMPARE(connects, 0);
    QCOMPARE(F.Messages, QStringList{QStringLiteral("restartSoftware")});
    QCOMPARE(registry::readString(QString::fromLatin1(TCPConnectionKey), QStringLiteral("Host"))
                 .value_or(QString()),
             QStringLiteral("newhost"));
    QVERIFY(frm.isVisible());
}

void TestDialogs::finishWithoutConnection_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("No returns to the dialog") << int(mrNo) << true;
    QTest::newRow("Yes ends the program") << int(mrYes) << false;
}

void TestDialogs::finishWithoutConnection() {
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    // Replaces the No set by init(), and has to happen before the click that brings up the
    // question.
    F.BoxAnswer = answer;
    auto info = TDatabaseConnectionInfo::Empty();
    Trial<TDatabaseConnectionInfo> trial;
    TDatabaseConnectionFrm frm(F.Startup, nullptr, trial);
    trial.Connected = [] { return false; };
    frm.Bind(&info);
    frm.open();
    Child<QPushButton>(&frm, "FinishBtn")->click();
    // Comparing the whole list also proves that the question is asked exactly once.
    QCOMPARE(F.Messages, QStringList{QStringLiteral("Ar tikrai norite uždaryti programą?")});
    QCOMPARE(frm.isVisible(), staysOpen);
    // No leaves the counter at 0; Yes raises it to 1, and the dialog closes with a result code of
    // its own, checked below.
    QCOMPARE(F.Ended, staysOpen ? 0 : 1);
    if (!staysOpen)
        QCOMPARE(frm.result(), int(TConnectionDialogBase::FinishResult));
}

void TestDialogs::databaseConnectStoresProtected() {
    auto info = TDatabaseConnectionInfo::Empty();
    Trial<TDatabaseConnectionInfo> trial;
    TDatabaseConnectionFrm frm(F.Startup, nullptr, trial);
    bool connected = false;
    trial.Connecting = [&](TDatabaseConnectionInfo& i) {
        // The apostrophe in the password shows that quotes pass unchanged from the field to the
        // attempt and, further down, through the registry.
        connected = i.UserName == QLatin1String("sa") && i.Password == QLatin1String("s3cr'et");
        return connected;
    };
    trial.Connected = [&] { return connected; };
    frm.Bind(&info);
    frm.open();
    QCOMPARE(Child<QLineEdit>(&frm, "PasswordEdt")->echoMode(), QLineEdit::Password);
    Child<QLineEdit>(&frm, "HostEdt")->setText(QStringLiteral("db\\inst"));
    Child<QLineEdit>(&frm, "UserNameEdt")->setText(QStringLiteral("sa"));
    Child<QLineEdit>(&frm, "PasswordEdt")->setText(QStringLiteral("s3cr'et"));
    Child<QPushButton>(&frm, "SaveAndConnectBtn")->click();
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    // Reads the raw registry text instead of going through the record, because the record would
    // hand back the readable password and hide how it is stored.
    const QString stored =
        registry::readString(QString::fromLatin1(DBConnectionKey), QStringLiteral("Password"))
            .value_or(QString());
    QVERIFY(secret::isProtectedText(stored));
    // This constructor loads from the registry, unlike Empty(), so the comparison covers the full
    // round trip of protecting and recovering the password.
    TDatabaseConnectionInfo reloaded(&F.Boxes);
    QCOMPARE(reloaded.Password, QStringLiteral("s3cr'et"));
    QVERIFY(F.Messages.isEmpty());
}

void TestDialogs::serverList() {
    TServerListFrm list(F.Startup);
    auto db = TDatabaseConnectionInfo::Empty();
    auto srv = TTCPConnectionInfo::Empty();
    db.Host = QStringLiteral("db1");
    srv.Host = QStringLiteral("srv1");
    // The port serves as a marker: 1 or 2 tells which AddServer() call an entry came from.
    srv.Port = 1;
    list.AddServer(db, srv);
    db.Host = QStringLiteral("db2");
    srv.Port = 2;
    list.AddServer(db, srv); // same server host: the first answer wins
    srv.Host = QStringLiteral("srv2");
    list.AddServer(db, srv);
    QCOMPARE(list.Count(), 2);
    auto pickedDb = TDatabaseConnectionInfo::Empty();
    auto picked = TTCPConnectionInfo::Empty();
    // The first server found is the highlighted one and the choice.
    list.GetSelectedServer(pickedDb, picked);
    QCOMPARE(pickedDb.Host, QStringLiteral("db1"));
    QCOMPARE(picked.Port, 1);
    list.SelectServer(-1);
    // Both records are emptied again, since values left from the first pick would hide whether the
    // next call copies anything.
    pickedDb = TDatabaseConnectionInfo::Empty();
    picked = TTCPConnectionInfo::Empty();
    list.GetSelectedServer(pickedDb, picked); // nothing highlighted: nothing copied
    QVERIFY(picked.Host.isEmpty());
    // Rows count from 0 in the order they were added, and the repeated srv1 took no row, so row 1
    // is srv2.
    list.SelectServer(1);
    list.GetSelectedServer(pickedDb, picked);
    QCOMPARE(picked.Host, QStringLiteral("srv2"));
    list.open();
    // Retry closes the list with a result code of its own, which lets the caller tell it from a
    // choice.
    Child<QPushButton>(&list, "RetryBtn")->click();
    QCOMPARE(list.result(), TServerListFrm::Retry);
    list.ClearServers();
    QVERIFY(list.IsEmpty());
}

// Creates the application object that widgets need before any of them is built. The moc include
// below it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
