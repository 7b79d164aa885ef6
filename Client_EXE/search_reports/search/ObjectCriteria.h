#pragma once

#include <QList>
#include <QString>

// What the operator asked the object search for, read from the criteria panels. Texts are
// kept exactly as typed; the statement builder turns them into patterns and bound values.
// Conditions of lookup items are SQL made by the program from ids read from the database
// (never from typed text).

// An editable lookup combo: either an item picked from the list (its condition) or text typed.
struct TLookupChoice {
    bool Picked = true;
    QString Condition; // condition of the picked item; empty when no item is selected
    QString Text;      // the combo's text when it was typed
};

struct TObjectCriteria {
    // Navigation database link.
    QString NavId;
    QString NavClientName;
    // Object number; "?" typed in the receiver or line finds a stored wildcard digit.
    QString ReceiverNr;
    QString LineNr;
    QString ObjectId; // hexadecimal
    bool Subgroups = false;
    bool ExactNumber = false;

    QString Name;
    QString GroupCondition; // condition of the chosen ObjectGroupCmb item (empty: no item)
    QString Phone;
    QString Address;
    TLookupChoice City;
    TLookupChoice Street;
    TLookupChoice Region;
    QString Contract;
    QString Contract2;
    QString TransInstDate;
    QString DestinationCondition; // condition of the chosen DestinationCmb item
    QString PersonName;
    QString PersonPhone;
    QString PersonKey;
    TLookupChoice PersonCategory;
    QList<qint64> TypeIds;        // checked object types
    QString ObjectStateCondition; // empty for "All"
    // One object by its id (0: any), for the statement of a chosen row.
    qint64 OnlyObjectId = 0;
};

// Program values the statements depend on besides the criteria.
struct TSearchContext {
    qint64 CurrentUserId = 0;
    // The operator holds "See all objects" (the session's rights).
    bool SeesAllObjects = false;
    // Translate("All"): a typed lookup text equal to it restricts nothing.
    QString AllText = QStringLiteral("All");
};
