/*
 * Holds one object's reaction time ranges as a pending list and carries it between the
 * driverReactionTimes table and the grid. Load fills FRows from the database, the editing methods
 * alter only that list, and Write turns FRows.Changes() into DELETE, UPDATE and INSERT statements.
 * Ids given to new ranges wait in FNewIds after Write, until Written publishes them in FRenamed or
 * Discard drops them. Apart from Change, each edit resets the whole model, so a view loses its
 * current row and has to select it again by key.
 */
#include "DriverReactionTimesPart.h"

#include "Language.h"
#include "ObjectPermissions.h"

#include <QRegularExpression>
#include <QTime>

namespace {

const QString Component = QStringLiteral("MSDriverReactionTimeQuery");

// The table stores these words and Load compares with exactly "Yes", so they must stay
// untranslated; Cell translates the word for display.
QString YesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The names must match the placeholders of both the UPDATE and the INSERT in Write, which adds the
// ids itself.
sql::Params RangeParams(const TReactionRange& range) {
    return {{QStringLiteral("rangeName"), range.Name},
            {QStringLiteral("rangeStart"), range.Start},
            {QStringLiteral("rangeEnd"), range.End},
            {QStringLiteral("reactionTime"), range.ReactionTime},
            {QStringLiteral("isDefault"), YesNo(range.IsDefault)}};
}

} // namespace

// The names stand in the order of TColumn, by which Cell picks its values, so a new column has to
// be placed alike in both.
TDriverReactionTimesPart::TDriverReactionTimesPart(QObject* parent)
    : TPendingRowsModel({QStringLiteral("rangeName"), QStringLiteral("rangeStart"),
                         QStringLiteral("rangeEnd"), QStringLiteral("reactionTime"),
                         QStringLiteral("isDefault")},
                        parent) {}

void TDriverReactionTimesPart::Load(sql::Connection& db, qint64 objectId) {
    QList<TReactionRange> ranges;
    // Without a stored row the query is skipped, yet the list still counts as loaded and empty, so
    // ranges can be added to a new object.
    if (objectId > 0) {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT id, rangeName, rangeStart, rangeEnd, reactionTime, isDefault "
                           "FROM driverReactionTimes WHERE objectDbId = :objId ORDER BY id"),
            {{QStringLiteral("objId"), objectId}}, {}, Component);
        for (int row = 0; row < rs.rowCount(); ++row) {
            TReactionRange range;
            range.Id = rs.value(row, QStringLiteral("id")).toLongLong();
            range.Name = rs.value(row, QStringLiteral("rangeName")).toString();
            // Padding blanks would make the time fail the strict pattern in IsTime, and would make
            // a stored "Yes" differ in the comparison below.
            range.Start = rs.value(row, QStringLiteral("rangeStart")).toString().trimmed();
            range.End = rs.value(row, QStringLiteral("rangeEnd")).toString().trimmed();
            range.ReactionTime = rs.value(row, QStringLiteral("reactionTime")).toInt();
            range.IsDefault = rs.value(row, QStringLiteral("isDefault")).toString().trimmed() ==
                              QLatin1String("Yes");
            ranges.append(range);
        }
    }
    // The query is finished before the reset starts, and FObjectId and FLoaded are set before it
    // ends, because listeners of modelReset read them at once.
    beginResetModel();
    FRows.Load(ranges);
    FObjectId = objectId;
    FLoaded = true;
    endResetModel();
}

// Clearing FLoaded tells "not read yet" apart from "read and empty".
void TDriverReactionTimesPart::Forget() {
    beginResetModel();
    FRows.Clear();
    FObjectId = 0;
    FLoaded = false;
    endResetModel();
}

template <class TChange>
void TDriverReactionTimesPart::Edit(TChange change) {
    // The change runs inside the reset, so it must not call Edit, Load or Forget itself: model
    // resets do not nest.
    beginResetModel();
    change();
    endResetModel();
}

qint64 TDriverReactionTimesPart::Add() {
    qint64 key = 0;
    // Listeners of modelReset have already run when the caller receives the key, so the caller has
    // to select the new range itself.
    Edit([&] { key = FRows.Add(TReactionRange()); });
    return key;
}

void TDriverReactionTimesPart::Change(qint64 key, const TReactionRange& range) {
    const TReactionRange* now = FRows.Find(key);
    if (!now)
        return;
    TReactionRange changed = range;
    // Taking the stored mark first also lets the comparison below ignore it. That comparison
    // includes Id and Key, so callers should start from a copy of the stored range.
    changed.IsDefault = now->IsDefault;
    if (changed == *now)
        return;
    // The grid row only: the editors that changed it keep their cursor.
    FRows.Change(key, changed);
    const int row = FRows.IndexOf(key);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TDriverReactionTimesPart::Remove(qint64 key) {
    Edit([&] { FRows.Remove(key); });
}

void TDriverReactionTimesPart::SetDefault(qint64 key, bool isDefault) {
    if (!FRows.Find(key))
        return;
    Edit([&] {
        for (TReactionRange range : FRows.Rows()) {
            // With A marked, SetDefault(B, true) gives B the mark and takes it from A, while
            // SetDefault(B, false) leaves A marked. Ranges whose mark stays the same are not
            // passed to FRows.Change.
            const bool mark = range.Key == key ? isDefault : (isDefault ? false : range.IsDefault);
            if (mark != range.IsDefault) {
                range.IsDefault = mark;
                FRows.Change(range.Key, range);
            }
        }
    });
}

bool TDriverReactionTimesPart::IsTime(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    // Both tests are needed: "25:00:00" fits the pattern but is no valid time, and "8:00:00" fails
    // the pattern.
    return shape.match(text).hasMatch() &&
           QTime::fromString(text, QStringLiteral("HH:mm:ss")).isValid();
}

TDriverReactionTimesPart::TRefusal TDriverReactionTimesPart::FirstRefused() const {
    const QString page = QStringLiteral("driverReactionTimeSht");
    // Ranges are checked in list order, start before end before reaction time. Start and End are
    // not compared, so 22:00:00 to 06:00:00 passes.
    for (const TReactionRange& range : FRows.Rows()) {
        if (!IsTime(range.Start))
            return {{true, QStringLiteral("driverRangeTimeInvalid"), page,
                     QStringLiteral("rangeStartEdt")},
                    range.Key};
        if (!IsTime(range.End))
            return {{true, QStringLiteral("driverRangeTimeInvalid"), page,
                     QStringLiteral("rangeEndEdt")},
                    range.Key};
        if (range.ReactionTime < 0 || range.ReactionTime > MaxReactionTime)
            return {{true, QStringLiteral("driverReactionTimeInvalid"), page,
                     QStringLiteral("reactionTimeEdt")},
                    range.Key};
    }
    return {};
}

int TDriverReactionTimesPart::RightsCode() const {
    return opChangeDriverReactionTimes;
}

void TDriverReactionTimesPart::Write(sql::Connection& db, qint64 objectId) {
    // Each statement below ties its ranges to objectDbId, so the object must have its id first.
    if (objectId <= 0)
        return;
    const auto changes = FRows.Changes();
    FNewIds.clear();
    for (qint64 id : changes.Deleted)
        db.exec(QStringLiteral("DELETE FROM driverReactionTimes WHERE id = :id AND objectDbId = "
                               ":objId"),
                {{QStringLiteral("id"), id}, {QStringLiteral("objId"), objectId}}, {}, Component);
    // Remembers the last range written with the mark. Inserts follow updates, so a new default
    // range wins; 0 means no written range has it and the closing statement is left out.
    qint64 defaultId = 0;
    for (const TReactionRange& range : changes.Updated) {
        sql::Params params = RangeParams(range);
        params.insert(QStringLiteral("id"), range.Id);
        params.insert(QStringLiteral("objId"), objectId);
        db.exec(QStringLiteral("UPDATE driverReactionTimes SET rangeName = :rangeName, rangeStart "
                               "= :rangeStart, rangeEnd = :rangeEnd, reactionTime = "
                               ":reactionTime, isDefault = :isDefault WHERE id = :id AND "
                               "objectDbId = :objId"),
                params, {}, Component);
        if (range.IsDefault)
            defaultId = range.Id;
    }
    for (const TReactionRange& range : changes.Inserted) {
        sql::Params params = RangeParams(range);
        params.insert(QStringLiteral("objId"), objectId);
        db.exec(QStringLiteral("INSERT INTO driverReactionTimes (objectDbId, rangeName, "
                               "rangeStart, rangeEnd, reactionTime, isDefault) VALUES (:objId, "
                               ":rangeName, :rangeStart, :rangeEnd, :reactionTime, :isDefault)"),
                params, {}, Component);
        // This has to be asked before the next insert, since it tells only the latest identity
        // value.
        const qint64 id =
            db.queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"), {}, {}, Component)
                .value(0, 0)
                .toLongLong();
        FRows.Inserted(range.Key, id);
        FNewIds.insert(range.Key, id);
        if (range.IsDefault)
            defaultId = id;
    }
    // At most one default range per row, whoever marked another one.
    if (defaultId > 0)
        db.exec(QStringLiteral("UPDATE driverReactionTimes SET isDefault = 'No' WHERE objectDbId "
                               "= :objId AND id <> :id AND isDefault = 'Yes'"),
                {{QStringLiteral("objId"), objectId}, {QStringLiteral("id"), defaultId}}, {},
                Component);
}

void TDriverReactionTimesPart::Discard() {
    FNewIds.clear();
    Edit([&] { FRows.Discard(); });
}

void TDriverReactionTimesPart::Written() {
    // FRenamed must be set before the reset, whose listener asks KeyNow for its range. If a new
    // range was written with id 57, KeyNow turns its former key into 57.
    FRenamed = FNewIds;
    FNewIds.clear();
    Edit([&] { FRows.Written(); });
}

QVariant TDriverReactionTimesPart::Cell(const TReactionRange& range, int column, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case NameColumn:
        return range.Name;
    case StartColumn:
        return range.Start;
    case EndColumn:
        return range.End;
    case ReactionColumn:
        return range.ReactionTime;
    default:
        return range.IsDefault ? Tr(QStringLiteral("Yes")) : QString();
    }
}
