#pragma once

#include "DialogRunner.h"
#include "ObjectColors.h"
#include "ObjectStates.h"
#include "ObjectsTab.h"
#include "SelectedObject.h"

#include "sql/Connection.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class IObjectServer;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTabBar;
class QTabWidget;
class TGlobals;
class TNewObjectNrFrm;
class TObjectCopyFrm;
class TObjectFilterFrm;
class TObjectFra;
class TReportDataModule;
class TSession;
class TSubgroupFrm;

// The runners of the maintenance commands' dialogs; one left empty runs its modal loop.
struct TObjectDialogRunners {
    IDialogRunner<TNewObjectNrFrm>* NewObjectNumber = nullptr;
    IDialogRunner<TSubgroupFrm>* Subgroup = nullptr;
    IDialogRunner<TObjectCopyFrm>* ObjectCopy = nullptr;
};

// The objects tab: the object search frame whose result grid is the object list, the
// subgroup tabs of the current object with their state pictures, and the object card. It
// keeps the three in step, holds the object's advisory edit lock and shows an object chosen
// outside the list as its custom object.
class TObjectsFra : public QWidget, public IObjectsTab {
    Q_OBJECT
public:
    // The session's operator decides what the list shows and allows; the card and the search
    // frame are handed the same session. The maintenance commands run their dialogs (new
    // number, subgroup number, copy) with the runners; the list report and the object card
    // report are made by the report data module.
    // The view settings say whether the list starts closed and keep its sort order.
    TObjectsFra(TSession& session, const TObjectDialogRunners& dialogs, TReportDataModule& reports,
                TGlobals* viewSettings = nullptr, QWidget* parent = nullptr);
    ~TObjectsFra() override;
    TGlobals* ViewSettings() const { return FViewSettings; }

    // The main connection: the list, the card and the lock read and write on it.
    void SetConnection(sql::Connection* db);
    sql::Connection* Connection() const { return FDb; }
    // Whom the list and the card tell about changed objects and ask who is connected; without
    // one nobody is told and a locked object's holder counts as gone.
    void SetServer(IObjectServer* server);
    IObjectServer* Server() const { return FServer; }
    // The runners in use (none empty).
    const TObjectDialogRunners& Dialogs() const { return FDialogs; }
    TReportDataModule& Reports() const { return FReports; }

    TObjectFilterFrm* ObjectFilterFrm1 = nullptr;
    TObjectFra* ObjectFra1 = nullptr;

    // ---- IObjectsTab ----
    QWidget* Frame() override { return this; }
    bool Prepared() const override { return FPrepared; }
    void PrepareForUse() override;
    bool FilterInitialized() const override;
    void InitFilterFrame() override;
    void ApplyLayout() override;
    int CustomObjectRelationId() const override;
    void SelectFirstObject() override;
    void SetEditSuppressed(bool suppressed) override;
    void EnableList(bool enabled) override;
    bool OfferWheel(QWheelEvent* wheel) override;
    void BlockEdit() override;
    void ShowDeskObject(const TDeskObject& object, const QString& customNote) override;

    // ---- the session and the server ----
    // After the log-in: the operator's group names, rights and filter fields.
    void LoginCompleted();
    // Before the log-off: the filter fields are stored.
    void LogoffStoring();
signals:
    // The permission query was read (MSPermissionQueryAfterOpen): the state list's condition.
    void PermissionQueryOpened();

public:
    void RefreshObjectList();
    void RefreshDataLists() override;
    void ReopenPermissionQuery();
    // "ObjectEdited_" from any client: what the next refresh will find.
    void ObjectEdited(const QString& mark);
    // "listRefreshOptionChange": the list is read again every so many minutes (0: never).
    void SetAutoRefresh(int minutes);

    // ---- selection ----
    void SyncSelection();
    void LoadSubgroupTabs();
    void LoadSelectedObject();
    void ObjectSaved(const TSelectedObject& saved);
    void NoLangSubgroupsTabControlChange(int index);
    void PaintSubgroupTabImage(int index, int state, int status, int guard);
    // The subgroups of an object (MSObjectsInGroupsQuery): parameter relationid, macro table.
    static QString ObjectsInGroupsStatement();

    // ---- the advisory edit lock ----
    bool LockObject(const QString& relationId);
    bool IsLockedByOther(const QString& relationId);

    // ---- the custom object ----
    void SetCustomObject(const QString& caption, int relationId, int subgroup, int objectId,
                         int mainSubId);
    void ShowCustomObjectPanel();
    void LoadCustomObject();
    void HideCustomObject();
    void ParkCustomObject();
    void CustomObjectLabClick();
    // An object chosen outside the list (the event desk, the state list): locked and shown.
    void ShowCustomObject(const QString& numberText, int relationId, int subgroup, int objectId,
                          int mainSubId);

    void ShowObjectCount(int count);
    void ObjectFilterFrm1ClearBt1Click();

    // ---- maintenance: new, delete and the subgroup popup (ObjectsFraMaintenance.cpp) ----
    void ObjectFilterFrm1newBtnClick();
    void ObjectFilterFrm1deleteBtnClick();
    void ObjectFilterFrm1printBtnClick();
    // Enables the popup's items for the row on the card; evaluated each time it opens.
    void SubgroupsPopupMenuPopup();
    void ChangeSubgroupNrPmiClick();
    void SetAsDefaultSubgroupPmiClick();
    void AddNewSubgroupPmiClick();
    void DeleteSubgroupPmiClick();
    // The card's Copy: another object's data into the one on the card.
    void ObjectFra1CopyBtnClick();
    QMenu* SubgroupsPopupMenu = nullptr;
    QAction* ChangeSubgroupNrPmi = nullptr;
    QAction* SetAsDefaultSubgroupPmi = nullptr;
    QAction* AddNewSubgroupPmi = nullptr;
    QAction* DeleteSubgroupPmi = nullptr;

    // ---- the state of the shown object (ObjectsFraStatus.cpp) ----
    // Every 5 s while a card row is shown and not edited: the card's three state boxes and the
    // subgroup tabs' pictures.
    void ObjectStatusTimerTimer();
    // "RefreshObjectsStatus" from the server: the list is read again when it is open.
    void RefreshObjectsStatus();
    // An object double-clicked in the object state list: found in the list, or shown as the
    // custom object, with the row's subgroup chosen.
    void ShowStateListObject(int id, int relationId, int subgroup, const QString& numberText);
    // An object chosen outside the list: the list's row of its main subgroup when the list
    // holds it, else the custom object (customNote logged); the subgroup tab of id is chosen.
    // False when an edit of the card was not left.
    bool ShowOutsideObject(const TDeskObject& object, const QString& customNote);

    // ---- the permission query (feeds the object state list) ----
    // After each reading: whether the operator sees every object, the object groups his user
    // group receives from, and the station's "objectstatepreference".
    bool SeesAllObjects() const { return FSeesAll; }
    QList<qint64> ReceivedGroups() const { return FReceivedGroups; }
    QString StatePreference() const { return FStatePreference; }
    bool PermissionQueryOpen() const { return FPermissionsOpen; }

    // ---- the list's signals ----
    void ListBeforeOpen();
    void ListAfterOpen();
    void ListAfterRefresh();
    // fromList: False for the reload the options dialog asks (the custom object stays).
    void ListAfterScroll(bool fromList = true);
    void ListAfterDelete();
    void ListBeforeScroll();
    void ListBeforeRefresh();

    std::optional<TSelectedObject> CurrentObject;
    std::optional<TSelectedObject> PendingObject;
    bool DeletedSinceRefresh = false;
    bool FullRefreshRequested = false;
    int AutoRefreshMinutes = 0;
    int MainTabIndex = -1;
    TObjectColors Colors;

    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* ObjectPanel = nullptr;
    QLabel* ObjectPanelLab = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* GroupsTabControl = nullptr;
    QTabBar* GroupsTabBar = nullptr;
    QFrame* CustomObjectPnl = nullptr;
    QLabel* CustomObjectLab = nullptr;
    QFrame* customObjectDescPnl = nullptr;
    QLabel* customObjectDescLab = nullptr;
    QFrame* ObjectCountPnl = nullptr;
    QLabel* ObjectCountLab = nullptr;
    QTimer ObjectStatusTimer;
    QTimer ListRefreshTimer;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void ApplyPermissions();
    void ShowCard(bool visible);
    void UpdateListButtons(bool afterRefresh);
    void ReadGroupNames();
    void Log(const QString& hook, bool enter) const;
    void PlaceCustomPanels();
    bool CardEditing() const;
    bool ListEmpty() const;
    QString UserId() const;

    TSession& FSession;
    TObjectDialogRunners FDialogs;
    TReportDataModule& FReports;
    TGlobals* const FViewSettings;
    sql::Connection* FDb = nullptr;
    IObjectServer* FServer = nullptr;
    bool FPrepared = false;
    bool FLayoutApplied = false;
    int FListCount = 0; // the list's rows as last counted
    std::optional<TSelectedObject> FCustomObject;
    int FCustomShown = 0; // the custom object is the one in the card
    sql::ResultSet FSubgroups;
    int FSubgroupsRelation = 0;
    bool FSubgroupsOpen = false;
    sql::ResultSet FPermissions;
    bool FPermissionsOpen = false;
    bool FSeesAll = false;
    QList<qint64> FReceivedGroups;
    QString FStatePreference;
    void BuildMaintenance();
    void ShowNewRow(const QString& receiverNr, const QString& lineNr, const QString& objectId,
                    const QString& subgroup, const QString& mainSubId);
    void FindNumber(const QString& receiverNr, const QString& lineNr, qint64 objectId);
    QList<int> TabSubgroups() const;
    bool MaintenanceFailed(const char* what, const std::exception& e);
    // After a maintenance step: the list read again when it shows the change, else the
    // pending object's tabs and card; a failure is logged under the step's name.
    void ShowAgainAfter(const char* what, bool readList);
};
