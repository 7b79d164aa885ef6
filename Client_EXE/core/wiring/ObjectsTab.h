#pragma once

#include <QString>

class QWheelEvent;
class QWidget;

// An object the event desk goes to, as the event's row or card names it.
struct TDeskObject {
    int Id = 0;         // the event's own object row: its subgroup tab is chosen
    int MainSubId = 0;  // the main subgroup's row, the one the list holds
    int RelationId = 0; // the object's subgroups share it (the edit lock's key)
    int Subgroup = 0;
    QString NumberText; // what the custom object's caption shows
};

// The object list frame on the main window's objects tab, as the main window drives it.
class IObjectsTab {
public:
    virtual ~IObjectsTab() = default;
    // The frame placed on the tab (the object card is inside it).
    virtual QWidget* Frame() = 0;
    // Once per run: the list frame's preparation (the main window translates it first).
    virtual bool Prepared() const = 0;
    virtual void PrepareForUse() = 0;
    // The embedded search frame is prepared when the tab is shown and it is not (first time,
    // and again after a log-off stored its lists).
    virtual bool FilterInitialized() const = 0;
    virtual void InitFilterFrame() = 0;
    virtual void ApplyLayout() = 0;
    // The relation id of the custom object on show; 0 when none is shown.
    virtual int CustomObjectRelationId() const = 0;
    virtual void SelectFirstObject() = 0;
    // The card starts no edit while the main window shows the tab.
    virtual void SetEditSuppressed(bool suppressed) = 0;
    // The list, its buttons and the search frame around an edit of the card.
    virtual void EnableList(bool enabled) = 0;
    // A wheel turn for the card's and the search frame's scroll boxes; True when taken.
    virtual bool OfferWheel(QWheelEvent* wheel) = 0;
    // The window closes: the card reacts to nothing more.
    virtual void BlockEdit() = 0;
    // Shows an object of the event desk on the card: through the list when it holds the main
    // subgroup, else as the custom object (customNote goes to the program log then).
    virtual void ShowDeskObject(const TDeskObject& object, const QString& customNote) = 0;
    // A dictionary or template changed: the lists the card chooses from are read again.
    virtual void RefreshDataLists() {}
};
