/*
 * Reads and writes the rules that pair two event codes, and the named templates that hold such
 * rules. Both rule readers select the same columns and turn rows into TGroupableRule through
 * RuleAt; WriteGroupableRule is the way back, for a single rule and for a template's rules alike.
 * A rule's owner is a template when the template id is above 0, otherwise an object. Saving or
 * deleting a template takes several statements, so these run inside InOneTransaction.
 */
#include "GroupableEvents.h"

namespace {

const QString Component = QStringLiteral("MSGroupableEventsQuery");
constexpr int UsersShown = 20;

// NULL and blank text both come out as an empty string, so callers need not tell them apart.
QString Text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The row must come from a query that selects RuleColumns, as the fields are looked up by column
// name. A NULL owner column turns into 0, the value that means no such owner, and KeyOrNull
// reverses this on writing. A NULL Interv gives 0, not the default of 10.
TGroupableRule RuleAt(const sql::ResultSet& rs, int row) {
    TGroupableRule r;
    r.Id = rs.value(row, QStringLiteral("ID")).toLongLong();
    r.Key = r.Id;
    r.Name = Text(rs.value(row, QStringLiteral("name")));
    r.FirstClass = Text(rs.value(row, QStringLiteral("FirstClasificator")));
    r.FirstZone = Text(rs.value(row, QStringLiteral("FirstZone")));
    r.FirstValue = Text(rs.value(row, QStringLiteral("FirstValue")));
    r.SecondClass = Text(rs.value(row, QStringLiteral("SecondClasificator")));
    r.SecondZone = Text(rs.value(row, QStringLiteral("SecondZone")));
    r.SecondValue = Text(rs.value(row, QStringLiteral("SecondValue")));
    r.Interval = rs.value(row, QStringLiteral("Interv")).toInt();
    r.ObjectId = rs.value(row, QStringLiteral("ObjectID")).toLongLong();
    r.TemplateId = rs.value(row, QStringLiteral("ExampleID")).toLongLong();
    return r;
}

// The null carries the 64-bit integer type, so the parameter keeps one type whether or not there
// is a key. A template's rule with ObjectId 0 is thus stored with ObjectID NULL.
QVariant KeyOrNull(qint64 key) {
    return key > 0 ? QVariant(key) : QVariant(QMetaType::fromType<qint64>());
}

const QString RuleColumns = QStringLiteral(
    "ID, name, ObjectID, FirstClasificator, FirstZone, FirstValue, SecondClasificator, "
    "SecondZone, SecondValue, ExampleID, Interv");

} // namespace

// The order of the two codes counts: a rule for A then B is not the same pair as one for B then A.
// Name, interval and owner play no part.
bool TGroupableRule::SamePair(const TGroupableRule& o) const {
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    return same(FirstClass, o.FirstClass) && same(FirstZone, o.FirstZone) &&
           same(FirstValue, o.FirstValue) && same(SecondClass, o.SecondClass) &&
           same(SecondZone, o.SecondZone) && same(SecondValue, o.SecondValue);
}

QList<TGroupableTemplate> ReadGroupableTemplates(sql::Connection& db) {
    // The ID in the ordering gives templates of the same name a fixed order between reads.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT ID, name FROM groupableeventsexamples ORDER BY name, ID"), {}, {},
        Component);
    QList<TGroupableTemplate> list;
    for (int r = 0; r < rs.rowCount(); ++r)
        list << TGroupableTemplate{rs.value(r, 0).toLongLong(), Text(rs.value(r, 1))};
    return list;
}

QString ReadGroupableTemplateName(sql::Connection& db, qint64 templateId) {
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT name FROM groupableeventsexamples WHERE ID = :id"),
                      {{QStringLiteral("id"), templateId}}, {}, Component);
    // A missing template and one with a NULL name both give an empty string.
    return rs.isEmpty() ? QString() : Text(rs.value(0, 0));
}

QList<TGroupableRule> ReadGroupableRules(sql::Connection& db, qint64 objectId, qint64 templateId) {
    // The template id wins when both are given: object 7 with template 3 reads the rules where
    // ExampleID is 3 and ignores the 7.
    const bool ofTemplate = templateId > 0;
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT ") + RuleColumns + QStringLiteral(" FROM GroupableEvents WHERE ") +
            (ofTemplate ? QStringLiteral("ExampleID = :key") : QStringLiteral("ObjectID = :key")) +
            QStringLiteral(" ORDER BY ID"),
        {{QStringLiteral("key"), ofTemplate ? templateId : objectId}}, {}, Component);
    QList<TGroupableRule> rules;
    for (int r = 0; r < rs.rowCount(); ++r)
        rules << RuleAt(rs, r);
    return rules;
}

TGroupableRule ReadGroupableRule(sql::Connection& db, qint64 id) {
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT ") + RuleColumns +
                          QStringLiteral(" FROM GroupableEvents WHERE ID = :id"),
                      {{QStringLiteral("id"), id}}, {}, Component);
    return rs.isEmpty() ? TGroupableRule() : RuleAt(rs, 0);
}

// Leaving out the rule's own ID lets a stored rule be saved again without matching itself; a new
// rule has Id 0 and is compared with all stored rules of its owner. The codes are compared with =,
// so "_" matches only "_" here and does not act as a wildcard. As in SamePair, the two codes in
// swapped order do not match.
bool GroupablePairStored(sql::Connection& db, const TGroupableRule& rule) {
    const bool ofTemplate = rule.TemplateId > 0;
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT COUNT(*) FROM GroupableEvents WHERE FirstClasificator = :fc AND "
                       "FirstValue = :fv AND FirstZone = :fz AND SecondClasificator = :sc AND "
                       "SecondValue = :sv AND SecondZone = :sz AND ID <> :id AND ") +
            (ofTemplate ? QStringLiteral("ExampleID = :owner")
                        : QStringLiteral("ObjectID = :owner")),
        {{QStringLiteral("fc"), rule.FirstClass},
         {QStringLiteral("fv"), rule.FirstValue},
         {QStringLiteral("fz"), rule.FirstZone},
         {QStringLiteral("sc"), rule.SecondClass},
         {QStringLiteral("sv"), rule.SecondValue},
         {QStringLiteral("sz"), rule.SecondZone},
         {QStringLiteral("id"), rule.Id},
         {QStringLiteral("owner"), ofTemplate ? rule.TemplateId : rule.ObjectId}},
        {}, Component);
    return !rs.isEmpty() && rs.value(0, 0).toInt() > 0;
}

qint64 WriteGroupableRule(sql::Connection& db, const TGroupableRule& rule) {
    sql::Params p{{QStringLiteral("name"), rule.Name},
                  {QStringLiteral("objectId"), KeyOrNull(rule.ObjectId)},
                  {QStringLiteral("fc"), rule.FirstClass},
                  {QStringLiteral("fz"), rule.FirstZone},
                  {QStringLiteral("fv"), rule.FirstValue},
                  {QStringLiteral("sc"), rule.SecondClass},
                  {QStringLiteral("sz"), rule.SecondZone},
                  {QStringLiteral("sv"), rule.SecondValue},
                  {QStringLiteral("exampleId"), KeyOrNull(rule.TemplateId)},
                  {QStringLiteral("interv"), rule.Interval}};
    // The id parameter is added for the UPDATE only, since the INSERT has no such placeholder.
    // Both owner columns are written in either case, so an update also stores a changed owner.
    if (rule.Id > 0) {
        p.insert(QStringLiteral("id"), rule.Id);
        db.exec(QStringLiteral("UPDATE GroupableEvents SET name = :name, ObjectID = :objectId, "
                               "FirstClasificator = :fc, FirstZone = :fz, FirstValue = :fv, "
                               "SecondClasificator = :sc, SecondZone = :sz, SecondValue = :sv, "
                               "ExampleID = :exampleId, Interv = :interv WHERE ID = :id"),
                p, {}, Component);
        return rule.Id;
    }
    // SCOPE_IDENTITY gives the identity made by this very INSERT, not one made by a trigger or
    // another connection. It comes back through the output parameter newId, which is read before
    // another statement runs on the connection.
    db.exec(QStringLiteral("INSERT INTO GroupableEvents (name, ObjectID, FirstClasificator, "
                           "FirstZone, FirstValue, SecondClasificator, SecondZone, SecondValue, "
                           "ExampleID, Interv) VALUES (:name, :objectId, :fc, :fz, :fv, :sc, "
                           ":sz, :sv, :exampleId, :interv) SET :newId = SCOPE_IDENTITY()"),
            p, {}, Component);
    return db.outputs().value(QStringLiteral("newId")).toLongLong();
}

QStringList GroupableTemplateUsers(sql::Connection& db, qint64 templateId) {
    // The row limit goes into the text through arg, while the id is bound as a parameter. A result
    // of 20 entries can therefore mean 20 users or more.
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT TOP %1 obdindx, name FROM objects WHERE "
                                     "assignedgroupableeventexampleid = :id ORDER BY obdindx, id")
                          .arg(UsersShown),
                      {{QStringLiteral("id"), templateId}}, {}, Component);
    QStringList users;
    for (int r = 0; r < rs.rowCount(); ++r)
        users << Text(rs.value(r, 0)) + u' ' + Text(rs.value(r, 1));
    return users;
}

qint64 SaveGroupableTemplate(sql::Connection& db, TGroupableTemplateEdit& edit) {
    // The steps work on local copies of the id and the rules. When one of them throws, the code
    // below the transaction is not reached, and edit keeps no ids of rows that were rolled back.
    qint64 id = edit.Id;
    QList<TGroupableRule> rules = edit.Rules;
    InOneTransaction(db, Component, [&] {
        if (id > 0) {
            db.exec(
                QStringLiteral("UPDATE groupableeventsexamples SET name = :name WHERE ID = :id"),
                {{QStringLiteral("name"), edit.Name}, {QStringLiteral("id"), id}}, {}, Component);
        } else {
            db.exec(QStringLiteral("INSERT INTO groupableeventsexamples (name) VALUES (:name) "
                                   "SET :newId = SCOPE_IDENTITY()"),
                    {{QStringLiteral("name"), edit.Name}}, {}, Component);
            // A new template needs its id before the rules are written, because each of them
            // stores it as ExampleID.
            id = db.outputs().value(QStringLiteral("newId")).toLongLong();
        }
        // The condition on ExampleID limits the delete to rules of this template, even if the list
        // held the id of another rule.
        for (qint64 deleted : edit.DeletedRuleIds)
            db.exec(QStringLiteral("DELETE FROM GroupableEvents WHERE ID = :id AND ExampleID = :t"),
                    {{QStringLiteral("id"), deleted}, {QStringLiteral("t"), id}}, {}, Component);
        // Every rule is written, changed or not: one with Id 5 is updated, one with Id 0 is
        // inserted and takes the id returned. Setting ObjectId to 0 keeps to the rule that a rule
        // has one owner.
        for (TGroupableRule& rule : rules) {
            rule.TemplateId = id;
            rule.ObjectId = 0;
            rule.Id = WriteGroupableRule(db, rule);
        }
    });
    // Only once everything is stored does the dialog's copy learn the ids.
    edit.Id = id;
    edit.Rules = rules;
    // Without this, a second save of the same edit would repeat the deletions already done.
    edit.DeletedRuleIds.clear();
    return id;
}

// The rules go before the template, so at no step does a rule refer to a template that no longer
// exists. If the second delete fails, the rollback brings the rules back.
void DeleteGroupableTemplate(sql::Connection& db, qint64 templateId) {
    InOneTransaction(db, Component, [&] {
        db.exec(QStringLiteral("DELETE FROM GroupableEvents WHERE ExampleID = :id"),
                {{QStringLiteral("id"), templateId}}, {}, Component);
        db.exec(QStringLiteral("DELETE FROM groupableeventsexamples WHERE ID = :id"),
                {{QStringLiteral("id"), templateId}}, {}, Component);
    });
}
