#pragma once

#include <QDialog>
#include <QList>
#include <QVariant>

namespace sql {
class Connection;
}
namespace Ui {
class EventNotesExamplesFrm;
}
class IOperatorMessages;

// The ready-made notes of the event card, in their order (positions 1, 2, 3 ... without gaps):
// the note is edited in the grid, New adds one at the end, Up and Down move the current one.
// Opening closes the gaps in the stored positions at once; the operator's changes wait in the
// dialog until Close writes them in one transaction. Cancel and the close box forget them.
class TEventNotesExamplesFrm : public QDialog {
    Q_OBJECT
public:
    struct TNote {
        QVariant Id; // null: not stored yet
        QString Note;
    };

    TEventNotesExamplesFrm(sql::Connection& db, IOperatorMessages* boxes, bool canEdit,
                           QWidget* parent = nullptr);
    ~TEventNotesExamplesFrm() override;

    // Reads the notes and stores their positions renumbered; sql::Error passes.
    void FormShow();
    void NewBtnClick();
    void DeleteBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    // Writes the changes and closes; False (the operator told why) keeps the dialog open.
    bool CloseBtnClick();
    void SetCurrentRow(int row);
    int CurrentRow() const;
    // Types a note into the current row, as the grid's editor does.
    void SetCurrentNote(const QString& note);
    // The notes in their order: the row's position is its index + 1.
    const QList<TNote>& Notes() const { return FNotes; }

    Ui::EventNotesExamplesFrm* ui;

private:
    void ShowRows(int current);
    void UpdateButtons();
    void Move(int by);
    void Tell(const QString& text);

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    bool FCanEdit;
    QList<TNote> FNotes;
    QList<QVariant> FDeleted;
    bool FChanged = false;
    bool FShowing = false;
};
