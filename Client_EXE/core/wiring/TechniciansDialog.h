#pragma once

// The technicians dialog (the technicians and the objects each may see), as the main window's
// File menu opens it.
class ITechniciansDialog {
public:
    virtual ~ITechniciansDialog() = default;
    // Shows the dialog modally and returns once it is closed.
    virtual void ShowTechnicians() = 0;
};
