#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

class QTableView;
class TGlobals;

// A grid's column layout is stored as text: per shown column, in display order, the field
// name, "_", the width in pixels and ";" ("objectnr_95;name_240;"). Field names holding "_"
// are never stored. The layout is kept under the grid's component name, its sort order under
// the name followed by "Sorting".

// Header role that names a column's field when the model is not an SQL query model.
constexpr int FieldNameRole = Qt::UserRole + 0x4f00;

// The field name behind a column: the header's FieldNameRole, else the SQL record's name.
QString ColumnFieldName(const QAbstractItemModel* model, int section);

// One parsed layout entry (field name and width); other windows also hang an SQL condition or
// value on a list item with it.
struct TTmpObject {
    QString Text;
    int Value = 0;
    static TTmpObject Create(const QString& text) { return {text, 0}; }
    static TTmpObject CreateWithValue(int value) { return {QString(), value}; }
};

// Throws std::invalid_argument when a width is not a whole number.
QList<TTmpObject> ParseColumnsLayout(const QString& text);
QString GetTableLayout(const QTableView* view);
void ApplyTableLayout(const QList<TTmpObject>& layout, QTableView* view);

// The layouts are kept in the settings store of the data module handed in; without one, or
// before the database has been connected, nothing is read or written.
// The operator's stored layout of the grid, else the station's; empty when neither exists.
QString LoadGridLayout(const TGlobals* settings, const QString& gridName);
QString LoadGridSorting(const TGlobals* settings, const QString& gridName);
// Stores the layout, and a non-empty sort order, as the operator's rows.
void SaveGridLayout(const TGlobals* settings, const QString& layout, const QString& gridName,
                    const QString& sorting = QString());
// Loads and applies the stored layout and sort order of the view (named by objectName).
void LoadTableLayout(const TGlobals* settings, QTableView* view);
// Stores the view's current layout and sort column.
void SaveTableLayout(const TGlobals* settings, const QTableView* view);

// Makes the visible columns fill the view's width.
void FitDBGridColumns(QTableView* view);
