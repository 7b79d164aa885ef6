#pragma once

#include "sql/ResultSet.h"

#include <functional>

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace sql {
class Connection;
}

// The data behind the event card: the event with its object (the main subgroup's data where
// the object shares it), its notes and the object's event counts. The database prefix chooses
// the current ("nedu.dbo.") or the archive ("nedu_archive.dbo.") database.
struct TEventCardData {
    QVariantMap Event;     // the fields of MSMainEventQuery; empty when the event is not there
    sql::ResultSet Notes;  // MSEventNotesQuery
    int ArchiveCount = 0;  // MSAllEventsShowQuery: the object's recent archived events
    int CurrentCount = 0;  //   and its events in the current database
    bool Archived = false; // read-only card
    QString Prefix;        // the database the event was read from
    QVariant ObjectState;  // MSObjectStatusQuery: objects.objectstate (null without object)
    // The "ObjectColors" row: colours of open (val1), closed (val2) and unknown (val3) objects,
    // and the names of the three states ("ObjectColorsNames"); -1 where the row has none.
    int ColorOpen = -1, ColorClose = -1, ColorUnknown = -1;
    QString NameOpen, NameClose, NameUnknown;
    // Whether a contact person and the event's description are both marked for SMS.
    bool HasSMSRecipient = false;
    // The note templates ":N:caption" of the action list (patrol-driver events only).
    QStringList ActionTemplates;
    // MSNotesExamplesQuery: the note templates offered for the event's notes.
    sql::ResultSet NoteTemplates;

    bool IsEmpty() const { return Event.isEmpty(); }
    QString Field(const char* name) const { return Event.value(QLatin1String(name)).toString(); }
    // The object's row id, 0 for an event without object.
    qint64 ObjectId() const;
    // The object whose data the page shows: the main subgroup when the flag field is "Yes".
    qint64 SharedObjectId(const char* mainSubFlag) const;
    // Patrol-driver events list the note templates as actions.
    bool UsesActionTemplates() const;
};

// Reads everything the card shows; throws sql::Error on a database failure and
// std::invalid_argument for a prefix other than the two databases.
TEventCardData PrepareEventData(sql::Connection& db, const QString& eventId, const QString& prefix);

// The event's notes (MSEventNotesQuery) in the database the event was read from.
sql::ResultSet ReadEventNotes(sql::Connection& db, const TEventCardData& data);

// The object's counts (MSAllEventsShowQuery) and its arming state with the state colours
// (MSObjectStatusQuery and the "ObjectColors" row), read again as the lists change.
void ReadEventCounts(sql::Connection& db, TEventCardData& data);
void ReadObjectState(sql::Connection& db, TEventCardData& data);

// The reminder and counts line of the card ("Reminder   OldEvents: 3      NewEvents: 1     "),
// the keys translated by translate.
QString ReminderLine(const TEventCardData& data,
                     const std::function<QString(const QString&)>& translate);
