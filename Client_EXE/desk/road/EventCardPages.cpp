/*
 * Reads the history, contacts, pictures and notes that belong to an event's object from SQL
 * Server, and builds a text hint of its current events. The functions run on the caller's
 * connection, share no state and may be called in any order. Their keys come from TEventCardData,
 * except in LoadHistoryNotes, which takes the id of one event. Current rows lie in nedu and older
 * ones in two archive databases, so the statements name the database where it matters. Nothing is
 * caught here: an exception from a query reaches the caller.
 */
#include "EventCardPages.h"

#include "sql/Connection.h"

namespace {

// The value passes through a 64-bit integer, so the result is digits with at most a minus sign: 17
// gives "17", while a null or a text such as "12a" gives "0".
QString Number(const TEventCardData& data, const char* field) {
    return QString::number(data.Event.value(QLatin1String(field)).toLongLong());
}

// Notes of an event in one database, counted or listed.
QString NotesIn(const char* database) {
    // A database name cannot be bound as a parameter, so it is put into the text and must come
    // from a fixed list, as in LoadHistoryNotes. The event id stays a bound parameter.
    return QStringLiteral("SELECT notetime, UserName, note FROM %1.dbo.eventsnotes WHERE eventid = "
                          ":id")
        .arg(QLatin1String(database));
}

} // namespace

// Macros are pasted in as text, so the word and the relation id bring their own quotes. For
// relation id 42, viewAll gives '42' and otherwise '0'.
sql::ResultSet LoadHistory(sql::Connection& db, const TEventCardData& data, bool showRepeated,
                           bool viewAll) {
    // The function takes its arguments as text in the statement: numbers and fixed words only.
    const sql::Macros macros = {
        {QStringLiteral("count"), QStringLiteral("50")},
        {QStringLiteral("receivernr"), Number(data, "receivernr_")},
        {QStringLiteral("linenr"), Number(data, "linenr_")},
        {QStringLiteral("objectnr"), Number(data, "objectnr_")},
        {QStringLiteral("groupnr"), Number(data, "groupnr_")},
        {QStringLiteral("repeated"),
         showRepeated ? QStringLiteral("'Yes'") : QStringLiteral("'No'")},
        {QStringLiteral("relationid"),
         QStringLiteral("'%1'").arg(viewAll ? Number(data, "relationid_") : QStringLiteral("0"))}};
    // hasnotes adds the counts of three databases, so 0, 2 and 0 give 2. The left join keeps
    // events whose retranslator is unknown, and the id settles the order of events received at the
    // same time.
    return db.queryFirst(
        QStringLiteral(
            "SELECT h.id AS ID, h.receivedtime, rt.name AS retranslatorname, h.receivedlevel, "
            "h.retranslatorlevel, h.clasificator + ' ' + h.eventcode + ' ' + h.zonenumber AS "
            "eventcode, h.eventname, h.status, h.repeated, "
            "(SELECT COUNT(*) FROM nedu.dbo.eventsnotes n WHERE n.eventid = h.id) + "
            "(SELECT COUNT(*) FROM nedu_archive.dbo.eventsnotes n WHERE n.eventid = h.id) + "
            "(SELECT COUNT(*) FROM nedu_archive_prev.dbo.eventsnotes n WHERE n.eventid = h.id) "
            "AS hasnotes "
            "FROM dbo.EventsHistory(&count, &receivernr, &linenr, &objectnr, &groupnr, "
            "&repeated, &relationid) h "
            "LEFT JOIN nedu.dbo.retranslators rt ON rt.nr = h.retranslator "
            "ORDER BY h.receivedtime DESC, h.id DESC"),
        {}, macros, QStringLiteral("MSHistoryQuery"));
}

sql::ResultSet LoadHistoryNotes(sql::Connection& db, qint64 eventId) {
    // The first database that holds notes of the event gives them.
    for (const char* database : {"nedu", "nedu_archive", "nedu_archive_prev"}) {
        sql::ResultSet notes = db.queryFirst(
            NotesIn(database) + QStringLiteral(" ORDER BY notetime"),
            {{QStringLiteral("id"), eventId}}, {}, QStringLiteral("MSHistoryNotesQuery"));
        if (!notes.isEmpty())
            return notes;
    }
    // The empty result still carries the three column names of the query, so a caller finds the
    // same columns with or without notes.
    sql::ResultSet none;
    none.columns = {QStringLiteral("notetime"), QStringLiteral("UserName"), QStringLiteral("note")};
    return none;
}

// The persons and the opening schedule are redirected to the main subgroup by separate flags, and
// each falls back to the object itself when MainSubId is null. Vacation dates are compared as
// yyyy-mm-dd text, which sorts like dates and drops the time, so both end days count. A vacation
// from the 10th to the 12th still hides the person on the 12th; one from the 10th without an end
// hides him from then on.
sql::ResultSet LoadContacts(sql::Connection& db, const TEventCardData& data) {
    // A vacation with neither start nor end is no vacation; one missing side stays open.
    return db.queryFirst(
        QStringLiteral(
            "SELECT cp.*, cp.name AS FullName, cp.phone AS phone1, "
            "ow.OpenCloseSeekState AS OpenCloseSeekState_, "
            "cp.ShowAtWorkTimeOnly AS ShowAtWorkTimeOnly_, ow.Id AS TargetObjectForWorkTime_ "
            "FROM nedu.dbo.objects ob "
            "JOIN nedu.dbo.objects ow ON ow.Id = CASE WHEN ob.MainSubOpenClose = 'Yes' THEN "
            "ISNULL(ob.MainSubId, ob.Id) ELSE ob.Id END "
            "JOIN nedu.dbo.corresppersons cp ON cp.objectid = CASE WHEN ob.MainSubPersons = "
            "'Yes' THEN ISNULL(ob.MainSubId, ob.Id) ELSE ob.Id END "
            "WHERE ob.Id = :objectid_ AND NOT ((cp.onvacationfrom IS NOT NULL OR "
            "cp.onvacationto IS NOT NULL) "
            "AND (cp.onvacationfrom IS NULL OR CONVERT(VARCHAR(10), cp.onvacationfrom, 120) <= "
            "CONVERT(VARCHAR(10), GETDATE(), 120)) "
            "AND (cp.onvacationto IS NULL OR CONVERT(VARCHAR(10), cp.onvacationto, 120) >= "
            "CONVERT(VARCHAR(10), GETDATE(), 120))) "
            "ORDER BY cp.position, cp.id"),
        {{QStringLiteral("objectid_"), data.ObjectId()}}, {}, QStringLiteral("MSContactsQuery"));
}

sql::ResultSet LoadImages(sql::Connection& db, const TEventCardData& data) {
    return db.queryFirst(QStringLiteral("SELECT * FROM objectimages WHERE objectid = :id"),
                         {{QStringLiteral("id"), data.SharedObjectId("MainSubSchemes_")}}, {},
                         QStringLiteral("MSObjectImagesQuery"));
}

QByteArray LoadNotesText(sql::Connection& db, const TEventCardData& data) {
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT NotesText FROM nedu.dbo.objects WHERE Id = :id"),
                      {{QStringLiteral("id"), data.SharedObjectId("MainSubMoreNotes_")}}, {},
                      QStringLiteral("MSTmpQuery"));
    // Bytes are returned untouched, since converting them through a string could alter them; text
    // becomes UTF-8, and a null gives an empty array.
    const QVariant value = rs.value(0, 0);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                   : value.toString().toUtf8();
}

// Each archive yields its newest 50 notes, which is enough: no note beyond those could be among
// the newest 50 of both. At most 100 rows are then sorted and cut to 50. The event codes that
// count come from the variables row without a login.
sql::ResultSet LoadObjectNotes(sql::Connection& db, const TEventCardData& data) {
    const QString part = QStringLiteral(
        "SELECT * FROM (SELECT TOP 50 n.notetime, n.UserName, n.note FROM %1.dbo.eventsnotes n "
        "JOIN %1.dbo.events e ON e.id = n.eventid "
        "JOIN nedu.dbo.variables v ON v.title = 'objectnoteevent' AND ISNULL(v.login, '') = '' "
        "AND e.clasificator = v.val1 AND e.eventcode = v.val2 AND e.zonenumber = v.val3 "
        "WHERE n.objectid = :%2 AND n.note IS NOT NULL ORDER BY n.notetime DESC) %1_notes");
    // Both parameters carry the same object id under two names, so each name occurs once in the
    // combined statement.
    return db.queryFirst(
        QStringLiteral("SELECT TOP 50 * FROM (%1 UNION ALL %2) notes ORDER BY "
                       "notetime DESC")
            .arg(part.arg(QStringLiteral("nedu_archive"), QStringLiteral("obid")),
                 part.arg(QStringLiteral("nedu_archive_prev"), QStringLiteral("obid_prev"))),
        {{QStringLiteral("obid"), data.ObjectId()}, {QStringLiteral("obid_prev"), data.ObjectId()}},
        {}, QStringLiteral("MSObjectNotesQuery"));
}

QString ObjectEventsHint(sql::Connection& db, const TEventCardData& data) {
    const QString select = QStringLiteral(
        "SELECT CASE WHEN status = 0 THEN 'N' ELSE 'P' END AS state, clasificator + ' ' + "
        "eventcode + ' ' + zonenumber AS eventcode, eventname, CONVERT(VARCHAR(19), "
        "receivedtime, 120) AS time FROM nedu.dbo.events WHERE ");
    const QString order = QStringLiteral(" ORDER BY receivedtime DESC, id DESC");
    // An event without a stored object has no id to search by. It is matched by receiver, line and
    // object number instead, and only among events that have no object id either.
    const sql::ResultSet rows =
        data.ObjectId() > 0
            ? db.queryFirst(select + QStringLiteral("objectdbid = :obid") + order,
                            {{QStringLiteral("obid"), data.ObjectId()}}, {},
                            QStringLiteral("MSEventHistoryQuery"))
            : db.queryFirst(
                  select +
                      QStringLiteral("objectdbid IS NULL AND receivernr = :re AND "
                                     "linenr = :ln AND objectnr = :ob") +
                      order,
                  {{QStringLiteral("re"), data.Event.value(QStringLiteral("receivernr_"))},
                   {QStringLiteral("ln"), data.Event.value(QStringLiteral("linenr_"))},
                   {QStringLiteral("ob"), data.Event.value(QStringLiteral("objectnr_"))}},
                  {}, QStringLiteral("MSEventHistoryQuery"));
    QStringList lines;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList parts;
        // Columns are read by position, so the select must keep exactly these four in this order.
        // A null leaves an empty part between its spaces.
        for (int c = 0; c < 4; ++c)
            parts << rows.value(r, c).toString();
        lines << parts.join(u' ');
    }
    return lines.join(QStringLiteral("\r\n"));
}
