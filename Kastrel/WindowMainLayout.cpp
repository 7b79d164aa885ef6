// The dispatch window's building: its menus, the indicators, the map beside the page of
// drivers and events and the page of zones, and the message strip.
#include "WindowMain.h"

#include "DriverTable.h"
#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "MapControl.h"
#include "Pictures.h"
#include "ResultSetModel.h"
#include "TileCache.h"
#include "ZoneManager.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Returns the pointer it was given, in its own type, so a widget can be created, named and stored
// in one expression. The object name is what findChild and style sheets look widgets up by;
// renaming one breaks such lookups without a compile error.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The menu owns the new action, so the caller need not delete it. The action comes back
// unconnected: a caller either connects its triggered signal on the spot or keeps the pointer.
// With no picture name the icon step is skipped.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                 const QString& picture = QString()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!picture.isEmpty())
        action->setIcon(Pictures::Icon(picture));
    return action;
}

// Gives the grids of both pages the same behaviour: read-only cells and one whole row selected at
// a time, so a selection stands for one record. The model is left for the caller to set.
QTableView* NewGrid(QWidget* parent, const char* name) {
    auto* grid = Named(new QTableView(parent), name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // The vertical header still governs row heights while hidden. Fixed mode keeps rows from being
    // resized by contents or by hand, which is why the driver grid can set its 26-pixel rows
    // through this same header.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

// At 500 ms the indicators are refreshed twice a second.
constexpr int StatusIntervalMs = 500;
// Delay between a start of the driver list timer and its message to the server. Starting a running
// QTimer begins the wait again, so starts at 0, 400 and 800 ms give one message, at 1800 ms.
constexpr int DriverListChangedDelayMs = 1000;

} // namespace

// The order of the steps matters. FQuestions is set from FOwnQuestions, so that member must be
// declared first in the class. The menu bar must exist before BuildMenus, the map control before
// BuildMap, and the child widgets before the event filters are installed. Timers and models have
// the window as parent, so Qt deletes them with it.
WindowMain::WindowMain(ManagerContext& context, QWidget* parent)
    : QWidget(parent), FContext(context), FOwnQuestions(std::make_unique<MessageBoxQuestions>(
                                              this, QMessageBox::Question, QMessageBox::Warning)),
      FQuestions(FOwnQuestions.get()), FStatusTimer(new QTimer(this)),
      FDriverListChangedTimer(new QTimer(this)), FDriverModel(new DriverListModel(context, this)),
      FPendingModel(new ResultSetModel(this)), FAssignedModel(new ResultSetModel(this)) {
    setObjectName(QStringLiteral("KastrelFrm"));
    setWindowTitle(QStringLiteral("Kastrel"));
    setFont(QFont(QStringLiteral("Verdana"), 9));
    // The window opens maximized; this is the size it falls back to when the operator restores it.
    resize(1406, 664);
    setWindowState(Qt::WindowMaximized);

    FMenuBar = Named(new QMenuBar(this), "mainMenuMnu");
    BuildMenus();
    auto* body = new QGridLayout(this);
    // A layout's menu bar sits above its grid and takes no row, so row 0 below is the object bar
    // and the indicators.
    body->setMenuBar(FMenuBar);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->setColumnStretch(0, 53);
    body->setColumnStretch(1, 47);

    // The object-marker bar and the indicators, 26 pixels high.
    auto* objectBar = Named(new QWidget(this), "baseObjectActionsPnl");
    objectBar->setFixedHeight(26);
    BuildObjectBar(objectBar);
    body->addWidget(objectBar, 0, 0);
    body->addWidget(BuildStatusPanel(), 0, 1);

    auto* splitter = Named(new QSplitter(Qt::Horizontal, this), "mainSplitter");
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    FMainMap = Named(new MapControl(FContext.ForMap(), splitter), "MainMap");
    FRightContainer = Named(new QTabWidget(splitter), "rightContainerTbc");
    // With the tab bar hidden the operator has no tabs to click, so the tab widget serves as a
    // stack whose page is chosen in code. That is also why both pages are added with empty titles.
    FRightContainer->tabBar()->hide();
    FDriversAndEventsPage = BuildDriversAndEventsPage();
    FZonesPage = BuildZonesPage();
    FRightContainer->addTab(FDriversAndEventsPage, QString());
    FRightContainer->addTab(FZonesPage, QString());
    // QSplitter already adopts widgets created with it as parent. Adding them again moves each to
    // the end, which fixes the order: map at index 0 on the left, pages at index 1 on the right.
    // The stretch factor below relies on that index.
    splitter->addWidget(FMainMap);
    splitter->addWidget(FRightContainer);
    splitter->setStretchFactor(0, 1);
    // The two widths add up to 1406, the width given to resize above. When the real width differs,
    // as in a maximized window, QSplitter shares out the space in proportion to these numbers.
    splitter->setSizes({731, 675});
    // Spans rows 1 to 3 and both columns. Row 1 alone has a stretch, so it takes the spare height,
    // while the strips in rows 4 and 5 keep their fixed heights.
    body->addWidget(splitter, 1, 0, 3, 2);
    body->setRowStretch(1, 1);

    // The drivers' messages put aside by the operator: no height while there is none.
    FMessageHolder = Named(new QWidget(this), "messageHolderPnl");
    FMessageHolder->setFixedHeight(0);
    // The holder takes ownership of the layout. The static_cast below is valid because this line
    // makes it a QHBoxLayout; changing the layout type here means changing the cast too.
    FMessageHolder->setLayout(new QHBoxLayout);
    FMessageHolder->layout()->setContentsMargins(0, 0, 0, 0);
    static_cast<QHBoxLayout*>(FMessageHolder->layout())->addStretch();
    body->addWidget(FMessageHolder, 4, 0, 1, 2);
    auto* bottom = Named(new QWidget(this), "bottomPnl");
    bottom->setFixedHeight(21);
    body->addWidget(bottom, 5, 0, 1, 2);

    BuildMap();
    ConnectObjectMenus();
    FLastZoomingTime = QDateTime::currentDateTime();
    // The constant is scaled by 1000 to fill a field in milliseconds, so a value of 2 would become
    // 2000. The last zooming time starts at the present moment, so the interval is first measured
    // from the building of the window.
    FMapZoomingIntervalMs = MapZoomingInterval * 1000;
    FContext.Log(QStringLiteral("Initialize Kastrel window."));

    FStatusTimer->setObjectName(QStringLiteral("StatusTimer"));
    // This block only prepares the two timers: the status timer repeats, the driver list timer
    // fires once per start. Neither ticks until start is called on it.
    FStatusTimer->setInterval(StatusIntervalMs);
    connect(FStatusTimer, &QTimer::timeout, this, &WindowMain::UpdateIndicators);
    FDriverListChangedTimer->setObjectName(QStringLiteral("DriverListChangedTimer"));
    FDriverListChangedTimer->setSingleShot(true);
    FDriverListChangedTimer->setInterval(DriverListChangedDelayMs);
    connect(FDriverListChangedTimer, &QTimer::timeout, this,
            [this] { SendToServer(ManagerMessages::DriverListChanged()); });

    // The window hears Escape before its controls, and the wheel over the driver grid.
    for (QWidget* child : findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(child)) // a menu keeps Escape to close itself
            child->installEventFilter(this);
    // Mouse and wheel events of a table reach its viewport, not the table itself. The recursive
    // search above already covers the viewports; installing the same filter again merely moves it
    // to the front, so no event is filtered twice. Widgets created after this point are not
    // covered and need their own installEventFilter call.
    for (QTableView* grid : {FDriverGrid, FAssignedGrid, FPendingGrid})
        grid->viewport()->installEventFilter(this);

    // Both indicators get their phase 0 picture here, so they are not blank before the first tick
    // of the status timer.
    FServerPhase = FSQLPhase = 0;
    ShowIndicator(FServerStatusImg, QStringLiteral("serverState_"), 0);
    ShowIndicator(FSqlStatusImg, QStringLiteral("sqlState_"), 0);
}

// Defaulted in this file, where the type held by FOwnQuestions is complete, as its smart pointer
// needs in order to delete it.
WindowMain::~WindowMain() = default;

// Replaces the object that puts questions to the operator; null brings back the window's own
// message boxes. The pointer is not owned, so the caller must keep the object alive until it is
// replaced or the window is gone.
void WindowMain::SetQuestions(Questions* questions) {
    FQuestions = questions ? questions : FOwnQuestions.get();
}

// Both arguments are translation keys, not text to display. The question goes through
// TranslateLines and the caption through Text, and the answer comes from whichever object
// SetQuestions last chose.
bool WindowMain::AskYesNo(const QString& textKey, const QString& captionKey) {
    return FQuestions->AskYesNo(FContext.Translation().TranslateLines(textKey),
                                FContext.Text(captionKey));
}

// Fills the two top menus. The filter item, the item for all objects and the marker items are
// created without a connection; the constructor calls ConnectObjectMenus later, once the map has
// been set up.
void WindowMain::BuildMenus() {
    QMenu* action = Named(FMenuBar->addMenu(QStringLiteral("Action")), "actionMnu");
    connect(AddItem(action, "refreshMnu", QStringLiteral("Refresh")), &QAction::triggered, this,
            &WindowMain::Refresh);
    action->addSeparator();
    QMenu* objects =
        Named(action->addMenu(QStringLiteral("Show objects on the map")), "showObjectsMnu");
    FUseObjectFilterItem = AddItem(objects, "useObjectFilterMnu", QStringLiteral("Use filter"));
    FShowAllObjectsItem = AddItem(objects, "showAllObjectsMnu", QStringLiteral("All"));
    QMenu* markers =
        Named(action->addMenu(QStringLiteral("Show object markers")), "togleShowObjectMarkersMnu");
    // This is the entry that opens the submenu, not an item inside it. It is made checkable so
    // that it can carry a state of its own beside the four state items.
    FShowMarkersItem = markers->menuAction();
    FShowMarkersItem->setCheckable(true);
    for (const auto& [name, caption, state] :
         {std::tuple{"showAlarmsMnu", "Only alarms", TObjectState::Alarmed},
          std::tuple{"showOpenedMnu", "Only opened", TObjectState::Open},
          std::tuple{"showClosedMnu", "Only closed", TObjectState::Close},
          std::tuple{"showUnknownMnu", "Only unknown", TObjectState::Unknown}}) {
        QAction* item = AddItem(markers, name, QLatin1String(caption));
        item->setCheckable(true);
        // Entries are appended in menu order: Alarmed 0, Open 1, Close 2, Unknown 3. The swap
        // below exchanges 1 and 2, giving Alarmed, Close, Open, Unknown, while the menu keeps its
        // order. Inserting a state before Unknown shifts these positions, so the swap must be
        // checked with it.
        FStateFilters << StateFilter{state, item, nullptr};
    }
    // The visible-state list's order: alarms, closed, opened, unknown.
    std::swap(FStateFilters[1], FStateFilters[2]);
    action->addSeparator();
    connect(AddItem(action, "closeMnu", QStringLiteral("Close"), QStringLiteral("close_box_red")),
            &QAction::triggered, this, [this] {
                FContext.Log(QStringLiteral("Closing manager using Close menu."));
                close();
            });

    QMenu* manage = Named(FMenuBar->addMenu(QStringLiteral("Manage")), "manageMnu");
    connect(AddItem(manage, "SettingsMnu", QStringLiteral("Settings"),
                    QStringLiteral("applications_system")),
            &QAction::triggered, this, &WindowMain::OpenSettings);
    connect(AddItem(manage, "manageDriversMnu", QStringLiteral("Drivers"), QStringLiteral("car")),
            &QAction::triggered, this, &WindowMain::ManageDrivers);
    connect(AddItem(manage, "manageStatesMnu", QStringLiteral("States"), QStringLiteral("green")),
            &QAction::triggered, this, &WindowMain::ManageStates);
    // Unlike its neighbours this item calls no manage method but switches the window's mode; the
    // cancel button on the zones page switches it back to Free.
    connect(AddItem(manage, "manageZonesMnu", QStringLiteral("Zones"),
                    QStringLiteral("circle_blue__1_")),
            &QAction::triggered, this, [this] { SetManagerMode(ManagerMode::DrawZone); });
    connect(AddItem(manage, "manageNotesMnu", QStringLiteral("Notes"), QStringLiteral("notes")),
            &QAction::triggered, this, &WindowMain::ManageNotes);
}

QWidget* WindowMain::BuildStatusPanel() {
    auto* panel = Named(new QWidget(this), "statusPnl");
    panel->setFixedHeight(26);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    // The leading stretch pushes both indicators to the right edge.
    row->addStretch();
    row->addWidget(Named(new QLabel(QStringLiteral("Server:"), panel), "serverStatusLab"));
    FServerStatusImg = Named(new QLabel(panel), "serverStatusImg");
    row->addWidget(FServerStatusImg);
    row->addSpacing(12);
    row->addWidget(Named(new QLabel(QStringLiteral("SQL Server:"), panel), "sqlStatusLab"));
    FSqlStatusImg = Named(new QLabel(panel), "sqlStatusImg");
    row->addWidget(FSqlStatusImg);
    for (QLabel* picture : {FServerStatusImg, FSqlStatusImg}) {
        // A fixed width keeps the row from shifting when a picture is replaced by one of another
        // size.
        picture->setFixedWidth(26);
        picture->setAlignment(Qt::AlignCenter);
    }
    return panel;
}

// Builds a vertical splitter with the drivers on top and a second splitter below, which holds the
// pending events above the active ones. The page has no parent yet; addTab in the constructor
// gives it one.
QWidget* WindowMain::BuildDriversAndEventsPage() {
    auto* page = Named(new QWidget, "driversAndEventsTbp");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = Named(new QSplitter(Qt::Vertical, page), "driversSplitter");
    layout->addWidget(split);

    // Creating a widget with the splitter as parent is enough to insert it, so creation order is
    // screen order: this panel must be made before the events splitter, and the pending grid
    // before the active panel.
    auto* drivers = new QWidget(split);
    auto* driversLayout = new QVBoxLayout(drivers);
    driversLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    FAutoPan =
        Named(new QCheckBox(QStringLiteral("Pan to selected driver"), drivers), "autoPanChk");
    FAutoPan->setIcon(Pictures::Icon(QStringLiteral("Target_Audience_icon")));
    FAssignButton = Named(new QPushButton(QStringLiteral("Assign"), drivers), "assignDriverBtn");
    FAssignButton->setIcon(Pictures::Icon(QStringLiteral("old_go_bottom")));
    // No driver row is selected while the page is being built, so there is nothing to assign yet.
    FAssignButton->setEnabled(false);
    bar->addWidget(FAutoPan);
    bar->addStretch();
    bar->addWidget(FAssignButton);
    driversLayout->addLayout(bar);
    FDriverGrid = NewGrid(drivers, "driverListGrd");
    FDriverGrid->setModel(FDriverModel);
    // A view does not take ownership of its delegate. Passing the grid as parent is what gets the
    // delegate deleted.
    FDriverGrid->setItemDelegate(new DriverGridDelegate(FDriverGrid));
    FDriverGrid->verticalHeader()->setDefaultSectionSize(26);
    FDriverGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    driversLayout->addWidget(FDriverGrid);
    ApplyDriverColumns();

    auto* events = Named(new QSplitter(Qt::Vertical, split), "eventsSplitter");
    FPendingGrid = NewGrid(events, "pendingEventsGrd");
    FPendingGrid->setModel(FPendingModel);
    FPendingGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPendingGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPendingMenu = Named(new QMenu(this), "pendingEventsMnu");
    // CancelEvent is told by its flag which menu the request came from: true for pending events,
    // false for assigned ones. This item's name ends in the digit 1, the other's in the letter i,
    // so the two names stay distinct.
    connect(AddItem(FPendingMenu, "cancelEventMn1", QStringLiteral("Cancel")), &QAction::triggered,
            this, [this] { CancelEvent(true); });
    auto* active = new QWidget(events);
    auto* activeLayout = new QVBoxLayout(active);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    auto* activeBar = new QHBoxLayout;
    activeBar->addWidget(
        Named(new QLabel(QStringLiteral("Active events"), active), "activeEventsLab"));
    activeBar->addStretch();
    FSetCoordinates = Named(new QPushButton(QStringLiteral("Set object coordinates"), active),
                            "setObjectCoordinatesBtn");
    FSetCoordinates->setEnabled(false);
    activeBar->addWidget(FSetCoordinates);
    activeLayout->addLayout(activeBar);
    FAssignedGrid = NewGrid(active, "assignedEventsGrd");
    FAssignedGrid->setModel(FAssignedModel);
    activeLayout->addWidget(FAssignedGrid);
    FAssignedMenu = Named(new QMenu(this), "assignedEventMnu");
    connect(AddItem(FAssignedMenu, "unassignEventMni", QStringLiteral("Finish early")),
            &QAction::triggered, this, &WindowMain::FinishEarly);
    connect(AddItem(FAssignedMenu, "cancelEventMni", QStringLiteral("Cancel")), &QAction::triggered,
            this, [this] { CancelEvent(false); });
    for (auto [grid, menu] :
         {std::pair{FAssignedGrid, FAssignedMenu}, std::pair{FPendingGrid, FPendingMenu}}) {
        // With this policy the grid emits a signal instead of handling the request itself, and one
        // handler serves both pairs of grid and menu.
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [grid, menu](const QPoint& at) {
            const QModelIndex cell = grid->indexAt(at);
            // The row under the cursor is selected before the menu opens, so the command chosen
            // applies to the row the operator pointed at. A request over empty space leaves the
            // selection as it was, and the menu still opens.
            if (cell.isValid())
                grid->selectRow(cell.row());
            // For a scroll area the signal's position is relative to the viewport, so it must be
            // mapped from there; mapping from the grid would shift the menu by the height of the
            // header. Unlike exec, popup returns at once.
            menu->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    connect(FSetCoordinates, &QPushButton::clicked, this, &WindowMain::SetObjectCoordinates);
    // The button is enabled by the first click on an event row.
    connect(FAssignedGrid, &QTableView::clicked, this,
            [this] { FSetCoordinates->setEnabled(true); });
    connect(FAssignedGrid, &QTableView::doubleClicked, this,
            [this] { AssignedRowDoubleClicked(); });
    events->setSizes({118, 247});
    split->setSizes({185, 371});

    connect(FAssignButton, &QPushButton::clicked, this, &WindowMain::AssignSelectedDriver);
    connect(FDriverGrid, &QTableView::clicked, this, [this] { DriverCellClicked(); });
    // A double click also emits clicked first, so DriverCellClicked has already run for the row
    // when this handler is called.
    connect(FDriverGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DriverRowDoubleClicked(index.row()); });
    // Ticking the box pans to the current driver at once instead of waiting for the next
    // selection. Clearing it moves nothing.
    connect(FAutoPan, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            PanToSelectedDriver(true);
    });
    return page;
}

// The buttons act through FZoneEditor, which may be null, so add and delete do nothing without an
// editor. The grid gets no model here. Cancel returns to Free mode without calling the save
// method, while save goes through SaveZonesAndLeave.
QWidget* WindowMain::BuildZonesPage() {
    auto* page = Named(new QWidget, "zonesTbp");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* add = Named(new QPushButton(page), "addZoneBtn");
    add->setIcon(Pictures::Icon(QStringLiteral("zone_add")));
    auto* del = Named(new QPushButton(page), "delZoneBtn");
    del->setIcon(Pictures::Icon(QStringLiteral("zone_delete")));
    auto* cancel = Named(new QPushButton(page), "cancelZonesBtn");
    auto* save = Named(new QPushButton(page), "saveZonesBtn");
    save->setIcon(Pictures::Icon(QStringLiteral("save")));
    bar->addWidget(add);
    bar->addWidget(del);
    bar->addStretch();
    bar->addWidget(cancel);
    bar->addWidget(save);
    layout->addLayout(bar);
    FZoneGrid = NewGrid(page, "zoneListGrd");
    layout->addWidget(FZoneGrid);
    connect(add, &QPushButton::clicked, this, [this] {
        if (FZoneEditor)
            FZoneEditor->AddZone();
    });
    connect(del, &QPushButton::clicked, this, [this] {
        if (FZoneEditor)
            FZoneEditor->DeleteZone();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { SetManagerMode(ManagerMode::Free); });
    connect(save, &QPushButton::clicked, this, &WindowMain::SaveZonesAndLeave);
    return page;
}

// The map is started once the window is built: its tile servers, the limits of the settings.
void WindowMain::BuildMap() {
    // Providers, tile cache and time limits are handed over before Start, so the map does not
    // begin with them unset.
    FMainMap->Parent(this);
    const QString path = MapProviderList::FilePath(FContext.LibraryFolder());
    QString error;
    const auto providers = MapProviderList::FromFile(path, &error);
    if (!providers)
        FContext.Log(QStringLiteral("[MAP] Map providers in '%1' cannot be read: %2. "
                                    "The map shows no tiles.")
                         .arg(path, error));
    // When the file cannot be read, the built-in providers and the default cache size are used
    // together, and building the window goes on. value_or copies the list here, so the cache size
    // can still be read from providers below.
    FMainMap->SetProviders(providers.value_or(MapProviderList::BuiltIn()));
    FMainMap->MainMap()->SetTileCache(TileCache::DefaultFolder(),
                                      providers ? providers->CacheBytes
                                                : MapProviderList::DefaultCacheBytes);
    FMainMap->SetRedrawAfter(2);
    // One copy of the settings supplies both limits. The map receives the two values, not a link
    // to the settings, so a later change has to be passed on again.
    const ManagerConfig settings = FContext.CurrentSettings();
    FMainMap->SetMaxHistoryTime(settings.HistoryTime);
    FMainMap->SetMaxInactiveTime(settings.InactiveTime);
    FMainMap->Start();
}

// Starts the map if its refresh is disabled or its refresher is not running. Only when both are on
// does the call do nothing, so it can be repeated without restarting a working map.
void WindowMain::StartMap() {
    if (!FMainMap->EnabledMapRefresh() || !FMainMap->RefresherRunning())
        FMainMap->Start();
}
