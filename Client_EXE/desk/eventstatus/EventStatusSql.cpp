/*
 * Builds the scripts that move events and their notes to the archive. Each delete writes the rows
 * it removes into the archive table through OUTPUT INTO, so copying and deleting are one
 * statement. EventsDelete and NotesDelete write one statement each, and Bulk joins them for a key.
 * The public functions build their text on the first call and return the same text after that. The
 * caller supplies :status, :closedby, the key values and the transaction around them.
 */
#include "EventStatusSql.h"

#include <QStringList>

namespace EventStatusSql {
namespace {

// The columns an archived event takes from its live row (reactedby only where the move keeps it).
const QStringList CarriedColumns = {QStringLiteral("id"),
                                    QStringLiteral("receivernr"),
                                    QStringLiteral("linenr"),
                                    QStringLiteral("objectnr"),
                                    QStringLiteral("clasificator"),
                                    QStringLiteral("eventcode"),
                                    QStringLiteral("groupnr"),
                                    QStringLiteral("zonenumber"),
                                    QStringLiteral("receivedtime"),
                                    QStringLiteral("priority"),
                                    QStringLiteral("reactedtime"),
                                    QStringLiteral("receivername"),
                                    QStringLiteral("linename"),
                                    QStringLiteral("retranslator"),
                                    QStringLiteral("receivedlevel"),
                                    QStringLiteral("retranslatorlevel"),
                                    QStringLiteral("reactiontype"),
                                    QStringLiteral("eventsource"),
                                    QStringLiteral("eventname"),
                                    QStringLiteral("reactionid"),
                                    QStringLiteral("repeated"),
                                    QStringLiteral("playsound"),
                                    QStringLiteral("Reminder"),
                                    QStringLiteral("RemindInMinutes"),
                                    QStringLiteral("RemindInHours"),
                                    QStringLiteral("RemindFromTime"),
                                    QStringLiteral("Remind"),
                                    QStringLiteral("RemindAtTime"),
                                    QStringLiteral("ObjectName"),
                                    QStringLiteral("eventdescid"),
                                    QStringLiteral("objectdbid"),
                                    QStringLiteral("relationid"),
                                    QStringLiteral("reactedby"),
                                    QStringLiteral("action"),
                                    QStringLiteral("wasDriverAcquired")};

const QStringList NoteColumns = {
    QStringLiteral("eventid"),  QStringLiteral("objectid"), QStringLiteral("note"),
    QStringLiteral("notetime"), QStringLiteral("UserName"), QStringLiteral("id"),
    QStringLiteral("ref"),      QStringLiteral("type"),     QStringLiteral("extraData")};

// {"id", "note"} gives "deleted.id, deleted.note". The order of the list is kept, which pairs each
// value with its column in the INTO list.
QString Deleted(const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns)
        out << QStringLiteral("deleted.") + c;
    return out.join(QStringLiteral(", "));
}

QString EventsDelete(const QString& where, bool withReactedBy) {
    QStringList columns = CarriedColumns;
    // The name leaves both the OUTPUT and the INTO list, since both are built from this copy; the
    // archived row then gets that column's default.
    if (!withReactedBy)
        columns.removeAll(QStringLiteral("reactedby"));
    // The four values after the carried columns match the INTO list by position: :status to
    // status, 1 to selectable, GETDATE() to addedtoarchivetime, :closedby to closedby.
    return QStringLiteral("DELETE FROM nedu.dbo.events\nOUTPUT ") + Deleted(columns) +
           QStringLiteral(", :status, 1, GETDATE(), :closedby\nINTO nedu_archive.dbo.events (") +
           columns.join(QStringLiteral(", ")) +
           QStringLiteral(", status, selectable, addedtoarchivetime, closedby)\nWHERE ") + where;
}

QString NotesDelete(const QString& where) {
    return QStringLiteral("DELETE FROM nedu.dbo.eventsnotes\nOUTPUT ") + Deleted(NoteColumns) +
           QStringLiteral("\nINTO nedu_archive.dbo.eventsnotes (") +
           NoteColumns.join(QStringLiteral(", ")) + QStringLiteral(")\nWHERE ") + where;
}

QString Bulk(const QString& key, bool withReactedBy) {
    const QString events = QStringLiteral("status = 0 AND ") + key;
    // Notes go first because they are found through the events still in the live table; with the
    // events gone the subquery would be empty and the notes would stay behind. Both statements use
    // the same condition, so they cover the same events.
    return NotesDelete(QStringLiteral("eventid IN (SELECT id FROM nedu.dbo.events WHERE ") +
                       events + QStringLiteral(")")) +
           QStringLiteral("\n") + EventsDelete(events, withReactedBy);
}

} // namespace

QString MoveEvent() {
    // Notes are found by :id itself here, so they can follow the event. There is no test of
    // status, so the event moves from any status.
    static const QString text = EventsDelete(QStringLiteral("id = :id"), true) +
                                QStringLiteral("\n") + NotesDelete(QStringLiteral("eventid = :id"));
    return text;
}

QString MoveByEvent() {
    // The one move that leaves out reactedby.
    static const QString text =
        Bulk(QStringLiteral(
                 "clasificator = :classificator AND eventcode = :event AND zonenumber = :zone"),
             false);
    return text;
}

QString MoveByObjectId() {
    // :id is the value of objectdbid, not an event's id.
    static const QString text = Bulk(QStringLiteral("objectdbid = :id"), true);
    return text;
}

QString MoveByObjectNumber() {
    static const QString text = Bulk(QStringLiteral("linenr = :ln AND receivernr = :rc AND "
                                                    "objectnr = :nr AND groupnr = :gr"),
                                     true);
    return text;
}

} // namespace EventStatusSql
