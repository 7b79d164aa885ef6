/*
 * Gives the cursor position relative to a widget and names the character set that is logged for a
 * grid; a null control yields the point (0, 0) and a null grid logs nothing.
 */
#include "WidgetHelpers.h"
#include "Globals.h"
#include "Helpers.h"
#include "ProgramLog.h"

#include <QCursor>
#include <QTableView>
#include <QWidget>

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
