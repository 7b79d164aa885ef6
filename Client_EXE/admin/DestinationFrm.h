#pragma once
// The destinations dictionary.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TDestinationFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TDestinationFrm* DestinationFrm = nullptr;
