#pragma once
// The rows of one of the card's lists while the operator edits them: as read, and as the operator
// left them. Nothing is written until Apply; then the part writes Changes() inside Apply's
// transaction, tells which id each new row got (Inserted) and, after the commit, Written() makes
// the rows as they stand the rows as read. Cancel (Discard) goes back to the rows as read.
//
// A row type has `qint64 Id` (0 for a row not yet written), `qint64 Key` (set here: the id of a
// stored row, a negative number for a new one) and compares equal when nothing the part writes
// differs (usually `bool operator==(const TRow&) const = default;`).
//
// The holder is a value: a dialog whose Cancel undoes what it did keeps a copy when it opens and
// assigns it back on Cancel.

#include <QList>
#include <QPair>
#include <QtGlobal>

#include <algorithm>
#include <utility>

template <class TRow>
class TPendingRows {
public:
    // What Apply has to write: stored rows deleted (ids), stored rows changed, new rows, each in
    // the order of the rows as they stand.
    struct TChanges {
        QList<qint64> Deleted;
        QList<TRow> Updated;
        QList<TRow> Inserted;
        bool IsEmpty() const { return Deleted.isEmpty() && Updated.isEmpty() && Inserted.isEmpty(); }
    };

    // The rows as read; pending changes are dropped.
    void Load(QList<TRow> rows) {
        for (TRow& row : rows)
            row.Key = row.Id;
        FStored = std::move(rows);
        FRows = FStored;
        FInserted.clear();
    }
    void Clear() { Load({}); }

    // The rows as they stand with the operator's changes.
    const QList<TRow>& Rows() const { return FRows; }
    const QList<TRow>& Stored() const { return FStored; }
    int IndexOf(qint64 key) const {
        for (int i = 0; i < FRows.size(); ++i)
            if (FRows[i].Key == key)
                return i;
        return -1;
    }
    const TRow* Find(qint64 key) const {
        const int i = IndexOf(key);
        return i < 0 ? nullptr : &FRows[i];
    }

    // A new row at the end; returns its key.
    qint64 Add(TRow row) {
        row.Id = 0;
        row.Key = --FLastNewKey;
        FRows.append(std::move(row));
        return FRows.last().Key;
    }
    // The row with `key` takes the values of `row` (its key and id stay). False when there is
    // no such row.
    bool Change(qint64 key, TRow row) {
        const int i = IndexOf(key);
        if (i < 0)
            return false;
        row.Key = FRows[i].Key;
        row.Id = FRows[i].Id;
        FRows[i] = std::move(row);
        return true;
    }
    bool Remove(qint64 key) {
        const int i = IndexOf(key);
        if (i < 0)
            return false;
        FRows.removeAt(i);
        return true;
    }
    // Orders the rows as they stand (the stored order is kept for nothing).
    template <class TLess>
    void Sort(TLess less) {
        std::stable_sort(FRows.begin(), FRows.end(), less);
    }

    bool HasChanges() const { return !Changes().IsEmpty(); }
    TChanges Changes() const {
        TChanges changes;
        for (const TRow& stored : FStored) {
            const TRow* now = Find(stored.Key);
            if (!now)
                changes.Deleted.append(stored.Id);
        }
        for (const TRow& row : FRows) {
            if (row.Id == 0) {
                changes.Inserted.append(row);
                continue;
            }
            const TRow* stored = StoredRow(row.Id);
            if (stored && !(*stored == row))
                changes.Updated.append(row);
        }
        return changes;
    }

    // The write gave the new row `key` the id `id`. Kept aside until Written(): when the
    // transaction is rolled back the rows stay new and the next write inserts them again.
    void Inserted(qint64 key, qint64 id) {
        for (auto& pair : FInserted)
            if (pair.first == key) {
                pair.second = id;
                return;
            }
        FInserted.append({key, id});
    }
    // The write was committed: the rows as they stand are now the rows as read.
    void Written() {
        for (TRow& row : FRows)
            if (row.Id == 0)
                for (const auto& [key, id] : std::as_const(FInserted))
                    if (key == row.Key) {
                        row.Id = id;
                        row.Key = id;
                    }
        FInserted.clear();
        FStored = FRows;
    }
    void Discard() {
        FRows = FStored;
        FInserted.clear();
    }

private:
    const TRow* StoredRow(qint64 id) const {
        for (const TRow& row : FStored)
            if (row.Id == id)
                return &row;
        return nullptr;
    }

    QList<TRow> FStored;
    QList<TRow> FRows;
    QList<QPair<qint64, qint64>> FInserted; // key -> id, from a write not yet committed
    qint64 FLastNewKey = 0;
};
