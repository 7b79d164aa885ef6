/*
 * Stores "empty" as one extra value below the given range, so an empty editor and a number share
 * one int. Text is read and shown in base 16.
 */
#include "HexSpinBox.h"

#include <QLineEdit>

THexSpinBox::THexSpinBox(QWidget* parent) : QSpinBox(parent) {
    setDisplayIntegerBase(16);
    // The empty state: shown as a blank, since an empty special text means none.
    setSpecialValueText(QStringLiteral(" "));
    SetHexRange(0, 255);
    Clear();
}

void THexSpinBox::SetHexRange(int minimum, int maximum) {
    // 0 to 255 becomes -1 to 255, where -1 means empty.
    setRange(minimum - 1, maximum);
}

QValidator::State THexSpinBox::validate(QString& text, int& pos) const {
    Q_UNUSED(pos);
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QValidator::Acceptable;
    text = text.toUpper();
    bool ok = false;
    const int number = typed.toInt(&ok, 16);
    if (!ok)
        return QValidator::Invalid;
    if (number > maximum())
        return QValidator::Invalid;
    // With a range from 16, a typed "1" stays Intermediate so it can grow to "1F".
    return number > minimum() ? QValidator::Acceptable : QValidator::Intermediate;
}

int THexSpinBox::valueFromText(const QString& text) const {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return minimum();
    return typed.toInt(nullptr, 16);
}

QString THexSpinBox::textFromValue(int value) const {
    return QString::number(value, 16).toUpper();
}
