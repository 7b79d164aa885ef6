/*
 * Adds a length limit to line edits and answers small questions about the cursor and character
 * sets. The limit works through two signals: textChanged remembers each text that fits, and
 * textEdited, sent for the operator's own edits, puts the remembered text back when the new one is
 * too long.
 */
#include "WidgetHelpers.h"
#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include <QCursor>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

namespace {
// The box's last text within its limit.
constexpr char AcceptedText[] = "orvexAcceptedText";
} // namespace

void LimitTypedLength(QLineEdit* edit, int length, IOperatorMessages* boxes) {
    // The box itself takes any length, so that a keystroke past the limit reaches the check.
    edit->setMaxLength(32767);
    // A text already over the limit is cut in the remembered copy while the box goes on showing
    // it: with limit 3, "abcde" remembers "abc", which appears after the first edit that is still
    // too long.
    edit->setProperty(AcceptedText, edit->text().left(length));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, length](const QString& text) {
        if (text.size() <= length)
            edit->setProperty(AcceptedText, text);
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [edit, length, boxes](const QString& text) {
                         if (text.size() <= length)
                             return;
                         // setText sends textChanged but not textEdited, so restoring does not
                         // come back into this handler.
                         edit->setText(edit->property(AcceptedText).toString());
                         ShowMessageBox(boxes,
                                        Tr(QStringLiteral("TextTooLong"))
                                            .replace(QLatin1String("%d"), QString::number(length)),
                                        QString(), miError, edit->window(), mbOk);
                     });
}

QPoint GetMousePosInControl(const QWidget* control) {
    return control ? control->mapFromGlobal(QCursor::pos()) : QPoint();
}

TCharsetInfo GetSystemCharset() {
    // No ANSI code page: Qt's text is Unicode throughout.
    return CharsetForCodePage(0);
}

QString GetSystemCharsetName() {
    return GetSystemCharset().Name;
}

void SetNextGridCharset(QTableView* grid) {
    if (grid)
        ProgramLog(QStringLiteral("Setting charset [") + GetSystemCharsetName() +
                   QStringLiteral("] for grid [") + grid->objectName() + QStringLiteral("]."));
}

void SetEditCharset(QWidget* edit) {
    Q_UNUSED(edit);
}
