// The objects tab's frame: its layout, its preparation, the session's steps, and the list's
// signals. The selection, the subgroup tabs, the lock and the custom object are in
// ObjectsFraSelection.cpp.
#include "ObjectsFra.h"

#include "Globals.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectPermissions.h"
#include "PrintOptionsFrm.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The frame is put in no layout, so it floats over its siblings and starts hidden; whoever shows
// it has to size, move and raise it. The label belongs to the frame, and labelOut only lends a
// pointer to it.
QFrame* OverlayPanel(QWidget* parent, const char* panel, const char* label, QLabel** labelOut,
                     int pixelSize, bool noLang) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(panel));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* text = new QLabel(frame);
    text->setObjectName(QLatin1String(label));
    text->setProperty("noLang", noLang);
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    text->setFont(font);
    layout->addWidget(text);
    frame->hide();
    *labelOut = text;
    return frame;
}
} // namespace

TObjectsFra::TObjectsFra(TSession& session, const TObjectDialogRunners& dialogs,
                         TReportDataModule& reports, TGlobals* viewSettings, QWidget* parent)
    : QWidget(parent), FSession(session), FDialogs(dialogs), FReports(reports),
      FViewSettings(viewSettings) {
    setObjectName(QStringLiteral("ObjectsFra1"));
    BuildFrame();
    ObjectStatusTimer.setParent(this);
    ObjectStatusTimer.setObjectName(QStringLiteral("ObjectStatusTimer"));
    // Only the interval is set here; ShowCard starts and stops the timer with the card.
    ObjectStatusTimer.setInterval(5000);
    connect(&ObjectStatusTimer, &QTimer::timeout, this, [this] {
        // A failed tick is reported; the next one tries again.
        try {
            // Caught here because Qt does not support exceptions that leave a slot and pass
            // through its event loop. The timer is repeating and goes on after a failure.
            ObjectStatusTimerTimer();
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[OBJECTS] Object status refresh failed: ") +
                       QString::fromUtf8(e.what()));
        }
    });
    ListRefreshTimer.setParent(this);
    ListRefreshTimer.setObjectName(QStringLiteral("ListRefreshTimer"));
    // The automatic refresh reads the list again unless an edit is under way.
    connect(&ListRefreshTimer, &QTimer::timeout, this, [this] {
        // A tick that falls into an edit is dropped, not postponed: the list is read at the next
        // tick after the edit has ended. SetAutoRefresh sets the pace.
        if (!CardEditing() && ObjectFilterFrm1->IsListOpen())
            RefreshObjectList();
    });
}

TObjectsFra::~TObjectsFra() = default;

// Builds two halves under one splitter: on the left the filter with its list and the floating
// panels, on the right the "nothing selected" label and the card with its subgroup tab bar. The
// list's open, scroll and refresh signals are not connected here but in PrepareForUse.
void TObjectsFra::BuildFrame() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(Splitter1);

    auto* panel2 = new QWidget(Splitter1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panel2Layout->addWidget(Panel1);
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    ObjectFilterFrm1 = new TObjectFilterFrm(FSession, FReports, FViewSettings, Panel1);
    ObjectFilterFrm1->setObjectName(QStringLiteral("ObjectFilterFrm1"));
    // A failed search or group change: the program's error box.
    connect(ObjectFilterFrm1, &TObjectFilterFrm::Failed, this, [this](const QString& text) {
        ShowMessageBoxIcon(FSession.Boxes(), text, miError, mbOk);
    });
    panel1Layout->addWidget(ObjectFilterFrm1);
    CustomObjectPnl =
        OverlayPanel(Panel1, "CustomObjectPnl", "CustomObjectLab", &CustomObjectLab, 16, true);
    // The selector works through the object name OverlayPanel has given the frame, so the red
    // background stays off other frames.
    CustomObjectPnl->setStyleSheet(QStringLiteral("QFrame#CustomObjectPnl { background: red; } "
                                                  "QLabel { color: white; }"));
    CustomObjectLab->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the frame watches the label's events through its event
    // filter.
    CustomObjectLab->installEventFilter(this);
    customObjectDescPnl = OverlayPanel(Panel1, "customObjectDescPnl", "customObjectDescLab",
                                       &customObjectDescLab, 12, false);
    customObjectDescLab->setText(QStringLiteral("customObjectDesc"));
    ObjectCountPnl =
        OverlayPanel(Panel1, "ObjectCountPnl", "ObjectCountLab", &ObjectCountLab, 12, true);

    ObjectPanel = new QWidget(Splitter1);
    ObjectPanel->setObjectName(QStringLiteral("ObjectPanel"));
    auto* objectLayout = new QHBoxLayout(ObjectPanel);
    objectLayout->setContentsMargins(0, 0, 0, 0);
    ObjectPanelLab = new QLabel(ObjectPanel);
    ObjectPanelLab->setObjectName(QStringLiteral("NoLangObjectPanelLab"));
    ObjectPanelLab->setAlignment(Qt::AlignCenter);
    objectLayout->addWidget(ObjectPanelLab);
    PageControl1 = new QTabWidget(ObjectPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::East);
    PageControl1->setMaximumWidth(2);
    objectLayout->addWidget(PageControl1);
    GroupsTabControl = new QWidget(ObjectPanel);
    GroupsTabControl->setObjectName(QStringLiteral("GroupsTabControl"));
    auto* tabsLayout = new QHBoxLayout(GroupsTabControl);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    ObjectFra1 = new TObjectFra(FSession, GroupsTabControl);
    ObjectFra1->setObjectName(QStringLiteral("ObjectFra1"));
    tabsLayout->addWidget(ObjectFra1, 1);
    GroupsTabBar = new QTabBar(GroupsTabControl);
    GroupsTabBar->setObjectName(QStringLiteral("NoLangGroupsTabBar"));
    GroupsTabBar->setShape(QTabBar::RoundedEast);
    GroupsTabBar->setIconSize(QSize(6, 18));
    GroupsTabBar->setExpanding(false);
    GroupsTabBar->setDrawBase(false);
    GroupsTabBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tabsLayout->addWidget(GroupsTabBar, 0, Qt::AlignTop);
    objectLayout->addWidget(GroupsTabControl, 1);
    // Fixes the order of the halves, list at index 0 and card at index 1; the stretch factors
    // below and the sizes in ApplyLayout count on it.
    Splitter1->addWidget(panel2);
    Splitter1->addWidget(ObjectPanel);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        // The card side's width is the operator's.
        try {
            // Stored under the user's name as a width in pixels, which ApplyLayout reads back.
            // setSizes does not emit splitterMoved, so applying a stored width does not write it
            // again.
            SetVariable(QStringLiteral("ObjectsSplitterPos"), QString::number(ObjectPanel->width()),
                        false, FSession.UserName(), FDb);
        } catch (const std::exception& e) {
            // A width that can't be stored is logged and no more, so the panels are still placed
            // for the new position.
            ProgramLog(QStringLiteral("[OBJECTS] ObjectsSplitterPos: ") +
                       QString::fromUtf8(e.what()));
        }
        PlaceCustomPanels();
    });
    connect(GroupsTabBar, &QTabBar::currentChanged, this,
            &TObjectsFra::NoLangSubgroupsTabControlChange);
    connect(ObjectFra1, &TObjectFra::ObjectSaved, this, &TObjectsFra::ObjectSaved);
    connect(ObjectFra1, &TObjectFra::RefreshListRequested, this, &TObjectsFra::RefreshObjectList);
    BuildMaintenance();
    connect(ObjectFilterFrm1->Grid(), &QTableView::clicked, this, [this] {
        // A click on the only row shows it again although the cursor does not move.
        if (ObjectFilterFrm1->IsListOpen() && ObjectFilterFrm1->GetObjectCount() == 1) {
            // Parking comes before the refresh because ListAfterRefresh leaves the card alone
            // while the custom panel is up with FCustomShown at 1.
            ParkCustomObject();
            RefreshObjectList();
        }
    });
}

// List and card work on the same connection as the frame; each keeps the pointer, and all three
// have to be changed together. Call it before PrepareForUse, which reads from the database only if
// a connection is there.
void TObjectsFra::SetConnection(sql::Connection* db) {
    FDb = db;
    ObjectFilterFrm1->Connection = db;
    ObjectFra1->SetConnection(db);
}

void TObjectsFra::SetServer(IObjectServer* server) {
    FServer = server;
    ObjectFilterFrm1->Server = server;
    ObjectFra1->SetServer(server);
}

QString TObjectsFra::UserId() const {
    return FSession.UserId();
}

// The guard for work in progress: while it is true, the timed refresh is skipped, ListBeforeOpen
// keeps the locks and ListAfterScroll leaves the card as it is.
bool TObjectsFra::CardEditing() const {
    return ObjectFra1->EditMode();
}

bool TObjectsFra::ListEmpty() const {
    return ObjectFilterFrm1->GetObjectCount() == 0;
}

// Log("Before open", true) writes "[OBJECTS] Enter : Before open."; with false the first word is
// "Exit".
void TObjectsFra::Log(const QString& hook, bool enter) const {
    ProgramLog(QStringLiteral("[OBJECTS] %1 : %2.")
                   .arg(enter ? QStringLiteral("Enter") : QStringLiteral("Exit"), hook));
}

// ---------------------------------------------------------------- preparation

void TObjectsFra::PrepareForUse() {
    // The connections below must be made once only: a second run would add them again, and each
    // list event would then be handled twice.
    if (FPrepared)
        return;
    FPrepared = true;
    ShowCard(false);
    PageControl1->hide();
    ObjectStatusTimer.stop();
    ObjectPanelLab->setText(Tr(QStringLiteral("noObjectSelected")));
    TObjectFilterFrm* filter = ObjectFilterFrm1;
    connect(filter, &TObjectFilterFrm::AfterDelete, this, &TObjectsFra::ListAfterDelete);
    connect(filter, &TObjectFilterFrm::AfterOpen, this, &TObjectsFra::ListAfterOpen);
    connect(filter, &TObjectFilterFrm::AfterRefresh, this, &TObjectsFra::ListAfterRefresh);
    // The cursor moved in the list itself, hence true: ListAfterScroll then parks a custom object
    // before it loads the row.
    connect(filter, &TObjectFilterFrm::AfterScroll, this, [this] { ListAfterScroll(true); });
    connect(filter, &TObjectFilterFrm::BeforeOpen, this, &TObjectsFra::ListBeforeOpen);
    connect(filter, &TObjectFilterFrm::BeforeScroll, this, &TObjectsFra::ListBeforeScroll);
    connect(filter, &TObjectFilterFrm::BeforeRefresh, this, &TObjectsFra::ListBeforeRefresh);
    connect(filter, &TObjectFilterFrm::CountChanged, this, &TObjectsFra::ShowObjectCount);
    // The count belongs to the list: on the field choosers' page it goes.
    connect(filter->PageControl(), &QTabWidget::currentChanged, this,
            [this] { ShowObjectCount(FListCount); });
    // The header's Clear is the host's: the current object goes before the list is cleared.
    disconnect(filter->ClearHeaderButton(), nullptr, filter, nullptr);
    // The host's handler ends by calling the filter's ClearBtnClick itself, so the filter's own
    // connections to this button are removed first.
    connect(filter->ClearHeaderButton(), &QPushButton::clicked, this,
            &TObjectsFra::ObjectFilterFrm1ClearBt1Click);
    filter->SetMode(3);
    connect(filter->NewButton(), &QPushButton::clicked, this,
            &TObjectsFra::ObjectFilterFrm1newBtnClick);
    connect(filter->DeleteButton(), &QPushButton::clicked, this,
            &TObjectsFra::ObjectFilterFrm1deleteBtnClick);
    connect(filter->PrintButton(), &QPushButton::clicked, this,
            &TObjectsFra::ObjectFilterFrm1printBtnClick);
    // Runs once with the rest of the preparation, so a connection set later does not bring the
    // colours in through here.
    if (FDb)
        Colors.Load(*FDb);
    ApplyPermissions();
    ReadGroupNames();
    ObjectFra1->ObjectPageControl()->setCurrentIndex(0);
}

// Runs at preparation and again at each login after it. For New, Delete and Print it can only take
// away; UpdateListButtons and EnableList switch them on again, as those also know whether the list
// has rows. SetStates gets the opposite of the right: true when the operator may not change
// objects.
void TObjectsFra::ApplyPermissions() {
    TObjectFilterFrm* filter = ObjectFilterFrm1;
    filter->Context.CurrentUserId = UserId().toLongLong();
    filter->Context.SeesAllObjects = FSession.HasPermission(opSeeAllObjects);
    if (FSession.HasPermission(opChangeObjectsSettings)) {
        ObjectFra1->SetStates(false);
    } else {
        filter->NewButton()->setEnabled(false);
        filter->DeleteButton()->setEnabled(false);
        ObjectFra1->SetStates(true);
    }
    if (!FSession.HasPermission(opGenerateReports))
        filter->PrintButton()->setEnabled(false);
    // The list report needs the same right as the print.
    filter->ReportButton()->setEnabled(FSession.HasPermission(opGenerateReports));
}

// The join to receivefrom names no object group, so groups multiply by the operator's receive
// rows. If those are for groups 3 and 5, group 3 comes as "Yes" then "No", and group 7 as "No"
// twice; allowedInt puts the "Yes" row first. An operator without receive rows gets just group 0
// from the UNION.
void TObjectsFra::ReadGroupNames() {
    if (!FDb)
        return;
    // Each object group once per receive-from row of the operator's user group, with whether
    // that row is the group's own ("allowed"), and group 0 without a name.
    const sql::ResultSet rs = FDb->queryFirst(
        QStringLiteral(
            "SELECT og.id, og.groupname, CASE WHEN rf.objectgroupid = og.id THEN 'Yes' ELSE "
            "'No' END allowed, CASE WHEN rf.objectgroupid = og.id THEN 1 ELSE 0 END allowedInt "
            "FROM objectgroups og JOIN users u ON u.id = :userid JOIN receivefrom rf ON "
            "rf.usergroupid = u.usergroup "
            "UNION ALL SELECT 0, '', 'Yes', 1 "
            "ORDER BY groupname, allowedInt DESC"),
        {{QStringLiteral("userid"), UserId().toLongLong()}}, {},
        QStringLiteral("MSObjectGroupNamesQuery"));
    ObjectFilterFrm1->SetGroupNames(rs);
}

// The left joins keep a row for a user who has neither receive groups nor permissions. Otherwise
// the two multiply: 2 groups and 3 permissions make 6 rows, with the same preference in each. The
// results are kept in FSeesAll, FReceivedGroups and FStatePreference.
void TObjectsFra::ReopenPermissionQuery() {
    if (!FDb)
        return;
    // One row per object group the operator's user group receives from (0 when none) and
    // permission of that group (NULL when none), with the station's state preference.
    FPermissions = FDb->queryFirst(
        QStringLiteral(
            "SELECT ISNULL(rf.objectgroupid, 0) groupid, p.func, (SELECT TOP 1 v.[text] FROM "
            "variables v WHERE v.title = 'objectstatepreference' AND (v.login IS NULL OR "
            "v.login = '') ORDER BY v.id) preference FROM users u LEFT JOIN receivefrom rf ON "
            "rf.usergroupid = u.usergroup LEFT JOIN permissions p ON p.groupid = u.usergroup "
            "WHERE u.id = :userid ORDER BY p.func"),
        {{QStringLiteral("userid"), UserId().toLongLong()}}, {},
        QStringLiteral("MSPermissionQuery"));
    FPermissionsOpen = true;
    // MSPermissionQueryAfterOpen: the object state list's condition.
    FSeesAll = FSession.HasPermission(opSeeAllObjects);
    // Emptied first, so that nothing of the previous operator remains, even if the query returns
    // no row.
    FReceivedGroups.clear();
    FStatePreference.clear();
    for (int row = 0; row < FPermissions.rowCount(); ++row) {
        // A NULL func also reads as 0 through toInt, so the null test keeps a user without
        // permissions from matching by number alone.
        if (FPermissions.value(row, 1).toInt() == opSeeAllObjects &&
            !FPermissions.value(row, 1).isNull())
            FSeesAll = true;
        // 0 stands for "no receive row" and is left out; the contains test drops the repeats that
        // come with each further permission.
        const qint64 group = FPermissions.value(row, 0).toLongLong();
        if (group != 0 && !FReceivedGroups.contains(group))
            FReceivedGroups << group;
        FStatePreference = FPermissions.value(row, 2).toString();
    }
    // Sent after the loop, when the three derived values are complete.
    emit PermissionQueryOpened();
}

bool TObjectsFra::FilterInitialized() const {
    return ObjectFilterFrm1->Initialized;
}

// Rights, start state and group names are handed over before Init, so the filter begins with this
// operator's values. Without view settings it keeps its own start state.
void TObjectsFra::InitFilterFrame() {
    TObjectFilterFrm* filter = ObjectFilterFrm1;
    filter->Context.CurrentUserId = UserId().toLongLong();
    filter->Context.SeesAllObjects = FSession.HasPermission(opSeeAllObjects);
    if (FViewSettings)
        filter->ObjectListInitialState = FViewSettings->ObjectListInitialState;
    ReadGroupNames();
    QString result;
    filter->Init(result, 3);
}

// Replaces what depends on the operator: button rights, permission rows, group names and the
// stored filter fields. A filter that has not been initialized yet is set up here only when the
// tab is on screen.
void TObjectsFra::LoginCompleted() {
    // Every operator's rights count, not only the first one's of the run.
    if (FPrepared)
        ApplyPermissions();
    ReopenPermissionQuery();
    ReadGroupNames();
    if (ObjectFilterFrm1->Initialized)
        ObjectFilterFrm1->LoadFilterFields();
    else if (isVisible())
        // The tab stayed on screen over the log-off: no page change will prepare the frame.
        InitFilterFrame();
    // The count of the list this operator finds, not of the last one's.
    ShowObjectCount(ObjectFilterFrm1->GetObjectCount());
}

// The counterpart of LoadFilterFields in LoginCompleted. A count of 0 hides the count panel until
// the next operator's list is known.
void TObjectsFra::LogoffStoring() {
    if (ObjectFilterFrm1->Initialized)
        ObjectFilterFrm1->SaveFilterFields();
    ShowObjectCount(0);
}

// The stored width is applied once, so later calls do not undo the operator's own moves; the
// floating panels are placed on each call.
void TObjectsFra::ApplyLayout() {
    ProgramLog(QStringLiteral("Objects frame init start."));
    if (!FLayoutApplied) {
        FLayoutApplied = true;
        // The card side's stored width, or half the window; the splitter keeps the shares
        // when the window is laid out.
        const int windowWidth = qMax(QWidget::window()->width(), 200);
        QString stored;
        try {
            GetVariable(QStringLiteral("ObjectsSplitterPos"), stored, false, FSession.UserName(),
                        FDb);
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[OBJECTS] ObjectsSplitterPos: ") +
                       QString::fromUtf8(e.what()));
        }
        int card = stored.toInt();
        // In a 1200 pixel window a stored 500 gives 700 for the list and 500 for the card. A
        // stored 40 is under the limit of 60, and missing or unreadable text becomes 0; both fall
        // back to 600.
        if (card <= 0 || card < windowWidth / 20 || card >= windowWidth)
            card = windowWidth / 2;
        Splitter1->setSizes({windowWidth - card, card});
    }
    PlaceCustomPanels();
    ProgramLog(QStringLiteral("Objects frame init end."));
}

// The permission rows are read here only if no login has read them yet. While the list is closed,
// nothing is refreshed and both marks stay set.
void TObjectsFra::RefreshObjectList() {
    ProgramLog(QStringLiteral("[Objects] Refresh enter."));
    if (!FPermissionsOpen)
        ReopenPermissionQuery();
    if (ObjectFilterFrm1->IsListOpen()) {
        // Cleared before the read, so a mark that ObjectEdited sets while RefreshList runs is kept
        // for the next refresh.
        FullRefreshRequested = false;
        DeletedSinceRefresh = false;
        ObjectFilterFrm1->RefreshList();
    }
    ProgramLog(QStringLiteral("[Objects] Refresh exit."));
}

void TObjectsFra::RefreshDataLists() {
    ReadGroupNames();
    ObjectFra1->RefreshLookups();
}

// Only sets marks and refreshes nothing; RefreshObjectList clears them. Other texts are ignored.
void TObjectsFra::ObjectEdited(const QString& mark) {
    if (mark == QLatin1String("DeletedYes"))
        DeletedSinceRefresh = true;
    else if (mark == QLatin1String("FullRefresh"))
        FullRefreshRequested = true;
}

// 5 minutes start the timer with 300000 ms; 0 or a negative number stops it. Starting it again
// begins the wait anew.
void TObjectsFra::SetAutoRefresh(int minutes) {
    AutoRefreshMinutes = qMax(0, minutes);
    if (AutoRefreshMinutes > 0) {
        ListRefreshTimer.start(AutoRefreshMinutes * 60000);
    } else {
        ListRefreshTimer.stop();
    }
}

// ---------------------------------------------------------------- the main window's calls

void TObjectsFra::SetEditSuppressed(bool suppressed) {
    ObjectFra1->SuppressEdit = suppressed;
}

// Enabling the filter as a whole does not revive buttons that were disabled one by one, so those
// the operator has no right to, or that need a row, stay off.
void TObjectsFra::EnableList(bool enabled) {
    TObjectFilterFrm* filter = ObjectFilterFrm1;
    const bool listed = filter->GetObjectCount() > 0;
    filter->NewButton()->setEnabled(enabled && FSession.HasPermission(opChangeObjectsSettings));
    filter->DeleteButton()->setEnabled(enabled && listed &&
                                       FSession.HasPermission(opChangeObjectsSettings));
    filter->PrintButton()->setEnabled(enabled && listed &&
                                      FSession.HasPermission(opGenerateReports));
    filter->setEnabled(enabled);
    GroupsTabBar->setEnabled(enabled);
    filter->Grid()->viewport()->update();
}

// The card is asked first; the list gets the wheel only if the card has not taken it.
bool TObjectsFra::OfferWheel(QWheelEvent* wheel) {
    return ObjectFra1->OfferWheel(wheel) || ObjectFilterFrm1->OfferWheel(wheel);
}

void TObjectsFra::BlockEdit() {
    ObjectFra1->EditBlocked = true;
    // The tabs stay on show but lose the data attached to them.
    for (int i = 0; i < GroupsTabBar->count(); ++i)
        GroupsTabBar->setTabData(i, QVariant());
}

// ---------------------------------------------------------------- the list's signals

void TObjectsFra::ShowCard(bool visible) {
    ObjectFra1->ObjectPageControl()->setVisible(visible);
    ObjectFra1->ObjectCardButtonsPnl()->setVisible(visible);
    GroupsTabControl->setVisible(visible);
    ObjectPanelLab->setVisible(!visible);
    // The state of the object shown is read while its tabs are on show.
    if (visible)
        ObjectStatusTimer.start();
    else
        ObjectStatusTimer.stop();
}

void TObjectsFra::UpdateListButtons(bool afterRefresh) {
    TObjectFilterFrm* filter = ObjectFilterFrm1;
    const bool listed = !ListEmpty();
    if (FSession.HasPermission(opChangeObjectsSettings)) {
        filter->DeleteButton()->setEnabled(listed);
        filter->NewButton()->setEnabled(true);
    } else {
        filter->DeleteButton()->setEnabled(false);
        filter->NewButton()->setEnabled(false);
    }
    // After a refresh an object must really be current, since rows in the list alone do not prove
    // that the card has one. After an open, rows are enough. Delete follows the row count in both
    // cases.
    const bool printable = afterRefresh ? CurrentObject.has_value() : listed;
    filter->PrintButton()->setEnabled(printable && FSession.HasPermission(opGenerateReports));
}

void TObjectsFra::ListBeforeOpen() {
    Log(QStringLiteral("Before open"), true);
    // Releases every object locked by this user, so no lock outlives the list it was taken from.
    // During an edit this is skipped, or the object being edited would lose its lock.
    if (!CardEditing() && FDb)
        FDb->exec(QStringLiteral("UPDATE objects SET Locked = 0 WHERE Locked = :uid"),
                  {{QStringLiteral("uid"), UserId().toLongLong()}}, {},
                  QStringLiteral("MSTmpQuery"));
    Log(QStringLiteral("Before open"), false);
}

// Shows or hides the card by the row count and forgets the current object when the list is empty.
// It does not call LoadSelectedObject; the scroll and refresh handlers do.
void TObjectsFra::ListAfterOpen() {
    Log(QStringLiteral("After open"), true);
    ParkCustomObject();
    const bool listed = !ListEmpty();
    ShowCard(listed);
    if (!listed)
        CurrentObject.reset();
    PageControl1->setVisible(listed);
    UpdateListButtons(false);
    Log(QStringLiteral("After open"), false);
}

void TObjectsFra::ListAfterRefresh() {
    Log(QStringLiteral("After refresh"), true);
    // A custom object on show is not replaced by the list's row. isHidden tells whether the panel
    // itself was hidden, so the test also holds while the whole tab is off screen.
    if (!CustomObjectPnl->isHidden() && FCustomShown == 1) {
        Log(QStringLiteral("After refresh"), false);
        return;
    }
    // The cursor goes back to the object shown before the refresh, and this has to happen before
    // the selection is read; otherwise the card would follow whatever row the refresh left
    // current.
    if (CurrentObject)
        ObjectFilterFrm1->LocateObjectQuietly(CurrentObject->Id);
    SyncSelection();
    LoadSubgroupTabs();
    LoadSelectedObject();
    // An edit keeps the card up even if its object has dropped out of the list.
    const bool shown = CurrentObject.has_value() || CardEditing();
    ShowCard(shown);
    if (!shown)
        CurrentObject.reset();
    PageControl1->setVisible(shown);
    UpdateListButtons(true);
    Log(QStringLiteral("After refresh"), false);
}

// Nothing is loaded during an edit, because that would replace the card being edited. Otherwise
// the selection is taken over first, then the subgroup tabs, then the object, in the same order as
// after a refresh.
void TObjectsFra::ListAfterScroll(bool fromList) {
    Log(QStringLiteral("After scroll"), true);
    if (!CardEditing()) {
        if (fromList)
            ParkCustomObject();
        if (!ListEmpty()) {
            ObjectFilterFrm1->PrintButton()->setEnabled(FSession.HasPermission(opGenerateReports));
            SyncSelection();
            LoadSubgroupTabs();
            LoadSelectedObject();
        } else {
            ObjectFilterFrm1->DeleteButton()->setEnabled(false);
            ObjectFilterFrm1->PrintButton()->setEnabled(false);
        }
    }
    Log(QStringLiteral("After scroll"), false);
}

void TObjectsFra::ListAfterDelete() {
    Log(QStringLiteral("After delete"), true);
    const bool listed = !ListEmpty();
    ObjectFilterFrm1->DeleteButton()->setEnabled(listed);
    ObjectFilterFrm1->PrintButton()->setEnabled(listed &&
                                                FSession.HasPermission(opGenerateReports));
    Log(QStringLiteral("After delete"), false);
}

// Only logged: the work waits for ListAfterScroll, when the cursor stands on the new row.
void TObjectsFra::ListBeforeScroll() {
    Log(QStringLiteral("Before scroll"), true);
    Log(QStringLiteral("Before scroll"), false);
}

void TObjectsFra::ListBeforeRefresh() {
    Log(QStringLiteral("Before refresh"), true);
    Log(QStringLiteral("Before refresh"), false);
}

// The current object is dropped first, so that a refresh set off by clearing finds no object to go
// back to. Missing view settings count here like ObjectListInitialState being true.
void TObjectsFra::ObjectFilterFrm1ClearBt1Click() {
    CurrentObject.reset();
    if (!FViewSettings || FViewSettings->ObjectListInitialState)
        LockObject(QStringLiteral("0"));
    ObjectFilterFrm1->ClearBtnClick();
}

// The count is stored before any test, so that a change of page can call this again with
// FListCount. The panel appears from two rows up and only while the grid's own page is the one on
// show.
void TObjectsFra::ShowObjectCount(int count) {
    FListCount = count;
    const QTableView* grid = ObjectFilterFrm1->Grid();
    if (count <= 1 || !grid->isVisibleTo(Panel1)) {
        ObjectCountPnl->hide();
        return;
    }
    // The text is shared with the list's own count label, which ends in a colon.
    QString label = Tr(QStringLiteral("recordCount"));
    if (label.endsWith(u':'))
        label.chop(1);
    ObjectCountLab->setText(label + QStringLiteral(": ") + QString::number(count));
    // The size must fit the new text before the height is used. A grid top at 80 and a panel 20
    // high give y = 59, just above the grid; a grid top at 10 would give -11 and is held at 0.
    ObjectCountPnl->adjustSize();
    const QPoint at = grid->mapTo(Panel1, QPoint(0, 0));
    ObjectCountPnl->move(at.x(), qMax(0, at.y() - ObjectCountPnl->height() - 1));
    ObjectCountPnl->show();
    ObjectCountPnl->raise();
}

void TObjectsFra::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The floating panels are in no layout, so nothing else moves them when the frame changes
    // size.
    PlaceCustomPanels();
}

void TObjectsFra::ObjectFilterFrm1printBtnClick() {
    // The print options of the object the card shows.
    ShowPrintOptions(FSession, FReports, ObjectFra1->Session().Row().Id(), window());
}
