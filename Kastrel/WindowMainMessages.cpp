// The drivers' messages in the dispatch window: one item per driver and state, its popup, the
// message strip that holds the popups put aside, and the answers to state requests.
#include "WindowMain.h"

#include "ManagerContext.h"
#include "UserMessageItem.h"

#include <QHBoxLayout>
#include <QMessageBox>

namespace {
// This is the strip's height while at least one item is docked; UndockMessage sets it to 0 when
// the last one leaves.
constexpr int StripHeight = 50;
}

void WindowMain::DisplayTimeoutMessage(const ManagerMessages::StateTimeout& message) {
    FContext.Log(QStringLiteral("Time out message received: ") + message.StateName);
    DisplayMessage(message, MessageType::Timeout);
}

void WindowMain::DisplayStateRequestMessage(const ManagerMessages::StateRequest& message) {
    if (message.NewStateID == 1)
        return; // going back to idle asks nobody
    FContext.Log(QStringLiteral("State change request message received: ") + message.StateName);
    DisplayMessage(message, MessageType::StateChange);
}

void WindowMain::DisplayFinishConfrimMessage(const ManagerMessages::RPCConfirmFinish& message) {
    FContext.Log(QStringLiteral("Event finish confirmation message received: ") +
                 message.StateName);
    // The log entry above is written before this check, so a confirmation for another state still
    // shows in the log but opens no item.
    if (message.StateID != 5)
        return;
    // The incoming message is const, so the flag is cleared on a local copy, and that copy is what
    // the item receives.
    ManagerMessages::RPCConfirmFinish request = message;
    request.DoFinish = false; // until the operator accepts
    DisplayMessage(request, MessageType::FinishEvent);
}

void WindowMain::HandleCancelStateRequest(const ManagerMessages::CancelStateRequest& message) {
    // The cancellation clears by driver alone: timeout and finish items of the same driver go
    // together with the state request.
    DeleteAllMessagesFrom(message.DriverID);
}

// An item is looked up by driver and state, so two messages from driver 7 about state 3 share one
// item, while state 4 gets a second. The type is used only when an item is created, where it picks
// the answer connections.
void WindowMain::DisplayMessage(const ManagerMessages::CommonMessage& message, MessageType type) {
    UserMessageItem* item = nullptr;
    for (UserMessageItem* known : std::as_const(FUserMessages))
        if (known->CheckIdentity(message.DriverID, message.StateID)) {
            item = known;
            break;
        }
    if (!item) {
        item = new UserMessageItem(FContext, type, this);
        // The strip keeps it, shown only while it is put aside there.
        item->setParent(FMessageHolder);
        item->hide();
        connect(item, &UserMessageItem::OnDisposeMessage, this, &WindowMain::RemoveMessageItem);
        connect(item, &UserMessageItem::OnMessageHide, this, &WindowMain::DockMessage);
        connect(item, &UserMessageItem::OnMessageShow, this, &WindowMain::UndockMessage);
        connect(item, &UserMessageItem::OnMessageClick, this, &WindowMain::TryTakeOwnership);
        // Only requests and finish confirmations take an answer; a timeout item has neither
        // OnAllow nor OnDeny connected.
        if (type == MessageType::StateChange) {
            connect(item, &UserMessageItem::OnAllow, this,
                    [this](UserMessageItem* i) { AnswerStateRequest(i, true); });
            connect(item, &UserMessageItem::OnDeny, this,
                    [this](UserMessageItem* i) { AnswerStateRequest(i, false); });
        } else if (type == MessageType::FinishEvent) {
            connect(item, &UserMessageItem::OnAllow, this, &WindowMain::FinishConfirmed);
            connect(item, &UserMessageItem::OnDeny, this, &WindowMain::FinishDenied);
        }
        // The copy must keep the concrete message type, because AnswerStateRequest later casts it
        // back to StateRequest and sends nothing if the cast fails.
        item->SetMessage(CopyMessage(message));
        FUserMessages << item;
        FContext.Log(QStringLiteral("Message item added to the internal list."));
    } else {
        item->SetMessage(CopyMessage(message));
    }
    // A popup already on screen is not opened again; only its time moves on to now.
    if (!item->Showing())
        item->ShowWindow();
    else
        item->SetMessageTime(QDateTime::currentDateTime());
}

void WindowMain::DockMessage(UserMessageItem* item) {
    // FDocked holds the docked items from left to right. A second hide signal for the same item
    // stops here, so it is never listed twice.
    if (FDocked.contains(item))
        return;
    auto* row = static_cast<QHBoxLayout*>(FMessageHolder->layout());
    // The index is read before the item joins FDocked: with two items docked the new one goes to
    // index 2, behind them and ahead of whatever else the layout holds.
    row->insertWidget(int(FDocked.size()), item);
    item->show();
    FDocked << item;
    FMessageHolder->setFixedHeight(StripHeight);
    FContext.Log(QStringLiteral("Message item added to message panel."));
}

void WindowMain::UndockMessage(UserMessageItem* item) {
    // The removal doubles as the membership test, so callers may pass an item that is not docked.
    if (!FDocked.removeOne(item))
        return;
    // Leaving the layout does not hide the widget or change its parent, hence the explicit hide.
    FMessageHolder->layout()->removeWidget(item);
    item->hide();
    if (FDocked.isEmpty())
        FMessageHolder->setFixedHeight(0);
    FContext.Log(QStringLiteral("Message item removed from message panel."));
}

void WindowMain::RemoveMessageItem(UserMessageItem* item) {
    // Undocking comes first so that FDocked keeps no pointer to an item about to be deleted.
    UndockMessage(item);
    if (FUserMessages.removeOne(item)) {
        FContext.Log(QStringLiteral("Message item removed from internal list."));
        // This runs inside a signal of the item itself, so deletion waits for the event loop. The
        // check on removeOne keeps a repeated signal from scheduling it twice.
        item->deleteLater();
    }
}

// The manager server tells an allowed request from a denied one by the first state id.
void WindowMain::AnswerStateRequest(UserMessageItem* item, bool allowed) {
    const auto* request = dynamic_cast<const ManagerMessages::StateRequest*>(item->Message().get());
    if (!request)
        return;
    FContext.Log((allowed ? QStringLiteral("State request allowed for '%1'")
                          : QStringLiteral("State request denied for '%1'"))
                     .arg(request->StateName));
    // The request itself goes back as the answer. For a driver in state 2 asking for state 3,
    // allowing sends StateID 3 and denying sends StateID 2; NewStateID is 3 both times.
    ManagerMessages::StateRequest answer = *request;
    if (allowed)
        answer.StateID = request->NewStateID;
    if (!SendToServer(answer)) {
        FContext.Log(QStringLiteral("The answer to the state request of driver %1 was not "
                                    "sent: the manager server is not connected.")
                         .arg(request->DriverID));
        ShowMessage(QStringLiteral("answerNotSent"), QStringLiteral("Error"), QMessageBox::Warning);
    }
}

void WindowMain::DeleteAllMessagesFrom(int driverId) {
    FContext.Log(
        QStringLiteral("Deleting all messages which belong to driver with ID of %1").arg(driverId));
    // The loop walks a copy because an item's dispose signal leads to RemoveMessageItem, which
    // shortens FUserMessages.
    const QList<UserMessageItem*> items = FUserMessages;
    for (UserMessageItem* item : items)
        if (item->DriverID() == driverId) {
            UndockMessage(item);
            item->Dispose();
        }
}

void WindowMain::DeleteAllMessages() {
    FContext.Log(QStringLiteral("Deleting all messages."));
    // As in DeleteAllMessagesFrom, a copy is walked because disposing can change the member list.
    const QList<UserMessageItem*> items = FUserMessages;
    for (UserMessageItem* item : items) {
        UndockMessage(item);
        item->Dispose();
    }
}
