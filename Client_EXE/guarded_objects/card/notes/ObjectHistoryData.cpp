/*
 * Reads the object's notes and its event history, and composes the hint of a history cell.
 * LoadObjectHistory and LoadObjectHistoryNotes pass the same filter to the same server function,
 * so the notes fit the events listed. HistoryHint then matches them to a row by event id, without
 * another query. The database names are put into the SQL text because a bound parameter cannot
 * name a database.
 */
#include "ObjectHistoryData.h"

#include "sql/Connection.h"

#include <QFontMetrics>

#include <algorithm>
#include <QStringList>

namespace {

// The three databases an event's notes can be in: the main one until the event is moved,
// then the archive, then the previous archive.
const char* const NoteDatabases[] = {"nedu", "nedu_archive", "nedu_archive_prev"};

// The names here must match the placeholders in HistoryFunction, which both history queries use.
sql::Params FilterParams(const THistoryFilter& filter) {
    return {{QStringLiteral("objectdbid"), filter.ObjectId},
            {QStringLiteral("repeated"),
             filter.Repeated ? QStringLiteral("Yes") : QStringLiteral("No")},
            // No relation matches nothing: a 0 would take in every event that carries 0.
            {QStringLiteral("relationid"),
             filter.RelationId > 0 ? QVariant(filter.RelationId) : QVariant()}};
}

// Both queries refer to the alias h and append their JOIN directly, so the closing space must
// stay.
const QString HistoryFunction = QStringLiteral(
    "dbo.EventsHistoryByDBId(50, :objectdbid, :repeated, :relationid) h ");

} // namespace

QString HistoryDateTimeText(const QVariant& value) {
    if (value.isNull())
        return {};
    const QDateTime time = sql::ResultSet::toDateTime(value);
    // A value that does not read as a date is shown as it came.
    return time.isValid() ? time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) : value.toString();
}

sql::ResultSet LoadObjectNotes(sql::Connection& db, qint64 objectId) {
    // Each database gives its newest notes through its own index before the three are merged.
    const QString part = QStringLiteral(
        "SELECT * FROM (SELECT TOP 50 n.notetime, n.UserName, n.note FROM %1.dbo.eventsnotes n "
        "JOIN %1.dbo.events e ON e.id = n.eventid "
        "JOIN nedu.dbo.variables v ON v.title = 'objectnoteevent' AND ISNULL(v.login, '') = '' "
        "AND e.clasificator = v.val1 AND e.eventcode = v.val2 AND e.zonenumber = v.val3 "
        "WHERE n.objectid = :obid AND n.note IS NOT NULL ORDER BY n.notetime DESC) %1_notes");
    QStringList parts;
    // arg fills each %1, so every part also gets an alias of its own, such as nedu_archive_notes.
    for (const char* database : NoteDatabases)
        parts << part.arg(QLatin1String(database));
    // Up to 150 rows meet here, 50 from each database. The newest 50 of all must be among them, so
    // the outer TOP 50 loses none.
    return db.queryFirst(QStringLiteral("SELECT TOP 50 * FROM (%1) notes ORDER BY notetime DESC")
                             .arg(parts.join(QStringLiteral(" UNION ALL "))),
                         {{QStringLiteral("obid"), objectId}}, {},
                         QStringLiteral("MSObjectNotesQuery"));
}

sql::ResultSet LoadObjectHistory(sql::Connection& db, const THistoryFilter& filter) {
    // EXISTS rather than a join keeps an event with several notes to one row of the list.
    QStringList hasNotes;
    for (const char* database : NoteDatabases)
        hasNotes << QStringLiteral("EXISTS (SELECT 1 FROM %1.dbo.eventsnotes n WHERE n.eventid = "
                                   "h.id)")
                        .arg(QLatin1String(database));
    // Styles 102 and 108 give year-first text of fixed width, as in "2026.01.02     10:00:00", so
    // sorting receivedtime as text also sorts it by time.
    return db.queryFirst(
        QStringLiteral(
            "SELECT CONVERT(VARCHAR(10), h.receivedtime, 102) AS receiveddate, "
            "CONVERT(VARCHAR(10), h.receivedtime, 102) + '     ' + "
            "CONVERT(VARCHAR(8), h.receivedtime, 108) AS receivedtime, "
            "h.receivedtime AS receivedtime2, "
            "h.clasificator + ' ' + h.eventcode + ' ' + h.zonenumber AS eventcode, "
            "h.eventname, h.reactedtime, dbo.Hex(h.receivedlevel) AS receivedlevel, "
            "dbo.Hex(h.retranslatorlevel) AS retranslatorlevel, dbo.Hex(h.groupnr) AS groupnr, "
            "CASE WHEN ISNULL(rt.name, '') = '' THEN dbo.Hex(h.retranslator) ELSE rt.name END "
            "AS retranslatorname, h.id AS id_, "
            "CASE WHEN %1 THEN 1 ELSE 0 END AS hasnotes FROM ")
                .arg(hasNotes.join(QStringLiteral(" OR "))) +
            HistoryFunction +
            QStringLiteral("LEFT JOIN nedu.dbo.retranslators rt ON rt.nr = h.retranslator "
                           "ORDER BY h.receivedtime DESC, h.id DESC"),
        FilterParams(filter), {}, QStringLiteral("MSHistoryQuery"));
}

QList<TObjectHistoryNote> LoadObjectHistoryNotes(sql::Connection& db, const THistoryFilter& filter) {
    // Every note of a listed event once, wherever it is kept now.
    QStringList notes;
    for (const char* database : NoteDatabases)
        notes << QStringLiteral("SELECT eventid, notetime, note, UserName FROM %1.dbo.eventsnotes")
                     .arg(QLatin1String(database));
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT h.id AS id, n.notetime, n.note, n.UserName FROM ") +
            HistoryFunction +
            QStringLiteral("JOIN (%1) n ON n.eventid = h.id ORDER BY n.notetime, h.id")
                .arg(notes.join(QStringLiteral(" UNION ALL "))),
        FilterParams(filter), {}, QStringLiteral("MSHistoryNotesQuery"));
    QList<TObjectHistoryNote> list;
    // The columns are read by position and must keep the order of the SELECT: id, time, note,
    // user.
    for (int r = 0; r < rs.rowCount(); ++r)
        list.append({rs.value(r, 0).toLongLong(), HistoryDateTimeText(rs.value(r, 1)),
                     rs.value(r, 2), rs.value(r, 3).toString()});
    return list;
}

QString HistoryHint(const QString& cellText, qint64 eventId, bool allEvents,
                    const QList<TObjectHistoryNote>& notes, const QFontMetrics& metrics) {
    if (eventId <= 0)
        return {};
    const auto ofEvent = [eventId](const TObjectHistoryNote& n) { return n.EventId == eventId; };
    // The row's own event must have a note even when allEvents is set. A note without text counts
    // here but adds no line below, so such an event may give just the cell's text and the dashes.
    if (std::none_of(notes.begin(), notes.end(), ofEvent))
        return {};
    int widest = cellText.isEmpty() ? 0 : metrics.horizontalAdvance(cellText);
    QStringList lines;
    for (const TObjectHistoryNote& note : notes) {
        if ((!allEvents && !ofEvent(note)) || note.Note.isNull())
            continue;
        const QString line = note.Time + u' ' + note.Note.toString() + QStringLiteral(" (") +
                             note.UserName + u')';
        widest = qMax(widest, metrics.horizontalAdvance(line));
        lines << line;
    }
    // The lower limit of 1 guards the division. With a widest line of 100 pixels and a dash of 7,
    // 100 / 7 + 1 makes 15 dashes, 105 pixels, so the rule is never shorter than the text.
    const int dash = qMax(1, metrics.horizontalAdvance(u'-'));
    QString hint;
    if (!cellText.isEmpty())
        hint = cellText + u'\n';
    hint += QString(widest / dash + 1, u'-');
    for (const QString& line : std::as_const(lines))
        hint += u'\n' + line;
    return hint.trimmed();
}
