/*
 * Keeps the operator's edits of one object's disabled codes in the pending rows and shows them as
 * a grid. Load or Forget sets which object the rows belong to; Add, Change and Remove touch only
 * the rows in memory. Write sends the differences to the database but leaves the pending state in
 * place, so that Written can settle it after a commit or Discard can drop it.
 */
#include "DisabledEventsPart.h"

#include "Language.h"
#include "ObjectPermissions.h"

#include <algorithm>

TDisabledEventsPart::TDisabledEventsPart(QObject* parent)
    : TPendingRowsModel({QStringLiteral("eventcode"), QStringLiteral("note"),
                         QStringLiteral("expires on")},
                        parent) {}

void TDisabledEventsPart::Load(sql::Connection& db, qint64 objectId) {
    FRows.Load(ReadDisabledEvents(db, objectId));
    FObjectId = objectId;
    FLoaded = true;
    Reset();
}

void TDisabledEventsPart::Forget() {
    FRows.Clear();
    FObjectId = 0;
    FLoaded = false;
    Reset();
}

// Stored rows have their id as key and new ones a negative number, so an `exceptKey` of 0 matches
// no new row and leaves none of them out.
bool TDisabledEventsPart::CodeTaken(const QString& code, qint64 exceptKey) const {
    return std::any_of(Rows().begin(), Rows().end(), [&](const TDisabledEvent& row) {
        return row.Key != exceptKey && SameEventCode(row.EventCode, code);
    });
}

qint64 TDisabledEventsPart::StoredId(qint64 key) const {
    const TDisabledEvent* row = FRows.Find(key);
    return row ? row->Id : 0;
}

bool TDisabledEventsPart::CodeStoredElsewhere(sql::Connection& db, const QString& code) const {
    if (FObjectId <= 0)
        return false;
    for (const TDisabledEvent& stored : ReadDisabledEvents(db, FObjectId)) {
        // Rows are told apart by id, not by code. A stored row the operator has deleted here but
        // not yet applied is still among the rows as read, so its code can be used again without
        // being reported.
        const bool read = std::any_of(FRows.Stored().begin(), FRows.Stored().end(),
                                      [&](const TDisabledEvent& r) { return r.Id == stored.Id; });
        if (!read && SameEventCode(stored.EventCode, code))
            return true;
    }
    return false;
}

qint64 TDisabledEventsPart::Add(const TDisabledEvent& row) {
    const qint64 key = FRows.Add(row);
    Reset();
    return key;
}

void TDisabledEventsPart::Change(qint64 key, const TDisabledEvent& row) {
    FRows.Change(key, row);
    Reset();
}

// Keys, unlike grid positions, stay right while rows are being removed, and a key that is no
// longer there is passed over.
void TDisabledEventsPart::Remove(const QList<qint64>& keys) {
    for (qint64 key : keys)
        FRows.Remove(key);
    Reset();
}

// The object's id comes from the caller and not from FObjectId, which is 0 when the rows were
// loaded for an object not yet written.
void TDisabledEventsPart::Write(sql::Connection& db, qint64 objectId) {
    if (objectId <= 0)
        return;
    const auto changes = FRows.Changes();
    // Deleted first, so that a code given up by one row may go to another.
    for (qint64 id : changes.Deleted)
        DeleteDisabledEvent(db, id);
    for (const TDisabledEvent& row : changes.Updated)
        UpdateDisabledEvent(db, objectId, row);
    // The new id is only noted here; the row keeps its negative key and Id 0 until Written.
    for (const TDisabledEvent& row : changes.Inserted)
        FRows.Inserted(row.Key, InsertDisabledEvent(db, objectId, row));
    // The dialog checked the codes against the rows the card read; another operator may have
    // written one of them since. Checked once all is written, inside the transaction.
    QList<TDisabledEvent> written = changes.Updated;
    written << changes.Inserted;
    const QList<TDisabledEvent> stored = ReadDisabledEvents(db, objectId);
    for (const TDisabledEvent& row : std::as_const(written)) {
        const auto same = std::count_if(stored.begin(), stored.end(), [&](const TDisabledEvent& s) {
            return SameEventCode(s.EventCode, row.EventCode);
        });
        // The row just written is itself among the stored ones, so one match is normal. If another
        // operator has stored "E 130 001" and this edit adds it too, the count is 2 and the
        // exception leaves it to the caller's transaction to undo the writes above.
        if (same > 1)
            throw EObjectPartInvalid({true, QStringLiteral("Duplicate"),
                                      QStringLiteral("DisabledEventsSht"),
                                      QStringLiteral("DisabledEventsDbg")});
    }
}

void TDisabledEventsPart::Discard() {
    FRows.Discard();
    Reset();
}

void TDisabledEventsPart::Written() {
    FRows.Written();
    Reset();
}

int TDisabledEventsPart::RightsCode() const {
    return opChangeObjectsDisabledEvents;
}

void TDisabledEventsPart::Reset() {
    beginResetModel();
    endResetModel();
}

QVariant TDisabledEventsPart::Cell(const TDisabledEvent& row, int column, int role) const {
    // A long note is read whole under the mouse.
    if (role == Qt::ToolTipRole && column == NoteColumn)
        return row.Note;
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case EventCodeColumn:
        return row.EventCode;
    case NoteColumn:
        return row.Note;
    default:
        return row.Time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    }
}

