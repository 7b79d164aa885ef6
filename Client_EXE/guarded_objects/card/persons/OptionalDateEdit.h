#pragma once

#include <QDateEdit>
#include <QVariant>

// A date editor that may also be left empty: its lowest date shows as a blank, and deleting
// the text empties it.
class TOptionalDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TOptionalDateEdit(QWidget* parent = nullptr);

    bool IsEmpty() const { return date() == minimumDate(); }
    void Clear() { setDate(minimumDate()); }
    // The stored value: NULL when empty, else the date at midnight.
    QVariant Value() const;
    void SetValue(const QVariant& stored);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
};
