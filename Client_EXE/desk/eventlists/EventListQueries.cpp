#include "EventListQueries.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace EventListQueries {

namespace {

// The parts of a statement joined into one text at compile time.
template <std::size_t... N> constexpr auto Join(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> text{};
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, text.begin() + at), at += N - 1), ...);
    return text;
}

// The columns and look-ups the new and the active list share: the event, its object (the main
// subgroup's address, contract, phone, notes and places when the subgroup shares its data),
// reception and reaction colours. Kept in one place so the lists cannot drift apart.
constexpr char RowColumns[] =
    R"sql(    ev.id AS id_, ev.status AS status_, ev.objectnr AS objectnr_,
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
)sql";
constexpr char RowJoins[] =
    R"sql(LEFT JOIN nedu.dbo.destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE ob.destination END
LEFT JOIN nedu.dbo.cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE ob.city END
LEFT JOIN nedu.dbo.regions rg ON rg.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.region ELSE ob.region END
LEFT JOIN nedu.dbo.retranslators rt ON rt.nr = ev.retranslator
)sql";

} // namespace

// The first 100 new events the operator's group may receive, with object, reaction and lock
// data. An event is marked locked when another operator holds a related event (same relation
// id, or same object number when it has none), unless only single events are locked.
constexpr auto NewEventsText = Join(
    R"sql(SELECT (SELECT COUNT(*) FROM nedu.dbo.events WHERE status = 0) AS EvCount_,
)sql",
    RowColumns, R"sql(    re.type AS reactiontype_, ev.playsound AS playsound_, re.sound AS sound_,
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
)sql",
    RowJoins,
    R"sql(LEFT JOIN nedu.dbo.variables ro ON ro.title = 'reminderReactionOverride' AND (ro.login IS NULL OR ro.login = '')
LEFT JOIN nedu.dbo.reactions re ON re.id = CASE WHEN ev.Reminder = 'Yes' AND ro.text = 'Yes' THEN ro.val1 ELSE ev.reactionid END
LEFT JOIN nedu.dbo.users lu ON lu.id = ev.holder
ORDER BY locked_, priority_ DESC, ev.receivedtime)sql");
const char* const NewEvents = NewEventsText.data();

// Every repeated or taken event the operator's group may receive; an event held by another
// operator (or by nobody known) is marked locked.
constexpr auto ActiveEventsText =
    Join("SELECT\n", RowColumns, R"sql(    lu.username AS LockedBy_,
    CASE WHEN ev.lockedby = :user OR ev.lockedby = 0 THEN 0 ELSE 1 END AS locked_,
    ev.priority AS priority_, ob.objectstate AS objectstatus, ev.relationid AS relationid_, 0 AS AlarmState,
    ev.eventdescid AS descriptionid_, ev.reactedtime, NULL AS driverStatus, lu.username AS lockedby_,
    NULL AS nav2PendingEvent_, NULL AS nav2ActiveEvent_
FROM nedu.dbo.events ev
LEFT JOIN nedu.dbo.objects ob ON ob.id = ev.objectdbid
LEFT JOIN nedu.dbo.objects ms ON ms.id = ob.MainSubId
JOIN nedu.dbo.users u ON u.id = :user
LEFT JOIN nedu.dbo.usergroups g ON g.id = u.usergroup
)sql",
         RowJoins, R"sql(LEFT JOIN nedu.dbo.reactions re ON re.id = ev.reactionid
LEFT JOIN nedu.dbo.users lu ON lu.id = ev.lockedby
WHERE ev.status IN (1, 3) AND ISNULL(g.donotreceive, 'No') = 'No'
  AND (ob.id IS NULL OR u.usergroup = 0 OR ob.groupid = 0
       OR EXISTS (SELECT 1 FROM nedu.dbo.receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = ob.groupid))
ORDER BY locked_, ev.priority DESC, ev.reactedtime)sql");
const char* const ActiveEvents = ActiveEventsText.data();

// The archive list: build the session's list table when it has none, then read the rows the
// operator's group may see that were archived after the operator's archive start. The
// "unknownobject" setting row is a required source: without it the list is empty.
const char* const ArchiveScript =
    R"sql(IF OBJECT_ID('tempdb..##archive_events') IS NULL EXEC dbo.ManageSelectableArchive
GO
SELECT a.id_, a.status_, a.objectnr_, a.objectnr, a.objectname, a.objectid_,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.address ELSE a.address END AS address,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.contract ELSE a.contract END AS contract,
    a.eventsource_, a.receiveddate, a.receivedtime,
    de.name AS destination, ci.name AS city,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.phone ELSE a.phone END AS phone,
    a.subgroup,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN CAST(ms.notes AS VARCHAR(8000)) ELSE a.notes_ END AS notes_,
    a.eventcode, a.receivername, a.linename, a.receivedlevel, a.retranslatorlevel, a.retranslatornr,
    a.retranslatorname, a.addedtoarchivetime, a.reactedtime, a.eventname, a.color_, a.backgroundcolor_,
    a.straightToArchive AS straightToArchive_, a.playsound AS playsound_, a.sound AS sound_,
    a.relationid AS relationid_, a.priority AS priority_
FROM ##archive_events a
JOIN nedu.dbo.variables uo ON uo.title = 'unknownobject' AND (uo.login IS NULL OR uo.login = '')
JOIN nedu.dbo.users u ON u.id = :user
LEFT JOIN nedu.dbo.usergroups g ON g.id = u.usergroup
LEFT JOIN nedu.dbo.objects ob ON ob.id = a.objectid_
LEFT JOIN nedu.dbo.objects ms ON ms.id = ob.MainSubId
LEFT JOIN nedu.dbo.cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE a.city END
LEFT JOIN nedu.dbo.destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE a.destination END
WHERE (a.objectid_ IS NOT NULL OR g.showunknownobjects = 'Yes' OR uo.val1 = 'Yes')
  AND ISNULL(g.donotreceive, 'No') = 'No'
  AND a.addedtoarchivetime > :addedtime
  AND (a.objectid_ IS NULL OR u.usergroup = 0 OR a.groupid = 0
       OR EXISTS (SELECT 1 FROM nedu.dbo.receivefrom rf WHERE rf.usergroupid = u.usergroup AND rf.objectgroupid = a.groupid))
ORDER BY a.receiveddate, a.receivedtime, a.id_)sql";

} // namespace EventListQueries
