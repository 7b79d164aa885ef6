#pragma once

// How a prepared modal dialog is run. The program shows it and waits for the operator; a test
// plays the operator instead (fills the fields, clicks) and the dialog's result is read
// afterwards, as after the modal loop. Whoever shows the dialog is handed its runner.
template <class D> class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    // Returns once the dialog is closed (or the test is done with it).
    virtual void Run(D& dialog) = 0;
};

// The program's runner: the dialog's own modal loop.
template <class D> class TModalDialogRunner final : public IDialogRunner<D> {
public:
    void Run(D& dialog) override { dialog.exec(); }
};

// The modal runner, for an owner that was handed none (it keeps no state).
template <class D> IDialogRunner<D>& ModalDialogRunner() {
    static TModalDialogRunner<D> runner;
    return runner;
}
