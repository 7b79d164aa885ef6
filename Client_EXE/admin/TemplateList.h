#pragma once

#include <QList>
#include <QString>

class QAbstractItemView;
class QStandardItemModel;

// One template of a template list (groupable events, generated events): its id and name.
struct TNamedTemplate {
    qint64 Id = 0;
    QString Name;
};

// Shows the templates by name in the list, read-only, each carrying its id; the one with
// currentId becomes current, else the first.
void ShowTemplates(QStandardItemModel* model, QAbstractItemView* view,
                   const QList<TNamedTemplate>& templates, qint64 currentId);
// The id of the list's current template; 0 for none.
qint64 CurrentTemplateId(const QStandardItemModel* model, const QAbstractItemView* view);
