#pragma once
// The retranslators list.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TRetranslatorsFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TRetranslatorsFrm* RetranslatorsFrm = nullptr;
