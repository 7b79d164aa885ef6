#pragma once
// The operator of a test: each dialog the code under test runs is handed to the play the test
// gave for its class instead of a modal loop. A dialog nobody gave a play for is closed as
// cancelled and its class noted, so a test that did not expect it can see it.

#include "DialogRunner.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>

class TDialogScript : public IDialogRunner {
public:
    // The play for the dialogs of class D, until it is cleared.
    template <class D, class F> void On(F play) {
        FPlays.insert(&D::staticMetaObject,
                      [play](QDialog& dialog) { play(static_cast<D&>(dialog)); });
    }
    template <class D> void Clear() { FPlays.remove(&D::staticMetaObject); }

    void Run(QDialog& dialog) override {
        const auto play = FPlays.constFind(dialog.metaObject());
        if (play == FPlays.cend()) {
            Unplayed << QString::fromLatin1(dialog.metaObject()->className());
            dialog.reject();
            return;
        }
        ++Played;
        // A copy: the play may replace itself.
        const std::function<void(QDialog&)> run = play.value();
        run(dialog);
    }

    int Played = 0;
    QStringList Unplayed;

private:
    QHash<const QMetaObject*, std::function<void(QDialog&)>> FPlays;
};
