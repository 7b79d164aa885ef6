#pragma once

#include "DialogRunner.h"
#include "ObjectsFilterWindow.h"

#include <QDialog>
#include <QPointer>

class IObjectMaps;
class TGlobals;
class TObjectFilterFrm;
class TReportDataModule;
class TSession;
namespace sql {
class Connection;
}
namespace Ui {
class TObjectsFilterFrm;
}

// The object search window: the search frame's criteria and grid, opened to show the found
// objects on the server's map page (mode 1) or on the patrol-dispatch plug-in's map (mode 3).
// Made once and kept: the criteria, the choices and the typed texts stay for the next showing.
class TObjectsFilterFrm : public QDialog {
    Q_OBJECT
public:
    TObjectsFilterFrm(const TSession& session, TReportDataModule& reports,
                      sql::Connection* connection, IObjectMaps* maps, QWidget* parent = nullptr);
    ~TObjectsFilterFrm() override;

    TObjectFilterFrm* Filter() const { return FFilter; }
    int Mode() const { return FMode; }
    // What the last showing chose (see IObjectsFilterWindow).
    QString ResultText;

    // A showing in the mode: the lookups read again, the search run at once.
    void Prepare(int mode);
    // Select (a double click, or Enter on a listed row): the current object; closes with OK.
    void SelectBtnClick();
    void CancelBtnClick();
    // Show on map: the window's road by its mode, then the window closes.
    void ShowOnMapBtnClick();
    // The operator's grid and criteria lists (after a log-in) and their storing (log-off).
    void LoadFilterFields();
    void SaveFilterFields();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFailure(const QString& text);

    const TSession& FSession;
    IObjectMaps* FMaps;
    Ui::TObjectsFilterFrm* ui;
    TObjectFilterFrm* FFilter;
    int FMode = 1;
};

// Opens the object search window for the server's command, the desk's map and the plug-in;
// makes it on first use, owned by the main window.
class TObjectsFilterRunner final : public IObjectsFilterWindow {
public:
    TObjectsFilterRunner(const TSession& session, TReportDataModule& reports,
                         sql::Connection* connection, IObjectMaps* maps,
                         IDialogRunner<TObjectsFilterFrm>* runner = nullptr);
    // The window's owner (the main window); set before the first showing.
    QWidget* Owner = nullptr;

    bool ShowObjectsFilter(QString& resultText, int mode) override;
    // The window once it was made, else nullptr.
    TObjectsFilterFrm* Window() const { return FWindow; }
    void LoginCompleted();
    void LogoffStoring();

private:
    const TSession& FSession;
    TReportDataModule& FReports;
    sql::Connection* FConnection;
    IObjectMaps* FMaps;
    IDialogRunner<TObjectsFilterFrm>& FRunner;
    QPointer<TObjectsFilterFrm> FWindow;
};
