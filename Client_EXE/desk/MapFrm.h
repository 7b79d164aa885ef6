#pragma once
// The map window.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TMapFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TMapFrm* MapFrm = nullptr;
