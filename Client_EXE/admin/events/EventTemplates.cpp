/*
 * Reads, stores and deletes the named templates in `eventsexamples` together with their
 * descriptions in `eventsdescription`. The reading functions run a single query and turn the rows
 * into plain values. Saving and deleting touch several tables and wrap their statements in
 * InOneTransaction. A new template has to be inserted before its descriptions, because they are
 * written under the id the insert gives back.
 */
#include "EventTemplates.h"

#include "EventDescriptionsPart.h"
#include "GroupableEvents.h"

namespace {

const QString Component = QStringLiteral("MSEventsExamplesQuery");
constexpr int UsersShown = 20;

// Turns a null column into an empty string and trims the rest, so blanks around stored names do
// not reach the lists.
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace

QList<TEventTemplate> ReadEventTemplates(sql::Connection& db) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT id, name FROM eventsexamples ORDER BY name, id"), {}, {}, Component);
    QList<TEventTemplate> templates;
    for (int r = 0; r < rs.rowCount(); ++r)
        templates << TEventTemplate{rs.value(r, 0).toLongLong(), Text(rs.value(r, 1))};
    return templates;
}

// An unknown id and a template with an empty name both give an empty string, so the result cannot
// tell them apart.
QString ReadEventTemplateName(sql::Connection& db, qint64 templateId) {
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT name FROM eventsexamples WHERE id = :id"),
                      {{QStringLiteral("id"), templateId}}, {}, Component);
    return rs.isEmpty() ? QString() : Text(rs.value(0, 0));
}

QStringList EventTemplateUsers(sql::Connection& db, qint64 templateId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT TOP %1 REPLACE(receivernr + '-' + linenr + '-' + dbo.Hex(objectid) "
                       "+ '-' + dbo.Hex(subgroup), '_', '?'), name FROM objects WHERE "
                       "assignedeventexampleid = :id ORDER BY receivernr, linenr, objectid, "
                       "subgroup, id")
            .arg(UsersShown),
        {{QStringLiteral("id"), templateId}}, {}, Component);
    QStringList users;
    for (int r = 0; r < rs.rowCount(); ++r)
        users << Text(rs.value(r, 0)) + u' ' + Text(rs.value(r, 1));
    return users;
}

qint64 SaveEventTemplate(sql::Connection& db, const TEventTemplateEdit& edit,
                         QList<qint64>* deleted) {
    // Starts as the edit's id and is replaced by the new one on an insert; an id of 0 or less
    // means insert.
    qint64 id = edit.Id;
    // The rows are written from a copy: a failed write leaves the dialog's rows as they were.
    TPendingRows<TEventDescription> rows = edit.Rows;
    InOneTransaction(db, Component, [&] {
        if (id > 0) {
            db.exec(QStringLiteral("UPDATE eventsexamples SET name = :name WHERE id = :id"),
                    {{QStringLiteral("name"), edit.Name}, {QStringLiteral("id"), id}}, {},
                    Component);
        } else {
            db.exec(QStringLiteral("INSERT INTO eventsexamples (name) VALUES (:name) SET :newId "
                                   "= SCOPE_IDENTITY()"),
                    {{QStringLiteral("name"), edit.Name}}, {}, Component);
            // The new id is an output of the INSERT statement, so it is read before another
            // statement runs on the connection.
            id = db.outputs().value(QStringLiteral("newId")).toLongLong();
        }
        QHash<qint64, qint64> ids;
        // The owner pair is object -1 and this template's id, which marks the rows as belonging to
        // a template. `ids` is filled for this call and not used further here.
        WritePendingDescriptions(db, rows, {-1, id}, ids);
    });
    // Reached after the transaction has ended without an error, so a failed save leaves the
    // caller's list untouched. The deleted ids come from the caller's edit, not from the copy that
    // was written.
    if (deleted)
        *deleted = edit.Rows.Changes().Deleted;
    return id;
}

void DeleteEventTemplate(sql::Connection& db, qint64 templateId) {
    const sql::Params params{{QStringLiteral("id"), templateId}};
    InOneTransaction(db, Component, [&] {
        // The forwards go first because they are found through the descriptions: once those rows
        // were deleted, the inner SELECT would return nothing and the forwards would stay behind.
        db.exec(QStringLiteral("DELETE FROM tcpforwards WHERE desc_id IN (SELECT Id FROM "
                               "eventsdescription WHERE exampleid = :id)"),
                params, {}, Component);
        db.exec(QStringLiteral("DELETE FROM eventsdescription WHERE exampleid = :id"), params, {},
                Component);
        db.exec(QStringLiteral("DELETE FROM eventsexamples WHERE id = :id"), params, {},
                Component);
    });
}
