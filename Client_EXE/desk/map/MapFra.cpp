/*
 * Holds the shared map browser in a panel and saves a picture of it. Each frame reaches the
 * browser through the same slot, so attaching it here takes it from the frame that had it. An
 * address given before the browser exists waits in FPendingAddress and is loaded by
 * AttachMapControl.
 */
#include "MapFra.h"

#include "Language.h"
#include "MapControl.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

TMapFra::TMapFra(TMapControlSlot& controls, QWidget* parent)
    : QWidget(parent), FControls(controls) {
    setObjectName(QStringLiteral("MapFra1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mapHolderPnl = new QWidget(this);
    mapHolderPnl->setObjectName(QStringLiteral("mapHolderPnl"));
    auto* holder = new QVBoxLayout(mapHolderPnl);
    holder->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mapHolderPnl);
}

void TMapFra::SetMapAddress(const QString& address) {
    if (IMapControl* control = FControls.Existing()) {
        // An existing browser loads the page even while it sits on another frame. The waiting
        // address is dropped, or the next attach would load it over the newer one.
        FPendingAddress.clear();
        control->LoadPage(address);
    } else {
        FPendingAddress = address;
    }
}

bool TMapFra::HoldsControl() const {
    IMapControl* control = FControls.Existing();
    return control && control->View()->parentWidget() == mapHolderPnl;
}

bool TMapFra::AttachMapControl() {
    IMapControl* control = FControls.Obtain();
    if (!control) {
        ProgramLog(QStringLiteral("[Map] No map browser on this computer; the page waits."));
        return false;
    }
    if (!FPendingAddress.isEmpty()) {
        control->LoadPage(FPendingAddress);
        FPendingAddress.clear();
    }
    QWidget* view = control->View();
    if (view->parentWidget() != mapHolderPnl) {
        // setParent takes the view off its former frame and hides it, which is why show is called
        // below.
        view->setParent(mapHolderPnl);
        mapHolderPnl->layout()->addWidget(view);
    }
    view->show();
    return true;
}

bool TMapFra::SaveMapImage(IMapImageFile& files, IOperatorMessages* boxes) {
    // The page itself when the browser is on this frame; else the empty frame.
    const QImage image =
        HoldsControl() ? FControls.Existing()->Snapshot() : mapHolderPnl->grab().toImage();
    // The picture is already taken here, so it shows the map as it was when asked for, however
    // long the operator takes over the name. Cancelling returns false without a message.
    const QString path = files.AskMapImageFile(this);
    if (path.isEmpty())
        return false;
    // A bitmap whatever the name says, as the dialog offers.
    if (image.isNull() || !image.save(path, "BMP")) {
        ProgramLog(QStringLiteral("[Map] The map picture could not be saved to %1.").arg(path));
        ShowPlainMessage(boxes, Tr(QStringLiteral("MapImageNotSaved"))
                                    .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}
