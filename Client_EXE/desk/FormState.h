#pragma once

// State of the event card, shared by the main window, the road and the lists' sound decision.
enum class TMainFormState {
    Empty = 0,
    ActiveEvent = 1,
    ArchiveEvent = 2,
    Settings = 3,
    Closing = 4
};

extern TMainFormState FormState;
// Every change of FormState is logged ("Form state set to ...").
void SetFormState(TMainFormState state);
// A menu handler putting back the state it saved.
void RestoreFormState(TMainFormState previous);
// An event of the new or active list, or of the archive, is open on the card.
inline bool CardOpen() {
    return FormState == TMainFormState::ActiveEvent || FormState == TMainFormState::ArchiveEvent;
}

// An event is being opened (the desk's openers answer it).
class IEventOpening {
public:
    virtual ~IEventOpening() = default;
    virtual bool EventOpening() const = 0;
};
