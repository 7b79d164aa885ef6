#pragma once

// The station's options dialog, as the main window's Configuration menu opens it.
class IOptionsDialog {
public:
    virtual ~IOptionsDialog() = default;
    // Shows the dialog modally; after a save the running client and the server follow the new
    // settings.
    virtual void ShowOptions() = 0;
};
