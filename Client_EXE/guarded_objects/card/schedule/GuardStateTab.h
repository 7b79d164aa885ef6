#pragma once
// The guard-state area at the top of the object card's events page: the row's guard state, the
// schedule of its changes behind it and the next change to come. The state itself is not
// edited here: picking a state opens the schedule with a change to that state at the present
// time, and the server sets the state when the change's time comes.

#include "DialogRunner.h"
#include "GuardStateSchedule.h"
#include "ObjectCardTab.h"
#include "ObjectStateFlowFrm.h"

class QComboBox;
class QLabel;
class QPushButton;

class TGuardStateTab : public TObjectCardTab {
    Q_OBJECT
public:
    // `area` holds the state combo, the schedule button and the next-change label; the tab
    // takes it in.
    TGuardStateTab(IObjectCard& card, QWidget* area, QWidget* parent = nullptr);

    // Who runs the schedule dialog (the program's modal loop unless another is handed in).
    void SetDialogs(IDialogRunner<TObjectStateFlowFrm>* dialogs);
    TObjectStateFlowPart& Part() { return FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;

    void EditStateFlowBtnClick();
    // The operator picked a state in the combo.
    void ObjectStateCmbCloseUp(int index);
    // The next-change label read again from the stored schedule.
    void RefreshNextChange();

private:
    qint64 RowId() const;
    void LoadSchedule();
    void OpenSchedule(int presetState);
    // The combo shows the row's state again.
    void ShowRowState();

    TObjectStateFlowPart FPart;
    IDialogRunner<TObjectStateFlowFrm>* FDialogs;
    QComboBox* FState = nullptr;
    QPushButton* FEdit = nullptr;
    QLabel* FNext = nullptr;
    QLabel* FCaption = nullptr;
};
