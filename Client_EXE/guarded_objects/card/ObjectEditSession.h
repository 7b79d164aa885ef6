#pragma once

#include "ObjectRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The part marks a change sets; each becomes a notice to the server after the save.
enum class TObjectPartMark { Information, EventsDesc, DisabledEvents, StatusSchedule };

// The first input the save cannot accept.
struct TObjectInvalid {
    bool Invalid = false;
    QString Key;   // translation key of the message
    QString Page;  // the card's page to show
    QString Focus; // the editor to focus (empty: none)
};

// The rows of one tab of the object card that an edit changed (contact persons, descriptions,
// zones ...). They are kept until Apply writes them with the card's row in one transaction, or
// Cancel drops them.
class TSession;

class IObjectEditPart {
public:
    virtual ~IObjectEditPart() = default;
    virtual bool HasChanges() const = 0;
    // Runs inside Apply's transaction, after the card's row is written (a new row has its id).
    virtual void Write(sql::Connection& db, qint64 objectId) = 0;
    virtual void Discard() = 0;
    // Asked by Apply after the row's own checks, before anything is written.
    virtual TObjectInvalid Validate() const { return {}; }
    // After the commit: what was written is now the stored state.
    virtual void Written() {}
    // The permission that lets an operator without "Change objects settings" change this part
    // (-1: none asked).
    virtual int RightsCode() const { return -1; }
    // What the operator is told when the change is refused (a translation key).
    virtual QString RefusedChange() const { return QString(); }
    // What the server reloads when this part was changed (none: the data notice covers it).
    virtual std::optional<TObjectPartMark> Mark() const { return std::nullopt; }
};

// The first change the operator's rights do not cover.
struct TObjectRefusal {
    bool Refused = false;
    QString Change;     // translation key that names it
    QString Log;        // the program-log line
    QStringList Fields; // the row's fields it covers (all of them: the whole edit)
    IObjectEditPart* Part = nullptr;
    bool Everything = false;
};

// What the server is told after a save, in order, and the saved object.
struct TObjectSaved {
    QStringList Notices; // command names, each sent with the row's id
    QString Kind;        // "DeletedNo" or "FullRefresh" for "ObjectEdited_"
    qint64 Id = 0;
    qint64 GroupId = 0;
    int Subgroup = 0;
    qint64 RelationId = 0;
    qint64 MainSubId = 0;
    QString NumberText; // receiver "-" line "-" object id as the editors show it
};

// A save refused inside its transaction: another main subgroup took the number meanwhile.
class EObjectNumberTaken : public std::runtime_error {
public:
    EObjectNumberTaken() : std::runtime_error("object number taken") {}
};

// A part refused its write inside the transaction (another operator wrote something meanwhile
// that its rows may not meet); the whole save is rolled back and the operator told why.
class EObjectPartInvalid : public std::runtime_error {
public:
    explicit EObjectPartInvalid(TObjectInvalid invalid)
        : std::runtime_error(invalid.Key.toStdString()), Invalid(std::move(invalid)) {}
    TObjectInvalid Invalid;
};

// The object card's edit: the row and every tab's changes, collected while the operator works
// and written in one short transaction when he applies them. No lock is held meanwhile, so other
// operators go on taking events and editing other objects; Cancel just forgets the changes.
class TObjectEditSession {
public:
    explicit TObjectEditSession(sql::Connection* db = nullptr) : FDb(db) {}
    void SetConnection(sql::Connection* db) { FDb = db; }
    sql::Connection* Connection() const { return FDb; }

    // ---- the row shown ----
    // An existing row, unchanged.
    void Load(qint64 id);
    // A new row from the number parts (an empty text takes the default); no subgroup makes it a
    // main subgroup.
    void StartNew(const QString& receiverNr, const QString& lineNr, const QString& objectId,
                  const QString& subgroup, const QString& mainSubId);
    TObjectRow& Row() { return FRow; }
    const TObjectRow& Row() const { return FRow; }
    // Receiver "-" line "-" object id as the number editors show them.
    QString NumberText() const;
    // The number as loaded; empty for a row not yet saved.
    QString LoadedNumberText() const { return FLoadedNumberText; }

    // ---- the edit ----
    bool Editing() const { return FEditing; }
    bool Modified() const { return FModified; }
    // The first change of an edit (and every later one).
    void Begin();
    void SetValue(const QString& field, const QVariant& value);
    void SetMark(TObjectPartMark mark) { FMarks |= 1u << int(mark); }
    bool Marked(TObjectPartMark mark) const { return FMarks & (1u << int(mark)); }
    void AddPart(IObjectEditPart* part);
    void RemovePart(IObjectEditPart* part);
    // Something would be written by Apply.
    bool HasChanges() const;
    // Forgets every change (Cancel).
    void Discard();

    // ---- Apply, step by step ----
    // Another main subgroup already holds this main subgroup's number.
    bool NumberTaken() const;
    // The operator's rights against the changes (only asked without "Change objects
    // settings"); the first change not covered.
    TObjectRefusal CheckRights(const TSession& operatorSession) const;
    // Undoes the refused change; True when the edit still holds other changes.
    bool Revert(const TObjectRefusal& refusal);
    TObjectInvalid Validate() const;
    // Writes everything in one transaction with the given user's context. On failure the
    // transaction is rolled back, the edit stays as it was and the error passes on
    // (EObjectNumberTaken when the number was taken meanwhile).
    TObjectSaved Write(const QString& userId);

    // The notices of a save: a new row, a changed number, or the part marks.
    static QStringList PlanNotices(bool newRow, bool numberChanged, unsigned marks);
    // The mark a change of the row's field sets (none: the data notice covers it).
    static std::optional<TObjectPartMark> MarkOfField(const QString& field);

private:
    bool NumberTakenOn(sql::Connection& db) const;
    // Every field and part the edit changed marks what the server has to reload.
    void MarkChanges();
    void WriteRow(sql::Connection& db, qint64& id);

    sql::Connection* FDb;
    TObjectRow FRow;
    QString FLoadedNumberText;
    QList<IObjectEditPart*> FParts;
    bool FEditing = false;
    bool FModified = false;
    unsigned FMarks = 0;
};
