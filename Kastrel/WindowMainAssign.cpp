// Picking a patrol driver for an alarm event of the main program: the event's object on the map
// with its nearest drivers, the checks before the assignment is sent to the manager server, and
// its answer.
#include "WindowMain.h"

#include "DriverTable.h"
#include "ManagerConnection.h"
#include "ManagerContext.h"
#include "ManagerQueries.h"
#include "MapControl.h"
#include "sql/Connection.h"

#include <QMessageBox>
#include <QTableView>

namespace {

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// An empty value gives -1 for the numbers, an empty text for the texts and 0.0 for the
// coordinates.
int Number(const QVariant& value) {
    return value.isNull() || value.toString().isEmpty() ? -1 : value.toInt();
}
double Coordinate(const QVariant& value) {
    return value.isNull() ? 0.0 : ParseDegrees(value.toString());
}

} // namespace

// The event's object with its five nearest drivers; an object without a position is not
// zoomed to, and position messages then do not zoom either.
void WindowMain::ZoomToEventObject() {
    FZoomingEventId = FContext.EventID();
    FZoomingObject = GetOrvexObject(FZoomingEventId);
    if (FZoomingObject && FZoomingObject->Latitude != 0.0 && FZoomingObject->Longitude != 0.0) {
        FLastZoomingTime = QDateTime::currentDateTime();
        FMainMap->ZoomToObjectAndClosestDrivers(*FZoomingObject, 5);
    } else {
        FZoomingObject.reset();
    }
}

std::optional<OrvexObject> WindowMain::GetOrvexObject(int eventId) {
    try {
        const sql::ResultSet rows =
            SQLConnect()->queryFirst(ManagerQueries::Query_GetOrvexObjectByOrvexEvent,
                                     {{QStringLiteral("OrvexEvent"), eventId}});
        SetSQLStatus(true);
        if (rows.isEmpty())
            return std::nullopt;
        const auto value = [&rows](const char* column) {
            return rows.value(0, QLatin1String(column));
        };
        OrvexObject object;
        object.DbId = Number(value("id"));
        object.Receiver_Hex = OrvexObject::ShownHex(value("receivernr").toString());
        object.Line_Hex = OrvexObject::ShownHex(value("linenr").toString());
        object.ObjectNr_Int = Number(value("objectid"));
        object.Subgroup_Int = Number(value("groupid"));
        object.Name = value("name").toString();
        object.Address = value("address").toString();
        object.Latitude = Coordinate(value("latitude"));
        object.Longitude = Coordinate(value("longitude"));
        if (!object.IsValid()) {
            FContext.Log(QStringLiteral("[MAIN][GetOrvexObject] Object had invalid data."));
            return std::nullopt;
        }
        return object;
    } catch (const std::exception& e) {
        SetSQLStatus(false);
        FContext.Log(QStringLiteral("[MAIN][GetOrvexObject] Exception occured: ") + ErrorText(e));
        return std::nullopt;
    }
}

void WindowMain::AssignSelectedDriver() {
    const int row = SelectedDriverRow();
    if (row < 0) {
        ShowMessage(QStringLiteral("mustSelectDriver"), QStringLiteral("cannotAssign"),
                    QMessageBox::Warning);
        return;
    }
    DriverRowDoubleClicked(row);
}

void WindowMain::AssignDriverAt(int row) {
    FContext.Log(QStringLiteral("Trying to assign an event."));
    const int driverId = FDriverModel->DriverId(row);
    const QString name = FDriverModel->Value(row, QStringLiteral("DriverName")).toString();
    FContext.Log(QStringLiteral("Trying to assign event to driver '%1' with ID of '%2'.")
                     .arg(name)
                     .arg(driverId));
    // The window stays in selection: the operator can pick again once the link is back.
    const auto notConnected = [this] {
        FContext.Log(QStringLiteral("Failed to assign event. The manager server is not "
                                    "connected."));
        ShowMessage(QStringLiteral("serverNotConnected"), QStringLiteral("cannotAssign"),
                    QMessageBox::Warning);
    };
    ManagerConnection* connection = FContext.Connection();
    if (!connection || !connection->Connected()) {
        notConnected();
        return;
    }
    if (!CanAssignEvent(driverId)) {
        FContext.Log(QStringLiteral("Failed to assign event."));
        return;
    }
    ManagerMessages::AssignEvent request;
    request.DriverID = driverId;
    request.EventID = FContext.EventID();
    if (!connection->Send(request)) {
        notConnected();
        return;
    }
    FAssignRequests.append({request.DriverID, request.EventID});
    FContext.Log(QStringLiteral("Server notified about event assignment."));
}

// The event must still exist, and this driver must not already hold it (active or queued).
bool WindowMain::CanAssignEvent(int driverId) {
    const int32_t eventId = FContext.EventID();
    if (eventId < 1 || driverId < 1)
        return false;
    try {
        const auto db = SQLConnect();
        const bool exists = !db->queryFirst(ManagerQueries::Query_CheckIfOrvexEventExists,
                                            {{QStringLiteral("EventId"), eventId}})
                                 .isEmpty();
        const bool alreadyAssigned =
            exists && !db->queryFirst(ManagerQueries::Query_GetIdOfAssignedDriverEvent,
                                      {{QStringLiteral("NavigatorDriver"), driverId},
                                       {QStringLiteral("NavigatorEvent"), eventId}})
                           .isEmpty();
        SetSQLStatus(true);
        if (!exists) {
            ShowMessage(QStringLiteral("failAssignEvent_notAvailable"), QStringLiteral("Error"),
                        QMessageBox::Critical);
            return false;
        }
        if (alreadyAssigned) {
            ShowMessage(QStringLiteral("failAssignEvent_alreadyAssigned"), QStringLiteral("Error"),
                        QMessageBox::Critical);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        SetSQLStatus(false);
        FContext.Log(QStringLiteral("Error occured while trying to assign event: ") + ErrorText(e));
        return false;
    }
}

// The answer counts only for an assignment this window asked for, in the selection that is
// still open: an answer after Escape, a cancel or a new opening must not report another
// event as assigned. A server that does not echo the ids (0: not sent) is understood when
// exactly one assignment of the open selection is waiting; an id it does echo must be the
// request's.
void WindowMain::HandleAssignEvent(const ManagerMessages::AssignEvent& answer) {
    const bool echoed = answer.DriverID != 0 && answer.EventID != 0;
    const bool selecting = FContext.CurrentManagerMode() == ManagerMode::DriverSelection;
    const int32_t selected = FContext.EventID();
    QList<int> candidates;
    for (int i = 0; i < FAssignRequests.size(); ++i) {
        const QPair<int, int>& asked = FAssignRequests.at(i);
        if (echoed ? asked == QPair<int, int>(answer.DriverID, answer.EventID)
                   : selecting && asked.second == selected &&
                         (answer.DriverID == 0 || answer.DriverID == asked.first) &&
                         (answer.EventID == 0 || answer.EventID == asked.second))
            candidates << i;
    }
    if (candidates.isEmpty() || (!echoed && candidates.size() != 1)) {
        FContext.Log(QStringLiteral("Assignment answer for driver %1 and event %2 matches "
                                    "no request of this window; ignored.")
                         .arg(answer.DriverID)
                         .arg(answer.EventID));
        return;
    }
    const QPair<int, int> asked = FAssignRequests.takeAt(candidates.first());
    if (FContext.CurrentManagerMode() != ManagerMode::DriverSelection ||
        FContext.EventID() != asked.second) {
        FContext.Log(QStringLiteral("Assignment answer for driver %1 and event %2 came "
                                    "after the selection ended; ignored.")
                         .arg(asked.first)
                         .arg(asked.second));
        return;
    }
    using ManagerMessages::AssignmentResult;
    switch (answer.Result) {
    case AssignmentResult::DriverTaken:
        ShowMessage(QStringLiteral("failAssignEvent_driverIsTaken"), QStringLiteral("Error"),
                    QMessageBox::Critical);
        break;
    case AssignmentResult::Error:
        ShowMessage(QStringLiteral("failAssignEvent_errorOccured"), QStringLiteral("Error"),
                    QMessageBox::Critical);
        break;
    case AssignmentResult::Assigned:
    case AssignmentResult::Queued: {
        const int32_t eventId = FContext.EventID();
        const int32_t sender = FContext.Sender();
        SetManagerMode(ManagerMode::Free);
        FContext.Log(answer.Result == AssignmentResult::Assigned
                         ? QStringLiteral("Event assigned as Active event. Calling event "
                                          "assigned event.")
                         : QStringLiteral("Event assigned as Queue event. Calling event "
                                          "assigned event."));
        FContext.CallEventAssigned(sender, eventId);
        break;
    }
    default:
        break;
    }
}
