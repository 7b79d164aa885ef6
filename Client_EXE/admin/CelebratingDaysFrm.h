#pragma once
// The holidays.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TCelebratingDaysFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TCelebratingDaysFrm* CelebratingDaysFrm = nullptr;
