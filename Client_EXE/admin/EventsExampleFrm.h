#pragma once
// One event-description template.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TEventsExampleFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TEventsExampleFrm* EventsExampleFrm = nullptr;
