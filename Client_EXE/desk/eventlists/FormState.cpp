/*
 * Keeps the card's state by plain assignment and then logs it; no transition is refused and no
 * signal goes out, so other parts notice a change when they next ask.
 */
#include "FormState.h"

#include "ProgramLog.h"

namespace {
const char* StateName(TMainFormState state) {
    switch (state) {
    case TMainFormState::Empty:
        return "Empty";
    case TMainFormState::ActiveEvent:
        return "ActiveEvent";
    case TMainFormState::ArchiveEvent:
        return "ArchiveEvent";
    case TMainFormState::Settings:
        return "Settings";
    case TMainFormState::Closing:
        return "Closing";
    }
    return "?";
}
} // namespace

void TDeskFormState::Set(TMainFormState state) {
    FState = state;
    ProgramLog(QStringLiteral("Form state set to %1").arg(QLatin1String(StateName(state))));
}

// The log line names no state, which tells a put-back from a Set.
void TDeskFormState::Restore(TMainFormState previous) {
    FState = previous;
    ProgramLog(QStringLiteral("Form state set to previous value"));
}
