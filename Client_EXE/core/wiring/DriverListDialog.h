#pragma once

// The patrol drivers' list, as the main window's Data menu opens it.
class IDriverListDialog {
public:
    virtual ~IDriverListDialog() = default;
    // Shows the list modally (editing with permission 3); the edits are written on OK.
    virtual void ShowDriverList() = 0;
};
