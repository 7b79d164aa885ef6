/*
 * SQL texts for listing, taking, locking and archiving events, with two kinds of placeholder:
 * :name is bound as a value, while &name is replaced as text before the statement runs. Texts with
 * GO lines are scripts of several batches; the others are single calls. A move runs moveStart,
 * moveEvent, then moveCommit or moveRollback, and last moveEnd, all on one connection, because the
 * transaction and the settings belong to the session.
 */
#pragma once

// The event desk's list and status statements as the desk runs them, shared by the station
// tests and the benchmark. :user / :uid = the operator's user id.
#include "EventListQueries.h"

namespace deskstatements {

// The new-events list exactly as the desk runs it.
inline const char* const newEvents = EventListQueries::NewEvents;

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

// The LEFT JOIN keeps e1 rows that have no match, so &lockingWhat alone decides what is locked. A
// condition for related events must test e2.id IS NOT NULL, or it would also lock unrelated rows.
// An event with a relationid is matched by that only; line, receiver and object number count just
// for events without one.
inline const char* const lockRelated = R"sql(UPDATE e1 SET e1.lockedby = :uid
FROM events e1
LEFT JOIN events e2 ON e2.id = :eid
    AND ((e1.relationid IS NOT NULL AND e1.relationid = e2.relationid)
         OR (e1.relationid IS NULL AND e1.linenr = e2.linenr AND e1.receivernr = e2.receivernr AND e1.objectnr = e2.objectnr))
WHERE &lockingWhat)sql";

// Goes by status alone, whoever holds the lock; taken events (3) keep theirs.
inline const char* const unlockEvents = "UPDATE events SET lockedby = 0 WHERE status in (0,1)";

// The two SELECTs are there for their exclusive table locks, held until the transaction ends. Keep
// the order, archive first: two sessions moving at once then queue instead of deadlocking.
// IDENTITY_INSERT lets moveEvent write the original ids.
inline const char* const moveStart =
    "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\nGO\n"
    "BEGIN TRANSACTION moveToArchive\nGO\n"
    "SELECT TOP(1) id FROM nedu_archive.dbo.events WITH (TABLOCKX HOLDLOCK)\nGO\n"
    "SELECT TOP(1) id FROM nedu.dbo.events WITH (TABLOCKX HOLDLOCK)\nGO\n"
    "SET IDENTITY_INSERT nedu_archive.dbo.events ON\nGO\n";

// Columns pair by position, so a change in one list needs the same change in the other. The last
// four values, :status, 1, GETDATE() and :closedby, fill status, selectable, addedtoarchivetime
// and closedby.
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

// Also releases both table locks.
inline const char* const moveCommit = "COMMIT TRANSACTION moveToArchive";
// Puts back the event and its notes after a failed moveEvent.
inline const char* const moveRollback = "ROLLBACK TRANSACTION moveToArchive";
// Both settings outlast the transaction, so this has to follow a rollback as well as a commit.
inline const char* const moveEnd = "SET IDENTITY_INSERT nedu_archive.dbo.events OFF\nGO\n"
                                   "SET TRANSACTION ISOLATION LEVEL READ COMMITTED\nGO\n";

} // namespace deskstatements
