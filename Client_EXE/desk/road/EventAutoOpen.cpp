#include "EventAutoOpen.h"

#include <algorithm>

bool TEventAutoOpen::Ready() const {
    return Services.Session->MayOpenEvents() && Services.Lists->DatabaseOpen();
}

void TEventAutoOpen::Tick() {
    if (!Ready() || !Services.Session->AutoOpenEnabled())
        return;
    if (Desk->FormState() != TFormState::Empty) {
        AutoOpenCounting = false;
        return;
    }
    AutoOpenIdleMs = AutoOpenCounting ? AutoOpenIdleMs + IntervalMs : 0;
    AutoOpenCounting = true;

    // A negative setting counts as none; the product cannot overflow for any sane value.
    const qint64 wanted = qint64(std::max(0, Services.Session->AutoOpenIdleSeconds())) * 1000;
    if (AutoOpenIdleMs < wanted)
        return;
    const std::vector<TEventRow> rows = Services.Lists->NewRows();
    const auto free =
        std::find_if(rows.begin(), rows.end(), [](const TEventRow& r) { return !r.Locked; });
    if (free == rows.end())
        return;
    Services.Lists->SelectNewRow(int(free - rows.begin()));
    // The operator is busy in the object card: the alarm keeps calling instead (operators
    // only).
    if (Desk->ObjectCardEditing()) {
        if (free->PlaySound) {
            AutoOpenIdleMs = 0;
            if (Services.Session->UserType() == 0)
                Services.Lists->ArmSound(free->Sound);
        }
        return;
    }
    Desk->OpenNewEvent(*free);
}
