#pragma once
// The station and operator options.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TOptionsFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TOptionsFrm* OptionsFrm = nullptr;
