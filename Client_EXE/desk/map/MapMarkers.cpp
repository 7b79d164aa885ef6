/*
 * Builds the SQL for the map's objects and turns the results into the delimited texts the map page
 * is sent. A markers' statement is run by the caller, MapObjectRows turns its result into rows,
 * and from these come the markers, the list of objects to follow and the query whose result
 * MapTracks formats. Both markers' statements share ObjectColumns and ObjectJoins; each puts its
 * own subquery between them, which must be named "uev" and supply objectdbid, status and priority.
 * Nothing is kept between calls.
 */
#include "MapMarkers.h"

#include "Helpers.h"

namespace {
QString Encoded(const QString& text) {
    return HTMLEncodeText(text, MapTextSpecialChars());
}

// A coordinate with a point as decimal separator, as many digits as it has.
QString Coordinate(const QVariant& value) {
    // QString::number ignores the locale, so 44.5 gives "44.5" on a workstation that writes a
    // decimal comma as well.
    return QString::number(value.toDouble(), 'g', 15);
}

// An object with MainSubInfo 'Yes' is placed at the coordinates of its main object, joined as
// "mob"; its number, name, address and notes remain its own. Notes are cut at 8000 characters by
// the conversion.
const char* const ObjectColumns =
    "SELECT ob.id, uev.status, uev.priority, CASE WHEN ob.MainSubInfo = 'Yes' THEN mob.latitude "
    "ELSE ob.latitude END latitude,  CASE WHEN ob.MainSubInfo = 'Yes' THEN mob.longitude ELSE "
    "ob.longitude END longitude, REPLACE(ob.receivernr + '-' + ob.linenr + '-' + "
    "dbo.Hex(ob.objectid) + '-' + dbo.Hex(ob.subgroup), '_', '?') objectnr, ob.name, "
    "ob.address, CONVERT(varchar(8000), ob.notes) notes";

// Objects without a full position are dropped here, so a held event may give no row at all. For
// MainSubInfo 'Yes' it is the main object's position that must be there.
const char* const ObjectJoins = "LEFT JOIN objects ob ON ob.id = uev.objectdbid\n"
                                "LEFT JOIN objects mob ON mob.id = ob.MainSubId\n"
                                "WHERE (ob.MainSubInfo = 'No' AND ob.latitude IS NOT NULL AND "
                                "ob.longitude IS NOT NULL) OR \n"
                                "      (ob.MainSubInfo = 'Yes' AND mob.latitude IS NOT NULL AND "
                                "mob.longitude IS NOT NULL)\n"
                                "ORDER BY objectnr";
} // namespace

// Grouping gives one row for each object, however many of its events are held. Two events with
// status 1 and 3, received at 10:00 and 10:05, give status 3 and receivedtime 10:00, the time from
// which the object's track is read. The added columns begin with a comma because they continue the
// list in ObjectColumns.
QString HeldEventObjectsSql() {
    return QLatin1String(ObjectColumns) + QStringLiteral(", uev.receivedtime\n") +
           QStringLiteral(", ob.dynamic \n"
                          "FROM\n"
                          "(SELECT ev.objectdbid, MAX(ev.status) status, MAX(rea.priority) "
                          "priority, MIN(ev.receivedtime) receivedtime\n"
                          "FROM events ev\n"
                          "LEFT JOIN reactions rea ON rea.Id = ev.reactionid\n"
                          "WHERE ev.objectdbid IS NOT NULL AND (ev.status = 1 OR ev.status = 3) "
                          "AND ev.lockedby = :userid\n"
                          "GROUP BY ev.objectdbid) uev\n") +
           QLatin1String(ObjectJoins);
}

// Only the event comes from the archive database; its object and reaction are looked up in the
// current one. There is no receivedtime column here, which MapObjectRows allows for.
QString ArchivedEventObjectSql() {
    return QLatin1String(ObjectColumns) +
           QStringLiteral("\n, ob.dynamic \n"
                          "FROM\n"
                          "(SELECT ev.objectdbid, MAX(ev.status) status, MAX(rea.priority) "
                          "priority\n"
                          "FROM nedu_archive.dbo.events ev\n"
                          "LEFT JOIN reactions rea ON rea.Id = ev.reactionid\n"
                          "WHERE ev.objectdbid IS NOT NULL AND ev.id = :eventid\n"
                          "GROUP BY ev.objectdbid) uev\n") +
           QLatin1String(ObjectJoins);
}

QList<TMapObjectRow> MapObjectRows(const sql::ResultSet& rows) {
    QList<TMapObjectRow> objects;
    // Only the held events' statement has this column; for an archived event ReceivedTime stays an
    // invalid date.
    const bool timed = rows.hasColumn(QStringLiteral("receivedtime"));
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto v = [&](const char* column) {
            return rows.value(i, QLatin1String(column));
        };
        TMapObjectRow row;
        row.Id = v("id").toLongLong();
        row.Status = v("status");
        row.Priority = v("priority");
        row.Latitude = v("latitude").toDouble();
        row.Longitude = v("longitude").toDouble();
        row.ObjectNr = v("objectnr").toString();
        row.Name = v("name").toString();
        row.Address = v("address").toString();
        row.Notes = v("notes").toString();
        if (timed)
            row.ReceivedTime = sql::ResultSet::toDateTime(v("receivedtime"));
        const QVariant dynamic = v("dynamic");
        // Both tests are needed: the text "true" converts to the number 0, while a numeric 1 does
        // not read as "true". A null gives false.
        row.Dynamic = dynamic.toString() == QLatin1String("true") || dynamic.toInt() != 0;
        objects << row;
    }
    return objects;
}

QString MapMarkerRecord(const TMapObjectRow& row, const TMapBalloonCaptions& captions) {
    const QString label = Encoded(row.ObjectNr + u' ' + row.Name);
    // The object's texts are encoded on their own here and once more with the whole balloon below,
    // while the line breaks and captions are encoded only once. One decoding therefore leaves the
    // markup plain and the object's texts still encoded.
    const QString balloon = captions.Caption + QStringLiteral(": ") + label +
                            QStringLiteral("<br />") + captions.Address + QStringLiteral(": ") +
                            Encoded(row.Address) + QStringLiteral("<br />") + captions.Notes +
                            QStringLiteral(": ") + Encoded(row.Notes);
    const QString priority =
        row.Priority.isNull() ? QStringLiteral("1") : row.Priority.toString();
    // The order of the fields is the record's format; a change here must be matched by the page
    // that reads it.
    const QStringList fields{label,
                             Coordinate(row.Latitude),
                             Coordinate(row.Longitude),
                             Encoded(balloon),
                             row.Status.toString(),
                             priority,
                             QString::number(row.Id),
                             row.Dynamic ? QStringLiteral("1") : QStringLiteral("0")};
    // The last field gets its ";" too, so the record of a dynamic object with id 12 ends in
    // "12;1;".
    QString record;
    for (const QString& field : fields)
        record += field + u';';
    return record;
}

QString MapMarkers(const QList<TMapObjectRow>& rows, const TMapBalloonCaptions& captions) {
    QStringList records;
    for (const TMapObjectRow& row : rows)
        records << MapMarkerRecord(row, captions);
    // The "|" stands only between records, unlike in MapTracks, where each row ends with one. No
    // rows give an empty text.
    return records.join(u'|');
}

QString TrackedObjectsList(const QList<TMapObjectRow>& rows) {
    // Ids 5 and 12 give ";5;12;". With a separator on both sides, a search for ";5;" cannot hit
    // 15. An empty list gives ";".
    QString list = QStringLiteral(";");
    for (const TMapObjectRow& row : rows)
        list += QString::number(row.Id) + u';';
    return list;
}

// Expects at least one row, each with its ReceivedTime set, so rows of an archived event do not
// fit.
TMapTrackQuery MapTrackQuery(const QList<TMapObjectRow>& rows) {
    TMapTrackQuery query;
    query.Text = QStringLiteral(
        "SELECT object_id, lat, lon, date FROM nedu_archive.dbo.object_coord_history WHERE ");
    for (int i = 0; i < rows.size(); ++i) {
        // The names are numbered by position, not by object id: the second row binds ":object1"
        // and ":since1", and its condition is joined to the first by OR. Each object so keeps its
        // own starting time.
        const QString id = QStringLiteral("object%1").arg(i);
        const QString since = QStringLiteral("since%1").arg(i);
        query.Text += QStringLiteral("%1( object_id = :%2 AND date >= :%3) ")
                          .arg(i == 0 ? QString() : QStringLiteral(" OR "), id, since);
        query.Params.insert(id, rows[i].Id);
        query.Params.insert(since, rows[i].ReceivedTime);
    }
    query.Text += QStringLiteral("\nORDER BY object_id, date");
    return query;
}

QString MapTracks(const sql::ResultSet& rows) {
    QString tracks;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QDateTime date = sql::ResultSet::toDateTime(rows.value(i, QStringLiteral("date")));
        // The statement sorts by object and then by date, so the points of one object stand
        // together, oldest first.
        tracks += rows.value(i, QStringLiteral("object_id")).toString() + u';' +
                  Coordinate(rows.value(i, QStringLiteral("lat"))) + u';' +
                  Coordinate(rows.value(i, QStringLiteral("lon"))) + u';' +
                  date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'|';
    }
    return tracks;
}
