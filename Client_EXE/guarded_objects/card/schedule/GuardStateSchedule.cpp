/*
 * Reads an object's scheduled guard-state changes from the sheduler table, keeps the operator's
 * edits to them in memory and writes them back on request. Load fills FRows, while Add, Change and
 * Remove alter only FRows, and Write turns the collected differences into SQL. Each replacement of
 * the rows is wrapped in a model reset, so attached views follow. Rows are addressed by key,
 * because sorting by time moves them. The free functions give the state texts, the next change due
 * and the clock that new entries start from.
 */
#include "GuardStateSchedule.h"

#include "Language.h"
#include "ObjectPermissions.h"
#include "ProgramLog.h"

namespace {

const QString Component = QStringLiteral("MSSchedulerQuery");
const QString TimeFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");

} // namespace

// An unlisted state is shown as its bare number, so 7 gives "7".
QString GuardStateText(int state) {
    switch (state) {
    case gsNormal:
        return Tr(QStringLiteral("NormalObjectState"));
    case gsSpecial:
        return Tr(QStringLiteral("SpecialObjectState"));
    case gsUnguarded:
        return Tr(QStringLiteral("UnguardedObjectState"));
    default:
        return QString::number(state);
    }
}

// Looks only at stored rows later than the server's own clock, so neither a change due at this
// very moment nor an edit still pending in the card appears.
QString NextStateChangeText(sql::Connection& db, qint64 objectId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT TOP(1) id, time, CAST(data AS INT) status FROM sheduler WHERE "
                       "refId = :id AND type = 3 AND time > GETDATE() ORDER BY time"),
        {{QStringLiteral("id"), objectId}}, {}, Component);
    if (rs.isEmpty())
        return QString();
    return rs.value(0, QStringLiteral("time")).toDateTime().toString(TimeFormat) +
           QStringLiteral(" > ") + GuardStateText(rs.value(0, QStringLiteral("status")).toInt());
}

// A missing or closed connection, a failed query and an invalid result all end at the
// workstation's clock, so the caller gets a time in each case. A failure is logged, not passed on.
QDateTime DatabaseNow(sql::Connection* db) {
    if (db && db->isOpen()) {
        try {
            const QDateTime now =
                db->queryFirst(QStringLiteral("SELECT GETDATE()"), {}, {}, Component)
                    .value(0, 0)
                    .toDateTime();
            if (now.isValid())
                return now;
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[OBJECTS] The database's time could not be read: ") +
                       QString::fromUtf8(e.what()));
        }
    }
    return QDateTime::currentDateTime();
}

TObjectStateFlowPart::TObjectStateFlowPart(QObject* parent)
    : TPendingRowsModel({QStringLiteral("time"), QStringLiteral("status")}, parent) {}

void TObjectStateFlowPart::Load(sql::Connection& db, qint64 objectId) {
    QList<TScheduleRow> rows;
    // Id 0 stands for a row not yet stored: no query runs, but the part still counts as loaded,
    // with an empty schedule.
    if (objectId > 0) {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT id, [time], CAST(data AS INT) [status], [type], [refId] FROM "
                           "[sheduler] WHERE [refId] = :ObjId AND ([type] >= 3 AND [type] <= 5) "
                           "ORDER BY [time]"),
            {{QStringLiteral("ObjId"), objectId}}, {}, Component);
        for (int i = 0; i < rs.rowCount(); ++i) {
            TScheduleRow row;
            row.Id = rs.value(i, QStringLiteral("id")).toLongLong();
            row.Time = rs.value(i, QStringLiteral("time")).toDateTime();
            row.Type = rs.value(i, QStringLiteral("type")).toInt();
            row.Status = rs.value(i, QStringLiteral("status")).toInt();
            rows << row;
        }
    }
    // The reset starts only after the query has finished, so a query that throws leaves the
    // earlier rows and the model state as they were.
    beginResetModel();
    FRows.Load(rows);
    FObjectId = objectId;
    FLoaded = true;
    endResetModel();
}

void TObjectStateFlowPart::Forget() {
    beginResetModel();
    FRows.Clear();
    FObjectId = 0;
    // Makes the tab's next LoadSchedule read the table again.
    FLoaded = false;
    endResetModel();
}

// Callers run this inside their own model reset, since the sort moves rows without telling the
// views.
void TObjectStateFlowPart::Show() {
    FRows.Sort([](const TScheduleRow& a, const TScheduleRow& b) { return a.Time < b.Time; });
}

// Replaces the rows together with their pending changes, which is how a cancelled dialog is
// undone. FObjectId and FLoaded stay as they are.
void TObjectStateFlowPart::SetRows(const TPendingRows<TScheduleRow>& rows) {
    beginResetModel();
    FRows = rows;
    endResetModel();
}

qint64 TObjectStateFlowPart::Add(const QDateTime& time, int status) {
    beginResetModel();
    // Type keeps its default, sitGuardStateChange, so the new row is editable.
    TScheduleRow row;
    row.Time = time;
    row.Status = status;
    const qint64 key = FRows.Add(row);
    Show();
    endResetModel();
    return key;
}

// The row is checked before the reset begins, so a refused change does not disturb the views'
// selection.
bool TObjectStateFlowPart::Change(qint64 key, const QDateTime& time, int status) {
    const TScheduleRow* row = FRows.Find(key);
    if (!row || !row->Editable())
        return false;
    // Starts from a copy, so Id, Key and Type carry over and only the time and state differ.
    TScheduleRow changed = *row;
    changed.Time = time;
    changed.Status = status;
    beginResetModel();
    FRows.Change(key, changed);
    Show();
    endResetModel();
    return true;
}

bool TObjectStateFlowPart::Remove(qint64 key) {
    const TScheduleRow* row = FRows.Find(key);
    if (!row || !row->Editable())
        return false;
    beginResetModel();
    FRows.Remove(key);
    endResetModel();
    return true;
}

// Runs on the caller's connection and opens no transaction of its own; an SQL error passes to the
// caller, who has to roll back. Nothing is written without a stored object id.
void TObjectStateFlowPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    // Held as a separate value, because the insert loop calls FRows.Inserted while still going
    // through this list.
    const auto changes = FRows.Changes();
    // Only this object's guard-state changes are touched; the server's own kinds stay.
    for (qint64 id : changes.Deleted)
        db.exec(QStringLiteral("DELETE FROM sheduler WHERE id = :id AND refId = :refId AND "
                               "type = 3"),
                {{QStringLiteral("id"), id}, {QStringLiteral("refId"), objectId}}, {}, Component);
    for (const TScheduleRow& row : changes.Updated) {
        if (!row.Editable())
            continue;
        // The state is stored as binary: the integer 1 becomes 0x00000001, and the CAST to INT in
        // Load turns it back into 1.
        db.exec(QStringLiteral("UPDATE sheduler SET time = :time, type = :type, data = "
                               "CAST(:status AS VARBINARY(4)), refId = :refId WHERE id = :id AND "
                               "type = 3"),
                {{QStringLiteral("time"), row.Time},
                 {QStringLiteral("type"), int(sitGuardStateChange)},
                 {QStringLiteral("status"), row.Status},
                 {QStringLiteral("refId"), objectId},
                 {QStringLiteral("id"), row.Id}},
                {}, Component);
    }
    for (const TScheduleRow& row : changes.Inserted) {
        db.exec(QStringLiteral("INSERT INTO sheduler (time, type, data, refId) VALUES (:time, "
                               ":type, CAST(:status AS VARBINARY(4)), :refId)"),
                {{QStringLiteral("time"), row.Time},
                 {QStringLiteral("type"), int(sitGuardStateChange)},
                 {QStringLiteral("status"), row.Status},
                 {QStringLiteral("refId"), objectId}},
                {}, Component);
        FRows.Inserted(
            row.Key,
            db.queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"), {}, {}, Component)
                .value(0, 0)
                .toLongLong());
    }
    // A schedule begun on a new object was loaded under id 0; from here on it belongs to the id
    // the object was stored under.
    FObjectId = objectId;
}

void TObjectStateFlowPart::Discard() {
    beginResetModel();
    FRows.Discard();
    endResetModel();
}

void TObjectStateFlowPart::Written() {
    // Asked before FRows.Written takes the changes as stored. The signal follows the end of the
    // reset, so a slot that reads the model finds it settled.
    const bool changed = FRows.HasChanges();
    beginResetModel();
    FRows.Written();
    endResetModel();
    if (changed)
        emit ScheduleWritten();
}

int TObjectStateFlowPart::RightsCode() const {
    return opChangeObjectsState;
}

QVariant TObjectStateFlowPart::Cell(const TScheduleRow& row, int column, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (column == TimeColumn)
        return row.Time.toString(TimeFormat);
    return GuardStateText(row.Status);
}
