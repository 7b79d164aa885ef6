/*
 * Reads what the event card shows from SQL Server into one TEventCardData. PrepareEventData runs
 * the main query first and copies its row into the Event map. The later reads take the event id,
 * object id and repeated value from that map, so they cannot run before it is filled. Notes,
 * counts and object state have their own functions, which work on an already filled structure and
 * can be called again to refresh just that part. The database prefix is put into the SQL text
 * itself, so it is compared with the two known values before use.
 */
#include "EventCardData.h"

#include "EventNotes.h"
#include "SQLHelpers.h"

#include "sql/Connection.h"

#include <QDateTime>

#include <stdexcept>

namespace {

// MSMainEventQuery: the event joined with its object; the main subgroup's data where the
// object's MainSubInfo says so, its arming flag where MainSubEvents says so. Station settings
// come along as fields: each is the global row's value, or NULL when the setting is off.
const QString MainEventSql =
    QStringLiteral(R"sql(SELECT ev.id AS id_, ev.status AS status_, ev.action,
    dbo.Hex(ev.receivernr) + ' - ' + dbo.Hex(ev.linenr) + ' - ' + dbo.Hex(ev.objectnr) + ' - ' + dbo.Hex(ev.groupnr) AS objectnr,
    dbo.Hex(ev.receivernr) + ' - ' + dbo.Hex(ev.linenr) + ' - ' + dbo.Hex(ev.objectnr) AS objectnr_no_sub_,
    ISNULL(ob.name, ev.ObjectName) AS objectname, ob.Id AS objectid_, ob.groupid AS objgroup,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.address ELSE ob.address END AS address,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.contract ELSE ob.contract END AS contract,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.contract2 ELSE ob.contract2 END AS contract2,
    CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.phone ELSE ob.phone END AS phone,
    CAST(CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.notes ELSE ob.notes END AS VARCHAR(8000)) AS notes,
    de.name AS destination, ci.name AS city, ci.id AS CityID, rg.name AS region,
    ev.groupnr AS subgroup, ev.clasificator + ' ' + ev.eventcode + ' ' + ev.zonenumber AS eventcode,
    ev.eventname, ev.eventsource AS eventsource_, ev.eventdescid,
    ISNULL(re.color, 0) AS color_, ISNULL(re.backgroundcolor, 16777215) AS backgroundcolor_,
    re.name AS reactionname, re.sound AS sound_, ev.playsound AS playsound_,
    ev.Reminder, ev.Remind, ev.RemindInHours, ev.RemindInMinutes, ev.RemindAtTime AS remindatdatetime_,
    CONVERT(VARCHAR(10), ev.RemindAtTime, 120) AS remindatdate_,
    CONVERT(VARCHAR(8), ev.RemindAtTime, 108) AS remindattime_,
    ev.receivernr AS receivernr_, ev.linenr AS linenr_, ev.objectnr AS objectnr_, ev.groupnr AS groupnr_,
    ev.repeated AS repeated_, ev.relationid AS relationid_, ev.zonenumber AS zonenr_,
    ob.latitude, ob.longitude, ISNULL(ob.MainSubId, ob.Id) AS MainSubId,
    CASE WHEN ob.MainSubEvents = 'Yes' THEN ms.reacttoeachevent ELSE ob.reacttoeachevent END AS protectionState,
    ob.MainSubPersons AS MainSubPersons_, ob.MainSubSchemes AS MainSubSchemes_,
    ob.MainSubMoreNotes AS MainSubMoreNotes_, ob.MainSubOpenClose AS MainSubOpenClose_,
    ed.SendSMS AS SendSMS_, ed.SendMail AS SendMail_, ed.SMSsender,
    CAST(NULL AS VARCHAR(255)) AS frontelRef,
    (SELECT tn.name + '; ' FROM nedu.dbo.objecttypes ot JOIN nedu.dbo.objecttypenames tn ON tn.id = ot.typeid
        WHERE ot.objectid = ob.Id FOR XML PATH('')) AS objectType_,
    (SELECT TOP 1 v.val1 FROM nedu.dbo.variables v WHERE v.title = 'showRepeatedCheckBoxOverride'
        AND ISNULL(v.login, '') = '' AND v.text = 'Yes') AS repeatedOverride_,
    (SELECT TOP 1 v.text FROM nedu.dbo.variables v WHERE v.title = 'autoSendSMSforNewEvents'
        AND ISNULL(v.login, '') = '' AND v.text = 'Yes') AS autoSendSMS_,
    (SELECT TOP 1 v.text FROM nedu.dbo.variables v WHERE v.title = 'autoSendeMailforNewEvents'
        AND ISNULL(v.login, '') = '' AND v.text = 'Yes') AS autoSendMail_,
    (SELECT TOP 1 v.text FROM nedu.dbo.variables v WHERE v.title = 'driverleftzoneevent'
        AND ISNULL(v.login, '') = '') AS leftZoneEvent_,
    (SELECT TOP 1 v.text FROM nedu.dbo.variables v WHERE v.title = 'driverreturntimeoutevent'
        AND ISNULL(v.login, '') = '') AS didNotReturnEvent_,
    (SELECT TOP 1 v.val2 FROM nedu.dbo.variables v WHERE v.title = 'eMailGeneral'
        AND ISNULL(v.login, '') = '' AND v.val1 = 'Yes') AS EmailEnabled
FROM &eventsdb ev
LEFT JOIN nedu.dbo.objects ob ON ob.Id = ev.objectdbid
LEFT JOIN nedu.dbo.objects ms ON ms.Id = ob.MainSubId
LEFT JOIN nedu.dbo.destinations de ON de.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.destination ELSE ob.destination END
LEFT JOIN nedu.dbo.cities ci ON ci.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.city ELSE ob.city END
LEFT JOIN nedu.dbo.regions rg ON rg.id = CASE WHEN ob.MainSubInfo = 'Yes' THEN ms.region ELSE ob.region END
LEFT JOIN nedu.dbo.reactions re ON re.id = ev.reactionid
LEFT JOIN nedu.dbo.eventsdescription ed ON ed.Id = ev.eventdescid
WHERE ev.id = :id)sql");

// The table name is substituted as text because a bound parameter cannot stand for a table; the
// event id stays a parameter.
const QString NotesSql = QStringLiteral("SELECT * FROM &eventsnotesdb WHERE eventid = :id");

// MSAllEventsShowQuery: the object's archived events of the last "AllEventsShowTime" minutes
// and its current events, both with the event's repeated value.
const QString CountsSql = QStringLiteral(R"sql(SELECT
    (SELECT COUNT(*) FROM nedu_archive.dbo.events a WHERE a.objectdbid = :archive_id
        AND a.repeated = :archive_repeated AND a.receivedtime >= :since) AS archivecount,
    (SELECT COUNT(*) FROM nedu.dbo.events w WHERE w.objectdbid = :work_id
        AND w.repeated = :work_repeated) AS currentcount)sql");

// The start of the counted archive window: the database server's time less "AllEventsShowTime"
// minutes (60 when the row is missing or holds no number).
QDateTime CountsSince(sql::Connection& db) {
    // The time and the setting come in one row. Taking the time from the server keeps the window
    // right when the workstation's clock is wrong.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT GETDATE(), (SELECT TOP 1 val1 FROM nedu.dbo.variables WHERE title = "
                       "'AllEventsShowTime')"));
    // The setting is stored as text, so it is converted by hand: "90" gives 90 minutes, while
    // NULL, "abc" and "-5" fall back to 60. "0" is accepted and makes the window start at the
    // present moment.
    bool ok = false;
    int minutes = rs.value(0, 1).toString().trimmed().toInt(&ok);
    if (!ok || minutes < 0)
        minutes = 60;
    // Minutes become negative seconds, in 64 bits so that a large setting does not overflow: 60
    // minutes give -3600.
    return sql::ResultSet::toDateTime(rs.value(0, 0)).addSecs(-60LL * minutes);
}

// Gives -1 for NULL or for text that is not a number; the card reads a negative colour as "none
// set" and keeps its own background.
int ColorValue(const QVariant& value) {
    bool ok = false;
    const int color = value.toString().trimmed().toInt(&ok);
    return ok ? color : -1;
}

} // namespace

// A NULL or absent field converts to 0, so an event without object, or an empty card, needs no
// separate check here.
qint64 TEventCardData::ObjectId() const {
    return Event.value(QStringLiteral("objectid_")).toLongLong();
}

// mainSubFlag names a column of the main query, such as "MainSubPersons_". The query already
// replaces a NULL MainSubId by the object's own id; the test for a positive number covers the
// remaining values, and the object itself is used then.
qint64 TEventCardData::SharedObjectId(const char* mainSubFlag) const {
    if (Field(mainSubFlag) == QLatin1String("Yes")) {
        const qint64 main = Event.value(QStringLiteral("MainSubId")).toLongLong();
        if (main > 0)
            return main;
    }
    return ObjectId();
}

// Two ways lead to the template list. The event's code may equal one of the two configured codes,
// compared as the whole "class code zone" text. Or the stored action is 10 or more, the range the
// card gives to templates, so a saved choice still finds its list after the settings change. The
// test for an empty code matters because a setting that is off also reads as empty and would
// match.
bool TEventCardData::UsesActionTemplates() const {
    const QString code = Field("eventcode");
    const QVariant action = Event.value(QStringLiteral("action"));
    return (!code.isEmpty() &&
            (Field("leftZoneEvent_") == code || Field("didNotReturnEvent_") == code)) ||
           (!action.isNull() && action.toInt() >= 10);
}

// An id that is not a number and an event that is not found both return a structure with only
// Archived and Prefix set. No exception marks these cases, so callers test IsEmpty().
TEventCardData PrepareEventData(sql::Connection& db, const QString& eventId,
                                const QString& prefix) {
    // The check comes before the first query because the prefix becomes part of the SQL text.
    if (prefix != QLatin1String("nedu.dbo.") && prefix != QLatin1String("nedu_archive.dbo."))
        throw std::invalid_argument("unknown event database prefix");
    bool ok = false;
    const qint64 id = eventId.trimmed().toLongLong(&ok);
    TEventCardData data;
    data.Archived = prefix == QLatin1String("nedu_archive.dbo.");
    data.Prefix = prefix;
    if (!ok)
        return data;
    const sql::Params key = {{QStringLiteral("id"), id}};
    const sql::ResultSet main =
        db.queryFirst(MainEventSql, key, {{QStringLiteral("eventsdb"), prefix + "events"}},
                      QStringLiteral("MSMainEventQuery"));
    if (main.rowCount() == 0)
        return data;
    // The column aliases of the main query become the map's keys, and lookups are case-sensitive.
    // An alias renamed in the SQL but not in the code raises no error: the field just reads as
    // empty.
    for (int c = 0; c < main.columns.size(); ++c)
        data.Event.insert(main.columns.at(c), main.value(0, c));
    // From here on each read depends on the Event map: the notes use id_, the counts use objectid_
    // and repeated_, the state uses objectid_.
    data.Notes = ReadEventNotes(db, data);
    data.NoteTemplates = ReadNoteTemplates(db);
    ReadObjectState(db, data);
    ReadEventCounts(db, data);
    // The description's flag is tested first, so the contacts are looked up only when it is "Yes".
    data.HasSMSRecipient = data.Field("SendSMS_") == QLatin1String("Yes") &&
                           EventHasSMSRecipient(QString::number(id), &db);
    // The LIKE pattern only requires a leading colon and a second one somewhere later. Whether a
    // number stands between them is checked when the card fills its action list.
    if (data.UsesActionTemplates()) {
        const sql::ResultSet templates = db.queryFirst(
            QStringLiteral(
                "SELECT * FROM notesexamples WHERE note LIKE ':%:%' ORDER BY [position]"),
            {}, {}, QStringLiteral("MSTmpQuery"));
        for (int r = 0; r < templates.rowCount(); ++r)
            data.ActionTemplates << templates.value(r, QStringLiteral("note")).toString();
    }
    return data;
}

// Checks the prefix again because it can be called with a structure that PrepareEventData did not
// fill; a default one has an empty prefix and throws.
sql::ResultSet ReadEventNotes(sql::Connection& db, const TEventCardData& data) {
    if (data.Prefix != QLatin1String("nedu.dbo.") &&
        data.Prefix != QLatin1String("nedu_archive.dbo."))
        throw std::invalid_argument("unknown event database prefix");
    return db.queryFirst(NotesSql,
                         {{QStringLiteral("id"), data.Event.value(QStringLiteral("id_"))}},
                         {{QStringLiteral("eventsnotesdb"), data.Prefix + "eventsnotes"}},
                         QStringLiteral("MSEventNotesQuery"));
}

// Both subselects need the same object and repeated value, so each is bound twice under its own
// name. CountsSince runs a query of its own while the parameters are gathered, so one refresh
// costs two round trips. A NULL repeated value equals nothing in SQL and gives two zero counts.
void ReadEventCounts(sql::Connection& db, TEventCardData& data) {
    const QVariant object = data.ObjectId();
    const QVariant repeated = data.Event.value(QStringLiteral("repeated_"));
    const sql::ResultSet counts = db.queryFirst(CountsSql,
                                                {{QStringLiteral("archive_id"), object},
                                                 {QStringLiteral("archive_repeated"), repeated},
                                                 {QStringLiteral("since"), CountsSince(db)},
                                                 {QStringLiteral("work_id"), object},
                                                 {QStringLiteral("work_repeated"), repeated}},
                                                {}, QStringLiteral("MSAllEventsShowQuery"));
    data.ArchiveCount = counts.value(0, 0).toInt();
    data.CurrentCount = counts.value(0, 1).toInt();
}

// With no object the id is 0; when no row is found the state becomes a null QVariant, which the
// card shows as the unknown state.
void ReadObjectState(sql::Connection& db, TEventCardData& data) {
    const sql::ResultSet state = db.queryFirst(
        QStringLiteral("SELECT objectstate AS reactiontype FROM nedu.dbo.objects "
                       "WHERE Id = :id"),
        {{QStringLiteral("id"), data.ObjectId()}}, {}, QStringLiteral("MSObjectStatusQuery"));
    data.ObjectState = state.isEmpty() ? QVariant() : state.value(0, 0);
    // The names are joined with LEFT JOIN, and a missing names row has a NULL login, which ISNULL
    // turns into ''. The colours therefore still come back when no names are stored.
    const sql::ResultSet colors = db.queryFirst(
        QStringLiteral("SELECT c.val1, c.val2, c.val3, n.val1 AS NameOpen, n.val2 AS NameClose, "
                       "n.val3 AS NameUnknown FROM nedu.dbo.variables c LEFT JOIN "
                       "nedu.dbo.variables n ON n.title = 'ObjectColorsNames' "
                       "WHERE c.title = 'ObjectColors' AND ISNULL(c.login, '') = '' "
                       "AND ISNULL(n.login, '') = ''"),
        {}, {}, QStringLiteral("MSTmpQuery"));
    data.ColorOpen = ColorValue(colors.value(0, 0));
    data.ColorClose = ColorValue(colors.value(0, 1));
    data.ColorUnknown = ColorValue(colors.value(0, 2));
    data.NameOpen = colors.value(0, 3).toString();
    data.NameClose = colors.value(0, 4).toString();
    data.NameUnknown = colors.value(0, 5).toString();
}

// The counts are written even when they are zero, so the line is never empty; only the reminder
// word depends on the event.
QString ReminderLine(const TEventCardData& data,
                     const std::function<QString(const QString&)>& translate) {
    QString line;
    if (data.Field("Reminder") == QLatin1String("Yes"))
        line += translate(QStringLiteral("Reminder")) + QStringLiteral("   ");
    line += translate(QStringLiteral("OldEvents")) + QStringLiteral(": ") +
            QString::number(data.ArchiveCount) + QString(6, u' ');
    line += translate(QStringLiteral("NewEvents")) + QStringLiteral(": ") +
            QString::number(data.CurrentCount) + QString(5, u' ');
    return line;
}
