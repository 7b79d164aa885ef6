/*
 * Holds the rows of one query result for table views and tracks one current row beside them. A
 * refresh swaps in the whole result between the reset signals, looks up the special columns once
 * and finds the current event again by its id. Painting uses those cached column numbers, so they
 * must change together with the rows. SetCurrentRow and CurrentRowChanged keep a view and the
 * model on the same row.
 */
#include "EventListModel.h"

#include "WindowsColors.h"

TEventListModel::TEventListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TEventListModel::ReplaceRows(sql::ResultSet rows) {
    // Read before the swap, since it comes from the old rows through the old id column.
    const QString currentId = CurrentId();
    const int previous = Current;
    beginResetModel();
    Rows = std::move(rows);
    Open = true;
    IdColumn = Rows.columnIndex(QStringLiteral("id_"));
    SubgroupColumn = Rows.columnIndex(QStringLiteral("subgroup"));
    ColorColumn = Rows.columnIndex(QStringLiteral("color_"));
    BackgroundColumn = Rows.columnIndex(QStringLiteral("backgroundcolor_"));
    int row = currentId.isEmpty() ? -1 : RowOfId(currentId);
    // When the id is no longer listed, the position is kept, cut to the last row: previous = 7
    // with 5 new rows gives row 4. An empty list gives -1.
    if (row < 0 && previous >= 0 && RowCount() > 0)
        row = qMin(previous, RowCount() - 1);
    // Set before endResetModel, because the grid reads the current row while handling modelReset.
    Current = row;
    endResetModel();
    // Sent even when the row number is unchanged, since another event may now stand there.
    emit CurrentRowChanged(Current);
}

void TEventListModel::Close() {
    beginResetModel();
    Rows = sql::ResultSet();
    Open = false;
    Current = -1;
    IdColumn = SubgroupColumn = ColorColumn = BackgroundColumn = -1;
    endResetModel();
    emit CurrentRowChanged(Current);
}

int TEventListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows.rowCount();
}

int TEventListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Rows.columns.size());
}

QColor TEventListModel::ColorFromNumber(const QVariant& number) {
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    if (!ok)
        return {};
    return ColorFromBgr(n);
}

QVariant TEventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= columnCount())
        return {};
    const QVariant value = Rows.value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A whole number is shown in upper-case hexadecimal, so 26 reads 1A; other text is shown
        // as it is.
        if (index.column() == SubgroupColumn && !value.isNull() && !value.toString().isEmpty()) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            return ok ? QString::number(n, 16).toUpper() : value.toString();
        }
        return value.isNull() ? QVariant() : QVariant(value.toString());
    case Qt::ForegroundRole:
        // The colour is taken from the row's own colour column, so it is the same for all cells of
        // the row.
        if (ColorColumn >= 0)
            return ColorFromNumber(Rows.value(index.row(), ColorColumn));
        return {};
    case Qt::BackgroundRole:
        if (BackgroundColumn >= 0)
            return ColorFromNumber(Rows.value(index.row(), BackgroundColumn));
        return {};
    case Qt::UserRole:
        return value;
    default:
        return {};
    }
}

QVariant TEventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString& field = Rows.columns.at(section);
    return Captions.value(field, field);
}

QVariant TEventListModel::Value(int row, const QString& field) const {
    const int column = Rows.columnIndex(field);
    if (column < 0 || row < 0 || row >= RowCount())
        return {};
    return Rows.value(row, column);
}

QVariant TEventListModel::At(int row, int column) const {
    return Rows.value(row, column);
}

QString TEventListModel::IdAt(int row) const {
    if (IdColumn < 0 || row < 0 || row >= RowCount())
        return {};
    return Rows.value(row, IdColumn).toString();
}

int TEventListModel::RowOfId(const QString& id) const {
    if (IdColumn < 0 || id.isEmpty())
        return -1;
    // Ids are integers: compared as numbers, no text is made per row.
    bool isNumber = false;
    const qint64 number = id.toLongLong(&isNumber);
    // Only an id in plain decimal form counts as a number: "007" parses to 7 but differs from "7",
    // so it is compared as text.
    isNumber = isNumber && QString::number(number) == id;
    for (int row = 0; row < RowCount(); ++row) {
        const QVariant value = Rows.value(row, IdColumn);
        if (isNumber && value.typeId() == QMetaType::LongLong ? value.toLongLong() == number
                                                               : value.toString() == id)
            return row;
    }
    return -1;
}

void TEventListModel::SetCurrentRow(int row) {
    const int next = row >= 0 && row < RowCount() ? row : -1;
    // Stopping here ends the exchange with the grid, which reports its own row changes back
    // through this method.
    if (next == Current)
        return;
    Current = next;
    emit CurrentRowChanged(Current);
}

bool TEventListModel::LocateId(const QString& id) {
    const int row = RowOfId(id);
    // An unknown id leaves the current row where it was.
    if (row < 0)
        return false;
    SetCurrentRow(row);
    return true;
}

void TEventListModel::SetCaptions(const QHash<QString, QString>& captions) {
    Captions = captions;
    // Without columns the last section would be -1, so no signal is sent; the stored captions are
    // used once rows arrive.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
