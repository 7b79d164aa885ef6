#pragma once

#include "DialogRunner.h"
#include "ShortcutsDialog.h"

#include <QDialog>

namespace Ui {
class TShortcutsConfigFrm;
}
class IOperatorMessages;
class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;
class TShortcutList;
class TShortcutTable;

// The commands on three tabs (general, events window, list window) with their keys. A key
// pressed on a list sets the selected command's key; a key belongs to one command only.
class TShortcutsConfigFrm : public QDialog {
    Q_OBJECT
public:
    explicit TShortcutsConfigFrm(QWidget* parent = nullptr);
    ~TShortcutsConfigFrm() override;

    // Fills each tab with the items of its type, in list order.
    void Fill(const TShortcutList& list);
    // Writes every row's key back to its item.
    void Store(TShortcutList& list) const;
    // The three lists, general first.
    QList<QTreeWidget*> Lists() const;
    // The key a row shows (0: none).
    static int RowKey(const QTreeWidgetItem* row);
    // A key pressed with a row selected; True when the press was taken.
    bool KeyPressed(QTreeWidget* list, const QKeyEvent& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetRowKey(QTreeWidgetItem* row, int key);
    void FitColumns();
    Ui::TShortcutsConfigFrm* ui;
};

// The configuration dialog of the program's shortcut list on the station's table: while it is
// shown no key runs a command; OK stores all keys in one transaction, and when that fails the
// operator is told and the table and the running keys stay as they were.
class TShortcutsDialogRunner : public IShortcutsDialog {
public:
    TShortcutsDialogRunner(TShortcutList& list, const TShortcutTable& table,
                           IOperatorMessages* boxes,
                           IDialogRunner<TShortcutsConfigFrm>* runner = nullptr,
                           QWidget* owner = nullptr);
    void ShowShortcuts() override;
    TShortcutList& List() const { return FList; }
    const TShortcutTable& Table() const { return FTable; }
    IDialogRunner<TShortcutsConfigFrm>* Runner() const { return &FRunner; }

private:
    TShortcutList& FList;
    const TShortcutTable& FTable;
    IOperatorMessages* FBoxes;
    IDialogRunner<TShortcutsConfigFrm>& FRunner;
    QWidget* FOwner;
};
