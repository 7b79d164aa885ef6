// The card's data for a live and an archived event, an event without object, the main
// subgroup's shared data, and the reminder and counts line.
#include "EventCardData.h"
#include "RoadFixture.h"

#include <QtTest>

// Checks what PrepareEventData gathers for one event: the event's own fields, its notes and
// counts, the data of its object or of the main subgroup, and the station settings passed along as
// extra fields. A test takes a fresh copy of the station database, changes the rows it needs with
// SQL, inserts an event and compares the returned fields. The database prefix decides whether the
// live or the archive side is read. ReminderLine is tested apart from this, on data filled in by
// hand without a database.
class TestEventCardData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void liveAndArchived_data();
    void liveAndArchived();
    void eventWithoutObject();
    void mainSubgroupSharesData();
    void unknownPrefixRefused();
    void reminderLine();
    void settingsAsFields_data();
    void settingsAsFields();
    void objectFields();

private:
    StationFixture fixture;
};

void TestEventCardData::liveAndArchived_data() {
    QTest::addColumn<bool>("archived");
    QTest::newRow("live") << false;
    QTest::newRow("archived") << true;
}

void TestEventCardData::liveAndArchived() {
    QFETCH(bool, archived);
    RoadDesk desk(fixture.copy());
    sql::Connection& c = desk.Db;
    // The second argument is the status the live row expects to read back, 3.
    const qint64 id = InsertEvent(c, 3, 2);
    // InsertEvent leaves the event without an object; this link is what makes the object's fields
    // and the current count appear.
    c.exec("UPDATE events SET objectdbid = 1, Reminder = 'Yes' WHERE id = :id", {{"id", id}});
    c.exec("INSERT INTO eventsnotes (eventid, note, UserName) VALUES (:id, 'one', 'operator')",
           {{"id", id}});
    // Status 2 moves the event to the archive, after which it is found under the archive prefix
    // and no longer under the live one.
    if (archived)
        QCOMPARE(desk.Changer.SetEventStatus(QString::number(id), 2, 0), TStatusResult::Ok);
    const TEventCardData data =
        PrepareEventData(c, QString::number(id), archived ? "nedu_archive.dbo." : "nedu.dbo.");
    QVERIFY(!data.IsEmpty());
    QCOMPARE(data.Archived, archived);
    QCOMPARE(data.Field("id_"), QString::number(id));
    QCOMPARE(data.Field("status_"), archived ? QString("2") : QString("3"));
    QCOMPARE(data.Field("eventcode"), QString("E 130 001"));
    QCOMPARE(data.Field("objectid_"), QString("1"));
    QCOMPARE(data.Field("objectname"),
             StationFixture::scalar(c, "SELECT name FROM objects WHERE Id = 1").toString());
    QVERIFY(data.Field("objectnr").endsWith(" - 0"));
    QCOMPARE(data.Notes.rowCount(), 1);
    QCOMPARE(data.Notes.value(0, QStringLiteral("note")).toString(), QString("one"));
    // The expected count is read from the database after the move, because archiving takes the
    // event out of the live table and the number differs between the two rows.
    QCOMPARE(data.CurrentCount,
             Count(c, "SELECT COUNT(*) FROM events WHERE objectdbid = 1 AND repeated = 'No'"));
    // The other database does not know the event.
    QVERIFY(PrepareEventData(c, QString::number(id), archived ? "nedu.dbo." : "nedu_archive.dbo.")
                .IsEmpty());
}

void TestEventCardData::eventWithoutObject() {
    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db);
    const TEventCardData data = PrepareEventData(desk.Db, QString::number(id), "nedu.dbo.");
    QVERIFY(!data.IsEmpty());
    // An event without an object still gives data: the object fields stay empty and the current
    // count is 0.
    QVERIFY(data.Field("objectid_").isEmpty());
    QCOMPARE(data.Field("eventname"), QString("Test alarm"));
    QCOMPARE(data.CurrentCount, 0);
    // An id that is not a number gives empty data and no exception.
    QVERIFY(PrepareEventData(desk.Db, "x", "nedu.dbo.").IsEmpty());
}

void TestEventCardData::mainSubgroupSharesData() {
    RoadDesk desk(fixture.copy());
    sql::Connection& c = desk.Db;
    c.exec("UPDATE objects SET address = 'Main street 1' WHERE Id = 1");
    // The second object names the first as its main subgroup and has the sharing of its
    // information switched on.
    c.exec("UPDATE objects SET address = 'Sub street 2', MainSubId = 1, MainSubInfo = 'Yes' "
           "WHERE Id = 2");
    const qint64 id = InsertEvent(c);
    c.exec("UPDATE events SET objectdbid = 2 WHERE id = :id", {{"id", id}});
    QCOMPARE(PrepareEventData(c, QString::number(id), "nedu.dbo.").Field("address"),
             QString("Main street 1"));
    // Only the switch changes and the link to the main subgroup stays, so it is the switch that
    // decides whose address is shown.
    c.exec("UPDATE objects SET MainSubInfo = 'No' WHERE Id = 2");
    QCOMPARE(PrepareEventData(c, QString::number(id), "nedu.dbo.").Field("address"),
             QString("Sub street 2"));
}

void TestEventCardData::unknownPrefixRefused() {
    RoadDesk desk(fixture.copy());
    // An unknown prefix is refused with an exception, unlike an unknown event id, which merely
    // gives empty data.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             PrepareEventData(desk.Db, "1", "nedu.dbo.events; DROP TABLE x; --"));
}

void TestEventCardData::reminderLine() {
    TEventCardData data;
    data.Event.insert("Reminder", "Yes");
    data.ArchiveCount = 3;
    data.CurrentCount = 1;
    // Returns each key as its own text, so the expected lines do not depend on a language table.
    const auto same = [](const QString& k) { return k; };
    // The runs of spaces, including those at the end, are part of the line and are compared as
    // well.
    QCOMPARE(ReminderLine(data, same), QString("Reminder   OldEvents: 3      NewEvents: 1     "));
    // Any stored value is not enough: with "No" the reminder word is left out and the counts
    // remain.
    data.Event.insert("Reminder", "No");
    QCOMPARE(ReminderLine(data, same), QString("OldEvents: 3      NewEvents: 1     "));
}

void TestEventCardData::settingsAsFields_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("val1");
    QTest::addColumn<QString>("val2");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // Here the text column is the switch and val1 the value handed on: "Yes" with "1" gives "1",
    // while the next row's "No" gives an empty field although val1 is the same.
    QTest::newRow("repeated override on") << "showRepeatedCheckBoxOverride"
                                          << "Yes"
                                          << "1"
                                          << ""
                                          << "repeatedOverride_"
                                          << "1";
    QTest::newRow("repeated override off") << "showRepeatedCheckBoxOverride"
                                           << "No"
                                           << "1"
                                           << ""
                                           << "repeatedOverride_"
                                           << "";
    // For the automatic sending the "Yes" itself is the field's value; a "No" becomes empty, as
    // the e-mail row shows.
    QTest::newRow("automatic SMS") << "autoSendSMSforNewEvents"
                                   << "Yes"
                                   << ""
                                   << ""
                                   << "autoSendSMS_"
                                   << "Yes";
    QTest::newRow("no automatic e-mail") << "autoSendeMailforNewEvents"
                                         << "No"
                                         << ""
                                         << ""
                                         << "autoSendMail_"
                                         << "";
    // This setting has no switch: the text, an event code, is handed on unchanged.
    QTest::newRow("driver left zone") << "driverleftzoneevent"
                                      << "E 130 001"
                                      << ""
                                      << ""
                                      << "leftZoneEvent_"
                                      << "E 130 001";
    // The switch is in val1 here and the value in val2, with the text column left empty. The row
    // after it turns val1 to "No" and gets nothing, even though the server name is still stored.
    QTest::newRow("e-mail on") << "eMailGeneral"
                               << ""
                               << "Yes"
                               << "smtp.example"
                               << "EmailEnabled"
                               << "smtp.example";
    QTest::newRow("e-mail off") << "eMailGeneral"
                                << ""
                                << "No"
                                << "smtp.example"
                                << "EmailEnabled"
                                << "";
}

void TestEventCardData::settingsAsFields() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, val1);
    QFETCH(QString, val2);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    RoadDesk desk(fixture.copy());
    sql::Connection& c = desk.Db;
    // Clears rows the station copy may already have under this title, so the result can come only
    // from the rows inserted here.
    c.exec("DELETE FROM variables WHERE title = :t", {{"t", title}});
    c.exec("INSERT INTO variables (title, text, val1, val2) VALUES (:t, :x, :v1, :v2)",
           {{"t", title}, {"x", text}, {"v1", val1}, {"v2", val2}});
    // An operator's own row is no station setting.
    c.exec("INSERT INTO variables (title, login, text, val1, val2) VALUES (:t, 'operator', "
           "'Yes', 'Yes', 'other')",
           {{"t", title}});
    // Any event will do, since the settings do not depend on it; it needs no object either.
    const qint64 id = InsertEvent(c);
    const TEventCardData data = PrepareEventData(c, QString::number(id), "nedu.dbo.");
    QCOMPARE(data.Event.value(field).toString(), expected);
}

void TestEventCardData::objectFields() {
    RoadDesk desk(fixture.copy());
    sql::Connection& c = desk.Db;
    // Starts the object without types, so the expected text holds only the two added below.
    c.exec("DELETE FROM objecttypes WHERE objectid = 2");
    c.exec("INSERT INTO objecttypenames (name) VALUES ('Shop')");
    // MAX(id) picks the type name inserted just before, so each name must be linked before the
    // next one is added.
    c.exec("INSERT INTO objecttypes (objectid, typeid) VALUES (2, (SELECT MAX(id) FROM "
           "objecttypenames))");
    c.exec("INSERT INTO objecttypenames (name) VALUES ('Bank')");
    c.exec("INSERT INTO objecttypes (objectid, typeid) VALUES (2, (SELECT MAX(id) FROM "
           "objecttypenames))");
    // The subgroup takes its arming flag from the main subgroup when it shares its events.
    c.exec("UPDATE objects SET reacttoeachevent = 1 WHERE Id = 1");
    // The two objects get opposite flags, 1 for the main subgroup and 0 for this one, so the
    // result shows which of them was read.
    c.exec("UPDATE objects SET reacttoeachevent = 0, MainSubId = 1, MainSubEvents = 'Yes', "
           "objectstate = 2 WHERE Id = 2");
    const qint64 id = InsertEvent(c);
    c.exec("UPDATE events SET objectdbid = 2, RemindAtTime = '2026-03-04 05:06:00.000' WHERE id "
           "= :id",
           {{"id", id}});
    TEventCardData data = PrepareEventData(c, QString::number(id), "nedu.dbo.");
    // Each type name is followed by a semicolon and a space, the last one included.
    QCOMPARE(data.Field("objectType_"), QString("Shop; Bank; "));
    QCOMPARE(data.Field("protectionState"), QString("1"));
    // The one stored time is split into a date field and a time field, and the time loses its
    // milliseconds.
    QCOMPARE(data.Field("remindatdate_"), QString("2026-03-04"));
    QCOMPARE(data.Field("remindattime_"), QString("05:06:00"));
    // The state is the 2 set on the subgroup's own row; sharing events does not stop it from being
    // reported.
    QCOMPARE(data.ObjectState.toInt(), 2);
    // With sharing off the subgroup's own flag counts, so the same event now gives 0. The data has
    // to be prepared again, as the earlier result is a snapshot.
    c.exec("UPDATE objects SET MainSubEvents = 'No' WHERE Id = 2");
    data = PrepareEventData(c, QString::number(id), "nedu.dbo.");
    QCOMPARE(data.Field("protectionState"), QString("0"));
}

QTEST_GUILESS_MAIN(TestEventCardData)
#include "tst_EventCardData.moc"
