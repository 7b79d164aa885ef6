#pragma once

#include "EventReportCriteria.h"
#include "EventReportWindow.h"
#include "PrepareReportData.h"
#include "ReportEventLists.h"

#include "sql/Connection.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class TSession;
class QStandardItemModel;
class TReportDataModule;
class TReportFieldsFra;

namespace Ui {
class TReportsFilterFrm;
}
namespace report {
class Document;
}

// The event report window: the criteria of the report (dates, objects and subgroups, event
// codes, reactions or descriptions, notes and drivers, object types, group, contracts) on its
// first page and the field chooser on its second, the preview and, from the preview, the CSV
// or PDF file. It is made for each opening and freed when it closes; the report data module
// reads the criteria from it while it is open.
class TReportsFilterFrm : public QDialog, public IEventReportWindow {
    Q_OBJECT
public:
    // A main subgroup listed in the objects grid.
    struct TObjectRow {
        qint64 Id = 0;
        QString ReceiverNr;
        QString LineNr;
        QString ObjectIdHex;
        qint64 GroupNr = 0;
        QString Number; // receiver-line-object id, "_" shown as "?"
        QString Name;
        qint64 RelationId = 0;
        QString NavObjId;
        QString SubgroupNavIds; // ".id1.id2." of every subgroup of the object
    };
    // A subgroup of the selected objects.
    struct TSubgroupRow {
        qint64 Id = 0;
        qint64 GroupNr = 0;
        QString Number;
        QString Name;
        QString Address;
        QString CityName;
        qint64 RelationId = 0;
    };

    // The window reads and writes on connection, the main one: the temporary tables of the
    // event filters live in its session.
    // The session's operator decides which objects are offered and whose field lists are read.
    // The report data module makes the window's report.
    TReportsFilterFrm(sql::Connection* connection, const TSession& session,
                      TReportDataModule& reports, QWidget* parent = nullptr);
    ~TReportsFilterFrm() override;

    // Everything the opening does before the window is shown. Throws sql::Error.
    void Prepare();

    // The criteria as the controls hold them.
    TEventReportCriteria ReadCriteria() const;
    // Builds the events and notes queries for the fields (the report's or, with FileBuild
    // set, the file's); the report data module gets the report's.
    void PrepareData(const QList<TReportField>& fields);
    // How many objects the report covers; one object leaves address and city out of the lines.
    int CountObjectsInScope();
    QStringList OmittedKeys();
    // The column titles over the padded lines of the report.
    QString GetHeaderLine(const QList<TReportField>& fields, const QStringList& omittedKeys) const;
    QString ListSelectedSubgroups() const;
    // The heading of the report (its HeadersJITPipeline), asked for by field name.
    QVariant HeadingValue(const QString& field) override;
    // The builder of the window's queries: the event filter's kind and the last build.
    TPrepareReportData& ReportData() { return FReportData; }
    const TPrepareReportData& ReportData() const { return FReportData; }
    // The notes query of the last build.
    QString NotesQuery() const override;
    sql::Params NotesParams() const override;

    void UpdateObjectControls();
    void FillObjectGroups();
    void FilterObjects();
    void SelectionRule();
    void LoaderTimerTick();
    void LoadSubgroups();
    void ApplySingleObjectRule();
    void SetEventFilterKind(int kind);
    void PreviewBtnClick();
    void ChooseFieldsBtnClick();
    void ShowCriteriaPage();
    // The preview's export button: the file fields into a CSV file, or the shown report into
    // a PDF file. False when nothing was written.
    bool SaveToFile(const report::Document* shown) override;

    TReportFieldsFra* FieldsPage() const;
    Ui::TReportsFilterFrm* Form() const { return ui; }
    const QList<TObjectRow>& Objects() const { return FObjects; }
    const QList<TSubgroupRow>& Subgroups() const { return FSubgroups; }
    QList<int> SelectedObjectRows() const;   // rows of the shown objects, in grid order
    QList<int> SelectedSubgroupRows() const; // rows of the subgroups grid, in grid order

    sql::Connection* Connection;
    const TSession& Session;
    qint64 UserId = 0;
    // The builder takes every chosen field (the file) instead of those that fit a line.
    bool FileBuild = false;
    // A preview is running: another does not start.
    bool Busy = false;
    // The subgroup loader: -1 idle, 0 load at the next tick, n > 0 wait n more ticks.
    int PendingLoad = 0;
    QTimer LoaderTimer;
    TReportEventLists EventLists;

private:
    void ConnectControls();
    void ReadObjects();
    void ShowObjects();
    void ShowSubgroups();
    void ShowReactions();
    void ShowDescriptions();
    void LoadDescriptionsOfCurrentSubgroup();
    void FillCheckLists();
    QString LimitedList(const QStringList& items, int limit) const;
    QString DistinctSubgroupValues(int column, bool notAvailable);
    QString IncludedEventsText() const;
    QString ExcludedEventsText() const;
    bool WriteCsv(const QString& path);

    TReportDataModule& FReports;
    TPrepareReportData FReportData;
    Ui::TReportsFilterFrm* ui;
    QStandardItemModel* FObjectsModel;
    QStandardItemModel* FSubgroupsModel;
    QList<TObjectRow> FObjects; // every row the query gave
    QList<int> FShown;          // rows passing the number filter, in grid order
    QList<TSubgroupRow> FSubgroups;
    // Exactly one object in scope: the report may go by the object's own descriptions.
    bool FSingleObject = false;
    bool FSelecting = false;
    // Notes query of the last file build (CSV).
    QString FFileQuery;
    sql::Params FFileParams;
};

// Makes the window, shows it modally and frees it when it closes; while it is open the report
// data module reads the report's criteria from it.
void ShowReportsFilter(const TSession& session, TReportDataModule& reports);
