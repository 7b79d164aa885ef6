#pragma once

#include "ObjectCardTab.h"
#include "ObjectHistoryData.h"

class QCheckBox;
class QStandardItemModel;
class QTableView;

// The object card's history page: the object's last 50 events, newest first unless the
// operator sorts by another column (a click on a header sorts by it, a second click the other
// way). Events with notes are bold; the hint of such a row lists its notes, or the notes of
// every listed event while Shift is held. Two switches widen the list: the repeated events and
// every subgroup sharing the object's relation id. The page only reads.
class TObjectHistoryTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TObjectHistoryTab(IObjectCard& card, QWidget* parent = nullptr);

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;

    void ShowRepeatedChkClick();
    void viewAllChkClick();
    // Reads the list again with the switches as they stand.
    void LoadHistory();
    // A click on a column's header.
    void ObjectHistoryDbgHeaderClick(int column);
    // The hint of a cell; allEvents: the Shift key is held.
    QString CellHint(int row, int column, bool allEvents) const;
    // The sort of the list: a field, with " desc" when descending.
    QString Sort() const { return FSort; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Translate();
    void ApplySort();
    void FitColumns();

    QCheckBox* FShowRepeated;
    QCheckBox* FViewAll;
    QTableView* FGrid;
    QStandardItemModel* FModel;
    QList<TObjectHistoryNote> FNotes;
    QString FSort;
};
