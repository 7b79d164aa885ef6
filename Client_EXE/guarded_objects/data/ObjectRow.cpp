/*
 * Keeps a row as two maps, the values read and the values changed over them, both keyed by
 * lower-case field name. Reading a field looks in the changes first. FColumns gives the order and
 * spelling of the fields, and Post walks it to build an INSERT or UPDATE from the changed,
 * writable ones. Post does not clear the changes or the new-row mark.
 */
#include "ObjectRow.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// Written by the server, by the save's own steps, by the edit lock, or computed by the query.
const QSet<QString>& ReadOnlyColumns() {
    // Entries must be lower case, because IsWritable lowers the field name before looking it up.
    static const QSet<QString> columns = {QStringLiteral("id"),
                                          QStringLiteral("relationid"),
                                          QStringLiteral("groupid"),
                                          QStringLiteral("obdindx"),
                                          QStringLiteral("lasttesttime"),
                                          QStringLiteral("objectstate"),
                                          QStringLiteral("objectstatus"),
                                          QStringLiteral("locked"),
                                          QStringLiteral("ts"),
                                          QStringLiteral("gps"),
                                          QStringLiteral("maingeneratedeventsexample"),
                                          QStringLiteral("mainseekstate"),
                                          QStringLiteral("repeatoverride")};
    return columns;
}

// Column names come from the database's own result; anything else never reaches a statement.
bool IsColumnName(const QString& name) {
    // Post puts column names into the SQL text itself, where a parameter cannot stand, so a name
    // with a blank or a bracket is turned away.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// A text column's NULL and an emptied editor are the same value.
bool SameValue(const QVariant& a, const QVariant& b) {
    const auto empty = [](const QVariant& v) {
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    // NULL against 0 is a difference: 0 is a value, not an empty one.
    if (empty(a) || empty(b))
        return empty(a) && empty(b);
    // Bytes are compared before any conversion to number or text.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    // Numbers are compared as such when at least one side is not text: 5 equals "5". Two texts
    // stay texts, so "007" and "7" differ.
    if (okA && okB && (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString))
        return x == y;
    return a.toString() == b.toString();
}
} // namespace

// The three placeholders follow `o.*` without commas, because each macro text brings its own. The
// LEFT JOIN keeps the row when it has no main subgroup.
QString TObjectRow::SelectStatement() {
    return QStringLiteral(
        "SELECT o.* &contract2PlaceHolder &subdivisionPlaceholder &freeEventsPlaceHolder, "
        "(SELECT TOP 1 g.[text] FROM variables g WHERE g.title = 'gpsformat' "
        "AND (g.login IS NULL OR g.login = '')) gps, "
        "om.[generatedeventsexample] maingeneratedeventsexample, "
        "om.[OpenCloseSeekState] MainSeekState, "
        "(SELECT TOP 1 r.[val1] FROM variables r WHERE r.title = 'showRepeatedCheckBoxOverride' "
        "AND r.[text] = 'Yes') repeatOverride "
        "FROM objects o LEFT JOIN objects om ON om.Id = o.MainSubId "
        "WHERE o.Id = :id");
}

// With realColumns the named columns come a second time beside `o.*`; Read folds the pairs into
// one field.
sql::Macros TObjectRow::OptionalColumnMacros(bool realColumns) {
    struct TOptional {
        const char* Macro;
        const char* Default;
        const char* Column;
    };
    static const TOptional optional[] = {
        {"contract2PlaceHolder", ", SPACE(101) contract2", ", o.[contract2]"},
        {"subdivisionPlaceholder", ", 0 subdivision", ", o.[subdivision]"},
        {"freeEventsPlaceHolder", ", NULL freeEvents", ", o.[freeEvents]"},
    };
    sql::Macros macros;
    for (const TOptional& o : optional)
        macros.insert(QLatin1String(o.Macro), QLatin1String(realColumns ? o.Column : o.Default));
    return macros;
}

bool TObjectRow::IsWritable(const QString& field) {
    return IsColumnName(field) && !ReadOnlyColumns().contains(field.toLower());
}

// Pending changes and the new-row mark go with the old row.
void TObjectRow::Read(sql::Connection& db, qint64 id) {
    const sql::ResultSet rs =
        db.queryFirst(SelectStatement(), {{QStringLiteral("id"), id}}, OptionalColumnMacros(),
                      QStringLiteral("MSClientQuery"));
    Clear();
    // A column the statement names twice (the optional ones) is one field of the row.
    QSet<QString> seen;
    // Filled before the test for an empty result, so HasField answers even when the id has no row.
    for (const QString& column : rs.columns)
        if (!seen.contains(Key(column))) {
            seen.insert(Key(column));
            FColumns << column;
        }
    if (rs.isEmpty())
        return;
    // The first of two equal names gives the value, as it gave the spelling above.
    for (int c = 0; c < rs.columns.size(); ++c)
        if (!FOriginal.contains(Key(rs.columns[c])))
            FOriginal.insert(Key(rs.columns[c]), rs.value(0, c));
}

// Columns known from an earlier Read stay, with their spelling. The given values count as changes,
// since a new row has no originals to compare with.
void TObjectRow::StartInsert(const QVariantMap& values) {
    FOriginal.clear();
    FChanged.clear();
    FNew = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!FColumns.contains(it.key(), Qt::CaseInsensitive))
            FColumns << it.key();
        FChanged.insert(Key(it.key()), it.value());
    }
}

void TObjectRow::Clear() {
    FColumns.clear();
    FOriginal.clear();
    FChanged.clear();
    FNew = false;
}

bool TObjectRow::HasField(const QString& field) const {
    return FColumns.contains(field, Qt::CaseInsensitive);
}

// A change to NULL counts as well: the test is whether the key is present, so an emptied field
// does not fall back to the value read.
QVariant TObjectRow::Value(const QString& field) const {
    const QString key = Key(field);
    const auto changed = FChanged.constFind(key);
    return changed != FChanged.constEnd() ? changed.value() : FOriginal.value(key);
}

QVariant TObjectRow::Original(const QString& field) const {
    return FOriginal.value(Key(field));
}

void TObjectRow::SetValue(const QString& field, const QVariant& value) {
    const QString key = Key(field);
    // ChangedFields and Post go by FColumns, so a field missing there would never be written.
    if (!FColumns.contains(field, Qt::CaseInsensitive))
        FColumns << field;
    // With "A" read, setting "B" records a change and setting "A" again removes it. A new row
    // keeps whatever is set, even an empty value.
    if (!FNew && SameValue(value, FOriginal.value(key)))
        FChanged.remove(key);
    else
        FChanged.insert(key, value);
}

bool TObjectRow::Changed(const QString& field) const {
    return FChanged.contains(Key(field));
}

// Lists read-only columns too if they were set; only Post filters them out.
QStringList TObjectRow::ChangedFields() const {
    QStringList fields;
    for (const QString& column : FColumns)
        if (FChanged.contains(Key(column)))
            fields << column;
    return fields;
}

void TObjectRow::Revert(const QString& field) {
    FChanged.remove(Key(field));
}

// On a new row this drops the starting values as well, while the row stays new.
void TObjectRow::RevertAll() {
    FChanged.clear();
}

// Columns and parameters are gathered once for both statements. A field `Name` becomes `[Name]`
// with the parameter `:p_name`.
qint64 TObjectRow::Post(sql::Connection& db) {
    QStringList columns;
    sql::Params params;
    for (const QString& column : FColumns) {
        const QString key = Key(column);
        if (!FChanged.contains(key) || !IsWritable(column))
            continue;
        const QVariant value = FChanged.value(key);
        // A new row leaves its unset columns to the table's defaults.
        if (FNew && value.isNull())
            continue;
        columns << column;
        params.insert(QStringLiteral("p_") + key, value);
    }
    if (FNew) {
        QStringList names, values;
        for (const QString& column : columns) {
            names << u'[' + column + u']';
            values << QStringLiteral(":p_") + Key(column);
        }
        db.exec(QStringLiteral("INSERT INTO objects (") + names.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')',
                params, {}, QStringLiteral("MSClientQuery"));
        return db
            .queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() AS id"), {}, {},
                        QStringLiteral("MSClientQuery"))
            .value(0, QStringLiteral("id"))
            .toLongLong();
    }
    // When only read-only fields changed, or none, no UPDATE is sent and the id is returned as it
    // is. In an UPDATE a NULL is written, unlike in the INSERT, so a field can be emptied.
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& column : columns)
            sets << u'[' + column + QStringLiteral("] = :p_") + Key(column);
        params.insert(QStringLiteral("p_rowid"), Id());
        db.exec(QStringLiteral("UPDATE objects SET ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE Id = :p_rowid"),
                params, {}, QStringLiteral("MSClientQuery"));
    }
    return Id();
}
