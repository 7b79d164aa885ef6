/*
 * Runs the dispatch window's modes, its opening and hiding, its keys and wheel, the connection
 * indicators and the menu actions. A mode change leaves the old mode, stores the new one in the
 * context and then enters it, and title and tables follow. The context holds the mode, the event
 * id and the settings, so the methods read them there, and the order in which they read and change
 * them matters. Hiding the window stops its work but keeps the mode, which the next opening
 * compares with the one it asks for. Changed settings are first compared, then stored, then acted
 * on, and the tables are reloaded last.
 */
#include "WindowMain.h"

#include "DriverTable.h"
#include "KastrelTranslator.h"
#include "ManageNotesFrm.h"
#include "ManageStatesFrm.h"
#include "ManagerConnection.h"
#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "MapControl.h"
#include "Pictures.h"
#include "SettingsFrm.h"
#include "SettingsManager.h"
#include "sql/Connection.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

// While this is false, SwitchMode still changes the mode but leaves the driver and event tables
// unloaded.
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
    // The mode is captured by value, so the work does not depend on the caller's variables.
    FContext.InvokeThis(this, QStringLiteral("KastrelFrm"), [this, mode] { SwitchMode(mode); });
}

void WindowMain::SwitchMode(ManagerMode mode) {
    const ManagerMode old = FContext.CurrentManagerMode();
    // Asking for the current mode does nothing, not even a reload; OpenedWithDatabase handles that
    // case itself.
    if (old == mode)
        return;
    // Leaving comes before entering, because the free view must be saved before the next mode
    // moves the map.
    LeaveMode(old);
    // The new mode is stored before it is entered, since EnterMode may call SwitchMode again.
    // Going from free mode to the object-and-driver zoom with no event selected, the inner call
    // for free mode must see the zoom mode as the old one; if it still saw free mode, it would
    // return at once and restore nothing.
    FContext.SetCurrentManagerMode(mode);
    FContext.Log(QStringLiteral("[MAIN] Setting manager mode to '%1'.").arg(ManagerModeName(mode)));
    if (!EnterMode(mode))
        return; // it went on to another mode, which did the rest
    UpdateTitle();
    // Reached only for the mode that was really entered, so a fall-back to free mode loads the
    // tables once, in the inner call.
    if (Ready()) {
        RefreshActiveDriverTable();
        RefreshAssignedEventsTable();
    }
}

void WindowMain::LeaveMode(ManagerMode mode) {
    switch (mode) {
    case ManagerMode::Free:
        FMainMap->SaveLocation(); // the free view, to come back to
        break;
    case ManagerMode::DriverSelection:
        FAssignedGrid->setEnabled(true);
        FAssignButton->setEnabled(false);
        FMenuBar->setEnabled(true);
        // From here on there is no event (-1), so a caller that still needs the id has to read it
        // before the switch, as OnEscape does.
        FContext.SetEventID(-1);
        // Object and event id are dropped together, so that the next selection does not start from
        // an earlier event's object.
        FZoomingObject.reset();
        FZoomingEventId = -1;
        break;
    case ManagerMode::DrawZone:
        FRightContainer->setCurrentWidget(FDriversAndEventsPage);
        LeaveZoneDrawing();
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
        // Free mode sets these controls itself and does not rely on which mode was left.
        FAssignedGrid->setEnabled(true);
        FAssignButton->setEnabled(false);
        FMenuBar->setEnabled(true);
        // A window first opened for an assignment has no free view yet: the one kept in the
        // settings, or else the map stays where the assignment left it (its markers in sight).
        if (!FMainMap->HasSavedLocation()) {
            // SetMapLocation refuses zero coordinates or a zero zoom, so settings without a kept
            // view save no location here.
            const ManagerConfig c = FContext.CurrentSettings();
            SetMapLocation(c.MapLatitude, c.MapLongitude, c.MapZoom);
        }
        FMainMap->RestoreLocation();
        break;
    case ManagerMode::DriverSelection:
        FRightContainer->setCurrentWidget(FDriversAndEventsPage);
        // The assigned list and the menu stay locked for as long as a driver is being picked;
        // LeaveMode unlocks them again.
        FAssignedGrid->setEnabled(false);
        FAssignButton->setEnabled(true);
        FMenuBar->setEnabled(false);
        ZoomToEventObject();
        break;
    case ManagerMode::ZoomToObjectAndDriver:
        // The pair holds the object first and the driver second. The selection is read at this
        // moment, so without a selected event there is nothing to centre on.
        if (const auto selected = SelectedAssignedEvent()) {
            FMainMap->CenterObjectAndDriver(selected->first, selected->second);
        } else {
            SwitchMode(ManagerMode::Free);
            return false;
        }
        break;
    case ManagerMode::DrawZone:
        FRightContainer->setCurrentWidget(FZonesPage);
        EnterZoneDrawing();
        break;
    default:
        break;
    }
    return true;
}

// A mode without a case here, such as zone drawing, leaves the title as it is.
void WindowMain::UpdateTitle() {
    switch (FContext.CurrentManagerMode()) {
    case ManagerMode::Free:
        setWindowTitle(FContext.Text(QStringLiteral("mainTitle_freeMode")));
        break;
    case ManagerMode::DriverSelection:
        setWindowTitle(FContext.Text(QStringLiteral("mainTitle_selectionMode")));
        break;
    case ManagerMode::ZoomToObjectAndDriver:
        setWindowTitle(FContext.Text(QStringLiteral("mainTitle_driverObjectZoom")));
        break;
    default:
        break;
    }
}

// The opening's probe found the database: the mode is set and the tables and routes loaded.
// The driver table goes first for an event, so that the map zooms among current drivers.
void WindowMain::OpenedWithDatabase(ManagerMode mode) {
    // Read before the switch, because it decides below who reloads the tables: SwitchMode for a
    // new mode, this method for an unchanged one.
    const ManagerMode before = FContext.CurrentManagerMode();
    if (mode == ManagerMode::DriverSelection) {
        // A window closed while picking keeps its mode and its zooming event id. If that was event
        // 7 and the window opens again for event 9, the ids differ and the map zooms anew; for 7
        // again it stays.
        RefreshActiveDriverTable();
        // Already picking (the window was hidden in that mode): the map turns to the new
        // event's object, never the earlier event's.
        if (before == mode && FZoomingEventId != FContext.EventID())
            ZoomToEventObject();
    }
    // Without a change of mode this call does nothing, which is why the block below reloads the
    // tables.
    SetManagerMode(mode);
    if (before == mode) {
        // In driver selection the driver table was already loaded above, so only the events are
        // left.
        if (mode != ManagerMode::DriverSelection)
            RefreshActiveDriverTable();
        RefreshAssignedEventsTable();
    }
    RefreshDriverHistory();
}

// ---- Map location and stopping ------------------------------------------------------------------

void WindowMain::SetMapLocation(double latitude, double longitude, double zoom) {
    // Each refusal below is logged and leaves both the map and its saved location unchanged.
    if (!FMainMap) {
        FContext.Log(
            QStringLiteral("[MAP] Cannot set map location. The object is not initialized."));
        return;
    }
    // Only the pair 0, 0 counts as no position: latitude 0 with longitude 20 is accepted.
    if (latitude == 0.0 && longitude == 0.0) {
        FContext.Log(QStringLiteral(
            "[MAP] Cannot set map locaton. Latitude and longitude are pointing to 0.0"));
        return;
    }
    if (zoom == 0.0) {
        FContext.Log(QStringLiteral("[MAP] Cannot set map location. Zoom level is 0"));
        return;
    }
    FContext.Log(QStringLiteral("[MAP] Setting map location to %1:%2 and zoom level %3.")
                     .arg(latitude)
                     .arg(longitude)
                     .arg(zoom));
    FContext.InvokeThis(this, QStringLiteral("MainMap"), [this, latitude, longitude, zoom] {
        FMainMap->ApplyLocationAndSave(latitude, longitude, zoom);
    });
}

// The background work ends, and the free view is kept in the settings for the next start.
void WindowMain::Stop() {
    // The refresh ends first, before the state below is cleared and the location is read.
    FMainMap->SetEnabledMapRefresh(false);
    FOwnedDrivers.clear();
    // Requests still waiting for the manager server are given up: their late answers change
    // nothing after the next opening.
    FOwnershipRequests.clear();
    FEventCancellationDetails.reset();
    FEarlyFinishRequest.reset();
    FEarlyFinishShown.reset();
    FCoordinateRequests = 0;
    // The pointer is a QPointer and turns null when the popup is deleted, so the test also covers
    // a popup that is already gone.
    if (FUnassignForm)
        FUnassignForm->HideSilent();
    StopStatusTimer();
    FDriverListChangedTimer->stop();
    // In the other modes the map may show an event or a zone, and saving that would overwrite the
    // free view.
    if (FContext.CurrentManagerMode() == ManagerMode::Free)
        FMainMap->SaveLocation();
    double latitude = 0, longitude = 0, zoom = 0;
    FMainMap->GetCurrentLocation(latitude, longitude, zoom);
    FContext.Log(QStringLiteral("[MAP] Current map positions %1:%2 and zoom level is %3")
                     .arg(latitude)
                     .arg(longitude)
                     .arg(zoom));
    // A full copy is changed and put back, so every setting other than the three map values keeps
    // its current value.
    ManagerConfig settings = FContext.CurrentSettings();
    settings.MapLatitude = latitude;
    settings.MapLongitude = longitude;
    settings.MapZoom = zoom;
    FContext.ReplaceSettings(settings);
}

void WindowMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing is logged; hiding the window does not clear the flag.
    if (FShown)
        return;
    FShown = true;
    FContext.Log(
        QStringLiteral("Window opened by user %1. Current event ID is %2. Current region ID is %3.")
            .arg(FContext.UserID())
            .arg(FContext.EventID())
            .arg(FContext.EventRegionID()));
}

// Closing only hides the window: a driver selection still open is given up (once), the
// manager link is closed and stops reconnecting, the background work stops and the driver
// messages go. The mode stays for the next opening to decide.
void WindowMain::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window, and hide() below takes it off the
    // screen instead.
    event->ignore();
    FContext.Log(QStringLiteral("Hiding Kastrel window."));
    hide();
    // The id is kept in a local because the context's copy is cleared before the main program is
    // told.
    const int32_t eventId = FContext.EventID();
    if (eventId != -1) {
        FContext.Log(QStringLiteral("Calling event cancelled event."));
        FContext.Log(QStringLiteral("Sender pointer is : %1").arg(FContext.Sender()));
        // Told once: a later close or shut-down of the hidden window has no event to cancel.
        FContext.SetEventID(-1);
        FContext.CallEventCancelled(FContext.Sender(), eventId);
    }
    // Fetched once and used for both calls below; there may be no connection, in which case only
    // the window's own work is stopped.
    ManagerConnection* connection = FContext.Connection();
    if (connection)
        connection->Dispose();
    // This is the window's own Stop, which still needs the current mode to decide whether the view
    // is saved; the link has its own Stop further down.
    Stop();
    DeleteAllMessages();
    if (connection)
        connection->Stop();
}

// ---- Keys and the wheel -------------------------------------------------------------------------

void WindowMain::OnEscape() {
    FContext.Log(QStringLiteral("[MAIN] ESC button pressed."));
    if (FContext.CurrentManagerMode() == ManagerMode::ZoomToObjectAndDriver) {
        FContext.Log(QStringLiteral("[MAIN] Cancelling from object and driver zoom mode."));
        SetManagerMode(ManagerMode::Free);
        return;
    }
    // In free mode and while zones are drawn, Escape has no effect beyond the log line.
    if (FContext.CurrentManagerMode() != ManagerMode::DriverSelection)
        return;
    // Read before the switch, because leaving driver selection sets the id to -1 and the
    // cancellation would then never be reported.
    const int32_t eventId = FContext.EventID();
    FContext.Log(QStringLiteral("[MAIN] Cancelling from driver selection mode."));
    SetManagerMode(ManagerMode::Free);
    FContext.Log(QStringLiteral("Sender pointer is : %1").arg(FContext.Sender()));
    if (eventId != -1)
        FContext.CallEventCancelled(FContext.Sender(), eventId);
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
        // The filter sees the key before the watched widget does, so Escape works wherever the
        // focus is among the watched widgets. Returning true ends the delivery, and keyPressEvent
        // does not handle the same press again.
        OnEscape();
        return true;
    }
    if (event->type() == QEvent::Wheel && watched == FDriverGrid->viewport()) {
        // The wheel moves the selection instead of scrolling: a delta of 120 goes one row up, -120
        // one row down, and 240 still only one row. A purely sideways turn has delta 0 and is
        // swallowed without a move.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
            MoveDriverRow(delta > 0 ? -1 : 1);
        return true;
    }
    // The columns share the viewport's width, which is known only once the viewport itself
    // was resized (after the grid, and again when a scroll bar comes or goes).
    if (event->type() == QEvent::Resize && watched == FDriverGrid->viewport())
        ApplyColumnWeights();
    if (event->type() == QEvent::Resize && watched == FAssignedGrid->viewport())
        ApplyEventWeights(FAssignedGrid);
    if (event->type() == QEvent::Resize && watched == FPendingGrid->viewport())
        ApplyEventWeights(FPendingGrid);
    // Resize events are passed on, so the grids still do their own layout after the weights are
    // applied.
    return QWidget::eventFilter(watched, event);
}

// A wheel turn over the map zooms it one step: in when turned away from the operator.
void WindowMain::wheelEvent(QWheelEvent* event) {
    // The event's position is relative to the window and has to be converted: with the map's
    // corner at 100, 50, a turn at 150, 80 lies at 50, 30 in the map.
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
    FContext.InvokeThis(this, QStringLiteral("StatusTimer"), [this] {
        // Starting a running QTimer would restart its interval, and repeated calls could hold the
        // blinking back.
        if (!FStatusTimer->isActive())
            FStatusTimer->start();
    });
}

void WindowMain::StopStatusTimer() {
    // The timer is stopped directly, without InvokeThis, so this must be called on the window's
    // thread; Qt does not allow stopping a timer from another one.
    FStatusTimer->stop();
}

bool WindowMain::StatusTimerRunning() const {
    return FStatusTimer->isActive();
}

// A lost connection blinks (1 s period); the picture changes only with the phase.
void WindowMain::UpdateIndicators() {
    // An up connection gives phase 2 at once. A lost one goes from 2 to 0 and then alternates 1,
    // 0, 1 with each call.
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
    // Indexed by the phase, so the order must match UpdateIndicators and the phase must stay
    // within 0 to 2. The same number completes the hint's key, for example serverState_2.
    static const char* pictures[] = {"connection_lost_1", "connection_lost_2", "connection_good"};
    label->setPixmap(QPixmap::fromImage(Pictures::Image(QLatin1String(pictures[phase]))));
    label->setToolTip(FContext.Hint(hintPrefix + QString::number(phase)));
}

void WindowMain::SetServerStatus(bool on) {
    FContext.Log(on ? QStringLiteral("Connected to server")
                    : QStringLiteral("Disconnected from server"));
    // Only the flag changes here; the picture follows at the next UpdateIndicators, while the
    // driver model is told at once.
    FServerStatus = on;
    FDriverModel->SetLinkConnected(on);
}

void WindowMain::SetSQLStatus(bool on) {
    // SQLConnect reports its outcome on every use, so only a change is logged, otherwise each
    // query would add a line.
    if (on != FSQLStatus)
        FContext.Log(on ? QStringLiteral("Connected to SQL server")
                        : QStringLiteral("Disconnected from SQL server"));
    FSQLStatus = on;
}

ManagerDatabase::KeptConnection* WindowMain::SQLConnect() {
    try {
        // The session is a member of the window and is reused, so callers get a pointer they must
        // not delete.
        FDatabase.Ensure(FContext.DatabaseConnection());
        SetSQLStatus(true);
        return &FDatabase;
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while trying to connect to SQL server. ") +
                     QString::fromUtf8(e.what()));
        SetSQLStatus(false);
        // Rethrown unchanged after the indicator is updated, so the caller must handle the failure
        // and never receives a null pointer.
        throw;
    }
}

// ---- Messages to the manager server and to the operator -----------------------------------------

bool WindowMain::SendToServer(const ManagerMessage& message) {
    ManagerConnection* connection = FContext.Connection();
    // False also when there is no connection at all. Nothing is queued for later.
    return connection && connection->Send(message); // dropped while the link is down
}

void WindowMain::ShowMessage(const QString& textKey, const QString& captionKey, int icon) {
    ShowMessageText(FContext.Translation().TranslateLines(textKey), captionKey, icon);
}

void WindowMain::ShowMessageText(const QString& text, const QString& captionKey, int icon) {
    // An empty caption key gives a box without a caption; the text itself arrives already
    // translated.
    auto* box = new QMessageBox(QMessageBox::Icon(icon),
                                captionKey.isEmpty() ? QString() : FContext.Text(captionKey), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("kastrelMessageBox"));
    // Without this each closed box would live on as a child until the window is destroyed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- Menu actions -------------------------------------------------------------------------------

void WindowMain::Refresh() {
    RefreshActiveDriverTable();
    RefreshAssignedEventsTable();
    RefreshDriverHistory();
    // With the link down this message is dropped, but the three reloads above have been done all
    // the same.
    SendToServer(ManagerMessages::CheckHealth());
}

void WindowMain::OpenSettings() {
    FContext.Log(QStringLiteral("Opening settings window."));
    // The dialog edits this copy through a pointer, so cancelling leaves the current settings
    // untouched. It is declared before the dialog and therefore outlives it.
    ManagerConfig copy = FContext.CurrentSettings();
    SettingsFrm dialog(FContext, nullptr, nullptr, this);
    FContext.Translation().TranslateWindow(&dialog);
    dialog.SetDataSource(&copy);
    if (dialog.exec() != QDialog::Accepted) {
        FContext.Log(QStringLiteral("Cancelled out from settings form."));
        return;
    }
    ApplySettings(copy);
}

void WindowMain::ApplySettings(const ManagerConfig& edited) {
    // All comparisons are made against this snapshot before the settings are replaced; afterwards
    // the old values could no longer be read from the context.
    const ManagerConfig old = FContext.CurrentSettings();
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

    // Stored before anything acts on the changes, because the calls below that rebuild the
    // connection string and load the translation are passed no settings.
    FContext.ReplaceSettings(edited);

    // The flags gather what has to be reloaded, so that several changes at once load each table
    // only once.
    bool drivers = false, history = false, events = false;
    if (databaseChanged)
        FContext.BuildConnectionString();
    if (serverChanged) {
        // Without a connection the new address simply stays in the settings. Otherwise the old
        // link is ended before the new one is opened.
        if (ManagerConnection* connection = FContext.Connection()) {
            connection->Stop();
            connection->Disconnect();
            connection->Connect(edited.ServerIP, edited.ServerPort);
        }
    }
    if (languageChanged) {
        // The new translation has to be loaded before the captions are set from it.
        FContext.LoadTranslation();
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
    // This is the last known status, not a test of the new connection. If it is down, a changed
    // database reloads nothing by itself, while a history time changed along with it still reloads
    // the history.
    if (databaseChanged && SQLStatus())
        drivers = history = events = true;
    if (tooltipsChanged)
        events = true;
    if (providerChanged)
        FMainMap->SetProvider();
    // The reloads come last, when the connection string, language and map limits are already in
    // place.
    if (drivers)
        RefreshActiveDriverTable();
    if (events)
        RefreshAssignedEventsTable();
    if (history)
        RefreshDriverHistory();
    FContext.Log(QStringLiteral("New settings saved."));
}

// Every caption again in the current language; the title follows the mode.
void WindowMain::Retranslate() {
    FContext.Translation().TranslateWindow(this);
    // Set after the general translation, so that the title of the current mode is the one that
    // remains.
    UpdateTitle();
    FDriverModel->Retranslate();
    // The hints are otherwise set only when the phase changes, so a steady connection at phase 2
    // would keep its hint in the old language.
    ShowIndicator(FServerStatusImg, QStringLiteral("serverState_"), FServerPhase);
    ShowIndicator(FSqlStatusImg, QStringLiteral("sqlState_"), FSQLPhase);
}

void WindowMain::ManageStates() {
    FContext.Log(QStringLiteral("Opening state managment window."));
    ManageStatesFrm dialog(FContext, nullptr, this);
    FContext.Translation().TranslateWindow(&dialog);
    dialog.LoadStates();
    const bool saved = dialog.exec() == QDialog::Accepted;
    FContext.Log(saved ? QStringLiteral("State list managment window closed.")
                       : QStringLiteral("State list managment window cancelled out."));
    // Decided by what the dialog changed and not by how it was closed, so changes are announced
    // even after a cancel.
    if (dialog.Changed())
        SendToServer(ManagerMessages::StateListChanged());
}

void WindowMain::ManageNotes() {
    FContext.Log(QStringLiteral("Opening note managment window."));
    ManageNotesFrm dialog(FContext, nullptr, this);
    FContext.Translation().TranslateWindow(&dialog);
    dialog.LoadNotes();
    const bool saved = dialog.exec() == QDialog::Accepted;
    FContext.Log(saved ? QStringLiteral("Note list managment window closed.")
                       : QStringLiteral("Note list managment window cancelled out."));
    // As with the states, a change is announced whichever way the dialog ended.
    if (dialog.Changed())
        SendToServer(ManagerMessages::NoteListChanged());
}

void WindowMain::SetBaseObjectMarkerQuery(const QString& query) {
    QMutexLocker lock(&FCS);
    FBaseObjectMarkerQuery = query;
}

QString WindowMain::BaseObjectMarkerQuery() const {
    QMutexLocker lock(&FCS);
    // The returned copy is made while the lock is still held, so a query being replaced on another
    // thread is not read halfway.
    return FBaseObjectMarkerQuery;
}
