#pragma once
// One retranslator.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TRetranslatorFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TRetranslatorFrm* RetranslatorFrm = nullptr;
