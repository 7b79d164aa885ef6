// What the map page is sent for the event desk, as texts: the marker records with their encoded
// fields, the followed objects and the tracks' statement; and the statements themselves on the
// embedded station, which pick the operator's held objects with coordinates.
#include "MapMarkers.h"
#include "StationFixture.h"

#include <QtTest>

// Checks the map's texts first from rows built by hand, then from rows the station returns. On the
// station the path is the program's own chain: HeldEventObjectsSql() is run, MapObjectRows() turns
// the result into rows, MapTrackQuery() builds a second statement from those rows, and MapTracks()
// writes its result as text. Records and statements are compared whole, so a changed separator,
// field order or code width fails here.
class TestMapMarkers : public QObject {
    Q_OBJECT
    const TMapBalloonCaptions Captions{"Name", "Address", "Notes"};

    // Dynamic and ReceivedTime keep the struct's defaults; a test that needs them sets them on the
    // returned row.
    static TMapObjectRow Row(qint64 id, const QString& nr, const QString& name,
                             const QString& address = {}, const QString& notes = {}) {
        TMapObjectRow row;
        row.Id = id;
        row.Status = 1;
        row.Priority = 2;
        row.Latitude = 54.6872;
        row.Longitude = 25.2797;
        row.ObjectNr = nr;
        row.Name = name;
        row.Address = address;
        row.Notes = notes;
        return row;
    }

private slots:
    void initTestCase() { fixture.create(); }

    void markerRecords_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QVariant>("priority");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<QString>("record");
        // Reads the encoding in one record: "|" is 124, so "1|2" becomes "1&#01242", where the
        // last 2 is the address's own digit. A carriage return and a line feed give two codes,
        // 0013 and 0010. The tail "1;2;7;0" is status, priority, id and the dynamic flag.
        QTest::newRow("quotes, <, ; and Lithuanian letters")
            << QString::fromUtf8("Ąžuolas; \"Vartai\" <b>") << QString("Gedimino pr. 1|2")
            << QString("line one\r\nline two") << QVariant(2) << false
            << QString("1-1-1A-0 &#0260&#0382uolas&#0059 \"Vartai\" <b>;54.6872;25.2797;"
                       "Name: 1-1-1A-0 &#0260&#0382uolas&#0059 \"Vartai\" <b><br />"
                       "Address: Gedimino pr. 1&#01242<br />"
                       "Notes: line one&#0013&#0010line two;1;2;7;0;");
        // A null priority is written as 1, and empty texts keep their captions, so the number of
        // fields never changes. The closing 1 marks the dynamic object.
        QTest::newRow("no priority, a dynamic object, empty texts")
            << QString("Car") << QString() << QString() << QVariant() << true
            << QString("1-1-1A-0 Car;54.6872;25.2797;Name: 1-1-1A-0 Car<br />Address: <br />"
                       "Notes: ;1;1;7;1;");
        // Four digits are a minimum width, not a limit: 12345 is written in full.
        QTest::newRow("a character above the four digits")
            << QString(QChar(12345)) << QString() << QString() << QVariant(1) << false
            << QString("1-1-1A-0 &#12345;54.6872;25.2797;Name: 1-1-1A-0 &#12345<br />Address: "
                       "<br />Notes: ;1;1;7;0;");
    }
    void markerRecords() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, notes);
        QFETCH(QVariant, priority);
        QFETCH(bool, dynamic);
        QFETCH(QString, record);
        TMapObjectRow row = Row(7, "1-1-1A-0", name, address, notes);
        row.Priority = priority;
        row.Dynamic = dynamic;
        QCOMPARE(MapMarkerRecord(row, Captions), record);
    }

    // The decimal point whatever the workstation's locale; records joined by "|"; the
    // followed list has ";" before each id and after the last.
    void threeObjectsTheirListAndOneTrackStatement() {
        // A default-built QLocale is a copy of the current default, kept so it can be put back.
        const QLocale before;
        // Lithuanian writes a decimal comma, so a number formatted with the default locale would
        // show up as "54,5".
        QLocale::setDefault(QLocale(QLocale::Lithuanian, QLocale::Lithuania));
        QList<TMapObjectRow> rows{Row(3, "1-1-1-0", "A"), Row(14, "1-1-2-0", "B"),
                                  Row(15, "1-1-3-0", "C")};
        rows[1].Latitude = 54.5;
        rows[1].Longitude = -0.125;
        // Gives 00:00:00, 00:01:30 and 00:03:00; the last is the since2 checked at the end.
        for (int i = 0; i < 3; ++i)
            rows[i].ReceivedTime = QDateTime(QDate(2026, 12, 18), QTime(0, 0)).addSecs(i * 90);
        const QString markers = MapMarkers(rows, Captions);
        // Put back before the first check, because a failing QCOMPARE leaves the function at once
        // and the tests after it would run with the Lithuanian locale.
        QLocale::setDefault(before);
        // Exactly three parts also proves that no "|" follows the last record.
        QCOMPARE(markers.split(u'|').size(), 3);
        QVERIFY(markers.contains("|1-1-2-0 B;54.5;-0.125;"));
        QCOMPARE(TrackedObjectsList(rows), QString(";3;14;15;"));
        const TMapTrackQuery query = MapTrackQuery(rows);
        // One pair of conditions for each row, numbered by its place in the list; ids and times
        // are bound, not written into the text. The double spaces and the line break are part of
        // what is compared.
        QCOMPARE(query.Text,
                 QString("SELECT object_id, lat, lon, date FROM "
                         "nedu_archive.dbo.object_coord_history WHERE ( object_id = :object0 AND "
                         "date >= :since0)  OR ( object_id = :object1 AND date >= :since1)  OR ( "
                         "object_id = :object2 AND date >= :since2) \nORDER BY object_id, date"));
        QCOMPARE(query.Params.value("object1").toLongLong(), 14);
        // Midnight is a time like any other.
        QCOMPARE(query.Params.value("since0").toDateTime(),
                 QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
        QCOMPARE(query.Params.value("since2").toDateTime(),
                 QDateTime(QDate(2026, 12, 18), QTime(0, 3)));
    }

    // On the station: the operator's held events (status 1 or 3, his lock) name their objects
    // once each, with the highest status and priority and the earliest time; a subgroup sharing
    // its main subgroup's data takes the main's coordinates; objects without coordinates are
    // left out; the track rows since each object's earliest event come back in order.
    void theStatementsOnTheStation() {
        // Works on a copy, as the test empties the events table and rewrites objects.
        sql::Connection db = StationFixture::open(fixture.copy(), QStringLiteral("main"));
        db.exec("DELETE FROM events");
        const auto object = [&](const char* where) {
            return StationFixture::scalar(db, QString("SELECT MIN(Id) FROM objects WHERE %1")
                                                  .arg(QLatin1String(where)))
                .toLongLong();
        };
        // The subgroup is chosen first and its main object is read from it, so the two surely
        // belong together. The next two picks exclude the ones before, which keeps all four
        // objects distinct.
        const qint64 sub = object("MainSubId IS NOT NULL");
        const qint64 main = StationFixture::scalar(db, "SELECT MainSubId FROM objects WHERE Id = :id",
                                                   {{"id", sub}})
                                .toLongLong();
        const qint64 plain =
            object(QString("MainSubId IS NULL AND Id <> %1").arg(main).toLatin1());
        const qint64 bare = object(
            QString("MainSubId IS NULL AND Id <> %1 AND Id <> %2").arg(main).arg(plain).toLatin1());
        db.exec("UPDATE objects SET MainSubInfo = 'No', latitude = 54.1, longitude = 25.1, "
                "receivernr = '1', linenr = '2', objectid = 26, subgroup = 0, dynamic = 1 "
                "WHERE Id = :id",
                {{"id", plain}});
        db.exec("UPDATE objects SET latitude = 54.9, longitude = 25.9 WHERE Id = :id",
                {{"id", main}});
        // With no coordinates of its own, the subgroup can only show 54.9 and 25.9 by taking them
        // from its main object.
        db.exec("UPDATE objects SET MainSubInfo = 'Yes', latitude = NULL, longitude = NULL "
                "WHERE Id = :id",
                {{"id", sub}});
        db.exec("UPDATE objects SET MainSubInfo = 'No', latitude = NULL WHERE Id = :id",
                {{"id", bare}});
        const auto at = [](int h, int m) { return QDateTime(QDate(2026, 12, 18), QTime(h, m)); };
        // The number columns are the same 1, 1, 1, 0 for every event, so the expected "1-2-1A-0"
        // can only come from the object's own columns.
        const auto event = [&](qint64 objectId, int status, int lockedBy, const QDateTime& time) {
            db.exec("INSERT INTO events (objectdbid, status, lockedby, receivedtime, "
                    "receivernr, linenr, objectnr, groupnr) VALUES (:o, :s, :l, :t, 1, 1, 1, 0)",
                    {{"o", objectId}, {"s", status}, {"l", lockedBy}, {"t", time}});
        };
        // Two events for one object, with the higher status on the earlier one: the single row
        // must show status 3 and 10:00.
        event(plain, 1, 1, at(10, 5));
        event(plain, 3, 1, at(10, 0));
        event(sub, 3, 1, at(11, 0));
        event(bare, 3, 1, at(11, 0));
        event(main, 3, 2, at(11, 0)); // another operator's
        event(main, 2, 1, at(11, 0)); // not held
        const QList<TMapObjectRow> rows =
            MapObjectRows(db.queryFirst(HeldEventObjectsSql(), {{"userid", "1"}}));
        // Six events leave two rows: the object with two events is merged, the one without
        // latitude is dropped, and neither event of the main object qualifies.
        QCOMPARE(rows.size(), 2);
        // The order of the rows is not part of the check, so each is found by its id.
        const TMapObjectRow& p = rows[0].Id == plain ? rows[0] : rows[1];
        const TMapObjectRow& s = rows[0].Id == plain ? rows[1] : rows[0];
        QCOMPARE(p.ObjectNr, QString("1-2-1A-0"));
        QCOMPARE(p.Status.toInt(), 3);
        QCOMPARE(p.Latitude, 54.1);
        QVERIFY(p.Dynamic);
        QCOMPARE(p.ReceivedTime, QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        QCOMPARE(s.Id, sub);
        QCOMPARE(s.Latitude, 54.9);
        QCOMPARE(s.Longitude, 25.9);

        const auto point = [&](qint64 id, double lat, const QDateTime& date) {
            db.exec("INSERT INTO nedu_archive.dbo.object_coord_history (object_id, lat, lon, "
                    "date) VALUES (:o, :lat, 25.5, :d)",
                    {{"o", id}, {"lat", lat}, {"d", date}});
        };
        point(plain, 54.11, at(10, 1));
        point(plain, 54.10, at(9, 59)); // before the event
        // Exactly at the time of the subgroup's event: the bound is inclusive, so this point stays
        // in the track.
        point(sub, 54.91, at(11, 0));
        point(bare, 54.50, at(11, 30)); // not on the map
        const TMapTrackQuery query = MapTrackQuery(rows);
        const QString tracks = MapTracks(db.queryFirst(query.Text, query.Params));
        const QString first = QString("%1;54.11;25.5;2026-12-18 10:01:00|").arg(plain);
        const QString second = QString("%1;54.91;25.5;2026-12-18 11:00:00|").arg(sub);
        // The statement sorts by object id, and which id is lower depends on the station's data,
        // so both orders are provided for.
        QCOMPARE(tracks, plain < sub ? first + second : second + first);
    }

private:
    StationFixture fixture;
};

// Only texts and the database are used, so no GUI application is created.
QTEST_GUILESS_MAIN(TestMapMarkers)
#include "tst_MapMarkers.moc"
