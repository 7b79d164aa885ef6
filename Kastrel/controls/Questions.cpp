/*
 * Both methods pick a static QMessageBox function by the icon given at construction and block
 * until the operator closes the box.
 */
#include "Questions.h"

namespace {
using Box = QMessageBox::StandardButton (*)(QWidget*, const QString&, const QString&,
                                            QMessageBox::StandardButtons,
                                            QMessageBox::StandardButton);
// The static functions share one signature, so one pointer type serves them all; NoIcon ends up as
// a warning too.
Box BoxOf(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Question:
        return &QMessageBox::question;
    case QMessageBox::Critical:
        return &QMessageBox::critical;
    case QMessageBox::Information:
        return &QMessageBox::information;
    default:
        return &QMessageBox::warning;
    }
}
} // namespace

bool MessageBoxQuestions::AskYesNo(const QString& text, const QString& caption) {
    // Only Yes gives true: closing the box with Escape counts as No.
    return BoxOf(FAskIcon)(FParent, caption, text, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::NoButton) == QMessageBox::Yes;
}

void MessageBoxQuestions::ShowError(const QString& text, const QString& caption) {
    BoxOf(FErrorIcon)(FParent, caption, text, QMessageBox::Ok, QMessageBox::NoButton);
}
