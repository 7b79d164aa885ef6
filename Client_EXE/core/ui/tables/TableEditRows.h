#pragma once

#include "sql/Connection.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

// A column that shows a text for the key it holds: the statement returns the key in its first
// column and the text in its second.
struct TTableEditLookup {
    QString Field;
    QString SelectSQL;
};

// What a table editor edits and how: the statements, the checks and how the grid shows the
// columns. Only the select is required.
struct TTableEditDescription {
    // The form's name ("EditCitiesFrm"): the caption is its translation less the last three
    // characters.
    QString Name;
    // The rows; a key column `id` is required. One parameter, when given, takes the master id.
    QString SelectSQL;
    // The table the rows are written to; empty: the first table the select reads.
    QString Table;
    // Returns `count`, the uses of the row whose id replaces "%s" (bound, never spliced).
    QString InUseCountSQL;
    // Statements run for a deleted row before the row itself is deleted ("%s": its id, bound).
    QString DeleteSQL;
    // A select with "%1", "%2" ..., the character 7, then the fields for the placeholders
    // separated by ";". Any row returned is a duplicate.
    QString DuplicateCheckSQL;
    // A row with an empty visible cell is not stored.
    bool RequireAllFields = false;
    // Fields whose columns are hidden, kept as ";a;b;".
    QString HiddenFields;
    // A detail editor's field that takes the master id in every new row.
    QString MasterKeyField;
    // Asked (a translation key, Yes/No) before a stored row is deleted; empty: not asked.
    QString DeleteQuestion;
    // Asked (a translation key, Yes/No, "\n" marks as line breaks) when the row to delete is in
    // use; empty: the editor's own question.
    QString InUseQuestion;
    // The values a new row starts with, as translation keys by field.
    QHash<QString, QString> NewRowTexts;
    // The mouse wheel walks the rows, as the station's list windows do.
    bool WheelMovesRows = false;
    // Masks (regular expressions a typed text must match) and lookups, by field.
    QHash<QString, QString> Masks;
    QList<TTableEditLookup> Lookups;

    void SetHiddenFields(const QString& fields);
    bool IsHidden(const QString& field) const;
    QString Caption() const;
    QString WrittenTable() const;
};

// One row of the editor: its key in the table (null for a row not stored yet), its values and
// the values stored.
struct TTableEditRow {
    qint64 Key = 0; // the row's identity in the editor: the id when stored, negative when new
    QVariant Id;
    QVariantList Values;
    QVariantList Stored;
    bool IsNew() const { return Id.isNull(); }
    bool IsChanged() const { return !IsNew() && Values != Stored; }
};

// The rows a table editor works on, with every change not yet written: added, changed and
// deleted rows. Nothing is written until Write, which runs the description's statements inside
// the caller's transaction.
class TTableEditRows {
public:
    void Load(sql::Connection& db, const QString& select, const QVariant& masterId = {});
    void Clear();
    bool IsLoaded() const { return FLoaded; }

    QStringList Columns() const { return FColumns; }
    int Column(const QString& field) const;
    int RowCount() const { return int(FRows.size()); }
    const TTableEditRow& Row(int row) const { return FRows.at(row); }
    TTableEditRow& Row(int row) { return FRows[row]; }
    int RowOfKey(qint64 key) const;
    QVariant Value(int row, const QString& field) const;
    void SetValue(int row, int column, const QVariant& value);

    // A new row at the end; masterKeyField takes masterId when both are given.
    int Append(const QString& masterKeyField = {}, const QVariant& masterId = {});
    // A stored row is deleted at Write; a new one is simply forgotten.
    void Remove(int row);
    QList<QVariant> DeletedIds() const { return FDeleted; }
    bool HasChanges() const;

    // The changes, in the description's order: each deleted row's DeleteSQL and its delete,
    // the changed columns of the changed rows, then the new rows (the master key field taking
    // masterId when given). Runs inside the caller's transaction.
    void Write(sql::Connection& db, const TTableEditDescription& how,
               const QVariant& masterId = {});
    // After the commit: what was written is the stored state (new rows keep their keys and
    // take the ids the database gave them).
    void Written();

private:
    QStringList FColumns;
    QList<TTableEditRow> FRows;
    QList<QVariant> FDeleted;
    int FIdColumn = -1;
    qint64 FNextKey = -1;
    QHash<qint64, QVariant> FWrittenIds; // new rows' ids, by key, until Written
    bool FLoaded = false;
};

// The duplicate check of the description for a row: another of the editor's rows with the
// same values in the listed fields (the key `id` aside), or a stored row the check statement
// returns that the editor has neither deleted nor changed.
bool TableEditIsDuplicate(sql::Connection& db, const TTableEditDescription& how,
                          const TTableEditRows& rows, int row);
// The check statement for a row, with each placeholder a bound parameter.
QString TableEditDuplicateStatement(const TTableEditDescription& how, const TTableEditRows& rows,
                                    int row, sql::Params& params);
// The stored row's uses by the in-use statement (0 without one).
int TableEditInUseCount(sql::Connection& db, const TTableEditDescription& how, const QVariant& id);

// A field or table name as the description gives it; anything else is refused (sql::Error),
// since names cannot be bound.
QString TableEditName(const QString& name);
// "%s" in a description's statement as the bound parameter :id.
QString TableEditIdStatement(const QString& text);
