#pragma once

#include <QStringList>
#include <QTableView>

class TEventListModel;

// A read-only grid over one event list. Across a refresh it keeps the current event (by its
// id, through the model) focused and visible, and keeps the scroll position, both ways.
class TEventGrid : public QTableView {
    Q_OBJECT
public:
    explicit TEventGrid(QWidget* parent = nullptr);

    void SetEventModel(TEventListModel* model);
    TEventListModel* EventModel() const { return Model; }
    // The archive grid: after a refresh without the input focus, go to the newest (last) row.
    bool NewestWhenUnfocused = false;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void BeforeReset();
    void AfterReset();
    void ShowModelRow(int row);

    TEventListModel* Model = nullptr;
    int ScrollValue = 0;
    int HorizontalValue = 0;
    bool Restoring = false;
    QStringList SizedFields; // the columns last widened to their captions
};
