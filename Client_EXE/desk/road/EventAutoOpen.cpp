#include "EventAutoOpen.h"

#include <algorithm>

void TEventAutoOpen::Tick() {
    if ((Ctx.Ready && !Ctx.Ready()) || !Ctx.Enabled || !Ctx.Enabled())
        return;
    if (Ctx.GetFormState() != TFormState::Empty) {
        AutoOpenCounting = false;
        return;
    }
    AutoOpenIdleMs = AutoOpenCounting ? AutoOpenIdleMs + IntervalMs : 0;
    AutoOpenCounting = true;

    // A negative setting counts as none; the product cannot overflow for any sane value.
    const qint64 wanted = qint64(std::max(0, Ctx.IdleSeconds ? Ctx.IdleSeconds() : 0)) * 1000;
    if (AutoOpenIdleMs < wanted)
        return;
    const std::vector<TEventRow> rows = Ctx.NewRows ? Ctx.NewRows() : std::vector<TEventRow>();
    const auto free =
        std::find_if(rows.begin(), rows.end(), [](const TEventRow& r) { return !r.Locked; });
    if (free == rows.end())
        return;
    if (Ctx.SelectRow)
        Ctx.SelectRow(int(free - rows.begin()));
    // The operator is busy in the object card: the alarm keeps calling instead.
    if (Ctx.ObjectCardEditing && Ctx.ObjectCardEditing()) {
        if (free->PlaySound) {
            AutoOpenIdleMs = 0;
            if (Ctx.ArmSound)
                Ctx.ArmSound(*free);
        }
        return;
    }
    if (Ctx.Open)
        Ctx.Open(*free);
}
