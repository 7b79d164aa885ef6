// The event card's passing of the open event to outside systems: the group's alarm receiver
// and the video viewer.
#include "EventCardFra.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "PushLibrary.h"

#include "ui_EventCardFra.h"

#include <QCursor>
#include <QMenu>
#include <QProcess>

void TEventCardFra::PrepareHitTransaction() {
    // Emptied before any check, so that an early return or a failed read cannot leave the previous
    // event's transaction ready to be sent for this one.
    Hit.reset();
    sql::Connection* db = Database ? Database->CardConnection() : nullptr;
    if (!db || Data.IsEmpty() || Data.Archived)
        return;
    try {
        Hit = ReadHitTransaction(*db, Data.Event);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("** [Hit] ") + QString::fromUtf8(e.what()));
    }
}

// VideoTag selects the target: 1 opens the viewer, 2 sends the transaction, 3 offers both in a
// menu, and any other value does nothing.
void TEventCardFra::openfrontelViewerBtnClick() {
    switch (VideoTag) {
    case 1:
        OpenVideoViewer();
        break;
    case 2:
        SendHitTransaction();
        break;
    case 3: {
        QMenu videoOpenMnu(this);
        videoOpenMnu.addAction(QStringLiteral("Frontel"), this, &TEventCardFra::OpenVideoViewer)
            ->setObjectName(QStringLiteral("openFrontelMmi"));
        videoOpenMnu.addAction(QStringLiteral("HIT"), this, &TEventCardFra::SendHitTransaction)
            ->setObjectName(QStringLiteral("openHitMmi"));
        // exec returns only after the menu has closed, which is why the menu can live on the
        // stack.
        videoOpenMnu.exec(QCursor::pos());
        break;
    }
    default:
        break;
    }
}

void TEventCardFra::OpenVideoViewer() {
    const QString reference = Data.Field("frontelRef");
    if (Data.IsEmpty() || reference.isEmpty() || VideoViewerPath.isEmpty())
        return;
    // The reference travels as an argument of its own, so blanks in it need no quoting. Only a
    // failed start is noticed; the detached process is not followed further.
    if (!QProcess::startDetached(VideoViewerPath, {reference}))
        ProgramLog(QStringLiteral("** [Frontel] The viewer did not start: ") + VideoViewerPath);
}

void TEventCardFra::SendHitTransaction() {
    if (!Hit)
        return;
    // A copy, so that a change of Hit during the calls below cannot alter what is sent.
    const THitTransaction transaction = *Hit;
    const QString user = OperatorName();
    // Noted before the sending, which blocks until it succeeds or fails; the attempt is thus on
    // record whatever the outcome, and a second note gives the result.
    AddEventNote(Tr(QStringLiteral("hitUserClicked")).arg(user), int(ntHitSent));
    QString error;
    if (THitSender(HitConnectTimeoutMs).Send(transaction, &error)) {
        AddEventNote(Tr(QStringLiteral("hitSendOk")).arg(user), int(ntHitOk));
        return;
    }
    ProgramLog(QStringLiteral("** [HIT] ") + error);
    AddEventNote(Tr(QStringLiteral("hitSendFail")).arg(user), int(ntHitFailed));
    ShowMessageBox(Boxes(), Tr(QStringLiteral("hitUnableToSend")), QString(), miError, this,
                   mbOk);
}

bool TEventCardFra::PushAvailable() const {
    return PushLibrary && PushLibrary->Present();
}

// Bind comes first because Push needs the library loaded; a failed bind is logged and shown, and
// leaves no note on the event.
void TEventCardFra::sendDataBtnClick() {
    if (!PushLibrary || Data.IsEmpty())
        return;
    const TPushLibrary::TBindResult bound = PushLibrary->Bind();
    if (bound != TPushLibrary::brLoaded) {
        ProgramLog(QStringLiteral("** [Push] ") + PushLibrary->ErrorString());
        ShowMessageBox(Boxes(), Tr(TPushLibrary::FailureKey(bound)), QString(), miError, this,
                       mbOk);
        return;
    }
    bool numeric = false;
    const qint32 user = OperatorId().toInt(&numeric);
    // toInt gives 0 for an operator id that is not a number, so the flag is checked and -1 passed
    // instead, which keeps such an id apart from a real 0.
    const bool pushed =
        PushLibrary->Push(EventId().toInt(), numeric ? user : -1,
                          Data.Event.value(QStringLiteral("objectid_")).toInt());
    AddEventNote(Tr(pushed ? QStringLiteral("sendDataPressNoteOk")
                           : QStringLiteral("sendDataPressNoteFail")),
                 0);
}
