#pragma once

#include <QString>

// The statements of the event status changes and the archive moves.
namespace EventStatusSql {

// Taking an event (status 3): only a new or repeated event that nobody else holds, and with
// whole-object locking (:single = 0) only when no related event in status 1 or 3 is held by
// another operator. The first take records when and by whom it was taken.
inline const QString Take =
    QStringLiteral(R"sql(UPDATE nedu.dbo.events SET status = :status, selectable = 0,
    reactedtime = CASE WHEN status = 0 THEN GETDATE() ELSE reactedtime END,
    reactedby = CASE WHEN status = 0 THEN :username ELSE reactedby END,
    lockedby = :uid
WHERE id = :id AND status IN (0, 1) AND lockedby IN (0, :uid)
  AND (:single = 1 OR NOT EXISTS (SELECT 1 FROM nedu.dbo.events e2
      WHERE e2.id <> :id AND e2.status IN (1, 3) AND e2.lockedby NOT IN (0, :uid)
        AND ((events.relationid IS NOT NULL AND e2.relationid = events.relationid)
             OR (events.relationid IS NULL AND e2.receivernr = events.receivernr
                 AND e2.linenr = events.linenr AND e2.objectnr = events.objectnr))))
)sql");

// Any other status but the archive (repeat = 1): only an event this operator holds or nobody
// holds.
inline const QString Change = QStringLiteral(
    R"sql(UPDATE nedu.dbo.events SET status = :status, selectable = 0, lockedby = :uid
WHERE id = :id AND lockedby IN (0, :uid))sql");

// MSLockedByQuery: the events related to :eid that "lockingWhat" selects go to :uid. Another
// operator's event is never taken over.
inline const QString LockedBy = QStringLiteral(R"sql(UPDATE e1 SET e1.lockedby = :uid
FROM events e1
LEFT JOIN events e2 ON e2.id = :eid
    AND ((e1.relationid IS NOT NULL AND e1.relationid = e2.relationid)
         OR (e1.relationid IS NULL AND e1.linenr = e2.linenr AND e1.receivernr = e2.receivernr AND e1.objectnr = e2.objectnr))
WHERE &lockingWhat AND e1.lockedby IN (0, :uid))sql");

// MSUnlockEventsQuery: single-event locking holds only taken events, so this operator's other
// locks go; another operator's never do (they may be his pending forward), nor the events
// &kept this operator keeps for a forward of his own ("0" when none).
inline const QString UnlockEvents = QStringLiteral(
    "UPDATE events SET lockedby = 0 WHERE status in (0,1) AND lockedby = :uid "
    "AND id NOT IN (&kept)");

inline const QString MoveStart =
    QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\nGO\n"
                   "BEGIN TRANSACTION moveToArchive\nGO\n"
                   "SELECT TOP(1) id FROM nedu_archive.dbo.events WITH (TABLOCKX HOLDLOCK)\nGO\n"
                   "SELECT TOP(1) id FROM nedu.dbo.events WITH (TABLOCKX HOLDLOCK)\nGO\n"
                   "SET IDENTITY_INSERT nedu_archive.dbo.events ON\nGO\n");
inline const QString MoveCommit = QStringLiteral("COMMIT TRANSACTION moveToArchive");
inline const QString MoveRollback = QStringLiteral("ROLLBACK TRANSACTION moveToArchive");
inline const QString MoveEnd =
    QStringLiteral("SET IDENTITY_INSERT nedu_archive.dbo.events OFF\nGO\n"
                   "SET TRANSACTION ISOLATION LEVEL READ COMMITTED\nGO\n");

// The archive move of one event and its notes.
QString MoveEvent();
// The bulk moves: notes first, then the new events of the key.
QString MoveByEvent();
QString MoveByObjectId();
QString MoveByObjectNumber();

} // namespace EventStatusSql
