#pragma once
// The notes dialog: the station's finishing notes as an ordered list (add, edit, remove, move
// up and down), written in one transaction on Save.

#include "NavigatorNote.h"
#include "Questions.h"
#include "SortableBindingList.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTableView;
namespace sql {
class Connection;
}

class NotesListModel : public SortableBindingList<NavigatorNote> {
public:
    enum Column { PositionCol, NoteCol, IdCol };
    explicit NotesListModel(ManagerContext& context, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ManagerContext& FContext;
};

class ManageNotesFrm : public QDialog {
    Q_OBJECT
public:
    // Without `questions` the dialog asks with message boxes.
    explicit ManageNotesFrm(ManagerContext& context, Questions* questions = nullptr,
                            QWidget* parent = nullptr);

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

private:
    void SetButtons();
    void Move(int step);
    int RowOfPosition(int position) const;
    bool Write(sql::Connection& db);

    ManagerContext& FContext;
    std::unique_ptr<Questions> FOwnQuestions;
    Questions* FQuestions;
    NotesListModel* FNotes;
    QList<NavigatorNote> FSnapshot;
    bool FChanged = false;
    QTableView* FGrid;
    QPushButton* FAdd;
    QPushButton* FDelete;
    QPushButton* FMoveUp;
    QPushButton* FMoveDown;
};
