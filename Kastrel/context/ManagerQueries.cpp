/*
 * Holds SQL Server statements as text; nothing runs here. A ":Name" marker is a value bound at the
 * call, while a "&name" marker is no SQL parameter and has to be replaced in the text beforehand.
 * Two ids pass as an event's id: NavigatorEvents.id names a driver's assignment, events.id the
 * alarm event behind it, and OrvexEventId leads from the first to the second. A driver's EventId
 * holds the current assignment. Tables carry their database name, but IDENT_CURRENT gets a bare
 * table name, so those statements need a session whose database is nedu.
 */
#include "ManagerQueries.h"

// The "ON"/"OFF" texts of drivers' GPS and GSM columns, and the region lists as the driver
// table searches them (";3;7;").
const QString ManagerQueries::GQuery_LoadActiveDriverList = QStringLiteral(R"sql(
SELECT D.id, D.Name AS DriverName, NS.Name AS State,
       LEFT(D.RegionNames, LEN(D.RegionNames) - 1) AS DriverRegion,
       D.EventId AS EventID,
       CASE WHEN D.GPS = 1 THEN 'ON' ELSE 'OFF' END AS GPS,
       CASE WHEN D.GSM = 1 THEN 'ON' ELSE 'OFF' END AS GSM,
       NS.Priority AS StatePriority,
       ';' + D.RegionIds AS DriverRegionID,
       D.State AS StateID,
       (SELECT TOP 1 CONVERT(varchar(10), G.TimeOfRecord, 102) + '_' +
                     CONVERT(varchar(12), G.TimeOfRecord, 114) + '_' +
                     CONVERT(varchar(10), G.Latitude) + '_' + CONVERT(varchar(10), G.Longitude)
          FROM nedu_archive.dbo.NavigatorDriverGPS G
         WHERE G.DriverId = D.id
         ORDER BY G.TimeOfRecord DESC) AS LastGPS,
       CONVERT(float, 0) AS Speed, CONVERT(float, 0) AS DistanceToObject, 0 AS DriverPriority
  FROM (SELECT ND.id, ND.Name, ND.EventId, ND.GPS, ND.GSM, ND.State,
               (SELECT C.name + '; '
                  FROM nedu.dbo.NavigatorRegionRelations RR
                 INNER JOIN nedu.dbo.cities C ON C.id = RR.RegionID
                 WHERE RR.DriverID = ND.id
                 ORDER BY C.name
                   FOR XML PATH('')) AS RegionNames,
               (SELECT CONVERT(varchar(11), RR.RegionID) + ';'
                  FROM nedu.dbo.NavigatorRegionRelations RR
                 WHERE RR.DriverID = ND.id
                 ORDER BY RR.RegionID
                   FOR XML PATH('')) AS RegionIds
          FROM nedu.dbo.NavigatorDrivers ND
         WHERE ND.Active = 1) D
  LEFT JOIN nedu.dbo.NavigatorStates NS ON NS.id = D.State
 ORDER BY D.Name
)sql");

// Drivers whose active assignment, or its alarm event, is gone are idle again.
const QString ManagerQueries::Query_FreeDriversWithoutEvent = QStringLiteral(R"sql(
UPDATE nedu.dbo.NavigatorDrivers SET EventId = NULL, State = 1
 WHERE EventId IS NOT NULL
   AND EventId NOT IN (SELECT NE.id FROM nedu.dbo.NavigatorEvents NE
                        INNER JOIN nedu.dbo.events E ON E.id = NE.OrvexEventId)
)sql");

// One row per driver whose EventId leads to an assignment and on to an alarm event; the inner
// joins drop the others. Two drivers sent to the same alarm give two rows with the same OrvexID
// and different EventID. Object and state come by left joins, so an event whose object row is gone
// still shows, with a null address and position.
const QString ManagerQueries::Query_LoadAssignedEvents = QStringLiteral(R"sql(
SELECT E.receivedtime AS EventTime,
       nedu.dbo.HEX(E.receivernr) + '-' + nedu.dbo.HEX(E.linenr) + '-' +
           nedu.dbo.HEX(E.objectnr) + '-' + nedu.dbo.HEX(E.groupnr) AS ObjectID,
       E.ObjectName, O.address AS ObjectAddress, E.eventname AS EventName,
       ND.Name AS AssignedDriverName, NS.Name AS AssignedDriverState,
       O.latitude, O.longitude, E.objectdbid AS ObjectDbId, ND.id AS DriverID,
       NE.id AS EventID, NE.OrvexEventId AS OrvexID, ND.State AS StateID
  FROM nedu.dbo.NavigatorDrivers ND
 INNER JOIN nedu.dbo.NavigatorEvents NE ON NE.id = ND.EventId
 INNER JOIN nedu.dbo.events E ON E.id = NE.OrvexEventId
  LEFT JOIN nedu.dbo.objects O ON O.id = E.objectdbid
  LEFT JOIN nedu.dbo.NavigatorStates NS ON NS.id = ND.State
 ORDER BY E.receivedtime
)sql");

// The driver's assignments other than the current one, in id order: with EventId 12 and
// assignments 12, 15 and 17, the rows are 15 and 17. A driver without a current assignment gets no
// rows, whatever else is assigned. &driverId becomes part of the statement's text, so it has to be
// a plain number.
const QString ManagerQueries::Query_LoadPendingEvents = QStringLiteral(R"sql(
SELECT E.receivedtime AS EventTime,
       nedu.dbo.HEX(E.receivernr) + '-' + nedu.dbo.HEX(E.linenr) + '-' +
           nedu.dbo.HEX(E.objectnr) + '-' + nedu.dbo.HEX(E.groupnr) AS ObjectID,
       E.ObjectName, O.address AS ObjectAddress, E.eventname AS EventName,
       ND.Name AS AssignedDriverName, O.latitude, O.longitude, E.objectdbid AS ObjectDbId,
       ND.id AS DriverID, NE.id AS EventID, NE.OrvexEventId AS OrvexID
  FROM nedu.dbo.NavigatorEvents NE
 INNER JOIN nedu.dbo.NavigatorDrivers ND ON ND.id = NE.AssignedDriverId
 INNER JOIN nedu.dbo.events E ON E.id = NE.OrvexEventId
  LEFT JOIN nedu.dbo.objects O ON O.id = E.objectdbid
 WHERE NE.AssignedDriverId = &driverId
   AND ND.EventId IS NOT NULL
   AND NE.id <> ND.EventId
 ORDER BY NE.id
)sql");

// The answer is whether a row comes back; a missing event gives no row, not a 0.
const QString ManagerQueries::Query_CheckIfOrvexEventExists =
    QStringLiteral("SELECT 1 AS EventExists FROM nedu.dbo.events WHERE id = :EventId");

// Despite its name, :NavigatorEvent takes the alarm event's id here, as it is compared with
// OrvexEventId. If the driver was given the same alarm more than once, the lowest assignment id is
// returned.
const QString ManagerQueries::Query_GetIdOfAssignedDriverEvent = QStringLiteral(
    "SELECT TOP 1 id FROM nedu.dbo.NavigatorEvents "
    "WHERE AssignedDriverId = :NavigatorDriver AND OrvexEventId = :NavigatorEvent ORDER BY id");

// Follows the driver's current assignment to the alarm event's id; no row when the driver has none
// or the assignment no longer exists.
const QString ManagerQueries::Query_GetOrvexEventIdByDriverEvent = QStringLiteral(
    "SELECT NE.OrvexEventId FROM nedu.dbo.NavigatorDrivers ND "
    "INNER JOIN nedu.dbo.NavigatorEvents NE ON NE.id = ND.EventId WHERE ND.id = :NavigatorDriver");

// Counts assignments, not distinct drivers: another driver assigned twice to the alarm counts as
// 2. There is a row even when nobody else is assigned, holding 0.
const QString ManagerQueries::Query_GetDriverCountForOrvexEvent =
    QStringLiteral("SELECT COUNT(*) AS DriverCount FROM nedu.dbo.NavigatorEvents "
                   "WHERE OrvexEventId = :orvexEvent AND AssignedDriverId <> :driver");

// Details of the driver's current event. ObjectID is the object's row id here, not the dashed code
// that the event lists return under the same name. UserName depends on :UserID alone; an unknown
// user leaves it null without losing the row.
const QString ManagerQueries::Query_GetAssignedEventDetails = QStringLiteral(R"sql(
SELECT E.id AS EventId, E.eventname AS EventName, E.ObjectName, O.address AS ObjectAddress,
       O.id AS ObjectID,
       (SELECT U.username FROM nedu.dbo.users U WHERE U.id = :UserID) AS UserName
  FROM nedu.dbo.NavigatorDrivers ND
 INNER JOIN nedu.dbo.NavigatorEvents NE ON NE.id = ND.EventId
 INNER JOIN nedu.dbo.events E ON E.id = NE.OrvexEventId
  LEFT JOIN nedu.dbo.objects O ON O.id = E.objectdbid
 WHERE ND.id = :NavigatorDriver
)sql");

// The same columns, but found by the assignment's id, so it also works for an assignment that is
// not the driver's current one. Here :NavigatorEvent is NavigatorEvents.id. The join to the
// drivers adds no column, yet it drops an assignment whose driver is gone.
const QString ManagerQueries::Query_GetAssignedEventDetailsEx = QStringLiteral(R"sql(
SELECT E.id AS EventId, E.eventname AS EventName, E.ObjectName, O.address AS ObjectAddress,
       O.id AS ObjectID,
       (SELECT U.username FROM nedu.dbo.users U WHERE U.id = :UserID) AS UserName
  FROM nedu.dbo.NavigatorEvents NE
 INNER JOIN nedu.dbo.NavigatorDrivers ND ON ND.id = NE.AssignedDriverId
 INNER JOIN nedu.dbo.events E ON E.id = NE.OrvexEventId
  LEFT JOIN nedu.dbo.objects O ON O.id = E.objectdbid
 WHERE NE.id = :NavigatorEvent
)sql");

// The note's id is the station's to give (every note used to be written as note 1).
const QString ManagerQueries::Query_AddEventNote =
    QStringLiteral("INSERT INTO nedu.dbo.eventsnotes (eventid, objectid, note, UserName, type, "
                   "ref, extraData) "
                   "VALUES (:EventId, :ObjectID, :NoteText, :UserName, :Type, :Ref, :Extra)");

const QString ManagerQueries::Query_LoadQuickNotes =
    QStringLiteral("SELECT note FROM nedu.dbo.notesexamples");

const QString ManagerQueries::Query_LoadNavigatorNote =
    QStringLiteral("SELECT text FROM nedu.dbo.NavigatorNotes WHERE id = :NoteId");

// An inner join: no row when the event is missing or its object is.
const QString ManagerQueries::Query_GetOrvexObjectByOrvexEvent = QStringLiteral(
    "SELECT O.id, O.receivernr, O.linenr, O.objectid, O.groupid, O.address, O.Name AS name, "
    "O.latitude, O.longitude FROM nedu.dbo.events E "
    "INNER JOIN nedu.dbo.objects O ON O.id = E.objectdbid WHERE E.id = :OrvexEvent");

const QString ManagerQueries::Query_GetStateNameAndText =
    QStringLiteral("SELECT Name, Text FROM nedu.dbo.NavigatorStates WHERE id = :State");

// Strictly newer than :OldestTime. Sorting by driver and then time keeps each driver's positions
// together in the order they were recorded, so one pass can split them into tracks wherever
// DriverID changes.
const QString ManagerQueries::Query_GetDriversHistory =
    QStringLiteral("SELECT Id, DriverId AS DriverID, TimeOfRecord AS Time, Latitude, Longitude "
                   "FROM nedu_archive.dbo.NavigatorDriverGPS WHERE TimeOfRecord > :OldestTime "
                   "ORDER BY DriverId, TimeOfRecord");

// An object's alarms: its events whose reaction is an alarm, matched by relation id.
const QString ManagerQueries::Query_GetAllBaseObjects = QStringLiteral(R"sql(
SELECT O.id, O.receivernr, O.linenr, O.objectid AS objectid2, O.latitude, O.longitude,
       O.Name AS name, O.address, O.objectstate AS status,
       (SELECT COUNT(*) FROM nedu.dbo.events E
         INNER JOIN nedu.dbo.reactions R ON R.id = E.reactionid
         WHERE E.relationid = O.relationid AND R.is_alarm = 'Yes') AS alarms
  FROM nedu.dbo.objects O
 WHERE O.latitude IS NOT NULL AND O.longitude IS NOT NULL
 ORDER BY O.latitude, O.longitude, O.receivernr, O.linenr, O.objectid
)sql");

// The same objects and alarm count as the query above, without names, addresses or positions. The
// sort differs (receiver first, not latitude), so rows of the two results have to be matched by id
// and not by their place in the list.
const QString ManagerQueries::Query_GetAllBaseObjectsLess = QStringLiteral(R"sql(
SELECT O.id, O.objectstate AS status,
       (SELECT COUNT(*) FROM nedu.dbo.events E
         INNER JOIN nedu.dbo.reactions R ON R.id = E.reactionid
         WHERE E.relationid = O.relationid AND R.is_alarm = 'Yes') AS alarms
  FROM nedu.dbo.objects O
 WHERE O.latitude IS NOT NULL AND O.longitude IS NOT NULL
 ORDER BY O.receivernr, O.linenr, O.objectid
)sql");

// &where stands for a comma-separated id list such as 3,7,12, which a single bound value could not
// supply. It needs at least one id, since "IN ()" is a syntax error. There is no test for a
// position, so objects without coordinates are returned as well.
const QString ManagerQueries::Query_GetObjectStates = QStringLiteral(R"sql(
SELECT O.id, O.objectstate AS status,
       (SELECT COUNT(*) FROM nedu.dbo.events E
         INNER JOIN nedu.dbo.reactions R ON R.id = E.reactionid
         WHERE E.relationid = O.relationid AND R.is_alarm = 'Yes') AS alarms
  FROM nedu.dbo.objects O
 WHERE O.id IN (&where)
)sql");

// Objects with at least one alarm. The joins give a row per alarm event, so without DISTINCT an
// object with three alarms would appear three times.
const QString ManagerQueries::Query_GetObjectAlarmsStates = QStringLiteral(R"sql(
SELECT DISTINCT O.id
  FROM nedu.dbo.objects O
 INNER JOIN nedu.dbo.events E ON E.relationid = O.relationid
 INNER JOIN nedu.dbo.reactions R ON R.id = E.reactionid
 WHERE R.is_alarm = 'Yes' AND O.latitude IS NOT NULL AND O.longitude IS NOT NULL
)sql");

const QString ManagerQueries::Query_GetObjectStateColors =
    QStringLiteral("SELECT val1, val2, val3 FROM nedu.dbo.variables WHERE title = 'ObjectColors'");

// Inactive drivers are listed too, unlike in GQuery_LoadActiveDriverList. FOR XML PATH('') joins
// the subquery's rows into one string, and the separators stay on: regions 3 and 7 give ",3,7" in
// Regions, while Region holds the names, each followed by ";". A driver without regions or zones
// has null there, not an empty string.
const QString ManagerQueries::Query_GetDriverListForEditing = QStringLiteral(R"sql(
SELECT ND.id AS Id, ND.Name, ND.Password,
       (SELECT ',' + CONVERT(varchar(11), RR.RegionID)
          FROM nedu.dbo.NavigatorRegionRelations RR WHERE RR.DriverID = ND.id
         ORDER BY RR.RegionID FOR XML PATH('')) AS Regions,
       (SELECT C.name + ';'
          FROM nedu.dbo.NavigatorRegionRelations RR
         INNER JOIN nedu.dbo.cities C ON C.id = RR.RegionID
         WHERE RR.DriverID = ND.id ORDER BY C.name FOR XML PATH('')) AS Region,
       ND.Active,
       (SELECT ',' + CONVERT(varchar(11), ZR.ZoneId)
          FROM nedu.dbo.NavigatorZoneRelations ZR WHERE ZR.DriverId = ND.id
         ORDER BY ZR.ZoneId FOR XML PATH('')) AS Zones,
       ND.Object
  FROM nedu.dbo.NavigatorDrivers ND
 ORDER BY ND.Name
)sql");

// Leaves the driver's state and current assignment alone. Regions and zones live in relation
// tables and are changed by the statements further down.
const QString ManagerQueries::Query_UpdateDriver = QStringLiteral(
    "UPDATE nedu.dbo.NavigatorDrivers SET Name = :Name, Password = :Password, Active = :Active, "
    "Object = :ObjectNumber WHERE id = :DriverID");

// The server assigns the id; Query_GetCurrentDriverID reads it afterwards.
const QString ManagerQueries::Query_InsertDriver =
    QStringLiteral("INSERT INTO nedu.dbo.NavigatorDrivers (Name, Password, Active, Object) "
                   "VALUES (:Name, :Password, :Active, :ObjectNumber)");

const QString ManagerQueries::Query_DeleteDriver =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorDrivers WHERE id = :Id");

// A row means all three hold: no current assignment, state 1 (the idle state that
// Query_FreeDriversWithoutEvent sets) and GSM off. An unknown driver gives no row either, so an
// empty result does not prove that the driver is busy.
const QString ManagerQueries::Query_CheckIfDriverFreeAndOffline =
    QStringLiteral("SELECT 1 AS FreeAndOffline FROM nedu.dbo.NavigatorDrivers "
                   "WHERE id = :NavigatorDriver AND EventId IS NULL AND State = 1 AND GSM = 0");

const QString ManagerQueries::Query_LoadZoneList =
    QStringLiteral("SELECT id AS Id, Name FROM nedu.dbo.NavigatorZones ORDER BY Name");

const QString ManagerQueries::Query_LoadRegionList =
    QStringLiteral("SELECT id AS Id, name AS Name FROM nedu.dbo.cities ORDER BY name");

const QString ManagerQueries::Query_InsertZoneRelation = QStringLiteral(
    "INSERT INTO nedu.dbo.NavigatorZoneRelations (DriverId, ZoneId) VALUES (:DriverID, :ZoneId)");

// Removes one pair of driver and zone. The zone is bound as :ZoneID here but as :ZoneId in the
// insert, and the keys of a QVariantMap are case-sensitive.
const QString ManagerQueries::Query_DeleteZoneRelation = QStringLiteral(
    "DELETE FROM nedu.dbo.NavigatorZoneRelations WHERE DriverId = :DriverID AND ZoneId = :ZoneID");

const QString ManagerQueries::Query_InsertRegionRelation =
    QStringLiteral("INSERT INTO nedu.dbo.NavigatorRegionRelations (DriverID, RegionID) "
                   "VALUES (:DriverID, :RegionID)");

const QString ManagerQueries::Query_DeleteRegionRelation =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorRegionRelations "
                   "WHERE DriverID = :DriverID AND RegionID = :RegionID");

// The identity under an exclusive lock kept to the end of the transaction; no row while the
// table is empty.
const QString ManagerQueries::LockTable_Drivers =
    QStringLiteral("SELECT TOP 1 IDENT_CURRENT('NavigatorDrivers') AS CurrentId "
                   "FROM nedu.dbo.NavigatorDrivers WITH (TABLOCKX, HOLDLOCK)");

// The last identity given out for the table by any session, so it is sure to be the caller's own
// insert only while LockTable_Drivers is held. Having no FROM, it returns a row even when the
// table is empty; before the first insert ever, the value is the identity's seed.
const QString ManagerQueries::Query_GetCurrentDriverID =
    QStringLiteral("SELECT IDENT_CURRENT('NavigatorDrivers') AS CurrentId");

const QString ManagerQueries::Query_GetStates =
    QStringLiteral("SELECT * FROM nedu.dbo.NavigatorStates ORDER BY id");

const QString ManagerQueries::Query_UpdateState = QStringLiteral(
    "UPDATE nedu.dbo.NavigatorStates SET Name = :Name, Priority = :Priority, Text = :Text, "
    "Time = :Time WHERE id = :StateID");

const QString ManagerQueries::Query_InsertState =
    QStringLiteral("INSERT INTO nedu.dbo.NavigatorStates (Name, Priority, Text, Time) "
                   "VALUES (:Name, :Priority, :Text, :Time)");

// Writes the id itself, which SQL Server refuses for an identity column unless
// IdentityInsert_States(true) was run on the same session.
const QString ManagerQueries::Query_InsertDefaultState =
    QStringLiteral("INSERT INTO nedu.dbo.NavigatorStates (id, Name, Priority, Text, Time) "
                   "VALUES (:StateID, :Name, :Priority, :Text, :Time)");

// The setting belongs to the session, and one table at a time can have it on. It has to be
// switched off again after the default states, because Query_InsertState gives no id and would
// fail while it is on.
QString ManagerQueries::IdentityInsert_States(bool on) {
    return on ? QStringLiteral("SET IDENTITY_INSERT nedu.dbo.NavigatorStates ON")
              : QStringLiteral("SET IDENTITY_INSERT nedu.dbo.NavigatorStates OFF");
}

// Has no condition on the drivers; Query_CountDriversInState gives the number that has to be 0
// first.
const QString ManagerQueries::Query_DeleteState =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorStates WHERE id = :StateId");

// Works as LockTable_Drivers does and needs an open transaction: without one the lock ends with
// the statement. The table is locked even when it is empty and no row comes back.
const QString ManagerQueries::LockTable_States =
    QStringLiteral("SELECT TOP 1 IDENT_CURRENT('NavigatorStates') AS CurrentId "
                   "FROM nedu.dbo.NavigatorStates WITH (TABLOCKX, HOLDLOCK)");

// A state still held by a driver is not deleted.
const QString ManagerQueries::Query_CountDriversInState = QStringLiteral(
    "SELECT COUNT(*) AS DriverCount FROM nedu.dbo.NavigatorDrivers WHERE State = :StateID");

// The same zones as Query_LoadZoneList, but in id order and with the column titled "name", not
// "Name".
const QString ManagerQueries::Query_GetZoneList =
    QStringLiteral("SELECT id, Name AS name FROM nedu.dbo.NavigatorZones ORDER BY id");

// Keeps a zone's points together in position order, so one pass can build each zone in turn.
const QString ManagerQueries::Query_GetZonePoints = QStringLiteral(
    "SELECT id, ZoneId AS Zoneid, latitude, longitude, position FROM nedu.dbo.NavigatorZonePoints "
    "ORDER BY ZoneId, position");

const QString ManagerQueries::Query_InsertZone =
    QStringLiteral("INSERT INTO nedu.dbo.NavigatorZones (Name) VALUES (:Name)");

// The name is bound as :ZoneName here and as :Name in the insert, so the two cannot share one set
// of parameters.
const QString ManagerQueries::Query_UpdateZone =
    QStringLiteral("UPDATE nedu.dbo.NavigatorZones SET Name = :ZoneName WHERE id = :ZoneId");

// Names the zone's own row alone; points and driver relations refer to it by ZoneId and have their
// own deletes below.
const QString ManagerQueries::Query_DeleteZone =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorZones WHERE id = :ZoneId");

const QString ManagerQueries::Query_InsertZonePoint = QStringLiteral(
    "INSERT INTO nedu.dbo.NavigatorZonePoints (ZoneId, latitude, longitude, position) "
    "VALUES (:ZoneId, :Latitude, :Longitude, :Position)");

// Writes all four columns, so unchanged values have to be bound as well.
const QString ManagerQueries::Query_UpdateZonePoint = QStringLiteral(
    "UPDATE nedu.dbo.NavigatorZonePoints SET ZoneId = :ZoneId, latitude = :Latitude, "
    "longitude = :Longitude, position = :Position WHERE id = :PointId");

// Takes the point's own id; the next statement clears a whole zone by the zone's id.
const QString ManagerQueries::Query_DeleteZonePoint =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorZonePoints WHERE id = :PointId");

const QString ManagerQueries::Query_DeleteZonePoints =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorZonePoints WHERE ZoneId = :ZoneId");

const QString ManagerQueries::Query_DeleteZoneRelations =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorZoneRelations WHERE ZoneId = :ZoneId");

const QString ManagerQueries::LockTable_Zones =
    QStringLiteral("SELECT TOP 1 IDENT_CURRENT('NavigatorZones') AS CurrentId "
                   "FROM nedu.dbo.NavigatorZones WITH (TABLOCKX, HOLDLOCK)");

// No separate statement reads the current point id, so this result is where it can be had, except
// while the table is empty.
const QString ManagerQueries::LockTable_ZonePoints =
    QStringLiteral("SELECT TOP 1 IDENT_CURRENT('NavigatorZonePoints') AS CurrentId "
                   "FROM nedu.dbo.NavigatorZonePoints WITH (TABLOCKX, HOLDLOCK)");

// Supplies the ZoneId that the points of a newly inserted zone need. As with the drivers, another
// session's insert could change it unless LockTable_Zones is held.
const QString ManagerQueries::Query_GetCurrentZoneId =
    QStringLiteral("SELECT IDENT_CURRENT('NavigatorZones') AS CurrentId");

// Grouped by type, and within a type in position order.
const QString ManagerQueries::Query_LoadAllNavigatorNotes =
    QStringLiteral("SELECT id AS Id, text AS Text, position AS Position, type AS Type "
                   "FROM nedu.dbo.NavigatorNotes ORDER BY type, position");

const QString ManagerQueries::Query_InsertNote = QStringLiteral(
    "INSERT INTO nedu.dbo.NavigatorNotes (text, type, position) VALUES (:Text, :Type, :Position)");

// The type is not written, so a note stays in its group when its text or position changes.
const QString ManagerQueries::Query_UpdateNote = QStringLiteral(
    "UPDATE nedu.dbo.NavigatorNotes SET text = :Text, position = :Position WHERE id = :NoteId");

// The remaining positions are not renumbered: removing 2 from 1, 2, 3 leaves 1 and 3, which still
// sort correctly.
const QString ManagerQueries::Query_RemoveNote =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorNotes WHERE id = :NoteId");

// Clears one type and leaves the notes of the others.
const QString ManagerQueries::Query_DeleteAllNotes =
    QStringLiteral("DELETE FROM nedu.dbo.NavigatorNotes WHERE type = :Type");
