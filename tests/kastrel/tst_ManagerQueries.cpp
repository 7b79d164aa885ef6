/*
 * Runs the statement texts of ManagerQueries on an embedded station in a temporary folder and
 * compares the rows that come back. initTestCase() creates the schema, opens the connection
 * through ManagerDatabase::Open and fills the tables. The slots share that connection and its
 * data, and QtTest runs them in the order of declaration. The lookups with exact counts therefore
 * come before the slots that edit, and a later slot may build on rows an earlier one left, so
 * moving or adding a slot can change the results of others.
 */
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "Station.h"
#include "sql/Connection.h"

#include <QTemporaryDir>
#include <QtTest>

// The plug-in's statements on an embedded station: each one runs, and the edge cases of the
// driver list, the assignments and the object states come out right.
class TestManagerQueries : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Kept after the opening because the last test probes the same station again.
    DatabaseSettings settings;
    std::unique_ptr<sql::Connection> db;

    using Q = ManagerQueries;

    // Params carry values by name; macros carry pieces of statement text, such as the id list
    // 5,-6.
    sql::ResultSet Query(const QString& text, const sql::Params& params = {},
                         const sql::Macros& macros = {}) {
        return db->queryFirst(text, params, macros);
    }
    void Exec(const QString& text) { db->exec(text); }

private slots:
    void initTestCase() {
        // The station's own schema; its database functions come with the plug-in's connection.
        stationdb::createStation(dir.path(), stationdb::CreateOptions{});
        settings = DatabaseSettings{QStringLiteral("file:") + dir.path(), QString(), QString(), 2};
        db = ManagerDatabase::Open(settings);
        // By id Vilnius comes before Kaunas, by name after it, so the tests can tell the two
        // orders apart.
        Exec("INSERT INTO cities (id, name) VALUES (3, 'Vilnius')");
        Exec("INSERT INTO cities (id, name) VALUES (7, 'Kaunas')");
        Exec("INSERT INTO NavigatorStates (id, Name, Priority, Text, Time) VALUES (1, 'idle', 1, "
             "'', 0)");
        Exec("INSERT INTO NavigatorStates (id, Name, Priority, Text, Time) VALUES (2, "
             "'movingToObject', 3, '', 600)");
        // The is_alarm text decides what counts as an alarm: events 100 and 102 have reaction 1,
        // event 101 has reaction 2.
        Exec("INSERT INTO reactions (id, name, is_alarm) VALUES (1, 'Alarm', 'Yes')");
        Exec("INSERT INTO reactions (id, name, is_alarm) VALUES (2, 'Info', 'No')");
        Exec("INSERT INTO objects (Id, receivernr, linenr, objectid, groupid, relationid, name, "
             "address, latitude, longitude, objectstate) "
             "VALUES (5, '1', '2', 10, 0, 50, 'Shop', 'Main st. 1', 54.5, 25.25, 1)");
        Exec("INSERT INTO objects (Id, receivernr, linenr, objectid, groupid, relationid, name, "
             "address, latitude, longitude) "
             "VALUES (6, '1', '2', 11, 0, 60, 'Bank', 'Main st. 2', 54.6, 25.3)");
        // Has no latitude or longitude, so it must be missing from the map markers.
        Exec("INSERT INTO objects (Id, receivernr, linenr, objectid, relationid, name) VALUES (7, "
             "'1', '2', 12, 70, 'NoPlace')");
        Exec("INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, receivedtime, "
             "eventname, ObjectName, objectdbid, relationid, reactionid) "
             "VALUES (100, 1, 2, 26, 0, '2026-12-16 10:00:00.000', 'Burglary', 'Shop', 5, 50, 1)");
        Exec("INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, receivedtime, "
             "eventname, ObjectName, objectdbid, relationid, reactionid) "
             "VALUES (101, 1, 2, 26, 0, '2026-12-16 10:05:00.000', 'Test', 'Shop', 5, 50, 2)");
        Exec("INSERT INTO events (id, receivernr, linenr, objectnr, groupnr, receivedtime, "
             "eventname, ObjectName, objectdbid, relationid, reactionid) "
             "VALUES (102, 1, 2, 27, 0, '2026-12-16 10:06:00.000', 'Fire', 'Bank', 6, 60, 1)");
        // Driver 1: regions 3 and 7, active assignment 1 (event 100) and a queued one (event 102).
        // Driver 2: no regions, its assignment points at an event that is gone (archived).
        // Driver 3: inactive.
        Exec("INSERT INTO NavigatorDrivers (id, Name, Password, Active, Object, EventId, State, "
             "GPS, GSM) "
             "VALUES (1, 'Alpha', 'p', 1, '1-2-1A-0', 1, 2, 1, 1)");
        Exec("INSERT INTO NavigatorDrivers (id, Name, Password, Active, Object, EventId, State, "
             "GPS, GSM) "
             "VALUES (2, 'Bravo', 'p', 1, '', 3, 1, 0, 0)");
        Exec("INSERT INTO NavigatorDrivers (id, Name, Active, State, GPS, GSM) VALUES (3, "
             "'Charlie', 0, 1, 0, 0)");
        // NavigatorDrivers.EventId points at the id of a row here, not at events. Driver 1 holds
        // 1, which leads to event 100, while row 2 is his as well but not current. Driver 2 holds
        // 3, which leads to 999, an id that events does not have.
        Exec("INSERT INTO NavigatorEvents (id, OrvexEventId, AssignedDriverId) VALUES (1, 100, 1)");
        Exec("INSERT INTO NavigatorEvents (id, OrvexEventId, AssignedDriverId) VALUES (2, 102, 1)");
        Exec("INSERT INTO NavigatorEvents (id, OrvexEventId, AssignedDriverId) VALUES (3, 999, 2)");
        Exec("INSERT INTO NavigatorRegionRelations (DriverID, RegionID) VALUES (1, 7)");
        Exec("INSERT INTO NavigatorRegionRelations (DriverID, RegionID) VALUES (1, 3)");
        // Two positions for one driver, half an hour apart: the list of drivers must show the
        // later one, and the history test sets its limit between them.
        Exec("INSERT INTO nedu_archive.dbo.NavigatorDriverGPS (DriverId, TimeOfRecord, Latitude, "
             "Longitude) "
             "VALUES (1, '2026-12-16 09:00:00.000', 54.1, 25.1)");
        Exec("INSERT INTO nedu_archive.dbo.NavigatorDriverGPS (DriverId, TimeOfRecord, Latitude, "
             "Longitude) "
             "VALUES (1, '2026-12-16 09:30:15.250', 54.5, 25.25)");
    }

    void activeDriverList() {
        const sql::ResultSet rows = Query(Q::GQuery_LoadActiveDriverList);
        QCOMPARE(rows.rowCount(), 2); // the inactive driver is left out
        QCOMPARE(rows.value(0, "DriverName").toString(), QStringLiteral("Alpha"));
        // The names read Kaunas, Vilnius while the ids below read 3, 7, which is Vilnius, Kaunas.
        // The two lists are ordered separately, so they must not be paired by position.
        QCOMPARE(rows.value(0, "DriverRegion").toString(), QStringLiteral("Kaunas; Vilnius"));
        // The semicolons at both ends let a search for ;3; find that whole id and not a part of
        // 13.
        QCOMPARE(rows.value(0, "DriverRegionID").toString(), QStringLiteral(";3;7;"));
        QCOMPARE(rows.value(0, "GPS").toString(), QStringLiteral("ON"));
        QCOMPARE(rows.value(0, "State").toString(), QStringLiteral("movingToObject"));
        QCOMPARE(rows.value(0, "StatePriority").toInt(), 3);
        // The later position, packed as date, time, latitude and longitude with underscores
        // between them. The milliseconds follow a colon, so 09:30:15.250 reads 09:30:15:250.
        QCOMPARE(rows.value(0, "LastGPS").toString(),
                 QStringLiteral("2026.12.16_09:30:15:250_54.5_25.25"));
        // A driver without regions or positions gets null here, not an empty text.
        QVERIFY(rows.value(1, "DriverRegion").isNull());
        QVERIFY(rows.value(1, "DriverRegionID").isNull());
        QVERIFY(rows.value(1, "LastGPS").isNull());
        QCOMPARE(rows.value(1, "GSM").toString(), QStringLiteral("OFF"));
    }

    void assignedEventsLeaveOutGoneEvents() {
        const sql::ResultSet rows = Query(Q::Query_LoadAssignedEvents);
        // Both active drivers have a current assignment, but driver 2's leads to event 999, which
        // has no row, so driver 1's is the one left.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, "OrvexID").toInt(), 100);
        QCOMPARE(rows.value(0, "ObjectID").toString(), QStringLiteral("1-2-1A-0"));
        QCOMPARE(rows.value(0, "ObjectAddress").toString(), QStringLiteral("Main st. 1"));
        QCOMPARE(rows.value(0, "AssignedDriverState").toString(), QStringLiteral("movingToObject"));
    }

    void pendingEventsAreTheOtherAssignments() {
        // Driver 1 has assignments 1 and 2; the first is his current one, so event 102 alone is
        // pending. The driver id goes in as a macro, not as a parameter.
        QCOMPARE(
            Query(Q::Query_LoadPendingEvents, {}, {{"driverId", Q::DriverIdMacro(1)}}).rowCount(),
            1);
        QCOMPARE(Query(Q::Query_LoadPendingEvents, {}, {{"driverId", Q::DriverIdMacro(1)}})
                     .value(0, "OrvexID")
                     .toInt(),
                 102);
        QCOMPARE(
            Query(Q::Query_LoadPendingEvents, {}, {{"driverId", Q::DriverIdMacro(3)}}).rowCount(),
            0);
    }

    void assignmentLookups() {
        QCOMPARE(Query(Q::Query_CheckIfOrvexEventExists, {{"EventId", 100}}).rowCount(), 1);
        // Assignment 3 still names event 999, but the statement asks whether the event itself is
        // there.
        QCOMPARE(Query(Q::Query_CheckIfOrvexEventExists, {{"EventId", 999}}).rowCount(), 0);
        // NavigatorEvent is here the id of the station's event, 102, and the answer is the id of
        // the assignment, 2. In Query_GetAssignedEventDetailsEx below, the parameter of the same
        // name takes the assignment's id.
        QCOMPARE(Query(Q::Query_GetIdOfAssignedDriverEvent,
                       {{"NavigatorDriver", 1}, {"NavigatorEvent", 102}})
                     .value(0, "id")
                     .toInt(),
                 2);
        // Driver 1 has two assignments; the answer follows his current one and so gives 100, not
        // 102.
        QCOMPARE(Query(Q::Query_GetOrvexEventIdByDriverEvent, {{"NavigatorDriver", 1}})
                     .value(0, "OrvexEventId")
                     .toInt(),
                 100);
        // Driver 1 is the one driver assigned to event 100, so 0 shows that the driver passed in
        // is left out of the count.
        QCOMPARE(Query(Q::Query_GetDriverCountForOrvexEvent, {{"orvexEvent", 100}, {"driver", 1}})
                     .value(0, "DriverCount")
                     .toInt(),
                 0);
        const auto details =
            Query(Q::Query_GetAssignedEventDetailsEx, {{"NavigatorEvent", 1}, {"UserID", 1}});
        QCOMPARE(details.rowCount(), 1);
        QCOMPARE(details.value(0, "ObjectID").toInt(), 5);
        // Assignment 3 exists, but its event is gone, so there are no details and no row.
        QCOMPARE(Query(Q::Query_GetAssignedEventDetailsEx, {{"NavigatorEvent", 3}, {"UserID", 1}})
                     .rowCount(),
                 0);
        QCOMPARE(Query(Q::Query_GetAssignedEventDetails, {{"NavigatorDriver", 1}, {"UserID", 1}})
                     .rowCount(),
                 1);
        QCOMPARE(Query(Q::Query_GetOrvexObjectByOrvexEvent, {{"OrvexEvent", 100}})
                     .value(0, "name")
                     .toString(),
                 QStringLiteral("Shop"));
        QCOMPARE(Query(Q::Query_GetStateNameAndText, {{"State", 2}}).value(0, "Name").toString(),
                 QStringLiteral("movingToObject"));
    }

    void freeAndOfflineOnlyInStateOne() {
        QCOMPARE(Query(Q::Query_CheckIfDriverFreeAndOffline, {{"NavigatorDriver", 1}}).rowCount(),
                 0);
        // Driver 3 is in state 1 but has Active 0 and still gets a row: the statement does not
        // look at Active, so a caller that cares has to.
        QCOMPARE(Query(Q::Query_CheckIfDriverFreeAndOffline, {{"NavigatorDriver", 3}}).rowCount(),
                 1);
    }

    void objectMarkers() {
        const auto all = Query(Q::Query_GetAllBaseObjects);
        QCOMPARE(all.rowCount(), 2); // objects without coordinates are left out
        QCOMPARE(all.value(0, "objectid2").toInt(), 10);
        // Shop has events 100 and 101, but the reaction of 101 is no alarm, so the value is 1 and
        // not 2.
        QCOMPARE(all.value(0, "alarms").toInt(), 1);
        QCOMPARE(Query(Q::Query_GetAllBaseObjectsLess).rowCount(), 2);
        QCOMPARE(Q::IdListMacro({5}), QStringLiteral("5"));
        QCOMPARE(Q::IdListMacro({5, -6}), QStringLiteral("5,-6"));
        // The macro is called where but takes the bare list of ids, not a whole condition.
        const auto states = Query(Q::Query_GetObjectStates, {}, {{"where", Q::IdListMacro({5})}});
        QCOMPARE(states.rowCount(), 1);
        QCOMPARE(states.value(0, "status").toInt(), 1);
        QCOMPARE(Query(Q::Query_GetObjectAlarmsStates).rowCount(), 2);
        // Compares the column names and their order, which holds whether or not the table has
        // rows.
        QCOMPARE(Query(Q::Query_GetObjectStateColors).columns,
                 (QStringList{"val1", "val2", "val3"}));
    }

    void history() {
        // The limit of 09:10 lies between the two recorded positions, so the one from 09:00 drops
        // out and the one from 09:30 stays.
        QCOMPARE(Query(Q::Query_GetDriversHistory,
                       {{"OldestTime", QDateTime(QDate(2026, 12, 16), QTime(9, 10))}})
                     .rowCount(),
                 1);
    }

    void editingStatementsRun() {
        db->exec("BEGIN TRANSACTION SavingDriverList");
        // One row although there are three drivers: the result shows that the table is not empty,
        // not how many rows it has.
        QCOMPARE(Query(Q::LockTable_Drivers).rowCount(), 1);
        // The database numbers the new driver itself. After drivers 1 to 3 it becomes 4, the id
        // the statements below use and Query_GetCurrentDriverID confirms.
        db->exec(Q::Query_InsertDriver,
                 {{"Name", "Delta"}, {"Password", "x"}, {"Active", 1}, {"ObjectNumber", ""}});
        db->exec(Q::Query_UpdateDriver, {{"Name", "Delta2"},
                                         {"Password", "x"},
                                         {"Active", 0},
                                         {"ObjectNumber", "1-1-1-0"},
                                         {"DriverID", 4}});
        db->exec(Q::Query_InsertZone, {{"Name", "Centre"}});
        db->exec(Q::Query_InsertZoneRelation, {{"DriverID", 4}, {"ZoneId", 1}});
        db->exec(Q::Query_InsertRegionRelation, {{"DriverID", 4}, {"RegionID", 3}});
        const auto editing = Query(Q::Query_GetDriverListForEditing);
        // The editing list includes inactive drivers: Alpha, Bravo, Charlie and the new one, which
        // was just set to Active 0.
        QCOMPARE(editing.rowCount(), 4);
        db->exec("COMMIT TRANSACTION SavingDriverList");
        QCOMPARE(Query(Q::Query_GetCurrentDriverID).value(0, "CurrentId").toInt(), 4);
        // The zone and region relations go before the driver, so that no relation is left pointing
        // at a deleted driver.
        db->exec(Q::Query_DeleteZoneRelation, {{"DriverID", 4}, {"ZoneID", 1}});
        db->exec(Q::Query_DeleteRegionRelation, {{"DriverID", 4}, {"RegionID", 3}});
        db->exec(Q::Query_DeleteDriver, {{"Id", 4}});
        // The zone Centre stays behind on purpose of the next slots: zonesAndNotes renames and
        // deletes it as zone 1.
        QCOMPARE(Query(Q::Query_LoadZoneList).rowCount(), 1);
        // Kaunas comes first although its id is the higher one and it was inserted second, so the
        // list is sorted by name.
        QCOMPARE(Query(Q::Query_LoadRegionList).value(0, "Name").toString(),
                 QStringLiteral("Kaunas"));
    }

    void statesAndDefaultIds() {
        db->exec("BEGIN TRANSACTION SaveStates");
        QCOMPARE(Query(Q::LockTable_States).rowCount(), 1);
        // SQL Server accepts a chosen value for an identity column while this is on. It has to be
        // off again before Query_InsertState, which gives no id and would be refused.
        db->exec(Q::IdentityInsert_States(true));
        db->exec(Q::Query_InsertDefaultState, {{"StateID", 5},
                                               {"Name", "confirmCompletion"},
                                               {"Priority", 5},
                                               {"Text", ""},
                                               {"Time", 0}});
        db->exec(Q::IdentityInsert_States(false));
        // Numbering goes on from the highest id, so after the explicit 5 this state becomes 6, the
        // id updated and deleted below.
        db->exec(Q::Query_InsertState,
                 {{"Name", "custom"}, {"Priority", 2}, {"Text", "t"}, {"Time", 60}});
        db->exec("COMMIT TRANSACTION SaveStates");
        QVERIFY(Q::IdentityInsert_States(true).endsWith(QLatin1String(" ON")));
        QVERIFY(Q::IdentityInsert_States(false).endsWith(QLatin1String(" OFF")));
        const auto states = Query(Q::Query_GetStates);
        // The two states from initTestCase() plus 5 and 6 make four rows with ids 1, 2, 5, 6, so
        // index 2 is the state with the chosen id.
        QCOMPARE(states.rowCount(), 4);
        QCOMPARE(states.value(2, "id").toInt(), 5);
        db->exec(Q::Query_UpdateState,
                 {{"Name", "c2"}, {"Priority", 1}, {"Text", ""}, {"Time", 1}, {"StateID", 6}});
        db->exec(Q::Query_DeleteState, {{"StateId", 6}});
    }

    void zonesAndNotes() {
        QCOMPARE(Query(Q::LockTable_ZonePoints).rowCount(), 0); // empty table: no row
        // Zone 1 is the one editingStatementsRun() left in the table, so this slot cannot be run
        // without that one.
        db->exec(Q::Query_InsertZonePoint,
                 {{"ZoneId", 1}, {"Latitude", 54.1}, {"Longitude", 25.1}, {"Position", 0}});
        db->exec(Q::Query_UpdateZonePoint, {{"ZoneId", 1},
                                            {"Latitude", 54.2},
                                            {"Longitude", 25.2},
                                            {"Position", 1},
                                            {"PointId", 1}});
        QCOMPARE(Query(Q::Query_GetZonePoints).value(0, "Zoneid").toInt(), 1);
        db->exec(Q::Query_DeleteZonePoint, {{"PointId", 1}});
        // The zone's one point was removed a line earlier; the statement must also run when it
        // finds nothing to delete.
        db->exec(Q::Query_DeleteZonePoints, {{"ZoneId", 1}});
        db->exec(Q::Query_UpdateZone, {{"ZoneName", "C"}, {"ZoneId", 1}});
        QCOMPARE(Query(Q::Query_GetZoneList).value(0, "name").toString(), QStringLiteral("C"));
        QCOMPARE(Query(Q::LockTable_Zones).rowCount(), 1);
        QCOMPARE(Query(Q::Query_GetCurrentZoneId).value(0, "CurrentId").toInt(), 1);
        // The zone goes last, after its points.
        db->exec(Q::Query_DeleteZone, {{"ZoneId", 1}});
        db->exec(Q::Query_InsertNote, {{"Text", "Done"}, {"Type", 1}, {"Position", 0}});
        db->exec(Q::Query_UpdateNote, {{"Text", "Done!"}, {"Position", 1}, {"NoteId", 1}});
        QCOMPARE(Query(Q::Query_LoadNavigatorNote, {{"NoteId", 1}}).value(0, "text").toString(),
                 QStringLiteral("Done!"));
        QCOMPARE(Query(Q::Query_LoadAllNavigatorNotes).rowCount(), 1);
        db->exec(Q::Query_RemoveNote, {{"NoteId", 1}});
        db->exec(Q::Query_DeleteAllNotes, {{"Type", 1}});
        // The column count is checked, not the rows, since the note added above has already been
        // removed.
        QCOMPARE(Query(Q::Query_LoadQuickNotes).columns.size(), 1);
        // Checked by running it: a wrong column or a missing parameter would make exec() throw.
        db->exec(Q::Query_AddEventNote, {{"EventId", 100},
                                         {"ObjectID", 5},
                                         {"NoteText", "n"},
                                         {"UserName", "op"},
                                         {"Type", 0},
                                         {"Ref", 0},
                                         {"Extra", 0}});
    }

    void failedOpeningNamesNoPassword() {
        // The folder does not exist, so the opening fails with a user and password in the
        // settings. The text that comes back must not repeat the password.
        const auto failure = ManagerDatabase::Probe(DatabaseSettings{
            QStringLiteral("file:") + dir.filePath("missing"), "u", "S3cretPw", 2});
        QVERIFY(failure);
        QVERIFY(!failure->contains(QStringLiteral("S3cretPw")));
        // Probe returns the error text on failure and an empty optional on success. Settings left
        // at their defaults count as a failure and do not throw.
        QVERIFY(ManagerDatabase::Probe(DatabaseSettings{}).has_value());
        QCOMPARE(ManagerDatabase::Probe(settings), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestManagerQueries)
#include "tst_ManagerQueries.moc"
