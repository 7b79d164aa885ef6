#pragma once

#include "sql/ResultSet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class QFontMetrics;

namespace sql {
class Connection;
}

// What the object card's object-notes and history pages read. Every value reaches the
// statements as a bound parameter.

// The dates of both lists as the operator reads them ("2026.01.02 10:00:00").
QString HistoryDateTimeText(const QVariant& value);

// MSObjectNotesQuery: the newest 50 notes of the object's object-note events (the event kind
// the station names in "objectnoteevent"), newest first: notetime, UserName, note. A note the
// server has just written (still in the main database) is listed with the archived ones.
sql::ResultSet LoadObjectNotes(sql::Connection& db, qint64 objectId);

// The choices behind the history list.
struct THistoryFilter {
    qint64 ObjectId = 0;   // the object row
    bool Repeated = false; // the repeated events too
    qint64 RelationId = 0; // every row of this relation too (0: none, matching no event)
};

// MSHistoryQuery: the object's last 50 events (of the main database and the archive), newest
// first: receiveddate, receivedtime, receivedtime2, eventcode, eventname, reactedtime,
// receivedlevel, retranslatorlevel, groupnr (hexadecimal texts), retranslatorname, id_ and
// hasnotes (1 when the event has a note in any of the three databases).
sql::ResultSet LoadObjectHistory(sql::Connection& db, const THistoryFilter& filter);

// One note of a listed event; Note is null where the event's note has no text.
struct TObjectHistoryNote {
    qint64 EventId = 0;
    QString Time;
    QVariant Note;
    QString UserName;
};

// MSHistoryNotesQuery: the notes of every event the history lists, from the main database,
// the archive and the previous archive, oldest first.
QList<TObjectHistoryNote> LoadObjectHistoryNotes(sql::Connection& db, const THistoryFilter& filter);

// The hint of a history cell: the cell's text, a dashed line as wide as the widest line, and
// "time note (user)" for each note of the row's event (of every listed event when allEvents is
// set, the Shift key held). Empty (the cell keeps its own hint) when the row has no event or
// its event no note.
QString HistoryHint(const QString& cellText, qint64 eventId, bool allEvents,
                    const QList<TObjectHistoryNote>& notes, const QFontMetrics& metrics);
