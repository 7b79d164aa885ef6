#include "WindowMain.h"

#include "DriverTable.h"
#include "ManageStatesFrm.h"
#include "ManagerClass.h"
#include "ManagerDatabase.h"
#include "MapControl.h"
#include "Pictures.h"
#include "ResultSetModel.h"
#include "SettingsFrm.h"
#include "SettingsManager.h"
#include "TileCache.h"
#include "Translator.h"
#include "sql/Connection.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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
#include <QWheelEvent>

namespace {

template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                 const QString& picture = QString()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!picture.isEmpty())
        action->setIcon(Pictures::Icon(picture));
    return action;
}

QTableView* NewGrid(QWidget* parent, const char* name) {
    auto* grid = Named(new QTableView(parent), name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

constexpr int StatusIntervalMs = 500;
constexpr int DriverListChangedDelayMs = 1000;

} // namespace

WindowMain::WindowMain(QWidget* parent)
    : QWidget(parent), FStatusTimer(new QTimer(this)), FDriverListChangedTimer(new QTimer(this)),
      FDriverModel(new DriverListModel(this)), FPendingModel(new ResultSetModel(this)),
      FAssignedModel(new ResultSetModel(this)) {
    setObjectName(QStringLiteral("KastrelFrm"));
    setWindowTitle(QStringLiteral("Kastrel"));
    setFont(QFont(QStringLiteral("Verdana"), 9));
    resize(1406, 664);
    setWindowState(Qt::WindowMaximized);

    FMenuBar = Named(new QMenuBar(this), "mainMenuMnu");
    BuildMenus();
    auto* body = new QGridLayout(this);
    body->setMenuBar(FMenuBar);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->setColumnStretch(0, 53);
    body->setColumnStretch(1, 47);

    // The object-marker bar and the indicators, 26 pixels high.
    auto* objectBar = Named(new QWidget(this), "baseObjectActionsPnl");
    objectBar->setFixedHeight(26);
    body->addWidget(objectBar, 0, 0);
    body->addWidget(BuildStatusPanel(), 0, 1);

    auto* splitter = Named(new QSplitter(Qt::Horizontal, this), "mainSplitter");
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    FMainMap = Named(new MapControl(splitter), "MainMap");
    FRightContainer = Named(new QTabWidget(splitter), "rightContainerTbc");
    FRightContainer->tabBar()->hide();
    FDriversAndEventsPage = BuildDriversAndEventsPage();
    FZonesPage = BuildZonesPage();
    FRightContainer->addTab(FDriversAndEventsPage, QString());
    FRightContainer->addTab(FZonesPage, QString());
    splitter->addWidget(FMainMap);
    splitter->addWidget(FRightContainer);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({731, 675});
    body->addWidget(splitter, 1, 0, 3, 2);
    body->setRowStretch(1, 1);

    // The drivers' messages put aside by the operator: no height while there is none.
    FMessageHolder = Named(new QWidget(this), "messageHolderPnl");
    FMessageHolder->setFixedHeight(0);
    FMessageHolder->setLayout(new QHBoxLayout);
    FMessageHolder->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(FMessageHolder, 4, 0, 1, 2);
    auto* bottom = Named(new QWidget(this), "bottomPnl");
    bottom->setFixedHeight(21);
    body->addWidget(bottom, 5, 0, 1, 2);

    BuildMap();
    FLastZoomingTime = QDateTime::currentDateTime();
    ManagerClass::DoLog(QStringLiteral("Initialize Kastrel window."));

    FStatusTimer->setObjectName(QStringLiteral("StatusTimer"));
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
    FDriverGrid->viewport()->installEventFilter(this);

    FServerPhase = FSQLPhase = 0;
    ShowIndicator(FServerStatusImg, QStringLiteral("serverState_"), 0);
    ShowIndicator(FSqlStatusImg, QStringLiteral("sqlState_"), 0);
}

WindowMain::~WindowMain() = default;

void WindowMain::BuildMenus() {
    QMenu* action = Named(FMenuBar->addMenu(QStringLiteral("Action")), "actionMnu");
    connect(AddItem(action, "refreshMnu", QStringLiteral("Refresh")), &QAction::triggered, this,
            &WindowMain::Refresh);
    action->addSeparator();
    // Guarded objects on the map come with the object layer; until then these do nothing.
    QMenu* objects =
        Named(action->addMenu(QStringLiteral("Show objects on the map")), "showObjectsMnu");
    AddItem(objects, "useObjectFilterMnu", QStringLiteral("Use filter"))->setEnabled(false);
    AddItem(objects, "showAllObjectsMnu", QStringLiteral("All"))->setEnabled(false);
    QMenu* markers =
        Named(action->addMenu(QStringLiteral("Show object markers")), "togleShowObjectMarkersMnu");
    for (const auto& [name, caption] :
         {std::pair{"showAlarmsMnu", "Only alarms"}, std::pair{"showOpenedMnu", "Only opened"},
          std::pair{"showClosedMnu", "Only closed"}, std::pair{"showUnknownMnu", "Only unknown"}}) {
        QAction* item = AddItem(markers, name, QLatin1String(caption));
        item->setCheckable(true);
        item->setEnabled(false);
    }
    objects->setEnabled(false);
    markers->setEnabled(false);
    action->addSeparator();
    connect(AddItem(action, "closeMnu", QStringLiteral("Close"), QStringLiteral("close_box_red")),
            &QAction::triggered, this, [this] {
                ManagerClass::DoLog(QStringLiteral("Closing manager using Close menu."));
                close();
            });

    QMenu* manage = Named(FMenuBar->addMenu(QStringLiteral("Manage")), "manageMnu");
    connect(AddItem(manage, "SettingsMnu", QStringLiteral("Settings"),
                    QStringLiteral("applications_system")),
            &QAction::triggered, this, &WindowMain::OpenSettings);
    // The drivers dialog, the zone editor and the notes dialog come with their own parts.
    AddItem(manage, "manageDriversMnu", QStringLiteral("Drivers"), QStringLiteral("car"))
        ->setEnabled(false);
    connect(AddItem(manage, "manageStatesMnu", QStringLiteral("States"), QStringLiteral("green")),
            &QAction::triggered, this, &WindowMain::ManageStates);
    AddItem(manage, "manageZonesMnu", QStringLiteral("Zones"), QStringLiteral("circle_blue__1_"))
        ->setEnabled(false);
    AddItem(manage, "manageNotesMnu", QStringLiteral("Notes"), QStringLiteral("notes"))
        ->setEnabled(false);
}

QWidget* WindowMain::BuildStatusPanel() {
    auto* panel = Named(new QWidget(this), "statusPnl");
    panel->setFixedHeight(26);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    row->addStretch();
    row->addWidget(Named(new QLabel(QStringLiteral("Server:"), panel), "serverStatusLab"));
    FServerStatusImg = Named(new QLabel(panel), "serverStatusImg");
    row->addWidget(FServerStatusImg);
    row->addSpacing(12);
    row->addWidget(Named(new QLabel(QStringLiteral("SQL Server:"), panel), "sqlStatusLab"));
    FSqlStatusImg = Named(new QLabel(panel), "sqlStatusImg");
    row->addWidget(FSqlStatusImg);
    for (QLabel* picture : {FServerStatusImg, FSqlStatusImg}) {
        picture->setFixedWidth(26);
        picture->setAlignment(Qt::AlignCenter);
    }
    return panel;
}

QWidget* WindowMain::BuildDriversAndEventsPage() {
    auto* page = Named(new QWidget, "driversAndEventsTbp");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = Named(new QSplitter(Qt::Vertical, page), "driversSplitter");
    layout->addWidget(split);

    auto* drivers = new QWidget(split);
    auto* driversLayout = new QVBoxLayout(drivers);
    driversLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    FAutoPan =
        Named(new QCheckBox(QStringLiteral("Pan to selected driver"), drivers), "autoPanChk");
    FAutoPan->setIcon(Pictures::Icon(QStringLiteral("Target_Audience_icon")));
    FAssignButton = Named(new QPushButton(QStringLiteral("Assign"), drivers), "assignDriverBtn");
    FAssignButton->setIcon(Pictures::Icon(QStringLiteral("old_go_bottom")));
    FAssignButton->setEnabled(false);
    bar->addWidget(FAutoPan);
    bar->addStretch();
    bar->addWidget(FAssignButton);
    driversLayout->addLayout(bar);
    FDriverGrid = NewGrid(drivers, "driverListGrd");
    FDriverGrid->setModel(FDriverModel);
    FDriverGrid->setItemDelegate(new DriverGridDelegate(FDriverGrid));
    FDriverGrid->verticalHeader()->setDefaultSectionSize(26);
    FDriverGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    driversLayout->addWidget(FDriverGrid);
    FDriverModel->LinkConnected = [this] { return ServerStatus(); };
    ApplyDriverColumns();

    auto* events = Named(new QSplitter(Qt::Vertical, split), "eventsSplitter");
    FPendingGrid = NewGrid(events, "pendingEventsGrd");
    FPendingGrid->setModel(FPendingModel);
    auto* pendingMenu = Named(new QMenu(this), "pendingEventsMnu");
    AddItem(pendingMenu, "cancelEventMn1", QStringLiteral("Cancel"));
    auto* active = new QWidget(events);
    auto* activeLayout = new QVBoxLayout(active);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    auto* activeBar = new QHBoxLayout;
    activeBar->addWidget(
        Named(new QLabel(QStringLiteral("Active events"), active), "activeEventsLab"));
    activeBar->addStretch();
    auto* coordinates = Named(new QPushButton(QStringLiteral("Set object coordinates"), active),
                              "setObjectCoordinatesBtn");
    coordinates->setEnabled(false);
    activeBar->addWidget(coordinates);
    activeLayout->addLayout(activeBar);
    FAssignedGrid = NewGrid(active, "assignedEventsGrd");
    FAssignedGrid->setModel(FAssignedModel);
    activeLayout->addWidget(FAssignedGrid);
    auto* assignedMenu = Named(new QMenu(this), "assignedEventMnu");
    AddItem(assignedMenu, "unassignEventMni", QStringLiteral("Finish early"));
    AddItem(assignedMenu, "cancelEventMni", QStringLiteral("Cancel"));
    events->setSizes({118, 247});
    split->setSizes({185, 371});

    connect(FAssignButton, &QPushButton::clicked, this, &WindowMain::AssignSelectedDriver);
    connect(FDriverGrid, &QTableView::clicked, this, [this] { DriverCellClicked(); });
    connect(FDriverGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { DriverRowDoubleClicked(index.row()); });
    connect(FAutoPan, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            PanToSelectedDriver(true);
    });
    return page;
}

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
    // Without a zone editor there is nothing to add, delete or save: the page only goes back.
    connect(cancel, &QPushButton::clicked, this, [this] { SetManagerMode(ManagerMode::Free); });
    connect(save, &QPushButton::clicked, this, [this] { SetManagerMode(ManagerMode::Free); });
    return page;
}

// The map is started once the window is built: its tile servers, the limits of the settings.
void WindowMain::BuildMap() {
    FMainMap->Parent(this);
    const QString path = MapProviderList::FilePath(ManagerClass::LibraryFolder());
    QString error;
    const auto providers = MapProviderList::FromFile(path, &error);
    if (!providers)
        ManagerClass::DoLog(QStringLiteral("[MAP] Map providers in '%1' cannot be read: %2. "
                                           "The map shows no tiles.")
                                .arg(path, error));
    FMainMap->SetProviders(providers.value_or(MapProviderList::BuiltIn()));
    FMainMap->MainMap()->SetTileCache(TileCache::DefaultFolder(),
                                      providers ? providers->CacheBytes
                                                : MapProviderList::DefaultCacheBytes);
    FMainMap->SetRedrawAfter(2);
    const ManagerConfig settings = ManagerClass::CurrentSettings();
    FMainMap->SetMaxHistoryTime(settings.HistoryTime);
    FMainMap->SetMaxInactiveTime(settings.InactiveTime);
    FMainMap->Start();
}

void WindowMain::StartMap() {
    if (!FMainMap->EnabledMapRefresh() || !FMainMap->RefresherRunning())
        FMainMap->Start();
}

bool WindowMain::Ready() const {
    QMutexLocker lock(&FCS);
    return FReady;
}

void WindowMain::SetReady(bool ready) {
    QMutexLocker lock(&FCS);
    FReady = ready;
}

// ---- Modes --------------------------------------------------------------------------------------

void WindowMain::SetManagerMode(ManagerMode mode) {
    ManagerClass::InvokeThis(this, QStringLiteral("KastrelFrm"),
                             [this, mode] { SwitchMode(mode); });
}

void WindowMain::SwitchMode(ManagerMode mode) {
    const ManagerMode old = ManagerClass::CurrentManagerMode();
    if (old == mode)
        return;
    LeaveMode(old);
    ManagerClass::SetCurrentManagerMode(mode);
    ManagerClass::DoLog(
        QStringLiteral("[MAIN] Setting manager mode to '%1'.").arg(ManagerModeName(mode)));
    if (!EnterMode(mode))
        return; // it went on to another mode, which did the rest
    UpdateTitle();
    if (Ready()) {
        RefreshActiveDriverTable();
        RefreshAssignedEventsTable();
    }
}

void WindowMain::LeaveMode(ManagerMode mode) {
    switch (mode) {
    case ManagerMode::None:
    case ManagerMode::Free:
        FMainMap->SaveLocation(); // the free view, to come back to
        break;
    case ManagerMode::DriverSelection:
        FAssignedGrid->setEnabled(true);
        FAssignButton->setEnabled(false);
        FMenuBar->setEnabled(true);
        ManagerClass::SetEventID(-1);
        FZoomingObject.reset();
        FZoomingEventId = -1;
        break;
    case ManagerMode::DrawZone:
        FRightContainer->setCurrentWidget(FDriversAndEventsPage);
        FMainMap->Overlay(MapControl::ZonesOverlay)->ClearPolygons();
        break;
    default:
        break;
    }
}

// False when the mode could not be entered and the window went on to free mode instead.
bool WindowMain::EnterMode(ManagerMode mode) {
    switch (mode) {
    case ManagerMode::Free:
        FRightContainer->setCurrentWidget(FDriversAndEventsPage);
        FAssignedGrid->setEnabled(true);
        FAssignButton->setEnabled(false);
        FMenuBar->setEnabled(true);
        FMainMap->RestoreLocation();
        break;
    case ManagerMode::DriverSelection:
        FRightContainer->setCurrentWidget(FDriversAndEventsPage);
        FAssignedGrid->setEnabled(false);
        FAssignButton->setEnabled(true);
        FMenuBar->setEnabled(false);
        ZoomToEventObject();
        break;
    case ManagerMode::ZoomToObjectAndDriver:
        if (const auto selected = SelectedAssignedEvent()) {
            FMainMap->CenterObjectAndDriver(selected->first, selected->second);
        } else {
            SwitchMode(ManagerMode::Free);
            return false;
        }
        break;
    case ManagerMode::DrawZone:
        FRightContainer->setCurrentWidget(FZonesPage);
        break;
    default:
        break;
    }
    return true;
}

void WindowMain::UpdateTitle() {
    switch (ManagerClass::CurrentManagerMode()) {
    case ManagerMode::Free:
        setWindowTitle(ManagerClass::Translate(QStringLiteral("mainTitle_freeMode")));
        break;
    case ManagerMode::DriverSelection:
        setWindowTitle(ManagerClass::Translate(QStringLiteral("mainTitle_selectionMode")));
        break;
    case ManagerMode::ZoomToObjectAndDriver:
        setWindowTitle(ManagerClass::Translate(QStringLiteral("mainTitle_driverObjectZoom")));
        break;
    default:
        break;
    }
}

// The opening's probe found the database: the mode is set and the tables and routes loaded.
// The driver table goes first for an event, so that the map zooms among current drivers.
void WindowMain::OpenedWithDatabase(ManagerMode mode) {
    const ManagerMode before = ManagerClass::CurrentManagerMode();
    if (mode == ManagerMode::DriverSelection) {
        RefreshActiveDriverTable();
        // Already picking (the window was hidden in that mode): the map turns to the new
        // event's object, never the earlier event's.
        if (before == mode && FZoomingEventId != ManagerClass::EventID())
            ZoomToEventObject();
    }
    SetManagerMode(mode);
    if (before == mode) {
        if (mode != ManagerMode::DriverSelection)
            RefreshActiveDriverTable();
        RefreshAssignedEventsTable();
    }
    RefreshDriverHistory();
}

// ---- Map location and stopping ------------------------------------------------------------------

void WindowMain::SetMapLocation(double latitude, double longitude, double zoom) {
    if (!FMainMap) {
        ManagerClass::DoLog(
            QStringLiteral("[MAP] Cannot set map location. The object is not initialized."));
        return;
    }
    if (latitude == 0.0 && longitude == 0.0) {
        ManagerClass::DoLog(QStringLiteral(
            "[MAP] Cannot set map locaton. Latitude and longitude are pointing to 0.0"));
        return;
    }
    if (zoom == 0.0) {
        ManagerClass::DoLog(QStringLiteral("[MAP] Cannot set map location. Zoom level is 0"));
        return;
    }
    ManagerClass::DoLog(QStringLiteral("[MAP] Setting map location to %1:%2 and zoom level %3.")
                            .arg(latitude)
                            .arg(longitude)
                            .arg(zoom));
    ManagerClass::InvokeThis(this, QStringLiteral("MainMap"), [this, latitude, longitude, zoom] {
        FMainMap->ApplyLocationAndSave(latitude, longitude, zoom);
    });
}

// The background work ends, and the free view is kept in the settings for the next start.
void WindowMain::Stop() {
    FMainMap->SetEnabledMapRefresh(false);
    FOwnedDrivers.clear();
    StopStatusTimer();
    FDriverListChangedTimer->stop();
    if (ManagerClass::CurrentManagerMode() == ManagerMode::Free)
        FMainMap->SaveLocation();
    double latitude = 0, longitude = 0, zoom = 0;
    FMainMap->GetCurrentLocation(latitude, longitude, zoom);
    ManagerClass::DoLog(QStringLiteral("[MAP] Current map positions %1:%2 and zoom level is %3")
                            .arg(latitude)
                            .arg(longitude)
                            .arg(zoom));
    ManagerConfig settings = ManagerClass::CurrentSettings();
    settings.MapLatitude = latitude;
    settings.MapLongitude = longitude;
    settings.MapZoom = zoom;
    ManagerClass::ReplaceSettings(settings);
}

// Closing only hides the window: a driver selection still open is given up (once), the
// manager link is closed and stops reconnecting, the background work stops and the driver
// messages go. The mode stays for the next opening to decide.
void WindowMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    ManagerClass::DoLog(QStringLiteral("Hiding Kastrel window."));
    hide();
    const int32_t eventId = ManagerClass::EventID();
    if (eventId != -1) {
        ManagerClass::DoLog(QStringLiteral("Calling event cancelled event."));
        ManagerClass::DoLog(QStringLiteral("Sender pointer is : %1").arg(ManagerClass::Sender()));
        // Told once: a later close or shut-down of the hidden window has no event to cancel.
        ManagerClass::SetEventID(-1);
        ManagerClass::CallEventCancelled(ManagerClass::Sender(), eventId);
    }
    ManagerConnection* connection = ManagerClass::Connection();
    if (connection)
        connection->Dispose();
    Stop();
    DeleteAllMessages();
    if (connection)
        connection->Stop();
}

// ---- Keys and the wheel -------------------------------------------------------------------------

void WindowMain::OnEscape() {
    ManagerClass::DoLog(QStringLiteral("[MAIN] ESC button pressed."));
    if (ManagerClass::CurrentManagerMode() != ManagerMode::DriverSelection)
        return;
    const int32_t eventId = ManagerClass::EventID();
    ManagerClass::DoLog(QStringLiteral("[MAIN] Cancelling from driver selection mode."));
    SetManagerMode(ManagerMode::Free);
    ManagerClass::DoLog(QStringLiteral("Sender pointer is : %1").arg(ManagerClass::Sender()));
    if (eventId != -1)
        ManagerClass::CallEventCancelled(ManagerClass::Sender(), eventId);
}

void WindowMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OnEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WindowMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        OnEscape();
        return true;
    }
    if (event->type() == QEvent::Wheel && watched == FDriverGrid->viewport()) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            MoveDriverRow(delta > 0 ? -1 : 1);
        return true;
    }
    if (event->type() == QEvent::Resize && watched == FDriverGrid)
        ApplyColumnWeights();
    return QWidget::eventFilter(watched, event);
}

// A wheel turn over the map zooms it one step: in when turned away from the operator.
void WindowMain::wheelEvent(QWheelEvent* event) {
    const QPoint at = FMainMap->mapFrom(this, event->position().toPoint());
    if (FMainMap->rect().contains(at) && event->angleDelta().y() != 0) {
        FMainMap->Zoom(event->angleDelta().y() > 0);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

// ---- Indicators ---------------------------------------------------------------------------------

void WindowMain::StartStatusTimer() {
    ManagerClass::InvokeThis(this, QStringLiteral("StatusTimer"), [this] {
        if (!FStatusTimer->isActive())
            FStatusTimer->start();
    });
}

void WindowMain::StopStatusTimer() {
    FStatusTimer->stop();
}

bool WindowMain::StatusTimerRunning() const {
    return FStatusTimer->isActive();
}

// A lost connection blinks (1 s period); the picture changes only with the phase.
void WindowMain::UpdateIndicators() {
    const auto next = [](bool state, int phase) { return state ? 2 : (phase == 0 ? 1 : 0); };
    const int server = next(FServerStatus, FServerPhase);
    const int sql = next(FSQLStatus, FSQLPhase);
    if (server != FServerPhase)
        ShowIndicator(FServerStatusImg, QStringLiteral("serverState_"), server);
    if (sql != FSQLPhase)
        ShowIndicator(FSqlStatusImg, QStringLiteral("sqlState_"), sql);
    FServerPhase = server;
    FSQLPhase = sql;
}

void WindowMain::ShowIndicator(QLabel* label, const QString& hintPrefix, int phase) {
    static const char* pictures[] = {"connection_lost_1", "connection_lost_2", "connection_good"};
    label->setPixmap(QPixmap::fromImage(Pictures::Image(QLatin1String(pictures[phase]))));
    label->setToolTip(ManagerClass::Translate(hintPrefix + QString::number(phase), 1));
}

void WindowMain::SetServerStatus(bool on) {
    ManagerClass::DoLog(on ? QStringLiteral("Connected to server")
                           : QStringLiteral("Disconnected from server"));
    FServerStatus = on;
}

void WindowMain::SetSQLStatus(bool on) {
    if (on != FSQLStatus)
        ManagerClass::DoLog(on ? QStringLiteral("Connected to SQL server")
                               : QStringLiteral("Disconnected from SQL server"));
    FSQLStatus = on;
}

std::unique_ptr<sql::Connection> WindowMain::SQLConnect() {
    try {
        auto connection = ManagerDatabase::Open(ManagerClass::DatabaseConnection());
        SetSQLStatus(true);
        return connection;
    } catch (const std::exception& e) {
        ManagerClass::DoLog(
            QStringLiteral("Error occured while trying to connect to SQL server. ") +
            QString::fromUtf8(e.what()));
        SetSQLStatus(false);
        throw;
    }
}

// ---- Messages to the manager server and to the operator -----------------------------------------

void WindowMain::SendToServer(const ManagerMessage& message) {
    if (ManagerConnection* connection = ManagerClass::Connection())
        connection->Send(message); // dropped while the link is down
}

void WindowMain::ShowMessage(const QString& textKey, const QString& captionKey, int icon) {
    auto* box =
        new QMessageBox(QMessageBox::Icon(icon), ManagerClass::Translate(captionKey),
                        ManagerClass::Translation().TranslateLines(textKey), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("kastrelMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- Menu actions -------------------------------------------------------------------------------

void WindowMain::Refresh() {
    RefreshActiveDriverTable();
    RefreshAssignedEventsTable();
    RefreshDriverHistory();
    SendToServer(ManagerMessages::CheckHealth());
}

void WindowMain::OpenSettings() {
    ManagerClass::DoLog(QStringLiteral("Opening settings window."));
    ManagerConfig copy = ManagerClass::CurrentSettings();
    SettingsFrm dialog(this);
    ManagerClass::Translation().TranslateWindow(&dialog);
    dialog.SetDataSource(&copy);
    if (dialog.exec() != QDialog::Accepted) {
        ManagerClass::DoLog(QStringLiteral("Cancelled out from settings form."));
        return;
    }
    ApplySettings(copy);
}

void WindowMain::ApplySettings(const ManagerConfig& edited) {
    const ManagerConfig old = ManagerClass::CurrentSettings();
    const bool inactiveChanged = old.InactiveTime != edited.InactiveTime;
    const bool historyChanged = old.HistoryTime != edited.HistoryTime;
    const bool serverChanged =
        old.ServerIP != edited.ServerIP || old.ServerPort != edited.ServerPort;
    const bool databaseChanged = old.SQLServer != edited.SQLServer ||
                                 old.SQLPassword != edited.SQLPassword ||
                                 old.SQLUserName != edited.SQLUserName;
    const bool languageChanged = old.Language != edited.Language;
    const bool tooltipsChanged = old.ShowDriverTooltip != edited.ShowDriverTooltip ||
                                 old.ShowObjectTooltip != edited.ShowObjectTooltip ||
                                 !(old.DriverTooltipElements == edited.DriverTooltipElements) ||
                                 !(old.ObjectTooltipElements == edited.ObjectTooltipElements);
    const bool providerChanged = old.MapProviderIndex != edited.MapProviderIndex;

    ManagerClass::ReplaceSettings(edited);

    bool drivers = false, history = false, events = false;
    if (databaseChanged)
        ManagerClass::BuildConnectionString();
    if (serverChanged) {
        if (ManagerConnection* connection = ManagerClass::Connection()) {
            connection->Stop();
            connection->Disconnect();
            connection->Connect(edited.ServerIP, edited.ServerPort);
        }
    }
    if (languageChanged) {
        if (SettingsManager* settings = ManagerClass::Settings())
            settings->LoadTranslation(ManagerClass::Translation());
        Retranslate();
        ActiveDriverListVisualRefresh();
    }
    if (historyChanged) {
        FMainMap->SetMaxHistoryTime(edited.HistoryTime);
        history = true;
    }
    if (inactiveChanged) {
        FMainMap->SetMaxInactiveTime(edited.InactiveTime);
        drivers = true;
    }
    if (databaseChanged && SQLStatus())
        drivers = history = events = true;
    if (tooltipsChanged)
        events = true;
    if (providerChanged)
        FMainMap->SetProvider();
    if (drivers)
        RefreshActiveDriverTable();
    if (events)
        RefreshAssignedEventsTable();
    if (history)
        RefreshDriverHistory();
    ManagerClass::DoLog(QStringLiteral("New settings saved."));
}

// Every caption again in the current language; the title follows the mode.
void WindowMain::Retranslate() {
    ManagerClass::Translation().TranslateWindow(this);
    UpdateTitle();
    FDriverModel->Retranslate();
    ShowIndicator(FServerStatusImg, QStringLiteral("serverState_"), FServerPhase);
    ShowIndicator(FSqlStatusImg, QStringLiteral("sqlState_"), FSQLPhase);
}

void WindowMain::ManageStates() {
    ManagerClass::DoLog(QStringLiteral("Opening state managment window."));
    ManageStatesFrm dialog(this);
    ManagerClass::Translation().TranslateWindow(&dialog);
    dialog.LoadStates();
    const bool saved = dialog.exec() == QDialog::Accepted;
    ManagerClass::DoLog(saved ? QStringLiteral("State list managment window closed.")
                              : QStringLiteral("State list managment window cancelled out."));
    if (dialog.Changed())
        SendToServer(ManagerMessages::StateListChanged());
}

void WindowMain::SetBaseObjectMarkerQuery(const QString& query) {
    QMutexLocker lock(&FCS);
    FBaseObjectMarkerQuery = query;
}

QString WindowMain::BaseObjectMarkerQuery() const {
    QMutexLocker lock(&FCS);
    return FBaseObjectMarkerQuery;
}
