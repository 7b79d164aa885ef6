// The connection start-up end to end: embedded stations, the monitoring-server stand-in
// answering discovery on loopback, and the operator's answers given by the test.
#include "ConnectionBootstrap.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "MonitoringServer.h"
#include "OperatorMessages.h"
#include "ProgramStart.h"
#include "ServerListFrm.h"
#include "StartupFixture.h"
#include "Station.h"

#include <QUdpSocket>
#include <QPushButton>
#include <QtTest>

namespace {
const QString NetworkKey = QStringLiteral("\\Software\\OrvexNetClient\\Network");
const QString DB = QString::fromLatin1(DBConnectionKey);
const QString TCP = QString::fromLatin1(TCPConnectionKey);

// Creates a station in dir and returns its address with the "file:" prefix. A non-empty
// versionText then overwrites the version row through a connection of its own; an empty one leaves
// the row as createStation made it.
QString MakeStation(const QString& dir, const QString& versionText = {}) {
    stationdb::CreateOptions options;
    options.adminPassword = QStringLiteral("unused-here");
    stationdb::createStation(dir, options);
    if (!versionText.isEmpty()) {
        stationdb::registerExtensions();
        sql::ConnectionSettings s;
        s.host = QStringLiteral("file:") + dir;
        sql::Connection c(s);
        c.exec(QStringLiteral("UPDATE variables SET text = :t WHERE title = 'dbversion2.35'"),
               {{QStringLiteral("t"), versionText}});
    }
    return QStringLiteral("file:") + dir;
}

// Port 0 lets the system pick a free port for each service, so two servers can run side by side.
// The real numbers are known only after start(), through port(), discoveryPort() and timePort().
monitoring_server::Options ServerOptions(const QString& stationDir) {
    monitoring_server::Options o;
    o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
    o.stationDir = stationDir;
    return o;
}

// Binding to port 0 makes the system choose the number, which has to be read while the socket
// still exists. Nothing reserves the number after the return.
quint16 SilentUdpPort() {
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort(); // free again once the socket goes
}
} // namespace

// The two stations, their servers and the module are made once and shared by all cases. A case
// therefore prepares only the registry and the operator's answers, calls Run, and then checks the
// module, the registry and the counters.
class TestBootstrap : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void firstStartRunsDiscovery();
    void refusedDatabaseRunsDiscovery();
    void wrongVersionRunsDiscovery();
    void refusedServerRunsDiscovery();
    void crashReportQuestion();
    void wrongVersionEverywhereEndsWithoutSaving();
    void nothingFoundEndsAfterThreeRounds();
    void retryGivesFreshAttempts();
    void okTakesTheHighlightedServer();
    void okWithNothingChosenSaysSo();
    void noLangArgument_data();
    void noLangArgument();

private:
    // init points this at the good server; a case that needs another answer, or none, calls it
    // again before Run.
    void UseDiscoveryPort(quint16 port) {
        registry::writeInt(NetworkKey, QStringLiteral("DiscoveryPort"), port);
    }
    // Stores a complete pair of records. The server half points at the good server, so a case can
    // spoil one half alone: a bad dbHost here, or another port written afterwards.
    void StoreRecords(const QString& dbHost) {
        registry::writeString(DB, QStringLiteral("Host"), dbHost);
        registry::writeString(DB, QStringLiteral("UserName"), QStringLiteral("orvex"));
        registry::writeString(DB, QStringLiteral("Password"), QString());
        registry::writeString(TCP, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        registry::writeInt(TCP, QStringLiteral("Port"), Good->port());
    }
    // Destroys the previous records, so any pointer into them is dead from here on. Run hands the
    // new Database to the start-up straight afterwards.
    void ReloadRecords() {
        Records = std::make_unique<TConnectionRecords>();
    }
    // Registry values and handlers must be in place before this call. The round count is copied
    // out because the bootstrap object ends with the function.
    bool Run() {
        ReloadRecords();
        F.Startup.UseConnections(Module, &Records->Database);
        TConnectionBootstrap bootstrap(Module, *Records, F.Startup, nullptr);
        const bool ok = bootstrap.Run();
        Rounds = bootstrap.DiscoveryRounds();
        return ok;
    }
    // The operator picks the first listed server.
    void PickFirst() {
        // Stays set until init clears it for the next case. Listed is overwritten at each showing,
        // so it holds the count of the last one.
        F.Startup.OnServerList = [this](TServerListFrm& list) {
            ++ListShown;
            Listed = list.Count();
            list.SelectServer(0);
            return int(QDialog::Accepted);
        };
    }

    // Must stay the first member: its constructor points the registry and key file at the
    // temporary directory before anything else here is built, and it is destroyed last, after the
    // servers using stations in that directory.
    StartupFixture F;
    QString GoodHost, OldHost;
    std::unique_ptr<monitoring_server::Server> Good, Old;
    TConnectionsModule* Module = nullptr;
    std::unique_ptr<TConnectionRecords> Records;
    int Rounds = 0, ListShown = 0, Listed = 0, DatabaseDialogs = 0;
};

void TestBootstrap::initTestCase() {
    GoodHost = MakeStation(F.Dir.path() + QStringLiteral("/good"));
    OldHost = MakeStation(F.Dir.path() + QStringLiteral("/old"), QStringLiteral("34"));
    // mid(5) cuts the five characters of "file:", so "file:/tmp/x/good" becomes "/tmp/x/good", the
    // plain directory the server options take.
    Good = std::make_unique<monitoring_server::Server>(ServerOptions(GoodHost.mid(5)));
    Old = std::make_unique<monitoring_server::Server>(ServerOptions(OldHost.mid(5)));
    QVERIFY(Good->start());
    QVERIFY(Old->start());
    // Has to come after start(), when the port is known, and before the module is built, which has
    // picked the value up by the check below.
    registry::writeInt(NetworkKey, QStringLiteral("TimePort"), Good->timePort());
    Module = new TConnectionsModule;
    Module->Messages.Connect(&F.Boxes);
    QCOMPARE(Module->TimePort, Good->timePort());
}

void TestBootstrap::init() {
    // Comes first because it removes the whole software branch, including the network values
    // written further down.
    F.ClearRegistry();
    F.Messages.clear();
    F.Ended = 0;
    ListShown = Listed = DatabaseDialogs = 0;
    F.Startup.ResetEnding();
    registry::writeString(NetworkKey, QStringLiteral("BroadcastAddress"),
                          QStringLiteral("127.0.0.1"));
    UseDiscoveryPort(Good->discoveryPort());
    F.Startup.OnServerList = nullptr;
    // By default the operator gives up in both connection dialogs, so a case gets through only by
    // the server list or by stored records that work.
    F.Startup.OnDatabaseDialog = [this](TDatabaseConnectionInfo&) {
        return ++DatabaseDialogs, false;
    };
    F.Startup.OnServerDialog = [](TTCPConnectionInfo&) { return false; };
}

// The module outlives the case, so a connection left open would be carried into the next one. Qt
// Test calls this after a failed case too.
void TestBootstrap::cleanup() {
    Module->DisconnectServer();
    Module->DisconnectDatabase();
}

void TestBootstrap::cleanupTestCase() {
    delete Module;
}

void TestBootstrap::firstStartRunsDiscovery() {
    PickFirst();
    QVERIFY(Run());
    QCOMPARE(Rounds, 1);
    QCOMPARE(Listed, 1);
    QVERIFY(Module->DatabaseConnected());
    QVERIFY(Module->MSConnectionForSettings.isOpen());
    QVERIFY(Module->ServerLinkConnected());
    QVERIFY(Module->LinkOnline());
    // The server counts its client from the event loop, possibly after Run has returned, so the
    // check waits instead of comparing once.
    QTRY_COMPARE(Good->clientCount(), 1);
    QCOMPARE(registry::readString(DB, QStringLiteral("Host")).value_or(QString()), GoodHost);
    QCOMPARE(registry::readInt(TCP, QStringLiteral("Port")).value_or(0), int(Good->port()));
    QVERIFY(F.Messages.isEmpty());
    QCOMPARE(F.Ended, 0);
}

void TestBootstrap::refusedDatabaseRunsDiscovery() {
    // No station was ever made in this directory, so opening the database fails while the server
    // record is good.
    StoreRecords(QStringLiteral("file:") + F.Dir.path() + QStringLiteral("/missing"));
    PickFirst();
    QVERIFY(Run());
    QCOMPARE(F.Messages, QStringList{QStringLiteral("CanNotConnectToDatabase")});
    QCOMPARE(Rounds, 1);
    QCOMPARE(registry::readString(DB, QStringLiteral("Host")).value_or(QString()), GoodHost);
}

void TestBootstrap::wrongVersionRunsDiscovery() {
    // This database does open, but its version text is "34", so the message differs from that of a
    // database that cannot be reached.
    StoreRecords(OldHost);
    PickFirst();
    QVERIFY(Run());
    QCOMPARE(F.Messages, QStringList{QStringLiteral("WrongDBVersionContactVendor")});
    QCOMPARE(Rounds, 1);
    QCOMPARE(registry::readString(DB, QStringLiteral("Host")).value_or(QString()), GoodHost);
}

void TestBootstrap::refusedServerRunsDiscovery() {
    StoreRecords(GoodHost);
    // Written after StoreRecords, which would otherwise put the good port back.
    registry::writeInt(TCP, QStringLiteral("Port"), SilentUdpPort()); // nobody listens on TCP there
    PickFirst();
    QVERIFY(Run());
    QCOMPARE(F.Messages, QStringList{QStringLiteral("CanNotConnectToTCPServer")});
    QCOMPARE(Rounds, 1);
    QCOMPARE(registry::readInt(TCP, QStringLiteral("Port")).value_or(0), int(Good->port()));
}

void TestBootstrap::crashReportQuestion() {
    int asked = 0;
    F.Startup.OnAskCrashReportUpload = [&](const QString& text) {
        ++asked;
        // Answers yes only to the expected text; another text would be stored as no and fail the
        // check of the upload setting below.
        return text == QLatin1String("canEurekaSend");
    };
    const QString key = QString::fromLatin1(ClientRegistryKey);
    F.ClearRegistry();
    Module->LoadCrashReportUpload(F.Startup); // a first start: no key, no question
    QCOMPARE(asked, 0);
    // The key now exists without an answer in it, which is the state in which the question is
    // asked.
    registry::createKey(key);
    Module->LoadCrashReportUpload(F.Startup);
    QCOMPARE(asked, 1);
    QVERIFY(Module->GetCrashReportUpload());
    QCOMPARE(registry::readBool(key, QStringLiteral("eurekaWebSend")), std::optional<bool>(true));
    // The opposite of the earlier answer, so the last check proves that the stored value is read
    // and not the one the module already held.
    registry::writeBool(key, QStringLiteral("eurekaWebSend"), false);
    Module->LoadCrashReportUpload(F.Startup); // answered once, never asked again
    QCOMPARE(asked, 1);
    QVERIFY(!Module->GetCrashReportUpload());
    // The handler refers to the local counter, and init does not reset it, so it must be dropped
    // before the function returns.
    F.Startup.OnAskCrashReportUpload = nullptr;
}

// Only the old station answers discovery. Picking it brings the version message and the list
// again; cancelling then leads to one refused database dialog and the end, with neither record
// saved.
void TestBootstrap::wrongVersionEverywhereEndsWithoutSaving() {
    UseDiscoveryPort(Old->discoveryPort());
    F.Startup.OnServerList = [this](TServerListFrm& list) {
        // The first time the operator picks the server; then he cancels.
        if (++ListShown > 1)
            return int(QDialog::Rejected);
        list.SelectServer(0);
        return int(QDialog::Accepted);
    };
    QVERIFY(!Run());
    QCOMPARE(F.Messages, QStringList{QStringLiteral("WrongDBVersionContactVendor")});
    QCOMPARE(ListShown, 2);
    QCOMPARE(DatabaseDialogs, 1);
    QCOMPARE(F.Ended, 1);
    QVERIFY(!Module->DatabaseConnected());
    QVERIFY(!registry::keyExists(DB));
    QVERIFY(!registry::keyExists(TCP));
}

void TestBootstrap::nothingFoundEndsAfterThreeRounds() {
    // No server answers, so each round comes to the database dialog, which init's handler refuses:
    // three rounds, three dialogs, one ending.
    UseDiscoveryPort(SilentUdpPort());
    QVERIFY(!Run());
    QCOMPARE(Rounds, 3);
    QCOMPARE(DatabaseDialogs, 3);
    QCOMPARE(F.Ended, 1);
    QCOMPARE(ListShown, 0);
}

void TestBootstrap::retryGivesFreshAttempts() {
    F.Startup.OnServerList = [this](TServerListFrm& list) {
        // Showings one to four ask for a retry and the fifth accepts, giving five rounds. That is
        // more than the three after which a fruitless search ends, so a retry does not use up the
        // attempts.
        if (++ListShown <= 4)
            return TServerListFrm::Retry;
        list.SelectServer(0);
        return int(QDialog::Accepted);
    };
    QVERIFY(Run());
    QCOMPARE(Rounds, 5);
}

void TestBootstrap::okTakesTheHighlightedServer() {
    // The one server found is highlighted; the operator presses OK without clicking it.
    F.Startup.OnServerList = [this](TServerListFrm& list) {
        ++ListShown;
        list.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        // The click has already set the dialog's result, which is passed on as if the operator had
        // closed the list himself.
        return list.result();
    };
    QVERIFY(Run());
    QCOMPARE(ListShown, 1);
    QVERIFY2(F.Messages.isEmpty(), qPrintable(F.Messages.join(u'\n')));
    QVERIFY(Module->ServerLinkConnected());
}

void TestBootstrap::okWithNothingChosenSaysSo() {
    F.Startup.OnServerList = [this](TServerListFrm& list) {
        ++ListShown;
        // Takes away the highlight, since OK would otherwise accept the highlighted server.
        list.SelectServer(-1);
        auto* ok = list.findChild<QPushButton*>(QStringLiteral("OkBtn"));
        ok->click();
        // Told, and the list stays for a choice.
        [&] { QCOMPARE(list.result(), int(QDialog::Rejected)); }();
        // QCOMPARE leaves its function with a plain return on failure, which a handler returning
        // int cannot contain, hence the small void lambda. A failure is recorded, but the handler
        // carries on.
        [&] { QCOMPARE(F.Messages, QStringList{QStringLiteral("NoServerChosen")}); }();
        list.SelectServer(0);
        ok->click();
        return list.result();
    };
    QVERIFY(Run());
    // One showing covers both clicks: the refused OK did not close the list and open it anew.
    QCOMPARE(ListShown, 1);
    QVERIFY(Module->ServerLinkConnected());
}

// The word counts only in exact lower case and directly after the program name.
void TestBootstrap::noLangArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("noLang");
    QTest::newRow("nolang") << QStringList{QStringLiteral("prog"), QStringLiteral("nolang")}
                            << true;
    QTest::newRow("NoLang") << QStringList{QStringLiteral("prog"), QStringLiteral("NoLang")}
                            << false;
    QTest::newRow("none") << QStringList{QStringLiteral("prog")} << false;
    QTest::newRow("second place") << QStringList{QStringLiteral("prog"), QStringLiteral("x"),
                                                 QStringLiteral("nolang")}
                                  << false;
}

void TestBootstrap::noLangArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, noLang);
    TLanguage language;
    ApplyCommandLine(language, arguments);
    QCOMPARE(language.NoLang, noLang);
    // With the switch on, a text comes back as its own key behind a colon, "Ok" as ":Ok".
    if (noLang)
        QCOMPARE(language.Translate(QStringLiteral("Ok")), QStringLiteral(":Ok"));
}

QTEST_MAIN(TestBootstrap)
#include "tst_Bootstrap.moc"
