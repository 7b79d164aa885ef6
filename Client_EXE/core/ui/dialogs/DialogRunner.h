#pragma once

class QDialog;

// Runs a prepared dialog until it is closed; the dialog's result() is the operator's answer.
// Whoever shows a modal dialog is handed one by its owner: the program's runs the modal loop,
// a test's plays the operator instead.
class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    virtual void Run(QDialog& dialog) = 0;
};

// The program's: the dialog's own modal loop.
class TModalDialogRunner final : public IDialogRunner {
public:
    void Run(QDialog& dialog) override;
};
