#pragma once

// The editor of the station's SMS and e-mail templates, as the main menu opens it.
class ISMSExamplesDialog {
public:
    virtual ~ISMSExamplesDialog() = default;
    // Shows the templates modally (editing with permission 3) and returns once it is closed:
    // True when a template was stored or deleted meanwhile.
    virtual bool ShowSMSExamples() = 0;
};
