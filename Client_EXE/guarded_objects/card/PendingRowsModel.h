#pragma once

#include "Language.h"
#include "PendingRows.h"

#include <QAbstractTableModel>
#include <QStringList>

// A page's grid over a list part's rows as the operator left them: one grid row per row,
// column captions from translation keys, each cell from the part. The part changes FRows
// between beginResetModel and endResetModel.
template <class TRow>
class TPendingRowsModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(FRows.Rows().size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(FCaptions.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || index.row() >= FRows.Rows().size())
            return {};
        return Cell(FRows.Rows().at(index.row()), index.column(), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return section >= 0 && section < FCaptions.size() ? Tr(FCaptions.at(section)) : QVariant();
    }
    // The key of the grid's row (0: none).
    qint64 KeyAt(int row) const {
        return row >= 0 && row < FRows.Rows().size() ? FRows.Rows().at(row).Key : 0;
    }
    int RowOf(qint64 key) const { return FRows.IndexOf(key); }

protected:
    TPendingRowsModel(const QStringList& captionKeys, QObject* parent)
        : QAbstractTableModel(parent), FCaptions(captionKeys) {}
    // What the grid shows of the row in the column, for the role.
    virtual QVariant Cell(const TRow& row, int column, int role) const = 0;

    TPendingRows<TRow> FRows;

private:
    QStringList FCaptions;
};
