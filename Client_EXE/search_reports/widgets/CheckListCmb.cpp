/*
 * Keeps the operator's choice as check marks in the item model and derives both the values and the
 * displayed text from them. A click on the open list passes through an event filter that flips the
 * row's mark and rebuilds the text. Adding an item or closing the list rebuilds the text too, so
 * nothing else stores the choice.
 */
#include "CheckListCmb.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace {
constexpr int ValueRole = Qt::UserRole;
}

TCheckListCmb::TCheckListCmb(QWidget* parent)
    : QComboBox(parent), FModel(new QStandardItemModel(this)) {
    setModel(FModel);
    // The text shows the ticked items; it is never typed.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
    // view. A view set later would need the filter installed again.
    view()->viewport()->installEventFilter(this);
}

bool TCheckListCmb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index =
            view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid()) {
            SetChecked(index.row(), !IsChecked(index.row()));
            setEditText(CheckedText());
        }
        // Taken here: the list closes by a click outside it or by Escape.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

QStandardItemModel* TCheckListCmb::Items() const {
    // The items may live in a model the owner set.
    auto* items = qobject_cast<QStandardItemModel*>(model());
    return items ? items : FModel;
}

void TCheckListCmb::ClearItems() {
    Items()->clear();
    setEditText(QString());
}

void TCheckListCmb::AddCheckItem(const QString& text, const QVariant& value) {
    auto* item = new QStandardItem(text);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    item->setData(value, ValueRole);
    Items()->appendRow(item);
    // The first row added to an empty combo box becomes current and would show its text though
    // unticked; this puts the ticked text back.
    setEditText(CheckedText());
}

// Changes the mark only: a caller that wants the text to follow at once sets it, as the event
// filter does. A row outside the list is ignored.
void TCheckListCmb::SetChecked(int row, bool checked) {
    if (QStandardItem* item = Items()->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListCmb::IsChecked(int row) const {
    const QStandardItem* item = Items()->item(row);
    return item && item->checkState() == Qt::Checked;
}

int TCheckListCmb::ItemCount() const {
    return Items()->rowCount();
}

QList<QVariant> TCheckListCmb::CheckedValues() const {
    QList<QVariant> values;
    for (int row = 0; row < Items()->rowCount(); ++row)
        if (IsChecked(row))
            values << Items()->item(row)->data(ValueRole);
    return values;
}

QString TCheckListCmb::CheckedText() const {
    QStringList texts;
    for (int row = 0; row < Items()->rowCount(); ++row)
        if (IsChecked(row))
            texts << Items()->item(row)->text();
    return texts.join(QStringLiteral("; "));
}

void TCheckListCmb::hidePopup() {
    QComboBox::hidePopup();
    setEditText(CheckedText());
}
