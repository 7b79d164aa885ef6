#pragma once

// The object search frame embedded in the main window's objects tab.
class IObjectFilterFrame {
public:
    virtual ~IObjectFilterFrame() = default;
    // Stores the operator's chosen report and export fields (closing the program).
    virtual void SaveReportFields() = 0;
};
