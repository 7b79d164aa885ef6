#pragma once
// How the monitoring server handles one event code of an object or of a template: rows of
// `eventsdescription`, most of them in pairs (an event and the event that restores it, each
// pointing at the other through `relationID`), and the outside hosts a row is forwarded to over
// TCP (`tcpforwards`).

#include "Helpers.h"
#include "sql/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// One description. Key names it within a list of pending rows (PendingRows.h); Id is 0 for a row
// not yet written. RelationKey is the key of its partner (0: none), so that a pair of rows not
// yet written can point at each other; it becomes the partner's id when both are written.
struct TEventDescription {
    qint64 Id = 0;
    qint64 Key = 0;
    qint64 ObjectNr = -1;  // the owner object's id, -1 on a template's rows
    qint64 ExampleId = -1; // the owner template's id, -1 on an object's rows
    QString Name;
    // The code, "_" standing for any one character: classifier (one character), value, zone.
    QString Clasificator;
    QString Value;
    QString ZoneNr;
    QString ValueFrom;
    QString ValueTo;
    bool UseInterval = false;
    bool Window = false;
    bool Sound = false;
    bool Forward = false;
    bool SendSMS = false;
    bool SendSMStoPerson = false;
    bool SendMail = false;
    bool SeekRestore = false;
    QVariant Reaction; // reactions.id, null: none
    QVariant ForwardedObjectId;
    QVariant SMSid;
    QVariant EMailId;
    int SMSsender = 0;
    qint64 RelationKey = 0;
    bool IsRestoreEvent = false;
    QVariant ExpireAfter; // how long the restore is waited for (the time of day counts)
    QList<qint64> TcpHosts; // tcpforwardhosts ids, ascending

    bool operator==(const TEventDescription&) const = default;
    // "E 130 001" as stored, with its "_".
    QString EventCode() const;
};

// The code part as the list sorts it: without its "_", padded on the left with "0" to three
// characters, so that "1_3" comes between "012" and "014".
QString SortCodePart(const QString& part);

// Every description row of an object (main and restore rows), by id, with their TCP forwards.
QList<TEventDescription> ReadObjectDescriptions(sql::Connection& db, qint64 objectId);
// Every description row of a template.
QList<TEventDescription> ReadTemplateDescriptions(sql::Connection& db, qint64 templateId);

// The row's writes, each value bound. The insert writes `relationID` as given (-1: none) and
// returns the new row's id; the forwards are written separately.
qint64 InsertEventDescription(sql::Connection& db, const TEventDescription& row,
                              qint64 relationId);
void UpdateEventDescription(sql::Connection& db, const TEventDescription& row, qint64 relationId);
// Deletes the row and its TCP forwards.
void DeleteEventDescription(sql::Connection& db, qint64 id);
// The row's forwards become exactly `hosts`; `SendViaTCP` follows them.
void WriteTcpForwards(sql::Connection& db, qint64 descriptionId, const QList<qint64>& hosts);

// The station's answer: `row`'s code forwarded to the object `target` comes back around a circle
// of objects.
bool ForwardedEventCycle(sql::Connection& db, qint64 target, const TEventDescription& row);

// Names the list shows beside the ids: reactions and SMS / e-mail templates.
struct TDescriptionNames {
    QHash<qint64, QString> Reactions;
    QHash<qint64, QString> Messages;
    QString Reaction(const QVariant& id) const;
    // A template's name, "-" when the row names none.
    QString Message(const QVariant& id) const;
};
TDescriptionNames ReadDescriptionNames(sql::Connection& db);
