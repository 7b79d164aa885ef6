#pragma once
// The event codes an object's alarms are not raised for until a given time: rows of `sheduler`
// of type 2, the code kept as bytes in `data`, with the operator's note. The monitoring server
// reads them; the client lists, adds, changes and deletes them.

#include "sql/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>

// One disabled code of an object. Key names it within the card's list (PendingRows.h); Id is 0
// for a row not yet written.
struct TDisabledEvent {
    qint64 Id = 0;
    qint64 Key = 0;
    QString EventCode; // "E 130 001": classifier, code and zone with a blank between them
    QString Note;
    QDateTime Time; // the code counts again from then on
    bool operator==(const TDisabledEvent&) const = default;
};

// A row is refused because the object holds its code in another row already.
class EDisabledCodeTaken : public std::runtime_error {
public:
    EDisabledCodeTaken() : std::runtime_error("the object already has this code disabled") {}
};

// `sheduler` type of a disabled code.
constexpr int sitDisabledEvent = 2;
// A code has one character, a blank, three characters, a blank and three characters.
constexpr int DisabledEventCodeLength = 9;

// The code as the operator types it, kept to what a code may hold: letters and digits (in
// upper case) and "?", at most seven of them, with the blanks put where they belong.
QString FormatEventCode(const QString& typed);
// Two codes name the same event as the database compares texts: case and trailing blanks
// do not count.
bool SameEventCode(const QString& a, const QString& b);

// The object's disabled codes, oldest first.
QList<TDisabledEvent> ReadDisabledEvents(sql::Connection& db, qint64 objectId);
// Another stored row of the object (not `exceptId`) holds the code.
bool DisabledCodeStored(sql::Connection& db, qint64 objectId, const QString& code,
                        qint64 exceptId = 0);
// The row's writes, each with its values bound; the insert returns the new row's id.
qint64 InsertDisabledEvent(sql::Connection& db, qint64 objectId, const TDisabledEvent& row);
void UpdateDisabledEvent(sql::Connection& db, qint64 objectId, const TDisabledEvent& row);
void DeleteDisabledEvent(sql::Connection& db, qint64 id);
// The station's time (the server compares the rows' times with it).
QDateTime StationNow(sql::Connection& db);
