#pragma once
// Groupable-event rules (two event codes of one object within an interval belong together) and
// the named templates of such rules that objects can be assigned.

#include "TemplateList.h"

#include "sql/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// One rule as stored: codes with "_" for a wildcard character. It belongs to an object or to a
// template (the other key is 0).
struct TGroupableRule {
    qint64 Id = 0; // 0: not stored yet
    QString Name;
    QString FirstClass, FirstZone, FirstValue;
    QString SecondClass, SecondZone, SecondValue;
    int Interval = 10;
    qint64 ObjectId = 0;
    qint64 TemplateId = 0;
    // A key of the template dialog's own for rows not stored yet (negative), else Id.
    qint64 Key = 0;

    // Both codes the same (case does not matter, as in the station's collation).
    bool SamePair(const TGroupableRule& other) const;
};

constexpr int GroupableIntervalMin = 5;
constexpr int GroupableIntervalMax = 3600;
constexpr int GroupableNameLength = 101;

using TGroupableTemplate = TNamedTemplate;

QList<TGroupableTemplate> ReadGroupableTemplates(sql::Connection& db);
QString ReadGroupableTemplateName(sql::Connection& db, qint64 templateId);
// The rules of a template (templateId > 0) or of an object.
QList<TGroupableRule> ReadGroupableRules(sql::Connection& db, qint64 objectId, qint64 templateId);
TGroupableRule ReadGroupableRule(sql::Connection& db, qint64 id); // Id 0 when there is none
// Another rule of the same owner holds both codes.
bool GroupablePairStored(sql::Connection& db, const TGroupableRule& rule);
// Inserts (Id 0) or updates the rule; returns its id.
qint64 WriteGroupableRule(sql::Connection& db, const TGroupableRule& rule);
// Up to 20 objects assigned the template, each as "number name".
QStringList GroupableTemplateUsers(sql::Connection& db, qint64 templateId);

// What the template dialog changed; written by SaveGroupableTemplate in one transaction.
struct TGroupableTemplateEdit {
    qint64 Id = 0; // 0: a new template
    QString Name;
    QList<TGroupableRule> Rules;  // the template's rules as the dialog holds them
    QList<qint64> DeletedRuleIds; // stored rules the dialog deleted
};

// Writes the template and its rules in one transaction (nothing is written when a step fails,
// and the error passes on); returns the template's id. New rules get their ids.
qint64 SaveGroupableTemplate(sql::Connection& db, TGroupableTemplateEdit& edit);
// Deletes the template with its rules in one transaction.
void DeleteGroupableTemplate(sql::Connection& db, qint64 templateId);

// Runs the steps in one transaction on the connection; a failure rolls everything back and passes
// on.
template <class F> void InOneTransaction(sql::Connection& db, const QString& component, F steps) {
    db.exec(QStringLiteral("BEGIN TRANSACTION"), {}, {}, component);
    try {
        steps();
        db.exec(QStringLiteral("COMMIT TRANSACTION"), {}, {}, component);
    } catch (...) {
        try {
            if (db.isOpen() && db.transactionCount() > 0)
                db.exec(QStringLiteral("ROLLBACK TRANSACTION"), {}, {}, component);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
}
