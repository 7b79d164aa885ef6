#pragma once

#include <QString>

class QWidget;

// The dialog that disables an event's code for an object, as the event desk opens it: a new
// row with the code given, stored at once when the operator saves it (no object card edit is
// involved).
class IDisableEventDialog {
public:
    virtual ~IDisableEventDialog() = default;
    // True when the operator saved the row and it was stored.
    virtual bool ShowDisableEventForm(qint64 objectId, const QString& eventCode,
                                      QWidget* owner) = 0;
};
