#pragma once
// A read-only grid model over a loaded table: the lists of assigned and queued events show
// their rows through it, the window reads their values by column name.

#include "sql/ResultSet.h"

#include <QAbstractTableModel>

class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetTable(sql::ResultSet table) {
        beginResetModel();
        FTable = std::move(table);
        endResetModel();
    }
    const sql::ResultSet& Table() const { return FTable; }
    // A value by column name (case-insensitively); null for a missing row or column.
    QVariant Value(int row, const QString& column) const {
        const int c = FTable.columnIndex(column);
        return c < 0 ? QVariant() : FTable.value(row, c);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : FTable.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(FTable.columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return FTable.value(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < FTable.columns.size())
            return FTable.columns.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    sql::ResultSet FTable;
};
