/*
 * Holds a table editor's rows in memory and turns the pending changes into SQL on request. Load
 * fills the rows and keeps a stored copy beside the current values; edits touch only the current
 * values, new rows get negative keys, and deleted ids go to a list. Write compares the two copies
 * to build its statements but leaves the pending state as it is, so Written must follow once the
 * caller has committed. The free functions at the end ask the database about duplicates and uses,
 * and prepare names and placeholders, since names go into the text while values are bound.
 */
#include "TableEditRows.h"

#include "sql/Error.h"

#include <QRegularExpression>

// The list is wrapped in separators so that IsHidden can look for a whole name: "city;street"
// becomes ";city;street;", and a search for ";city;" does not hit "oldcity".
void TTableEditDescription::SetHiddenFields(const QString& fields) {
    HiddenFields = fields;
    if (!HiddenFields.startsWith(u';'))
        HiddenFields.prepend(u';');
    if (!HiddenFields.endsWith(u';'))
        HiddenFields.append(u';');
}

// A field whose name ends in "id", in upper or lower case, is hidden even when the list does not
// mention it.
bool TTableEditDescription::IsHidden(const QString& field) const {
    return field.endsWith(QLatin1String("id"), Qt::CaseInsensitive) ||
           HiddenFields.contains(u';' + field + u';', Qt::CaseInsensitive);
}

QString TTableEditDescription::Caption() const {
    // The clamp matters for names shorter than three characters: QString::left with a negative
    // count returns the whole string, not an empty one.
    return Name.left(qMax<qsizetype>(0, Name.size() - 3));
}

QString TTableEditDescription::WrittenTable() const {
    if (!Table.isEmpty())
        return Table;
    // Takes the first FROM only: "SELECT id, Name FROM dbo.Cities c" gives "dbo.Cities". Without a
    // match the result is empty, which TableEditName refuses when Write asks for the table.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([\\w.\\[\\]]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(SelectSQL);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString TableEditName(const QString& name) {
    // Accepts dotted parts with optional brackets, such as "[dbo].[Cities]". Blanks, quotes and
    // semicolons are refused, inside brackets too.
    static const QRegularExpression valid(
        QStringLiteral("^(\\[?[A-Za-z_][A-Za-z0-9_]*\\]?)(\\.\\[?[A-Za-z_][A-Za-z0-9_]*\\]?)*$"));
    if (!valid.match(name).hasMatch())
        throw sql::Error(QStringLiteral("Not a table or field name: ") + name, {},
                         sql::Error::Kind::Parameter);
    return name;
}

QString TableEditIdStatement(const QString& text) {
    QString statement = text;
    // The quoted form goes first: replacing the bare %s before it would leave ':id' in quotes, a
    // literal text instead of a parameter.
    statement.replace(QLatin1String("'%s'"), QLatin1String(":id"));
    statement.replace(QLatin1String("%s"), QLatin1String(":id"));
    return statement;
}

// ---------------------------------------------------------------- the rows

void TTableEditRows::Load(sql::Connection& db, const QString& select, const QVariant& masterId) {
    // Cleared before the query, so a failing select leaves the editor empty and not loaded, and
    // pending changes are gone.
    Clear();
    sql::Params params;
    static const QRegularExpression parameter(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch m = parameter.match(select);
    // Only the first parameter name found in the select is bound; a select without one ignores
    // masterId.
    if (m.hasMatch())
        params.insert(m.captured(1), masterId);
    const sql::ResultSet rs = db.queryFirst(select, params, {}, QStringLiteral("MSQuery"));
    FColumns = rs.columns;
    FIdColumn = Column(QStringLiteral("id"));
    if (FIdColumn < 0)
        throw sql::Error(QStringLiteral("The rows have no id column"), select);
    for (int r = 0; r < rs.rowCount(); ++r) {
        TTableEditRow row;
        for (int c = 0; c < FColumns.size(); ++c)
            row.Values << rs.value(r, c);
        // Equal copies mean an unchanged row; IsChanged and Write both rely on this comparison.
        row.Stored = row.Values;
        row.Id = row.Values.at(FIdColumn);
        row.Key = row.Id.toLongLong();
        FRows << row;
    }
    FLoaded = true;
}

// FNextKey is not reset, so a key given to a new row is not handed out again after a reload.
void TTableEditRows::Clear() {
    FColumns.clear();
    FRows.clear();
    FDeleted.clear();
    FWrittenIds.clear();
    FIdColumn = -1;
    FLoaded = false;
}

int TTableEditRows::Column(const QString& field) const {
    for (int c = 0; c < FColumns.size(); ++c)
        if (FColumns.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TTableEditRows::RowOfKey(qint64 key) const {
    for (int r = 0; r < FRows.size(); ++r)
        if (FRows.at(r).Key == key)
            return r;
    return -1;
}

QVariant TTableEditRows::Value(int row, const QString& field) const {
    const int c = Column(field);
    return c < 0 || row < 0 || row >= FRows.size() ? QVariant() : FRows.at(row).Values.at(c);
}

// The row and column must be valid here; unlike Value, nothing checks them.
void TTableEditRows::SetValue(int row, int column, const QVariant& value) {
    // An emptied cell holds nothing, as a grid's cleared field does.
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant();
    FRows[row].Values[column] = v;
}

int TTableEditRows::Append(const QString& masterKeyField, const QVariant& masterId) {
    // Id stays null, which marks the row as new, and Stored stays empty, so code must test IsNew
    // before indexing Stored.
    TTableEditRow row;
    row.Key = FNextKey--;
    // Keys of rows loaded later never meet a new row's: those are ids, always positive.
    for (int c = 0; c < FColumns.size(); ++c)
        row.Values << QVariant();
    const int master = masterKeyField.isEmpty() ? -1 : Column(masterKeyField);
    if (master >= 0 && !masterId.isNull())
        row.Values[master] = masterId;
    FRows << row;
    return int(FRows.size()) - 1;
}

void TTableEditRows::Remove(int row) {
    // The id is noted before the row goes. Later rows move up by one, so row numbers held
    // elsewhere are stale afterwards, while keys still work.
    if (!FRows.at(row).IsNew())
        FDeleted << FRows.at(row).Id;
    FRows.removeAt(row);
}

bool TTableEditRows::HasChanges() const {
    if (!FDeleted.isEmpty())
        return true;
    for (const TTableEditRow& row : FRows)
        if (row.IsNew() || row.IsChanged())
            return true;
    return false;
}

void TTableEditRows::Write(sql::Connection& db, const TTableEditDescription& how,
                           const QVariant& masterId) {
    // Drops ids left by an earlier attempt that was rolled back. FDeleted and the rows are not
    // altered here, so the same changes can be written again.
    FWrittenIds.clear();
    const QString table = TableEditName(how.WrittenTable());
    const QString component = QStringLiteral("MSExecQuery");
    for (const QVariant& id : std::as_const(FDeleted)) {
        const sql::Params byId{{QStringLiteral("id"), id}};
        // Runs before the row's own delete, so that records depending on it can be removed first.
        if (!how.DeleteSQL.isEmpty())
            db.runScript(TableEditIdStatement(how.DeleteSQL), byId, {}, component);
        db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = :id"), byId,
                {}, component);
    }
    const int master = how.MasterKeyField.isEmpty() ? -1 : Column(how.MasterKeyField);
    for (const TTableEditRow& row : std::as_const(FRows)) {
        QStringList names;
        sql::Params params;
        for (int c = 0; c < FColumns.size(); ++c) {
            // The id is never written. A stored row contributes only its changed columns, a new
            // row its other columns including the empty ones; IsNew is tested first because a new
            // row has no Stored values.
            if (c == FIdColumn || (!row.IsNew() && row.Values.at(c) == row.Stored.at(c)))
                continue;
            const QString p = QStringLiteral("v%1").arg(c);
            names << TableEditName(FColumns.at(c));
            // For a new row the master id given to Write wins over the cell's value, which may
            // have been set before that id was known.
            params.insert(p, c == master && row.IsNew() && !masterId.isNull() ? masterId
                                                                              : row.Values.at(c));
        }
        if (names.isEmpty())
            continue;
        if (row.IsNew()) {
            QStringList values;
            // Column finds the index again, so the placeholder matches the parameter inserted
            // above: with columns id, Name, Phone the insert reads (Name, Phone) VALUES (:v1,
            // :v2).
            for (const QString& name : std::as_const(names))
                values << QStringLiteral(":v%1").arg(Column(name));
            db.exec(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QLatin1String(", ")), values.join(QLatin1String(", "))),
                params, {}, component);
            // Asked straight after its insert, before the next one replaces the identity value.
            // The id is kept aside rather than put into the row, because the transaction may still
            // roll back.
            FWrittenIds.insert(row.Key, db.queryFirst(QStringLiteral("SELECT SCOPE_IDENTITY() "
                                                                     "AS id"),
                                                      {}, {}, component)
                                            .value(0, 0));
        } else {
            QStringList sets;
            // Chained arg calls work because TableEditName lets no percent sign into a name. If
            // only Phone, column 2, changed, the text is "Phone = :v2".
            for (const QString& name : std::as_const(names))
                sets << QStringLiteral("%1 = :v%2").arg(name).arg(Column(name));
            params.insert(QStringLiteral("id"), row.Id);
            db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = :id")
                        .arg(table, sets.join(QLatin1String(", "))),
                    params, {}, component);
        }
    }
}

// Call only after a successful Write and commit: a new row whose key is missing from FWrittenIds
// would keep a null id and still count as new. RowOfKey goes on finding the row by its negative
// key, not by its new id.
void TTableEditRows::Written() {
    FDeleted.clear();
    for (TTableEditRow& row : FRows) {
        if (row.IsNew()) {
            row.Id = FWrittenIds.value(row.Key);
            if (FIdColumn >= 0)
                row.Values[FIdColumn] = row.Id;
        }
        row.Stored = row.Values;
    }
    FWrittenIds.clear();
}

// ---------------------------------------------------------------- the checks

namespace {

QStringList CheckedFields(const TTableEditDescription& how) {
    // Character 7 parts the statement from its field list. With "Name;CityId" after it, %1 stands
    // for Name and %2 for CityId.
    const qsizetype bell = how.DuplicateCheckSQL.indexOf(QChar(7));
    if (bell < 0)
        return {};
    QStringList fields = how.DuplicateCheckSQL.mid(bell + 1).split(u';');
    for (QString& f : fields)
        f = f.trimmed();
    return fields;
}

// Null and empty text count as the same. Otherwise the values are compared as text without regard
// to case, so the number 5 equals the text "5".
bool SameValue(const QVariant& a, const QVariant& b) {
    const bool aEmpty = a.isNull() || a.toString().isEmpty();
    const bool bEmpty = b.isNull() || b.toString().isEmpty();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString TableEditDuplicateStatement(const TTableEditDescription& how, const TTableEditRows& rows,
                                    int row, sql::Params& params) {
    const qsizetype bell = how.DuplicateCheckSQL.indexOf(QChar(7));
    QString text = how.DuplicateCheckSQL.left(bell < 0 ? how.DuplicateCheckSQL.size() : bell);
    const QStringList fields = CheckedFields(how);
    static const QRegularExpression quoted(QStringLiteral("'%(\\d+)'"));
    // Quotes around a placeholder are dropped, since a parameter name inside them would be plain
    // text to the server.
    text.replace(quoted, QStringLiteral("%\\1"));
    // A placeholder, with the column it is compared with when it stands as "column = %n" or
    // "column <> %n".
    static const QRegularExpression placeholder(
        QStringLiteral("(?:((?:\\[?[A-Za-z_]\\w*\\]?\\.)*\\[?[A-Za-z_]\\w*\\]?)\\s*(=|<>|!=)\\s*)?"
                       "%(\\d+)"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int n = m.captured(3).toInt();
        // Placeholders count from 1, and one without a field in the list stops the check with an
        // error.
        if (n < 1 || n > fields.size())
            throw sql::Error(QStringLiteral("No field for the placeholder %") + m.captured(3), text,
                             sql::Error::Kind::Parameter);
        const QString p = QStringLiteral("d%1").arg(n);
        // A listed field that the rows do not have yields null and is treated as having no value.
        const QVariant value = rows.Value(row, fields.at(n - 1));
        out += text.mid(from, m.capturedStart() - from);
        const QString column = m.captured(1);
        const QString op = m.captured(2);
        if (value.isNull() && !column.isEmpty()) {
            // No value: compared with the empty text, and a column without a value holds too.
            params.insert(p, QString());
            out += QStringLiteral("(%1 %2 :%3 OR %1 IS NULL)").arg(column, op, p);
        } else {
            params.insert(p, value);
            // With the field list "Name;id" and a stored row 7, "Name = '%1' AND id <> %2" becomes
            // "Name = :d1 AND id <> :d2". If Name is empty, the first part becomes "(Name = :d1 OR
            // Name IS NULL)".
            out += column.isEmpty() ? u':' + p : QStringLiteral("%1 %2 :%3").arg(column, op, p);
        }
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

bool TableEditIsDuplicate(sql::Connection& db, const TTableEditDescription& how,
                          const TTableEditRows& rows, int row) {
    if (how.DuplicateCheckSQL.isEmpty())
        return false;
    // The editor's own rows, as they are now.
    QStringList compared;
    // The id differs between stored rows and would hide real duplicates. Fields the rows lack are
    // skipped, as they would compare as equal everywhere.
    for (const QString& f : CheckedFields(how))
        if (f.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0 && rows.Column(f) >= 0)
            compared << f;
    // With nothing to compare, the loop would call any other row a duplicate, so the check is left
    // to the statement.
    if (!compared.isEmpty())
        for (int other = 0; other < rows.RowCount(); ++other) {
            if (other == row)
                continue;
            bool same = true;
            for (const QString& f : std::as_const(compared))
                same = same && SameValue(rows.Value(other, f), rows.Value(row, f));
            if (same)
                return true;
        }
    // The stored rows, less those the editor deleted or changed (their stored values no
    // longer hold; what they hold now was compared above).
    sql::Params params;
    const QString statement = TableEditDuplicateStatement(how, rows, row, params);
    const sql::ResultSet rs = db.queryFirst(statement, params, {}, QStringLiteral("MSExecQuery"));
    // The checked row is in this list only if it is stored and changed. An unchanged one must be
    // excluded by the statement itself, for instance with "id <> %2".
    QList<QVariant> gone = rows.DeletedIds();
    for (int r = 0; r < rows.RowCount(); ++r)
        if (rows.Row(r).IsChanged())
            gone << rows.Row(r).Id;
    const int id = rs.columnIndex(QStringLiteral("id"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        // Without an id column a returned row cannot be matched against the deleted and changed
        // ones, so it counts as a duplicate.
        if (id < 0)
            return true;
        bool isGone = false;
        for (const QVariant& g : std::as_const(gone))
            isGone = isGone || g.toLongLong() == rs.value(r, id).toLongLong();
        if (!isGone)
            return true;
    }
    return false;
}

int TableEditInUseCount(sql::Connection& db, const TTableEditDescription& how, const QVariant& id) {
    // A row not stored yet has a null id and so no uses; the database is not asked.
    if (how.InUseCountSQL.isEmpty() || id.isNull())
        return 0;
    const sql::ResultSet rs =
        db.queryFirst(TableEditIdStatement(how.InUseCountSQL), {{QStringLiteral("id"), id}}, {},
                      QStringLiteral("MSExecQuery"));
    if (rs.isEmpty())
        return 0;
    const int count = rs.columnIndex(QStringLiteral("count"));
    // The column named "count" is preferred, and the first column serves when the statement gives
    // it no such name.
    return rs.value(0, count < 0 ? 0 : count).toInt();
}
