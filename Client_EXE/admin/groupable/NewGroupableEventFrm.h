#pragma once
// One groupable-event rule: its name, the first and the second event code and the interval. The
// dialog checks what the operator typed and hands the rule to its keeper (the template dialog's
// list, or the object's stored rules) while it is still open, so a refused rule loses nothing.

#include "DialogRunner.h"
#include "GroupableEvents.h"

#include <QDialog>

namespace Ui {
class TNewGroupableEventFrm;
}

class IOperatorMessages;
class QLineEdit;

// Where the dialog's rule goes.
class IGroupableRuleKeeper {
public:
    virtual ~IGroupableRuleKeeper() = default;
    // Another rule of the same owner holds both codes of this one.
    virtual bool PairTaken(const TGroupableRule& rule) = 0;
    // Takes the rule (a new one gets its key); an error (std::exception) keeps the dialog open.
    virtual void Post(TGroupableRule& rule) = 0;
};

class TNewGroupableEventFrm : public QDialog {
    Q_OBJECT
public:
    TNewGroupableEventFrm(IGroupableRuleKeeper& keeper, IOperatorMessages* boxes,
                          bool readOnly = false, QWidget* parent = nullptr);
    ~TNewGroupableEventFrm() override;

    // Shows the rule (codes as stored, "_" shown as "?"); the dialog is unchanged afterwards.
    void SetRule(const TGroupableRule& rule);
    // The rule as the fields hold it, codes as stored ("?" turned into "_").
    TGroupableRule Rule() const;
    bool Modified() const { return FModified; }

    // The checks in order, then the keeper; True once the keeper took the rule.
    bool Save();
    void OkBtnClick();
    // Cancel, Escape and the close box: a changed rule is asked about first.
    void reject() override;

    Ui::TNewGroupableEventFrm* Form() const { return ui; }

private:
    void SetModified();
    void Refuse(const QString& text, QLineEdit* field);
    QList<QLineEdit*> CodeEdits() const;

    Ui::TNewGroupableEventFrm* ui;
    IGroupableRuleKeeper& FKeeper;
    IOperatorMessages* FBoxes;
    TGroupableRule FRule;
    bool FModified = false;
    bool FLoading = false;
    bool FAsking = false;
};

// A value or zone as it is shown after leaving its edit: one character gets "??", two get "?".
QString PadGroupableCode(const QString& text);

// Runs the dialog over the rule; True when it ended with OK (the keeper took the rule, given back
// as taken).
bool EditGroupableEvent(IDialogRunner<TNewGroupableEventFrm>& dialogs, TGroupableRule& rule,
                        IGroupableRuleKeeper& keeper, IOperatorMessages* boxes,
                        bool readOnly = false, QWidget* owner = nullptr);

// The rules stored for one object (or template): a rule is checked against the stored ones and
// written at once.
class TStoredGroupableRules : public IGroupableRuleKeeper {
public:
    explicit TStoredGroupableRules(sql::Connection& db) : FDb(db) {}
    bool PairTaken(const TGroupableRule& rule) override;
    void Post(TGroupableRule& rule) override;

private:
    sql::Connection& FDb;
};

// A new rule of the object (objectId > 0) or of the template, or the stored rule groupableId,
// edited and written straight to the station; True when it was stored.
bool EditGroupableEvent(IDialogRunner<TNewGroupableEventFrm>& dialogs, sql::Connection& db,
                        qint64 objectId, qint64 groupableId, qint64 templateId,
                        IOperatorMessages* boxes, QWidget* owner = nullptr);
