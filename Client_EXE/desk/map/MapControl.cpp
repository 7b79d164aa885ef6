/*
 * Makes the shared map browser on demand and asks the operator for the name of a bitmap file.
 */
#include "MapControl.h"

#include <QFileDialog>

TMapControlSlot::~TMapControlSlot() = default;

IMapControl* TMapControlSlot::Obtain() {
    // When the factory makes nothing, FControl stays null and the next call asks it again.
    if (!FControl && FFactory)
        FControl = FFactory->CreateMapControl();
    return FControl.get();
}

QString TMapImageFileDialog::AskMapImageFile(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name typed without a suffix: "plan" becomes "plan.bmp".
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("All (*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
