#pragma once

#include "EventOpener.h"

#include <QtGlobal>

#include <functional>
#include <vector>

// Opens the top new event nobody else holds once the card has stood empty long enough.
// Widget-free: the main window's 500 ms timer calls Tick, so a test drives the count itself.
class TEventAutoOpen {
public:
    struct TContext {
        std::function<bool()> Ready;      // modules present, permission 7, database up
        std::function<bool()> Enabled;    // "eventoccurtime" val1 = "Yes"
        std::function<int()> IdleSeconds; // "eventoccurtime" text
        std::function<TFormState()> GetFormState;
        std::function<bool()> ObjectCardEditing;
        std::function<std::vector<TEventRow>()> NewRows; // in list order
        std::function<void(int index)> SelectRow;        // moves the new list to the row
        std::function<void(const TEventRow& row)> Open;  // the new-list opener, not by mouse
        std::function<void(const TEventRow& row)> ArmSound;
    };

    static constexpr int IntervalMs = 500;

    explicit TEventAutoOpen(TContext context) : Ctx(std::move(context)) {}

    void Tick();

    qint64 IdleMs() const { return AutoOpenIdleMs; }

private:
    TContext Ctx;
    qint64 AutoOpenIdleMs = 0;
    bool AutoOpenCounting = false;
};
