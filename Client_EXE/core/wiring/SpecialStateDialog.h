#pragma once

#include <QtGlobal>

class QWidget;

// The dialog that puts an object into the special guard state for a while, as the event desk
// opens it.
class ISpecialStateDialog {
public:
    virtual ~ISpecialStateDialog() = default;
    // True when the special state was set (the desk's button then has nothing more to do).
    virtual bool ShowSetSpecialState(QWidget* owner, qint64 objectId) = 0;
};
