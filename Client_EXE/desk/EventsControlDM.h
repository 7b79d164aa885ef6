#pragma once
// The event data module: the new, active and archive event lists.
// Created by the program block ahead of use; its own work fills it in.

#include <QObject>

class TEventsControlDM : public QObject {
public:
    using QObject::QObject;
};

inline TEventsControlDM* EventsControlDM = nullptr;
