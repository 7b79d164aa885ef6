#pragma once

// The reactions dictionary, as the main window's Data menu opens it.
class IReactionsDialog {
public:
    virtual ~IReactionsDialog() = default;
    // Shows the list modally (editing with permission 3); afterwards the server is told when a
    // reaction changed.
    virtual void ShowReactions() = 0;
};
