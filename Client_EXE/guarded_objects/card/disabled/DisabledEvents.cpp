/*
 * Reads and writes an object's disabled codes as rows of `sheduler`, and holds the two rules for
 * codes: how typed text is shaped and when two codes are equal. The duplicate check reads the
 * object's rows afresh on each call and compares them here, not in SQL. The writes open no
 * transaction of their own, so a caller that needs several of them, or a check and a write, to
 * hold together has to open one.
 */
#include "DisabledEvents.h"

namespace {

const QString Component = QStringLiteral("MSDisabledEventsQuery");

bool CodeCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'?';
}

} // namespace

// Blanks typed by the operator are dropped with the other characters and put in anew, so
// formatting a formatted code gives it back unchanged. "e130001" becomes "E 130 001", nine
// characters.
QString FormatEventCode(const QString& typed) {
    QString kept;
    for (const QChar c : typed.toUpper())
        if (CodeCharacter(c) && kept.size() < 7)
            kept += c;
    QString code;
    for (int i = 0; i < kept.size(); ++i) {
        // The blank goes in before the second and the fifth kept character, not after the first
        // and fourth, so a half-typed code has no blank at its end: "E13" gives "E 13".
        if (i == 1 || i == 4)
            code += u' ';
        code += kept[i];
    }
    return code;
}

// Blanks inside the code do count: "e 130 001 " equals "E 130 001", but "E130001" does not.
bool SameEventCode(const QString& a, const QString& b) {
    const auto bare = [](const QString& s) {
        QString t = s;
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    };
    return bare(a).compare(bare(b), Qt::CaseInsensitive) == 0;
}

QList<TDisabledEvent> ReadDisabledEvents(sql::Connection& db, qint64 objectId) {
    QList<TDisabledEvent> rows;
    if (objectId <= 0)
        return rows;
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT s.id, s.type, s.time, s.refId, CAST(s.data AS CHAR) "
                                     "eventcode, s.note FROM sheduler s WHERE refid = :refId AND "
                                     "type = 2 ORDER BY s.time, s.id"),
                      {{QStringLiteral("refId"), objectId}}, {}, Component);
    for (int row = 0; row < rs.rowCount(); ++row) {
        TDisabledEvent event;
        event.Id = rs.value(row, QStringLiteral("id")).toLongLong();
        // CHAR gives the code filled with blanks to its length.
        event.EventCode = rs.value(row, QStringLiteral("eventcode")).toString().trimmed();
        event.Note = rs.value(row, QStringLiteral("note")).toString();
        event.Time = rs.value(row, QStringLiteral("time")).toDateTime();
        rows << event;
    }
    return rows;
}

bool DisabledCodeStored(sql::Connection& db, qint64 objectId, const QString& code,
                        qint64 exceptId) {
    for (const TDisabledEvent& row : ReadDisabledEvents(db, objectId))
        if (row.Id != exceptId && SameEventCode(row.EventCode, code))
            return true;
    return false;
}

namespace {

sql::Params RowParams(qint64 objectId, const TDisabledEvent& row) {
    return {{QStringLiteral("time"), row.Time},
            {QStringLiteral("type"), sitDisabledEvent},
            {QStringLiteral("refId"), objectId},
            {QStringLiteral("eventcode"), row.EventCode},
            {QStringLiteral("note"), row.Note}};
}

} // namespace

// SCOPE_IDENTITY gives the id made by this very INSERT, not one a trigger made in another table.
// It comes back as the output `id`, read before another statement runs on the connection.
qint64 InsertDisabledEvent(sql::Connection& db, qint64 objectId, const TDisabledEvent& row) {
    db.exec(QStringLiteral("INSERT INTO sheduler (time, type, refId, data, note) VALUES (:time, "
                           ":type, :refId, CAST(:eventcode AS VARBINARY(255)), :note) SET :id = "
                           "SCOPE_IDENTITY()"),
            RowParams(objectId, row), {}, Component);
    return db.outputs().value(QStringLiteral("id")).toLongLong();
}

void UpdateDisabledEvent(sql::Connection& db, qint64 objectId, const TDisabledEvent& row) {
    sql::Params params = RowParams(objectId, row);
    params.insert(QStringLiteral("Old_id"), row.Id);
    db.exec(QStringLiteral("UPDATE sheduler SET time = :time, type = :type, refId = :refId, data "
                           "= CAST(:eventcode AS VARBINARY(255)), note = :note WHERE id = :Old_id"),
            params, {}, Component);
}

void DeleteDisabledEvent(sql::Connection& db, qint64 id) {
    db.exec(QStringLiteral("DELETE FROM sheduler WHERE id = :Old_id"),
            {{QStringLiteral("Old_id"), id}}, {}, Component);
}

// When the query throws, gives no row or gives no valid time, this computer's clock is used, so
// the caller gets a time in any case.
QDateTime StationNow(sql::Connection& db) {
    try {
        const sql::ResultSet rs =
            db.queryFirst(QStringLiteral("SELECT GETDATE()"), {}, {}, Component);
        const QDateTime now = rs.isEmpty() ? QDateTime() : rs.value(0, 0).toDateTime();
        if (now.isValid())
            return now;
    } catch (const std::exception&) {
    }
    return QDateTime::currentDateTime();
}
