// The card's data for a live and an archived event, an event without object, the main
// subgroup's shared data, and the reminder and counts line.
#include "EventCardData.h"
#include "RoadFixture.h"

#include <QtTest>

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
    const qint64 id = InsertEvent(c, 3, 2);
    c.exec("UPDATE events SET objectdbid = 1, Reminder = 'Yes' WHERE id = :id", {{"id", id}});
    c.exec("INSERT INTO eventsnotes (eventid, note, UserName) VALUES (:id, 'one', 'operator')",
           {{"id", id}});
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
    QVERIFY(data.Field("objectid_").isEmpty());
    QCOMPARE(data.Field("eventname"), QString("Test alarm"));
    QCOMPARE(data.CurrentCount, 0);
    QVERIFY(PrepareEventData(desk.Db, "x", "nedu.dbo.").IsEmpty());
}

void TestEventCardData::mainSubgroupSharesData() {
    RoadDesk desk(fixture.copy());
    sql::Connection& c = desk.Db;
    c.exec("UPDATE objects SET address = 'Main street 1' WHERE Id = 1");
    c.exec("UPDATE objects SET address = 'Sub street 2', MainSubId = 1, MainSubInfo = 'Yes' "
           "WHERE Id = 2");
    const qint64 id = InsertEvent(c);
    c.exec("UPDATE events SET objectdbid = 2 WHERE id = :id", {{"id", id}});
    QCOMPARE(PrepareEventData(c, QString::number(id), "nedu.dbo.").Field("address"),
             QString("Main street 1"));
    c.exec("UPDATE objects SET MainSubInfo = 'No' WHERE Id = 2");
    QCOMPARE(PrepareEventData(c, QString::number(id), "nedu.dbo.").Field("address"),
             QString("Sub street 2"));
}

void TestEventCardData::unknownPrefixRefused() {
    RoadDesk desk(fixture.copy());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             PrepareEventData(desk.Db, "1", "nedu.dbo.events; DROP TABLE x; --"));
}

void TestEventCardData::reminderLine() {
    TEventCardData data;
    data.Event.insert("Reminder", "Yes");
    data.ArchiveCount = 3;
    data.CurrentCount = 1;
    const auto same = [](const QString& k) { return k; };
    QCOMPARE(ReminderLine(data, same), QString("Reminder   OldEvents: 3      NewEvents: 1     "));
    data.Event.insert("Reminder", "No");
    QCOMPARE(ReminderLine(data, same), QString("OldEvents: 3      NewEvents: 1     "));
}

QTEST_GUILESS_MAIN(TestEventCardData)
#include "tst_EventCardData.moc"
