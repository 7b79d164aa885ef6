#pragma once

// The station's summer/winter time switch, as the main window's Data menu opens it.
class ISummerWinterTimeDialog {
public:
    virtual ~ISummerWinterTimeDialog() = default;
    // Shows the switch modally (a change asked for with permission 3).
    virtual void ShowSummerWinterTime() = 0;
};
