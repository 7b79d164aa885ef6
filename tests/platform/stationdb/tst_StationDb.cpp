// A created station: its version rows, the rows a station needs, the database's own
// procedures and functions through the data-access layer, and the audit triggers.
#include "DeskStatements.h"
#include "StationFixture.h"

#include "secret/UserPassword.h"
#include "stationdb/Schema.h"

#include <QtTest>

class TestStationDb : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the others, and a failure here keeps the test functions
    // from running.
    void initTestCase();
    void versionCheck_data();
    void versionCheck();
    void stationRows();
    void refusesNonEmptyFolder();
    void stationFilesArePrivate();
    void demoSoundsAreShipped();
    void scalarFunctions_data();
    void scalarFunctions();
    void forwardingCycle_data();
    void forwardingCycle();
    void copyRows_data();
    void copyRows();
    void eventsHistory_data();
    void eventsHistory();
    void archiveListAfterToTempTableAndMove();
    void archiveListSeesOtherSessionsMoves();
    void archiveListBulkForms_data();
    void archiveListBulkForms();
    void auditTriggers_data();
    void auditTriggers();
    void noteDefaults();
    void queriesUseIndexes_data();
    void queriesUseIndexes();
    void olderStationGetsAddedIndexes_data();
    void olderStationGetsAddedIndexes();
    void sessionSizesPageCache_data();
    void sessionSizesPageCache();

private:
    // Shared by all tests. The master must keep its created content, so a test that writes has to
    // take fixture.copy() first.
    StationFixture fixture;
};

void TestStationDb::initTestCase() {
    fixture.create();
}

// The client's version check: exactly four rows titled dbversion*, each global row with
// exactly the supported text.
static bool checkVersion(sql::Connection& c) {
    // The loop below would find a missing or changed row but not an extra one, so the number of
    // rows is checked first. A row 'dbversion2.36' makes the count 5 and is refused here, although
    // the four expected rows are still right.
    const sql::ResultSet count =
        c.queryFirst(QStringLiteral("SELECT COUNT(*) AS dbVerCount FROM [nedu].[dbo].[variables] "
                                    "WHERE title LIKE 'dbversion%'"));
    if (count.isEmpty() || count.value(0, QStringLiteral("dbVerCount")).toInt() != 4)
        return false;
    for (const auto& [title, text] : stationdb::databaseVersionRows()) {
        // Only rows without a login count as global. A row that belongs to an operator is still
        // among the four counted above but is not found here, so the check fails on the empty
        // result.
        const sql::ResultSet row =
            c.queryFirst(QStringLiteral("SELECT text FROM variables WHERE title = :title AND "
                                        "(login IS NULL OR login = '')"),
                         {{"title", title}});
        // The texts are compared as QString and not in SQL, so a trailing blank makes a
        // difference: '89 ' is not '89'.
        if (row.isEmpty() || row.value(0, QStringLiteral("text")).toString() != text)
            return false;
    }
    return true;
}

// Each row gives one statement that alters the copied station and whether the check may still
// pass. An empty statement leaves the station as created.
void TestStationDb::versionCheck_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as created") << QString() << true;
    QTest::newRow("changed text")
        << "UPDATE variables SET text = '34' WHERE title = 'dbversion2.35'" << false;
    QTest::newRow("text with a blank")
        << "UPDATE variables SET text = '89 ' WHERE title = 'dbversion'" << false;
    QTest::newRow("missing row") << "DELETE FROM variables WHERE title = 'dbversion2.33'" << false;
    QTest::newRow("fifth row")
        << "INSERT INTO variables (title, text) VALUES ('dbversion2.36', '1')" << false;
    // The title and text stay correct and the total stays four; only the login condition in
    // checkVersion can refuse this row.
    QTest::newRow("row of an operator only")
        << "UPDATE variables SET login = 'operator' WHERE title = 'dbversion2.34'" << false;
}

void TestStationDb::versionCheck() {
    QFETCH(QString, change);
    QFETCH(bool, accepted);
    // A copy for each row, so a deleted or changed version row does not reach the next data row.
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    if (!change.isEmpty())
        c.exec(change);
    QCOMPARE(checkVersion(c), accepted);
}

void TestStationDb::stationRows() {
    sql::Connection c = StationFixture::open(fixture.masterPath());
    QCOMPARE(StationFixture::scalar(c, QStringLiteral("SELECT username FROM users WHERE id = 1"))
                 .toString(),
             QStringLiteral("administrator"));
    const QString stored =
        StationFixture::scalar(c, QStringLiteral("SELECT password FROM users WHERE id = 1"))
            .toString();
    // Three properties of the stored form: its length limit, the mark of a protected password, and
    // that it verifies against the password in plain text. The text itself is not compared with a
    // fixed value.
    QVERIFY(stored.size() <= 31);
    QVERIFY(secret::isProtectedUserPassword(stored));
    QVERIFY(secret::verifyUserPassword(QStringLiteral("admin-secret"), stored));

    const sql::ResultSet shortcuts =
        c.queryFirst(QStringLiteral("SELECT * FROM [nedu].[dbo].[shortcuts]"));
    QCOMPARE(shortcuts.rowCount(), 53);
    QSet<QString> keys;
    for (int r = 0; r < shortcuts.rowCount(); ++r) {
        // Row r must have id r + 1, so the 53 ids run from 1 to 53 without a gap and in the order
        // the query returns them.
        QCOMPARE(shortcuts.value(r, QStringLiteral("id")).toInt(), r + 1);
        const int type = shortcuts.value(r, QStringLiteral("type")).toInt();
        QVERIFY(type >= 1 && type <= 3);
        const QString key = shortcuts.value(r, QStringLiteral("shortcut")).toString();
        // Several entries may have no key at all, so an empty text is let through; a key that is
        // given may appear only once in the whole table.
        QVERIFY2(key.isEmpty() || !keys.contains(key), qPrintable(key));
        keys.insert(key);
    }
    // The archive list reads "unknownobject" as a one-row source: it must exist.
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT COUNT(*) FROM variables WHERE title = 'unknownobject'"))
                 .toInt(),
             1);

    // The demo accounts: generated, protected, in their groups.
    const auto& accounts = fixture.created().accounts;
    QCOMPARE(accounts.size(), 3);
    // mid(1) leaves out the first account, so the loop covers the other two, which must have
    // generated passwords.
    for (const stationdb::Account& a : accounts.mid(1)) {
        QVERIFY(a.generated);
        const QString hash =
            StationFixture::scalar(c,
                                   QStringLiteral("SELECT password FROM users WHERE username = :u"),
                                   {{"u", a.userName}})
                .toString();
        // createStation hands back the generated password in plain text, while the table holds
        // only its protected form. Verifying one against the other shows that the account reported
        // to the caller can really log on.
        QVERIFY(secret::verifyUserPassword(a.password, hash));
    }
    const int objectRows =
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM objects")).toInt();
    // The demo data is checked by range and not by an exact number, so small changes to it do not
    // break the test. On failure the real count is printed.
    QVERIFY2(objectRows >= 180 && objectRows <= 230, qPrintable(QString::number(objectRows)));
    QVERIFY(
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM objects WHERE subgroup > 0"))
            .toInt() > 20);
    QVERIFY(
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM corresppersons")).toInt() >=
        150);
    // The demo objects must all have a latitude, so the count of rows without one is 0.
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT COUNT(*) FROM objects WHERE latitude IS NULL"))
                 .toInt(),
             0);
}

// Every alarm sound the demo station's reactions name is a wave file in the program folder,
// so the demo sounds instead of beeping.
void TestStationDb::demoSoundsAreShipped() {
    sql::Connection c = StationFixture::open(fixture.masterPath());
    const sql::ResultSet sounds = c.queryFirst(
        QStringLiteral("SELECT DISTINCT sound FROM reactions WHERE sound IS NOT NULL AND sound <> ''"));
    // Without this check a station whose reactions name no sounds would pass, because the loop
    // would have nothing to test.
    QVERIFY(sounds.rowCount() > 0);
    // ORVEX_BIN_DIR is a string literal set by the build, so the compiler joins it with "/Sounds"
    // into one path.
    const QDir folder(QStringLiteral(ORVEX_BIN_DIR "/Sounds"));
    for (int r = 0; r < sounds.rowCount(); ++r) {
        QFile file(folder.filePath(sounds.value(r, 0).toString()));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // A wave file starts with "RIFF" in bytes 0 to 3, a size in bytes 4 to 7 and "WAVE" in
        // bytes 8 to 11. A file shorter than 12 bytes gives a shorter array and fails the
        // comparison.
        const QByteArray head = file.read(12);
        QVERIFY2(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE", qPrintable(file.fileName()));
    }
}

void TestStationDb::refusesNonEmptyFolder() {
    stationdb::CreateOptions options;
    options.adminPassword = QStringLiteral("x");
    // The master folder already holds a station, so createStation must throw StationError before
    // it touches anything there; the count of objects below confirms that the data is still
    // present.
    QVERIFY_THROWS_EXCEPTION(stationdb::StationError,
                             stationdb::createStation(fixture.masterPath(), options));
    // Still the same station afterwards.
    sql::Connection c = StationFixture::open(fixture.masterPath());
    QVERIFY(StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM objects")).toInt() > 0);
}

// The databases hold the users' password hashes: no other local user may read them, nor
// the journal written while a transaction runs.
void TestStationDb::stationFilesArePrivate() {
    QTemporaryDir top;
    // The folder "station" does not exist yet, so createStation makes it. Its permissions are then
    // the work of createStation and not of QTemporaryDir, which already makes its own folder
    // private.
    const QString path = QDir(top.path()).filePath(QStringLiteral("station"));
    stationdb::CreateOptions options;
    options.adminPassword = QStringLiteral("x");
    stationdb::createStation(path, options);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // permissions() also reports flags for the current user, which the mask removes. What is left
    // must be read, write and enter for the owner and nothing for group or others, which is mode
    // 0700.
    QCOMPARE(QFileInfo(path).permissions() & (owner | QFileDevice::ExeOwner | others),
             owner | QFileDevice::ExeOwner);
    const QStringList files = QDir(path).entryList(QDir::Files);
    QVERIFY(files.contains(QStringLiteral("nedu.db")));
    // Guards the loop below: the station consists of several database files, and each one listed
    // is checked, not just nedu.db.
    QVERIFY(files.size() >= 4);
    // Files must be readable and writable by the owner alone, as in mode 0600. The owner's execute
    // flag is not in this mask, so it is not tested.
    for (const QString& file : files)
        QVERIFY2((QFileInfo(QDir(path).filePath(file)).permissions() & (others | owner)) == owner,
                 qPrintable(file));

    sql::Connection c = StationFixture::open(path);
    // The transaction stays open after the update because the journal has to be on disk while the
    // folder is listed. With a rollback journal, SQLite normally removes the file when the
    // transaction ends.
    c.nativeQuery(QStringLiteral("BEGIN"));
    c.nativeQuery(QStringLiteral("UPDATE users SET firstname = 'Z'"));
    // Both name patterns are accepted, so the test holds for SQLite's rollback journal and for its
    // write-ahead log.
    const QStringList journals =
        QDir(path).entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal")}, QDir::Files);
    // An empty list would let the loop pass without looking at any file.
    QVERIFY(!journals.isEmpty());
    for (const QString& file : journals)
        QVERIFY2((QFileInfo(QDir(path).filePath(file)).permissions() & (others | owner)) == owner,
                 qPrintable(file));
    c.nativeQuery(QStringLiteral("ROLLBACK"));
}

// Each row is a statement giving one value, with the expected value beside it. A null QVariant
// stands for SQL NULL.
void TestStationDb::scalarFunctions_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("Hex") << "SELECT dbo.Hex(255)" << QVariant(QStringLiteral("FF"));
    // The function is also found with the database name in front and in other letter case; 4096 is
    // 1000 in hexadecimal.
    QTest::newRow("HEX three-part")
        << "SELECT nedu.dbo.HEX(4096)" << QVariant(QStringLiteral("1000"));
    QTest::newRow("Hex of NULL") << "SELECT dbo.Hex(NULL)" << QVariant();
    QTest::newRow("RPAD pads") << "SELECT dbo.RPAD('AB', 5, '.')"
                               << QVariant(QStringLiteral("AB..."));
    QTest::newRow("RPAD cuts") << "SELECT dbo.RPAD('ABCDEF', 2, ' ')"
                               << QVariant(QStringLiteral("AB"));
    // The inner call turns 31 into "1F", and the outer one fills it on the left with '0' up to
    // four characters: "001F".
    QTest::newRow("FillCharLeft of Hex")
        << "SELECT dbo.FillCharLeft('0', 4, dbo.Hex(31))" << QVariant(QStringLiteral("001F"));
    // Uses the functions in a WHERE clause over a table. 4095 is FFF in hexadecimal and becomes
    // "0FFF", and the demo events contain exactly one event with that object number.
    QTest::newRow("FillCharLeft in LIKE")
        << "SELECT COUNT(*) FROM events ev WHERE dbo.FillCharLeft('0', 4, dbo.Hex(ev.objectnr)) "
           "LIKE '0FFF'"
        << QVariant(1);
    // The function takes its argument from a column here: 287 is 256 + 31, which is "11F".
    QTest::newRow("Hex over a column")
        << "SELECT TOP 1 dbo.Hex(objectid) FROM objects WHERE objectid = 287"
        << QVariant(QStringLiteral("11F"));
}

void TestStationDb::scalarFunctions() {
    QFETCH(QString, statement);
    QFETCH(QVariant, result);
    sql::Connection c = StationFixture::open(fixture.masterPath());
    const QVariant got = StationFixture::scalar(c, statement);
    // NULL needs its own check because toString() of a null QVariant is an empty string, so the
    // text comparison could not tell NULL from ''. The other values are compared as text, so a
    // count of 1 matches "1" whatever its type.
    if (result.isNull())
        QVERIFY(got.isNull());
    else
        QCOMPARE(got.toString(), result.toString());
}

void TestStationDb::forwardingCycle_data() {
    // "owner>to:code" rows; owner "t1" is event template 1. Object rows 3, 4 and 5 are objects
    // of their own; row 2 is a subgroup of row 1 that shares row 1's event descriptions.
    QTest::addColumn<QString>("forwards");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("result");
    // The search starts at the target. Object 4 has no forwarding of its own, so the way ends
    // there and the result is 0.
    QTest::newRow("no forwarding at the target")
        << "3>4:E130001" << QString() << 4 << "E130001" << 0;
    QTest::newRow("chain without return")
        << "3>4:E130001,4>5:E130001" << QString() << 4 << "E130001" << 0;
    // From target 4 the event goes to 5, from 5 to 3 and from 3 back to 4, so the result is 1.
    QTest::newRow("back to the first object")
        << "3>4:E130001,4>5:E130001,5>3:E130001" << QString() << 4 << "E130001" << 1;
    // Object 4 does forward to 3, but only for E110002. For E130001 the way ends at object 4.
    QTest::newRow("other code does not count")
        << "3>4:E130001,4>3:E110002" << QString() << 4 << "E130001" << 0;
    // The zone "___" matches any three characters, as underscores do in LIKE, so the description
    // covers zone 001 and closes the circle from 4 to 3 and back.
    QTest::newRow("wildcard description forwards")
        << "3>4:E130001,4>3:E130___" << QString() << 4 << "E130001" << 1;
    // Row 2 uses the descriptions of row 1, so the forwarding from 1 to 2 applies to row 2 as well
    // and leads it to itself.
    QTest::newRow("subgroup uses the main subgroup's description")
        << "1>2:E130001" << QString() << 2 << "E130001" << 1;
    // With MainSubEvents set to 'No', row 2 no longer uses row 1's descriptions. It has no
    // forwarding of its own, so the result is 0.
    QTest::newRow("subgroup with its own descriptions")
        << "1>2:E130001"
        << "UPDATE objects SET MainSubEvents = 'No' WHERE Id = 2" << 2 << "E130001" << 0;
    // Object 5 takes its descriptions from template 1, which forwards to 3, and 3 forwards back to
    // 5. The next row has the same forwards without the setup, so the template does not apply and
    // there is no cycle.
    QTest::newRow("template forwards")
        << "3>5:E130001,t1>3:E130001"
        << "UPDATE objects SET useeventexample = 'Yes', assignedeventexampleid = 1 WHERE Id = 5"
        << 5 << "E130001" << 1;
    QTest::newRow("template not in use")
        << "3>5:E130001,t1>3:E130001" << QString() << 5 << "E130001" << 0;
}

void TestStationDb::forwardingCycle() {
    QFETCH(QString, forwards);
    QFETCH(QString, setup);
    QFETCH(int, target);
    QFETCH(QString, code);
    QFETCH(int, result);
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Clears the forwards that the demo data may contain, so only those listed in the data row can
    // form a cycle. The descriptions themselves stay.
    c.exec(QStringLiteral("UPDATE eventsdescription SET forward = 'No', forwardedobjectid = NULL"));
    if (!setup.isEmpty())
        c.exec(setup);
    // Takes one entry apart. "4>3:E130___" gives owner "4", target 3 and code "E130___"; the code
    // is then cut into class "E", value "130" and zone "___".
    for (const QString& f : forwards.split(u',')) {
        const QString owner = f.section(u'>', 0, 0);
        const int to = f.section(u'>', 1).section(u':', 0, 0).toInt();
        const QString fc = f.section(u':', 1);
        const bool tmpl = owner.startsWith(u't');
        c.exec(QStringLiteral(
                   "INSERT INTO eventsdescription (objectnr, exampleid, name, clasificator, value, "
                   "zonenr, forward, forwardedobjectid) VALUES (:o, :e, 'fwd', :c, :v, :z, 'Yes', "
                   ":to)"),
               {{"o", tmpl ? -1 : owner.toInt()},
                {"e", tmpl ? owner.mid(1).toInt() : -1},
                {"c", fc.mid(0, 1)},
                {"v", fc.mid(1, 3)},
                {"z", fc.mid(4, 3)},
                {"to", to}});
    }
    // The call syntax binds the procedure's return value to a named output, which is why the
    // result is read from outputs() afterwards and not from a result set.
    c.exec(
        QStringLiteral("{:RETURN_VALUE = CALL nedu.dbo.IsForwardedEventCycle;1(:ForwardedObjDbId, "
                       ":Classificator, :EventNr, :ZoneNr)}"),
        {{"ForwardedObjDbId", target},
         {"Classificator", code.mid(0, 1)},
         {"EventNr", code.mid(1, 3)},
         {"ZoneNr", code.mid(4, 3)}});
    QCOMPARE(c.outputs().value(QStringLiteral("RETURN_VALUE")).toInt(), result);
}

// The arguments of CopyRows are the table, its key column, the new key value and the condition
// that picks the rows to copy. Rows with -1 name a call that must throw; their count statement is
// not used.
void TestStationDb::copyRows_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("count"); // rows counted after the copy
    QTest::addColumn<int>("expected");  // -1 = the statement is refused
    QTest::newRow("contact persons")
        << "EXEC dbo.CopyRows 'corresppersons', 'objectid', 3, 'objectid = 1'"
        << "SELECT COUNT(*) FROM corresppersons WHERE objectid = 3 AND name IN (SELECT name FROM "
           "corresppersons WHERE objectid = 1)"
        << 1;
    // The condition is a whole subquery passed as text. It leaves out the descriptions of object 1
    // that object 3 already has with the same class, value and zone, so object 3 ends with 7 rows
    // and no doubles.
    QTest::newRow("descriptions without duplicates")
        << "EXEC dbo.CopyRows 'eventsdescription', 'objectnr', 3, 'objectnr = 1 AND NOT EXISTS "
           "(SELECT * FROM "
           "eventsdescription d WHERE d.objectnr = 3 AND d.clasificator = "
           "eventsdescription.clasificator AND "
           "d.value = eventsdescription.value AND d.zonenr = eventsdescription.zonenr)'"
        << "SELECT COUNT(*) FROM eventsdescription WHERE objectnr = 3" << 7;
    QTest::newRow("unknown table")
        << "EXEC dbo.CopyRows 'nosuchtable', 'objectid', 3, 'objectid = 1'"
        << "SELECT 0" << -1;
    // The id identifies a row by itself, so it cannot serve as the column that receives the new
    // key value.
    QTest::newRow("identity as key")
        << "EXEC dbo.CopyRows 'corresppersons', 'id', 3, 'objectid = 1'"
        << "SELECT 0" << -1;
    // The condition must be a single expression. The test also compares the number of users before
    // and after to show that the DELETE did not run.
    QTest::newRow("second statement in the condition")
        << "EXEC dbo.CopyRows 'corresppersons', 'objectid', 3, 'objectid = 1; DELETE FROM users'"
        << "SELECT 0" << -1;
}

void TestStationDb::copyRows() {
    QFETCH(QString, statement);
    QFETCH(QString, count);
    QFETCH(int, expected);
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Object row 3 (an object of its own) starts without contact persons.
    c.exec(QStringLiteral("DELETE FROM corresppersons WHERE objectid = 3"));
    // Taken before the call, so the refused statements can be shown to leave the users table as it
    // was.
    const int users =
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM users")).toInt();
    if (expected < 0) {
        // Any exception derived from std::exception counts as a refusal, since the rows fail for
        // different reasons.
        QVERIFY_THROWS_EXCEPTION(std::exception, c.exec(statement));
        QCOMPARE(StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM users")).toInt(),
                 users);
        return;
    }
    c.exec(statement);
    QCOMPARE(StationFixture::scalar(c, count).toInt(), expected);
}

// The names with & are macros, which are replaced by text in the statement before it runs, unlike
// the bound parameters with a colon.
void TestStationDb::eventsHistory_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("limit");
    QTest::newRow("by row id")
        << "SELECT id, objectdbid, receivedtime FROM dbo.EventsHistoryByDBId(&count, &objectdbid, "
           "'No', &relationid) h"
        << 50;
    // The limit of 2 is not above the number of events the test demands, so this row shows that
    // the function really cuts its result.
    QTest::newRow("by row id, few")
        << "SELECT id, objectdbid, receivedtime FROM dbo.EventsHistoryByDBId(&count, "
           "&objectdbid, 'No', &relationid) h"
        << 2;
    QTest::newRow("by number")
        << "SELECT id, objectdbid, receivedtime FROM dbo.EventsHistory(&count, 1, 1, &objectnr, "
           "0, 'No', &relationid) h"
        << 50;
}

void TestStationDb::eventsHistory() {
    QFETCH(QString, statement);
    QFETCH(int, limit);
    sql::Connection c = StationFixture::open(fixture.masterPath());
    // The object (main subgroup) with the most events in both databases.
    const sql::ResultSet top = c.queryFirst(QStringLiteral(
        "SELECT TOP 1 o.Id, o.objectid, o.relationid FROM objects o WHERE o.subgroup = 0 ORDER BY "
        "(SELECT COUNT(*) FROM nedu_archive.dbo.events a WHERE a.objectdbid = o.Id) DESC, o.Id"));
    const qint64 id = top.value(0, 0).toLongLong();
    // Macro values go into the statement as they are. The relation id therefore brings its own
    // quotes, while the numbers are inserted bare.
    const sql::Macros macros = {
        {"count", QString::number(limit)},
        {"objectdbid", QString::number(id)},
        {"objectnr", top.value(0, 1).toString()},
        {"relationid", QStringLiteral("'%1'").arg(top.value(0, 2).toString())}};
    // The history joins the current events with the archived ones, so the expected number is the
    // sum of both tables for the same relation id.
    const int expected =
        StationFixture::scalar(
            c,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM events WHERE relationid = :r) + "
                           "(SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE relationid = :r)"),
            {{"r", top.value(0, 2)}})
            .toInt();
    // At least two events are needed, or the order check below would have no pair to compare.
    QVERIFY(expected >= 2);
    const sql::ResultSet rs = c.queryFirst(statement, {}, macros);
    // With limit 2 the result has 2 rows; with limit 50 it has 50, or all the events if there are
    // fewer.
    QCOMPARE(rs.rowCount(), qMin(limit, expected));
    // Newest first, with equal times allowed. The times are compared as text, which gives the
    // right order for a fixed format with the year in front, such as '2026-01-01 10:00:00.000'.
    for (int r = 1; r < rs.rowCount(); ++r)
        QVERIFY(rs.value(r - 1, QStringLiteral("receivedtime")).toString() >=
                rs.value(r, QStringLiteral("receivedtime")).toString());
}

void TestStationDb::archiveListAfterToTempTableAndMove() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    c.exec(QStringLiteral("EXEC dbo.ManageSelectableArchive"));
    // The freshly built list has 100 rows. archiveListSeesOtherSessionsMoves counts on the same
    // number when it expects 101 after one more move.
    QCOMPARE(
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM ##archive_events")).toInt(),
        100);
    QVERIFY(StationFixture::scalar(c, QStringLiteral("SELECT MIN(id_) FROM ##archive_events"))
                .toInt() == 201);

    // Event 301 is taken and has a note; ToTempTable lists it before it moves.
    c.exec(QStringLiteral("EXEC ToTempTable 301"));
    sql::ResultSet row = c.queryFirst(
        QStringLiteral("SELECT status_, objectnr, straightToArchive, addedtoarchivetime, color_ "
                       "FROM ##archive_events WHERE id_ = 301"));
    // ToTempTable must fill the row as the archive would show it: the object number as composed
    // text starting with "1 - 1 - ", and a time of archiving even though the event has not moved
    // yet. The flag straightToArchive is 0 here, while the bulk forms set it to 1.
    QCOMPARE(row.rowCount(), 1);
    QCOMPARE(row.value(0, QStringLiteral("status_")).toInt(), 2);
    QCOMPARE(row.value(0, QStringLiteral("straightToArchive")).toInt(), 0);
    QVERIFY(
        row.value(0, QStringLiteral("objectnr")).toString().startsWith(QLatin1String("1 - 1 - ")));
    QVERIFY(!row.value(0, QStringLiteral("addedtoarchivetime")).isNull());
    // Called twice (a retried move), the event is still listed once.
    c.exec(QStringLiteral("EXEC ToTempTable 301"));
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT COUNT(*) FROM ##archive_events WHERE id_ = 301"))
                 .toInt(),
             1);

    // The move itself, as the desk runs it.
    c.runScript(QString::fromLatin1(deskstatements::moveStart));
    // The event is moved between moveStart and moveCommit, and moveEnd runs last. The same four
    // steps in the same order appear in the test with two sessions.
    c.exec(QString::fromLatin1(deskstatements::moveEvent),
           {{"id", 301}, {"status", 2}, {"closedby", "operator"}});
    c.exec(QString::fromLatin1(deskstatements::moveCommit));
    c.runScript(QString::fromLatin1(deskstatements::moveEnd));
    // The scripts manage the transaction themselves, so the session must be left without an open
    // one.
    QCOMPARE(c.transactionCount(), 0);
    // The event is now in the archive and was also entered by ToTempTable, and it still may appear
    // only once.
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT COUNT(*) FROM ##archive_events WHERE id_ = 301"))
                 .toInt(),
             1);

    // A new session builds its list from the archive: the moved event is the newest.
    sql::Connection other = StationFixture::open(path, QStringLiteral("other"));
    other.exec(QStringLiteral("EXEC dbo.ManageSelectableArchive"));
    row = other.queryFirst(
        QStringLiteral("SELECT TOP 1 id_, status_, straightToArchive FROM ##archive_events "
                       "ORDER BY addedtoarchivetime DESC"));
    // The list built from the archive must agree with what ToTempTable entered before the move:
    // status 2 and straightToArchive 0.
    QCOMPARE(row.value(0, 0).toInt(), 301);
    QCOMPARE(row.value(0, 1).toInt(), 2);
    QCOMPARE(row.value(0, 2).toInt(), 0);
}

void TestStationDb::archiveListSeesOtherSessionsMoves() {
    const QString path = fixture.copy();
    sql::Connection mine = StationFixture::open(path);
    sql::Connection other = StationFixture::open(path, QStringLiteral("other"));
    // Both lists are built before the move, so event 302 cannot get into this session's list
    // through the build.
    mine.exec(QStringLiteral("EXEC dbo.ManageSelectableArchive"));
    other.exec(QStringLiteral("EXEC dbo.ManageSelectableArchive"));
    other.exec(QStringLiteral("EXEC ToTempTable 302"));
    // ToTempTable fills only the list of the session that calls it. Despite the ## name, this
    // session does not see the entry, and the event has not been moved yet.
    QCOMPARE(StationFixture::scalar(
                 mine, QStringLiteral("SELECT COUNT(*) FROM ##archive_events WHERE id_ = 302"))
                 .toInt(),
             0);
    other.runScript(QString::fromLatin1(deskstatements::moveStart));
    other.exec(QString::fromLatin1(deskstatements::moveEvent),
               {{"id", 302}, {"status", 2}, {"closedby", "operator"}});
    other.exec(QString::fromLatin1(deskstatements::moveCommit));
    other.runScript(QString::fromLatin1(deskstatements::moveEnd));
    // Without a rebuild, as the archive script runs the procedure only once per session.
    QCOMPARE(StationFixture::scalar(
                 mine, QStringLiteral("SELECT COUNT(*) FROM ##archive_events WHERE id_ = 302"))
                 .toInt(),
             1);
    // The 100 rows from the build plus the one moved event: nothing was lost and nothing doubled.
    QCOMPARE(StationFixture::scalar(mine, QStringLiteral("SELECT COUNT(*) FROM ##archive_events"))
                 .toInt(),
             101);
}

void TestStationDb::archiveListBulkForms_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("matching"); // the status-0 events the call must list
    QTest::newRow("by event code")
        << "EXEC ToTempTableByEvent 'E', '130', '001'"
        << "clasificator = 'E' AND eventcode = '130' AND zonenumber = '001'";
    QTest::newRow("by object row") << "EXEC ToTempTableByObjId 1"
                                   << "objectdbid = 1";
    // No object has this number, so the event can only be found by the numbers stored in the event
    // itself.
    QTest::newRow("by number of an unknown object")
        << "EXEC ToTempTableByObjNum 1, 2, 4095, 0"
        << "receivernr = 1 AND linenr = 2 AND objectnr = 4095 AND groupnr = 0";
}

void TestStationDb::archiveListBulkForms() {
    QFETCH(QString, call);
    QFETCH(QString, matching);
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Adds an event with status 0 that fits the first two data rows, by its code E130001 and by
    // object row 1. The third row needs an event that the station already has.
    c.exec(QStringLiteral(
        "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
        "zonenumber, status, receivedtime, objectdbid, relationid) VALUES (1, 1, 256, 0, 'E', "
        "'130', "
        "'001', 0, '2026-01-01 10:00:00.000', 1, 1)"));
    c.exec(QStringLiteral("EXEC dbo.ManageSelectableArchive"));
    const int before =
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM ##archive_events")).toInt();
    // Counted before the call, with the condition that mirrors the call's arguments, so the number
    // does not depend on what the procedure does.
    const int expected =
        StationFixture::scalar(
            c, QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 0 AND ") + matching)
            .toInt();
    // With no matching event the comparison below would also hold for a procedure that does
    // nothing.
    QVERIFY(expected >= 1);
    c.exec(call);
    QCOMPARE(
        StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM ##archive_events")).toInt(),
        before + expected);
    // The join keeps the listed events that are still in the events table, which are those the
    // call has just added. A minimum of 1 means that none of them has the flag at 0.
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT MIN(straightToArchive) FROM ##archive_events a JOIN "
                                   "events e ON e.id = a.id_"))
                 .toInt(),
             1);
}

// The session's CONTEXT_INFO tells the triggers who makes the change. An empty context must be
// logged as user 0.
void TestStationDb::auditTriggers_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<int>("userid");
    QTest::newRow("operator 2") << "SET CONTEXT_INFO 2" << 2;
    QTest::newRow("administrator") << "SET CONTEXT_INFO 1" << 1;
    QTest::newRow("logged off") << "SET CONTEXT_INFO 0x" << 0;
}

void TestStationDb::auditTriggers() {
    QFETCH(QString, context);
    QFETCH(int, userid);
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Has to come before the changes and on the same connection, since the triggers take the user
    // from this session.
    c.exec(context);
    // The phone is assigned its own value, so the trigger has to compare old and new values and
    // not just look at which columns the statement names.
    c.exec(QStringLiteral("UPDATE objects SET name = 'Renamed', phone = phone WHERE Id = 5"));
    sql::ResultSet log = c.queryFirst(
        QStringLiteral("SELECT rowid, fieldname, new, userid, action FROM objects_log"));
    QCOMPARE(log.rowCount(), 1); // unchanged fields are not logged
    QCOMPARE(log.value(0, QStringLiteral("rowid")).toInt(), 5);
    QCOMPARE(log.value(0, QStringLiteral("fieldname")).toString(), QStringLiteral("name"));
    QCOMPARE(log.value(0, QStringLiteral("new")).toString(), QStringLiteral("Renamed"));
    QCOMPARE(log.value(0, QStringLiteral("userid")).toInt(), userid);
    // The action is 0 for an update; further down the test expects 1 for an insert and 2 for a
    // delete.
    QCOMPARE(log.value(0, QStringLiteral("action")).toInt(), 0);

    c.exec(QStringLiteral(
        "INSERT INTO corresppersons (objectid, name, phone) VALUES (5, 'New person', '+370600')"));
    c.exec(QStringLiteral("DELETE FROM objecttypes WHERE objectid = 1"));
    log = c.queryFirst(
        QStringLiteral("SELECT action, COUNT(*), MIN(userid), MAX(userid) FROM corresppersons_log "
                       "GROUP BY action"));
    // Grouping by action gives a single row only if the log holds nothing but entries of one kind,
    // here the insert.
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.value(0, 0).toInt(), 1);
    QVERIFY(log.value(0, 1).toInt() >= 3); // one row per field given
    QCOMPARE(log.value(0, 2).toInt(), userid);
    // The delete must be logged with action 2. An empty log would give NULL, which reads as 0 and
    // fails as well.
    QCOMPARE(StationFixture::scalar(c, QStringLiteral("SELECT MIN(action) FROM objecttypes_log"))
                 .toInt(),
             2);
}

void TestStationDb::noteDefaults() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // The statement leaves out noteid, notetime and type, so the values read back are the ones the
    // database fills in itself.
    c.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, UserName) VALUES "
                          "(302, 1, 'typed', 'operator')"));
    const sql::ResultSet rs = c.queryFirst(
        QStringLiteral("SELECT id, noteid, notetime, type FROM eventsnotes WHERE note = 'typed'"));
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.value(0, QStringLiteral("type")).toInt(), 0);
    // A new note without a noteid gets its own row id there.
    QCOMPARE(rs.value(0, QStringLiteral("id")).toLongLong(),
             rs.value(0, QStringLiteral("noteid")).toLongLong());
    const QDateTime time = sql::ResultSet::toDateTime(rs.value(0, QStringLiteral("notetime")));
    // Checked before the difference because secsTo returns 0 for an invalid time, which would pass
    // the next line. The limit of 60 seconds leaves room for a slow run.
    QVERIFY(time.isValid());
    QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 60);
}

// Each row pairs a statement with the index SQLite has to choose for it. Index names are unique
// only within one database, so the main database and the archive can both have an
// ix_eventsnotes_eventid.
void TestStationDb::queriesUseIndexes_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("index");
    QTest::newRow("events by status") << "SELECT id FROM main.events WHERE status = 0"
                                      << "ix_events_status";
    QTest::newRow("events by lock holder") << "SELECT id FROM main.events WHERE lockedby = 2"
                                           << "ix_events_lockedby";
    QTest::newRow("events by relation") << "SELECT id FROM main.events WHERE relationid = 5"
                                        << "ix_events_relationid";
    QTest::newRow("events by object number")
        << "SELECT id FROM main.events WHERE objectnr = 300 AND receivernr = 1 AND linenr = 1"
        << "ix_events_objectnr";
    QTest::newRow("archive by receive time")
        << "SELECT id FROM nedu_archive.events WHERE receivedtime >= '2026-01-01'"
        << "ix_events_receivedtime";
    QTest::newRow("archive by object row")
        << "SELECT id FROM nedu_archive.events WHERE objectdbid = 4"
        << "ix_events_objectdbid";
    QTest::newRow("objects by number")
        << "SELECT Id FROM main.objects WHERE receivernr = '1' AND linenr = '1' "
           "AND objectid = 300"
        << "ix_objects_number";
    QTest::newRow("objects by relation") << "SELECT Id FROM main.objects WHERE relationid = 5"
                                         << "ix_objects_relationid";
    // The search part of an UPDATE is tested here too. EXPLAIN QUERY PLAN only describes the
    // statement and does not run it, so the master station is not changed.
    QTest::newRow("objects by edit lock") << "UPDATE main.objects SET Locked = 0 WHERE Locked = 3"
                                          << "ix_objects_locked";
    QTest::newRow("notes by event") << "SELECT note FROM main.eventsnotes WHERE eventid = 301"
                                    << "ix_eventsnotes_eventid";
    QTest::newRow("archived notes by event")
        << "SELECT note FROM nedu_archive.eventsnotes WHERE eventid = 301"
        << "ix_eventsnotes_eventid";
}

void TestStationDb::queriesUseIndexes() {
    QFETCH(QString, statement);
    QFETCH(QString, index);
    sql::Connection c = StationFixture::open(fixture.masterPath());
    QString plan;
    const sql::ResultSet steps =
        c.nativeQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + statement).value(0);
    // The last column of SQLite's plan holds the readable text, such as "SEARCH events USING INDEX
    // ix_events_status (status=?)". All steps are joined because the index may be named in any of
    // them, and the whole plan is printed on failure.
    for (const sql::ResultSet::Row row : steps.rows())
        plan += row.value(row.size() - 1).toString() + u'\n';
    QVERIFY2(plan.contains(index), qPrintable(plan));
}

// Looks only in the main database, so an index of an attached archive would not be found here.
static bool hasIndex(sql::Connection& c, const char* name) {
    return c.nativeQuery(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'index' "
                                        "AND name = :n"),
                         {{"n", QString::fromLatin1(name)}})
               .value(0)
               .rowCount() == 1;
}

// A station made before an index existed: the first session that can write gets it made;
// one that cannot (another session writing) still opens, and a later one makes it.
void TestStationDb::olderStationGetsAddedIndexes_data() {
    QTest::addColumn<bool>("otherWriting");
    QTest::newRow("station free") << false;
    QTest::newRow("another session writing") << true;
}

void TestStationDb::olderStationGetsAddedIndexes() {
    QFETCH(bool, otherWriting);
    const QString path = fixture.copy();
    // The other session is there before the index goes: its own opening would make it again.
    sql::Connection writer = StationFixture::open(path, QStringLiteral("writer"));
    for (const stationdb::AddedIndex& index : stationdb::addedIndexes()) {
        // Makes sure that the index exists before it is dropped; a wrong name would otherwise look
        // like an index that is correctly missing.
        QVERIFY(hasIndex(writer, index.name));
        writer.nativeQuery(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index.name));
    }
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing a row. Other sessions
    // can still read but not write, so they cannot create an index.
    if (otherWriting)
        writer.nativeQuery(QStringLiteral("BEGIN IMMEDIATE"));
    // The settings are filled in by hand to set a short waiting time: the session that cannot
    // write gives up after 50 ms.
    sql::ConnectionSettings settings;
    settings.host = QStringLiteral("file:") + path;
    settings.name = QStringLiteral("test");
    settings.busyTimeoutMs = 50;
    sql::Connection c(settings);
    // The index is there again exactly when no other session held the write lock during the
    // opening.
    for (const stationdb::AddedIndex& index : stationdb::addedIndexes())
        QCOMPARE(hasIndex(c, index.name), !otherWriting);
    // Opening without the indexes must still give a usable session, so an ordinary query has to
    // work in both cases.
    QCOMPARE(StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM objects WHERE Id = 1"))
                 .toInt(),
             1);
    if (otherWriting) {
        // Ends the transaction and with it the write lock, so the next session to open can create
        // the indexes.
        writer.nativeQuery(QStringLiteral("COMMIT"));
        sql::Connection later = StationFixture::open(path);
        for (const stationdb::AddedIndex& index : stationdb::addedIndexes())
            QVERIFY(hasIndex(later, index.name));
    }
}

// Every database of a session, the main one and the attached archives, gets the page cache and
// memory map sized for a big station (SQLite's defaults: 2 MB and no map).
void TestStationDb::sessionSizesPageCache_data() {
    QTest::addColumn<QString>("database");
    QTest::newRow("main") << "main";
    QTest::newRow("archive") << "nedu_archive";
    QTest::newRow("previous archive") << "nedu_archive_prev";
}

void TestStationDb::sessionSizesPageCache() {
    QFETCH(QString, database);
    sql::Connection c = StationFixture::open(fixture.masterPath());
    auto pragma = [&](const char* name) {
        return c.nativeQuery(QStringLiteral("PRAGMA %1.%2").arg(database, QLatin1String(name)))
            .value(0)
            .value(0, 0)
            .toLongLong();
    };
    // A negative cache_size is a size in KiB and a positive one a number of pages. -64 * 1024 is
    // 64 MiB, and a bigger cache gives a lower number, hence the "less or equal".
    QVERIFY2(pragma("cache_size") <= -64 * 1024, qPrintable(QString::number(pragma("cache_size"))));
    // 256 shifted left by 20 bits is 268435456 bytes, or 256 MiB; mmap_size is given in bytes.
    QVERIFY2(pragma("mmap_size") >= qint64(256) << 20,
             qPrintable(QString::number(pragma("mmap_size"))));
}

// Makes a main function without a graphical application, so the test runs without a display. The
// moc file is included below because the class with Q_OBJECT is defined in this source and not in
// a header.
QTEST_GUILESS_MAIN(TestStationDb)
#include "tst_StationDb.moc"
