#pragma once

// The list of generated-events templates, as the main menu opens it.
class IGeneratedEventsExamplesDialog {
public:
    virtual ~IGeneratedEventsExamplesDialog() = default;
    // Shows the list modally (editing with permission 3) and returns once it is closed.
    virtual void ShowGeneratedEventsExamples() = 0;
};
