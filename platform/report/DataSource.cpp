/*
 * Gives reports their rows by field name, from stored tables, query results or a callback, and
 * keeps the sources in a list searched by name. TableSource holds the rows with two lookups: field
 * name to column, and linked value to row numbers, built on first use. SqlSource fills that same
 * storage in open() and empties it in close(). New rows pass through one setRows() overload, which
 * resets both lookups so that they do not describe old rows.
 */
#include "report/DataSource.h"

#include "sql/Connection.h"
#include "sql/ResultSet.h"

namespace report {

namespace {
// Linking compares values as text: a note's eventid may come as a number from one backend
// and as text from another.
QString linkKey(const QVariant& v) {
    // A null gets a key of its own, so it matches another null but not an empty text.
    if (v.isNull())
        return QStringLiteral("\x01null");
    // A whole number held as a double is written like an integer: 12.0 gives "12" and matches the
    // text "12", while 12.5 keeps its fraction.
    if (v.typeId() == QMetaType::Double && v.toDouble() == double(v.toLongLong()))
        return QString::number(v.toLongLong());
    return v.toString();
}
} // namespace

QList<int> DataSource::rowsWhere(const QString& field, const QVariant& value) const {
    QList<int> out;
    const QString key = linkKey(value);
    // This general version reads all rows on each call; TableSource replaces it with a lookup.
    for (int r = 0, n = rowCount(); r < n; ++r)
        if (linkKey(this->value(r, field)) == key)
            out.append(r);
    return out;
}

TableSource::TableSource(QStringList columns, QList<QVariantList> rows) {
    setRows(std::move(columns), std::move(rows));
}

TableSource::TableSource(const sql::ResultSet& result) {
    setRows(result);
}

void TableSource::setRows(QStringList columns, QList<QVariantList> rows) {
    sql::ResultSet result;
    result.columns = std::move(columns);
    result.setRows(rows);
    setRows(std::move(result));
}

void TableSource::setRows(sql::ResultSet result) {
    // The names are copied before the move, since `result` must not be read after it.
    columns_ = result.columns;
    rows_ = std::move(result);
    index_.clear();
    groups_.clear();
    // With a name given twice (ob.* beside a computed column) the first one answers.
    for (int i = int(columns_.size()) - 1; i >= 0; --i)
        index_.insert(columns_[i].toLower(), i);
}

int TableSource::column(const QString& field) const {
    return index_.value(field.toLower(), -1);
}

QVariant TableSource::value(int row, const QString& field) const {
    const int c = column(field);
    // An unknown field or a row out of range gives a null value, not an error.
    if (c < 0 || row < 0 || row >= rows_.rowCount())
        return {};
    return rows_.value(row, c);
}

QList<int> TableSource::rowsWhere(const QString& field, const QVariant& value) const {
    const int c = column(field);
    if (c < 0)
        return {};
    auto it = groups_.find(c);
    if (it == groups_.end()) {
        // The first call for a column groups all its rows by key: values 7, 8, 7 give "7" rows 0
        // and 2, and "8" row 1. Although const, this changes groups_, so threads sharing a source
        // need a lock.
        QHash<QString, QList<int>> groups;
        for (int r = 0; r < rows_.rowCount(); ++r)
            groups[linkKey(rows_.value(r, c))].append(r);
        it = groups_.insert(c, groups);
    }
    return it->value(linkKey(value));
}

SqlSource::SqlSource(sql::Connection& connection, QString statement, QVariantMap params)
    : connection_(connection), statement_(std::move(statement)), params_(std::move(params)) {}

// Takes effect at the next open(); rows already loaded stay as they are.
void SqlSource::setStatement(const QString& statement, const QVariantMap& params) {
    statement_ = statement;
    params_ = params;
}

void SqlSource::setParam(const QString& name, const QVariant& value) {
    params_.insert(name, value);
}

void SqlSource::open() {
    // The query runs before setRows(), so if it throws, the earlier rows remain.
    setRows(connection_.queryFirst(statement_, params_));
}

void SqlSource::close() {
    // The fields are handed back in, so just the rows go.
    setRows(fields(), {});
}

CallbackSource::CallbackSource(QStringList fields, int rowCount, Value value)
    : fields_(std::move(fields)), rowCount_(rowCount), value_(std::move(value)) {}

QVariant CallbackSource::value(int row, const QString& field) const {
    // The callback is reached only for rows 0 to rowCount_ - 1, so it needs no range check of its
    // own.
    if (row < 0 || row >= rowCount_ || !value_)
        return {};
    return value_(row, field);
}

std::shared_ptr<CallbackSource>
makeDictionarySource(const QStringList& keys, std::function<QString(const QString&)> translate,
                     int records) {
    // The row number is ignored, so all records carry the same texts; without a translate function
    // a field's value is its own name.
    return std::make_shared<CallbackSource>(
        keys, records, [translate = std::move(translate)](int, const QString& field) {
            return QVariant(translate ? translate(field) : field);
        });
}

void Sources::add(const QString& name, std::shared_ptr<DataSource> source,
                  const QString& userName) {
    // Removing first keeps one entry per name whatever its case; a replaced source moves to the
    // end of the list.
    remove(name);
    entries_.append({name, userName, std::move(source)});
}

void Sources::remove(const QString& name) {
    entries_.removeIf(
        [&](const Entry& e) { return e.name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::shared_ptr<DataSource> Sources::find(const QString& name) const {
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.source;
    // User names are tried after all names have failed, so a source named "Events" wins over an
    // earlier one that merely has "Events" as its user name.
    for (const Entry& e : entries_)
        if (!e.userName.isEmpty() && e.userName.compare(name, Qt::CaseInsensitive) == 0)
            return e.source;
    return nullptr;
}

QStringList Sources::names() const {
    QStringList out;
    for (const Entry& e : entries_)
        out.append(e.name);
    return out;
}

QString Sources::userName(const QString& name) const {
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.userName;
    return {};
}

} // namespace report
