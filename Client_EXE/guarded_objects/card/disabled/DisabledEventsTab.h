#pragma once
// The disabled events page of the object card: the codes the object's alarms are not raised for
// until a given time, added, changed and deleted in the card's edit and written by Apply.

#include "DisabledEventsPart.h"
#include "EventCodeWithNoteFrm.h"
#include "ObjectCardTab.h"

class QPushButton;
class QTableView;

class TDisabledEventsTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TDisabledEventsTab(IObjectCard& card, QWidget* parent = nullptr);

    // Who runs the code's dialog (the program's modal loop unless another is handed in).
    void SetDialogs(IDialogRunner<TEventCodeWithNoteFrm>* dialogs);
    TDisabledEventsPart& Part() { return FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void AnyPageChanged() override { ButtonsRefresh(); }
    // Change and Delete follow New, and need a row to act on.
    void ButtonsRefresh() override;

    void NewBt5Click();
    void ChangeBt5Click();
    void DeleteBt5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 RowId() const;
    // The row of the grid's current cell (0: none).
    qint64 CurrentKey() const;
    void Select(qint64 key);
    // The dialog over the row with the key (0: a new row); True when the list took it.
    bool ShowDisableEventForm(qint64 key);

    TDisabledEventsPart FPart;
    IDialogRunner<TEventCodeWithNoteFrm>* FDialogs;
    QTableView* FGrid;
    QPushButton* FNew;
    QPushButton* FChange;
    QPushButton* FDelete;
};
