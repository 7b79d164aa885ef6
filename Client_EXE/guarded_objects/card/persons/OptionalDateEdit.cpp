/*
 * Lets a date be left blank by using the minimum date, 1900-01-01, as the empty state: blank text
 * parses to it, it is displayed as a space, and it reads back as a null value.
 */
#include "OptionalDateEdit.h"

TOptionalDateEdit::TOptionalDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The empty state: a date nobody types, shown as a blank.
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    Clear();
}

QVariant TOptionalDateEdit::Value() const {
    return IsEmpty() ? QVariant() : QVariant(date().startOfDay());
}

void TOptionalDateEdit::SetValue(const QVariant& stored) {
    const QDateTime moment = stored.toDateTime();
    // The minimum itself and anything earlier count as empty, so a stored 1899-12-31 shows blank
    // and reads back as null.
    if (stored.isNull() || !moment.isValid() || moment.date() <= minimumDate())
        Clear();
    else
        setDate(moment.date());
}

QValidator::State TOptionalDateEdit::validate(QString& text, int& pos) const {
    if (text.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QDateEdit::validate(text, pos);
}

QDateTime TOptionalDateEdit::dateTimeFromText(const QString& text) const {
    if (text.trimmed().isEmpty())
        return minimumDateTime();
    return QDateEdit::dateTimeFromText(text);
}
