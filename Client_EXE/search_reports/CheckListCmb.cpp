/*
 * Keeps a drop-down list whose rows can be ticked one by one, with the ticked texts shown in the
 * box. The ticks live only in the item model, and CheckedValues and CheckedText read them from
 * there row by row. SetChecked changes a tick without touching the shown text, which is rebuilt
 * when an item is added and when the popup closes.
 */
#include "CheckListCmb.h"

#include <QAbstractItemView>
#include <QLineEdit>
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
    connect(view(), &QAbstractItemView::pressed, this,
            [this](const QModelIndex& index) { SetChecked(index.row(), !IsChecked(index.row())); });
}

void TCheckListCmb::ClearItems() {
    FModel->clear();
    setEditText(QString());
}

void TCheckListCmb::AddCheckItem(const QString& text, const QVariant& value) {
    auto* item = new QStandardItem(text);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    item->setData(value, ValueRole);
    FModel->appendRow(item);
    setEditText(CheckedText());
}

void TCheckListCmb::SetChecked(int row, bool checked) {
    // A row outside the list gives a null item and is ignored; IsChecked answers false for it.
    if (QStandardItem* item = FModel->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListCmb::IsChecked(int row) const {
    const QStandardItem* item = FModel->item(row);
    return item && item->checkState() == Qt::Checked;
}

int TCheckListCmb::ItemCount() const {
    return FModel->rowCount();
}

QList<QVariant> TCheckListCmb::CheckedValues() const {
    QList<QVariant> values;
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (IsChecked(row))
            values << FModel->item(row)->data(ValueRole);
    return values;
}

QString TCheckListCmb::CheckedText() const {
    QStringList texts;
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (IsChecked(row))
            texts << FModel->item(row)->text();
    return texts.join(QStringLiteral("; "));
}

void TCheckListCmb::hidePopup() {
    QComboBox::hidePopup();
    // Ticks may have changed while the list was open, so the text is rewritten once the popup is
    // gone.
    setEditText(CheckedText());
}
