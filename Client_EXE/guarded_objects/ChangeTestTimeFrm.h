#pragma once
// The test-time shift of an object.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TChangeTestTimeFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TChangeTestTimeFrm* ChangeTestTimeFrm = nullptr;
