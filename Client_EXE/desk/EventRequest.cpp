/*
 * Asks the operator whether to request an event from the holder named in the row, and passes a
 * confirmed request to Send, whose answer becomes the result.
 */
#include "EventRequest.h"

namespace {
constexpr int IconConfirm = 3;
constexpr int ButtonsYesNo = 1 | 2;
constexpr int AnswerYes = 6;
} // namespace

bool TEventRequest::Run(const TEventRow& row, bool singleEventLocking) const {
    const auto tr = [this](const char* key) {
        const QString k = QString::fromLatin1(key);
        return Translate ? Translate(k) : k;
    };
    QString text = tr(singleEventLocking ? "EventIsLockedBy" : "ObjectsEventsAreLockedBy");
    // Filled in before the second text is appended, so a "%s" in that text stays as it is.
    text.replace(QLatin1String("%s"), row.LockedBy);
    text += QLatin1String("\n\n") + tr("RequestEventFromHolder");
    // With no Ask callback the question counts as answered yes.
    if (!Ask || Ask(text, IconConfirm, ButtonsYesNo) != AnswerYes)
        return false;
    // The holder's side keys the request by the object number without its subgroup.
    const QString objectNumber = row.ObjectNrNoSub.isEmpty()
                                     ? TEventOpener::ObjectNumberWithoutSubgroup(row.ObjectNr)
                                     : row.ObjectNrNoSub;
    return Send && Send(row.LockedBy, objectNumber, row.EventCode, row.Id);
}
