#pragma once

// The users, user groups and permissions dialog, as the main window's menu opens it.
class IUsersDialog {
public:
    virtual ~IUsersDialog() = default;
    // Shows the dialog modally (for an operator allowed to see the station's configuration).
    virtual void ShowUsers() = 0;
};
