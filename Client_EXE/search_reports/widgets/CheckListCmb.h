#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>
#include <QVariant>

class QStandardItemModel;

// A drop-down list of items the operator ticks. Its text is the ticked items' texts joined by
// "; ", set when the list closes; an empty text means the list restricts nothing.
class TCheckListCmb : public QComboBox {
    Q_OBJECT
public:
    explicit TCheckListCmb(QWidget* parent = nullptr);

    void ClearItems();
    void AddCheckItem(const QString& text, const QVariant& value);
    void SetChecked(int row, bool checked);
    bool IsChecked(int row) const;
    int ItemCount() const;
    QList<QVariant> CheckedValues() const;
    QString CheckedText() const;

    void hidePopup() override;

protected:
    // A click on an item ticks it and leaves the list open for the next one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStandardItemModel* Items() const;
    QStandardItemModel* FModel;
};
