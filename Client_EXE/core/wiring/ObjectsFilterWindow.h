#pragma once

#include <QString>

// The object search window, as the server's command, the desk's map and the patrol-dispatch
// plug-in open it.
class IObjectsFilterWindow {
public:
    virtual ~IObjectsFilterWindow() = default;
    // Mode 1: for the server's map page; 3: for the plug-in's map. Shows the window modally;
    // true when it closed with a chosen object. The result text: the chosen object as
    // "main subgroup id_id", "-1" after Cancel, else as it was.
    virtual bool ShowObjectsFilter(QString& resultText, int mode) = 0;
};
