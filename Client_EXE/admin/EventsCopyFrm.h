#pragma once
// Copying event descriptions into an object.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TEventsCopyFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TEventsCopyFrm* EventsCopyFrm = nullptr;
