#pragma once

#include "sql/ResultSet.h"

#include <functional>

#include <QString>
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

    bool IsEmpty() const { return Event.isEmpty(); }
    QString Field(const char* name) const { return Event.value(QLatin1String(name)).toString(); }
};

// Reads everything the card shows; throws sql::Error on a database failure and
// std::invalid_argument for a prefix other than the two databases.
TEventCardData PrepareEventData(sql::Connection& db, const QString& eventId, const QString& prefix);

// The reminder and counts line of the card ("Reminder   OldEvents: 3      NewEvents: 1     "),
// the keys translated by translate.
QString ReminderLine(const TEventCardData& data,
                     const std::function<QString(const QString&)>& translate);
