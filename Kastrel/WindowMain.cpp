#include "WindowMain.h"

#include "ManageStatesFrm.h"
#include "ManagerClass.h"
#include "ManagerDatabase.h"
#include "MapControl.h"
#include "Pictures.h"
#include "SettingsManager.h"
#include "TileCache.h"
#include "Translator.h"
#include "sql/Connection.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
QLabel* AddLabel(QWidget* parent, QLayout* layout, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    layout->addWidget(label);
    return label;
}

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}
} // namespace

WindowMain::WindowMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KastrelFrm"));
    setWindowTitle(QStringLiteral("Kastrel"));
    resize(1024, 700);
    auto* layout = new QVBoxLayout(this);
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("mainMenu"));
    QMenu* manage = FMenuBar->addMenu(QStringLiteral("Manage"));
    manage->setObjectName(QStringLiteral("manageMnu"));
    QAction* states = manage->addAction(Pictures::Icon(QStringLiteral("green")),
                                        QStringLiteral("States"), this, &WindowMain::ManageStates);
    states->setObjectName(QStringLiteral("manageStatesMnu"));
    layout->setMenuBar(FMenuBar);
    auto* status = new QHBoxLayout;
    status->addStretch();
    AddLabel(this, status, "serverStatusLab", QStringLiteral("Server:"));
    FServerStatusImg = AddLabel(this, status, "serverStatusImg", QString());
    AddLabel(this, status, "sqlStatusLab", QStringLiteral("SQL Server:"));
    FSqlStatusImg = AddLabel(this, status, "sqlStatusImg", QString());
    FServerStatusImg->setFixedWidth(26);
    FSqlStatusImg->setFixedWidth(26);
    layout->addLayout(status);
    FMainMap = new MapControl(this);
    FMainMap->setObjectName(QStringLiteral("MainMap"));
    layout->addWidget(FMainMap, 1);
    BuildMap();
    SetServerStatus(false);
    SetSQLStatus(false);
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
    FLastZoomingTime = QDateTime::currentDateTime();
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

void WindowMain::SetManagerMode(ManagerMode mode) {
    const ManagerMode old = ManagerClass::CurrentManagerMode();
    const bool changed = old != mode;
    // Leaving the free view keeps it, to come back to.
    if (changed && (old == ManagerMode::None || old == ManagerMode::Free))
        FMainMap->SaveLocation();
    if (changed && old == ManagerMode::DriverSelection)
        FZoomingObject.reset();
    ManagerClass::SetCurrentManagerMode(mode);
    // Leaving driver selection ends it: there is no event to assign any more.
    if (mode != ManagerMode::DriverSelection)
        ManagerClass::SetEventID(-1);
    if (changed && mode == ManagerMode::Free)
        FMainMap->RestoreLocation();
    if (changed && mode == ManagerMode::DriverSelection)
        ZoomToEventObject();
    const char* key =
        mode == ManagerMode::DriverSelection ? "mainTitle_selectionMode" : "mainTitle_freeMode";
    setWindowTitle(ManagerClass::Translate(QLatin1String(key)));
    if (Ready()) {
        RefreshActiveDriverTable();
        RefreshAssignedEventsTable();
    }
}

// The event's object with its five nearest drivers; an object without a position is not
// zoomed to.
void WindowMain::ZoomToEventObject() {
    FZoomingObject.reset();
    try {
        const auto db = ManagerDatabase::OpenForWindow();
        const sql::ResultSet rows =
            db->queryFirst(ManagerQueries::Query_GetOrvexObjectByOrvexEvent,
                           {{QStringLiteral("OrvexEvent"), ManagerClass::EventID()}});
        if (rows.isEmpty())
            return;
        OrvexObject object;
        object.DbId = rows.value(0, QStringLiteral("id")).toInt();
        object.Name = rows.value(0, QStringLiteral("name")).toString();
        object.Address = rows.value(0, QStringLiteral("address")).toString();
        object.Latitude = rows.value(0, QStringLiteral("latitude")).toDouble();
        object.Longitude = rows.value(0, QStringLiteral("longitude")).toDouble();
        object.Receiver_Hex =
            OrvexObject::ShownHex(rows.value(0, QStringLiteral("receivernr")).toString());
        object.Line_Hex = OrvexObject::ShownHex(rows.value(0, QStringLiteral("linenr")).toString());
        const QVariant number = rows.value(0, QStringLiteral("objectid"));
        const QVariant subgroup = rows.value(0, QStringLiteral("groupid"));
        object.ObjectNr_Int = number.isNull() ? -1 : number.toInt();
        object.Subgroup_Int = subgroup.isNull() ? -1 : subgroup.toInt();
        if (!object.IsValid() || object.Latitude == 0.0 || object.Longitude == 0.0)
            return;
        FZoomingObject = object;
        FMainMap->ZoomToObjectAndClosestDrivers(object, 5);
        FLastZoomingTime = QDateTime::currentDateTime();
    } catch (const std::exception& e) {
        ManagerClass::DoLog(QStringLiteral("Error occured while reading the event's object. ") +
                            ErrorText(e));
    }
}

void WindowMain::SetMapLocation(double latitude, double longitude, double zoom) {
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

// The refresh ends, and the free view is kept in the settings for the next start.
void WindowMain::Stop() {
    FMainMap->SetEnabledMapRefresh(false);
    StopStatusTimer();
    if (ManagerClass::CurrentManagerMode() == ManagerMode::Free)
        FMainMap->SaveLocation();
    double latitude = 0, longitude = 0, zoom = 0;
    FMainMap->GetCurrentLocation(latitude, longitude, zoom);
    ManagerClass::DoLog(QStringLiteral("[MAP] Current map positions %1:%2 and zoom level is %3")
                            .arg(latitude)
                            .arg(longitude)
                            .arg(zoom));
    if (SettingsManager* settings = ManagerClass::Settings()) {
        settings->Settings.MapLatitude = latitude;
        settings->Settings.MapLongitude = longitude;
        settings->Settings.MapZoom = zoom;
        settings->SaveSettings();
    }
}

// ---- The map's tables ---------------------------------------------------------------------------

void WindowMain::RefreshActiveDriverTable() {
    try {
        const auto db = ManagerDatabase::OpenForWindow();
        const sql::ResultSet drivers = db->queryFirst(ManagerQueries::GQuery_LoadActiveDriverList);
        FDriverPriority.clear();
        for (int row = 0; row < drivers.rowCount(); ++row) {
            const QVariant priority = drivers.value(row, QStringLiteral("StatePriority"));
            FDriverPriority.insert(drivers.value(row, QStringLiteral("id")).toInt(),
                                   priority.isNull() ? 1 : priority.toInt());
        }
        FMainMap->DrawDriverMarkers(drivers, ManagerClass::CurrentSettings().InactiveTime);
    } catch (const std::exception& e) {
        ManagerClass::DoLog(QStringLiteral("Error occured while refreshing active driver list. ") +
                            ErrorText(e));
    }
}

void WindowMain::RefreshAssignedEventsTable() {
    try {
        const auto db = ManagerDatabase::OpenForWindow();
        FMainMap->DrawObjectMarkers(db->queryFirst(ManagerQueries::Query_LoadAssignedEvents));
    } catch (const std::exception& e) {
        ManagerClass::DoLog(QStringLiteral("Error occured while refreshing assigned events. ") +
                            ErrorText(e));
    }
}

// With no history duration set there is nothing to draw; the database is still tried, so its
// indicator shows how it is.
void WindowMain::RefreshDriverHistory() {
    ManagerClass::DoLog(QStringLiteral("Refreshing driver history list. SQL[%1].")
                            .arg(SQLStatus() ? "True" : "False"));
    try {
        const auto db = ManagerDatabase::OpenForWindow();
        const int seconds = ManagerClass::CurrentSettings().HistoryTime;
        if (seconds == 0)
            return;
        const QDateTime oldest = QDateTime::currentDateTime().addSecs(-seconds);
        FMainMap->DrawDriverHistory(
            db->queryFirst(ManagerQueries::Query_GetDriversHistory,
                           {{QStringLiteral("OldestTime"), sql::ResultSet::fromDateTime(oldest)}}));
    } catch (const std::exception& e) {
        ManagerClass::DoLog(QStringLiteral("Error occured while refreshing driver history. ") +
                            ErrorText(e));
    }
}

// A position of one driver: his marker and route follow, and while a driver is picked for an
// event the map zooms to the event's object and its nearest drivers again, at most every 5 s.
void WindowMain::GPSChange(const ManagerMessages::DriverGPSChanged& message) {
    const ManagerMessages::LocationRecord& at = message.NewLocation;
    FMainMap->UpdateDriverMarker(message.DriverID, FDriverPriority.value(message.DriverID, 1),
                                 at.Latitude, at.Longitude, message.DriverName, at.Speed);
    FMainMap->UpdateDriverHistory(message.DriverID, QDateTime::currentDateTime(), at.Latitude,
                                  at.Longitude, ManagerClass::CurrentSettings().HistoryTime);
    if (ManagerClass::CurrentManagerMode() == ManagerMode::DriverSelection && FZoomingObject &&
        FLastZoomingTime.secsTo(QDateTime::currentDateTime()) >= ManagerClass::MapZoomingInterval) {
        FMainMap->ZoomToObjectAndClosestDrivers(*FZoomingObject, 5);
        FLastZoomingTime = QDateTime::currentDateTime();
    }
}

// ---- The rest -----------------------------------------------------------------------------------

void WindowMain::ManageStates() {
    ManagerClass::DoLog(QStringLiteral("Opening state managment window."));
    ManageStatesFrm dialog(this);
    ManagerClass::Translation().TranslateWindow(&dialog);
    dialog.LoadStates();
    const bool saved = dialog.exec() == QDialog::Accepted;
    ManagerClass::DoLog(saved ? QStringLiteral("State list managment window closed.")
                              : QStringLiteral("State list managment window cancelled out."));
    if (dialog.Changed())
        if (ManagerConnection* connection = ManagerClass::Connection())
            connection->Send(ManagerMessages::StateListChanged());
}

void WindowMain::SetBaseObjectMarkerQuery(const QString& query) {
    QMutexLocker lock(&FCS);
    FBaseObjectMarkerQuery = query;
}

QString WindowMain::BaseObjectMarkerQuery() const {
    QMutexLocker lock(&FCS);
    return FBaseObjectMarkerQuery;
}

void WindowMain::SetServerStatus(bool on) {
    ManagerClass::DoLog(on ? QStringLiteral("Connected to server")
                           : QStringLiteral("Disconnected from server"));
    FServerStatus = on;
    FServerStatusImg->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
    FServerStatusImg->setToolTip(ManagerClass::Translate(
        on ? QStringLiteral("serverState_2") : QStringLiteral("serverState_0"), 1));
}

void WindowMain::SetSQLStatus(bool on) {
    FSQLStatus = on;
    FSqlStatusImg->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
    FSqlStatusImg->setToolTip(ManagerClass::Translate(
        on ? QStringLiteral("sqlState_2") : QStringLiteral("sqlState_0"), 1));
}

// Closing only hides the window: a driver selection still open is given up, the manager link
// is closed and stops reconnecting, the background work stops and the driver messages go.
void WindowMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    ManagerClass::DoLog(QStringLiteral("Hiding Kastrel window."));
    hide();
    ManagerClass::CancelDriverSelection();
    ManagerClass::StopConnection();
    Stop();
    DeleteAllMessages();
}

void WindowMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape &&
        ManagerClass::CurrentManagerMode() == ManagerMode::DriverSelection) {
        ManagerClass::CancelDriverSelection();
        return;
    }
    QWidget::keyPressEvent(event);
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
