#pragma once
// The event descriptions on the object card's events page: how each code of the object is
// handled, the event and its restore side by side; descriptions deleted (with their partners)
// in the card's edit and written by Apply; the event template the object uses.

#include "EventDescriptionTemplates.h"
#include "EventDescriptionsPart.h"
#include "ObjectCardTab.h"
#include "Wiring.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableView;

class TEventDescriptionsTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TEventDescriptionsTab(IObjectCard& card, QWidget* parent = nullptr);

    // The templates' own dialogs: a template looked at, the copy dialog.
    TPort<IEventDescriptionTemplates> Templates{"EventDescriptionsTab.Templates"};

    TEventDescriptionsPart& Part() { return FPart; }
    // Who runs the description editor (the program's modal loop unless another is handed in).
    void SetDialogs(IDialogRunner<TEventDescriptionFrm>* dialogs);

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void AnyPageChanged() override { ButtonsRefresh(); }
    // Change and Delete follow New, and need a row to act on.
    void ButtonsRefresh() override;

    void NewBt1Click();
    void ChangeBt1Click();
    void CopyBt1Click();
    void DeleteBt1Click();
    void deleteAllPmiClick();
    void EventsDbgHeaderClick(int column);
    void UseDataChkClick();
    void EventExamplesCmbClick(int index);
    void ExampleInfoBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 RowId() const;
    qint64 CurrentKey() const;
    void Select(qint64 key);
    // The editor over the row with the key (0: a new pair); True when it ended with OK.
    bool ShowEditor(qint64 key);
    // The template controls of the page's header (they sit beside the guard state).
    void FindTemplateControls();
    void FillTemplates();
    // The template controls follow the row's values.
    void ShowTemplate();

    TEventDescriptionsPart FPart;
    IDialogRunner<TEventDescriptionFrm>* FDialogs;
    QTableView* FGrid;
    QPushButton* FNew;
    QPushButton* FCopy;
    QPushButton* FChange;
    QPushButton* FDelete;
    QAction* FDeleteAll;
    QCheckBox* FUseTemplate = nullptr;
    QComboBox* FTemplates = nullptr;
    QPushButton* FTemplateInfo = nullptr;
};
