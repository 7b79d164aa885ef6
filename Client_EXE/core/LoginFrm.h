#pragma once
// The log-in dialog.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TLoginFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TLoginFrm* LoginFrm = nullptr;
