#pragma once

// State of the event card, shared by the main window, the road and the lists' sound decision.
enum class TMainFormState {
    Empty = 0,
    ActiveEvent = 1,
    ArchiveEvent = 2,
    Settings = 3,
    Closing = 4
};

// The card's state of one desk. The program owns it and hands it to the desk's parts; a part
// made on its own (a test's) keeps one of its own.
class TDeskFormState {
public:
    TMainFormState Get() const { return FState; }
    bool Is(TMainFormState state) const { return FState == state; }
    // Every change is logged ("Form state set to ...").
    void Set(TMainFormState state);
    // A menu handler putting back the state it saved.
    void Restore(TMainFormState previous);
    // An event of the new or active list, or of the archive, is open on the card.
    bool CardOpen() const {
        return FState == TMainFormState::ActiveEvent || FState == TMainFormState::ArchiveEvent;
    }

private:
    TMainFormState FState = TMainFormState::Empty;
};

// An event is being opened (the desk's openers answer it).
class IEventOpening {
public:
    virtual ~IEventOpening() = default;
    virtual bool EventOpening() const = 0;
};
