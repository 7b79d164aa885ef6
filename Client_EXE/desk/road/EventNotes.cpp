/*
 * Writes event notes and reads note and message templates over a connection the caller supplies,
 * and fills the "%s" markers of translated texts. The functions share no state and catch nothing,
 * so a database exception reaches the caller.
 */
#include "EventNotes.h"

#include "sql/Connection.h"

void InsertEventNote(sql::Connection& db, const TEventNote& note) {
    QStringList columns = {QStringLiteral("eventid"), QStringLiteral("objectid"),
                           QStringLiteral("note"), QStringLiteral("UserName")};
    sql::Params params = {{QStringLiteral("eventid"), note.EventId},
                          {QStringLiteral("objectid"), note.ObjectId},
                          {QStringLiteral("note"), note.Text.left(NoteMaxLength)},
                          {QStringLiteral("UserName"), note.UserName}};
    // A null type or ref is left out of the statement altogether, so that the column default
    // applies instead of an explicit NULL. With type 25 and no ref the statement names five
    // columns, ending in type.
    for (const auto& [name, value] : {std::pair{QStringLiteral("type"), note.Type},
                                      std::pair{QStringLiteral("ref"), note.Ref}}) {
        if (value.isNull())
            continue;
        columns << name;
        params.insert(name, value);
    }
    // The placeholders are built from the column list itself, which keeps names and values in the
    // same order.
    QStringList values;
    for (const QString& c : std::as_const(columns))
        values << u':' + c;
    db.exec(QStringLiteral("INSERT INTO eventsnotes (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            params, {}, QStringLiteral("MSEventsNotesInsertQuery"));
}

sql::ResultSet ReadNoteTemplates(sql::Connection& db) {
    return db.queryFirst(QStringLiteral("SELECT * FROM notesexamples WHERE note NOT LIKE ':%:%' "
                                        "ORDER BY [position]"),
                         {}, {}, QStringLiteral("MSNotesExamplesQuery"));
}

QString MessageTemplateName(sql::Connection& db, qint64 eventDescId, bool email) {
    const sql::ResultSet rs = db.queryFirst(
        email ? QStringLiteral("SELECT m.Name FROM SMSMessages m JOIN eventsdescription d "
                               "ON d.eMailId = m.ID WHERE d.Id = :id")
              : QStringLiteral("SELECT m.Name FROM SMSMessages m JOIN eventsdescription d "
                               "ON d.SMSid = m.ID WHERE d.Id = :id"),
        {{QStringLiteral("id"), eventDescId}}, {}, QStringLiteral("MSTmpQuery"));
    return rs.value(0, 0).toString();
}

sql::ResultSet ReadSMSTemplates(sql::Connection& db) {
    return db.queryFirst(QStringLiteral("SELECT * FROM smsmessages"), {}, {},
                         QStringLiteral("smsExamplesQuery"));
}

QString FormatText(QString text, const QStringList& arguments) {
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        // Arguments without a marker are dropped, and markers without an argument stay in the
        // text.
        if (at < 0)
            break;
        text.replace(at, 2, argument);
        // The search goes on behind the inserted text, so a "%s" within an argument is kept: "%s
        // to %s" with "A%s" and "B" gives "A%s to B".
        from = at + argument.size();
    }
    return text;
}
