/*
 * Gives a table view the card's common look: whole-row single selection, no editing in place, no
 * row numbers and fixed colours.
 */
#include "CardGrid.h"

#include <QHeaderView>
#include <QPalette>
#include <QTableView>

void PaintCardGrid(QTableView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setAlternatingRowColors(true);
    QPalette palette = grid->palette();
    // Setting the inactive group too keeps the selected row's colours the same when the window
    // loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(208, 220, 233));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::AlternateBase, QColor(242, 250, 255));
    }
    grid->setPalette(palette);
}
