#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace sql {

// One result set, read completely. Values are QVariant: null, qlonglong, double, QString or
// QByteArray; date-times arrive as text (see toDateTime).
//
// The rows are held column by column: integers and doubles in flat arrays, each text converted
// once and shared by every cell of its column that holds the same text, nothing allocated per
// row. value() builds the QVariant when it is read.
class ResultSet {
public:
    class Row;
    class RowIterator;
    class Rows;

    QStringList columns;
    qint64 rowsAffected = -1;

    ResultSet();
    ~ResultSet();
    ResultSet(const ResultSet& other);
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(const ResultSet& other);
    ResultSet& operator=(ResultSet&& other) noexcept;

    int rowCount() const { return rowCount_; }
    bool isEmpty() const { return rowCount_ == 0; }
    // The named columns, or more when rows were given more values than there are names.
    int columnCount() const;
    // Index of a column by name, case-insensitively (as SQL Server names match); -1 if absent.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    QVariant value(int row, int column) const;
    // Throws sql::Error when the column does not exist; row out of range gives a null value.
    QVariant value(int row, const QString& column) const;
    // Whether the cell holds SQL NULL (true as well outside the rows or the columns).
    bool isNull(int row, int column) const;

    // One row as a view on the set (valid while the set lives and keeps its rows).
    Row row(int index) const;
    // Every row, for range-for: for (const sql::ResultSet::Row row : set.rows()).
    Rows rows() const;
    // The rows as value lists (copies; for tests and small sets).
    QList<QVariantList> rowLists() const;
    // Equal columns' values row by row (names and rowsAffected aside).
    bool sameRows(const ResultSet& other) const;

    // ---- building and changing the rows (the backends and code that edits a small set)
    void appendRow(const QVariantList& values);
    // Replaces every row by the given ones.
    void setRows(const QList<QVariantList>& rows);
    ResultSet& operator<<(const QVariantList& values) {
        appendRow(values);
        return *this;
    }
    // Sets one cell; a column past the last one is added (without a name).
    void setValue(int row, int column, const QVariant& value);
    void removeRow(int row);
    void clearRows();
    // Puts the rows in a new order: the new row i is the old row order[i] (each once).
    void reorder(const QList<int>& order);
    // Sorts the rows, keeping the order of rows that compare equal; less(Row a, Row b).
    template <class Less> void stableSortRows(Less less);

    // "yyyy-MM-dd HH:mm:ss[.zzz]" text (as the embedded station stores date-times) or a
    // QDateTime (as ODBC returns them) -> QDateTime; invalid for null or other text.
    static QDateTime toDateTime(const QVariant& value);
    static QString fromDateTime(const QDateTime& value); // "yyyy-MM-dd HH:mm:ss.zzz"

private:
    friend class ResultWriter;
    struct Column;

    Column& column(int index); // grows the columns up to index
    const Column* columnAt(int index) const;

    std::vector<Column> data_;
    int rowCount_ = 0;
};

// A row of a ResultSet: reads its cells through the set.
class ResultSet::Row {
public:
    Row() = default;
    Row(const ResultSet* set, int index) : set_(set), index_(index) {}
    int index() const { return index_; }
    int size() const { return set_ ? set_->columnCount() : 0; }
    QVariant value(int column) const { return set_ ? set_->value(index_, column) : QVariant(); }
    QVariant value(const QString& column) const {
        return set_ ? set_->value(index_, column) : QVariant();
    }
    QVariant at(int column) const { return value(column); }
    QVariant operator[](int column) const { return value(column); }
    bool isNull(int column) const { return !set_ || set_->isNull(index_, column); }
    QVariantList toList() const;

private:
    const ResultSet* set_ = nullptr;
    int index_ = -1;
};

class ResultSet::RowIterator {
public:
    RowIterator(const ResultSet* set, int index) : set_(set), index_(index) {}
    Row operator*() const { return Row(set_, index_); }
    RowIterator& operator++() {
        ++index_;
        return *this;
    }
    bool operator==(const RowIterator& other) const { return index_ == other.index_; }
    bool operator!=(const RowIterator& other) const { return index_ != other.index_; }

private:
    const ResultSet* set_;
    int index_;
};

class ResultSet::Rows {
public:
    explicit Rows(const ResultSet* set) : set_(set) {}
    RowIterator begin() const { return RowIterator(set_, 0); }
    RowIterator end() const { return RowIterator(set_, set_->rowCount()); }
    int size() const { return set_->rowCount(); }

private:
    const ResultSet* set_;
};

inline ResultSet::Row ResultSet::row(int index) const {
    return Row(this, index);
}

inline ResultSet::Rows ResultSet::rows() const {
    return Rows(this);
}

template <class Less> void ResultSet::stableSortRows(Less less) {
    QList<int> order(rowCount_);
    for (int i = 0; i < rowCount_; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(row(a), row(b)); });
    reorder(order);
}

// Fills a ResultSet cell by cell, row by row (the backends). Texts given as UTF-8 are
// converted once per distinct text of a column where the column repeats its texts.
class ResultWriter {
public:
    ResultWriter(ResultSet& set, int columns);
    ~ResultWriter();
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    void null(int column);
    void integer(int column, qint64 value);
    void real(int column, double value);
    void text(int column, std::string_view utf8);
    // Any other value (blobs, date-times, the ODBC driver's values): stored as it is.
    void value(int column, const QVariant& value);
    // Ends the row; cells not written are null.
    void endRow();

private:
    class Texts;
    ResultSet& set_;
    std::vector<std::unique_ptr<Texts>> texts_;
    int columns_;
};

} // namespace sql
