#pragma once
// The notes dialog: the station's finishing notes as an ordered list (add, edit, remove, move
// up and down), written in one transaction on Save.

#include "NavigatorNote.h"
#include "SortableBindingList.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableView;
namespace sql {
class Connection;
}

class NotesListModel : public SortableBindingList<NavigatorNote> {
public:
    enum Column { PositionCol, NoteCol, IdCol };
    explicit NotesListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

class ManageNotesFrm : public QDialog {
    Q_OBJECT
public:
    explicit ManageNotesFrm(QWidget* parent = nullptr);

    // Reads the finishing notes; the opener calls it before showing the dialog.
    void LoadNotes();
    // True after a save that wrote something.
    bool Changed() const { return FChanged; }

    NotesListModel& Notes() { return *FNotes; }
    QTableView* Grid() const { return FGrid; }
    int SelectedRow() const;
    void SelectRow(int row);

    void AddNote();    // "Add"
    void RemoveNote(); // "Delete": the selected note, after the operator agrees
    void MoveUp();     // "Move up"
    void MoveDown();   // "Move down"
    bool SaveNotes();  // "Save": true when written (the dialog then closes with OK)

    // The questions and messages, replaceable for tests.
    std::function<bool(const QString& text, const QString& caption)> AskYesNo;
    std::function<void(const QString& text, const QString& caption)> ShowError;

private:
    void SetButtons();
    void Move(int step);
    int RowOfPosition(int position) const;
    bool Write(sql::Connection& db);

    NotesListModel* FNotes;
    QList<NavigatorNote> FSnapshot;
    bool FChanged = false;
    QTableView* FGrid;
    QPushButton* FAdd;
    QPushButton* FDelete;
    QPushButton* FMoveUp;
    QPushButton* FMoveDown;
};
