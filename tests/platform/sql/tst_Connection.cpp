// Sessions on the embedded station: transactions as SQL Server nests them, two sessions
// sharing a station, bound values, the SQL monitor, scripts and bad input.
#include "StationFixture.h"
#include "sql/Extensions.h"
#include "sql/Monitor.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>
#include <semaphore>
#include <thread>

using namespace smallstation;

namespace {
// The table name is pasted into the SQL, which lets callers pass qualified names such as
// nedu_archive.dbo.eventsnotes but means it must be trusted text from the test itself. The count
// is what session c sees: its own uncommitted changes are included, those of other sessions are
// not.
int count(sql::Connection& c, const QString& table) {
    return c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0, 0).toInt();
}
} // namespace

// Tests that need data build their own station in a temporary folder, so they can run in any
// order. The expected counts start from the fixture's rows: four cities, three rows in eventsnotes
// and none in the archive's eventsnotes. Slots ending in _data supply the rows for the slot of the
// same name.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void opensStationAndReadsRows() {
        // The folder is declared before the connection because locals are destroyed in reverse
        // order: the session closes first, and the folder is removed after it.
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        QVERIFY(c.isOpen());
        QCOMPARE(c.backend(), sql::BackendKind::Embedded);
        // The filter is written 'bankas' while the row holds 'Bankas', so finding it shows that
        // text compares without regard to case, as under SQL Server's usual collations. The lookup
        // of NAME below shows the same for column names.
        const sql::ResultSet r = c.queryFirst(
            QStringLiteral("SELECT TOP(1) name FROM [nedu].[dbo].[objects] WHERE name = 'bankas'"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("Bankas"));
        QVERIFY_THROWS_EXCEPTION(sql::Error, r.value(0, QStringLiteral("nothing")));
    }

    // Cities go from 4 to 5 with Alytus, back to 4 at the save point, then to 5 again with Utena.
    // The second session must keep seeing 4 until the commit.
    void savedTransactionRollsBackToSavePoint() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // The clone is a second session on the same station, so it shows what has really been
        // committed.
        sql::Connection other = c.clone();
        c.exec(QStringLiteral("BEGIN TRANSACTION [EditCitiesFrm]"));
        QCOMPARE(c.transactionCount(), 1);
        c.exec(QStringLiteral("IF @@TRANCOUNT > 0 SAVE TRANSACTION [EditStreetsFrm]"));
        c.exec(QStringLiteral("INSERT INTO cities (name) VALUES ('Alytus')"));
        // One row comes back only if the session still counts an open transaction, so this tests
        // @@TRANCOUNT inside T-SQL and not just transactionCount().
        QCOMPARE(c.queryFirst(QStringLiteral("IF @@TRANCOUNT > 0 SELECT 1")).rowCount(), 1);
        c.exec(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION [EditStreetsFrm]"));
        QCOMPARE(c.transactionCount(), 1); // a save point keeps the transaction
        QCOMPARE(count(c, QStringLiteral("cities")), 4);
        c.exec(QStringLiteral("INSERT INTO cities (name) VALUES ('Utena')"));
        QCOMPARE(count(other, QStringLiteral("cities")), 4); // not committed yet
        c.exec(QStringLiteral("IF @@TRANCOUNT > 0 COMMIT TRANSACTION [EditCitiesFrm]"));
        QCOMPARE(c.transactionCount(), 0);
        QCOMPARE(count(other, QStringLiteral("cities")), 5);
        // With the count back at 0 the SELECT is skipped. queryFirst then gives an empty result
        // set and does not throw, so callers can test rowCount().
        QCOMPARE(c.queryFirst(QStringLiteral("IF @@TRANCOUNT > 0 SELECT 1")).rowCount(), 0);
    }

    // Only the outermost COMMIT writes. The count goes 2, 1, 0, and the other session sees 4
    // cities after the inner commit and 3 after the outer one.
    void nestedTransactionsCommitAtTheOuterEnd() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        sql::Connection other = c.clone();
        c.exec(
            QStringLiteral("BEGIN TRAN outer_ BEGIN TRAN inner_ DELETE FROM cities WHERE id = 1"));
        QCOMPARE(c.transactionCount(), 2);
        c.exec(QStringLiteral("COMMIT TRAN inner_"));
        QCOMPARE(c.transactionCount(), 1);
        QCOMPARE(count(other, QStringLiteral("cities")), 4);
        c.exec(QStringLiteral("COMMIT"));
        QCOMPARE(count(other, QStringLiteral("cities")), 3);
    }

    // A ROLLBACK without a name ignores nesting and save points: the count drops from 2 straight
    // to 0, not to 1, and all four cities are back.
    void rollbackWithoutNameUndoesEverything() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        c.exec(
            QStringLiteral("BEGIN TRAN BEGIN TRAN SAVE TRANSACTION scheduler DELETE FROM cities"));
        c.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(c.transactionCount(), 0);
        QCOMPARE(count(c, QStringLiteral("cities")), 4);
    }

    void transactionMistakesAreErrors_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tsql");
        QTest::newRow("commit without begin") << QString() << QStringLiteral("COMMIT TRANSACTION");
        QTest::newRow("rollback without begin")
            << QString() << QStringLiteral("ROLLBACK TRANSACTION");
        QTest::newRow("save without begin") << QString() << QStringLiteral("SAVE TRANSACTION x");
        // The transaction a is open here, so the error can only come from the unknown name b and
        // not from a missing BEGIN.
        QTest::newRow("rollback to an unknown name")
            << QStringLiteral("BEGIN TRAN a") << QStringLiteral("ROLLBACK TRAN b");
    }

    void transactionMistakesAreErrors() {
        QFETCH(QString, setup);
        QFETCH(QString, tsql);
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // The setup runs outside the exception check, so an error in it cannot be taken for the
        // one the test expects.
        if (!setup.isEmpty())
            c.exec(setup);
        QVERIFY_THROWS_EXCEPTION(sql::Error, c.exec(tsql));
    }

    // A batch that fails must undo the transaction it began itself, because its own COMMIT is
    // never reached. Otherwise the session would keep the write lock and block the others.
    void failedBatchDropsTheTransactionItOpened() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        sql::Connection other = c.clone();
        QVERIFY_THROWS_EXCEPTION(
            sql::Error, c.exec(QStringLiteral("BEGIN TRAN toArchive DELETE FROM cities WHERE id = "
                                              "1 SELECT CAST('x' AS INT) COMMIT TRAN toArchive")));
        QCOMPARE(c.transactionCount(), 0);
        QCOMPARE(count(other, QStringLiteral("cities")), 4);
        // The result is the number of rows changed. If the failed batch had kept its lock, this
        // write would time out with an error instead of returning 1.
        QCOMPARE(other.exec(QStringLiteral("DELETE FROM cities WHERE id = 2")),
                 1); // no lock left behind
        // A transaction opened by an earlier batch stays for its owner to end.
        c.exec(QStringLiteral("BEGIN TRAN"));
        // The same failing CAST, but now the BEGIN came from an earlier batch, so the count must
        // stay at 1.
        QVERIFY_THROWS_EXCEPTION(sql::Error, c.exec(QStringLiteral("SELECT CAST('x' AS INT)")));
        QCOMPARE(c.transactionCount(), 1);
        c.exec(QStringLiteral("ROLLBACK"));
    }

    void tablesMadeByABatchWithoutRowsAreKept_data() {
        QTest::addColumn<QString>("make");
        QTest::newRow("plain") << "CREATE TABLE #made (id INT)";
        // On a fresh session OBJECT_ID gives NULL, so the ELSE branch runs and the CREATE is
        // buried inside a condition. It must still count as a change to the database.
        QTest::newRow("in an IF's ELSE") << "IF OBJECT_ID('tempdb..#made') IS NOT NULL TRUNCATE "
                                            "TABLE #made ELSE CREATE TABLE #made (id INT)";
        QTest::newRow("two of them") << "IF OBJECT_ID('tempdb..#made') IS NOT NULL TRUNCATE TABLE "
                                        "#made ELSE CREATE TABLE #made (id INT)\n"
                                        "IF OBJECT_ID('tempdb..#other') IS NOT NULL TRUNCATE TABLE "
                                        "#other ELSE CREATE TABLE #other (id INT)";
    }
    // A batch that changes no row but makes a table has still changed the database: it is
    // committed, never rolled back as if it had done nothing.
    void tablesMadeByABatchWithoutRowsAreKept() {
        QFETCH(QString, make);
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        c.exec(make);
        // The insert is a separate batch on the same session. It fails if the table was rolled
        // back at the end of the batch that made it.
        c.exec(QStringLiteral("INSERT INTO #made (id) VALUES (7)"));
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT id FROM #made")).value(0, 0).toInt(), 7);
    }

    // Event 1 owns two of the three notes. A rolled back move leaves 3 in the main file and 0 in
    // the archive, while a committed one leaves 1 and 2. Both files must change together or not at
    // all.
    void archiveMoveSpansBothFilesAtomically() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        sql::Connection other = c.clone();
        // OUTPUT deleted.* copies the removed rows into the archive within the same statement, so
        // the move has no point at which only one half is done.
        const QString move =
            QStringLiteral("DELETE FROM nedu.dbo.eventsnotes OUTPUT deleted.* INTO "
                           "nedu_archive.dbo.eventsnotes WHERE eventid = :id");
        // The isolation level belongs to the session and outlasts the rollback below, so the
        // second move runs under it too. The batch with the final COMMIT sets it back to READ
        // COMMITTED.
        c.exec(QStringLiteral(
            "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE BEGIN TRAN moveToArchive"));
        c.exec(move, {{QStringLiteral("id"), 1}});
        QCOMPARE(count(c, QStringLiteral("nedu_archive.dbo.eventsnotes")), 2);
        c.exec(QStringLiteral("ROLLBACK TRAN moveToArchive"));
        QCOMPARE(count(c, QStringLiteral("nedu_archive.dbo.eventsnotes")), 0);
        QCOMPARE(count(c, QStringLiteral("eventsnotes")), 3);

        c.exec(QStringLiteral("BEGIN TRAN moveToArchive"));
        c.exec(move, {{QStringLiteral("id"), 1}});
        c.exec(QStringLiteral(
            "COMMIT TRAN moveToArchive SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        QCOMPARE(count(other, QStringLiteral("nedu_archive.dbo.eventsnotes")), 2);
        QCOMPARE(count(other, QStringLiteral("eventsnotes")), 1);
        // Moving the same rows again collides with the archived ids: nothing moves.
        c.exec(
            QStringLiteral("INSERT INTO eventsnotes (id, eventid, note) VALUES (1, 7, 'again')"));
        // The new note has id 1, which the archive already holds, so the insert half fails. The
        // delete half must be undone with it: the main file keeps 2 notes (the one left plus the
        // new one) and the archive keeps 2.
        QVERIFY_THROWS_EXCEPTION(sql::Error, c.exec(move, {{QStringLiteral("id"), 7}}));
        QCOMPARE(count(other, QStringLiteral("eventsnotes")), 2);
        QCOMPARE(count(other, QStringLiteral("nedu_archive.dbo.eventsnotes")), 2);
    }

    void secondSessionSeesCommittedWrites() {
        QTemporaryDir dir;
        sql::Connection a(makeStation(dir));
        // This session is opened from copied settings under another name, where other tests use
        // clone(). Both ways must reach the same data.
        sql::ConnectionSettings s = a.settings();
        s.name = QStringLiteral("second");
        sql::Connection b(s);
        // A batch that ends without error leaves its transaction open, so the new city stays
        // hidden from b until the separate COMMIT.
        a.exec(QStringLiteral("BEGIN TRAN INSERT INTO cities (name) VALUES ('Alytus')"));
        QCOMPARE(count(b, QStringLiteral("cities")), 4);
        a.exec(QStringLiteral("COMMIT"));
        QCOMPARE(count(b, QStringLiteral("cities")), 5);
    }

    void conflictingWriteWaitsThenFails() {
        QTemporaryDir dir;
        sql::Connection a(makeStation(dir));
        sql::Connection b = a.clone();
        a.exec(QStringLiteral("BEGIN TRAN UPDATE cities SET name = 'A' WHERE id = 1"));
        QElapsedTimer timer;
        timer.start();
        // A plain try is used instead of the exception macro because the kind and the message of
        // the error are checked as well.
        try {
            // The two sessions touch different rows, 1 and 2, and still collide: the lock covers
            // the whole database file, as SQLite has no row locks.
            b.exec(QStringLiteral("UPDATE cities SET name = 'B' WHERE id = 2"));
            QFAIL("the second write did not wait for the lock");
        } catch (const sql::Error& e) {
            QCOMPARE(e.kind(), sql::Error::Kind::Busy);
            QVERIFY2(e.message().contains(QLatin1String("locked")), e.what());
        }
        // The lower limit proves that the session waited before giving up. It sits 100 ms below
        // the time-out to allow for timer inaccuracy.
        QVERIFY(timer.elapsed() >= 900); // the busy time-out is one second
        a.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(b.exec(QStringLiteral("UPDATE cities SET name = 'B' WHERE id = 2")), 1);
    }

    void writingBatchWaitsForTheOtherSession() {
        QTemporaryDir dir;
        const sql::ConnectionSettings settings = makeStation(dir);
        sql::Connection b(settings);
        // It starts at 0, so acquire() blocks until the other thread has its lock. Without it, b
        // could run first and the test would show nothing.
        std::binary_semaphore locked{0};
        std::thread holder([&] {
            // The holding session is created, used and destroyed within its own thread, and only
            // the settings are shared.
            sql::Connection a(settings);
            a.exec(QStringLiteral("BEGIN TRAN UPDATE cities SET name = 'A' WHERE id = 1"));
            locked.release();
            // The lock is held for 300 ms, long enough for b to run into it but well within the
            // one-second time-out, so b waits and then succeeds.
            QThread::msleep(300);
            a.exec(QStringLiteral("COMMIT"));
        });
        locked.acquire();
        // Reads, then writes: it must wait for the lock rather than fail on the upgrade.
        const QList<sql::ResultSet> r =
            b.query(QStringLiteral("SELECT COUNT(*) FROM cities UPDATE cities SET name = 'B' WHERE "
                                   "id = 2 SELECT name FROM cities WHERE id = 1"));
        // The thread is joined before the comparison because a failing QCOMPARE returns at once,
        // and destroying a std::thread that is still joinable ends the process.
        holder.join();
        // Reading 'A' shows that b's last SELECT saw the other session's commit. A snapshot taken
        // before the wait would still give the old name.
        QCOMPARE(r.last().value(0, 0).toString(), QStringLiteral("A"));
    }

    // "IF <false> EXEC ..." (the archive list's check on every refresh) asks for no lock; a
    // true one does, and what its procedure made is kept even when it changed no row.
    void conditionalProcedureLocksOnlyWhenItRuns() {
        // The procedure works through the connection passed to it, so the table it makes belongs
        // to the calling session's batch and is committed or undone with it.
        sql::Extensions::registerProcedure(
            QStringLiteral("MakeTable"),
            [](sql::Connection& c, const QVariantList&, sql::ProcedureResult&) {
                c.nativeQuery(QStringLiteral("CREATE TABLE made (x INT)"));
            });
        QTemporaryDir dir;
        sql::Connection a(makeStation(dir));
        sql::ConnectionSettings quick = a.settings();
        // A failure is expected below, so the time-out is cut to 100 ms to keep the test quick.
        quick.busyTimeoutMs = 100;
        sql::Connection b(quick);
        const QString script = QStringLiteral("IF OBJECT_ID('made') IS NULL EXEC dbo.MakeTable");
        a.exec(QStringLiteral("BEGIN TRAN UPDATE cities SET name = 'A' WHERE id = 1"));
        // cities exists, so the condition is false and the procedure does not run. The call
        // succeeds although a holds the write lock, and -1 says that no row count was produced.
        QCOMPARE(b.exec(QStringLiteral("IF OBJECT_ID('cities') IS NULL EXEC dbo.MakeTable")), -1);
        // made does not exist yet, so this time the condition is true. The batch needs the write
        // lock that a holds and must fail.
        QVERIFY_THROWS_EXCEPTION(sql::Error, b.exec(script));
        a.exec(QStringLiteral("ROLLBACK"));
        b.exec(script);
        // A third session can see only committed work. A count of 0 means the table is there and
        // empty; had it been rolled back, the query would throw.
        sql::Connection c(quick);
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM made")).value(0, 0).toInt(), 0);
    }

    // A transaction that asks for exclusive access must lock out other writers at its start,
    // before it has changed anything. Otherwise another session could alter the rows between its
    // reads and its later writes.
    void exclusiveWorkTakesTheWriteLockUpFront_data() {
        QTest::addColumn<QString>("begin");
        QTest::newRow("table hint")
            << QStringLiteral("BEGIN TRAN toArchive SELECT TOP(1) id FROM nedu_archive.dbo.events "
                              "WITH (TABLOCKX HOLDLOCK) "
                              "SELECT TOP 1 id FROM objects WITH (TABLOCKX, HOLDLOCK)");
        // This row names no table at all, so the isolation level alone must cause the lock.
        QTest::newRow("serializable") << QStringLiteral(
            "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE BEGIN TRAN moveToArchive");
    }

    void exclusiveWorkTakesTheWriteLockUpFront() {
        QFETCH(QString, begin);
        QTemporaryDir dir;
        sql::Connection a(makeStation(dir));
        sql::ConnectionSettings quick = a.settings();
        quick.busyTimeoutMs = 100;
        sql::Connection b(quick);
        a.exec(begin); // only reads so far
        QVERIFY_THROWS_EXCEPTION(sql::Error,
                                 b.exec(QStringLiteral("DELETE FROM objects WHERE id = 3")));
        // The lock has to cover the archive file as well as the main one, since a move writes to
        // both.
        QVERIFY_THROWS_EXCEPTION(sql::Error,
                                 b.exec(QStringLiteral("DELETE FROM nedu_archive.dbo.events")));
        a.exec(QStringLiteral("COMMIT"));
        QCOMPARE(b.exec(QStringLiteral("DELETE FROM objects WHERE id = 3")), 1);
    }

    void boundValuesStayData_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes") << QStringLiteral("O'Brien'); DROP TABLE cities; --");
        // runScript splits its text at GO lines. This value shows that the split looks at the
        // script only and not at the values bound to it.
        QTest::newRow("GO line") << QStringLiteral("x\nGO\nDELETE FROM cities\nGO\n");
        QTest::newRow("macro and param look-alikes") << QStringLiteral("&table :id @x ]] \" /* */");
    }

    void boundValuesStayData() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // The same values are given to both batches of the script. The first adds city 5 with the
        // exact text, the second writes the text plus '!' to city 1.
        c.runScript(QStringLiteral("INSERT INTO cities (name) VALUES (:v)\nGO\nUPDATE cities SET "
                                   "name = :v + '!' WHERE id = 1"),
                    {{QStringLiteral("v"), value}});
        // Four cities plus one gives 5. A smaller count, or an error, would mean that part of the
        // value had been run as SQL.
        QCOMPARE(count(c, QStringLiteral("cities")), 5);
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT name FROM cities WHERE id = 5"))
                     .value(0, 0)
                     .toString(),
                 value);
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT name FROM cities WHERE id = 1"))
                     .value(0, 0)
                     .toString(),
                 value + QLatin1Char('!'));
        // Only city 5 matches, because city 1 carries the extra '!'. The key is V while the query
        // says :v, so the lookup must also ignore case.
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM cities WHERE name = :v"),
                              {{QStringLiteral("V"), value}})
                     .value(0, 0)
                     .toInt(),
                 1);
    }

    // Ids 1, 2 and 3 are Vilnius, Kaunas and Šiauliai, so each name shows which value was really
    // used. In the last query the passed 2 would give Kaunas, while the declared 1 gives Vilnius.
    void parameterNamesMatchLikeSqlServers() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // @name values (the plug-in's style) bind like :name ones; keys ignore case and prefix.
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT name FROM cities WHERE id = @Id"),
                              {{QStringLiteral("id"), 2}})
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("Kaunas"));
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT name FROM cities WHERE id = :ID"),
                              {{QStringLiteral(":id"), 3}})
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("Šiauliai"));
        // A declared variable wins over a value of the same name.
        QCOMPARE(c.queryFirst(
                      QStringLiteral("DECLARE @id INT = 1 SELECT name FROM cities WHERE id = @id"),
                      {{QStringLiteral("id"), 2}})
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("Vilnius"));
    }

    void missingParameterIsAnError() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        try {
            c.query(QStringLiteral("SELECT name FROM cities WHERE id = :id"));
            QFAIL("ran without a value");
        } catch (const sql::Error& e) {
            // A forgotten value must be reported as a parameter error that names :id, and not be
            // bound silently as NULL, which would just match no rows.
            QCOMPARE(e.kind(), sql::Error::Kind::Parameter);
            QVERIFY(e.message().contains(QLatin1String(":id")));
        }
    }

    void macrosExpandOnlyGivenNames() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // The key is written without the ampersand that marks the macro in the SQL. It can stand
        // for a whole qualified table name, which a bound value cannot.
        const sql::Macros macros{
            {QStringLiteral("eventsnotesdb"), QStringLiteral("nedu_archive.dbo.eventsnotes")}};
        QCOMPARE(
            c.queryFirst(QStringLiteral(
                             "SELECT COUNT(*) FROM &eventsnotesdb WHERE note <> '&eventsnotesdb'"),
                         {}, macros)
                .value(0, 0)
                .toInt(),
            0);
        // An ampersand that starts no given macro stays the bitwise operator: 6 is 110 and 3 is
        // 011, so the result is 010, which is 2.
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT 6 & 3")).value(0, 0).toInt(), 2);
    }

    // The body is wrapped so that an unexpected SQL error fails the test with its own message,
    // where an exception escaping the slot would not show that text.
    void outputParameters() {
        try {
            outputParametersBody();
        } catch (const sql::Error& e) {
            QFAIL(e.what());
        }
    }

private:
    // Kept out of the private slots section because Qt Test runs every slot there as a test of its
    // own.
    void outputParametersBody() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        // :id is assigned to and not read, so it needs no value in the list below. It comes back
        // through outputs() under its name without the colon.
        const QString insert = QStringLiteral(
            "INSERT INTO sheduler (time, type, refId, data, note) VALUES (:time, :type, :refId, "
            "CAST(:eventcode AS VARBINARY(255)), :note) SET :id = SCOPE_IDENTITY()");
        // The time lies one day ahead so that the later condition time > GETDATE() holds. The
        // empty QVariant binds the note as NULL.
        c.exec(insert, {{QStringLiteral("time"), QDateTime::currentDateTime().addDays(1)},
                        {QStringLiteral("type"), 3},
                        {QStringLiteral("refId"), 1},
                        {QStringLiteral("eventcode"), QStringLiteral("E13")},
                        {QStringLiteral("note"), QVariant()}});
        // This is the first row put into the table, so its identity value is 1.
        QCOMPARE(c.outputs().value(QStringLiteral("id")).toInt(), 1);
        const sql::ResultSet r = c.queryFirst(
            QStringLiteral("SELECT TOP(1) id, time, CAST(data AS CHAR) eventcode FROM sheduler "
                           "WHERE refId = :id AND type = 3 AND time > GETDATE() ORDER BY time"),
            {{QStringLiteral("id"), 1}});
        // CHAR without a length is 30 characters, blank-filled.
        QCOMPARE(r.value(0, QStringLiteral("eventcode")).toString(),
                 QStringLiteral("E13").leftJustified(30));
        QVERIFY(sql::ResultSet::toDateTime(r.value(0, QStringLiteral("time"))) >
                QDateTime::currentDateTime());
        sql::Extensions::registerProcedure(
            QStringLiteral("IsForwardedEventCycle"),
            [](sql::Connection&, const QVariantList& args, sql::ProcedureResult& out) {
                // The procedure answers 1 only for a first argument above 10, which makes the two
                // calls below, with 11 and 3, give different results.
                out.returnValue = args.value(0).toInt() > 10 ? 1 : 0;
            });
        // This is the ODBC call form. The database, the schema and the ;1 after the name must be
        // stripped to find the procedure, which was registered under its bare name.
        const QString call = QStringLiteral(
            "{:RETURN_VALUE = CALL nedu.dbo.IsForwardedEventCycle;1(:ForwardedObjDbId, "
            ":Classificator, :EventNr, :ZoneNr)}");
        sql::Params args{{QStringLiteral("ForwardedObjDbId"), 11},
                         {QStringLiteral("Classificator"), QStringLiteral("E")},
                         {QStringLiteral("EventNr"), QStringLiteral("130")},
                         {QStringLiteral("ZoneNr"), QStringLiteral("001")}};
        c.exec(call, args);
        QCOMPARE(c.outputs().value(QStringLiteral("RETURN_VALUE")).toInt(), 1);
        // The second call must replace the earlier output: 3 is not above 10, so a leftover 1
        // would show that outputs() was not refreshed.
        args[QStringLiteral("ForwardedObjDbId")] = 3;
        c.exec(call, args);
        QCOMPARE(c.outputs().value(QStringLiteral("RETURN_VALUE")).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(
            sql::Error, c.exec(QStringLiteral("{:RETURN_VALUE = CALL nedu.dbo.Missing;1(:a)}"),
                               {{QStringLiteral("a"), 1}}));
    }

private slots:
    void monitorSeesEveryStatement() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        QStringList seen;
        // The callback keeps a reference to the local list seen, so it must be removed before this
        // function ends.
        sql::setMonitor(
            [&](const QString& connection, const QString& component, const QString& statement) {
                seen.append(connection + QLatin1Char('/') + component + QLatin1Char('/') +
                            statement.trimmed());
            });
        c.query(QStringLiteral("SELECT 1"), {}, {}, QStringLiteral("MSNewEventsQuery"));
        // Each batch is reported as a statement of its own, without the GO line, and both carry
        // the component name given to the script.
        c.runScript(QStringLiteral("SELECT 2\nGO\nSELECT 3"), {}, {}, QStringLiteral("script"));
        // Removed before the comparison, since a failing QCOMPARE returns early. SELECT 4 then
        // runs unobserved and must not appear in the list.
        sql::setMonitor({});
        c.query(QStringLiteral("SELECT 4"));
        QCOMPARE(seen, (QStringList{QStringLiteral("main/MSNewEventsQuery/SELECT 1"),
                                    QStringLiteral("main/script/SELECT 2"),
                                    QStringLiteral("main/script/SELECT 3")}));
    }

    // GO counts in any case, with blanks around it and with either line ending, but only when
    // alone on its line. The quoted 'GO' and the word GOOD must not split the last batch, which
    // leaves three results.
    void scriptSplitsAtGoLines() {
        QTemporaryDir dir;
        sql::Connection c(makeStation(dir));
        const QList<sql::ResultSet> r =
            c.runScript(QStringLiteral("DECLARE @a INT = 1 SELECT @a\n  go  \nDECLARE @a INT = 2 "
                                       "SELECT @a\r\nGO\r\nSELECT 'GO'\nAS GOOD\n"));
        QCOMPARE(r.size(), 3);
        // Both batches declare @a. Variables end with their batch, so the second declaration is no
        // duplicate and gives 2.
        QCOMPARE(r[1].value(0, 0).toInt(), 2);
    }

    void attachesTheArchivesPresent() {
        QTemporaryDir dir;
        const sql::ConnectionSettings settings = makeStation(dir);
        for (int month = 1; month <= 12; ++month) { // more than SQLite may attach
            // The files are left empty, which SQLite accepts as a database without tables, so they
            // can be attached like real archives.
            QFile f(QDir(dir.path())
                        .filePath(QStringLiteral("nedu_archive_2025%1.db")
                                      .arg(month, 2, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A database file in the same folder whose name does not mark it as an archive. It must
        // stay out of the list.
        QFile other(QDir(dir.path()).filePath(QStringLiteral("notes.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        sql::Connection c(settings);
        const sql::ResultSet r = c.queryFirst(QStringLiteral(
            "SELECT name FROM sys.databases WHERE name LIKE 'nedu_archive%' ORDER BY name DESC"));
        // Names sort from the newest month down, and plain nedu_archive comes last because it is a
        // prefix of the others.
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("nedu_archive_202512"));
        QCOMPARE(r.value(r.rowCount() - 1, 0).toString(), QStringLiteral("nedu_archive"));
        QVERIFY(r.rowCount() >= 8);
        QCOMPARE(
            c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM sys.databases WHERE name = 'notes'"))
                .value(0, 0)
                .toInt(),
            0);
        // Audit triggers in the schema read the session's CONTEXT_INFO.
        c.nativeQuery(
            QStringLiteral("CREATE TABLE audit (who INT, what TEXT);"
                           "CREATE TRIGGER cities_audit AFTER UPDATE ON cities BEGIN "
                           "INSERT INTO audit VALUES (orvex_context_info(), new.name); END;"));
        // The value is set in the same batch as the update, so it must already be in force when
        // the trigger fires.
        c.exec(
            QStringLiteral("SET CONTEXT_INFO 42 UPDATE cities SET name = 'Trakai' WHERE id = 1"));
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT who, what FROM audit")).value(0, 0).toInt(),
                 42);
        // 42 is hexadecimal 2a, kept as a four-byte integer with the highest byte first.
        QCOMPARE(c.contextInfo(), QByteArray::fromHex("0000002a"));
    }

    void attachesTheArchiveAStatementNames() {
        QTemporaryDir dir;
        const sql::ConnectionSettings settings = makeStation(dir);
        // Twelve monthly archives: more than SQLite may attach at once.
        for (int month = 1; month <= 12; ++month) {
            sql::ConnectionSettings archive = settings;
            archive.database =
                QStringLiteral("nedu_archive_2025%1").arg(month, 2, 10, QLatin1Char('0'));
            // Without this flag a database file that does not exist is an error and is not
            // created. The connection closes at the end of each turn, before the next archive is
            // made.
            archive.createIfMissing = true;
            sql::Connection a(archive);
            a.nativeQuery(QStringLiteral("CREATE TABLE events (id INTEGER)"));
            // The only row holds the month number, so a later read shows which archive it really
            // reached.
            a.nativeQuery(QStringLiteral("INSERT INTO events VALUES (%1)").arg(month));
        }
        sql::Connection c(settings);
        // Every archive of the folder is listed, attached or not.
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM sys.databases WHERE name LIKE "
                                             "'nedu_archive_2025%'"))
                     .value(0, 0)
                     .toInt(),
                 12);
        // Each is read when a statement names it, the oldest months too.
        for (int round = 0; round < 2; ++round)
            for (int month = 1; month <= 12; ++month)
                QCOMPARE(
                    c.queryFirst(QStringLiteral("SELECT id FROM nedu_archive_2025%1.dbo.events")
                                     .arg(month, 2, 10, QLatin1Char('0')))
                        .value(0, 0)
                        .toInt(),
                    month);
        // Both the catalogue view and OBJECT_ID must look in the archive that is named, with or
        // without brackets around the parts of the name.
        QCOMPARE(c.queryFirst(
                      QStringLiteral("SELECT COUNT(*) FROM [nedu_archive_202501].sys.objects WHERE "
                                     "object_id = OBJECT_ID(N'[nedu_archive_202501].[dbo].events') "
                                     "AND type in (N'U')"))
                     .value(0, 0)
                     .toInt(),
                 1);
        // 2 + 11 = 13. Both archives have to be attached at the same moment, so making room for
        // one must not drop the other.
        QCOMPARE(
            c.queryFirst(QStringLiteral("SELECT a.id + b.id FROM nedu_archive_202502.dbo.events "
                                        "a, nedu_archive_202511.dbo.events b"))
                .value(0, 0)
                .toInt(),
            13);
        // More archives than fit at once are refused with a clear error.
        QStringList all;
        // Joined with UNION, the twelve reads become one statement. They can no longer take turns,
        // as they could in the loops above.
        for (int month = 1; month <= 12; ++month)
            all << QStringLiteral("SELECT id FROM nedu_archive_2025%1.dbo.events")
                       .arg(month, 2, 10, QLatin1Char('0'));
        try {
            c.queryFirst(all.join(QStringLiteral(" UNION ")));
            QFAIL("twelve archives in one statement were accepted");
        } catch (const sql::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("attach")), qPrintable(e.message()));
        }
    }

    // The first column selects how the folder is prepared, the second is a piece of text the error
    // must contain. The kind empty needs no preparation: the new folder simply has no nedu.db.
    void badStationsGiveClearErrors_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing folder")
            << QStringLiteral("missing") << QStringLiteral("does not exist");
        QTest::newRow("a file, not a folder")
            << QStringLiteral("file") << QStringLiteral("not a folder");
        QTest::newRow("no main database") << QStringLiteral("empty") << QStringLiteral("nedu.db");
        QTest::newRow("not a database")
            << QStringLiteral("garbage") << QStringLiteral("not a database");
        QTest::newRow("locked") << QStringLiteral("locked") << QStringLiteral("locked");
    }

    void badStationsGiveClearErrors() {
        QFETCH(QString, kind);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        QString folder = dir.path();
        // A plain SQLite handle, used only for the locked case, so that the lock is held from
        // outside the connection code under test.
        sqlite3* holder = nullptr;
        if (kind == u"missing")
            folder += QStringLiteral("/nothing");
        if (kind == u"file") {
            folder += QStringLiteral("/plain.txt");
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (kind == u"garbage") {
            QFile f(QDir(folder).filePath(QStringLiteral("nedu.db")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file has a plausible size, but its first bytes are not SQLite's header, so it is
            // refused as not being a database.
            f.write(QByteArray(4096, 'x'));
        }
        if (kind == u"locked") {
            makeStation(dir);
            sqlite3_open(QDir(folder).filePath(QStringLiteral("nedu.db")).toUtf8().constData(),
                         &holder);
            QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Opening and first reading are in one block because a bad file or a lock may show itself
        // only when something is read.
        try {
            sql::Connection c(stationSettings(folder));
            c.query(QStringLiteral("SELECT COUNT(*) FROM cities"));
            QFAIL("opened a bad station");
        } catch (const sql::Error& e) {
            QVERIFY2(e.message().contains(mentions), e.what());
        }
        // Closing the handle ends the open exclusive transaction and lets go of the file before
        // the temporary folder is removed.
        if (holder)
            sqlite3_close(holder);
        // A failed attempt must leave nothing behind: opening a missing folder may not create it.
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("nothing"))));
    }

    void unreachableServerGivesConnectionError() {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("Qt's ODBC driver is not installed");
        sql::ConnectionSettings s;
        // SQL Server addresses put the port after a comma.
        s.host = QStringLiteral("127.0.0.1,1"); // nothing listens on port 1
        s.user = QStringLiteral("operator");
        s.password = QStringLiteral("s3cret-word");
        s.timeoutSeconds = 1;
        try {
            sql::Connection c(s);
            QFAIL("connected to nothing");
        } catch (const sql::Error& e) {
            QCOMPARE(e.kind(), sql::Error::Kind::Connection);
            QVERIFY2(e.message().contains(QLatin1String("127.0.0.1")), e.what());
            // The error text ends up in front of users and in logs, so it may name the server but
            // must not contain the password.
            QVERIFY(!QString::fromUtf8(e.what()).contains(s.password));
        }
    }

    void closedConnectionRefusesWork() {
        // A connection made without settings is a valid object that is simply closed. Using it
        // throws an ordinary sql::Error.
        sql::Connection c;
        QVERIFY(!c.isOpen());
        QVERIFY_THROWS_EXCEPTION(sql::Error, c.query(QStringLiteral("SELECT 1")));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_Connection.moc"
