#pragma once

#include <QSpinBox>

// A spin edit of hexadecimal numbers that may also be left empty (its lowest value, one below
// the range it is given, shows as the empty text).
class THexSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit THexSpinBox(QWidget* parent = nullptr);

    void SetHexRange(int minimum, int maximum);
    bool IsEmpty() const { return value() == minimum(); }
    void Clear() { setValue(minimum()); }

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};
