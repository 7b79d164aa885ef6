#pragma once
// The drivers' reaction times page of the object card: the row's named time ranges with the
// reaction time expected in each, edited beside the list, at most one of them the default. The
// changes wait in the card's edit until Apply writes them with the row.

#include "DriverReactionTimesPart.h"
#include "ObjectCardTab.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TClampSpinBox;

class TDriverReactionTimesTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TDriverReactionTimesTab(IObjectCard& card, QWidget* parent = nullptr);

    TDriverReactionTimesPart& Part() { return FPart; }

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void AnyPageChanged() override { UpdateRangeControls(); }
    void ButtonsRefresh() override { UpdateRangeControls(); }
    void InvalidShown(const TObjectInvalid& invalid) override;

    void newRangeBtnClick();
    void deleteRangeBtnClick();
    void defaultChkClick(bool checked);
    // New only while the ranges are the row's own and read; the editors and Delete only with a
    // range to act on.
    void UpdateRangeControls();
    // The range of the grid's current row (0: none).
    qint64 CurrentKey() const { return FCurrentKey; }

private:
    qint64 RowId() const;
    // The ranges are the main subgroup's (the page's sharing box is checked).
    bool Shared() const;
    bool GroupsAllow(const QWidget* control) const;
    void Select(qint64 key);
    // The editors show the current range.
    void ShowCurrent();
    // An editor changed by the operator: the current range takes the editors' values.
    void EditorChanged();
    void Translate();

    TDriverReactionTimesPart FPart;
    QTableView* FGrid;
    QLineEdit* FName;
    QLineEdit* FStart;
    QLineEdit* FEnd;
    TClampSpinBox* FReaction;
    QCheckBox* FDefault;
    QPushButton* FNew;
    QPushButton* FDelete;
    QList<QLabel*> FLabels;
    QCheckBox* FSharingBox = nullptr;
    qint64 FCurrentKey = 0;
    bool FFilling = false;
};
