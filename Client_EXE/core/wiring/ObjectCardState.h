#pragma once

// The object card as the event desk asks about it.
class IObjectCardState {
public:
    virtual ~IObjectCardState() = default;
    // An edit of the card is under way (its Apply and Cancel are live).
    virtual bool Editing() const = 0;
};
