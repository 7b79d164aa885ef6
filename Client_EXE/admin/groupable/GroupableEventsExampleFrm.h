#pragma once
// One groupable-events template: its name and its rules. The dialog keeps every change with
// itself while the operator works and writes the template with its rules in one transaction at
// OK; Cancel leaves the station as it was.

#include "DialogRunner.h"
#include "GroupableEvents.h"
#include "NewGroupableEventFrm.h"

#include <QDialog>

namespace Ui {
class TGroupableEventsExampleFrm;
}

class IOperatorMessages;
class QStandardItemModel;

class TGroupableEventsExampleFrm : public QDialog, private IGroupableRuleKeeper {
    Q_OBJECT
public:
    // canChange: the operator holds code 3; without it the dialog only shows.
    TGroupableEventsExampleFrm(sql::Connection& db, IOperatorMessages* boxes, bool canChange,
                               IDialogRunner<TNewGroupableEventFrm>& rules,
                               QWidget* parent = nullptr);
    ~TGroupableEventsExampleFrm() override;

    // Reads the template (0: a new, empty one).
    void Load(qint64 templateId);
    qint64 TemplateId() const { return FEdit.Id; }
    bool Changed() const { return FChanged; }
    // The rules as the dialog holds them, in the list's order.
    QList<TGroupableRule> Rules() const;
    // The rule of the list's current row (Key 0 when none).
    TGroupableRule CurrentRule() const;

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();
    // Writes the template; False (the dialog stays open) on an empty name or a failed write.
    bool Save();
    void OkBtnClick();
    // Cancel, Escape and the close box: a changed template is asked about first.
    void reject() override;

    Ui::TGroupableEventsExampleFrm* Form() const { return ui; }

private:
    // IGroupableRuleKeeper: the rules of this dialog.
    bool PairTaken(const TGroupableRule& rule) override;
    void Post(TGroupableRule& rule) override;

    void ShowRules(qint64 currentKey);
    void SetChanged();
    void UpdateButtons();
    void EditRule(TGroupableRule rule);

    Ui::TGroupableEventsExampleFrm* ui;
    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    bool FCanChange;
    IDialogRunner<TNewGroupableEventFrm>& FRuleDialogs;
    QStandardItemModel* FModel;
    TGroupableTemplateEdit FEdit;
    qint64 FNextKey = -1;
    bool FChanged = false;
    bool FLoading = false;
    bool FAsking = false;
};

// Shows the template (0: a new one) and returns whether it closed with OK (the template then
// stored).
bool EditGroupableEventsExample(sql::Connection& db, qint64 templateId, IOperatorMessages* boxes,
                                bool canChange, IDialogRunner<TGroupableEventsExampleFrm>& dialogs,
                                IDialogRunner<TNewGroupableEventFrm>& rules,
                                QWidget* owner = nullptr);
