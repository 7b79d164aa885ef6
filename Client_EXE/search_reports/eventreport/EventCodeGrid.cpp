/*
 * Shows event codes in a one-column table and lets the operator add and remove them. FCodes is the
 * real list; Render redraws the table from it after each change, with one extra row at the end for
 * typing. Text typed there reaches ItemChanged and then AddCodeText, which parses it, appends it
 * and emits CodesChanged. SetCodes redraws without that signal.
 */
#include "EventCodeGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace {

// The typed code: classifier, blank, code, blank, zone; letters, digits, "?" and "-".
class TCodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        // The first alternative is a full code such as "E 130 001"; the second also admits shorter
        // input such as "E 13", so AddCodeText still has to parse the text.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(
                QStringLiteral("([a-zA-Z0-9?-] )([a-zA-Z0-9?-]{3} )[a-zA-Z0-9?-]{3}|[a-zA-Z0-9?-]( "
                               "[a-zA-Z0-9?-]{0,3}( [a-zA-Z0-9?-]{0,3})?)?")),
            edit));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override {
        static_cast<QLineEdit*>(editor)->clear(); // the new row's hint is no code
    }
};

} // namespace

TEventCodeGrid::TEventCodeGrid(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(1);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TCodeDelegate(this));
    connect(this, &QTableWidget::itemChanged, this, &TEventCodeGrid::ItemChanged);
    Render();
}

void TEventCodeGrid::SetCodes(const QList<TEventCodeRow>& codes) {
    FCodes = codes;
    Render();
}

bool TEventCodeGrid::AddCodeText(const QString& typed) {
    const std::optional<TEventCodeRow> code = ParseEventCodeText(typed.trimmed());
    if (!code || typed.trimmed().isEmpty())
        return false;
    FCodes.append(*code);
    Render();
    emit CodesChanged();
    return true;
}

void TEventCodeGrid::RemoveSelected() {
    QList<int> rows;
    // The typing row can be selected too, but its index equals FCodes.size() and is left out.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.row() < FCodes.size())
            rows << index.row();
    if (rows.isEmpty())
        return;
    // Highest row first: with rows 1 and 3 chosen, removing 1 first would shift row 3 to 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        FCodes.removeAt(row);
    Render();
    emit CodesChanged();
}

void TEventCodeGrid::SetNewRowText(const QString& text) {
    FNewRowText = text;
    Render();
}

void TEventCodeGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        RemoveSelected();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TEventCodeGrid::Render() {
    // Items set in here are not typing; the flag makes ItemChanged ignore any signal they raise.
    FRendering = true;
    setRowCount(int(FCodes.size()) + 1);
    for (int row = 0; row < FCodes.size(); ++row) {
        auto* item = new QTableWidgetItem(EventCodeText(FCodes.at(row)));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        setItem(row, 0, item);
    }
    auto* add = new QTableWidgetItem(FNewRowText);
    add->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    setItem(int(FCodes.size()), 0, add);
    FRendering = false;
}

void TEventCodeGrid::ItemChanged(QTableWidgetItem* item) {
    if (FRendering || item->row() != FCodes.size())
        return;
    const QString typed = item->text();
    // AddCodeText has already redrawn when it accepts a code, so only refused or unchanged text
    // needs it here.
    if (typed == FNewRowText || !AddCodeText(typed))
        Render(); // back to the hint
}
