#pragma once
// An object picture.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TObjectImageFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TObjectImageFrm* ObjectImageFrm = nullptr;
