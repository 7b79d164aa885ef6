#pragma once
// Generated-events templates: named lists of events an operator may generate by hand for an
// object that is assigned the template.

#include "TemplateList.h"

#include "sql/Connection.h"

#include <QList>
#include <QString>

struct TGeneratedEvent {
    qint64 Id = 0; // 0: not stored yet
    QString Name;
    QString Class, Event, Zone;
    qint64 Key = 0; // the template dialog's own key (negative for rows not stored yet)

    // As the list shows it: classifier, event and zone with a blank between.
    QString Code() const;
};

using TGeneratedTemplate = TNamedTemplate;

constexpr int GeneratedTemplateNameLength = 31;
constexpr int GeneratedEventNameLength = 255;

// "E 123 001": one letter, a blank, three letters or digits, a blank, three letters or digits.
// False (the event unchanged) for anything else.
bool ParseGeneratedEventCode(const QString& code, TGeneratedEvent& event);

QList<TGeneratedTemplate> ReadGeneratedTemplates(sql::Connection& db);
QString ReadGeneratedTemplateName(sql::Connection& db, qint64 templateId);
QList<TGeneratedEvent> ReadGeneratedEvents(sql::Connection& db, qint64 templateId);
// A new template with the name; its id.
qint64 InsertGeneratedTemplate(sql::Connection& db, const QString& name);
// How many objects are assigned the template.
int GeneratedTemplateUsers(sql::Connection& db, qint64 templateId);

// What the template dialog changed; written by SaveGeneratedTemplate in one transaction.
struct TGeneratedTemplateEdit {
    qint64 Id = 0;
    QString Name;
    QList<TGeneratedEvent> Events;
    QList<qint64> DeletedEventIds;
};
// Writes the name and the events in one transaction (nothing when a step fails; the error passes
// on). New events get their ids.
void SaveGeneratedTemplate(sql::Connection& db, TGeneratedTemplateEdit& edit);
// Detaches the objects, deletes the events and the template, in one transaction.
void DeleteGeneratedTemplate(sql::Connection& db, qint64 templateId);
