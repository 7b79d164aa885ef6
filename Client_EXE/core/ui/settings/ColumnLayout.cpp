/*
 * Turns a table view's visible columns into a text of field names and widths, and back. Saving
 * walks the header in display order and writes the text and the sort field to the settings store;
 * loading reads them, parses the text and reapplies order, widths, visibility and sorting. Fields
 * are matched by name rather than by index, so a stored layout survives a query that returns its
 * columns in another order. A layout that is missing or cannot be parsed ends as an empty list,
 * which stands for the default view.
 */
#include "ColumnLayout.h"
#include "Globals.h"
#include "Helpers.h"
#include "ProgramLog.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include <stdexcept>

namespace {
constexpr int DefaultColumnWidth = 64;

// The operator's own value wins; an empty one counts as missing and falls through to the global
// value. Without settings or a store the result is an empty string, which callers treat as no
// layout.
QString ReadOperatorOrGlobal(const TGlobals* settings, const QString& title) {
    ISettingsStore* store = settings ? settings->SettingsStore() : nullptr;
    if (!store)
        return QString();
    QString text;
    if (store->GetVariable(title, text, false) && !text.isEmpty())
        return text;
    text.clear();
    store->GetVariable(title, text, true);
    return text;
}

// Compares without regard to case and returns the first match, so with duplicate field names the
// later columns are never found.
int FindSection(const QAbstractItemModel* model, const QString& field) {
    for (int c = 0; c < model->columnCount(); ++c)
        if (ColumnFieldName(model, c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}
} // namespace

QString ColumnFieldName(const QAbstractItemModel* model, int section) {
    if (!model)
        return QString();
    const QVariant named = model->headerData(section, Qt::Horizontal, FieldNameRole);
    if (named.isValid())
        return named.toString();
    if (auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record().fieldName(section);
    return QString();
}

QList<TTmpObject> ParseColumnsLayout(const QString& text) {
    QList<TTmpObject> result;
    QString rest = text;
    int at;
    // Text after the last ";" is dropped, because an entry ends only at its semicolon. For
    // "objectnr_95;name_240;" the first pass cuts off "objectnr_95", finds the separator at 8 and
    // appends objectnr with 95. Entries without "_" or with "__" are skipped silently.
    while ((at = rest.indexOf(QLatin1Char(';'))) >= 0) {
        const QString entry = rest.left(at);
        rest.remove(0, at + 1);
        if (!entry.contains(QLatin1Char('_')) || entry.contains(QLatin1String("__")))
            continue;
        const int sep = entry.indexOf(QLatin1Char('_'));
        bool ok = false;
        const int width = entry.mid(sep + 1).trimmed().toInt(&ok);
        // One bad width discards the entire layout, including entries already parsed. "a_b_5" ends
        // here too: the split is at the first "_", which leaves "b_5" as the width.
        if (!ok)
            throw std::invalid_argument(QStringLiteral("'%1' is not a valid column width")
                                            .arg(entry.mid(sep + 1))
                                            .toStdString());
        result.append({entry.left(sep), width});
    }
    return result;
}

QString GetTableLayout(const QTableView* view) {
    const QHeaderView* header = view->horizontalHeader();
    QString layout;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        const QString field = ColumnFieldName(view->model(), section);
        // A name holding "_" would be split in the wrong place when read back, so such a column is
        // left out, as are columns without a field name.
        if (field.isEmpty() || field.contains(QLatin1Char('_')))
            continue;
        layout += field + QLatin1Char('_') + QString::number(header->sectionSize(section)) +
                  QLatin1Char(';');
    }
    return layout;
}

void ApplyTableLayout(const QList<TTmpObject>& layout, QTableView* view) {
    QAbstractItemModel* model = view->model();
    QHeaderView* header = view->horizontalHeader();
    if (!model)
        return;
    const int columns = model->columnCount();
    // Everything is hidden first, so a column the layout does not name stays hidden, including one
    // added to the query after the layout was stored.
    for (int c = 0; c < columns; ++c)
        header->setSectionHidden(c, true);
    if (layout.isEmpty()) {
        // Default view: columns whose field name holds "_" stay hidden and the rest get the
        // default width. The display order is left as it is.
        for (int c = 0; c < columns; ++c)
            if (!ColumnFieldName(model, c).contains(QLatin1Char('_'))) {
                header->setSectionHidden(c, false);
                header->resizeSection(c, DefaultColumnWidth);
            }
        return;
    }
    for (int i = 0; i < layout.size(); ++i) {
        const int section = FindSection(model, layout.at(i).Text);
        if (section < 0)
            continue;
        header->setSectionHidden(section, false);
        // Entries are handled left to right, so positions before i are already settled. With
        // columns a, b, c and "b_50;a_60;", b moves to position 0 and a then already stands at 1.
        // The clamp covers layouts with more entries than the model has columns: with 3 columns,
        // entry 4 goes to position 2.
        header->moveSection(header->visualIndex(section), qMin(i, columns - 1));
        // A width of zero or less keeps the section's present size; the column is still shown and
        // moved.
        if (layout.at(i).Value > 0)
            header->resizeSection(section, layout.at(i).Value);
    }
}

QString LoadGridLayout(const TGlobals* settings, const QString& gridName) {
    return ReadOperatorOrGlobal(settings, gridName);
}

QString LoadGridSorting(const TGlobals* settings, const QString& gridName) {
    return ReadOperatorOrGlobal(settings, gridName + QStringLiteral("Sorting"));
}

void SaveGridLayout(const TGlobals* settings, const QString& layout, const QString& gridName,
                    const QString& sorting) {
    ISettingsStore* store = settings ? settings->SettingsStore() : nullptr;
    if (!store)
        return;
    store->SetVariable(gridName, layout, false);
    // An empty sort order leaves the stored one untouched instead of erasing it.
    if (!sorting.isEmpty())
        store->SetVariable(gridName + QStringLiteral("Sorting"), sorting, false);
}

void LoadTableLayout(const TGlobals* settings, QTableView* view) {
    QList<TTmpObject> layout;
    try {
        layout = ParseColumnsLayout(LoadGridLayout(settings, view->objectName()));
    } catch (const std::invalid_argument& e) {
        // A damaged stored layout must not keep the window from opening.
        ProgramLog(QStringLiteral("[Layout] ") + view->objectName() + QStringLiteral(": ") +
                   QString::fromStdString(e.what()));
    }
    // After a parse failure the list is still empty, so the default columns appear. The layout is
    // applied before sorting, which works on section numbers and is not affected by the moves.
    ApplyTableLayout(layout, view);
    // The sort order is kept as field names; the first one that the view has is applied.
    const QStringList fields =
        LoadGridSorting(settings, view->objectName()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& field : fields) {
        const int section = view->model() ? FindSection(view->model(), field.trimmed()) : -1;
        if (section >= 0 && view->isSortingEnabled()) {
            view->sortByColumn(section, Qt::AscendingOrder);
            break;
        }
    }
}

void SaveTableLayout(const TGlobals* settings, const QTableView* view) {
    QString sorting;
    const QHeaderView* header = view->horizontalHeader();
    // The field name alone is kept, not the direction; loading sorts ascending.
    if (view->isSortingEnabled() && header->sortIndicatorSection() >= 0)
        sorting = ColumnFieldName(view->model(), header->sortIndicatorSection());
    SaveGridLayout(settings, GetTableLayout(view), view->objectName(), sorting);
}

void FitDBGridColumns(QTableView* view) {
    QHeaderView* header = view->horizontalHeader();
    QList<int> sections, widths;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c)) {
            sections << c;
            widths << header->sectionSize(c);
        }
    int available = view->viewport()->width();
    // While the scroll bar is hidden its width is still held back, so the columns fit when it
    // appears. Once it is visible, the viewport width already excludes it.
    if (view->verticalScrollBar() && !view->verticalScrollBar()->isVisible())
        available -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QList<int> fitted = FitColumnWidths(widths, available);
    for (int i = 0; i < sections.size(); ++i)
        header->resizeSection(sections.at(i), fitted.at(i));
}
