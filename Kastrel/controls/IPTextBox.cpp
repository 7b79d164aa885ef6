/*
 * Every text change and both setters end in Validate, which stores the verdict first and then
 * derives the trailing icon from it.
 */
#include "IPTextBox.h"

#include "Pictures.h"

#include <QAction>
#include <QRegularExpression>

IPTextBox::IPTextBox(QWidget* parent) : QLineEdit(parent) {
    FImage = addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(this, &QLineEdit::textChanged, this, &IPTextBox::Validate);
    // No textChanged has fired yet, so this sets the state for the empty text, which is invalid.
    Validate();
}

void IPTextBox::SetIPAddress(const QString& address) {
    setText(address);
    Validate(); // also when the text did not change
}

void IPTextBox::SetShowValidationImages(bool on) {
    FShowValidationImages = on;
    Validate();
}

bool IPTextBox::IsValidAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^((25[0-5]|2[0-4][0-9]|[0-1]?[0-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?"
                       "[0-9]?[0-9])$"));
    return pattern.match(text).hasMatch();
}

void IPTextBox::Validate() {
    // Set before the early return, so IsValid stays current while the images are off.
    FValid = IsValidAddress(text());
    if (!FShowValidationImages) {
        FImage->setIcon(QIcon());
        FImage->setVisible(false);
        return;
    }
    FImage->setIcon(Pictures::Icon(FValid ? QStringLiteral("IPTextBox/green")
                                          : QStringLiteral("IPTextBox/red")));
    FImage->setVisible(true);
}
