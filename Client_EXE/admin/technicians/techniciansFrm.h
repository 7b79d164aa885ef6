#pragma once

#include "TechniciansData.h"

#include <QDialog>

namespace sql {
class Connection;
}
namespace Ui {
class techniciansFrm;
}
class IOperatorMessages;

// The technicians (name, web log-in, password, active switches) with the objects each may see
// and the history of those grants. Everything waits in the dialog while the operator works; OK
// writes it in one transaction, Cancel forgets it.
class TtechniciansFrm : public QDialog {
    Q_OBJECT
public:
    TtechniciansFrm(sql::Connection& db, IOperatorMessages* boxes, QWidget* parent = nullptr);
    ~TtechniciansFrm() override;

    // Reads the technicians, the objects to choose from and the history. sql::Error passes.
    void FormShow();

    // ---- technicians ----
    void NewBtnClick();
    void DeleteBtnClick();
    // Moves to another technician once the current one passes its checks.
    bool SelectTechnician(int row);
    int CurrentTechnician() const { return FCurrent; }
    // The current technician's checks (error box, the field focused); False on the first failure.
    bool PostTechnician();

    // ---- visible objects ----
    // The tab is opened: the dates are set, the current technician's expired grants go.
    void ShowVisibleObjects();
    void AddBtnClick();
    void RemoveBtnClick();
    void RemoveHiddenBtnClick();

    // ---- history ----
    void ShowHistory();
    void ApplyHistoryFilter();
    int ShownHistoryRows() const;

    // Writes everything and closes; False (the operator told why) keeps the dialog open.
    bool OkBtnClick();
    bool IsStored() const { return FStored; }
    const TTechniciansData& Data() const { return FData; }

    Ui::techniciansFrm* ui;

private:
    struct THistoryRow {
        QString Modified, User, Technician, Action, Object;
        QDateTime From, Until;
    };
    void ShowTechnicians();
    void ShowTechnician();
    void ShowGrants();
    void UpdateControls();
    void FieldEdited();
    void PageChanged(int page);
    void ReadHistory();
    void Tell(const QString& key, int icon = 1);

    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    TTechniciansData FData;
    QList<THistoryRow> FHistory;
    int FCurrent = -1;
    bool FLoading = false;
    bool FStored = false;
};
