#pragma once
// Event-description templates: named sets of event descriptions that objects use instead of, or
// copy into, their own (`eventsexamples`; the rows are `eventsdescription` rows whose
// `exampleid` is the template's id and whose `objectnr` is -1).

#include "EventDescriptions.h"
#include "PendingRows.h"
#include "TemplateList.h"

#include <QStringList>

using TEventTemplate = TNamedTemplate;

constexpr int EventTemplateNameLength = 31;

// Every template, by name.
QList<TEventTemplate> ReadEventTemplates(sql::Connection& db);
QString ReadEventTemplateName(sql::Connection& db, qint64 templateId);
// Up to 20 objects that use the template, each as its number ("01-1-1A-0", "_" shown as "?"),
// a blank and its name.
QStringList EventTemplateUsers(sql::Connection& db, qint64 templateId);

// What the template dialog changed: its name and its descriptions as the operator left them.
struct TEventTemplateEdit {
    qint64 Id = 0; // 0: a new template
    QString Name;
    TPendingRows<TEventDescription> Rows;
};

// Writes the template with its descriptions in one transaction; nothing is written when a step
// fails, and the error passes on. Returns the template's id; the stored descriptions the edit
// deleted go to `deleted`.
qint64 SaveEventTemplate(sql::Connection& db, const TEventTemplateEdit& edit,
                         QList<qint64>* deleted = nullptr);
// Deletes the template with its descriptions and their TCP forwards in one transaction.
void DeleteEventTemplate(sql::Connection& db, qint64 templateId);
