#pragma once
// The object card's contact persons page: the persons in their order, moved up and down, and
// added, changed and deleted through the person's dialog; every change waits in the card's edit
// until Apply.

#include "ContactPersons.h"
#include "CorrespPersonFrm.h"
#include "ObjectCardTab.h"

class QAbstractButton;
class QTableView;
class QToolButton;
class TContactPersonsModel;

class TContactPersonsTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TContactPersonsTab(IObjectCard& card, QWidget* parent = nullptr);
    ~TContactPersonsTab() override;

    // How the person's dialog is run (the program: modally).
    void SetDialogRunner(IDialogRunner<TCorrespPersonFrm>* dialogs) { FDialogs = dialogs; }
    TContactPersonsPart& Part() { return FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void ButtonsRefresh() override { CorrespPersonsQueryBtnsRefresh(); }

    // The person last chosen in the list (its key; 0: none), chosen again after each refresh.
    qint64 ActivePersonId = 0;
    // The person of the current row (0: none).
    qint64 CurrentPerson() const;
    // The list's current row (-1: none).
    int CurrentRow() const;
    // Chooses the row as a click does.
    void ChooseRow(int row);

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();
    void MoveUpPmiClick() { Move(true); }
    void MoveDownPmiClick() { Move(false); }
    // Change and Delete follow New, and need a person to work on.
    void CorrespPersonsQueryBtnsRefresh();
    void SetActivePerson();

private:
    void Move(bool up);
    // The list shown again from the edit's persons, the remembered person chosen.
    void RefreshList();
    qint64 RowId() const;

    TContactPersonsPart FPart;
    TContactPersonsModel* FModel;
    QTableView* FGrid;
    QAbstractButton* FNewBtn;
    QAbstractButton* FChangeBtn;
    QAbstractButton* FDeleteBtn;
    QToolButton* FUpBtn;
    QToolButton* FDownBtn;
    IDialogRunner<TCorrespPersonFrm>* FDialogs;
    bool FLoaded = false;
    bool FRefreshing = false;
};
