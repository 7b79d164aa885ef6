#pragma once
// Users, user groups and their permissions.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TUsersFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TUsersFrm* UsersFrm = nullptr;
