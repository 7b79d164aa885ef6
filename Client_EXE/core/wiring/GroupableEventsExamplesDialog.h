#pragma once

// The list of groupable-events templates, as the main menu opens it.
class IGroupableEventsExamplesDialog {
public:
    virtual ~IGroupableEventsExamplesDialog() = default;
    // Shows the list modally (editing with permission 3) and returns once it is closed.
    virtual void ShowGroupableEventsExamples() = 0;
};
