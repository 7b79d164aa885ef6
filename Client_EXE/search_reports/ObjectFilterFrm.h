#pragma once

#include "ObjectCriteria.h"
#include "ObjectSearchSQL.h"
#include "SelectedObject.h"

#include "sql/Connection.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QStandardItemModel;

namespace Ui {
class TObjectFilterFrm;
}

// The object search frame: criteria panels, the result list and the criteria chooser. The
// host sets the connection, the operator and the hooks, then calls Init.
class TObjectFilterFrm : public QWidget {
    Q_OBJECT

public:
    explicit TObjectFilterFrm(QWidget* parent = nullptr);
    ~TObjectFilterFrm() override;

    // Where the frame reads, and for whom (set before Init).
    sql::Connection* Connection = nullptr;
    TSearchContext Context;
    // Globals' 'ObjectListInitialState': true when the list starts closed.
    bool ObjectListInitialState = true;

    int Mode = 0; // 0 list with report, 1 map, 2 pick objects, 3 embedded
    bool Initialized = false;
    TSearchStatement SearchSQL;
    QString ResultText;
    std::optional<TSelectedObject> SelectedObject;

    std::function<void()> OnBeforeOpen; // embedded mode only
    std::function<void()> OnAfterOpen;
    std::function<void()> OnAfterDelete;
    std::function<void()> OnAfterScroll;
    std::function<void(int)> OnCountChanged;
    std::function<void()> OnShowMap;
    // How a failed search is shown; the program's error box unless a test replaces it.
    std::function<void(const QString&)> OnError;

    void Init(QString& resultText, int mode);
    void SetMode(int mode);
    // Builds the statement from the criteria and opens the result list. Database errors
    // propagate to the caller.
    void PerformSearch();
    void ClearBtnClick();
    void ClearCriteria();
    void ResetHiddenCriteria();
    TObjectCriteria ReadCriteria() const;
    int GetObjectCount() const;
    bool LocateObject(qint64 id);
    void DeleteCurrentObject();
    // The criteria chooser: the offered panels and the checked ones, in the stored list form.
    void LoadCriteriaFields(const QString& allFields, const QString& defaultFields);
    QString CheckedCriteriaFields() const;
    void ApplyCriteriaPanels();
    void NoLangToggleCriteriaPnlClick();

    Ui::TObjectFilterFrm* Form() const { return ui; }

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
    void ShowRows(const sql::ResultSet& rows);
    void CloseList();
    void RefreshSelectedObject();
    void UpdateCounts();
    TLookupChoice Choice(QComboBox* combo) const;
    QWidget* PanelByName(const QString& name) const;
    QList<QWidget*> CriteriaPanels() const;

    Ui::TObjectFilterFrm* ui;
    QStandardItemModel* Model;
    QStandardItemModel* TypesModel;
    sql::ResultSet Rows;
    bool ListOpen = false;
    bool Preparing = false;
    QHash<QComboBox*, bool> Picked;
    QComboBox* FirstClickCombo = nullptr;
    // Streets as read, filtered in memory by the city.
    QList<QVariantList> Streets;
};
