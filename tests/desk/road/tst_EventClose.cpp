// Finish and Repeat of the card's event on a real station: the reminder, the action taken, the
// driver's release and the notices, and what a failed move leaves behind.
#include "EventFinish.h"
#include "RoadFixture.h"

#include <QtTest>

// Each data row of close() builds its own desk and event, alters the database behind the closer
// where the row asks for it, then compares the return value, both message lists and the stored
// row. reminderTime() needs no database and tests the time calculation alone.
class TestEventClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void reminderTime_data();
    void reminderTime();
    void close_data();
    void close();

private:
    StationFixture fixture;
};

void TestEventClose::reminderTime_data() {
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("atOffset");    // seconds from the server clock
    QTest::addColumn<qint64>("expected"); // seconds after the server clock, -1 refused
    // 72 × 3600 + 59 × 60 = 262740 seconds, so both fields must be added together.
    QTest::newRow("72 h 59 min") << true << 72 << 59 << 0 << qint64(262740);
    QTest::newRow("1 min") << true << 0 << 1 << 0 << qint64(60);
    QTest::newRow("zero") << true << 0 << 0 << 0 << qint64(-1);
    QTest::newRow("at: later") << false << 0 << 0 << 90 << qint64(90);
    QTest::newRow("at: now") << false << 0 << 0 << 0 << qint64(-1);
    // The 5 hours must be ignored because "after" is false. If they were counted, the result would
    // lie 18000 seconds ahead instead of being refused.
    QTest::newRow("at: past") << false << 5 << 0 << -60 << qint64(-1);
}

void TestEventClose::reminderTime() {
    QFETCH(bool, after);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, atOffset);
    QFETCH(qint64, expected);
    // A fixed clock is used both to build the choice and to evaluate it, so the comparison in
    // seconds is exact whenever the test runs.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    const TReminderChoice choice{true, after, hours, minutes, now.addSecs(atOffset)};
    const QDateTime at = ReminderTime(choice, now);
    // A refused time comes back as an invalid QDateTime, which is why -1 is tested by validity and
    // not by a difference.
    if (expected < 0)
        QVERIFY(!at.isValid());
    else
        QCOMPARE(now.secsTo(at), expected);
}

void TestEventClose::close_data() {
    QTest::addColumn<QString>("how"); // Finish, Repeat
    QTest::addColumn<QString>("status");
    // Zero is not the same as -1: it switches the reminder on with no time in it, which must be
    // refused.
    QTest::addColumn<int>("reminderHours"); // -1: no reminder
    QTest::addColumn<bool>("driver");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<int>("result");     // TCloseResult
    // -1: moved to the archive, -2: gone before closing, -3: handed to operator 7 before closing
    QTest::addColumn<int>("liveStatus");
    // The lines are expected in exactly this order, with @ standing for the event id, which is
    // known only after the insert.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("confirmed");
    // A finish refreshes all three, while the plain repeat at the end of the table refreshes only
    // the first two.
    const QStringList all = {"Refresh0", "Refresh1", "Refresh2"};
    QTest::newRow("finish") << "Finish"
                            << "3" << -1 << false << false << int(TCloseResult::Closed) << -1
                            << (all + QStringList{"FinishedReading_@_2_Finish"}) << QStringList();
    // The driver's release has to go out before the refreshes and the end of the reading.
    QTest::newRow("finish holding a driver")
        << "Finish"
        << "3" << -1 << true << false << int(TCloseResult::Closed) << -1
        << (QStringList{"ReleaseDriver_@"} + all + QStringList{"FinishedReading_@_2_Finish"})
        << QStringList();
    // With a reminder the reading ends with Remind in place of Finish, and the reminder line goes
    // through the confirmed channel, not the ordinary one.
    QTest::newRow("reminder of 1 h")
        << "Finish"
        << "3" << 1 << false << false << int(TCloseResult::Closed) << -1
        << (all + QStringList{"FinishedReading_@_2_Remind"}) << QStringList{"AddToRemindersList_@"};
    // The refusal comes before anything is sent or moved, so both lists stay empty and the event
    // keeps status 3.
    QTest::newRow("reminder of zero time")
        << "Finish"
        << "3" << 0 << false << false << int(TCloseResult::WrongTime) << 3 << QStringList()
        << QStringList();
    // The archive already holds this id, so the move fails. The repair request and the refreshes
    // go out, but no FinishedReading, since the event is still open.
    QTest::newRow("duplicate id in the archive")
        << "Finish"
        << "3" << -1 << false << true << int(TCloseResult::Failed) << 3
        << (QStringList{"FixDuplicateEventIDs"} + all) << QStringList();
    QTest::newRow("reminder, duplicate id: no status 2 left behind")
        << "Finish"
        << "3" << 1 << false << true << int(TCloseResult::Failed) << 3
        << (QStringList{"FixDuplicateEventIDs"} + all) << QStringList();
    // There is no row left to move. The lists are still refreshed, but no FinishedReading is sent,
    // unlike the repeat in the next case.
    QTest::newRow("archived elsewhere meanwhile: the card closes")
        << "Finish"
        << "3" << -1 << false << false << int(TCloseResult::Closed) << -2
        << (QStringList{"Refresh0", "Refresh1", "Refresh2"}) << QStringList();
    QTest::newRow("repeat of an event gone meanwhile: the card closes")
        << "Repeat"
        << "3" << -1 << false << false << int(TCloseResult::Closed) << -2
        << QStringList{"FinishedReading_@_2_Repeat"} << QStringList();
    QTest::newRow("repeat of an event handed over meanwhile: the card closes, the reading ends")
        << "Repeat"
        << "3" << -1 << false << false << int(TCloseResult::Closed) << -3
        << QStringList{"FinishedReading_@_2_Repeat"} << QStringList();
    // The card says status 2 while the stored row has 3. Finish must go by the status it is given,
    // so it sends nothing and leaves the row alone.
    QTest::newRow("archived card only closes")
        << "Finish"
        << "2" << -1 << false << false << int(TCloseResult::Closed) << 3 << QStringList()
        << QStringList();
    QTest::newRow("repeat") << "Repeat"
                            << "3" << -1 << false << false << int(TCloseResult::Closed) << 1
                            << QStringList{"Refresh0", "Refresh1", "FinishedReading_@_2_Repeat"}
                            << QStringList();
}

void TestEventClose::close() {
    QFETCH(QString, how);
    QFETCH(QString, status);
    QFETCH(int, reminderHours);
    QFETCH(bool, driver);
    QFETCH(bool, duplicate);
    QFETCH(int, result);
    QFETCH(int, liveStatus);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, confirmed);

    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db);
    const QString eid = QString::number(id);
    // The event must be held with status 3 before it can be closed, and the edits below come after
    // this so that they look like changes made while the card was open.
    QCOMPARE(desk.Changer.SetEventStatus(eid, 3, 0), TStatusResult::Ok);
    if (liveStatus == -2) // another client archived it meanwhile
        desk.Db.exec(QStringLiteral("DELETE FROM events WHERE id = :id"), {{"id", id}});
    if (liveStatus == -3) // an accepted forward gave it to operator 7 meanwhile
        desk.Db.exec(QStringLiteral("UPDATE events SET status = 1, lockedby = 7 WHERE id = :id"),
                     {{"id", id}});
    // A row with the same id in the archive makes the later move collide.
    if (duplicate)
        desk.Db.exec(QStringLiteral("INSERT INTO nedu_archive.dbo.events (id, status) VALUES "
                                    "(:id, 2)"),
                     {{"id", id}});
    // Taken once and handed to the closer, so that the stored reminder can be compared with
    // exactly this moment plus one hour.
    const QDateTime now = QDateTime::currentDateTime();
    RoadServices services;
    services.Db = &desk.Db;
    services.Now = now;
    // The closer's lines join the desk's own list, so the order between the two can be checked.
    // Returning true reports the line as sent.
    services.OnSend = [&](const QString& line) {
        desk.Sent << line;
        return true;
    };
    // This has to be a reference: the list fills during the closing, and a copy taken here would
    // stay empty.
    const QStringList& sentConfirmed = services.Confirmed;
    TEventCloser closer(&desk.Changer, services.Services());
    TReminderChoice reminder;
    reminder.On = reminderHours >= 0;
    // The -1 for "no reminder" must not reach the hours field.
    reminder.Hours = qMax(0, reminderHours);
    // The numbers 1 for Repeat and 2 for Finish are the actions looked for in the action column
    // further down.
    const TCloseResult got =
        how == "Repeat" ? closer.Repeat(eid, 1) : closer.Finish(eid, status, 2, reminder, driver);
    QCOMPARE(int(got), result);
    if (got == TCloseResult::Failed)
        QVERIFY(!closer.LastError.isEmpty());
    // With id 15, FinishedReading_@_2_Finish becomes FinishedReading_15_2_Finish before the
    // comparison.
    QCOMPARE(desk.Sent, sent.replaceInStrings("@", eid));
    QCOMPARE(sentConfirmed, confirmed.replaceInStrings("@", eid));

    const int live = Count(desk.Db, "SELECT COUNT(*) FROM events WHERE id = :id", {{"id", id}});
    // The cases -2 and -3 return early because they are negative too, and would otherwise fall
    // into the branch that expects an archived row.
    if (liveStatus == -2) {
        QCOMPARE(live, 0);
        QVERIFY(!closer.LastError.isEmpty());
        return;
    }
    if (liveStatus == -3) {
        // Untouched: still the new holder's, without this card's action.
        const sql::ResultSet row = desk.Db.queryFirst(
            QStringLiteral("SELECT status, lockedby, action FROM events WHERE id = :id"),
            {{"id", id}});
        QCOMPARE(row.value(0, 0).toInt(), 1);
        QCOMPARE(row.value(0, 1).toInt(), 7);
        // Repeat was called with action 1, so a 1 here would mean that it wrote to a row it no
        // longer held.
        QVERIFY(row.value(0, 2).toInt() != 1);
        return;
    }
    if (liveStatus < 0) {
        QCOMPARE(live, 0);
        const sql::ResultSet moved =
            desk.Db.queryFirst(QStringLiteral("SELECT status, action, Reminder, remindattime FROM "
                                              "nedu_archive.dbo.events WHERE id = :id"),
                               {{"id", id}});
        QCOMPARE(moved.value(0, 0).toInt(), 2);
        QCOMPARE(moved.value(0, 1).toInt(), 2);
        if (reminderHours > 0) {
            QCOMPARE(moved.value(0, 2).toString(), QStringLiteral("Yes"));
            // The only positive reminder in the table is 1 hour, hence the fixed 3600 seconds.
            QCOMPARE(now.secsTo(sql::ResultSet::toDateTime(moved.value(0, 3))), 3600);
        }
        return;
    }
    const sql::ResultSet row = desk.Db.queryFirst(
        QStringLiteral("SELECT status, action, Reminder, remindattime FROM events WHERE id = :id"),
        {{"id", id}});
    // For a failed finish this is 3 again, so the operator still holds the event; after a repeat
    // it is 1.
    QCOMPARE(row.value(0, 0).toInt(), liveStatus);
    // Nothing of a refused or failed reminder stays on the live row.
    QVERIFY(row.value(0, 2).toString() != QLatin1String("Yes"));
    QVERIFY(row.value(0, 3).isNull());
    if (how == "Repeat")
        QCOMPARE(row.value(0, 1).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestEventClose)
#include "tst_EventClose.moc"
