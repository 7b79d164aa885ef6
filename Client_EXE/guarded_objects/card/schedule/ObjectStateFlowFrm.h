#pragma once
// The guard-state schedule dialog of the object card: the row's changes of the guard state by
// time, added, changed and removed in the card's edit. Its Cancel gives the schedule back as it
// stood when the dialog opened.

#include "DialogRunner.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;
class TObjectStateFlowPart;
namespace sql {
class Connection;
}

class TObjectStateFlowFrm : public QDialog {
    Q_OBJECT
public:
    // The dialog edits the part's rows as they stand; `db` gives the present time for a new row.
    TObjectStateFlowFrm(TObjectStateFlowPart& part, sql::Connection* db, QWidget* parent = nullptr);

    // A new change of the guard state at the present time, state normal, made the current row.
    void AddBtnClick();
    // The current row is removed (not one the server keeps).
    void RemoveBtnClick();
    // The row the editors show (0: none).
    qint64 CurrentKey() const;
    void Select(qint64 key);
    // The current row's state becomes the given one.
    void SetCurrentStatus(int status);

    QTableView* Grid() const { return FGrid; }
    QDateEdit* DateEdit() const { return FDate; }
    QTimeEdit* TimeEdit() const { return FTime; }
    QComboBox* StateCombo() const { return FState; }
    QPushButton* AddButton() const { return FAdd; }
    QPushButton* RemoveButton() const { return FRemove; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

private:
    // The editors show the current row; they and Remove are live only with a row the client
    // writes.
    void UpdateControls();
    void EditorsChanged();

    TObjectStateFlowPart& FPart;
    sql::Connection* FDb;
    bool FShowing = false;
    QTableView* FGrid;
    QLabel* FDateLab;
    QDateEdit* FDate;
    QTimeEdit* FTime;
    QLabel* FStateLab;
    QComboBox* FState;
    QPushButton* FAdd;
    QPushButton* FRemove;
    QPushButton* FOk;
    QPushButton* FCancel;
};

// Runs the schedule dialog over the part's rows; with a preset state (0 or more) a new row with
// that state at the present time is added first. Any result but OK gives the rows back as they
// were when it opened. True when it ended with OK and the schedule differs from before.
bool ShowObjectStateFlow(IDialogRunner<TObjectStateFlowFrm>& runner, TObjectStateFlowPart& part,
                         sql::Connection* db, int presetState, QWidget* owner);
