// The lists of assigned and queued events and what the operator does from them: cancelling,
// finishing early, the object-and-driver view, the object's coordinates; the ownership of
// drivers that every such change needs; and the close of a driver's completion.
#include "WindowMain.h"

#include "DriverTable.h"
#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "ManagerQueries.h"
#include "MapControl.h"
#include "MessagePopups.h"
#include "Pictures.h"
#include "ResultSetModel.h"
#include "UserMessageItem.h"
#include "sql/Connection.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

using ManagerMessages::GenerateEventNote;
using ManagerMessages::Operation;
using ManagerMessages::OwneshipType;

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// A grid column: the loaded column it shows, its name (the translation key's last part) and
// its share of the width.
struct EventColumn {
    const char* Bound;
    const char* Name;
    int Weight;
};

// The order here is the order on screen. The weights add up to 19, so a grid 950 wide gives 50 for
// each unit: 100 for the time, 50 for the object's number and 200 for its name.
const EventColumn AssignedColumns[] = {
    {"EventTime", "EventTime", 2},
    {"ObjectID", "ObjectID", 1},
    {"ObjectName", "ObjectName", 4},
    {"ObjectAddress", "ObjectAddress", 4},
    {"EventName", "EventName", 4},
    {"AssignedDriverName", "AssignedDriverName", 2},
    {"AssignedDriverState", "AssignedDriverState", 2},
};
// The bound columns are those of the active list, but the names differ, so the headers have their
// own translations. There are no driver columns, because the list holds the events of one selected
// driver.
const EventColumn PendingColumns[] = {
    {"EventTime", "PendingEventTime", 2},   {"ObjectID", "PendingObjectID", 1},
    {"ObjectName", "PendingObjectName", 4}, {"ObjectAddress", "PendingObjectAddress", 4},
    {"EventName", "PendingEventName", 4},
};

// A result of -1 means that no complete row is selected, or that the grid has no selection model.
int SelectedRow(const QTableView* grid) {
    const QItemSelectionModel* selection = grid->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// An empty value is none; the lists' ids are whole numbers.
std::optional<int> Id(const QVariant& value) {
    // A stored 0 is a value and not none, so a caller for whom 0 is no id has to test for it, as
    // SetObjectCoordinates does. Text that is not a number also comes out as 0.
    if (value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    return value.toInt();
}

// The wait between the unassignment and the request for its note.
constexpr int NoteGapMs = 100;
// The wait between a confirmed early finish and the release of the driver. It must stay longer
// than NoteGapMs, so that the note is asked for before the driver is let go.
constexpr int ReleaseDelayMs = 2000;

} // namespace

// ---- The two lists ------------------------------------------------------------------------------

// Only the lists' own columns are shown, in their order, under their translated headers; the
// state column shows the state's name as the driver table does.
void WindowMain::ApplyEventColumns() {
    // The column arrays differ in length, so the lambda is generic and takes them by reference; as
    // a plain pointer an array could not be walked by the range loop.
    const auto apply = [this](QTableView* grid, ResultSetModel* model, const auto& columns) {
        const sql::ResultSet& table = model->Table();
        QHash<QString, QString> headers;
        // Headers are keyed by the loaded column's name in lower case. In the queued list the key
        // "eventtime" gets the translation of KastrelFrm.PendingEventTime.
        for (const EventColumn& c : columns)
            headers.insert(QString::fromLatin1(c.Bound).toLower(),
                           FContext.Text(QStringLiteral("KastrelFrm.") + QLatin1String(c.Name)));
        model->SetHeaders(headers);
        model->SetTimeColumn(QStringLiteral("EventTime"));
        // Everything is hidden first and the listed columns are shown again below. Columns such as
        // DriverID, EventID and OrvexID thus stay out of sight, yet remain in the model, where
        // cancelling and finishing read them.
        for (int c = 0; c < table.columns.size(); ++c)
            grid->setColumnHidden(c, true);
        QHeaderView* header = grid->horizontalHeader();
        int i = 0;
        for (const EventColumn& c : columns) {
            // A column the query did not return is skipped without using up a position: if
            // ObjectID were missing, ObjectName would take position 1 right after the time. In a
            // table with no columns nothing is shown or moved.
            const int column = table.columnIndex(QLatin1String(c.Bound));
            if (column < 0)
                continue;
            grid->setColumnHidden(column, false);
            // The position grows only for columns that were found, and it is held to the header's
            // last section so that the target always exists.
            header->moveSection(header->visualIndex(column), std::min(i++, header->count() - 1));
        }
    };
    // The state as the driver table shows it.
    FAssignedModel->SetStateColumn(QStringLiteral("AssignedDriverState"), QStringLiteral("StateID"),
                                   &FContext);
    apply(FAssignedGrid, FAssignedModel, AssignedColumns);
    apply(FPendingGrid, FPendingModel, PendingColumns);
    // The widths come last, when it is settled which columns are shown.
    ApplyEventWeights(FAssignedGrid);
    ApplyEventWeights(FPendingGrid);
}

// The grid itself decides which model and which column set are used; any grid other than the
// assigned one is treated as the queued list.
void WindowMain::ApplyEventWeights(QTableView* grid) {
    const bool assigned = grid == FAssignedGrid;
    const ResultSetModel* model = assigned ? FAssignedModel : FPendingModel;
    QList<QPair<int, int>> shown; // column, weight
    int total = 0;
    const auto collect = [&](const auto& columns) {
        for (const EventColumn& c : columns) {
            const int column = model->Table().columnIndex(QLatin1String(c.Bound));
            if (column >= 0) {
                // Only columns that are present count towards the total, so the rest still fill
                // the grid. Without EventName the active list's total falls from 19 to 15, and at
                // a width of 950 the object's name gets 253 instead of 200.
                shown << QPair<int, int>(column, c.Weight);
                total += c.Weight;
            }
        }
    };
    if (assigned)
        collect(AssignedColumns);
    else
        collect(PendingColumns);
    const int width = grid->viewport()->width();
    if (total == 0 || width <= 0)
        return;
    for (const auto& [column, weight] : shown)
        grid->setColumnWidth(column, width * weight / total);
}

// A double click shows the event's object with its driver, and keeps them in view.
void WindowMain::AssignedRowDoubleClicked() {
    // While a driver is being chosen for an event the double click is ignored, as changing the
    // mode would end that selection.
    if (FContext.CurrentManagerMode() == ManagerMode::DriverSelection)
        return;
    if (FContext.CurrentManagerMode() == ManagerMode::ZoomToObjectAndDriver) {
        // The view is already open, so the map is only centred again on the row selected now. The
        // mode is not set a second time.
        if (const auto selected = SelectedAssignedEvent())
            FMainMap->CenterObjectAndDriver(selected->first, selected->second);
        return;
    }
    // From here on ApplyPosition keeps the pair in view, centring again whenever the selected
    // row's driver reports a position.
    SetManagerMode(ManagerMode::ZoomToObjectAndDriver);
}

// ---- Ownership ----------------------------------------------------------------------------------

void WindowMain::SendOwnership(int driverId, bool allowed, Operation operation, OwneshipType type) {
    ManagerMessages::OwnershipRequest request;
    request.DriverID = driverId;
    request.OwnershipAllowed = allowed;
    request.PendingOperation = operation;
    request.RequestType = type;
    request.StateID = 0;
    // These three values are what HandleOwnership compares an answer with. An identical ask that
    // is still waiting is not noted twice, so of two answers to it the first counts and the second
    // is ignored.
    const OwnershipAsk ask{driverId, operation, type};
    if (!FOwnershipRequests.contains(ask))
        FOwnershipRequests << ask;
    // The ask is noted before the request leaves, so that its answer always finds it.
    SendToServer(request);
}

void WindowMain::TryTakeOwnership(int driverId) {
    // A driver already owned needs no new request.
    if (FOwnedDrivers.contains(driverId))
        return;
    FContext.Log(QStringLiteral("Trying to take ownership over %1").arg(driverId));
    // With no operation attached, a granted answer only marks the driver as owned, and a refused
    // one brings no message to the operator.
    SendOwnership(driverId, false, Operation::None, OwneshipType::Take);
}

// Only an answer to a request of this window counts: a late answer for a request that was
// replaced or already answered, or one about a driver never asked for, changes nothing.
void WindowMain::HandleOwnership(const ManagerMessages::OwnershipRequest& answer) {
    FContext.Log(
        QStringLiteral("Ownership message received for driver '%1'. Allowed? - %2.")
            .arg(answer.DriverID)
            .arg(answer.OwnershipAllowed ? QStringLiteral("True") : QStringLiteral("False")));
    // Driver, operation and request type must all agree. An answer about cancelling for driver 5
    // does not settle a waiting early finish for the same driver.
    const int request = int(FOwnershipRequests.indexOf(
        OwnershipAsk{answer.DriverID, answer.PendingOperation, answer.RequestType}));
    if (request < 0) {
        FContext.Log(QStringLiteral("Ownership answer for driver %1 matches no request of "
                                    "this window; ignored.")
                         .arg(answer.DriverID));
        return;
    }
    // Each ask is used up by its first answer, so a repeated answer finds nothing and cannot carry
    // out an operation twice.
    FOwnershipRequests.removeAt(request);
    const int driverId = answer.DriverID;
    if (!answer.OwnershipAllowed) {
        FOwnedDrivers.remove(driverId);
        DeleteAllMessagesFrom(driverId);
        // The noted operation is dropped so that a later grant cannot carry it out. The driver is
        // compared because the note may have been replaced: if it is now about driver 8, a refusal
        // for driver 5 leaves it alone.
        if (answer.PendingOperation == Operation::EarlyFinish && FEarlyFinishRequest &&
            FEarlyFinishRequest->DriverID == driverId)
            FEarlyFinishRequest.reset();
        if (answer.PendingOperation == Operation::Cancel && FEventCancellationDetails &&
            FEventCancellationDetails->DriverID == driverId)
            FEventCancellationDetails.reset();
        // ReleaseDriver sends its request with the EarlyFinish operation, so without this return
        // the answer to a release would tell the operator that the driver is taken.
        if (answer.RequestType == OwneshipType::Release)
            return;
        if (answer.PendingOperation == Operation::EarlyFinish ||
            answer.PendingOperation == Operation::Cancel)
            ShowMessage(QStringLiteral("failAssignEvent_driverIsTaken"), QStringLiteral("Error"),
                        QMessageBox::Critical);
        return;
    }
    // Ownership is recorded before the waiting operation goes on. The operation methods check for
    // themselves that their note is still about this driver.
    FOwnedDrivers.insert(driverId);
    if (answer.PendingOperation == Operation::EarlyFinish)
        OpenEarlyFinish(driverId);
    else if (answer.PendingOperation == Operation::Cancel)
        CarryOutCancellation(driverId);
}

// ---- Cancelling ---------------------------------------------------------------------------------

void WindowMain::CancelEvent(bool pending) {
    FContext.Log(pending ? QStringLiteral("Clicked on 'cancel pending event'.")
                         : QStringLiteral("Clicked on 'cancel event'."));
    // Grid and model must be chosen as a pair, since the row number taken from one is used to read
    // the other.
    QTableView* grid = pending ? FPendingGrid : FAssignedGrid;
    const ResultSetModel* model = pending ? FPendingModel : FAssignedModel;
    const int row = SelectedRow(grid);
    if (row < 0) {
        ShowMessage(QStringLiteral("selectRecord"), QStringLiteral("mustSelect"),
                    QMessageBox::Critical);
        FContext.Log(QStringLiteral("No records selected."));
        return;
    }
    if (!AskYesNo(QStringLiteral("cancelEventConfirm"), QStringLiteral("cancel")))
        return;
    // The question may have taken a while: the row's values are read now.
    const auto driverId = Id(model->Value(row, QStringLiteral("DriverID")));
    if (!driverId) {
        ShowMessage(QStringLiteral("failedGetDriverId"), QStringLiteral("Error"),
                    QMessageBox::Critical);
        FContext.Log(QStringLiteral("Driver id is NULL."));
        return;
    }
    // In these lists EventID is the id of the assignment, while OrvexID is the id of the alarm
    // event. Swapping them would unassign the wrong record.
    const auto assignmentId = Id(model->Value(row, QStringLiteral("EventID")));
    const auto orvexId = Id(model->Value(row, QStringLiteral("OrvexID")));
    if (!assignmentId || !orvexId)
        return;
    // Nothing is unassigned yet: the details wait here until the manager server grants the driver.
    // There is room for one cancellation, so a newer one replaces one still waiting. They are
    // stored before the request goes out, because the answer needs them.
    FEventCancellationDetails =
        EventCancellation{*driverId, *assignmentId, *orvexId,
                          pending ? GenerateEventNote::NoteType::PendingCancelled
                                  : GenerateEventNote::NoteType::ActiveCancelled};
    SendOwnership(*driverId, true, Operation::Cancel, OwneshipType::Take);
}

// The cancellation noted for this driver is carried out once.
void WindowMain::CarryOutCancellation(int driverId) {
    if (!FEventCancellationDetails || FEventCancellationDetails->DriverID != driverId)
        return;
    // The details are copied and cleared before anything is sent, so a second grant for the same
    // driver finds nothing to carry out.
    const EventCancellation c = *FEventCancellationDetails;
    FEventCancellationDetails.reset();
    SendUnassignAndNote(c.DriverID, c.AssignmentID, c.OrvexID, c.NoteKind);
}

// The note is asked for a moment after the unassignment, which the manager server handles
// first.
void WindowMain::SendUnassignAndNote(int driverId, int assignmentId, int orvexId,
                                     GenerateEventNote::NoteType kind) {
    ManagerMessages::UnassignEvent unassign;
    unassign.DriverID = driverId;
    unassign.AssignmentID = assignmentId;
    // The message's EventID takes the alarm event's id, not the value of the list's EventID
    // column, which went into AssignmentID.
    unassign.EventID = orvexId;
    SendToServer(unassign);
    FContext.Log(QStringLiteral("Unassignment sent: driver %1, assignment %2, event %3.")
                     .arg(driverId)
                     .arg(assignmentId)
                     .arg(orvexId));
    // The note is filled in now and copied into the timer, so it names the user and driver of this
    // moment even if something changes during the wait.
    GenerateEventNote note;
    note.NoteKind = kind;
    note.UserID = FContext.UserID();
    note.DriverID = driverId;
    note.EventID = orvexId;
    // With the window as the timer's context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(NoteGapMs, this, [this, note] {
        SendToServer(note);
        FContext.Log(QStringLiteral("Event note request sent: driver %1, event %2.")
                         .arg(note.DriverID)
                         .arg(note.EventID));
    });
}

// ---- Finishing early ----------------------------------------------------------------------------

// The assignment is taken from the row the operator chose, not from whatever row is selected
// when the manager server answers.
void WindowMain::FinishEarly() {
    FContext.Log(QStringLiteral("Clicked on 'Unassign event'."));
    const int row = SelectedRow(FAssignedGrid);
    if (row < 0) {
        ShowMessage(QStringLiteral("selectRecord"), QStringLiteral("mustSelect"),
                    QMessageBox::Critical);
        FContext.Log(QStringLiteral("No records selected."));
        return;
    }
    // All three ids are checked before anything is noted or asked, so a row with a gap leaves an
    // earlier waiting request as it was.
    const auto driverId = Id(FAssignedModel->Value(row, QStringLiteral("DriverID")));
    if (!driverId) {
        ShowMessage(QStringLiteral("failedGetDriverId"), QStringLiteral("Error"),
                    QMessageBox::Critical);
        FContext.Log(QStringLiteral("Driver id is NULL."));
        return;
    }
    const auto assignmentId = Id(FAssignedModel->Value(row, QStringLiteral("EventID")));
    if (!assignmentId) {
        ShowMessage(QStringLiteral("failedGetEventId"), QStringLiteral("Error"),
                    QMessageBox::Critical);
        FContext.Log(QStringLiteral("Event id is NULL."));
        return;
    }
    const auto orvexId = Id(FAssignedModel->Value(row, QStringLiteral("OrvexID")));
    if (!orvexId) {
        ShowMessage(QStringLiteral("failedGetEventId"), QStringLiteral("Error"),
                    QMessageBox::Critical);
        FContext.Log(QStringLiteral("Orvex event id is NULL."));
        return;
    }
    // The driver's name is kept with the ids because the popup shows it later, when another row
    // may be selected or the list reloaded.
    FEarlyFinishRequest =
        EarlyFinish{*driverId, *assignmentId, *orvexId,
                    FAssignedModel->Value(row, QStringLiteral("AssignedDriverName")).toString()};
    // The work goes on in HandleOwnership: a grant opens the confirmation through OpenEarlyFinish,
    // a refusal drops the request.
    SendOwnership(*driverId, true, Operation::EarlyFinish, OwneshipType::Take);
}

void WindowMain::OpenEarlyFinish(int driverId) {
    if (!FEarlyFinishRequest || FEarlyFinishRequest->DriverID != driverId)
        return;
    // The request is taken out before the database is read. If the state cannot be read, no popup
    // opens and the operator has to start again.
    const EarlyFinish request = *FEarlyFinishRequest;
    FEarlyFinishRequest.reset();
    QString name, text;
    try {
        // The popup's name and text come from the row of state 5, the same number that is put into
        // the message below; the two have to agree.
        const sql::ResultSet rows = SQLConnect()->queryFirst(
            ManagerQueries::Query_GetStateNameAndText, {{QStringLiteral("State"), 5}});
        if (rows.isEmpty())
            return;
        name = rows.value(0, QStringLiteral("Name")).toString();
        text = rows.value(0, QStringLiteral("Text")).toString();
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while trying to retrieve state text for "
                                    "completion confirmation. ") +
                     ErrorText(e));
        return;
    }
    // Only one of these popups is kept on screen: an earlier one is hidden before FUnassignForm is
    // pointed at the new one.
    if (FUnassignForm)
        FUnassignForm->HideSilent();
    auto message = std::make_shared<ManagerMessages::RPCConfirmFinish>();
    message->StateID = 5;
    message->StateName = name;
    message->StateText = text;
    message->DriverName = request.DriverName;
    message->DriverID = request.DriverID;
    message->DoFinish = true;
    auto* popup = new ConfirmFinishMessageFrm(FContext, this);
    popup->SetMessage(message);
    popup->SetButtons(MessageButtons::FinishCancel);
    popup->PrepareEx(request.AssignmentID);
    // Allowing brings the operator's choice about the alarm event to EarlyFinishConfirmed. Denying
    // only hides the popup and sends nothing.
    connect(popup, &ConfirmFinishMessageFrm::OnAllow, this, &WindowMain::EarlyFinishConfirmed);
    connect(popup, &ConfirmFinishMessageFrm::OnDeny, popup, &CommonMessageFrm::HideSilent);
    FUnassignForm = popup;
    // What the popup shows is kept apart from the waiting request, so a new early finish asked for
    // meanwhile does not change what this popup confirms.
    FEarlyFinishShown = request;
    popup->PlaceOver(this);
    popup->show();
    popup->raise();
}

void WindowMain::EarlyFinishConfirmed(bool finishInOrvex) {
    // The shown request is cleared at the first confirmation, so a second one does nothing.
    if (!FEarlyFinishShown)
        return;
    const EarlyFinish f = *FEarlyFinishShown;
    FEarlyFinishShown.reset();
    SendUnassignAndNote(f.DriverID, f.AssignmentID, f.OrvexID,
                        GenerateEventNote::NoteType::EndedEarly);
    if (FUnassignForm)
        FUnassignForm->HideSilent();
    // The driver's popups close with his messages: nothing is left on screen to answer.
    DeleteAllMessagesFrom(f.DriverID);
    // The count is taken now and carried into the timer; it is not read again after the wait.
    const std::optional<int> others = OtherDriversOnEvent(f.DriverID, f.OrvexID);
    // Counted from the confirmation, the unassignment goes out at once, the note after 100 ms, and
    // the release with a possible finish after 2000 ms.
    QTimer::singleShot(ReleaseDelayMs, this, [this, f, others, finishInOrvex] {
        if (FOwnedDrivers.contains(f.DriverID))
            FContext.Log(QStringLiteral("[Unassign] Driver %1 ownership removed.").arg(f.DriverID));
        FContext.Log(QStringLiteral("Sending driver ownership Release request."));
        // The release stands before all the returns below, so the driver is let go even if the
        // count failed or the event stays open for others.
        ReleaseDriver(f.DriverID);
        // A failed count is not the same as 0: taking it for 0 could finish an event that other
        // drivers still hold.
        if (!others) {
            FContext.Log(QStringLiteral("The drivers of event %1 could not be counted; "
                                        "the event is not finished.")
                             .arg(f.OrvexID));
            return;
        }
        if (*others > 0) {
            FContext.Log(QStringLiteral("There are %1 drivers currently assigned to this "
                                        "event so it will not be finished yet.")
                             .arg(*others));
            return;
        }
        if (finishInOrvex) {
            FContext.Log(QStringLiteral("Event will also be finished in orvex."));
            FContext.CallEventFinished(f.OrvexID);
        }
    });
}

// The driver is forgotten here at once, without waiting for the answer. A completed event is
// released through this method too, with the same EarlyFinish operation.
void WindowMain::ReleaseDriver(int driverId) {
    FOwnedDrivers.remove(driverId);
    SendOwnership(driverId, false, Operation::EarlyFinish, OwneshipType::Release);
}

std::optional<int> WindowMain::OtherDriversOnEvent(int driverId, int orvexId) {
    try {
        const sql::ResultSet rows = SQLConnect()->queryFirst(
            ManagerQueries::Query_GetDriverCountForOrvexEvent,
            {{QStringLiteral("driver"), driverId}, {QStringLiteral("orvexEvent"), orvexId}});
        // No row or an empty value counts as 0 drivers. Only a failed query gives no value, and
        // callers must keep the two apart.
        return rows.isEmpty() || rows.value(0, 0).isNull() ? 0 : rows.value(0, 0).toInt();
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while counting the drivers of event "
                                    "%1. ")
                         .arg(orvexId) +
                     ErrorText(e));
        return std::nullopt;
    }
}

// ---- A driver's completion ----------------------------------------------------------------------

void WindowMain::FinishConfirmed(UserMessageItem* item) {
    const CommonMessagePtr message = item->Message();
    if (!message)
        return;
    // What is needed from the item is read at the start, because DeleteAllMessagesFrom later
    // removes this driver's messages.
    const bool finishInOrvex = item->FinishEventInOrvex();
    const int driverId = message->DriverID;
    FContext.Log(QStringLiteral("Event finish confirmed."));
    std::optional<int> orvexId;
    // A failed query and a driver without an event both leave the id empty; this flag tells them
    // apart, so the log does not blame a missing id for a database error.
    bool readFailed = false;
    try {
        // The event is looked up before the confirmation is sent, so the manager server's handling
        // of it cannot change the assignment first.
        const sql::ResultSet rows =
            SQLConnect()->queryFirst(ManagerQueries::Query_GetOrvexEventIdByDriverEvent,
                                     {{QStringLiteral("NavigatorDriver"), driverId}});
        if (!rows.isEmpty())
            orvexId = Id(rows.value(0, 0));
    } catch (const std::exception& e) {
        readFailed = true;
        FContext.Log(QStringLiteral("Error occured while trying to retrieve assigned event id. ") +
                     ErrorText(e));
    }
    // The driver hears the operator's decision whatever the station said.
    SendToServer(*message);
    if (readFailed)
        return;
    if (!orvexId) {
        FContext.Log(QStringLiteral("Unable to complete event finish because EventID is null"));
        return;
    }
    FContext.Log(QStringLiteral("Calling 'Event finished' event."));
    FContext.Log(QStringLiteral("Sender pointer is : %1").arg(FContext.Sender()));
    // Reached only when the event is known; the returns above leave the driver's messages and his
    // ownership as they were.
    DeleteAllMessagesFrom(driverId);
    const std::optional<int> others = OtherDriversOnEvent(driverId, *orvexId);
    // The release is the last step here, so both a failed count and other drivers on the event end
    // the method with the driver still owned.
    if (!others)
        return;
    if (*others > 0) {
        FContext.Log(QStringLiteral("There are %1 drivers currently assigned to this event "
                                    "so it will not be finished yet.")
                         .arg(*others));
        return;
    }
    // The choice concerns only the alarm event: the driver is released below whether or not the
    // event is finished.
    if (finishInOrvex) {
        FContext.Log(QStringLiteral("Event will also be finished in orvex."));
        FContext.CallEventFinished(*orvexId);
    }
    FContext.Log(QStringLiteral("Sending driver ownership Release request. [%1]").arg(driverId));
    ReleaseDriver(driverId);
}

void WindowMain::FinishDenied(UserMessageItem* item) {
    FContext.Log(QStringLiteral("Event finish denied."));
    // The item's message goes out as it stands. A denial neither deletes the driver's messages nor
    // releases him.
    if (const CommonMessagePtr message = item->Message())
        SendToServer(*message);
}

// ---- Object coordinates -------------------------------------------------------------------------

void WindowMain::SetObjectCoordinates() {
    if (!AskYesNo(QStringLiteral("setObjectCoordsConfirm"), QStringLiteral("setCorrdsTitle")))
        return;
    // The selection is read after the question is answered, so the request concerns the row that
    // is selected at that moment.
    const int row = SelectedRow(FAssignedGrid);
    if (row < 0) {
        ShowMessage(QStringLiteral("selectRecord"), QString(), QMessageBox::Question);
        return;
    }
    const auto driverId = Id(FAssignedModel->Value(row, QStringLiteral("DriverID")));
    const auto orvexId = Id(FAssignedModel->Value(row, QStringLiteral("OrvexID")));
    // Here 0 is refused along with an empty value, since Id lets a stored 0 through.
    if (!driverId || !orvexId || *driverId == 0 || *orvexId == 0)
        return;
    ManagerMessages::SetObjectCoordinates request;
    request.DriverID = *driverId;
    request.EventID = *orvexId;
    // The request is counted before it is sent, so its answer is accepted however soon it comes.
    // Only the ids are sent; the coordinates come back in the answer.
    ++FCoordinateRequests;
    SendToServer(request);
}

// The answer carries no request of its own: only as many answers as requests count.
void WindowMain::HandleObjectCoorinatesResponse(
    const ManagerMessages::SetObjectCoordinatesResponse& answer) {
    // After two requests, two answers are shown and a third is ignored. The count cannot fall
    // below 0.
    if (FCoordinateRequests <= 0) {
        FContext.Log(QStringLiteral("Object coordinate answer without a request; ignored."));
        return;
    }
    --FCoordinateRequests;
    // The name comes from the row selected when the answer arrives and is used only in the failure
    // texts; with no selection it is empty. The success text takes the name from the answer.
    const int row = SelectedRow(FAssignedGrid);
    const QString selectedName =
        row < 0 ? QString() : FAssignedModel->Value(row, QStringLiteral("ObjectName")).toString();
    using R = ManagerMessages::SetObjectCoordinateResult;
    // The text is found by its translation key and filled with the arguments in order, so the
    // lists below have to follow the placeholders of their texts.
    const auto show = [this](const char* key, const QStringList& arguments, const char* caption,
                             int icon) {
        ShowMessageText(
            FormatText(FContext.Translation().TranslateLines(QLatin1String(key)), arguments),
            QLatin1String(caption), icon);
    };
    switch (answer.Result) {
    case R::Set:
        // The coordinates are written with seven decimals, as in the driver table's LastGPS value:
        // 25.25 is shown as 25.2500000.
        show("setObjectCoords_good",
             {answer.ObjectName, QString::number(answer.Latitude, 'f', 7),
              QString::number(answer.Longitude, 'f', 7)},
             "success", QMessageBox::Information);
        break;
    case R::ZeroPosition:
        show("setObjectCoords_zeroCoords", {selectedName}, "failed", QMessageBox::Critical);
        break;
    case R::DatabaseError:
        show("setObjectCoords_dbError", {selectedName}, "failed", QMessageBox::Critical);
        break;
    case R::NoObject:
        show("setObjectCoords_NoObject", {selectedName}, "failed", QMessageBox::Critical);
        break;
    case R::NoDriver:
        show("setObjectCoords_NoDriver", {selectedName}, "failed", QMessageBox::Critical);
        break;
    // A result not listed here shows nothing, but its request has already been counted as
    // answered.
    default:
        break;
    }
}
