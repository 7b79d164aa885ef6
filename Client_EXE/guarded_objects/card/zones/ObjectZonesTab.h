#pragma once
// The zones page of the object card: the row's zones by number, added, changed and deleted in
// the card's edit and written by Apply.

#include "DialogRunner.h"
#include "ObjectCardTab.h"
#include "ObjectZonesPart.h"
#include "editObjectZoneFrm.h"

class QPushButton;
class QTableView;

class TObjectZonesTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TObjectZonesTab(IObjectCard& card, QWidget* parent = nullptr);

    // Who runs the zone dialog (the program's modal loop unless another is handed in).
    void SetDialogs(IDialogRunner<TeditObjectZoneFrm>* dialogs);
    TObjectZonesPart& Part() { return FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void AnyPageChanged() override { ButtonsRefresh(); }
    // Edit and delete only with a zone to act on, and only while the page may be changed.
    void ButtonsRefresh() override;

    void addZoneBtnClick();
    void editZoneBtnClick();
    void removeZoneBtnClick();

private:
    qint64 RowId() const;
    // The zone of the grid's current row (the first when none is current); 0: no zone.
    qint64 CurrentKey() const;
    void Select(qint64 key);
    // The control's groups let it be used.
    bool GroupsAllow(const QWidget* control) const;

    TObjectZonesPart FPart;
    IDialogRunner<TeditObjectZoneFrm>* FDialogs;
    QTableView* FGrid;
    QPushButton* FAdd;
    QPushButton* FEdit;
    QPushButton* FRemove;
};
