/*
 * Asks the operator whether to request an event that someone else holds, relays the request and
 * leaves a notice of it. Each step depends on the one before, and the result tells where the run
 * ended. Dialogs, texts, sending and notices all go through the host.
 */
#include "EventRequest.h"

namespace {
constexpr int IconError = 1;
constexpr int ButtonOk = 4;

// The second search starts behind the first inserted value, so a "%s" inside that value stays.
// With a single marker the second value is unused.
QString Format(QString text, const QString& first, const QString& second = QString()) {
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        text.replace(at, 2, first);
        const qsizetype next = text.indexOf(QLatin1String("%s"), at + first.size());
        if (next >= 0)
            text.replace(next, 2, second);
    }
    return text;
}
} // namespace

QString TEventRequest::Tr(const char* key) const {
    const QString k = QString::fromLatin1(key);
    return Host->Translate(k);
}

TEventRequest::TResult TEventRequest::Run(const TEventRow& row, bool singleEventLocking) const {
    // The holder's side keys the request by the object number without its subgroup.
    const QString objectNumber = row.ObjectNrNoSub.isEmpty()
                                     ? TEventOpener::ObjectNumberWithoutSubgroup(row.ObjectNr)
                                     : row.ObjectNrNoSub;
    if (!Host->ShowRequest(row, objectNumber))
        return NotAsked;
    if (!Host->SendRequest(row.LockedBy, objectNumber, row.EventCode, row.Id))
        return NotRelayed;

    // This must be the key the opener looks up, or an event being requested could be opened as if
    // no notice existed.
    const QString key = singleEventLocking ? row.Id : objectNumber;
    if (Host->NoticeExists(key)) {
        QString message = Tr("alreadyRequestingEvents");
        // Translated texts hold a line break as the two characters backslash and n, which become a
        // real one here.
        message.replace(QLatin1String("\\n"), QLatin1String("\n"));
        Host->Ask(message, IconError, ButtonOk);
        return AlreadyAsked;
    }
    const TForwardInfo info{row.LockedBy, objectNumber, row.EventCode, row.Id, true};
    const QString notice = singleEventLocking
                               ? Format(Tr("requestingSingleEvent"), row.EventCode, row.LockedBy)
                               : Format(Tr("requestingEvent"), objectNumber, row.LockedBy);
    Host->AddNotice(notice, info);
    return Requested;
}
