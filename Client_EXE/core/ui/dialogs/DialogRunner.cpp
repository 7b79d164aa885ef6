/*
 * Runs a dialog in its own modal loop until it closes.
 */
#include "DialogRunner.h"

#include <QDialog>

void TModalDialogRunner::Run(QDialog& dialog) {
    dialog.exec();
}
