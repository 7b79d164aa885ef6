#pragma once
// What the card's events page asks of the event-description templates, which live in a library
// above the card: a template looked at, and the copy of another object's or template's
// descriptions.

#include "EventDescriptionFrm.h"
#include "EventDescriptionsCopy.h"

#include <optional>

class QWidget;

class IEventDescriptionTemplates {
public:
    virtual ~IEventDescriptionTemplates() = default;
    // Shows the template with its descriptions, read-only.
    virtual void ShowEventTemplate(sql::Connection& db, qint64 templateId, QWidget* parent) = 0;
    // The operator picks an object or a template; its descriptions copied into the target, whose
    // rows stand as given. Nothing when the operator did not confirm the copy.
    virtual std::optional<TDescriptionCopy>
    ChooseDescriptionCopy(sql::Connection& db, const QList<TEventDescription>& target,
                          const TEventDescriptionOwner& owner, QWidget* parent) = 0;
};
