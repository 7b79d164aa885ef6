#pragma once
// A grid column whose cells hold a time "hh:mm:ss" and are edited through the mask "##:##:##".
// MaskedEditColumn is the column's delegate (set it on the column of a view); MaskedTimeControl
// is the editor it opens in a cell.

#include <QLineEdit>
#include <QStyledItemDelegate>

class MaskedTimeControl : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedTimeControl(QWidget* parent = nullptr);

    // The text handed back to the grid: prompt characters removed, every empty part "00".
    QString EditingText() const;
    // Takes the editing text as its own text as well.
    void ApplyEditingText();
    // A number is shown as that many seconds, a text as the time of day it holds ("00:00:00"
    // when it holds none).
    void SetValue(const QVariant& value);

    static QString CleanText(const QString& maskedText);

protected:
    bool event(QEvent* event) override;
};

class MaskedEditColumn : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The value of a cell in a new row.
    static inline const QString DefaultValue = QStringLiteral("00:00:00");

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};
