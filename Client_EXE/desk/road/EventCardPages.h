#pragma once

#include "EventCardData.h"

#include <QByteArray>

namespace sql {
class Connection;
}

// The read-only pages of the event card, each read when its page is shown. Every value
// reaches the statements as a parameter or as a macro built from a number.

// MSHistoryQuery: the object's last 50 events in the current and archive databases, keeping
// the repeated ones only when showRepeated is set; viewAll takes every subgroup of the object
// (its relation id). Rows newest first, with hasnotes > 0 for an event with notes.
sql::ResultSet LoadHistory(sql::Connection& db, const TEventCardData& data, bool showRepeated,
                           bool viewAll);
// The notes of one event of the history, looked up in the three databases in order.
sql::ResultSet LoadHistoryNotes(sql::Connection& db, qint64 eventId);

// MSContactsQuery: the object's contact persons (the main subgroup's when it shares them) who
// are not on vacation today, ordered by position. FullName and phone1 (the name and first
// phone as the contacts menu names them), OpenCloseSeekState_, ShowAtWorkTimeOnly_ and
// TargetObjectForWorkTime_ (the object whose opening schedule counts) come along.
sql::ResultSet LoadContacts(sql::Connection& db, const TEventCardData& data);

// MSObjectImagesQuery: the object's pictures (the main subgroup's when it shares them).
sql::ResultSet LoadImages(sql::Connection& db, const TEventCardData& data);

// The object's long notes (NotesText, the main subgroup's when it shares them) as stored.
QByteArray LoadNotesText(sql::Connection& db, const TEventCardData& data);

// MSObjectNotesQuery: the last 50 notes of the object's object-note events in the archives.
sql::ResultSet LoadObjectNotes(sql::Connection& db, const TEventCardData& data);

// MSEventHistoryQuery as the reminder field's hint: one line per current event of the object,
// "state code name time", the lines joined by CR LF.
QString ObjectEventsHint(sql::Connection& db, const TEventCardData& data);
