#pragma once

#include "ObjectCriteria.h"
#include "ObjectFilterFrame.h"
#include "ObjectMaps.h"
#include "ObjectMarkers.h"
#include "ObjectSearchSQL.h"
#include "SelectedObject.h"
#include "Wiring.h"

#include "report/Report.h"

#include "sql/Connection.h"

#include <QHash>
#include <QWidget>

#include <optional>

class IObjectServer;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QStandardItemModel;
class QWheelEvent;
class TObjectFieldChooser;
class TReportDataModule;
class TSession;
namespace report {
class CallbackSource;
class PreviewDialog;
} // namespace report

class TGlobals;

namespace Ui {
class TObjectFilterFrm;
}

// The object search frame: criteria panels, the result list with its field choosers, and the
// criteria chooser. The host sets the connection, the operator and the group names, follows the
// result list through the list signals, then calls Init.
class TObjectFilterFrm : public QWidget, public IObjectFilterFrame {
    Q_OBJECT

public:
    // The session's operator decides whose settings rows the frame keeps and whether he may
    // move objects between groups. The report data module has the list report's templates and
    // asks for the CSV file.
    // The view settings keep the list's sort order between log-ins; without them the frame
    // keeps its own.
    TObjectFilterFrm(const TSession& session, TReportDataModule& reports,
                     TGlobals* viewSettings = nullptr, QWidget* parent = nullptr);
    ~TObjectFilterFrm() override;
    TGlobals* ViewSettings() const { return FViewSettings; }

    // Where the frame reads, and for whom (set before Init).
    sql::Connection* Connection = nullptr;
    // Told about an object moved to another group; without one nobody is.
    IObjectServer* Server = nullptr;
    // The maps Show on map hands the found objects to.
    TPort<IObjectMaps> Maps{"ObjectFilterFrm.Maps"};
    TSearchContext Context;
    // The view settings' 'ObjectListInitialState': true when the list starts closed.
    bool ObjectListInitialState = true;

    int Mode = 0; // 0 list with report, 1 map, 2 pick objects, 3 embedded
    bool Initialized = false;
    TSearchStatement SearchSQL;
    QString ResultText;
    std::optional<TSelectedObject> SelectedObject;
    // The list's sort order ("name desc", or the number order); kept in the view settings when
    // the frame has them.
    QString Sorting;

    void Init(QString& resultText, int mode);
    void SetMode(int mode);
    // Builds the statement from the criteria and opens the result list. Database errors
    // propagate to the caller.
    void PerformSearch();
    // Reads the open list again with its statement, keeping the current object.
    void RefreshList();
    void ClearBtnClick();
    void ClearCriteria();
    void ResetHiddenCriteria();
    TObjectCriteria ReadCriteria() const;
    int GetObjectCount() const;
    bool IsListOpen() const { return ListOpen; }
    bool LocateObject(qint64 id);
    // The same without the scroll signals (the host moves the list to its own object).
    bool LocateObjectQuietly(qint64 id);
    bool MoveToFirst();
    void DeleteCurrentObject();
    // The criteria chooser: the offered panels and the checked ones, in the stored list form.
    void LoadCriteriaFields(const QString& allFields, const QString& defaultFields);
    QString CheckedCriteriaFields() const;
    void ApplyCriteriaPanels();
    void NoLangToggleCriteriaPnlClick();

    // ---- the result grid and the field choosers ----
    // The host's object group names (id, groupname, allowed): the group column's texts and list.
    void SetGroupNames(const sql::ResultSet& rows);
    // The grid and criteria choosers from the operator's settings (and applies both).
    void LoadFilterFields();
    // The same from given texts (all fields with widths, chosen ones).
    void LoadGridFields(const QString& allFields, const QString& defaultFields);
    // Stores the grid and criteria choices and empties the choosers (log-off).
    void SaveFilterFields();
    // Stores the report and CSV choices (closing the program).
    void SaveReportFields() override;
    // Leaving the chooser tab stores the report and CSV choices too.
    void ChooseFieldsTbsHide();
    // The grid chooser's lists in the stored form.
    QString GridAllFields() const;
    QString GridChosenFields() const;
    QString ReportAllFields() const;
    QString ReportChosenFields() const;
    QString ExportAllFields() const;
    QString ExportChosenFields() const;
    // Shows exactly the chosen grid columns, in the chosen order, at the stored widths.
    void ApplyGridColumns();
    // A click on a column title.
    void SortByColumn(int column);
    // The group column of the current row may be changed (permission, group, column shown).
    bool CanChangeGroup() const;
    // The current object (all its subgroups) moves to another group.
    bool ChangeGroup(qint64 groupId);
    // A wheel turned over the criteria scrolls them a page; true when taken.
    bool OfferWheel(QWheelEvent* wheel);

    // ---- the object list report and its CSV file ----
    // Report: the objects of the criteria on screen as padded lines, in the preview.
    void ReportBtnClick();
    // The preview's export button: the same objects with the CSV fields, as a file.
    void ExportCSV();
    // The embedded header's orientation passes to the one the report reads.
    void ReportOrientationRd1Click();
    // The hidden design button: the designer on the list's template.
    void DesignBtnClick();
    // The chosen report fields with their widths, in the chosen order.
    QList<QPair<QString, int>> ReportFields() const;
    // The titles over the padded columns of the printed lines.
    QString HeaderLine() const;
    // The list's pages as the preview shows them. Throws sql::Error, report::Error.
    report::Document RenderObjectList();

    // ---- show on map ----
    // Show on map: the server's map page for the station's map setting 0, 1 or 3, the
    // plug-in's map for 2, nothing for any other.
    void ShowOnMapBtnClick();
    // The objects of the criteria on screen as marker records to the server's map page ("clear"
    // when none has a position); the operator hears of objects left out and of a failure.
    TObjectMarkerList SendObjectMarkers();
    // The search statement as the plug-in runs it: its literal form, lines joined by CR LF.
    // Before the first search, the search of every object the operator may see: the plug-in
    // draws only rows that carry the search's columns.
    QString PluginStatement() const;

    // ---- inside the object search window ----
    // The window's mode (1 the server's map, 3 the plug-in's), 0 for the embedded frame. In the
    // window the search has no exact-number check, Clear always searches again and the grid
    // only shows.
    int WindowMode() const { return FWindowMode; }
    void UseInWindow(int windowMode);
    // A showing of the window: the lookups read again keeping the operator's choices and typed
    // texts, the base statement, then the search.
    void PrepareWindowShowing();
    // The current object's statement for the plug-in: the search statement of that one object.
    QString PluginStatementOfCurrent() const;

    // Grid columns in design order (the field names).
    static const QStringList& GridFields();

    Ui::TObjectFilterFrm* Form() const { return ui; }
    // The controls the host frame drives.
    QPushButton* NewButton() const;
    QPushButton* DeleteButton() const;
    QPushButton* PrintButton() const;
    QPushButton* ReportButton() const;
    QPushButton* ClearHeaderButton() const;
    QTableView* Grid() const;
    QTabWidget* PageControl() const;
    bool SubgroupsChecked() const;
    TObjectFieldChooser* ReportChooser() const { return FReportChooser; }
    TObjectFieldChooser* ExportChooser() const { return FExportChooser; }
    TObjectFieldChooser* FilterChooser() const { return FFilterChooser; }

signals:
    // The result list, as the embedded host follows it.
    void BeforeOpen();
    void AfterOpen();
    void BeforeScroll();
    void AfterScroll();
    void BeforeRefresh();
    void AfterRefresh();
    void AfterDelete();
    void CountChanged(int count);
    // Markers were sent to the server's map page: the host shows its map.
    void OnShowMap();
    // A search or a group change the operator started failed; the host tells him the text.
    void Failed(const QString& text);
    // The list report's preview is up, while it is open (anyone watching it may close it).
    void ReportPreviewShown(report::PreviewDialog* preview);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillLookups();
    void FillTypes();
    void FillGroups();
    void FillSimpleLookup(QComboBox* combo, const QString& statement,
                          const QString& conditionColumn);
    void FillDestinations();
    void FillCategories();
    void FillObjectStates();
    void ReadStreets();
    void FilterStreets();
    void RunSearchSafely();
    void ShowCheckedTypes();
    void OpenRows(const sql::ResultSet& rows);
    void LoadReportFields();
    void ShowRows();
    void SortRows();
    void CloseList();
    void RefreshSelectedObject();
    void UpdateCounts();
    void SetUpGrid();
    void BuildChoosers();
    QString Setting(const QString& title) const;
    bool HasSetting(const QString& title) const;
    void StoreSetting(const QString& title, const QString& text) const;
    QString GroupName(const QVariant& groupId) const;
    QString RowField(int row, const char* field) const;
    void GridColumnResized(int column, int newSize);
    TLookupChoice Choice(QComboBox* combo) const;
    QWidget* PanelByName(const QString& name) const;
    QList<QWidget*> CriteriaPanels() const;

    const TSession& Session;
    TReportDataModule& FReports;
    TGlobals* const FViewSettings;
    Ui::TObjectFilterFrm* ui;
    QStandardItemModel* Model;
    QStandardItemModel* TypesModel;
    sql::ResultSet Rows;
    sql::ResultSet GroupNames;
    bool ListOpen = false;
    int FWindowMode = 0;
    bool FSearchRun = false; // SearchSQL is a search, not the statement before the first one
    bool Preparing = false;
    bool ScrollSignalsOff = false;
    bool FApplyingColumns = false;
    bool FChooserShown = false;
    QHash<QComboBox*, bool> Picked;
    QComboBox* FirstClickCombo = nullptr;
    // Streets as read, filtered in memory by the city.
    QList<QVariantList> Streets;
    TObjectFieldChooser* FReportChooser = nullptr;
    TObjectFieldChooser* FExportChooser = nullptr;
    TObjectFieldChooser* FFilterChooser = nullptr;
    // The list report: its own template and pipelines; the dictionary is built once.
    bool LoadListReport();
    void AddListPipelines(const sql::ResultSet& rows);
    report::Report FListReport;
    std::shared_ptr<report::CallbackSource> FListDictionary;
};
