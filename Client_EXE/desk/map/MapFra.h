#pragma once
// A map frame: the panel the program's one map browser is attached to, on the main window's map
// tab or in the detached map window.

#include <QString>
#include <QWidget>

class IMapControl;
class IMapImageFile;
class IOperatorMessages;
class TMapControlSlot;

class TMapFra : public QWidget {
    Q_OBJECT
public:
    TMapFra(TMapControlSlot& controls, QWidget* parent = nullptr);

    // Loads the address when the control exists; else keeps it until the control is attached.
    void SetMapAddress(const QString& address);
    // Makes the control when it does not exist and puts it on this frame; a kept address is
    // loaded then. False when there is no control.
    bool AttachMapControl();
    // The address waiting for the control (empty when none).
    const QString& PendingAddress() const { return FPendingAddress; }
    // Whether the control is on this frame now.
    bool HoldsControl() const;
    // Saves what the frame shows as a bitmap where the operator says; a file that cannot be
    // written is told through boxes. False when nothing was saved.
    bool SaveMapImage(IMapImageFile& files, IOperatorMessages* boxes);

    QWidget* mapHolderPnl = nullptr;

private:
    TMapControlSlot& FControls;
    QString FPendingAddress;
};
