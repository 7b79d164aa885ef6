#pragma once
// A dialog played by a test: the play fills the fields and clicks instead of the operator, and
// the dialog's result is read afterwards, as after the modal loop. A dialog nobody gave a play
// for is closed as cancelled and counted, so a test that did not expect it can see it; or, when
// the test asks for it, runs its own modal loop.

#include "DialogRunner.h"

#include <functional>

template <class D> class TScriptedDialog : public IDialogRunner<D> {
public:
    std::function<void(D&)> Play;
    int Runs = 0;
    int Unplayed = 0;
    // Without a play: the dialog's own modal loop instead of a cancel.
    bool ExecUnplayed = false;

    void Run(D& dialog) override {
        ++Runs;
        if (Play) {
            // A copy: the play may replace itself.
            const std::function<void(D&)> play = Play;
            play(dialog);
            return;
        }
        ++Unplayed;
        if (ExecUnplayed)
            dialog.exec();
        else
            dialog.reject();
    }
};
