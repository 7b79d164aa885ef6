/*
 * Reads and writes templates of generated events and converts an event's three-part code to and
 * from text. A template is a row in generatedeventsexamples, its events are rows in
 * generatedevents linked by exampleid, and objects refer to a template through
 * generatedeventsexample. InsertGeneratedTemplate must come before SaveGeneratedTemplate, which
 * only updates the template row. Saving and deleting touch several tables or rows and so run in
 * one transaction each.
 */
#include "GeneratedEvents.h"

#include "GroupableEvents.h"

#include <QRegularExpression>

namespace {

const QString Component = QStringLiteral("MSGeneratedEventsQuery");

// NULL and blank text both come out as an empty string, so callers cannot tell them apart.
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace

// Empty only when all three parts are. Otherwise both separators stay: "E", "130", "001" give "E
// 130 001", while "130" alone gives " 130 ", which ParseGeneratedEventCode rejects.
QString TGeneratedEvent::Code() const {
    if (Class.isEmpty() && Event.isEmpty() && Zone.isEmpty())
        return {};
    return Class + u' ' + Event + u' ' + Zone;
}

// Sets just the three code parts, and on a mismatch leaves the event untouched.
bool ParseGeneratedEventCode(const QString& code, TGeneratedEvent& event) {
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z] [A-Za-z0-9]{3} [A-Za-z0-9]{3}$"));
    if (!form.match(code).hasMatch())
        return false;
    // The pattern fixes the positions, with blanks at 1 and 5: "E 130 001" splits into "E" from 0,
    // "130" from 2 and "001" from 6.
    event.Class = code.mid(0, 1);
    event.Event = code.mid(2, 3);
    event.Zone = code.mid(6, 3);
    return true;
}

// The id as second sort key keeps templates of the same name in a steady order.
QList<TGeneratedTemplate> ReadGeneratedTemplates(sql::Connection& db) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT id, name FROM generatedeventsexamples ORDER BY name, id"), {}, {},
        Component);
    QList<TGeneratedTemplate> list;
    for (int r = 0; r < rs.rowCount(); ++r)
        list << TGeneratedTemplate{rs.value(r, 0).toLongLong(), Text(rs.value(r, 1))};
    return list;
}

// An unknown id and a template without a name both give an empty string.
QString ReadGeneratedTemplateName(sql::Connection& db, qint64 templateId) {
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT name FROM generatedeventsexamples WHERE id = :id"),
                      {{QStringLiteral("id"), templateId}}, {}, Component);
    return rs.isEmpty() ? QString() : Text(rs.value(0, 0));
}

QList<TGeneratedEvent> ReadGeneratedEvents(sql::Connection& db, qint64 templateId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT id, name, classificator, [event], zone FROM generatedevents WHERE "
                       "exampleid = :id ORDER BY id"),
        {{QStringLiteral("id"), templateId}}, {}, Component);
    QList<TGeneratedEvent> events;
    for (int r = 0; r < rs.rowCount(); ++r) {
        TGeneratedEvent e;
        // A stored event uses its database id as its key as well.
        e.Id = e.Key = rs.value(r, 0).toLongLong();
        e.Name = Text(rs.value(r, 1));
        e.Class = Text(rs.value(r, 2));
        e.Event = Text(rs.value(r, 3));
        e.Zone = Text(rs.value(r, 4));
        events << e;
    }
    return events;
}

// The insert and SCOPE_IDENTITY() share one batch, so the id returned is that of this row and not
// of another connection's insert. Names over the limit are cut, not refused.
qint64 InsertGeneratedTemplate(sql::Connection& db, const QString& name) {
    db.exec(QStringLiteral("INSERT INTO generatedeventsexamples (name) VALUES (:name) SET :newId "
                           "= SCOPE_IDENTITY()"),
            {{QStringLiteral("name"), name.left(GeneratedTemplateNameLength)}}, {}, Component);
    return db.outputs().value(QStringLiteral("newId")).toLongLong();
}

int GeneratedTemplateUsers(sql::Connection& db, qint64 templateId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT COUNT(*) FROM objects WHERE generatedeventsexample = :id"),
        {{QStringLiteral("id"), templateId}}, {}, Component);
    return rs.isEmpty() ? 0 : rs.value(0, 0).toInt();
}

// Deletes the removed events, then updates or inserts the rest, and gives new events their ids.
void SaveGeneratedTemplate(sql::Connection& db, TGeneratedTemplateEdit& edit) {
    // New ids go into a copy first. If an exception leaves the transaction, edit still holds the
    // old ids, and a retry inserts those events again instead of updating rows that do not exist.
    QList<TGeneratedEvent> events = edit.Events;
    InOneTransaction(db, Component, [&] {
        db.exec(QStringLiteral("UPDATE generatedeventsexamples SET name = :name WHERE id = :id"),
                {{QStringLiteral("name"), edit.Name.left(GeneratedTemplateNameLength)},
                 {QStringLiteral("id"), edit.Id}},
                {}, Component);
        // The exampleid condition limits the deletion to this template's events, even if the list
        // holds another id.
        for (qint64 deleted : edit.DeletedEventIds)
            db.exec(QStringLiteral("DELETE FROM generatedevents WHERE id = :id AND exampleid = :t"),
                    {{QStringLiteral("id"), deleted}, {QStringLiteral("t"), edit.Id}}, {},
                    Component);
        for (TGeneratedEvent& e : events) {
            sql::Params p{{QStringLiteral("name"), e.Name.left(GeneratedEventNameLength)},
                          {QStringLiteral("cls"), e.Class},
                          {QStringLiteral("event"), e.Event},
                          {QStringLiteral("zone"), e.Zone},
                          {QStringLiteral("t"), edit.Id}};
            // An Id above 0 marks a stored event. One with Id 0 is inserted and, if the database
            // returns 57, carries 57 afterwards, so the next save updates it. The id parameter is
            // added only here because the INSERT has no :id.
            if (e.Id > 0) {
                p.insert(QStringLiteral("id"), e.Id);
                db.exec(QStringLiteral("UPDATE generatedevents SET name = :name, classificator = "
                                       ":cls, [event] = :event, zone = :zone WHERE id = :id AND "
                                       "exampleid = :t"),
                        p, {}, Component);
            } else {
                db.exec(QStringLiteral("INSERT INTO generatedevents (exampleid, classificator, "
                                       "[event], zone, name) VALUES (:t, :cls, :event, :zone, "
                                       ":name) SET :newId = SCOPE_IDENTITY()"),
                        p, {}, Component);
                e.Id = db.outputs().value(QStringLiteral("newId")).toLongLong();
            }
        }
    });
    // Reached only when the transaction did not throw; clearing the list keeps the next save from
    // repeating the deletions.
    edit.Events = events;
    edit.DeletedEventIds.clear();
}

// Does not ask whether objects use the template; it detaches them. GeneratedTemplateUsers gives
// their number beforehand.
void DeleteGeneratedTemplate(sql::Connection& db, qint64 templateId) {
    InOneTransaction(db, Component, [&] {
        const sql::Params id{{QStringLiteral("id"), templateId}};
        // References go first, then the events, then the template, so no statement leaves a row
        // pointing to a template already deleted.
        db.exec(QStringLiteral("UPDATE objects SET generatedeventsexample = NULL WHERE "
                               "generatedeventsexample = :id"),
                id, {}, Component);
        db.exec(QStringLiteral("DELETE FROM generatedevents WHERE exampleid = :id"), id, {},
                Component);
        db.exec(QStringLiteral("DELETE FROM generatedeventsexamples WHERE id = :id"), id, {},
                Component);
    });
}
