#pragma once

// The keyboard shortcuts configuration, as the main window's Configuration menu opens it.
class IShortcutsDialog {
public:
    virtual ~IShortcutsDialog() = default;
    // Shows the commands and their keys modally; OK stores the keys for the whole station and
    // they take effect at once on this workstation.
    virtual void ShowShortcuts() = 0;
};
