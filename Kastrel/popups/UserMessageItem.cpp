/*
 * Turns a driver message into a line of text with a time stamp and, on demand, into the popup that
 * fits the message type, then passes the operator's answer on as signals carrying the item.
 * SetMessage has to come before ShowWindow, because OpenPopup hands the stored message to the
 * popup. When the popup is put aside, PopupHidden forgets it and the next ShowWindow builds a new
 * one, while message and notes stay here. An answer is signalled first; then Dispose closes the
 * popup, announces the end and drops the message.
 */
#include "UserMessageItem.h"

#include "ManagerContext.h"
#include "Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

namespace {

// The system's separator between the parts of a short date.
// The mark between the numbers of the system's short date; a format without one (the C
// locale's spells the month with blanks around it) gets the invariant "/".
QString DateSeparator() {
    for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return QStringLiteral("/");
}

QLabel* Picture(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(Pictures::Image(name))
                         .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

} // namespace

UserMessageItem::UserMessageItem(ManagerContext& context, MessageType type, QWidget* window)
    : QFrame(nullptr), FContext(context), FType(type), FNotes(context), FParent(window) {
    setObjectName(QStringLiteral("userMessageItem"));
    setFrameShape(QFrame::Box);
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    FShowBtn = new QPushButton(FContext.Text(QStringLiteral("show")), this);
    FShowBtn->setObjectName(QStringLiteral("showBtn"));
    FTextLab = new QLabel(this);
    FTextLab->setObjectName(QStringLiteral("messageTextLab"));
    FDateLab = new QLabel(this);
    FDateLab->setObjectName(QStringLiteral("dateLab"));
    FTimeLab = new QLabel(this);
    FTimeLab->setObjectName(QStringLiteral("timeLab"));
    row->addWidget(FShowBtn);
    row->addWidget(FTextLab);
    row->addWidget(Picture(QStringLiteral("notes"), this));
    row->addWidget(FDateLab);
    row->addWidget(Picture(QStringLiteral("yellow"), this));
    row->addWidget(FTimeLab);
    connect(FShowBtn, &QPushButton::clicked, this, &UserMessageItem::ShowWindow);
    FNotes.SetOriginTexts(FContext.Text(QStringLiteral("driver")),
                          FContext.Text(QStringLiteral("operator")));
}

UserMessageItem::~UserMessageItem() {
    // A silent close sends no OnHide, so PopupHidden is not called on an item that is being
    // destroyed.
    if (FMessageWindow)
        FMessageWindow->HideSilent();
}

QString UserMessageItem::Text() const {
    return FTextLab->text();
}

void UserMessageItem::SetMessage(CommonMessagePtr message) {
    FMessage = std::move(message);
    // A null message is stored too, but the label keeps its last text, and DriverID gives 0 from
    // then on.
    if (!FMessage)
        return;
    QString text = FMessage->StateText;
    // The driver's own text comes first; without one, ids 1 to 5 translate their keyword, and a
    // state with id 9 gets the "unknown" text even if it has a name.
    if (text.isEmpty())
        text = FMessage->StateID >= 1 && FMessage->StateID <= 5
                   ? FContext.Text(FMessage->StateName)
                   : FContext.Text(QStringLiteral("unknown"));
    FTextLab->setText(FMessage->DriverName + QStringLiteral(" : ") + text);
    if (FMessageWindow) {
        FMessageWindow->SetMessage(FMessage);
        FMessageWindow->RefreshContent();
    }
}

void UserMessageItem::SetMessageTime(const QDateTime&) {
    FMessageTime = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // Month comes before day whatever the system's order: 5 March with "." reads "03.05 ".
    FDateLab->setText(FMessageTime.toString(QStringLiteral("MM")) + DateSeparator() +
                      FMessageTime.toString(QStringLiteral("dd")) + QLatin1Char(' '));
    // A locale without an AM text gets the 24-hour form, 17:05; the others get 05:05 with their PM
    // mark.
    FTimeLab->setText(locale.toString(FMessageTime.time(), locale.amText().isEmpty()
                                                               ? QStringLiteral("HH:mm")
                                                               : QStringLiteral("hh:mm AP")));
    if (FMessageWindow)
        FMessageWindow->SetTime(FMessageTime);
}

void UserMessageItem::ShowWindow() {
    SetMessageTime();
    if (!FMessageWindow)
        OpenPopup();
}

void UserMessageItem::OpenPopup() {
    CommonMessageFrm* popup = nullptr;
    switch (FType) {
    case MessageType::Timeout: {
        auto* p = new TimeoutMessageFrm(FContext, FParent);
        p->SetMessage(FMessage);
        p->Prepare();
        connect(p, &TimeoutMessageFrm::OnDisposeMessage, this, &UserMessageItem::Dispose);
        popup = p;
        break;
    }
    case MessageType::StateChange: {
        auto* p = new StateRequestMessageFrm(FContext, FParent);
        p->SetMessage(FMessage);
        p->Prepare();
        connect(p, &StateRequestMessageFrm::OnAllow, this, &UserMessageItem::Allowed);
        connect(p, &StateRequestMessageFrm::OnDeny, this, &UserMessageItem::Denied);
        popup = p;
        break;
    }
    case MessageType::FinishEvent: {
        auto* p = new ConfirmFinishMessageFrm(FContext, FParent);
        p->SetMessage(FMessage);
        p->SetButtons(MessageButtons::FinishDenyHide);
        p->SetDataSource(&FNotes);
        p->Prepare();
        connect(p, &ConfirmFinishMessageFrm::OnAllow, this, &UserMessageItem::FinishAllowed);
        connect(p, &ConfirmFinishMessageFrm::OnDeny, this, &UserMessageItem::Denied);
        popup = p;
        break;
    }
    }
    connect(popup, &CommonMessageFrm::OnGlobalClick, this,
            [this] { emit OnMessageClick(DriverID()); });
    connect(popup, &CommonMessageFrm::OnHide, this, &UserMessageItem::PopupHidden);
    // Pointer and flag are set before OnMessageShow, so that a receiver asking Popup() or
    // Showing() gets the new state.
    FMessageWindow = popup;
    FShowing = true;
    emit OnMessageShow(this);
    // Prepare put its own current time in the header; the item's stamp replaces it, so that strip
    // and popup agree.
    popup->SetTime(FMessageTime);
    popup->PlaceOver(FParent);
    // Showing waits until control is back in the event loop; with the popup as context, the call
    // lapses if it is destroyed first.
    QTimer::singleShot(0, popup, [popup] {
        popup->show();
        popup->raise();
    });
}

void UserMessageItem::PopupHidden() {
    FShowing = false;
    FMessageWindow = nullptr;
    emit OnMessageHide(this);
}

void UserMessageItem::HideWindow(bool raise) {
    if (FMessageWindow) {
        CommonMessageFrm* popup = FMessageWindow;
        FMessageWindow = nullptr;
        popup->HideSilent();
    }
    FShowing = false;
    if (raise)
        emit OnMessageHide(this);
}

// The item goes: its popup closes and the window takes it out of its lists.
void UserMessageItem::Dispose() {
    if (FDisposed)
        return;
    // Set before the signals, so a receiver that calls Dispose again returns at once.
    FDisposed = true;
    HideWindow(false);
    // Receivers can still read the message here, as it is dropped afterwards; they must not delete
    // the item outright, since its members are used after the signal.
    emit OnDisposeMessage(this);
    FMessage.reset();
}

bool UserMessageItem::CheckIdentity(int driverId, int stateId) const {
    return FMessage && FMessage->DriverID == driverId && FMessage->StateID == stateId;
}

int UserMessageItem::DriverID() const {
    return FMessage ? FMessage->DriverID : 0;
}

void UserMessageItem::Allowed() {
    emit OnAllow(this);
    Dispose();
}

void UserMessageItem::Denied() {
    emit OnDeny(this);
    Dispose();
}

void UserMessageItem::FinishAllowed(bool finishInOrvex) {
    FFinishEventInOrvex = finishInOrvex;
    // Marks the shared message before OnAllow goes out, so receivers that read Message() find
    // DoFinish set; a message of another kind is left as it is.
    if (auto* finish = dynamic_cast<ManagerMessages::RPCConfirmFinish*>(FMessage.get()))
        finish->DoFinish = true;
    emit OnAllow(this);
    Dispose();
}
