// The event desk's statements run unchanged on a demo station and give the rows the desk
// relies on: the new-events list, taking and locking, and the move to the archive.
#include "DeskStatements.h"
#include "StationFixture.h"

#include <QtTest>

using namespace deskstatements;

// Each test opens its own path from fixture.copy(), so one test can archive event 301 while others
// count on finding it. The tests rely on the station's contents: user 1 is the administrator, user
// 2 the operator, and events 301 and 302 exist with status 3.
class TestDeskStatements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newEventsList_data();
    void newEventsList();
    void newEventsOrderAndFields();
    void takeKeepsFirstTake();
    void lockRelated_data();
    void lockRelated();
    void moveToArchive();
    void moveOfArchivedIdRollsBack();
    void archiveScript();

private:
    // The statements are plain char constants, while the connection is given QString.
    static QString s(const char* text) { return QString::fromLatin1(text); }
    // Created once in initTestCase, before any test asks for a copy.
    StationFixture fixture;
};

void TestDeskStatements::initTestCase() {
    fixture.create();
}

void TestDeskStatements::newEventsList_data() {
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("setup");
    // Holds a query rather than a number, so the expected count follows the station's data and
    // whatever setup added.
    QTest::addColumn<QString>("expected"); // count of the events the list must show
    // The LEFT JOIN keeps events without a known object; their o.id is NULL and they count as
    // receivable. Events of known objects count only in groups 0, 1 and 2.
    const QString receivable = "SELECT COUNT(*) FROM events e LEFT JOIN objects o ON o.id = "
                               "e.objectdbid WHERE e.status = 0 AND "
                               "(o.id IS NULL OR o.groupid IN (0, 1, 2))";
    QTest::newRow("administrator sees every new event")
        << 1 << QString() << "SELECT COUNT(*) FROM events WHERE status = 0";
    QTest::newRow("operator: own groups and unknown objects") << 2 << QString() << receivable;
    QTest::newRow("technicians' group receives nothing") << 3 << QString() << "SELECT 0";
    // Adds one new event per object, so the station needs enough objects to pass the limit: with
    // 150 objects there are at least 150 new events, and the list still has 100 rows.
    QTest::newRow("at most 100") << 1
                                 << "INSERT INTO events (receivernr, linenr, objectnr, groupnr, "
                                    "clasificator, eventcode, zonenumber, status, "
                                    "receivedtime, priority) SELECT 1, 3, objectid, 0, 'E', '130', "
                                    "'001', 0, '2026-01-01 00:00:00.000', 5 "
                                    "FROM objects"
                                 << "SELECT 100";
}

void TestDeskStatements::newEventsList() {
    QFETCH(int, user);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    if (!setup.isEmpty())
        c.exec(setup);
    const sql::ResultSet rs = c.queryFirst(s(newEvents), {{"user", user}});
    // The expected query runs after setup on the same connection, so it sees the inserted events.
    QCOMPARE(rs.rowCount(), StationFixture::scalar(c, expected).toInt());
    // EvCount_ is the number of all new events, not of listed rows: it ignores the user's groups
    // and the limit of 100. It is repeated in the rows themselves, so an empty list, as for the
    // technicians, has none to read.
    if (rs.rowCount() > 0)
        QCOMPARE(rs.value(0, QStringLiteral("EvCount_")).toInt(),
                 StationFixture::scalar(
                     c, QStringLiteral("SELECT COUNT(*) FROM events WHERE status = 0"))
                     .toInt());
}

void TestDeskStatements::newEventsOrderAndFields() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // A new event of the object whose event 301 the operator (user 2) has taken.
    c.exec(QStringLiteral(
        "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
        "zonenumber, status, receivedtime, priority, objectdbid, relationid, reactionid) "
        "SELECT receivernr, linenr, objectnr, groupnr, 'E', '110', '002', 0, receivedtime, 100, "
        "objectdbid, relationid, 2 FROM events WHERE id = 301"));
    // The event just inserted has the highest id.
    const qint64 related =
        StationFixture::scalar(c, QStringLiteral("SELECT MAX(id) FROM events")).toLongLong();

    sql::ResultSet rs = c.queryFirst(s(newEvents), {{"user", 1}});
    const int last = rs.rowCount() - 1;
    QCOMPARE(rs.value(last, QStringLiteral("id_")).toLongLong(),
             related); // locked: sorted below all others
    // The insert sets no lockedby, so the mark comes from the related event 301, which user 2
    // holds. LockedBy_ gives the holder's name, not the id.
    QCOMPARE(rs.value(last, QStringLiteral("locked_")).toInt(), 1);
    QCOMPARE(rs.value(last, QStringLiteral("LockedBy_")).toString(), QStringLiteral("operator"));
    // Neighbouring rows must not rise in priority. The loop stops before the last row, because the
    // locked event stands there in spite of its priority of 100 and would break the descending
    // order.
    for (int r = 1; r < last; ++r) {
        QCOMPARE(rs.value(r, QStringLiteral("locked_")).toInt(), 0);
        QVERIFY(rs.value(r - 1, QStringLiteral("priority_")).toInt() >=
                rs.value(r, QStringLiteral("priority_")).toInt());
    }
    // Four groups of upper-case hexadecimal digits, such as "1 - 3 - 0 - 1A2F".
    const QString number = rs.value(0, QStringLiteral("objectnr")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]+ - [0-9A-F]+ - [0-9A-F]+ - [0-9A-F]+$"))
                 .match(number)
                 .hasMatch(),
             qPrintable(number));
    // Date and time arrive as two ready-made texts, for example 2026.01.01 and 00:00:00, without
    // milliseconds.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"))
                .match(rs.value(0, QStringLiteral("receiveddate")).toString())
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"))
                .match(rs.value(0, QStringLiteral("receivedtime")).toString())
                .hasMatch());
    QCOMPARE(rs.value(0, QStringLiteral("AlarmState")).toInt(), 0);

    // The lock holder sees no mark; with single-event locking nobody does.
    rs = c.queryFirst(s(newEvents), {{"user", 2}});
    for (int r = 0; r < rs.rowCount(); ++r)
        QCOMPARE(rs.value(r, QStringLiteral("locked_")).toInt(), 0);
    // The statement reads this variable on every run, so the change applies to the next query on
    // the open connection.
    c.exec(QStringLiteral("UPDATE variables SET text = '1' WHERE title = 'lockSingleEvent'"));
    // User 1 saw the mark in the first query; only the variable has changed since.
    rs = c.queryFirst(s(newEvents), {{"user", 1}});
    for (int r = 0; r < rs.rowCount(); ++r)
        QCOMPARE(rs.value(r, QStringLiteral("locked_")).toInt(), 0);
}

// Takes one event through status 0, 3, 1 and 3 again. The first take must stay on record, while
// the lock follows the latest user.
void TestDeskStatements::takeKeepsFirstTake() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    const qint64 id =
        StationFixture::scalar(c, QStringLiteral("SELECT MIN(id) FROM events WHERE status = 0"))
            .toLongLong();
    // The CASE in setStatus compares the stored status, as SQL reads the old row on the right side
    // of SET. Here it is still 0, so time and name are written.
    c.exec(s(setStatus), {{"status", 3}, {"username", "operator"}, {"uid", 2}, {"id", id}});
    sql::ResultSet first =
        c.queryFirst(QStringLiteral("SELECT status, reactedtime, reactedby, lockedby, selectable "
                                    "FROM events WHERE id = :id"),
                     {{"id", id}});
    QCOMPARE(first.value(0, 0).toInt(), 3);
    QVERIFY(!first.value(0, 1).isNull());
    QCOMPARE(first.value(0, 2).toString(), QStringLiteral("operator"));
    QCOMPARE(first.value(0, 3).toInt(), 2);
    QCOMPARE(first.value(0, 4).toInt(), 0);

    // Repeating leaves the time and name alone, but moves the event out of status 3 so that it can
    // be taken again.
    c.exec(s(setStatus), {{"status", 1}, {"username", "operator"}, {"uid", 2}, {"id", id}});
    // The stored status is now 1, not 0, so both CASE expressions keep the old values.
    // "administrator" is not recorded; only lockedby changes, from 2 to 1.
    c.exec(s(setStatus), {{"status", 3}, {"username", "administrator"}, {"uid", 1}, {"id", id}});
    const sql::ResultSet again = c.queryFirst(
        QStringLiteral("SELECT reactedtime, reactedby, lockedby FROM events WHERE id = :id"),
        {{"id", id}});
    // Both cells are reactedtime; it is column 0 in this query and column 1 in the earlier one.
    QCOMPARE(again.value(0, 0), first.value(0, 1));
    QCOMPARE(again.value(0, 1).toString(), QStringLiteral("operator"));
    QCOMPARE(again.value(0, 2).toInt(), 1);
}

void TestDeskStatements::lockRelated_data() {
    QTest::addColumn<QString>("lockingWhat");
    QTest::addColumn<bool>("single");
    // Without the test on e2.id this would lock every repeated or taken event of the station.
    QTest::newRow("whole object") << "e1.status IN (1,3) and e2.id IS NOT NULL" << false;
    // Here the join has no effect on the choice, since the id alone picks the row.
    QTest::newRow("single event") << "e1.id = &eid" << true;
}

void TestDeskStatements::lockRelated() {
    QFETCH(QString, lockingWhat);
    QFETCH(bool, single);
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Three more events of event 301's object: repeated (1), taken by another operator (3), new
    // (0).
    for (int status : {1, 3, 0})
        c.exec(QStringLiteral("INSERT INTO events (receivernr, linenr, objectnr, groupnr, "
                              "clasificator, eventcode, "
                              "zonenumber, status, receivedtime, lockedby, objectdbid, relationid) "
                              "SELECT receivernr, "
                              "linenr, objectnr, groupnr, 'E', '130', '001', :status, "
                              "receivedtime, 0, objectdbid, "
                              "relationid FROM events WHERE id = 301"),
               {{"status", status}});
    const QString eid = QStringLiteral("301");
    // The condition has an &eid of its own, so the test fills it in before handing the text over
    // as a macro; the join uses the bound :eid. The namespace is spelled out because this method's
    // name hides the constant.
    c.exec(s(deskstatements::lockRelated), {{"uid", 1}, {"eid", 301}},
           {{"lockingWhat", QString(lockingWhat).replace("&eid", eid)}});
    // Only single mode frees the rest. After a whole-object lock this would release the repeated
    // event that was just locked.
    if (single)
        c.exec(s(unlockEvents));
    // Sorting by id puts event 301 first and then the added events in the order of the loop:
    // status 1, 3, 0. The row numbers below depend on that.
    const sql::ResultSet rs =
        c.queryFirst(QStringLiteral("SELECT status, lockedby FROM events WHERE relationid = "
                                    "(SELECT relationid FROM events WHERE id = 301) ORDER BY id"));
    QCOMPARE(rs.rowCount(), 4);
    // User 2 held this event before; the lock passes to user 1 in both modes.
    QCOMPARE(rs.value(0, 1).toInt(), 1);              // the taken event itself
    QCOMPARE(rs.value(1, 1).toInt(), single ? 0 : 1); // repeated: held, or freed in single mode
    QCOMPARE(rs.value(2, 1).toInt(), single ? 0 : 1); // taken, now held by this operator
    QCOMPARE(rs.value(3, 1).toInt(), 0);              // new: never locked
}

void TestDeskStatements::moveToArchive() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // One note sets type and ref and the next leaves them out, so the move is checked with given
    // values and with whatever the table fills in.
    c.exec(QStringLiteral(
        "INSERT INTO eventsnotes (eventid, objectid, note, UserName, type, ref) VALUES "
        "(301, 1, 'second', 'operator', 1, 7)"));
    c.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, objectid, note, UserName) VALUES "
                          "(301, 1, 'third', 'operator')"));
    const sql::ResultSet notesBefore = c.queryFirst(QStringLiteral(
        "SELECT id, note, type, ref FROM eventsnotes WHERE eventid = 301 ORDER BY id"));
    // One note comes with the station, two were added above.
    QCOMPARE(notesBefore.rowCount(), 3);
    // Read before the move, because the live row is gone afterwards. The last four columns of the
    // archive query repeat this order.
    const QVariantList eventBefore =
        c.queryFirst(QStringLiteral("SELECT eventname, reactedby, objectdbid, relationid "
                                    "FROM events WHERE id = 301"))
            .row(0).toList();

    // moveStart contains GO lines and has to run as a script.
    c.runScript(s(moveStart));
    // The transaction must still be open once the script has ended, or moveEvent would run outside
    // it.
    QVERIFY(c.transactionCount() > 0);
    c.exec(s(moveEvent), {{"id", 301}, {"status", 2}, {"closedby", "operator"}});
    c.exec(s(moveCommit));
    c.runScript(s(moveEnd));
    // An open transaction here would keep both tables locked.
    QCOMPARE(c.transactionCount(), 0);

    QCOMPARE(StationFixture::scalar(c, QStringLiteral("SELECT COUNT(*) FROM events WHERE id = 301"))
                 .toInt(),
             0);
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT COUNT(*) FROM eventsnotes WHERE eventid = 301"))
                 .toInt(),
             0);
    const sql::ResultSet moved =
        c.queryFirst(QStringLiteral("SELECT status, selectable, closedby, addedtoarchivetime, "
                                    "eventname, reactedby, objectdbid, relationid "
                                    "FROM nedu_archive.dbo.events WHERE id = 301"));
    QCOMPARE(moved.rowCount(), 1);
    // Columns 0 to 3 are the ones moveEvent fills itself; the rest are copied from the live row.
    QCOMPARE(moved.value(0, 0).toInt(), 2);
    QCOMPARE(moved.value(0, 1).toInt(), 1);
    QCOMPARE(moved.value(0, 2).toString(), QStringLiteral("operator"));
    QVERIFY(sql::ResultSet::toDateTime(moved.value(0, 3)).isValid());
    // Copied columns start at 4, so i = 0 compares eventname and i = 3 compares relationid in
    // column 7. As strings, NULL and empty text count as equal.
    for (int i = 0; i < eventBefore.size(); ++i)
        QCOMPARE(moved.value(0, 4 + i).toString(), eventBefore.at(i).toString());
    const sql::ResultSet notesAfter =
        c.queryFirst(QStringLiteral("SELECT id, note, type, ref FROM nedu_archive.dbo.eventsnotes "
                                    "WHERE eventid = 301 ORDER BY id"));
    // The ids are part of the comparison, so notes must keep their old ids in the archive.
    QCOMPARE(notesAfter.rowLists(), notesBefore.rowLists());
}

// A move that fails halfway must leave the event in the live table and the session usable.
void TestDeskStatements::moveOfArchivedIdRollsBack() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Occupies id 302 in the archive before the transaction starts, so the insert half of
    // moveEvent meets a duplicate key.
    c.exec(QStringLiteral("INSERT INTO nedu_archive.dbo.events (id, status) VALUES (302, 2)"));
    c.runScript(s(moveStart));
    // Stays empty if nothing is thrown, and then the check below fails too.
    QString message;
    try {
        c.exec(s(moveEvent), {{"id", 302}, {"status", 2}, {"closedby", "operator"}});
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    // The key's name shows that the duplicate id caused the failure and not some other error.
    QVERIFY2(message.contains(QLatin1String("PK__events")), qPrintable(message));
    c.exec(s(moveRollback));
    // The rollback does not reset the session settings, so this is needed here as well.
    c.runScript(s(moveEnd));
    QCOMPARE(c.transactionCount(), 0);
    // Status 3 shows that the deleted row came back unchanged.
    QCOMPARE(StationFixture::scalar(c, QStringLiteral("SELECT status FROM events WHERE id = 302"))
                 .toInt(),
             3);
    // The single row is the one inserted above; it was written before the transaction and so
    // survives the rollback.
    QCOMPARE(StationFixture::scalar(
                 c, QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE id = 302"))
                 .toInt(),
             1);
}

void TestDeskStatements::archiveScript() {
    const QString path = fixture.copy();
    sql::Connection c = StationFixture::open(path);
    // Macros go in as plain text, so the date brings its own quotes while the user id stands bare
    // as a number.
    const sql::Macros macros = {{"user", QStringLiteral("2")},
                                {"addedtime", QStringLiteral("'2000-01-01 00:00:00'")}};
    // A script can return several result sets. The list is read by the final SELECT, so it is the
    // last one.
    QList<sql::ResultSet> sets = c.runScript(s(deskstatements::archiveScript), {}, macros);
    QVERIFY(!sets.isEmpty());
    const int listed = sets.last().rowCount();
    QVERIFY(listed > 0 && listed <= 100);
    // A second run finds the table and does not build it again: same rows.
    sets = c.runScript(s(deskstatements::archiveScript), {}, macros);
    QCOMPARE(sets.last().rowCount(), listed);
    // Without the "unknownobject" row the list is empty.
    c.exec(QStringLiteral("DELETE FROM variables WHERE title = 'unknownobject'"));
    // The script joins the variables table with an inner join, so a missing row removes every
    // event, even those of known objects. The SELECT still returns a set, only without rows.
    sets = c.runScript(s(deskstatements::archiveScript), {}, macros);
    QCOMPARE(sets.last().rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestDeskStatements)
#include "tst_DeskStatements.moc"
