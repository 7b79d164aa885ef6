#pragma once
// A contact person of an object.
// Created by the program block ahead of use; its own work fills it in.

#include <QDialog>

class TCorrespPersonFrm : public QDialog {
public:
    using QDialog::QDialog;
};

inline TCorrespPersonFrm* CorrespPersonFrm = nullptr;
