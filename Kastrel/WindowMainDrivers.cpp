// The dispatch window's driver table, the lists of assigned and queued events it loads with
// it, the drivers' positions and their routes.
#include "WindowMain.h"

#include "DriverTable.h"
#include "ManagerContext.h"
#include "ManagerQueries.h"
#include "MapControl.h"
#include "ResultSetModel.h"
#include "sql/Connection.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

QString Bool(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Gives the first selected row, or -1 when nothing is selected or the grid has no selection model
// yet, so callers only test for a negative number. selectedRows counts a row only when all its
// cells are selected.
int SelectedRow(const QTableView* grid) {
    const QItemSelectionModel* selection = grid->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

// ---- The driver table ---------------------------------------------------------------------------

void WindowMain::RefreshActiveDriverTable() {
    FContext.InvokeThis(this, QStringLiteral("driverListGrd"), [this] { ReloadDriverTable(); });
}

// Freeing and loading are separate steps: a failed freeing does not stop the load, and a
// failed load keeps the rows and markers shown before.
void WindowMain::ReloadDriverTable() {
    // The freeing runs before the load, so the rows read below already show its effect. The count
    // is kept to the end, where it decides whether the timer starts.
    const int freed = FreeDriversWithoutEvent();
    FContext.Log(QStringLiteral("Refreshing active driver list. SQL [%1].").arg(Bool(SQLStatus())));
    try {
        sql::ResultSet table =
            SQLConnect()->queryFirst(ManagerQueries::GQuery_LoadActiveDriverList);
        SetSQLStatus(true);
        // The choice is remembered by driver id, because the new rows may stand in another order.
        // With nothing selected this is 0, which SelectDriver ignores.
        const int selected = SelectedDriverId();
        const DriverTable::Order order =
            DriverTable::Prioritize(table, FContext.CurrentManagerMode(), FContext.EventRegionID());
        // The row order must be worked out before the next line moves the table into the model.
        // After that move the local table is no longer usable, which is why the markers are drawn
        // from the model's table.
        QList<int> rows = DriverTable::SortedRows(table, order);
        FDriverModel->SetTable(std::move(table), std::move(rows));
        SelectDriver(selected); // the operator's choice stays through a reload
        FMainMap->DrawDriverMarkers(FDriverModel->Table(), FMainMap->MaxInactiveTime());
    } catch (const std::exception& e) {
        SetSQLStatus(false);
        FContext.Log(QStringLiteral("Error occured while trying to refresh active drivers: ") +
                     ErrorText(e));
    }
    // These two steps run after a failed load as well. The pending list is read again because it
    // depends on the driver who is selected now.
    ApplyDriverColumns();
    LoadPendingEvents();
    // The manager server hears of the freed drivers a moment later, without holding up the
    // window.
    if (freed > 0)
        FDriverListChangedTimer->start();
}

// Drivers whose assignment, or its alarm event, no longer exists are idle again.
int WindowMain::FreeDriversWithoutEvent() {
    FContext.Log(QStringLiteral("Setting drivers free if they no longer have a valid event."));
    int freed = 0;
    try {
        // The statement's result is the number of changed drivers. When it throws, the count stays
        // 0, so ReloadDriverTable does not start its timer for a change that was not made.
        freed = int(SQLConnect()->exec(ManagerQueries::Query_FreeDriversWithoutEvent));
        SetSQLStatus(true);
    } catch (const std::exception& e) {
        SetSQLStatus(false);
        FContext.Log(
            QStringLiteral("Error while trying to set drivers free. %1.").arg(ErrorText(e)));
        freed = 0;
    }
    FContext.Log(QStringLiteral("%1 drivers freed.").arg(freed));
    return freed;
}

void WindowMain::ApplyDriverColumns() {
    QHeaderView* header = FDriverGrid->horizontalHeader();
    for (int c = 0; c < DriverListModel::ColumnCount; ++c)
        FDriverGrid->setColumnHidden(c, !DriverListModel::Shown(c));
    const QList<int> order = DriverListModel::DisplayOrder();
    // Sections are placed from left to right, so positions before i are final. Each move shifts
    // the others, hence visualIndex is asked again every time. With the order 2, 0, 1 on an
    // untouched header, column 2 moves from 2 to 0; column 0 then already stands at 1 and column 1
    // at 2, so nothing else moves.
    for (int i = 0; i < order.size(); ++i)
        if (const int from = header->visualIndex(order.at(i)); from != i)
            header->moveSection(from, i);
    ApplyColumnWeights();
}

// The shown columns share the grid's width by their weights.
void WindowMain::ApplyColumnWeights() {
    int total = 0;
    for (int c : DriverListModel::DisplayOrder())
        total += DriverListModel::Weight(c);
    const int width = FDriverGrid->viewport()->width();
    // Without a usable width the columns keep the widths they have; the test of the total also
    // guards the division below.
    if (total <= 0 || width <= 0)
        return;
    // The product comes before the division, as a weight divided by the total would be 0 in whole
    // numbers. A width of 800 with weights 2, 1 and 4 gives 228, 114 and 457; the one pixel lost
    // to rounding stays unused.
    for (int c : DriverListModel::DisplayOrder())
        FDriverGrid->setColumnWidth(c, width * DriverListModel::Weight(c) / total);
}

// Only repaints the rows already in the model; nothing is loaded and the selection is not touched.
void WindowMain::ActiveDriverListVisualRefresh() {
    FContext.InvokeThis(this, QStringLiteral("driverListGrd"),
                        [this] { FDriverGrid->viewport()->update(); });
}

int WindowMain::SelectedDriverRow() const {
    return SelectedRow(FDriverGrid);
}

// Gives 0 when no row is selected. The methods here that use this id all treat 0 as no driver, so
// it must not become a real id.
int WindowMain::SelectedDriverId() const {
    const int row = SelectedDriverRow();
    return row < 0 ? 0 : FDriverModel->DriverId(row);
}

// Looks the driver up in the current rows. For 0, or for a driver who has left the table, the
// selection stays as the grid has it.
void WindowMain::SelectDriver(int driverId) {
    if (const int row = driverId ? FDriverModel->RowOfDriver(driverId) : -1; row >= 0)
        FDriverGrid->selectRow(row);
}

// ---- The operator and the driver grid -----------------------------------------------------------

void WindowMain::DriverCellClicked() {
    // The pending list belongs to the selected driver, so each click loads it anew. The map
    // follows only if the auto-pan box is ticked.
    LoadPendingEvents();
    PanToSelectedDriver(true);
}

// AssignSelectedDriver comes through here too, so both ways of choosing a driver obey the same
// mode rules. The row is checked first because the table may have become shorter since the caller
// got it.
void WindowMain::DriverRowDoubleClicked(int row) {
    if (row < 0 || row >= FDriverModel->rowCount())
        return;
    switch (FContext.CurrentManagerMode()) {
    case ManagerMode::DriverSelection:
        // An assignment needs a real event id. CanAssignEvent refuses ids below 1 as well, but
        // stopping here spares the log entries and the connection check.
        if (FContext.EventID() > 0)
            AssignDriverAt(row);
        break;
    case ManagerMode::Free:
    case ManagerMode::None:
        // A double click is an explicit wish, so the pan does not ask for the auto-pan box.
        PanToSelectedDriver(false);
        break;
    // The object-and-driver view ends up here: a double click neither assigns nor pans, and the
    // map stays with the event being watched.
    default:
        break;
    }
}

// The map follows the selected driver in free work, when asked or when the box is ticked.
void WindowMain::PanToSelectedDriver(bool requireAutoPan) {
    if (requireAutoPan && !FAutoPan->isChecked())
        return;
    const ManagerMode mode = FContext.CurrentManagerMode();
    // In driver selection and in the object-and-driver view ApplyPosition moves the map for the
    // event, and a pan from here would pull it away.
    if (mode != ManagerMode::Free && mode != ManagerMode::None)
        return;
    const int driverId = SelectedDriverId();
    if (driverId == 0)
        return;
    FContext.Log(QStringLiteral("Centering selected driver %1.").arg(driverId));
    FMainMap->PanToDriver(driverId);
}

// The wheel moves the selection one row, within the rows; with none selected nothing moves.
void WindowMain::MoveDriverRow(int step) {
    const int row = SelectedDriverRow();
    if (row < 0)
        return;
    // A selected row means there is at least one row, so the upper bound is never below 0, as
    // clamp requires. On the last of 5 rows a step of 1 gives 5, is cut back to 4 and equals the
    // current row, so nothing is selected again.
    const int next = std::clamp(row + step, 0, FDriverModel->rowCount() - 1);
    if (next != row)
        FDriverGrid->selectRow(next);
}

// ---- Positions ----------------------------------------------------------------------------------

void WindowMain::GPSChange(const ManagerMessages::DriverGPSChanged& message) {
    FContext.Log(QStringLiteral("Received [%1] GPS data. %2:%3")
                     .arg(message.DriverName)
                     .arg(message.NewLocation.Latitude)
                     .arg(message.NewLocation.Longitude));
    // The message is captured by copy, so the work does not depend on the caller's object still
    // being there when it runs.
    FContext.InvokeThis(this, QStringLiteral("driverListGrd"),
                        [this, message] { ApplyPosition(message); });
}

// Folds a burst of positions into one update per driver. If three messages for driver 7 and one
// for driver 9 come before the event loop turns, all four are logged, one call is posted,
// ApplyPosition runs twice and FFoldedPositions grows by 2.
void WindowMain::QueueGPSChange(const ManagerMessages::DriverGPSChanged& message) {
    FContext.Log(QStringLiteral("Received [%1] GPS data. %2:%3")
                     .arg(message.DriverName)
                     .arg(message.NewLocation.Latitude)
                     .arg(message.NewLocation.Longitude));
    FContext.InvokeThis(this, QStringLiteral("driverListGrd"), [this, message] {
        const auto queued = FQueuedPositions.find(message.DriverID);
        // The hash holds the newest message for each driver, the list the order in which drivers
        // first came, which a hash does not keep. Both must be filled together.
        if (queued == FQueuedPositions.end()) {
            FQueuedPositions.insert(message.DriverID, message);
            FQueuedDrivers << message.DriverID;
        } else {
            // The earlier position is only a point of the route now.
            const ManagerMessages::LocationRecord& at = queued->NewLocation;
            // The test is the one ApplyPosition uses, so a driver outside the table or an empty
            // position adds no point. The reference points into the queued message, so the point
            // has to be stored before that message is overwritten.
            if (FDriverModel->RowOfDriver(message.DriverID) >= 0 &&
                !(at.Latitude == 0.0 && at.Longitude == 0.0))
                FMainMap->History().AddPointFor(message.DriverID, QDateTime::currentDateTime(),
                                                at.Latitude, at.Longitude);
            *queued = message;
            ++FFoldedPositions;
        }
        // One posted call serves the whole batch. The queued connection makes it run from the
        // event loop, after the current work, which leaves time for further messages to fold.
        if (!FPositionsPosted) {
            FPositionsPosted = true;
            QMetaObject::invokeMethod(this, &WindowMain::ApplyQueuedPositions,
                                      Qt::QueuedConnection);
        }
    });
}

void WindowMain::ApplyQueuedPositions() {
    // The flag is cleared and both containers are emptied before anything is applied. A message
    // queued meanwhile then starts a new batch with its own call and cannot change the list being
    // walked.
    FPositionsPosted = false;
    const QList<int> drivers = std::exchange(FQueuedDrivers, {});
    QHash<int, ManagerMessages::DriverGPSChanged> positions = std::exchange(FQueuedPositions, {});
    for (int driverId : drivers)
        ApplyPosition(positions.value(driverId));
}

// A driver not in the table (inactive, not yet loaded) changes no row and no marker; a
// message without a position (0.0, 0.0) changes nothing but may still pan.
void WindowMain::ApplyPosition(const ManagerMessages::DriverGPSChanged& message) {
    const int selected = SelectedDriverId();
    // The pair is the object's id and then the driver's. It is compared below with the driver who
    // sent the position.
    const std::optional<QPair<int, int>> assigned = SelectedAssignedEvent();
    const ManagerMode mode = FContext.CurrentManagerMode();
    const ManagerMessages::LocationRecord& at = message.NewLocation;
    const int row = FDriverModel->RowOfDriver(message.DriverID);
    // Only two zeros together mean no position: latitude 0.0 with longitude 24.1 is a real place
    // and is applied.
    if (row >= 0 && !(at.Latitude == 0.0 && at.Longitude == 0.0)) {
        const QDateTime now = QDateTime::currentDateTime();
        FDriverModel->SetValue(row, QStringLiteral("Speed"), double(at.Speed));
        // The text joins this computer's time, the latitude and the longitude with underscores,
        // the numbers with seven decimals, so 54.5 becomes 54.5000000. The time has an underscore
        // of its own between day and hour, so splitting the text gives four parts.
        FDriverModel->SetValue(row, QStringLiteral("LastGPS"),
                               QStringLiteral("%1_%2_%3")
                                   .arg(now.toString(QStringLiteral("yyyy.MM.dd_HH:mm:ss.zzz")),
                                        QString::number(at.Latitude, 'f', 7),
                                        QString::number(at.Longitude, 'f', 7)));
        // Only quality 2 counts as a working GPS; every other value shows OFF.
        FDriverModel->SetValue(row, QStringLiteral("GPS"),
                               at.Quality == 2 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        // The priority is taken from the driver's row; an empty one is passed on as 0.
        const QVariant priority = FDriverModel->Value(row, QStringLiteral("StatePriority"));
        FMainMap->UpdateDriverMarker(message.DriverID, priority.isNull() ? 0 : priority.toInt(),
                                     at.Latitude, at.Longitude, message.DriverName, at.Speed);
        FMainMap->UpdateDriverHistory(message.DriverID, now, at.Latitude, at.Longitude,
                                      FMainMap->MaxHistoryTime());
        // Positions of other drivers must not move this view, so the sender has to be the driver
        // of the selected assigned event.
        if (mode == ManagerMode::ZoomToObjectAndDriver && assigned &&
            assigned->second == message.DriverID) {
            FMainMap->CenterObjectAndDriver(assigned->first, message.DriverID);
        } else if (mode == ManagerMode::DriverSelection && FZoomingObject &&
                   FLastZoomingTime.msecsTo(now) >= FMapZoomingIntervalMs) {
            // A position from any listed driver can change which five are nearest, so each may
            // zoom again, but not more often than the interval. Were it 1000 ms, positions 400 and
            // 900 ms after the last zoom would leave the view alone, and one at 1100 ms would zoom
            // and restart the count.
            FLastZoomingTime = now;
            FMainMap->ZoomToObjectAndClosestDrivers(*FZoomingObject, 5);
        }
    }
    // The test against 0 keeps a message with driver id 0 from matching an empty selection.
    if ((mode == ManagerMode::Free || mode == ManagerMode::None) && FAutoPan->isChecked() &&
        selected != 0 && selected == message.DriverID)
        FMainMap->PanToDriver(selected);
}

// With no history duration set there is nothing to draw; the database is still tried while
// its indicator is off, so that the indicator shows how it is.
void WindowMain::RefreshDriverHistory() {
    FContext.Log(QStringLiteral("Refreshing driver history list. SQL[%1].").arg(Bool(SQLStatus())));
    const int seconds = FMainMap->MaxHistoryTime();
    try {
        if (seconds == 0) {
            if (!SQLStatus())
                SQLConnect()->close();
            return;
        }
        // The duration is in seconds and is counted back from now: 3600 asks for the points of the
        // last hour.
        const QDateTime oldest = QDateTime::currentDateTime().addSecs(-seconds);
        const sql::ResultSet history = SQLConnect()->queryFirst(
            ManagerQueries::Query_GetDriversHistory,
            {{QStringLiteral("OldestTime"), sql::ResultSet::fromDateTime(oldest)}});
        SetSQLStatus(true);
        FMainMap->DrawDriverHistory(history);
    } catch (const std::exception& e) {
        // With no duration the query is tried only while the indicator is already off, so a
        // failure then tells nothing new and is not logged.
        if (seconds != 0) {
            SetSQLStatus(false);
            FContext.Log(QStringLiteral("Error occured while refreshing driver history. ") +
                         ErrorText(e));
        }
    }
}

// ---- The lists of assigned and queued events ----------------------------------------------------

// The active list and its objects on the map; a failed load keeps the rows shown before. The
// object-and-driver view ends when no active event is left to show.
void WindowMain::RefreshAssignedEventsTable() {
    FContext.InvokeThis(this, QStringLiteral("assignedEventsGrd"), [this] {
        FContext.Log(
            QStringLiteral("Refreshing assigned event list. SQL [%1].").arg(Bool(SQLStatus())));
        // Becomes true only after a load that brought at least one row. A failed load and an empty
        // list both leave it false, and the mode check at the end relies on it.
        bool loaded = false;
        // The operator's row stays selected through a reload (the object-and-driver view
        // follows it).
        const int selectedRow = SelectedRow(FAssignedGrid);
        // The driver's id is kept instead of the row number, since an event added or removed can
        // move the row. It has to be read before SetTable replaces the rows.
        const QVariant selectedDriver =
            selectedRow < 0 ? QVariant()
                            : FAssignedModel->Value(selectedRow, QStringLiteral("DriverID"));
        try {
            FAssignedModel->SetTable(
                SQLConnect()->queryFirst(ManagerQueries::Query_LoadAssignedEvents));
            SetSQLStatus(true);
            if (const int row = FAssignedModel->RowOf(QStringLiteral("DriverID"), selectedDriver);
                row >= 0)
                FAssignedGrid->selectRow(row);
            FMainMap->DrawObjectMarkers(FAssignedModel->Table());
            // Coordinates are set from a selected row of this list, so an empty list leaves
            // nothing to set them for. This only switches the button off, never on.
            if (FAssignedModel->rowCount() == 0)
                FSetCoordinates->setEnabled(false);
            loaded = FAssignedModel->rowCount() > 0;
        } catch (const std::exception& e) {
            SetSQLStatus(false);
            FContext.Log(QStringLiteral("Error occured while trying to refresh Assigned events: ") +
                         ErrorText(e));
        }
        ApplyEventColumns();
        if (FContext.CurrentManagerMode() == ManagerMode::ZoomToObjectAndDriver && !loaded)
            SwitchMode(ManagerMode::Free);
    });
}

void WindowMain::LoadPendingEvents() {
    FContext.Log(QStringLiteral("Refreshing pending event list. SQL [%1].").arg(Bool(SQLStatus())));
    const int driverId = SelectedDriverId();
    // With no driver selected the list is emptied, so that it does not go on showing the events of
    // the driver selected before.
    if (driverId == 0) {
        FPendingModel->SetTable({});
        ApplyEventColumns();
        return;
    }
    try {
        // The driver's id goes into the query text as a macro, so the list of bound parameters
        // stays empty. If the query throws, SetTable is not reached and the earlier rows stay.
        FPendingModel->SetTable(SQLConnect()->queryFirst(
            ManagerQueries::Query_LoadPendingEvents, {},
            {{QStringLiteral("driverId"), ManagerQueries::DriverIdMacro(driverId)}}));
        SetSQLStatus(true);
    } catch (const std::exception& e) {
        SetSQLStatus(false);
        FContext.Log(QStringLiteral("Error occured while trying to refresh pending events: ") +
                     ErrorText(e));
    }
    ApplyEventColumns();
}

// Gives the object's id first and the driver's second, the order CenterObjectAndDriver takes them
// in. Without a selected row, or with either id empty, there is no pair.
std::optional<QPair<int, int>> WindowMain::SelectedAssignedEvent() const {
    const int row = SelectedRow(FAssignedGrid);
    if (row < 0)
        return std::nullopt;
    const QVariant object = FAssignedModel->Value(row, QStringLiteral("ObjectDbId"));
    const QVariant driver = FAssignedModel->Value(row, QStringLiteral("DriverID"));
    if (object.isNull() || driver.isNull())
        return std::nullopt;
    return QPair<int, int>(object.toInt(), driver.toInt());
}
