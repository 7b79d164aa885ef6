/*
 * Holds the desk's SQL Server statements as plain text, with placeholders written :name or &name
 * that must be filled in before or while they run. An event starts at status 0, setStatus moves it
 * to 1 or 3 and stores the operator in lockedby, and newEvents reads that lock back to sort events
 * held by someone else last. Archiving is split into pieces that belong in one session: moveStart,
 * moveEvent for each event, moveCommit or moveRollback, then moveEnd. Lines holding only GO
 * separate batches and are not SQL, so whoever runs these texts must split them there.
 */
#pragma once

// The event desk's list and status statements as the desk runs them, shared by the station
// tests and the benchmark. :user / :uid = the operator's user id.
namespace deskstatements {

// The new-events list: the first 100 status-0 events the operator may receive, with object,
// reaction and lock data; order locked_, priority_ descending, receivedtime.
inline const char* const newEvents =
    R"sql(SELECT (SELECT COUNT(*) FROM nedu.dbo.events WHERE status = 0) AS EvCount_,
    ev.id AS id_, ev.status AS status_, ev.objectnr AS objectnr_,
    dbo.Hex(ev.receivernr) + ' - ' + dbo.Hex(ev.linenr) + ' - ' + dbo.Hex(ev.objectnr) + ' - ' + dbo.Hex(ev.groupnr) AS objectnr,
    dbo.Hex(ev.receivernr) + ' - ' + dbo.Hex(ev.linenr) + ' - ' + dbo.Hex(ev.objectnr) AS objectnr_no_sub_,
    ev.objectname, ob.id AS objectid_,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.address ELSE ob.address END AS address,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.contract ELSE ob.contract END AS contract,
    de.name AS destination, ci.name AS city, rg.name AS region,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.phone ELSE ob.phone END AS phone,
    CAST(CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.notes ELSE ob.notes END AS VARCHAR(8000)) AS notes,
    ev.eventsource AS eventsource_,
    CONVERT(VARCHAR, ev.receivedtime, 102) AS receiveddate, CONVERT(VARCHAR, ev.receivedtime, 108) AS receivedtime,
    ev.groupnr AS subgroup, ev.clasificator + ' ' + ev.eventcode + ' ' + ev.zonenumber AS eventcode,
    ev.receivername, ev.linename, dbo.Hex(ev.receivedlevel) AS receivedlevel,
    dbo.Hex(ev.retranslatorlevel) AS retranslatorlevel, dbo.Hex(ev.retranslator) AS retranslatornr,
    CASE WHEN rt.nr > 0 THEN rt.name ELSE dbo.Hex(ev.retranslator) END AS retranslatorname, ev.eventname,
    ISNULL(re.color, 0) AS color_, ISNULL(re.backgroundcolor, 16777215) AS backgroundcolor_,
    re.type AS reactiontype_, ev.playsound AS playsound_, re.sound AS sound_,
    lu.username AS LockedBy_, CASE WHEN ev.holder IS NULL THEN 0 ELSE 1 END AS locked_,
    CASE WHEN ev.Reminder = 'Yes' AND ro.text = 'Yes' THEN ISNULL(re.priority, ev.priority) ELSE ev.priority END AS priority_,
    ob.objectstate AS objectstatus, ev.relationid AS relationid_, 0 AS AlarmState
FROM (SELECT TOP 100 e.*,
        (SELECT TOP 1 e2.lockedby FROM nedu.dbo.events e2
         WHERE e2.status IN (1, 3) AND e2.lockedby > 0 AND e2.lockedby <> :user
           AND ((e.relationid IS NOT NULL AND e2.relationid = e.relationid)
                OR (e.relationid IS NULL AND e2.receivernr = e.receivernr AND e2.linenr = e.linenr AND e2.objectnr = e.objectnr))
           AND NOT EXISTS (SELECT 1 FROM nedu.dbo.variables lv WHERE lv.title = 'lockSingleEvent' AND lv.text = '1')) AS holder
      FROM nedu.dbo.events e
      LEFT JOIN nedu.dbo.objects o ON o.id = e.objectdbid
      JOIN nedu.dbo.users u ON u.id = :user
      LEFT JOIN nedu.dbo.usergroups g ON g.id = u.usergroup
      WHERE e.status = 0 AND ISNULL(g.donotreceive, 'No') = 'No'
        AND (o.id IS NULL OR u.usergroup = 0 OR o.groupid = 0
             OR EXISTS (SELECT 1 FROM nedu.dbo.receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = o.groupid))
      ORDER BY e.priority DESC, e.receivedtime) ev
LEFT JOIN nedu.dbo.objects ob ON ob.id = ev.objectdbid
LEFT JOIN nedu.dbo.objects ms ON ms.id = ob.MainSubId
LEFT JOIN nedu.dbo.destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE ob.destination END
LEFT JOIN nedu.dbo.cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE ob.city END
LEFT JOIN nedu.dbo.regions rg ON rg.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.region ELSE ob.region END
LEFT JOIN nedu.dbo.retranslators rt ON rt.nr = ev.retranslator
LEFT JOIN nedu.dbo.variables ro ON ro.title = 'reminderReactionOverride' AND (ro.login IS NULL OR ro.login = '')
LEFT JOIN nedu.dbo.reactions re ON re.id = CASE WHEN ev.Reminder = 'Yes' AND ro.text = 'Yes' THEN ro.val1 ELSE ev.reactionid END
LEFT JOIN nedu.dbo.users lu ON lu.id = ev.holder
ORDER BY locked_, priority_ DESC, ev.receivedtime)sql";

// The archive script: build the list table when the session has none, then read it.
inline const char* const archiveScript =
    R"sql(IF OBJECT_ID('tempdb..##archive_events') IS NULL EXEC dbo.ManageSelectableArchive
GO
SELECT a.id_, a.status_, a.objectnr_, a.objectnr, a.objectname, a.objectid_, a.addedtoarchivetime, a.straightToArchive AS straightToArchive_
FROM ##archive_events a
JOIN nedu.dbo.variables uo ON uo.title = 'unknownobject' AND (uo.login IS NULL OR uo.login = '')
JOIN nedu.dbo.users u ON u.id = &user
LEFT JOIN nedu.dbo.usergroups g ON g.id = u.usergroup
WHERE (a.objectid_ IS NOT NULL OR g.showunknownobjects = 'Yes' OR uo.val1 = 'Yes')
  AND ISNULL(g.donotreceive, 'No') = 'No'
  AND a.addedtoarchivetime > &addedtime
  AND (a.objectid_ IS NULL OR u.usergroup = 0 OR a.groupid = 0
       OR EXISTS (SELECT 1 FROM nedu.dbo.receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = a.groupid))
ORDER BY a.id_)sql";

// Taking (3) or repeating (1) an event: the first take records when and by whom.
inline const char* const setStatus =
    R"sql(UPDATE nedu.dbo.events SET status = :status, selectable = 0,
    reactedtime = CASE WHEN :status = 3 AND status = 0 THEN GETDATE() ELSE reactedtime END,
    reactedby = CASE WHEN :status = 3 AND status = 0 THEN :username ELSE reactedby END,
    lockedby = :uid
WHERE id = :id)sql";

// The left join keeps every row of events, related or not, so &lockingWhat alone decides which
// rows are locked; it must be replaced by a condition before the text is valid SQL. Columns of e2
// are NULL for a row unrelated to event :eid. A row with relationid 7 is related only if :eid has
// 7 too, even when both come from the same object. A row without a relationid is matched by line,
// receiver and object number instead, whatever relationid :eid has.
inline const char* const lockRelated = R"sql(UPDATE e1 SET e1.lockedby = :uid
FROM events e1
LEFT JOIN events e2 ON e2.id = :eid
    AND ((e1.relationid IS NOT NULL AND e1.relationid = e2.relationid)
         OR (e1.relationid IS NULL AND e1.linenr = e2.linenr AND e1.receivernr = e2.receivernr AND e1.objectnr = e2.objectnr))
WHERE &lockingWhat)sql";

// Clears the locks of all operators, as there is no condition on the user. Events with status 3
// keep theirs, so newEvents still shows them as holders of related events; 0 counts there as no
// holder, since it asks for lockedby > 0.
inline const char* const unlockEvents = "UPDATE events SET lockedby = 0 WHERE status in (0,1)";

// The two SELECTs are run for their locks, not their rows: TABLOCKX with HOLDLOCK keeps each table
// exclusively locked until the transaction ends. Keep the order archive first, live table second,
// because two sessions locking in opposite orders could deadlock. IDENTITY_INSERT lets moveEvent
// write the id itself, so an event has the same id in the archive; SQL Server allows this setting
// for one table at a time in a session.
inline const char* const moveStart =
    "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\nGO\n"
    "BEGIN TRANSACTION moveToArchive\nGO\n"
    "SELECT TOP(1) id FROM nedu_archive.dbo.events WITH (TABLOCKX HOLDLOCK)\nGO\n"
    "SELECT TOP(1) id FROM nedu.dbo.events WITH (TABLOCKX HOLDLOCK)\nGO\n"
    "SET IDENTITY_INSERT nedu_archive.dbo.events ON\nGO\n";

// Each DELETE copies its rows through OUTPUT INTO, so a row cannot be removed without being
// archived. The two column lists are paired by position: the closing values :status, 1, GETDATE()
// and :closedby land in status, selectable, addedtoarchivetime and closedby. A new column must
// therefore go into the same place in both lists. The old status and lockedby are not carried
// over. The notes move in a second statement, so only the surrounding transaction keeps them
// together with their event. An :id that matches nothing moves nothing and raises no error.
inline const char* const moveEvent = R"sql(DELETE FROM nedu.dbo.events
OUTPUT deleted.id, deleted.receivernr, deleted.linenr, deleted.objectnr, deleted.clasificator, deleted.eventcode,
    deleted.groupnr, deleted.zonenumber, deleted.receivedtime, deleted.priority, deleted.reactedtime,
    deleted.receivername, deleted.linename, deleted.retranslator, deleted.receivedlevel, deleted.retranslatorlevel,
    deleted.reactiontype, deleted.eventsource, deleted.eventname, deleted.reactionid, deleted.repeated,
    deleted.playsound, deleted.Reminder, deleted.RemindInMinutes, deleted.RemindInHours, deleted.RemindFromTime,
    deleted.Remind, deleted.RemindAtTime, deleted.ObjectName, deleted.eventdescid, deleted.objectdbid,
    deleted.relationid, deleted.reactedby, deleted.action, deleted.wasDriverAcquired,
    :status, 1, GETDATE(), :closedby
INTO nedu_archive.dbo.events (id, receivernr, linenr, objectnr, clasificator, eventcode, groupnr, zonenumber,
    receivedtime, priority, reactedtime, receivername, linename, retranslator, receivedlevel, retranslatorlevel,
    reactiontype, eventsource, eventname, reactionid, repeated, playsound, Reminder, RemindInMinutes,
    RemindInHours, RemindFromTime, Remind, RemindAtTime, ObjectName, eventdescid, objectdbid, relationid,
    reactedby, action, wasDriverAcquired, status, selectable, addedtoarchivetime, closedby)
WHERE id = :id
DELETE FROM nedu.dbo.eventsnotes
OUTPUT deleted.eventid, deleted.objectid, deleted.note, deleted.notetime, deleted.UserName, deleted.id,
    deleted.ref, deleted.type, deleted.extraData
INTO nedu_archive.dbo.eventsnotes (eventid, objectid, note, notetime, UserName, id, ref, type, extraData)
WHERE eventid = :id)sql";

// Makes the moves permanent and releases both table locks, so other sessions wait until this has
// run.
inline const char* const moveCommit = "COMMIT TRANSACTION moveToArchive";
// Undoes every move since moveStart, not just the last one. The name must match the one given to
// BEGIN TRANSACTION there, including upper and lower case.
inline const char* const moveRollback = "ROLLBACK TRANSACTION moveToArchive";
// Needed after a rollback as well as after a commit: both settings belong to the session, and
// ending the transaction does not reset them. Otherwise later statements would stay serializable,
// and no other table in the session could turn IDENTITY_INSERT on.
inline const char* const moveEnd = "SET IDENTITY_INSERT nedu_archive.dbo.events OFF\nGO\n"
                                   "SET TRANSACTION ISOLATION LEVEL READ COMMITTED\nGO\n";

} // namespace deskstatements
