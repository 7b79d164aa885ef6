#pragma once

// The station's small dictionaries, as the main window's Data menu opens them. Each shows its
// window modally and returns once it is closed; what a window writes it has written (and told
// the server of) by then.
class IDictionaryDialogs {
public:
    virtual ~IDictionaryDialogs() = default;
    virtual void ShowDestinations() = 0;
    virtual void ShowObjectTypeNames() = 0;
    virtual void ShowRetranslators() = 0;
    virtual void ShowCelebratingDays() = 0;
    virtual void ShowNotesExamples() = 0;
};
