#pragma once

#include <QString>

// The dialog of a test event that did not come on time, as the event desk shows it.
class ITestTimeDialog {
public:
    virtual ~ITestTimeDialog() = default;
    // Shows the event (its text summary) and lets the operator move the object's test time;
    // the answer changes nothing on the desk.
    virtual void ShowChangeTestTime(const QString& eventId, const QString& eventText) = 0;
};
