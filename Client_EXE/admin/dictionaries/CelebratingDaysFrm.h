#pragma once

#include <QDialog>
#include <QList>
#include <QVariant>

namespace sql {
class Connection;
}
namespace Ui {
class CelebratingDaysFrm;
}
class IOperatorMessages;
class TConnectionsModule;

// The station's holidays (month and day) with New and Delete; the month chooser and the day
// edit change the current row. The changes wait in the dialog: Close writes them in one
// transaction and has the server reload the holidays ("ReloadCelebratingDays", confirmed,
// then "ResetCelebratingDays"); Cancel and the close box forget them.
class TCelebratingDaysFrm : public QDialog {
    Q_OBJECT
public:
    struct TDay {
        QVariant Id; // null: not stored yet
        int Month = 1;
        int Day = 1;
    };

    TCelebratingDaysFrm(sql::Connection& db, IOperatorMessages* boxes, TConnectionsModule* module,
                        bool canEdit, QWidget* parent = nullptr);
    ~TCelebratingDaysFrm() override;

    // Reads the holidays; sql::Error passes.
    void FormShow();
    void NewBtnClick();
    void DeleteBtnClick();
    // Writes the changes and closes; False (the operator told why) keeps the dialog open.
    bool CloseBtnClick();
    void SetCurrentRow(int row);
    int CurrentRow() const;
    const QList<TDay>& Days() const { return FDays; }
    bool IsStored() const { return FStored; }

    Ui::CelebratingDaysFrm* ui;

private:
    void ShowRows();
    void ShowCurrent();
    void EditCurrent();
    void UpdateControls();
    bool Save();

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    TConnectionsModule* FModule;
    bool FCanEdit;
    QList<TDay> FDays;
    QList<QVariant> FDeleted;
    bool FChanged = false;
    bool FStored = false;
    bool FShowing = false;
};
