#pragma once

#include "sql/Connection.h"

#include <QList>
#include <QString>

#include <optional>

// The event lists of the event report (codes to include and exclude, reactions, the object's
// event descriptions). The window keeps them in memory and writes them into the session's
// temporary tables #include_events, #exclude_events, #reactions and #descriptions just before
// each preparation, so a reconnection between two reports loses nothing.

// An event code as stored: "_" is a wildcard character.
struct TEventCodeRow {
    QString Clasificator; // 1 character
    QString EventCode;    // 3 characters
    QString ZoneNumber;   // 3 characters
};

struct TReactionRow {
    qint64 Reaction = 0; // reactions.id
    QString Name;
    bool Inc = false; // wanted
};

struct TDescriptionRow {
    bool Selected = false;
    QString EventCode; // as shown: classifier, code, blank, zone, "_" shown as "?"
    QString Name;
    QString ReactionNameEx;
    QString Window;
    QString EventCodePart;
    QString EventClassificatorPart;
    QString EventZonePart;
};

struct TReportEventLists {
    QList<TEventCodeRow> Include;
    QList<TEventCodeRow> Exclude;
    QList<TReactionRow> Reactions;
    QList<TDescriptionRow> Descriptions;
};

// A code typed into a code grid ("E 130 001", "?" for a wildcard): padded to nine characters
// with a blank after the first and the fifth, "_" in every other missing place, "?" turned
// into "_". Nothing when a character is not a letter, a digit, "?" or "-".
std::optional<TEventCodeRow> ParseEventCodeText(const QString& typed);
// The code as a grid shows it: the parts joined by blanks, "_" shown as "?".
QString EventCodeText(const TEventCodeRow& code);

// Creates the four tables on the session, or empties them when they exist already.
void CreateReportTempTables(sql::Connection& connection);
// Empties the tables and writes the lists into them.
void FillReportTempTables(sql::Connection& connection, const TReportEventLists& lists);
// The station's reactions, none wanted.
QList<TReactionRow> LoadReactions(sql::Connection& connection);
// The event descriptions of one object (its objects.id), none selected.
QList<TDescriptionRow> LoadDescriptions(sql::Connection& connection, qint64 objectId);
