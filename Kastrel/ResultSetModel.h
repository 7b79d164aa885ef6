#pragma once
// A read-only grid model over a loaded table: the lists of assigned and queued events show
// their rows through it, the window reads their values by column name.

#include "MapServices.h"
#include "MessagePopups.h"
#include "sql/ResultSet.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QLocale>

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
    // The headers shown for columns by name (lower case); a column without one shows its name.
    void SetHeaders(QHash<QString, QString> headers) {
        FHeaders = std::move(headers);
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    // A column of times, shown in the system's short date and long time.
    void SetTimeColumn(const QString& name) { FTimeColumn = name; }
    // A column of state names, shown in `texts` as the driver table shows them: unknown
    // without a state id, the built-in states translated.
    void SetStateColumn(const QString& name, const QString& idColumn, const MapTranslation* texts) {
        FStateColumn = name;
        FStateIdColumn = idColumn;
        FStateTexts = texts;
    }
    // The row whose column holds the value; -1 when none does.
    int RowOf(const QString& column, const QVariant& value) const {
        const int c = FTable.columnIndex(column);
        for (int row = 0; c >= 0 && row < FTable.rowCount(); ++row)
            if (!FTable.value(row, c).isNull() && FTable.value(row, c) == value)
                return row;
        return -1;
    }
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
        const QVariant value = FTable.value(index.row(), index.column());
        if (role == Qt::DisplayRole && FStateTexts &&
            FTable.columns.at(index.column()).compare(FStateColumn, Qt::CaseInsensitive) == 0)
            return StateShown(Value(index.row(), FStateIdColumn), value.toString());
        if (role == Qt::DisplayRole && !value.isNull() && !FTimeColumn.isEmpty() &&
            FTable.columns.at(index.column()).compare(FTimeColumn, Qt::CaseInsensitive) == 0) {
            QDateTime time = value.toDateTime();
            if (!time.isValid())
                time = QDateTime::fromString(value.toString(),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            if (time.isValid()) {
                const QLocale locale = QLocale::system();
                return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(time.time(), QLocale::LongFormat);
            }
        }
        return value;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < FTable.columns.size())
            return FHeaders.value(FTable.columns.at(section).toLower(), FTable.columns.at(section));
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QString StateShown(const QVariant& id, const QString& name) const {
        if (id.isNull() || id.toString().isEmpty())
            return FStateTexts->Text(QStringLiteral("unknown"));
        return ShownStateName(*FStateTexts, id.toInt(), name);
    }

    sql::ResultSet FTable;
    QHash<QString, QString> FHeaders;
    QString FTimeColumn;
    QString FStateColumn, FStateIdColumn;
    const MapTranslation* FStateTexts = nullptr;
};
