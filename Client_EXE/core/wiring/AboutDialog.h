#pragma once

// The About box of the main window's Help menu.
class IAboutDialog {
public:
    virtual ~IAboutDialog() = default;
    virtual void ShowAbout() = 0;
};
