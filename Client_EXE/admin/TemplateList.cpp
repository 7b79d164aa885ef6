/*
 * Fills a list with named templates and reads back the id of the chosen one, which travels in the
 * item's Qt::UserRole data.
 */
#include "TemplateList.h"

#include <QAbstractItemView>
#include <QStandardItemModel>

void ShowTemplates(QStandardItemModel* model, QAbstractItemView* view,
                   const QList<TNamedTemplate>& templates, qint64 currentId) {
    model->removeRows(0, model->rowCount());
    // The first row is the fallback when no id matches; -1 for an empty list leaves the view
    // without a current row.
    int chosen = templates.isEmpty() ? -1 : 0;
    for (int r = 0; r < templates.size(); ++r) {
        auto* item = new QStandardItem(templates[r].Name);
        item->setEditable(false);
        item->setData(templates[r].Id, Qt::UserRole);
        model->appendRow(item);
        if (templates[r].Id == currentId)
            chosen = r;
    }
    if (chosen >= 0)
        view->setCurrentIndex(model->index(chosen, 0));
}

qint64 CurrentTemplateId(const QStandardItemModel* model, const QAbstractItemView* view) {
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? model->item(current.row())->data(Qt::UserRole).toLongLong() : 0;
}
