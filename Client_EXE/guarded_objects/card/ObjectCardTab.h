#pragma once

#include "ControlStateGroup.h"

#include <QWidget>

class IObjectServer;
class QWheelEvent;
class TObjectEditSession;
struct TObjectInvalid;
class TSession;

// What a page of the object card asks of the card it sits on: the edit it works in, whether
// the card is loading, the operator and the groups that switch its controls.
class IObjectCard {
public:
    virtual ~IObjectCard() = default;
    // Every handler that changes data calls it first; False while editing is not allowed.
    virtual bool BeginEdit() = 0;
    virtual bool EditMode() const = 0;
    virtual bool IsModified() const = 0;
    // Set while a row or a page is being loaded: change handlers ignore changes meanwhile.
    virtual bool IsLoading() const = 0;
    virtual void SetLoading(bool loading) = 0;
    // The card was asked for a row that cannot be edited.
    virtual bool IsReadOnlyCard() const = 0;
    // The edit session: the row shown, its parts, the connection.
    virtual TObjectEditSession& Session() = 0;
    virtual const TSession& Operator() const = 0;
    virtual TControlStateGroup* ControlStates() const = 0;
    // Whom commands about the object are sent to (nullptr: nobody, nothing is sent).
    virtual IObjectServer* Server() const = 0;
};

// The contents of one page of the object card. The card makes each page's contents before its
// control groups are built (so their controls belong to the page's groups), tells every page
// when a row is shown and asks the active page to read what it shows.
class TObjectCardTab : public QWidget {
    Q_OBJECT
public:
    explicit TObjectCardTab(IObjectCard& card, QWidget* parent = nullptr)
        : QWidget(parent), Card(card) {
        // Its controls are switched with the page's.
        setProperty(TControlStateGroup::PageContentsProperty, true);
    }

    // A row was shown (or a new one started): the page forgets what it read for the last one.
    virtual void ObjectShown() {}
    // The page became the active one and reads its lists: pageChange is True when the operator
    // turned to it, False after a row was shown, applied or cancelled.
    virtual void LoadPage(bool pageChange) = 0;
    // Any page became the active one (this one or another).
    virtual void AnyPageChanged() {}
    // The buttons that follow the page's lists (after a reconnection).
    virtual void ButtonsRefresh() {}
    // A wheel turned over the active page; True when the page took it.
    virtual bool OfferWheel(QWheelEvent*) { return false; }
    // Apply refused an input of this page (its page is the active one now, the operator is
    // about to be told): the page shows the row the refusal is about.
    virtual void InvalidShown(const TObjectInvalid&) {}

protected:
    IObjectCard& Card;
};
