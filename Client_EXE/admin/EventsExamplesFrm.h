#pragma once
// The event-description templates.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TEventsExamplesFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TEventsExamplesFrm* EventsExamplesFrm = nullptr;
