#pragma once
// The patrol drivers' window: in list mode the operator edits the drivers (terminal, name, the
// number the terminal reports under, phone) and the zones each one is assigned to, all written
// together on OK; in history mode he picks drivers and a time range and the server draws their
// routes on the map page.

#include "DialogRunner.h"
#include "DriverListDialog.h"
#include "PatrolDriversData.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QObject>

namespace Ui {
class TDriverListFrm;
}
class QStandardItem;
class QStandardItemModel;
class TConnectionsModule;
class TSession;

class TDriverListFrm : public QDialog {
    Q_OBJECT
public:
    enum TMode { dmList = 0, dmHistory = 1 };
    enum TColumn { dcImei, dcName, dcNumber, dcPhone };

    TDriverListFrm(TSession& session, TConnectionsModule* module, QWidget* parent = nullptr);
    ~TDriverListFrm() override;

    // Reads the drivers and sets the window up for the mode; throws sql::Error when they cannot
    // be read.
    void Prepare(TMode mode);
    TMode Mode() const { return FMode; }
    QStandardItemModel* Model() const { return FModel; }
    // The edits held so far, as OK writes them.
    TDriverListEdits PendingEdits() const;
    // The zones shown for the current driver, as the check list shows them.
    QList<TPatrolZone> ShownZones() const;
    // How often the zones were read from the database.
    int ZoneReads() const { return FZoneReads; }
    // OK wrote edits.
    bool Applied() const { return FApplied; }
    void SelectRow(int row);

    void NewBtnClick();
    void DeleteBtnClick();
    void OkBt1Click();
    void ShowOnMapBtnClick();

    Ui::TDriverListFrm* ui;

signals:
    // The operator checked or unchecked a zone of the current driver.
    void ZoneChanged(const TDriverZoneChange& change);

private:
    struct TRow {
        TPatrolDriver Driver;
        TPatrolDriver Original;
    };
    void FillRow(int row);
    void CellEdited(QStandardItem* item);
    void ZoneItemChanged(int index);
    void ShowZones(int row);
    void CommitOpenEditor();
    bool MayEdit() const;

    TSession& FSession;
    TConnectionsModule* FModule;
    QStandardItemModel* FModel;
    TMode FMode = dmList;
    QList<TRow> FRows;
    QList<qint64> FDeleted;
    qint64 FNextNewId = -1;
    // The zones of each driver as read, and the operator's changes over them.
    QHash<qint64, QList<TPatrolZone>> FZoneBase;
    QMap<std::pair<qint64, qint64>, bool> FZoneChanges;
    QList<TPatrolZone> FShownZones;
    bool FZonesShown = false;
    qint64 FZonesDriver = 0;
    int FZoneReads = 0;
    bool FFilling = false;
    bool FApplied = false;
};

// The driver list as the main menu and the server open it: the list between its log lines, the
// server told to read the drivers again after OK, the main connection's open transaction
// committed; the history asked for by the server, which is told when the operator does not go on.
class TDriverListRunner : public QObject, public IDriverListDialog {
    Q_OBJECT
public:
    // A runner left null is the modal loop.
    TDriverListRunner(TSession& session, TConnectionsModule* module,
                      IDialogRunner<TDriverListFrm>* dialogs = nullptr,
                      QObject* parent = nullptr);
    void ShowDriverList() override;
    TConnectionsModule* Module() const { return FModule; }
    IDialogRunner<TDriverListFrm>* Dialogs() const { return &FDialogs; }

public slots:
    // The server's request to pick drivers for their route history.
    void ShowDriverHistory();

private:
    // Shows the window in the mode; true when it ended with OK.
    bool Show(TDriverListFrm::TMode mode);

    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TDriverListFrm>& FDialogs;
    bool FShowing = false;
};
