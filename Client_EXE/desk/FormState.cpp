/*
 * Keeps the card state in one global and writes a log line for each change made through the two
 * setters.
 */
#include "FormState.h"

#include "ProgramLog.h"

TMainFormState FormState = TMainFormState::Empty;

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
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return "?";
}
} // namespace

void SetFormState(TMainFormState state) {
    FormState = state;
    ProgramLog(QStringLiteral("Form state set to %1").arg(QLatin1String(StateName(state))));
}

// Unlike SetFormState, the log line does not name the state.
void RestoreFormState(TMainFormState previous) {
    FormState = previous;
    ProgramLog(QStringLiteral("Form state set to previous value"));
}
