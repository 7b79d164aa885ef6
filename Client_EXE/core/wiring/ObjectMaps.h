#pragma once

#include <QString>

// The two maps the found objects can be shown on.
class IObjectMaps {
public:
    virtual ~IObjectMaps() = default;
    // The monitoring server's map page: marker records joined by "|"; empty clears its markers.
    virtual void SendObjectMarkers(const QString& records) = 0;
    // The patrol-dispatch plug-in's map: a statement the plug-in runs on its own connection.
    virtual void ShowObjectsOnMap(const QString& statement) = 0;
};
