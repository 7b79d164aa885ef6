// The settings store, the transaction helpers, the permission queries, the version gate and
// the database half of the connection module, on an embedded station.
#include "ConnectionsModule.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "StartupFixture.h"
#include "Station.h"

#include "sql/Monitor.h"

#include <QtTest>

// All tests share one station and one module, both set up once. Rows written by a test stay for
// the following ones, which is why the tests use different titles such as W, W2 and T1.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void getVariable_data();
    void getVariable();
    void valueReadHasNoFallback();
    void operatorWriteNeedsLogin();
    void writesInsertThenUpdate();
    void quotesStoredAsTyped();
    void commit_data();
    void commit();
    void failedBeginIsNotSuccess();
    void namedTransactions();
    void permissions();
    void version_data();
    void version();
    void connectAnnouncesUser();
    void traceLine_data();
    void traceLine();

private:
    // Usable only after initTestCase() has created the module.
    sql::Connection& C() { return Module->MSConnection; }
    // Returns the first column of the first row. Without a row it gives an invalid QVariant, which
    // reads as 0 or as an empty string in the callers.
    QVariant Scalar(const QString& text, const sql::Params& p = {}) {
        const auto rs = C().queryFirst(text, p);
        return rs.isEmpty() ? QVariant() : rs.value(0, 0);
    }
    // Declared before the session, so it is destroyed after it; its folder also holds the station.
    StartupFixture F;
    // Kept as a member because connectAnnouncesUser() connects to the same folder again.
    QString Station;
    // The operator whose own settings rows are read ("op", id 7; nobody when empty).
    void SetUser(const QString& name) {
        // Any non-empty name gets the id 7, "other" included. That does no harm to the settings
        // tests, which pass the name and not the id.
        Session.SetUserName(name);
        Session.SetUserId(name.isEmpty() ? QStringLiteral("0") : QStringLiteral("7"));
    }
    TSession Session;
    // Owned by this class: created in initTestCase() and deleted in cleanupTestCase(), while the
    // session it points to is still alive.
    TConnectionsModule* Module = nullptr;
};

// Runs once before all tests. If a check in here fails, QtTest runs none of the test functions, so
// they may rely on an open database.
void TestStore::initTestCase() {
    Station = F.Dir.path() + QStringLiteral("/station");
    stationdb::CreateOptions options;
    options.adminPassword = QStringLiteral("not-used-here");
    stationdb::createStation(Station, options);
    Module = new TConnectionsModule(&Session);
    // Connected before the first attempt, so that messages from the module land in F.Messages.
    Module->Messages.Connect(&F.Boxes);
    auto info = TDatabaseConnectionInfo::Empty();
    // The "file:" prefix makes the host name a station folder instead of a database server.
    info.Host = QStringLiteral("file:") + Station;
    QVERIFY(Module->ConnectDatabase(info, true));
    // One ConnectDatabase() call opens both connections, the main one and the one for settings.
    QVERIFY(Module->MSConnectionForSettings.isOpen());
    // Removes rows a new station may already have under these titles, then seeds three cases: A
    // has a global row and one of "op", B has only a global row, and C has only a row of "op". A
    // global row has either NULL or an empty login, and both kinds are present.
    C().exec(QStringLiteral("DELETE FROM variables WHERE title IN ('A','B','C')"));
    C().exec(QStringLiteral(
        "INSERT INTO variables (title, login, text, val1) VALUES "
        "('A', NULL, 'global A', 'g1'), ('A', 'op', 'own A', 'o1'), ('B', '', 'global B', NULL), "
        "('C', 'op', 'own C', NULL)"));
}

// Logs the operator out before each test and data row; tests that need one call SetUser()
// themselves.
void TestStore::init() {
    SetUser(QString());
}

void TestStore::cleanupTestCase() {
    delete Module;
    // Removes a statement hook that may still be set, so that nothing calls into a finished test.
    sql::setMonitor({});
}

// An operator's read prefers the operator's own row and falls back to the global one. A global
// read does not fall back to an own row. When nothing fits, the caller's text stays as it was.
void TestStore::getVariable_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("global");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");
    QTest::newRow("global row") << "op"
                                << "A" << true << true << "global A";
    QTest::newRow("own row") << "op"
                             << "A" << false << true << "own A";
    QTest::newRow("empty login is global") << "op"
                                           << "B" << true << true << "global B";
    QTest::newRow("no own row falls back") << "op"
                                           << "B" << false << true << "global B";
    // C has just a row of "op", so asking for the global value finds nothing even though "op" is
    // logged in.
    QTest::newRow("only own row, global asked") << "op"
                                                << "C" << true << false << "default";
    // The row of "op" stays hidden from another operator, and there is no global row to fall back
    // to.
    QTest::newRow("another operator") << "other"
                                      << "C" << false << false << "default";
    // Titles are compared without regard to case.
    QTest::newRow("title in other case") << "op"
                                         << "a" << false << true << "own A";
    QTest::newRow("nothing at all") << "op"
                                    << "Z" << false << false << "default";
    // With an empty user name there is no own row to look for, so the read gives the global one.
    QTest::newRow("nobody logged in") << ""
                                      << "A" << false << true << "global A";
}

void TestStore::getVariable() {
    QFETCH(QString, user);
    QFETCH(QString, title);
    QFETCH(bool, global);
    QFETCH(bool, found);
    QFETCH(QString, text);
    SetUser(user);
    // Stands for the caller's default: a failed read has to leave it alone.
    QString value = QStringLiteral("default");
    QCOMPARE(GetVariable(title, value, global, Session.UserName(), &C()), found);
    QCOMPARE(value, text);
}

void TestStore::valueReadHasNoFallback() {
    SetUser(QStringLiteral("op"));
    QString text = QStringLiteral("t"), val1 = QStringLiteral("v");
    // B exists only as a global row. GetVariable() would fall back to it, but this function
    // reports failure and leaves both outputs as they were.
    QVERIFY(!GetVariableWithValue(QStringLiteral("B"), text, val1, false, Session.UserName(), &C()));
    QCOMPARE(text, QStringLiteral("t"));
    QCOMPARE(val1, QStringLiteral("v"));
    QVERIFY(GetVariableWithValue(QStringLiteral("B"), text, val1, true, Session.UserName(), &C()));
    QCOMPARE(text, QStringLiteral("global B"));
    QCOMPARE(val1, QString()); // NULL reads as empty
    QVERIFY(GetVariableWithValue(QStringLiteral("A"), text, val1, false, Session.UserName(), &C()));
    QCOMPARE(val1, QStringLiteral("o1"));
}

// init() has logged everyone out, so the user name is empty here. An operator's write without an
// operator is dropped without a new row. The count is compared with an earlier one because the
// station has rows of its own.
void TestStore::operatorWriteNeedsLogin() {
    const int before = Scalar(QStringLiteral("SELECT COUNT(*) FROM variables")).toInt();
    SetVariable(QStringLiteral("W"), QStringLiteral("x"), false, Session.UserName(), &C());
    SetVariableWithValue(QStringLiteral("W"), QStringLiteral("x"), QStringLiteral("y"), false,
                         Session.UserName(), &C());
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM variables")).toInt(), before);
}

void TestStore::writesInsertThenUpdate() {
    SetUser(QStringLiteral("op"));
    SetVariable(QStringLiteral("W2"), QStringLiteral("own 1"), false, Session.UserName(), &C());
    // Goes through the other connection on purpose: it has to find and update the row the main one
    // inserted, not add a second.
    SetVariable(QStringLiteral("W2"), QStringLiteral("own 2"), false, Session.UserName(),
                &Module->MSConnectionForSettings);
    // Global although "op" is logged in, so it gets a row of its own with login NULL. Two own
    // writes and one global write therefore leave two rows.
    SetVariableWithValue(QStringLiteral("W2"), QStringLiteral("global"), QStringLiteral("v"), true,
                         Session.UserName(), &C());
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM variables WHERE title = 'W2'")).toInt(),
             2);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT text FROM variables WHERE title = 'W2' AND login = 'op'"))
            .toString(),
        QStringLiteral("own 2"));
    QCOMPARE(
        Scalar(QStringLiteral("SELECT val1 FROM variables WHERE title = 'W2' AND login IS NULL"))
            .toString(),
        QStringLiteral("v"));
    // Writing one row never touches the other.
    SetVariable(QStringLiteral("W2"), QStringLiteral("global 2"), true, Session.UserName(), &C());
    QCOMPARE(
        Scalar(QStringLiteral("SELECT text FROM variables WHERE title = 'W2' AND login = 'op'"))
            .toString(),
        QStringLiteral("own 2"));
}

void TestStore::quotesStoredAsTyped() {
    // Has a quote inside a word, one that would end a string literal, a second statement and a
    // comment mark. Reading back the same text shows that none of it was run as SQL.
    const QString value = QStringLiteral("it's '; DROP TABLE variables; --");
    SetVariable(QStringLiteral("Q'uote"), value, true, Session.UserName(), &C());
    QString read;
    QVERIFY(GetVariable(QStringLiteral("Q'uote"), read, true, Session.UserName(), &C()));
    QCOMPARE(read, value);
    // Each single quote is doubled, also those already in pairs: three quotes go in and six come
    // out.
    QCOMPARE(EscapeSQLQuotes(QStringLiteral("a'b''")), QStringLiteral("a''b''''"));
}

// Success and a COMMIT being sent are separate things: a closed connection reports success
// although nothing is sent.
void TestStore::commit_data() {
    QTest::addColumn<int>("kind"); // 0 null, 1 closed, 2 open without transaction, 3 open with one
    QTest::addColumn<bool>("onlyIfOpen");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("commitSent");
    QTest::newRow("null connection") << 0 << false << false << false;
    QTest::newRow("closed connection") << 1 << false << true << false;
    QTest::newRow("only if open, none open") << 2 << true << true << false;
    QTest::newRow("only if open, one open") << 3 << true << true << true;
    // Without onlyIfOpen the COMMIT is sent even when no transaction is open, and its failure is
    // passed on as false.
    QTest::newRow("commit without transaction fails") << 2 << false << false << true;
}

void TestStore::commit() {
    QFETCH(int, kind);
    QFETCH(bool, onlyIfOpen);
    QFETCH(bool, result);
    QFETCH(bool, commitSent);
    sql::Connection closed;
    // A connection of its own, so that transactions opened here do not touch the shared main one.
    sql::Connection clone = C().clone();
    // Begins before the hook is installed, so the recorded list holds only what
    // CommitTransaction() sends.
    if (kind == 3)
        QVERIFY(BeginTransaction(&clone));
    QStringList statements;
    sql::setMonitor([&](const QString&, const QString&, const QString& s) { statements << s; });
    sql::Connection* target = kind == 0 ? nullptr : kind == 1 ? &closed : &clone;
    const bool ok = CommitTransaction(target, onlyIfOpen);
    // Removed before the checks, because a failing QCOMPARE returns at once and would leave a hook
    // that refers to the destroyed local list.
    sql::setMonitor({});
    QCOMPARE(ok, result);
    QCOMPARE(statements.join(u'\n').contains(QStringLiteral("COMMIT TRANSACTION")), commitSent);
    // Whether the commit succeeded, was skipped or failed, no transaction may remain open. The
    // null and closed cases have no open connection to ask.
    if (kind >= 2)
        QCOMPARE(clone.transactionCount(), 0);
}

void TestStore::failedBeginIsNotSuccess() {
    sql::Connection nowhere; // no settings: it cannot be opened
    QVERIFY(!BeginTransaction(&nowhere));
    QVERIFY(!BeginTransaction(nullptr));
    QVERIFY(!RollbackTransaction(nullptr));
}

void TestStore::namedTransactions() {
    sql::Connection clone = C().clone();
    QVERIFY(BeginNamedTransaction(&clone, QStringLiteral("first")));
    clone.exec(QStringLiteral("INSERT INTO variables (title, text) VALUES ('T1', 'x')"));
    QVERIFY(RollbackNamedTransaction(&clone, QStringLiteral("first")));
    // Read through the main connection after the rollback, so it shows that the insert on the
    // clone left nothing in the database.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM variables WHERE title = 'T1'")).toInt(),
             0);
    // A closed connection is opened again for the transaction.
    clone.close();
    QVERIFY(BeginTransaction(&clone));
    // Exactly one level: reopening the connection must not leave a transaction of its own.
    QCOMPARE(clone.transactionCount(), 1);
    QVERIFY(CommitTransaction(&clone));
}

void TestStore::permissions() {
    C().exec(QStringLiteral("INSERT INTO usergroups (name, type) VALUES ('Tech', 1), ('Ops', 0)"));
    // The ids are given out by the database, so they are read back by name.
    const QString tech =
        Scalar(QStringLiteral("SELECT id FROM usergroups WHERE name = 'Tech'")).toString();
    const QString ops =
        Scalar(QStringLiteral("SELECT id FROM usergroups WHERE name = 'Ops'")).toString();
    // Codes are bit positions. Tech is saved with 1, 3, 7 and 8, but its user gets only 3 and 8
    // back, a mask of 8 + 256 = 264. Ops, with type 0, gets all three of its codes, 2, 19 and 24.
    SaveGroupPermissions(C(), tech, (1u << 1) | (1u << 3) | (1u << 7) | (1u << 8));
    SaveGroupPermissions(C(), ops, (1u << 2) | (1u << 19) | (1u << 24));
    C().exec(QStringLiteral(
                 "INSERT INTO users (username, usergroup) VALUES ('techie', :g), ('oper', :o)"),
             {{QStringLiteral("g"), tech}, {QStringLiteral("o"), ops}});
    const QString techie =
        Scalar(QStringLiteral("SELECT id FROM users WHERE username = 'techie'")).toString();
    const QString oper =
        Scalar(QStringLiteral("SELECT id FROM users WHERE username = 'oper'")).toString();
    QCOMPARE(GetUserPermissions(C(), techie), TPermissionSet((1u << 3) | (1u << 8)));
    QCOMPARE(GetUserPermissions(C(), oper), TPermissionSet((1u << 2) | (1u << 19) | (1u << 24)));
    // Code 2 is stored, but a group never reads it back as assignable.
    QCOMPARE(GetGroupPermissions(C(), ops), TPermissionSet((1u << 19) | (1u << 24)));
    // A code beyond the 25 in the table is ignored; a hostile id is only a value.
    C().exec(QStringLiteral("INSERT INTO permissions (groupid, func) VALUES (:g, 30)"),
             {{QStringLiteral("g"), ops}});
    QCOMPARE(GetUserPermissions(C(), oper), TPermissionSet((1u << 2) | (1u << 19) | (1u << 24)));
    QCOMPARE(GetUserPermissions(C(), QStringLiteral("0 OR 1=1")), TPermissionSet(0));
}

// Each row is one change to a station that passes as created. The check wants exactly the expected
// dbversion rows: an extra one, a missing one or a different text is enough to refuse.
void TestStore::version_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as created") << QString() << true;
    QTest::newRow("fifth dbversion row")
        << QStringLiteral("INSERT INTO variables (title, text) VALUES ('dbversion9', 'x')")
        << false;
    QTest::newRow("other text")
        << QStringLiteral("UPDATE variables SET text = '36' WHERE title = 'dbversion2.35'")
        << false;
    // Changing only the letter case of a title is still accepted, in line with the title lookup in
    // getVariable().
    QTest::newRow("case matters")
        << QStringLiteral(
               "UPDATE variables SET title = 'DBVERSION2.34' WHERE title = 'dbversion2.34'")
        << true;
    QTest::newRow("row missing") << QStringLiteral(
                                        "DELETE FROM variables WHERE title = 'dbversion'")
                                 << false;
}

void TestStore::version() {
    QFETCH(QString, change);
    QFETCH(bool, accepted);
    // The change is made inside a transaction and rolled back, so each row starts from the station
    // as created and later tests keep a valid version.
    QVERIFY(BeginTransaction(&C()));
    if (!change.isEmpty())
        C().exec(change);
    // Kept in a variable and compared after the rollback, because a failing QCOMPARE returns at
    // once and would leave the transaction open.
    const bool result = CheckDatabaseVersion(C());
    QVERIFY(RollbackTransaction(&C()));
    QCOMPARE(result, accepted);
}

void TestStore::connectAnnouncesUser() {
    // Earlier tests have already set "op" in the session, yet this is still empty: the user is
    // announced while connecting, not when the session changes. The check needs that no earlier
    // test has reconnected.
    QCOMPARE(C().contextInfo().toHex(), QByteArray()); // "0x": nobody
    SetUser(QStringLiteral("op"));
    auto info = TDatabaseConnectionInfo::Empty();
    info.Host = QStringLiteral("file:") + Station;
    // Connecting again while already connected is allowed, and it is what passes the new user to
    // both connections.
    QVERIFY(Module->ConnectDatabase(info, true));
    QVERIFY(!C().contextInfo().isEmpty());
    QVERIFY(!Module->MSConnectionForSettings.contextInfo().isEmpty());
    // A folder without a station is refused and said so only when asked.
    F.Messages.clear();
    info.Host = QStringLiteral("file:") + F.Dir.path() + QStringLiteral("/nothing");
    QVERIFY(!Module->ConnectDatabase(info, false));
    QVERIFY(F.Messages.isEmpty());
    // A failed attempt does not leave the old connection in use: the module now counts as
    // disconnected.
    QVERIFY(!Module->DatabaseConnected());
    QVERIFY(!Module->ConnectDatabase(info, true));
    QCOMPARE(F.Messages, QStringList{QStringLiteral("CanNotConnectToDatabase")});
    info.Host = QStringLiteral("file:") + Station;
    // Restores the connection, since the module is shared with whatever runs after this.
    QVERIFY(Module->ConnectDatabase(info, true));
}

// A line starts with the connection name, followed by the component in brackets if there is one. A
// line break inside the statement becomes [n], which keeps the entry on one line.
void TestStore::traceLine_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("line");
    QTest::newRow("query") << "MSMainQuery"
                           << "SELECT 1\r\nFROM x"
                           << "MSConnection - [MSMainQuery] SELECT 1[n]FROM x";
    // Without a component both the dash and the brackets are left out.
    QTest::newRow("connection") << ""
                                << "SET DATEFORMAT ymd"
                                << "MSConnection SET DATEFORMAT ymd";
    // For the three event queries the statement is replaced by a single R, whatever its text is.
    QTest::newRow("new events") << "MSNewEventsQuery"
                                << "SELECT *"
                                << "MSConnection - [MSNewEventsQuery] R";
    QTest::newRow("active events") << "MSActiveEventsQuery"
                                   << "SELECT *"
                                   << "MSConnection - [MSActiveEventsQuery] R";
    QTest::newRow("archive events") << "MSArchiveEventsQuery"
                                    << "SELECT *"
                                    << "MSConnection - [MSArchiveEventsQuery] R";
}

void TestStore::traceLine() {
    QFETCH(QString, component);
    QFETCH(QString, statement);
    QFETCH(QString, line);
    // Called on the class itself, so this test needs neither the module nor the database.
    QCOMPARE(TConnectionsModule::SQLTraceLine(QStringLiteral("MSConnection"), component, statement),
             line);
}

QTEST_MAIN(TestStore)
#include "tst_Store.moc"
