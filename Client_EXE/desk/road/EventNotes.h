#pragma once

#include "sql/ResultSet.h"

#include <QString>
#include <QVariant>

namespace sql {
class Connection;
}

// Notes of the events in the current database, as the event card writes them, and the
// station's note and SMS templates the card offers.

// The note column holds the longest note the card writes (the multi-line dialog's 1000
// characters); a typed note is limited to the card's note field.
constexpr int NoteMaxLength = 1000;
constexpr int NoteFieldLength = 256;

// The kinds of note (eventsnotes.type) the card writes; a typed or template note has none.
enum TNoteType {
    ntMultiLine = 0,
    ntContactedPerson = 1, // ref: the contact person's id
    ntHitSent = 25,        // the operator passed the event to the group's alarm receiver
    ntHitOk = 26,          //   and it was sent
    ntHitFailed = 27,      //   or it could not be
};

struct TEventNote {
    qint64 EventId = 0;
    QVariant ObjectId; // null for an event without object
    QString Text;
    QString UserName;
    QVariant Type; // null: the column's default
    QVariant Ref;  // null: none
};

// Inserts one note into nedu's eventsnotes, every value a parameter. A text longer than the
// column is cut to it rather than refused; the dialogs never give one.
void InsertEventNote(sql::Connection& db, const TEventNote& note);

// MSNotesExamplesQuery: the note templates in position order, without the action items
// ":N:caption".
sql::ResultSet ReadNoteTemplates(sql::Connection& db);

// The name of the SMS ("SMSid") or e-mail ("eMailId") template of an event description;
// empty when it has none.
QString MessageTemplateName(sql::Connection& db, qint64 eventDescId, bool email);

// The SMS templates (ID, Name, Text) of the custom SMS dialog.
sql::ResultSet ReadSMSTemplates(sql::Connection& db);

// A translated text with each "%s" replaced by the next argument, in order.
QString FormatText(QString text, const QStringList& arguments);
