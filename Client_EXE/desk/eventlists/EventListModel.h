#pragma once

#include "sql/ResultSet.h"

#include <QAbstractTableModel>
#include <QColor>

// One event list as the grids show it: a snapshot of the list query's rows. A refresh
// replaces every row in one step, so a view never reads a half-filled list, and the current
// row follows its event id across refreshes.
class TEventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TEventListModel(QObject* parent = nullptr);

    // Replaces the rows. The current row stays on the same id when it is still listed, else
    // on the same position (the last row when the list got shorter).
    void ReplaceRows(sql::ResultSet rows);
    // Closes the list: no rows, no current row.
    void Close();
    bool IsOpen() const { return Open; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int RowCount() const { return Rows.rowCount(); }
    const QStringList& Fields() const { return Rows.columns; }
    int FieldIndex(const QString& field) const { return Rows.columnIndex(field); }
    // The raw value of a field; null when the row or the field does not exist.
    QVariant Value(int row, const QString& field) const;
    // The raw value by column (for the grids' painting, cell by cell); null outside the list.
    QVariant At(int row, int column) const;
    QString IdAt(int row) const;
    // -1 when the id is not listed.
    int RowOfId(const QString& id) const;

    int CurrentRow() const { return Current; }
    QString CurrentId() const { return IdAt(Current); }
    // -1 (or any row outside the list) means no current row.
    void SetCurrentRow(int row);
    bool LocateId(const QString& id);

    // Header captions by field name (the translated field names); fields without one show
    // their name.
    void SetCaptions(const QHash<QString, QString>& captions);

    // A colour number as stored by the station (0x00BBGGRR) as a colour.
    static QColor ColorFromNumber(const QVariant& number);

signals:
    void CurrentRowChanged(int row);

private:
    sql::ResultSet Rows;
    bool Open = false;
    int Current = -1;
    int IdColumn = -1;
    int SubgroupColumn = -1;
    int ColorColumn = -1;
    int BackgroundColumn = -1;
    QHash<QString, QString> Captions;
};
