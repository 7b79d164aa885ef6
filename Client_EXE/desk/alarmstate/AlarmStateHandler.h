#pragma once
// The alarm-state counter and banner.
// Created by the program block ahead of use; its own work fills it in.

#include <QObject>

class TAlarmStateHandler : public QObject {
public:
    using QObject::QObject;
};

inline TAlarmStateHandler* AlarmStateHandler = nullptr;
