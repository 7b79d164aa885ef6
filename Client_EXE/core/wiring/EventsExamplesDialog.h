#pragma once

// The list of event-description templates, as the main menu opens it.
class IEventsExamplesDialog {
public:
    virtual ~IEventsExamplesDialog() = default;
    // Shows the list modally (editing with permission 3) and returns once it is closed.
    virtual void ShowEventsExamples() = 0;
};
