#pragma once

#include "sql/Connection.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

// One row of `objects` as the object card holds it: the values read, the values the operator
// changed, and the statements that write the changes back. Field names match case-insensitively
// as SQL Server's do.
class TObjectRow {
public:
    // The card's row query (MSClientQuery): every column of the row, the station's GPS format,
    // the main subgroup's generated-events template and open/close tracking, and the history
    // box override.
    static QString SelectStatement();
    // The statement's three optional columns (contract2, subdivision, freeEvents) are macros
    // whose defaults put constants in their place; the card sets them to the row's own
    // columns each time it reads the row.
    static sql::Macros OptionalColumnMacros(bool realColumns = true);

    // Reads the row; an id without a row leaves the row empty (its columns known).
    void Read(sql::Connection& db, qint64 id);
    // A row not yet in the database, with the given values; the rest take the table's defaults.
    void StartInsert(const QVariantMap& values);
    void Clear();

    bool IsEmpty() const { return FColumns.isEmpty() || (!FNew && FOriginal.isEmpty()); }
    bool IsNew() const { return FNew; }
    qint64 Id() const { return Value(QStringLiteral("Id")).toLongLong(); }

    QVariant Value(const QString& field) const;
    QVariant Original(const QString& field) const;
    QString Text(const QString& field) const { return Value(field).toString(); }
    bool IsNull(const QString& field) const { return Value(field).isNull(); }
    bool HasField(const QString& field) const;
    // A changed value is remembered until it is written or reverted; setting the original
    // value back forgets the change.
    void SetValue(const QString& field, const QVariant& value);
    bool Changed(const QString& field) const;
    QStringList ChangedFields() const;
    bool HasChanges() const { return !FChanged.isEmpty(); }
    void Revert(const QString& field);
    void RevertAll();

    // Writes the changed writable columns (the whole row when new) and returns the row's id.
    // Runs inside the caller's transaction.
    qint64 Post(sql::Connection& db);
    // Columns the card never writes through the row (kept by the server or by its own steps).
    static bool IsWritable(const QString& field);

private:
    static QString Key(const QString& field) { return field.toLower(); }

    QStringList FColumns;               // names as the database spells them
    QHash<QString, QVariant> FOriginal; // by lower-case name
    QHash<QString, QVariant> FChanged;
    bool FNew = false;
};
