/*
 * Queues the forwards and requests of other operators and puts them to this one in a single modal
 * dialog. QueueRequest may run while the dialog is up; the loop in ShowRequests takes the
 * questions out one by one and passes each answer to Accept or Decline, which speak to the
 * connections module. The mutex guards the queue alone and is never held while a dialog runs.
 * RemoveRequest ends a question its asker has withdrawn, whether it is waiting or on screen.
 */
#include "ForwardRequestFrm.h"

#include "ConnectionsModule.h"
#include "EventNotes.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "Options.h"
#include "ProgramLog.h"

#include "ui_ForwardRequestFrm.h"

#include <QMutex>
#include <QPointer>
#include <QStyle>

namespace {
// Translations carry line breaks as a backslash followed by n; the labels need the real character.
QString Translated(const char* key) {
    QString text = Tr(QString::fromLatin1(key));
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

// Declared ahead because ShowRequests calls both before their definitions further down.
void Decline(TConnectionsModule* module, const TForwardRequest& request, bool singleEvent);
// Yes: the locks move; a refusal is told and answered as a No.
void Accept(QWidget* owner, TConnectionsModule* module, const TForwardRequest& request,
            bool singleEvent, IOperatorMessages* boxes);
} // namespace

TForwardRequestFrm::TForwardRequestFrm(QWidget* parent)
    : QDialog(parent), ui(new Ui::TForwardRequestFrm) {
    ui->setupUi(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui->NoLangPictureImg->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    // done() makes exec() return 6 or 7. The close box returns QDialog::Rejected, which is 0 and
    // so counts as neither Yes nor No.
    connect(ui->YesBtn, &QPushButton::clicked, this, [this] { done(AnswerYes); });
    connect(ui->NoBtn, &QPushButton::clicked, this, [this] { done(AnswerNo); });
}

TForwardRequestFrm::~TForwardRequestFrm() {
    delete ui;
}

void TForwardRequestQueue::QueueRequest(const QString& sender, const QString& requesterId,
                                        const QString& objectNr, const QString& eventCode,
                                        const QString& kind, const QString& eventId) {
    QMutexLocker locker(&Lock);
    // The braces fill the struct in its declared order, not in that of the parameters. All six are
    // strings, so a swap would compile unnoticed.
    Queue << TForwardRequest{objectNr, eventCode, sender, requesterId, kind, eventId};
}

int TForwardRequestQueue::QueuedCount() const {
    QMutexLocker locker(&Lock);
    return int(Queue.size());
}

void TForwardRequestFrm::SetRequest(const TForwardRequest& request, bool singleEvent) {
    // Kept because RemoveRequest compares a cancel's key with the question on screen.
    Shown = request;
    const char* key = request.IsRequest()
                          ? (singleEvent ? "RequestSingleEventInfo" : "RequestEventInfo")
                          : (singleEvent ? "UserSingleEventForwardInfo" : "UserForwardsInfo");
    ui->MessageLbl->setText(FormatText(
        Translated(key), {request.Sender, singleEvent ? request.EventCode : request.ObjectNr}));
}

QString TForwardRequestFrm::MessageText() const {
    return ui->MessageLbl->text();
}

void TForwardRequestQueue::ShowRequests(QWidget* owner, TConnectionsModule* module,
                                        const TOptions& options, IOperatorMessages* boxes) {
    // exec() runs a nested event loop, so a further call can arrive while a question is open. It
    // returns at once, and the running loop picks up the new question in its turn.
    if (Asking)
        return;
    QPointer<TForwardRequestFrm> dialog = new TForwardRequestFrm(owner);
    Asking = dialog;
    TranslateForm(dialog);
    for (;;) {
        TForwardRequest request;
        {
            // The lock ends with this block. Held across exec(), it would deadlock as soon as a
            // handler in the nested loop queued another question, since QMutex is not recursive.
            QMutexLocker locker(&Lock);
            if (Queue.isEmpty())
                break;
            request = Queue.takeFirst();
        }
        dialog->SetRequest(request, options.LockSingleEvent());
        const int answer = dialog->exec();
        if (!dialog)
            return; // the owner went away with it
        if (answer == TForwardRequestFrm::AnswerYes)
            Accept(owner, module, request, options.LockSingleEvent(), boxes);
        else if (answer == TForwardRequestFrm::AnswerNo)
            Decline(module, request, options.LockSingleEvent());
        // The close box, or the asker's cancel: no answer.
    }
    // Cleared so that the next call can ask again.
    Asking = nullptr;
    delete dialog;
}

namespace {
// The asker's question is named by event id under single-event locking, else by object number: the
// two values Matches accepts as a key.
void Decline(TConnectionsModule* module, const TForwardRequest& request, bool singleEvent) {
    if (module)
        module->DeclineForwardedEvent(
            request.Sender, singleEvent ? request.EventId : request.ObjectNr, request.Kind);
}

void Accept(QWidget* owner, TConnectionsModule* module, const TForwardRequest& request,
            bool singleEvent, IOperatorMessages* boxes) {
    if (!module)
        return;
    // A request hands the events to its sender: only to an operator the server has connected
    // now, or an alarm could be left with nobody to handle it.
    if (request.IsRequest() && !module->IsUserConnected(request.Sender)) {
        ProgramLog(QStringLiteral("[Forward] The request of %1 was refused: the server does not "
                                  "list that operator as connected.")
                       .arg(request.Sender.left(31)));
        ShowPlainMessage(boxes, FormatText(Translated("RequesterNotConnected"), {request.Sender}));
        Decline(module, request, singleEvent);
        return;
    }
    // For a plain forward the requester id is "0"; the kind tells the module which way the events
    // go.
    const TForwardAcceptance a = module->AcceptForwardedEvent(request.Sender, request.RequesterId,
                                                              request.EventId, request.Kind,
                                                              request.ObjectNr, singleEvent);
    switch (a.Result) {
    case TForwardAcceptResult::Accepted:
        // Accepted with nothing moved means the events were no longer there to take, so the
        // operator is told instead of waiting for them.
        if (a.Moved <= 0)
            ShowPlainMessage(boxes,
                             FormatText(Translated("ForwardedEventsGone"), {request.Sender}));
        break;
    case TForwardAcceptResult::Refused:
        // The asker hears No, and this operator why.
        ShowPlainMessage(boxes, Translated("HandOverNeedsRepeat"));
        Decline(module, request, singleEvent);
        break;
    // Here and on Failed only this operator is told; no Decline is sent from this switch.
    case TForwardAcceptResult::Invalid:
        ShowPlainMessage(boxes, FormatText(Translated("ForwardNotUnderstood"), {request.Sender}));
        break;
    case TForwardAcceptResult::Failed:
        ShowMessageBoxFor(boxes, FormatText(Translated("ForwardAcceptFailed"), {a.Error}), miError, mbOk,
                          owner);
        break;
    }
}

} // namespace

// The queue is searched first and only its first match goes, with false as the result because no
// dialog closed. The lock is released before done() is called.
bool TForwardRequestQueue::RemoveRequest(const QString& key) {
    {
        QMutexLocker locker(&Lock);
        for (qsizetype i = 0; i < Queue.size(); ++i)
            if (Queue[i].Matches(key)) {
                Queue.removeAt(i);
                return false;
            }
    }
    // After an answer the dialog is hidden but still holds the answered question while Accept
    // works; the visibility test keeps a late cancel from matching it.
    if (Asking && Asking->isVisible() && Asking->Request().Matches(key)) {
        Asking->done(TForwardRequestFrm::AnswerAbort);
        return true;
    }
    return false;
}
