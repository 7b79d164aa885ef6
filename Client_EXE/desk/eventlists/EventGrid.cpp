#include "EventGrid.h"

#include "EventListModel.h"

#include <QHeaderView>
#include <QScrollBar>

TEventGrid::TEventGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void TEventGrid::SetEventModel(TEventListModel* model) {
    if (Model)
        disconnect(Model, nullptr, this, nullptr);
    Model = model;
    setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TEventGrid::BeforeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &TEventGrid::AfterReset);
    connect(model, &TEventListModel::CurrentRowChanged, this, &TEventGrid::ShowModelRow);
    AfterReset();
}

void TEventGrid::BeforeReset() {
    ScrollValue = verticalScrollBar()->value();
    HorizontalValue = horizontalScrollBar()->value();
}

void TEventGrid::AfterReset() {
    // Fields ending in "_" carry data for painting and actions, not for reading.
    const QStringList& fields = Model->Fields();
    for (int c = 0; c < fields.size(); ++c)
        setColumnHidden(c, fields.at(c).endsWith(u'_'));
    // A new set of columns is at least as wide as its captions; the operator's later widths
    // are kept through the refreshes.
    if (fields != SizedFields) {
        SizedFields = fields;
        for (int c = 0; c < fields.size(); ++c)
            if (!isColumnHidden(c))
                setColumnWidth(c, qMax(columnWidth(c), horizontalHeader()->sectionSizeHint(c)));
    }
    verticalScrollBar()->setValue(ScrollValue);
    if (NewestWhenUnfocused && !hasFocus() && Model->RowCount() > 0)
        Model->SetCurrentRow(Model->RowCount() - 1);
    ShowModelRow(Model->CurrentRow());
    // The operator keeps watching the columns he scrolled to, whatever row is current.
    horizontalScrollBar()->setValue(HorizontalValue);
}

void TEventGrid::ShowModelRow(int row) {
    if (!Model || Restoring)
        return;
    Restoring = true;
    const QModelIndex current = currentIndex();
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else if (!current.isValid() || current.row() != row) {
        int column = 0;
        while (column < Model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        // Showing the row scrolls up or down only: the columns stay where the operator put them.
        const int horizontal = horizontalScrollBar()->value();
        const QModelIndex index = Model->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index, QAbstractItemView::EnsureVisible);
        horizontalScrollBar()->setValue(horizontal);
    }
    Restoring = false;
}

void TEventGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (Model && !Restoring)
        Model->SetCurrentRow(current.isValid() ? current.row() : -1);
}
