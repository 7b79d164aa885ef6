#pragma once
// Copying every description of an object or template into another: the source rows whose code
// the target lacks are added, and the pairs are re-linked inside the target. A pure function
// over the two row sets; the object card applies its result to its pending rows, a template
// target writes it in one transaction.

#include "EventDescriptions.h"

struct TDescriptionCopy {
    // The rows to add, owned by the target. Their keys are new ones, below every key of the two
    // sets; RelationKey names a row to add or a target row (0: none).
    QList<TEventDescription> Added;
    // Target rows whose pair changed (RelationKey, IsRestoreEvent).
    QList<TEventDescription> Relinked;
};

// Two codes name the same event: "_" and "?" are the same character, case does not count.
bool SameDescriptionCode(const TEventDescription& a, const TEventDescription& b);

// The copy of `source` into `target`, whose rows get the owner given.
TDescriptionCopy CopyEventDescriptions(const QList<TEventDescription>& source,
                                       const QList<TEventDescription>& target, qint64 objectNr,
                                       qint64 exampleId);

// A copy into a template, written: the rows added and the pairs re-linked (inside the caller's
// transaction).
void WriteDescriptionCopy(sql::Connection& db, const TDescriptionCopy& copy);
